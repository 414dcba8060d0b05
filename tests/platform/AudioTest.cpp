#include "platform/AudioMidi.h"
#include "platform/AudioMixer.h"
#include "platform/Music.h"
#include "platform/Sfx.h"

#include "e2e/RunGame.h"
#include "platform/AudioFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

using namespace audiotest;

std::optional<plat::WavSound> parseTestWav(const std::string& bytes) {
    return plat::parseWav(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

TEST(WavValidation, AcceptsPcmAndRefusesEverythingElse) {
    const auto tone = level(1000, 100);
    struct Case {
        const char* what;
        std::string bytes;
        bool valid;
    };
    std::string oddChunk = wav(tone);
    // A one-byte chunk before "data" is padded to a word; the data after it must still be found.
    oddChunk.insert(36, std::string("junk\x01\x00\x00\x00\x7F\x00", 10));
    oddChunk[4] = static_cast<char>(oddChunk[4] + 10);
    const Case cases[] = {
        {"16-bit mono", wav(tone), true},
        {"8-bit stereo", wav(tone, 11025, 2, 1, 8), true},
        {"padded chunk before data", oddChunk, true},
        {"ADPCM", wav(tone, 22050, 1, 2), false},
        {"24 bits", wav(tone, 22050, 1, 1, 24), false},
        {"three channels", wav(tone, 22050, 3), false},
        {"rate 500", wav(tone, 500), false},
        {"data chunk past the end", wav(tone, 22050, 1, 1, 16, 1000), false},
        {"cut inside the header", wav(tone).substr(0, 30), false},
        {"no data chunk", wav(tone).substr(0, 36), false},
        {"empty data", wav({}), false},
        {"not RIFF", "RIFX" + wav(tone).substr(4), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseTestWav(c.bytes).has_value(), c.valid) << c.what;
}

TEST(WavValidation, ReadsOnlyTheDataChunkInWholeFrames) {
    std::string bytes = wav({1, 2, 3}, 8000, 2); // 3 samples: one whole stereo frame
    bytes += "LIST";
    put(bytes, 4, 4);
    bytes += "abcd";
    const auto w = parseTestWav(bytes);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->channels, 2);
    EXPECT_EQ(w->rate, 8000u);
    EXPECT_EQ(w->data, (std::vector<uint8_t>{1, 0, 2, 0}));
}

TEST(Midi, ParsesRunningStatusTempoAndSysex) {
    std::string track;
    track += std::string("\x00\xFF\x51\x03\x0F\x42\x40", 7); // 1 000 000 us a quarter
    track += std::string("\x00\xF0\x03\x7E\x09\xF7", 6);
    track += std::string("\x00\x91\x3C\x40", 4);
    track += std::string("\x60\x3E\x40", 3);         // running status, 96 ticks later
    track += std::string("\x83\x60\xFF\x2F\x00", 5); // end 480 ticks later
    std::string file = "MThd";
    put(file, 6, 4, true);
    put(file, 0, 2, true);
    put(file, 1, 2, true);
    put(file, 96, 2, true);
    file += "MTrk";
    put(file, static_cast<uint32_t>(track.size()), 4, true);
    file += track;
    const auto song = plat::parseMidi(reinterpret_cast<const uint8_t*>(file.data()), file.size());
    ASSERT_TRUE(song);
    ASSERT_EQ(song->events.size(), 4u);
    EXPECT_EQ(song->events[0].value, 1000000u);
    EXPECT_EQ(song->events[1].kind, plat::MidiEvent::Kind::Sysex);
    EXPECT_EQ(song->events[1].length, 2u);
    EXPECT_EQ(song->events[3].tick, 96u);
    EXPECT_EQ(song->events[3].status, 0x91);
    EXPECT_EQ(song->events[3].data1, 0x3E);
    EXPECT_EQ(song->endTick, 576u);
    // Music time counts 768 to the quarter note.
    EXPECT_EQ(plat::musicTimeToTicks(*song, 768), 96u);
    EXPECT_EQ(plat::musicTimeToTicks(*song, 1536 + 384), 240u);

    for (size_t cut : {size_t(13), size_t(20), file.size() - 3}) {
        std::string error;
        EXPECT_FALSE(plat::parseMidi(reinterpret_cast<const uint8_t*>(file.data()), cut, &error)) << cut;
    }
}

// Remembers which notes started at which output frame.
struct Recorder : plat::MidiSink {
    size_t frame = 0;
    std::vector<std::pair<size_t, int>> notes;
    int programs = 0;
    void channelMessage(uint8_t status, uint8_t d1, uint8_t d2) override {
        if ((status & 0xF0) == 0x90 && d2 > 0)
            notes.emplace_back(frame, d1);
        if ((status & 0xF0) == 0xC0)
            ++programs;
    }
    void sysex(const uint8_t*, size_t) override {}
};

TEST(MidiSequencer, StartsAtTheLoopPointAndReturnsThereAfterTheEnd) {
    // Quarter notes 60, 62, 64; the loop starts at the second (music time 768 = one quarter).
    const std::string file = midi({{0, 400, 60}, {480, 400, 62}, {960, 400, 64}}, 1440);
    auto song = std::make_shared<const plat::MidiSong>(
        *plat::parseMidi(reinterpret_cast<const uint8_t*>(file.data()), file.size()));
    Recorder r;
    plat::MidiSequencer seq;
    seq.start(song, plat::musicTimeToTicks(*song, 768), 2, 44100, r);
    EXPECT_EQ(r.programs, 1); // the program before the start point is still sent
    // A quarter note is half a second at 120 beats a minute.
    for (int i = 0; i < 400 && seq.playing(); ++i)
        seq.advance(441, r, [&](size_t n) { r.frame += n; });
    EXPECT_FALSE(seq.playing());
    EXPECT_EQ(seq.loopsDone(), 2u);
    const std::vector<int> keys = {62, 64, 62, 64, 62, 64};
    ASSERT_EQ(r.notes.size(), keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(r.notes[i].second, keys[i]);
        EXPECT_NEAR(static_cast<double>(r.notes[i].first), 22050.0 * static_cast<double>(i), 2.0) << i;
    }
}

TEST(MidiSequencer, ZeroLengthLoopCannotSpin) {
    const std::string file = midi({}, 0);
    auto song = std::make_shared<const plat::MidiSong>(
        *plat::parseMidi(reinterpret_cast<const uint8_t*>(file.data()), file.size()));
    Recorder r;
    plat::MidiSequencer seq;
    seq.start(song, 0, 1000, 44100, r);
    size_t rendered = 0;
    for (int i = 0; i < 5; ++i)
        seq.advance(100, r, [&](size_t n) { rendered += n; });
    EXPECT_EQ(rendered, 500u);
    EXPECT_EQ(seq.loopsDone(), 5u);
}

class CaptureMixer : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(plat::openAudioCapture()); }
    void TearDown() override { plat::closeAudio(); }
    std::unique_ptr<plat::SfxBuffer> buffer(int16_t value, size_t frames) {
        const auto w = parseTestWav(wav(level(value, frames), 44100));
        return std::make_unique<plat::SfxBuffer>(std::make_shared<const plat::SfxClip>(*w));
    }
};

