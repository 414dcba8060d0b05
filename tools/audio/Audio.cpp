/*
 * Synthesises the bundled scenario's sounds and writes them as files. Each entry of effects() is
 * sampled by render() into 16-bit mono samples and packed by wavFile(). Each entry of tunes() is
 * expanded by tuneFile() into timed notes, which midiFile() turns into a one-track MIDI file.
 * resetFile() builds its own short MIDI file by hand. The helpers le, be and vlq append
 * little-endian, big-endian and MIDI variable-length numbers, and writeBundledAudio() drives the
 * run, trying every file even after one fails.
 */
#include "Audio.h"

#include "platform/Files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace fs = std::filesystem;

namespace audio {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Appends the low `bytes` bytes of v, lowest first: le(s, 0x1234, 2) adds 0x34 then 0x12. be below
// writes them highest first, as the MIDI headers need.
void le(std::string& s, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        s += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void be(std::string& s, uint32_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        s += static_cast<char>((v >> (8 * i)) & 0xFF);
}
// Splits v into 7-bit groups, gathered lowest first and emitted highest first, and sets 0x80 on
// every group but the last. For v = 200, buf = {0x48, 0x81} and the output is 0x81 0x48. A 32-bit
// value needs at most five groups, and 0 gives the single byte 0x00.
void vlq(std::string& s, uint32_t v) {
    char buf[5];
    int n = 0;
    buf[n++] = static_cast<char>(v & 0x7F);
    while (v >>= 7)
        buf[n++] = static_cast<char>((v & 0x7F) | 0x80);
    while (n > 0)
        s += buf[--n];
}

// The folder error is ignored, so a failure is reported once, by the write itself, on standard
// error.
bool write(const fs::path& path, const std::string& bytes) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    plat::FileError error;
    if (!plat::writeFileAtomic(path.string(), bytes.data(), bytes.size(), &error)) {
        std::fprintf(stderr, "scenario_gen: %s\n", error.message.c_str());
        return false;
    }
    return true;
}

// A mono effect of `seconds`, from a signal function of time and a decaying envelope.
std::vector<int16_t> render(double seconds, uint32_t rate, double attack, double decay,
                            const std::function<double(double)>& signal) {
    // The sample count truncates: 0.12 s at 22050 Hz gives 2646 samples.
    const size_t n = static_cast<size_t>(seconds * rate);
    std::vector<int16_t> out(n);
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        // A linear rise over `attack` seconds, times an exponential fall with time constant
        // `decay`.
        const double env = std::min(1.0, t / attack) * std::exp(-t / decay);
        // Clamping before scaling keeps summed partials from wrapping around int16_t, and 26000
        // leaves headroom under 32767.
        out[i] = static_cast<int16_t>(std::clamp(signal(t) * env, -1.0, 1.0) * 26000.0);
    }
    return out;
}

double sine(double f, double t) {
    return std::sin(2 * kPi * f * t);
}

// Deterministic noise in -1..1.
double noise(double t) {
    // The value depends only on t, so the same t always gives the same noise. At render's 22050
    // Hz, sample i hashes index 2i. Bits 8..23 of the product (0..65535) map onto -1 up to just
    // under 1.
    const uint32_t x = static_cast<uint32_t>(t * 44100.0) * 2654435761u;
    return static_cast<double>((x >> 8) & 0xFFFF) / 32768.0 - 1.0;
}

// A battle cry over a rush of feet: a few rough voices gliding up a fifth, a swelling noise under
// them.
double charge(double t) {
    const double len = 0.6, rise = std::min(t / len, 1.0);
    double voices = 0;
    for (const double f0 : {180.0, 183.0, 271.0}) {
        // Phase of a linear glide from f0 to 1.5 f0 over the whole sound, with a shaky vibrato.
        const double phase = f0 * t + 0.5 * f0 * t * t / len + 0.08 * std::sin(2 * kPi * 6 * t);
        const double x = 2 * kPi * phase;
        voices += (std::sin(x) + 0.45 * std::sin(2 * x) + 0.25 * std::sin(3 * x)) / 3;
    }
    // The cry swells to its end and is cut off in the last tenth of a second, without a click.
    const double tail = std::clamp((len - t) / 0.1, 0.0, 1.0);
    // The voice gain runs from 0.35 to 0.6 and the noise gain from 0.12 to 0.42 as rise climbs.
    // tail then fades both from t = 0.5 to silence at t = 0.6, for example 0.5 at t = 0.55.
    return (voices * (0.35 + 0.25 * rise) + noise(t) * (0.12 + 0.3 * rise)) * tail;
}

