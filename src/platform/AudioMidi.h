#pragma once
// Standard MIDI files: a bounded reader into one time-ordered event list, and a sequencer that
// plays it against a sample clock with a loop point and a repeat count.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat {

struct MidiEvent {
    enum class Kind : uint8_t { Channel, Tempo, Sysex };
    uint64_t tick = 0;
    Kind kind = Kind::Channel;
    uint8_t status = 0; // channel messages
    uint8_t data1 = 0;
    uint8_t data2 = 0;
    uint32_t value = 0;  // tempo: microseconds per quarter note; sysex: offset into the song's bytes
    uint32_t length = 0; // sysex: byte count after 0xF0, without a final 0xF7
};

struct MidiSong {
    uint32_t division = 480;       // ticks per quarter note, or ticks per second when timeBased
    bool timeBased = false;        // SMPTE division
    uint64_t endTick = 0;          // end of the longest track
    std::vector<MidiEvent> events; // ordered by tick, stable in file order
    std::vector<uint8_t> sysexBytes;
};

// Bigger MIDI files are refused before they are read.
constexpr size_t kMaxMidiFileBytes = 4u << 20;

// Nothing, with a reason in error, when the bytes are not a well-formed standard MIDI file.
std::optional<MidiSong> parseMidi(const uint8_t* bytes, size_t size, std::string* error = nullptr);

// The game gives loop points in a fixed music time of 768 ticks per quarter note, whatever the
// file's own division; this is that point in the file's ticks.
uint64_t musicTimeToTicks(const MidiSong& song, int64_t musicTime);

class MidiSink {
  public:
    virtual ~MidiSink() = default;
    virtual void channelMessage(uint8_t status, uint8_t data1, uint8_t data2) = 0;
    virtual void sysex(const uint8_t* data, size_t length) = 0;
};

class MidiSequencer {
  public:
    // Plays from loopTick (0 = the beginning; a point at or past the end counts as 0), and after
    // the end returns to loopTick `repeats` more times. State events before the start point
    // (programs, controllers, bends, tempo, system exclusive) are sent first.
    void start(std::shared_ptr<const MidiSong> song, uint64_t loopTick, uint32_t repeats, int32_t rate,
               MidiSink& sink);
    void stop() { playing_ = false; }
    bool playing() const { return playing_; }
    // Advances frames at the start's rate: render(n) is asked for the n frames between events and
    // events go to the sink at their time. Frames after the end are rendered too (tails).
    void advance(size_t frames, MidiSink& sink, const std::function<void(size_t)>& render);
    // For tests: how often it went back to the loop point, and the current tick.
    uint32_t loopsDone() const { return loopsDone_; }
    double tick() const { return tickNow_; }

  private:
    void dispatch(const MidiEvent& e, MidiSink& sink);
    double framesPerTick() const;

    std::shared_ptr<const MidiSong> song_;
    bool playing_ = false;
    size_t next_ = 0;
    double tickNow_ = 0;
    uint64_t loopTick_ = 0;
    size_t loopIndex_ = 0;
    uint32_t loopTempo_ = 500000;
    uint32_t tempo_ = 500000;
    uint32_t repeats_ = 0;
    uint32_t loopsDone_ = 0;
    int32_t rate_ = 44100;
};

} // namespace plat
