#pragma once
// Music voices: each plays one piece at a time (a MIDI file synthesised with FluidSynth, or an MP3
// file) at its own volume, so that the mixer can sound two at once while one fades into the other.
#include "platform/AudioMixer.h"

#include <cstdint>
#include <memory>
#include <string>

namespace plat {

// The General MIDI soundfont: MARCHLANDS_SOUNDFONT when set, else Debian's TimGM6mb.
std::string soundFontPath();
void setSoundFontPath(const std::string& path);

constexpr size_t kMaxMp3FileBytes = 64u << 20;

class MusicVoice final : public AudioSource {
  public:
    MusicVoice();
    ~MusicVoice() override;
    MusicVoice(const MusicVoice&) = delete;
    MusicVoice& operator=(const MusicVoice&) = delete;

    // Starts a MIDI piece from its loop start (music time, 768 ticks per quarter note; 0 = the
    // beginning), returning there `repeats` more times after the end. False when the file or the
    // soundfont cannot be read; the voice is then silent.
    bool openMidi(const std::string& hostPath, int32_t loopStart, uint32_t repeats);
    // Starts an MP3 piece, played through once.
    bool openMp3(const std::string& hostPath);
    void stop();

    // Hundredths of decibels; -9600 or below is silence.
    void setVolume(int32_t hundredthsDb);
    // A piece is open and has not reached its end.
    bool isPlaying() const;
    // The open MP3 piece reached its end; cleared by rewind and by opening.
    bool hasFinished() const;
    // The MP3 piece from its beginning again.
    void rewind();
    // For tests: times a MIDI piece went back to its loop start.
    uint32_t loopsDone() const;

    void mixInto(float* out, size_t frames) override;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace plat
