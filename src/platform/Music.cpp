/*
 * Music playback behind MusicVoice, an audio source that the mixer drives through mixInto. A MIDI
 * piece is parsed into a shared read-only song and stepped by a MidiSequencer, which sends
 * messages to a per-voice FluidSynth wrapper; its float output is rendered into scratch and added
 * to the mix, scaled by the voice gain. An MP3 piece is decoded by mpg123 from a copy held in
 * memory, through custom read and seek callbacks. The control methods change Impl only while
 * holding the recursive audio lock, and reading, parsing and soundfont loading happen before it is
 * taken; mixInto takes no lock itself.
 */
#include "platform/Music.h"

#include "platform/AudioMidi.h"
#include "platform/Files.h"

#include <fluidsynth.h>
#include <mpg123.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace plat {

namespace {

std::string& fontPathSetting() {
    // Computed on the first call: the environment variable when it is set and non-empty, else the
    // fixed default. setSoundFontPath overwrites the same static string.
    static std::string path = [] {
        const char* env = std::getenv("MARCHLANDS_SOUNDFONT");
        return std::string(env && *env ? env : "/usr/share/sounds/sf2/TimGM6mb.sf2");
    }();
    return path;
}

void quietLibraries() {
    static std::once_flag once;
    // call_once runs both library set-ups a single time for every Synth and Mp3Decoder. A null log
    // function silences each level.
    std::call_once(once, [] {
        for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
            fluid_set_log_function(level, nullptr, nullptr);
        mpg123_init();
    });
}

// One synthesiser per voice, so that two pieces can sound at different volumes.
class Synth final : public MidiSink {
  public:
    ~Synth() override {
        if (synth_)
            delete_fluid_synth(synth_);
        if (settings_)
            delete_fluid_settings(settings_);
    }
    bool create() {
        quietLibraries();
        settings_ = new_fluid_settings();
        if (!settings_)
            return false;
        // Synthesising at the mixer's rate means no resampling is needed. With threadsafe-api off,
        // FluidSynth does no locking of its own.
        fluid_settings_setnum(settings_, "synth.sample-rate", kAudioRate);
        fluid_settings_setnum(settings_, "synth.gain", 0.5);
        fluid_settings_setint(settings_, "synth.threadsafe-api", 0);
        synth_ = new_fluid_synth(settings_);
        if (!synth_)
            return false;
        const std::string path = soundFontPath();
        // The final 1 asks FluidSynth to reset presets after loading. On failure the synth still
        // exists, and the destructor frees it.
        return fluid_synth_sfload(synth_, path.c_str(), 1) != FLUID_FAILED;
    }
    void channelMessage(uint8_t status, uint8_t d1, uint8_t d2) override {
        // As in standard MIDI, the low nibble is the channel and the high nibble the message kind;
        // for example, 0x93 is note-on for channel 3.
        const int ch = status & 0x0F;
        switch (status & 0xF0) {
        case 0x80:
            fluid_synth_noteoff(synth_, ch, d1);
            break;
        case 0x90:
            fluid_synth_noteon(synth_, ch, d1, d2);
            break;
        case 0xA0:
            fluid_synth_key_pressure(synth_, ch, d1, d2);
            break;
        case 0xB0:
            fluid_synth_cc(synth_, ch, d1, d2);
            break;
        case 0xC0:
            fluid_synth_program_change(synth_, ch, d1);
            break;
        case 0xD0:
            fluid_synth_channel_pressure(synth_, ch, d1);
            break;
        case 0xE0:
            // Pitch bend is 14 bits, with d1 as the low seven and d2 as the high seven. For
            // example, d1 0 and d2 64 give 8192, the centre.
            fluid_synth_pitch_bend(synth_, ch, d1 | (d2 << 7));
            break;
        default:
            break;
        }
    }
    void sysex(const uint8_t* data, size_t length) override {
        if (length > 0)
            fluid_synth_sysex(synth_, reinterpret_cast<const char*>(data), static_cast<int>(length), nullptr,
                              nullptr, nullptr, 0);
    }
    // Channel −1 addresses every channel.
    void silence() { fluid_synth_all_sounds_off(synth_, -1); }
    bool sounding() const { return fluid_synth_get_active_voice_count(synth_) > 0; }
    void render(float* interleaved, size_t frames) {
        // Writes interleaved stereo: left at offset 0 and right at offset 1, each with stride 2 in
        // the same buffer.
        fluid_synth_write_float(synth_, static_cast<int>(frames), interleaved, 0, 2, interleaved, 1, 2);
    }