// A blow on a metal shield: inharmonic partials that die away at their own rates after a click.
double clang(double t) {
    // Each partial has its own gain and decay time in seconds, so the high partials vanish first
    // and 523 Hz rings longest.
    const struct {
        double freq, gain, decay;
    } partials[] = {{523, 0.5, 0.25}, {1187, 0.35, 0.12}, {1932, 0.25, 0.08}, {2871, 0.18, 0.05}};
    double v = 0;
    for (const auto& p : partials)
        v += sine(p.freq, t) * p.gain * std::exp(-t / p.decay);
    // The noise, with its 12 ms time constant, is the opening click. render's envelope is applied
    // on top.
    return v * 0.7 + noise(t) * 0.4 * std::exp(-t / 0.012);
}

// One effect: its file name without ".wav", its length in seconds, and the attack and decay that
// render() wraps around its signal.
struct Effect {
    const char* name;
    double seconds;
    double attack;
    double decay;
    std::function<double(double)> signal;
};

std::vector<Effect> effects() {
    // blip(f) is a tone at f plus a quieter octave. sweep moves the value passed to sine() from f0
    // toward f0 + (f1 - f0) / 2 over len seconds, then holds it.
    auto blip = [](double f) { return [f](double t) { return sine(f, t) * 0.8 + sine(2 * f, t) * 0.2; }; };
    auto sweep = [](double f0, double f1, double len) {
        return [=](double t) { return sine(f0 + (f1 - f0) * std::min(t / len, 1.0) * 0.5, t); };
    };
    return {
        {"decide1", 0.12, 0.002, 0.05, blip(880)},
        {"decide2", 0.15, 0.002, 0.06, blip(988)},
        {"decide3", 0.10, 0.002, 0.04, blip(1175)},
        {"decide4", 0.18, 0.002, 0.07, blip(659)},
        {"decide11", 0.20, 0.002, 0.08, [](double t) { return sine(t < 0.07 ? 784 : 1047, t); }},
        {"decide12", 0.20, 0.002, 0.08, [](double t) { return sine(t < 0.07 ? 1047 : 784, t); }},
        {"cursor8", 0.05, 0.001, 0.02, blip(1568)},
        {"open", 0.25, 0.01, 0.12, sweep(400, 1200, 0.25)},
        {"close", 0.25, 0.01, 0.12, sweep(1200, 400, 0.25)},
        {"change", 0.30, 0.01, 0.15, sweep(600, 900, 0.3)},
        {"error1", 0.30, 0.002, 0.2, [](double t) { return (sine(220, t) > 0 ? 0.6 : -0.6); }},
        {"army", 0.60, 0.02, 0.3, [](double t) { return sine(392, t) * 0.6 + sine(523, t) * 0.4; }},
        {"break", 0.50, 0.001, 0.15, [](double t) { return noise(t) * 0.8 + sine(90, t) * 0.4; }},
        {"flag", 0.40, 0.01, 0.2, sweep(300, 700, 0.4)},
        {"levelup", 0.70, 0.005, 0.35,
         [](double t) {
             // Three steps: 523 Hz until 0.15 s, 659 Hz until 0.3 s, then 784 Hz.
             return sine(t < 0.15 ? 523 : t < 0.3 ? 659 : 784, t);
         }},
        {"gobattle", 0.80, 0.01, 0.4,
         [](double t) { return sine(196, t) * 0.5 + noise(t) * 0.2 + sine(294, t) * 0.3; }},
        {"drag", 0.06, 0.001, 0.03, blip(700)},
        {"drop", 0.10, 0.001, 0.04, sweep(700, 300, 0.1)},
        {"turnend", 0.40, 0.01, 0.2, [](double t) { return sine(t < 0.12 ? 659 : 523, t); }},
        {"scream", 0.50, 0.02, 0.25,
         [](double t) { return sine(600 + 200 * sine(7, t), t) * 0.7 + noise(t) * 0.15; }},
        // A woman's cry sits higher; a creature's is a low, rough growl.
        {"scream_f", 0.50, 0.02, 0.25,
         [](double t) { return sine(950 + 250 * sine(8, t), t) * 0.7 + noise(t) * 0.12; }},
        {"scream_n", 0.60, 0.02, 0.3,
         [](double t) { return sine(140 + 40 * sine(11, t), t) * 0.5 + noise(t) * (0.3 + 0.2 * sine(23, t)); }},
        {"hit", 0.15, 0.001, 0.05, [](double t) { return noise(t) * 0.9; }},
        {"se_click", 0.05, 0.001, 0.015, blip(2000)},
        {"se_blade", 0.25, 0.001, 0.08,
         [](double t) { return noise(t) * 0.6 + sine(3000 - 6000 * t, t) * 0.3; }},
        {"se_horn", 0.90, 0.05, 0.6,
         [](double t) { return sine(233, t) * 0.6 + sine(466, t) * 0.3 + sine(699, t) * 0.1; }},
        {"se_heal", 0.60, 0.05, 0.3, [](double t) { return sine(1320 + 300 * sine(5, t), t); }},
        {"se_bow", 0.20, 0.001, 0.07, sweep(500, 150, 0.2)},
        {"se_bow2", 0.22, 0.001, 0.08, sweep(450, 120, 0.22)},
        // A roaring whoosh: noise swelling under a falling tone.
        {"se_fire", 0.45, 0.03, 0.2,
         [](double t) { return noise(t) * (0.5 + 0.4 * sine(30, t)) + sine(300 - 200 * t, t) * 0.3; }},
        {"charge", 0.60, 0.04, 1.5, charge},
        {"defense", 0.50, 0.001, 0.2, clang},
    };
}

