/*
 * Sums every registered audio source into a float buffer, clamps the sum and writes it as 16-bit
 * interleaved stereo. In device mode, SDL_mixer's thread asks for the mix through the music hook;
 * in capture mode, the caller asks for it through pullAudio. Both paths, as well as adding and
 * removing sources, run under one recursive mutex. The mode goes from Closed to Device or Capture
 * and back to Closed only through closeAudio.
 */
#include "platform/AudioMixer.h"

#include "platform/Session.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace plat {

namespace {

enum class Mode { Closed, Device, Capture };

Mode gMode = Mode::Closed;
bool gSubsystemStarted = false;

// Never destroyed: sources that are globals may unregister after static destruction began.
std::recursive_mutex& lockObject() {
    // Recursive, so a thread that already holds it, for instance inside mixInto, can take it again
    // without deadlock.
    static auto* m = new std::recursive_mutex;
    return *m;
}
std::vector<AudioSource*>& sources() {
    static auto* v = new std::vector<AudioSource*>;
    return *v;
}
std::vector<float>& scratch() {
    static auto* v = new std::vector<float>;
    return *v;
}

// The scratch buffer only grows; only the samples needed are zeroed. Each sum is clamped to ±1,
// then scaled and rounded, so 0.5 becomes 16384.
void mixLocked(int16_t* out, size_t frames) {
    const size_t samples = frames * kAudioChannels;
    std::vector<float>& mix = scratch();
    if (mix.size() < samples)
        mix.resize(samples);
    std::fill(mix.begin(), mix.begin() + static_cast<ptrdiff_t>(samples), 0.0f);
    for (AudioSource* s : sources())
        s->mixInto(mix.data(), frames);
    for (size_t i = 0; i < samples; ++i) {
        const float v = std::clamp(mix[i], -1.0f, 1.0f) * 32767.0f;
        out[i] = static_cast<int16_t>(std::lrint(v));
    }
}

void deviceCallback(void*, Uint8* stream, int len) {
    std::lock_guard<std::recursive_mutex> g(lockObject());
    // len is in bytes at four bytes per stereo frame, so 4096 bytes is 1024 frames.
    mixLocked(reinterpret_cast<int16_t*>(stream),
              static_cast<size_t>(len) / (sizeof(int16_t) * kAudioChannels));
}

} // namespace

std::recursive_mutex& audioLock() {
    return lockObject();
}

bool openAudio() {
    if (gMode != Mode::Closed)
        return true;
    // A headless run without a named driver stays Closed and returns false.
    if (session().headless && !std::getenv("SDL_AUDIODRIVER"))
        return false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    gSubsystemStarted = true;
    // SDL converts to whatever the card wants, so our mix is always 44.1 kHz 16-bit stereo.
    if (Mix_OpenAudioDevice(kAudioRate, AUDIO_S16SYS, kAudioChannels, 1024, nullptr, 0) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        gSubsystemStarted = false;
        return false;
    }
    gMode = Mode::Device;
    // The hook is installed after the mode is set, so the callback runs with Device mode already
    // in place.
    Mix_HookMusic(deviceCallback, nullptr);
    return true;
}

bool openAudioCapture() {
    if (gMode != Mode::Closed)
        return gMode == Mode::Capture;
    gMode = Mode::Capture;
    return true;
}

bool audioOpen() {
    return gMode != Mode::Closed;
}

bool audioCaptureMode() {
    return gMode == Mode::Capture;
}

void closeAudio() {
    if (gMode == Mode::Device && gSubsystemStarted) {
        // The window's SDL_Quit may have closed the device already.
        if (SDL_WasInit(SDL_INIT_AUDIO) != 0) {
            Mix_HookMusic(nullptr, nullptr);
            Mix_CloseAudio();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
        gSubsystemStarted = false;
    }
    // Capture mode only needs the flag reset.
    gMode = Mode::Closed;
}

void pullAudio(int16_t* out, size_t frames) {
    std::lock_guard<std::recursive_mutex> g(lockObject());
    if (gMode != Mode::Capture) {
        // Outside capture mode the caller gets silence, and no source is advanced.
        std::fill(out, out + frames * kAudioChannels, int16_t{0});
        return;
    }
    mixLocked(out, frames);
}

void addAudioSource(AudioSource* source) {
    std::lock_guard<std::recursive_mutex> g(lockObject());
    auto& v = sources();
    // A source registered twice is mixed only once.
    if (std::find(v.begin(), v.end(), source) == v.end())
        v.push_back(source);
}

void removeAudioSource(AudioSource* source) {
    std::lock_guard<std::recursive_mutex> g(lockObject());
    auto& v = sources();
    v.erase(std::remove(v.begin(), v.end(), source), v.end());
}

float hundredthsDbToGain(int32_t hundredthsDb) {
    // -9600 and lower are silent and positive values are capped at 1; otherwise 10^(h/2000), so
    // -600 gives about 0.501.
    if (hundredthsDb <= -9600)
        return 0.0f;
    if (hundredthsDb >= 0)
        return 1.0f;
    return static_cast<float>(std::pow(10.0, static_cast<double>(hundredthsDb) / 2000.0));
}

} // namespace plat
