// Fuzz target for the readers of a scenario's sound files: WAV effects and MIDI pieces, each played
// for a short while once read.
#include "platform/AudioMidi.h"
#include "platform/Sfx.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

// Takes every channel message and sysex and drops it, so the sequencer can play with no output
// device.
class NullSink : public plat::MidiSink {
  public:
    void channelMessage(uint8_t, uint8_t, uint8_t) override {}
    void sysex(const uint8_t*, size_t) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    // The low bit of the first byte picks the reader, set for MIDI and clear for WAV, and the
    // remaining bytes are the file itself.
    const bool midi = data[0] & 1;
    ++data;
    --size;
    if (!midi) {
        if (auto wav = plat::parseWav(data, size)) {
            plat::SfxClip clip(*wav);
            float sum = 0;
            for (size_t i = 0; i < clip.frames() && i < 100000; ++i)
                sum += clip.sample(i, 0) + clip.sample(i, 1);
            // A sum that differs from itself can only be NaN, so any NaN sample in the first
            // 100000 frames of either channel traps.
            if (sum != sum)
                __builtin_trap();
        }
        return 0;
    }
    auto song = plat::parseMidi(data, size);
    if (!song)
        return 0;
    auto shared = std::make_shared<const plat::MidiSong>(std::move(*song));
    NullSink sink;
    plat::MidiSequencer sequencer;
    sequencer.start(shared, plat::musicTimeToTicks(*shared, 768), 2, 44100, sink);
    size_t rendered = 0;
    for (int i = 0; i < 64 && sequencer.playing(); ++i)
        sequencer.advance(4096, sink, [&](size_t n) { rendered += n; });
    // The loop asks for 4096 frames at most 64 times, so a callback total above 64 times 4096
    // means the sequencer rendered more than it was asked for.
    if (rendered > 64 * 4096)
        __builtin_trap();
    return 0;
}