TEST_F(CaptureMixer, EffectPeakFollowsItsVolume) {
    struct Case {
        int32_t volume;
        int expected;
    };
    for (const Case c : {Case{0, 16384}, Case{-600, 8211}, Case{-2000, 1638}, Case{-10000, 0}}) {
        auto b = buffer(16384, 2000);
        b->setVolume(c.volume);
        b->play();
        EXPECT_NEAR(peak(pull(1000)), c.expected, 2) << c.volume;
        EXPECT_TRUE(b->isPlaying());
        pull(1000);
        EXPECT_FALSE(b->isPlaying());
        EXPECT_EQ(peak(pull(100)), 0);
    }
}

TEST_F(CaptureMixer, CopiesAddUpAndResampleToTheMixRate) {
    auto a = buffer(4000, 22050);
    auto b = a->duplicate();
    a->play();
    b->play();
    EXPECT_NEAR(peak(pull(100)), 8000, 2);

    // A clip at 11025 Hz lasts four times as many output frames.
    const auto slow = parseTestWav(wav(level(3000, 1000), 11025));
    plat::SfxBuffer s(std::make_shared<const plat::SfxClip>(*slow));
    a.reset();
    b.reset();
    s.play();
    pull(3990);
    EXPECT_TRUE(s.isPlaying());
    pull(20);
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(CaptureMixer, Mp3PlaysThroughAndRewinds) {
    e2e::TempDir dir;
    const std::string path = dir.write("tone.mp3", mpegTone(60));
    plat::MusicVoice v;
    ASSERT_TRUE(v.openMp3(path));
    v.setVolume(0);
    const auto first = pull(8000);
    EXPECT_GT(peak(first), 1000);
    pull(60 * 384);
    EXPECT_TRUE(v.hasFinished());
    EXPECT_FALSE(v.isPlaying());
    EXPECT_EQ(peak(pull(1000)), 0);
    v.rewind();
    EXPECT_FALSE(v.hasFinished());
    EXPECT_GT(peak(pull(8000)), 1000);
    EXPECT_FALSE(v.openMp3(dir.path() + "/missing.mp3"));
}

TEST_F(CaptureMixer, MidiLoopReturnsToItsLoopStartInTheSound) {
    e2e::TempDir dir;
    // An intro note before the loop start that must never sound, then two notes that repeat.
    const int intro = 57, first = 64, second = 69;
    const std::string path = dir.write("loop.mid", midi({{0, 470, static_cast<uint8_t>(intro)},
                                                         {480, 470, static_cast<uint8_t>(first)},
                                                         {960, 470, static_cast<uint8_t>(second)}},
                                                        1440));
    plat::MusicVoice v;
    if (!v.openMidi(path, 768, 1000))
        GTEST_SKIP() << "no soundfont at " << plat::soundFontPath();
    v.setVolume(0);
    // Each half second holds one note: first, second, then first again after the loop.
    std::vector<std::vector<int16_t>> halves;
    for (int i = 0; i < 3; ++i) {
        pull(4410); // skip the attack
        halves.push_back(pull(13230));
        pull(4410);
    }
    EXPECT_EQ(v.loopsDone(), 1u);
    EXPECT_GT(tone(halves[0], keyHz(first)), 4 * tone(halves[0], keyHz(intro)));
    EXPECT_GT(tone(halves[1], keyHz(second)), 4 * tone(halves[1], keyHz(first)));
    EXPECT_GT(tone(halves[2], keyHz(first)), 4 * tone(halves[2], keyHz(second)));
    EXPECT_GT(tone(halves[2], keyHz(first)), 4 * tone(halves[2], keyHz(intro)));
}

// The samples of a disk driver recording from the first sound on, whole frames; empty while the
// recording holds only silence. The device may run for a while before the mix has anything to play.
std::vector<int16_t> soundInRecording(const std::string& path) {
    const std::string raw = e2e::readFile(path);
    std::vector<int16_t> samples(raw.size() / 4 * 2);
    std::memcpy(samples.data(), raw.data(), samples.size() * 2);
    size_t first = 0;
    while (first < samples.size() && samples[first] == 0)
        ++first;
    samples.erase(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(first & ~size_t(1)));
    return samples;
}

// The real device path, through SDL's disk driver into a file. The driver keeps its real-time pace
// (it would otherwise write as fast as the disk takes it), so the test waits for the recording to
// hold enough of the sound, however late the sound starts in it; the time limit only stops a hang.
TEST(AudioDevice, DiskDriverRecordsTheMix) {
    e2e::TempDir dir;
    const std::string out = dir.path() + "/mix.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    unsetenv("SDL_DISKAUDIODELAY");
    const bool opened = plat::openAudio();
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    ASSERT_TRUE(opened);
    EXPECT_FALSE(plat::audioCaptureMode());
    const auto w = parseTestWav(wav(level(8000, 441000), 44100));
    const size_t wanted = 2 * 8820; // a fifth of a second of stereo samples
    std::vector<int16_t> sound;
    {
        plat::SfxBuffer b(std::make_shared<const plat::SfxClip>(*w));
        b.setVolume(-600);
        b.play();
        uintmax_t silent = 0; // bytes already read that held no sound
        std::error_code ec;
        for (int i = 0; i < 12000 && sound.size() < wanted; ++i) {
            usleep(10000);
            const uintmax_t size = std::filesystem::file_size(out, ec);
            if (ec || size < silent + 2 * wanted)
                continue;
            sound = soundInRecording(out);
            if (sound.empty())
                silent = size;
        }
        plat::closeAudio();
    }
    ASSERT_GE(sound.size(), wanted) << "the recording never held a fifth of a second of the sound";
    sound.resize(wanted);
    EXPECT_NEAR(peak(sound), 4009, 2); // 8000 at -6 dB
}

} // namespace

