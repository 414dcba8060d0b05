#pragma once
// Sound effects by name, several copies of each so that they can overlap.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plat {
class SfxBuffer;
}

// Copies of one effect at most, whatever "sound_count" says.
constexpr int32_t kMaxSoundCopies = 64;

class SoundManager {
  public:
    using Table = std::map<std::string, int32_t, std::less<>>;
    using Buffers = std::vector<std::unique_ptr<plat::SfxBuffer>>;

    SoundManager();
    ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    // Start-up: copies per name ("default" for the rest) and volumes in hundredths of decibels
    // ("default" the base, any other entry added to it for that name).
    void init(const Table& counts, const Table& volumes);
    // Opens the audio device; without one every effect is silently skipped.
    bool createDevice();
    bool hasDevice() const { return device_; }
    // Starts the first copy of the effect that is not sounding; nothing when all are.
    void play(std::string_view name);
    // The player's level 0.0..1.0, 0.5 neutral.
    void setMasterVolume(double level);
    double getMasterVolume() const { return masterLevel_; }

    // The copies of an effect, loading it from "sound/" + name + ".wav"; null when it failed to
    // load (remembered for the run) or cannot be loaded now (window inactive).
    const Buffers* load(std::string_view name);
    // The volume an effect plays at.
    int32_t volumeOf(std::string_view name) const;
    int32_t masterOffset() const { return masterOffset_; }

  private:
    Table counts_;
    Table volumes_;
    std::map<std::string, Buffers, std::less<>> sounds_;
    double masterLevel_ = 0.5;
    int32_t masterOffset_ = 0;
    bool device_ = false;
};
