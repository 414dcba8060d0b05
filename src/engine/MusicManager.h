#pragma once
// Music on two voices, so that one piece fades out while the next fades in.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class MusicManager {
  public:
    MusicManager() = default;
    ~MusicManager();
    MusicManager(const MusicManager&) = delete;
    MusicManager& operator=(const MusicManager&) = delete;

    // The volume setting in hundredths of decibels; without a device every request is silent.
    void init(int32_t volumeSetting, bool withDevice);
    void play(std::string_view name, int32_t loopStart, bool loop, int32_t volume, bool fade);
    void playList(const std::vector<std::string>& names);
    void stop(bool fade);
    // Fades, looping and the playlist; the frame loop calls it every fourth frame.
    void update(int32_t frameCounter);
    void addNoFadeName(std::string_view name);
    bool isNoFade(std::string_view name) const;
};