// Tunes of our own, written as (bar, beat-in-eighths, eighths long, key) over a fixed tempo.
struct Tune {
    const char* name;
    // Tempo in microseconds per quarter note, so 600000 is 100 quarters per minute. The two
    // program numbers go to channels 0 and 1.
    uint32_t microsPerQuarter;
    uint8_t leadProgram;
    uint8_t bassProgram;
    std::vector<uint8_t> melody; // one key per eighth, 0 = rest, 1 = hold the previous key
    std::vector<uint8_t> bass;   // one key per half bar
};

std::string tuneFile(const Tune& tune) {
    // 480 ticks per quarter, so an eighth, the melody's step, is 240 ticks.
    const uint16_t division = 480;
    const uint32_t eighth = division / 2;
    std::vector<Note> notes;
    for (size_t i = 0; i < tune.melody.size(); ++i) {
        const uint8_t key = tune.melody[i];
        if (key <= 1)
            continue;
        size_t len = 1;
        // Counts the holds after a key: {72, 1, 76} gives 72 at tick 0 for two eighths, then 76 at
        // tick 480. Keys 0 and 1 start nothing, so a 1 after a 0 is more silence.
        while (i + len < tune.melody.size() && tune.melody[i + len] == 1)
            ++len;
        // 20 ticks are cut from each note so that consecutive notes never touch. The lead plays on
        // channel 0 at velocity 96.
        notes.push_back(
            {static_cast<uint32_t>(i) * eighth, static_cast<uint32_t>(len) * eighth - 20, 0, key, 96});
    }
    // Each bass key lasts four eighths (960 ticks, less 20) on channel 1 at velocity 80.
    for (size_t i = 0; i < tune.bass.size(); ++i)
        notes.push_back({static_cast<uint32_t>(i) * eighth * 4, eighth * 4 - 20, 1, tune.bass[i], 80});
    // The track runs to the longer part. In fanfare, 18 melody eighths against 5 bass keys (20
    // eighths) end it at tick 4800.
    const uint32_t end = static_cast<uint32_t>(std::max(tune.melody.size(), tune.bass.size() * 4)) * eighth;
    return midiFile(division, tune.microsPerQuarter, {{0, tune.leadProgram}, {1, tune.bassProgram}}, notes,
                    end);
}

