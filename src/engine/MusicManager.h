#pragma once
// Music on two voices, so that one piece fades out while the next fades in. Volumes are hundredths
// of decibels with a floor of -9600; fades move a linear level once per update.
#include "scriptlang/NoneValue.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace plat {
class MusicVoice;
}

class MusicManager;

// Shared with the sound effects.
int32_t linearToHundredthsDb(double level);
double hundredthsDbToLinear(int32_t hundredthsDb);
// A setting above 0 is a percentage, 0 or below already hundredths of decibels.
int32_t volumeSettingToHundredthsDb(int32_t setting);

constexpr int32_t kMusicFloor = -9600;

// One playing channel.
class MusicTrack {
  public:
    explicit MusicTrack(MusicManager& manager);
    ~MusicTrack();
    MusicTrack(const MusicTrack&) = delete;
    MusicTrack& operator=(const MusicTrack&) = delete;

    bool create();
    void open(std::string_view name, int32_t loopStart, bool loop, bool fadeIn);
    void stop();
    void fadeOut();
    void fadeIn(int32_t target);
    void stepFade();
    void setVolumeNow(int32_t hundredthsDb);
    bool hasFinished();
    void restartMp3();

    bool isMp3 = false;
    bool loop = false;
    bool justStarted = false;
    int32_t volume = kMusicFloor;
    int32_t targetVolume = kMusicFloor;
    double level = 0;
    double fadeStep = 0;
    std::string name;

    // For tests.
    plat::MusicVoice* voice() const { return voice_.get(); }

  private:
    MusicManager& manager_;
    std::unique_ptr<plat::MusicVoice> voice_;
};

class MusicManager {
  public:
    MusicManager();
    ~MusicManager();
    MusicManager(const MusicManager&) = delete;
    MusicManager& operator=(const MusicManager&) = delete;

    // The volume setting (percent or hundredths of decibels); without a device every request is
    // silent.
    void init(int32_t volumeSetting, bool withDevice);
    // A volume of kNoneValue means the setting; loopStart is in music time (768 ticks per
    // quarter note).
    void play(std::string_view name, int32_t loopStart, bool loop, int32_t volume, bool fade);
    // Shuffled with the game's random numbers; moves on when a piece ends.
    void playList(const std::vector<std::string>& names);
    void stop(bool fade);
    void setVolume(int32_t volume, bool fade);
    void setMasterVolume(double level);
    // Fades every call, MP3 looping and the playlist every 32nd frame; the frame loop calls it
    // every fourth frame.
    void update(int32_t frameCounter);
    void addNoFadeName(std::string_view name);
    bool isNoFade(std::string_view name) const;
    int32_t getVolume() const { return bgmVolume_; }
    int32_t getMasterOffset() const { return masterOffset_; }
    double getMasterVolume() const { return masterLevel_; }

    // For tests and the tracks.
    int32_t trackCount() const { return trackCount_; }
    MusicTrack& track(int32_t i) { return *tracks_[static_cast<size_t>(i)]; }
    bool isActive(const MusicTrack* t) const { return activeTracks_.count(const_cast<MusicTrack*>(t)) != 0; }
    const std::vector<std::string>& playlist() const { return playlist_; }
    bool playlistMode() const { return playlistMode_; }
    int32_t playlistPos() const { return playlistPos_; }

  private:
    friend class MusicTrack;
    int32_t clampedVolume() const;

    std::vector<std::unique_ptr<MusicTrack>> tracks_;
    int32_t trackCount_ = 0;
    std::set<MusicTrack*> activeTracks_;
    std::set<std::string> noFadeNames_;
    bool playlistMode_ = false;
    std::vector<std::string> playlist_;
    int32_t playlistPos_ = 0;
    int32_t bgmSetting_ = -1500;
    int32_t bgmVolume_ = -1500;
    double masterLevel_ = 0.5;
    int32_t masterOffset_ = 0;
};
