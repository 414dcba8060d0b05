#pragma once
// Sound effects: PCM WAV files checked before use, held in memory, each copy of an effect sounding
// once at a time with its own volume in hundredths of decibels (-10000 silent, 0 full).
#include "platform/AudioMixer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat {

// A validated PCM WAV: 8 or 16 bits, 1 or 2 channels, 1000..192000 frames a second, and the bytes
// of its data chunk (whole frames only).
struct WavSound {
    uint16_t channels = 0;
    uint32_t rate = 0;
    uint16_t bits = 0;
    std::vector<uint8_t> data;
};

// Nothing for anything else: not RIFF/WAVE, no "fmt " chunk, a format other than PCM, a missing
// data chunk after it, or a data chunk that runs past the end of the file.
std::optional<WavSound> parseWav(const uint8_t* bytes, size_t size);

// Bigger effect files are refused before they are read.
constexpr size_t kMaxSfxFileBytes = 32u << 20;

// The samples of one effect, shared by all its copies.
class SfxClip {
  public:
    explicit SfxClip(const WavSound& wav);
    uint32_t rate() const { return rate_; }
    size_t frames() const { return frames_; }
    // Sample of frame i (0..frames-1) on channel c (0 left, 1 right), full scale 1.0.
    float sample(size_t i, int c) const;

  private:
    std::vector<int16_t> samples_;
    uint32_t rate_ = 0;
    size_t frames_ = 0;
    int channels_ = 1;
};

// One copy of an effect.
class SfxBuffer final : public AudioSource {
  public:
    explicit SfxBuffer(std::shared_ptr<const SfxClip> clip);
    ~SfxBuffer() override;
    SfxBuffer(const SfxBuffer&) = delete;
    SfxBuffer& operator=(const SfxBuffer&) = delete;

    // Nothing when the file is missing, too big or not a valid PCM WAV.
    static std::unique_ptr<SfxBuffer> load(const std::string& hostPath);
    // Another copy sharing the samples, silent until played.
    std::unique_ptr<SfxBuffer> duplicate() const;

    void setVolume(int32_t hundredthsDb);
    int32_t volume() const { return volume_; }
    bool isPlaying() const;
    // From the start; the copy plays once to its end.
    void play();

    void mixInto(float* out, size_t frames) override;

  private:
    std::shared_ptr<const SfxClip> clip_;
    int32_t volume_ = 0;
    float gain_ = 1.0f;
    bool playing_ = false;
    uint64_t position_ = 0; // clip frames, 32.32 fixed point
};

} // namespace plat