std::vector<Tune> tunes() {
    // Keys: 60 = middle C.
    return {
        {"title.mid",
         600000,
         73,
         48,
         {72, 1,  76, 79, 77, 1, 76, 74, 72, 1, 1,  1,  74, 76, 77, 1,  79, 1, 81, 79,
          77, 76, 74, 1,  72, 1, 76, 79, 84, 1, 83, 81, 79, 1,  77, 76, 74, 1, 72, 1},
         {48, 53, 55, 48, 53, 55, 53, 55, 48, 43}},
        {"world1.mid",
         520000,
         71,
         32,
         {67, 1,  69, 72, 74, 1, 72, 69, 67, 1, 64, 1,  62, 1, 1, 1,
          64, 67, 69, 1,  72, 1, 69, 67, 64, 1, 62, 64, 67, 1, 1, 1},
         {43, 48, 45, 43, 48, 45, 41, 43}},
        {"world2.mid",
         560000,
         24,
         32,
         {62, 1,  65, 1, 69, 1, 67, 65, 64, 1,  62, 1,  60, 1, 1, 1,
          62, 65, 67, 1, 69, 1, 72, 1,  70, 69, 67, 65, 62, 1, 1, 1},
         {38, 41, 36, 43, 38, 41, 43, 38}},
        {"battle1.mid",
         380000,
         30,
         33,
         {64, 64, 67, 64, 70, 1, 69, 67, 64, 64, 67, 64, 71, 1, 69, 67,
          64, 64, 67, 64, 72, 1, 71, 69, 67, 1,  66, 1,  64, 1, 1,  1},
         {40, 40, 43, 45, 40, 40, 43, 40}},
        // A talent's own march, heard at the start of that person's turns.
        {"vald_march.mid",
         480000,
         57,
         33,
         {60, 1,  60, 64, 67, 1, 67, 1, 65, 64, 62, 1, 60, 1, 1, 1,
          62, 62, 65, 1,  69, 1, 67, 65, 64, 1, 62, 1, 60, 1, 1, 1},
         {36, 43, 41, 43, 36, 43, 38, 36}},
        {"fanfare.mid",
         450000,
         56,
         57,
         {67, 67, 67, 72, 1, 1, 76, 1, 74, 72, 74, 76, 1, 1, 79, 1, 1, 1},
         {48, 55, 48, 55, 48}},
        // The ending's celebration, played once.
        {"_fanfare.mid",
         420000,
         61,
         57,
         {60, 64, 67, 72, 1, 1, 67, 72, 76, 1, 1, 1, 74, 76, 77, 79, 1, 1, 84, 1, 1, 1, 1, 1},
         {48, 53, 55, 48, 48, 48}},
    };
}

// A General MIDI reset, then every controller reset and every note off on all sixteen channels.
std::string resetFile() {
    std::string track;
    vlq(track, 0);
    // A system-exclusive event as a MIDI file stores it: 0xF0, then the length 5, then the five
    // bytes that end in 0xF7.
    const char gmOn[] = {'\xF0', 5, 0x7E, 0x7F, 0x09, 0x01, '\xF7'};
    track.append(gmOn, sizeof gmOn);
    for (int ch = 0; ch < 16; ++ch) {
        // Both controllers get value 0, and every delta is 0, so all of it falls on tick 0.
        for (uint8_t cc : {uint8_t(121), uint8_t(123)}) {
            vlq(track, 0);
            track += static_cast<char>(0xB0 | ch);
            track += static_cast<char>(cc);
            track += '\0';
        }
    }
    // With no tempo event, the standard default of 500000 microseconds per quarter applies, so 96
    // ticks at 480 per quarter is 0.1 s before the end of track.
    vlq(track, 96);
    track += "\xFF\x2F";
    track += '\0';
    std::string out = "MThd";
    be(out, 6, 4);
    be(out, 0, 2);
    be(out, 1, 2);
    be(out, 480, 2);
    out += "MTrk";
    be(out, static_cast<uint32_t>(track.size()), 4);
    return out + track;
}

} // namespace