namespace {

// The bundled scenario's generated sounds are all usable, and the names the game plays are there.
TEST(BundledAudio, EveryEffectAndPieceIsValid) {
    const std::string root = MARCHLANDS_DATA_DIR;
    size_t effects = 0;
    for (const auto& e : std::filesystem::directory_iterator(root + "/a_default/sound")) {
        const std::string bytes = e2e::readFile(e.path().string());
        EXPECT_TRUE(plat::parseWav(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) << e.path();
        ++effects;
    }
    EXPECT_GE(effects, 20u);
    for (const char* name : {"decide1", "decide3", "cursor8", "error1", "open", "close", "army", "change",
                             "se_click", "se_blade", "se_bow", "se_heal"})
        EXPECT_TRUE(std::filesystem::exists(root + "/a_default/sound/" + name + ".wav")) << name;
    std::vector<std::string> pieces = {root + "/a_system/reset.mid"};
    for (const char* name : {"title", "world1", "world2", "battle1", "fanfare"})
        pieces.push_back(root + "/a_default/bgm/" + name + ".mid");
    for (const std::string& path : pieces) {
        const std::string bytes = e2e::readFile(path);
        const auto song = plat::parseMidi(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        ASSERT_TRUE(song) << path;
        EXPECT_FALSE(song->events.empty()) << path;
    }
}

} // namespace