  private:
    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
};

ssize_t memoryRead(void* handle, void* buffer, size_t bytes);
off_t memorySeek(void* handle, off_t offset, int whence);

struct MemoryFile {
    std::vector<uint8_t> bytes;
    size_t pos = 0;
};

ssize_t memoryRead(void* handle, void* buffer, size_t bytes) {
    auto* f = static_cast<MemoryFile*>(handle);
    // Reads at most what remains, returning 0 once pos reaches the end.
    const size_t n = std::min(bytes, f->bytes.size() - f->pos);
    std::memcpy(buffer, f->bytes.data() + f->pos, n);
    f->pos += n;
    return static_cast<ssize_t>(n);
}

off_t memorySeek(void* handle, off_t offset, int whence) {
    auto* f = static_cast<MemoryFile*>(handle);
    // For example, with size 100 and pos 40, SEEK_CUR −50 gives −10. That is refused with −1 and
    // pos unchanged.
    off_t base = 0;
    if (whence == SEEK_CUR)
        base = static_cast<off_t>(f->pos);
    else if (whence == SEEK_END)
        base = static_cast<off_t>(f->bytes.size());
    const off_t to = base + offset;
    if (to < 0 || to > static_cast<off_t>(f->bytes.size()))
        return -1;
    f->pos = static_cast<size_t>(to);
    return to;
}

class Mp3Decoder {
  public:
    ~Mp3Decoder() { close(); }
    bool open(std::vector<uint8_t> bytes) {
        quietLibraries();
        file_.bytes = std::move(bytes);
        return restart();
    }
    // Rebuilds the mpg123 handle and reads again from byte 0; the bytes stay in file_.
    bool restart() {
        close();
        file_.pos = 0;
        handle_ = mpg123_new(nullptr, nullptr);
        if (!handle_)
            return false;
        mpg123_param(handle_, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
        // Clearing every output format before allowing the one below forces all output into 16-bit
        // stereo at kAudioRate.
        mpg123_format_none(handle_);
        // mpg123 resamples and makes stereo for us.
        if (mpg123_format(handle_, kAudioRate, MPG123_STEREO, MPG123_ENC_SIGNED_16) != MPG123_OK ||
            mpg123_replace_reader_handle(handle_, memoryRead, memorySeek, nullptr) != MPG123_OK ||
            mpg123_open_handle(handle_, &file_) != MPG123_OK) {
            close();
            return false;
        }
        ended_ = false;
        return true;
    }
    // Adds up to frames of the piece; false once it has ended.
    bool mixInto(float* out, size_t frames, float gain) {
        while (frames > 0 && !ended_) {
            int16_t pcm[2048];
            // pcm holds 1024 stereo frames of 16-bit samples, four bytes each, which is why
            // requests are want × 4 bytes and results got / 4 frames.
            const size_t want = std::min<size_t>(frames, 1024);
            size_t got = 0;
            const int rc = mpg123_read(handle_, pcm, want * 4, &got);
            const size_t n = got / 4;
            for (size_t i = 0; i < n * 2; ++i)
                out[i] += static_cast<float>(pcm[i]) * (gain / 32768.0f);
            out += n * 2;
            frames -= n;
            // A format change is not the end of the piece, so the loop reads again.
            if (rc == MPG123_NEW_FORMAT)
                continue;
            // Any other error, or a read that yields no frames, ends the piece. The rest of out is
            // left as it was, and later calls return false without reading.
            if (rc != MPG123_OK || n == 0)
                ended_ = true;
        }
        return !ended_;
    }
    bool ended() const { return ended_; }

  private:
    void close() {
        if (handle_) {
            mpg123_close(handle_);
            mpg123_delete(handle_);
            handle_ = nullptr;
        }
    }
    MemoryFile file_;
    mpg123_handle* handle_ = nullptr;
    // Starts true so a decoder that never opened counts as ended.
    bool ended_ = true;
};

} // namespace

std::string soundFontPath() {
    return fontPathSetting();
}

void setSoundFontPath(const std::string& path) {
    fontPathSetting() = path;
}

// kind picks what mixInto plays. The synth outlives pieces, and synthFailed stops a failed
// creation from being retried.
struct MusicVoice::Impl {
    enum class Kind { None, Midi, Mp3 };
    Kind kind = Kind::None;
    float gain = 0.0f;
    std::unique_ptr<Synth> synth;
    bool synthFailed = false;
    MidiSequencer sequencer;
    std::unique_ptr<Mp3Decoder> mp3;
    bool mp3Finished = false;
    std::vector<float> scratch;
};

MusicVoice::MusicVoice() : impl_(std::make_unique<Impl>()) {
    // Registered for the voice's whole life; the destructor unregisters before Impl is destroyed.
    addAudioSource(this);
}

MusicVoice::~MusicVoice() {
    removeAudioSource(this);
}

bool MusicVoice::openMidi(const std::string& hostPath, int32_t loopStart, uint32_t repeats) {
    // Stopping first means every failed open leaves the voice with kind None.
    stop();
    if (hostPath.empty())
        return false;
    const auto bytes = readWholeFile(hostPath, kMaxMidiFileBytes);
    if (!bytes)
        return false;
    auto song = parseMidi(bytes->data(), bytes->size());
    if (!song)
        return false;
    if (!impl_->synth && !impl_->synthFailed) {
        // Loading the soundfont takes a while: done outside the audio lock, once per voice.
        auto synth = std::make_unique<Synth>();
        if (synth->create()) {
            // Only the hand-over is locked, so the soundfont loads without holding the audio lock.
            std::lock_guard<std::recursive_mutex> g(audioLock());
            impl_->synth = std::move(synth);
        } else {
            impl_->synthFailed = true;
        }
    }
    if (!impl_->synth)
        return false;
    auto shared = std::make_shared<const MidiSong>(std::move(*song));
    std::lock_guard<std::recursive_mutex> g(audioLock());
    // loopStart is converted from music time into the song's own ticks.
    impl_->sequencer.start(shared, musicTimeToTicks(*shared, loopStart), repeats, kAudioRate, *impl_->synth);
    impl_->kind = Impl::Kind::Midi;
    return true;
}

bool MusicVoice::openMp3(const std::string& hostPath) {
    stop();
    if (hostPath.empty())
        return false;
    auto bytes = readWholeFile(hostPath, kMaxMp3FileBytes);
    if (!bytes)
        return false;
    auto decoder = std::make_unique<Mp3Decoder>();
    if (!decoder->open(std::move(*bytes)))
        return false;
    std::lock_guard<std::recursive_mutex> g(audioLock());
    impl_->mp3 = std::move(decoder);
    impl_->mp3Finished = false;
    impl_->kind = Impl::Kind::Mp3;
    return true;
}

void MusicVoice::stop() {
    // The old decoder is moved out under the lock and destroyed when old leaves scope, after the
    // lock is released.
    std::unique_ptr<Mp3Decoder> old;
    {
        std::lock_guard<std::recursive_mutex> g(audioLock());
        impl_->sequencer.stop();
        if (impl_->synth)
            impl_->synth->silence();
        old = std::move(impl_->mp3);
        impl_->mp3Finished = false;
        impl_->kind = Impl::Kind::None;
    }
}

void MusicVoice::setVolume(int32_t hundredthsDb) {
    std::lock_guard<std::recursive_mutex> g(audioLock());
    impl_->gain = hundredthsDbToGain(hundredthsDb);
}

bool MusicVoice::isPlaying() const {
    std::lock_guard<std::recursive_mutex> g(audioLock());
    if (impl_->kind == Impl::Kind::Midi)
        return impl_->sequencer.playing();
    if (impl_->kind == Impl::Kind::Mp3)
        return !impl_->mp3Finished;
    return false;
}

bool MusicVoice::hasFinished() const {
    std::lock_guard<std::recursive_mutex> g(audioLock());
    return impl_->kind == Impl::Kind::Mp3 && impl_->mp3Finished;
}

void MusicVoice::rewind() {
    std::lock_guard<std::recursive_mutex> g(audioLock());
    if (impl_->kind != Impl::Kind::Mp3 || !impl_->mp3)
        return;
    // A failed restart marks the piece finished, so isPlaying turns false and hasFinished true.
    impl_->mp3Finished = !impl_->mp3->restart();
}

uint32_t MusicVoice::loopsDone() const {
    std::lock_guard<std::recursive_mutex> g(audioLock());
    return impl_->sequencer.loopsDone();
}

void MusicVoice::mixInto(float* out, size_t frames) {
    Impl& m = *impl_;
    if (m.kind == Impl::Kind::Mp3 && m.mp3 && !m.mp3Finished) {
        if (!m.mp3->mixInto(out, frames, m.gain))
            m.mp3Finished = true;
        return;
    }
    // Returns when there is no synth, or when nothing is open and no synth voice is still active.
    if (!m.synth || (m.kind == Impl::Kind::None && !m.synth->sounding()))
        return;
    // The synthesiser keeps sounding after a MIDI piece ends, so that its last notes ring out.
    if (m.scratch.size() < frames * 2)
        m.scratch.resize(frames * 2);
    float* at = out;
    // Renders n frames into scratch, adds them at at with the gain, and moves at past them.
    // advance is given this as its way of producing audio.
    auto render = [&](size_t n) {
        m.synth->render(m.scratch.data(), n);
        for (size_t i = 0; i < n * 2; ++i)
            at[i] += m.scratch[i] * m.gain;
        at += n * 2;
    };
    // Without a playing MIDI piece, the whole block is rendered at once so that active voices
    // decay.
    if (m.kind == Impl::Kind::Midi && m.sequencer.playing())
        m.sequencer.advance(frames, *m.synth, render);
    else
        render(frames);
}

} // namespace plat
