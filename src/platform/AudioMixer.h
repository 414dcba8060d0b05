#pragma once
// Our one audio output: every effect copy and music voice is a source that this mixer adds up.
// Either SDL2_mixer's device pulls the mix from its own thread, or (capture) the caller pulls it,
// which lets tests check the mixed sound without a sound card and without waiting.
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace plat {

constexpr int32_t kAudioRate = 44100; // frames per second, two channels
constexpr int32_t kAudioChannels = 2;

class AudioSource {
  public:
    virtual ~AudioSource() = default;
    // Adds frames * 2 interleaved samples (full scale 1.0) to out; called with the audio lock held.
    virtual void mixInto(float* out, size_t frames) = 0;
};

// Opens the sound device through SDL2_mixer. A headless run has no device unless SDL_AUDIODRIVER
// names a driver (dummy, disk). True when audio is open already, in either mode.
bool openAudio();
// Audio without a device: nothing sounds until pullAudio is called.
bool openAudioCapture();
bool audioOpen();
bool audioCaptureMode();
void closeAudio();

// Capture mode: the next frames of the mix, interleaved stereo.
void pullAudio(int16_t* out, size_t frames);

// Sources register while they exist; both take the audio lock.
void addAudioSource(AudioSource* source);
void removeAudioSource(AudioSource* source);

// Held while the mixer runs the sources: change a source's state only under it.
std::recursive_mutex& audioLock();

// Hundredths of decibels to an amplitude factor; at or below -9600 is silence.
float hundredthsDbToGain(int32_t hundredthsDb);

} // namespace plat
