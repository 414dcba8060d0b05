#pragma once
// Sound effects by name, several copies of each so that they can overlap.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

class SoundManager {
  public:
    using Table = std::map<std::string, int32_t, std::less<>>;

    SoundManager() = default;
    ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    // Start-up: copies per name ("default" for the rest) and volumes in hundredths of decibels.
    void init(const Table& counts, const Table& volumes);
    // Opens the audio device; without one every effect is silently skipped.
    bool createDevice();
    bool hasDevice() const { return device_; }
    void play(std::string_view name);
    void setMasterVolume(double level);

  private:
    Table counts_;
    Table volumes_;
    double masterLevel_ = 0.5;
    bool device_ = false;
};