std::string wavFile(const std::vector<int16_t>& samples, uint32_t rate, uint16_t channels) {
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::string s = "RIFF";
    // The RIFF size counts everything after its own field: 36 header bytes plus the data. 2646
    // mono samples give 5292 data bytes and 5328 here.
    le(s, 36 + dataBytes, 4);
    s += "WAVEfmt ";
    le(s, 16, 4);
    le(s, 1, 2);
    le(s, channels, 2);
    le(s, rate, 4);
    // 22050 Hz mono gives 44100 bytes per second and 2 bytes per frame.
    le(s, rate * channels * 2, 4);
    le(s, channels * 2u, 2);
    le(s, 16, 2);
    s += "data";
    le(s, dataBytes, 4);
    for (int16_t v : samples)
        le(s, static_cast<uint16_t>(v), 2);
    return s;
}

std::string midiFile(uint16_t division, uint32_t microsPerQuarter,
                     const std::vector<std::pair<uint8_t, uint8_t>>& programs, const std::vector<Note>& notes,
                     uint32_t endTick) {
    struct Ev {
        uint32_t tick;
        int order; // note-offs before note-ons at the same tick
        std::string bytes;
    };
    std::vector<Ev> evs;
    std::string tempo = "\xFF\x51\x03";
    // The low 24 bits, highest first: 600000 is 0x0927C0, written as 09 27 C0.
    tempo += static_cast<char>(microsPerQuarter >> 16);
    tempo += static_cast<char>(microsPerQuarter >> 8);
    tempo += static_cast<char>(microsPerQuarter);
    evs.push_back({0, 0, tempo});
    for (const auto& [ch, program] : programs)
        evs.push_back({0, 0, std::string{static_cast<char>(0xC0 | ch), static_cast<char>(program)}});
    for (const Note& n : notes) {
        evs.push_back({n.tick, 2,
                       std::string{static_cast<char>(0x90 | n.channel), static_cast<char>(n.key),
                                   static_cast<char>(n.velocity)}});
        evs.push_back({n.tick + n.length, 1,
                       std::string{static_cast<char>(0x80 | n.channel), static_cast<char>(n.key), 0}});
    }
    // stable_sort keeps insertion order among equal events, so tempo stays before programs.
    // Putting offs before ons keeps a note that ends where the same key starts again from
    // silencing the new note.
    std::stable_sort(evs.begin(), evs.end(), [](const Ev& a, const Ev& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    std::string track;
    uint32_t at = 0;
    for (const Ev& e : evs) {
        vlq(track, e.tick - at);
        at = e.tick;
        track += e.bytes;
    }
    // Pads the end of track out to endTick when the last event falls earlier.
    vlq(track, endTick > at ? endTick - at : 0);
    track += "\xFF\x2F";
    track += '\0';
    std::string out = "MThd";
    be(out, 6, 4);
    be(out, 0, 2);
    be(out, 1, 2);
    be(out, division, 2);
    out += "MTrk";
    be(out, static_cast<uint32_t>(track.size()), 4);
    return out + track;
}

bool writeBundledAudio(const fs::path& scenarioFolder) {
    bool ok = true;
    for (const Effect& e : effects()) {
        const uint32_t rate = 22050;
        const auto samples = render(e.seconds, rate, e.attack, e.decay, e.signal);
        // write() comes first in the &&, so an earlier failure never skips later files. ok only
        // records that some write failed.
        ok =
            write(scenarioFolder / "sound" / (std::string(e.name) + ".wav"), wavFile(samples, rate, 1)) && ok;
    }
    for (const Tune& t : tunes())
        ok = write(scenarioFolder / "bgm" / t.name, tuneFile(t)) && ok;
    // reset.mid goes into the "a_system" folder beside the scenario folder, not inside it.
    ok = write(scenarioFolder.parent_path() / "a_system" / "reset.mid", resetFile()) && ok;
    return ok;
}

} // namespace audio
