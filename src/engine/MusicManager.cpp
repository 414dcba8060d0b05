/*
 * Plays background music on a small set of tracks, each owning one voice, and converts between
 * linear levels and hundredths of decibels as 3322 × log10(level). A track joins the manager's
 * active set only when open succeeds, and leaves it in stop. Only active tracks are faded, counted
 * or advanced. A track's volume is the manager's music volume plus the master offset, clamped to
 * kMusicFloor..0. Fades move the linear level by a thirtieth of the distance on each stepFade,
 * which update calls every time. Every 32nd frame, update also rewinds a finished looping MP3 or
 * moves the playlist on.
 */
#include "engine/MusicManager.h"

#include "base/DataPath.h"
#include "base/Globals.h"
#include "base/Utility.h"
#include "platform/Music.h"
#include "platform/PathResolver.h"
#include "platform/Sys.h"

#include <algorithm>
#include <cmath>

namespace {

// ASCII letters only, stepping over the trail byte of a CP932 character.
std::string lowerCp932(std::string_view text) {
    std::string out(text);
    for (size_t i = 0; i < out.size(); ++i) {
        const auto c = static_cast<unsigned char>(out[i]);
        // A CP932 lead byte skips the byte after it, because a trail byte can fall in 'A'..'Z' and
        // must not be changed.
        if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
            ++i;
            continue;
        }
        if (c >= 'A' && c <= 'Z')
            out[i] = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

int32_t clampMusic(int64_t v) {
    // The clamp range is kMusicFloor..0: nothing is louder than 0 and nothing is quieter than the
    // floor.
    return static_cast<int32_t>(std::clamp<int64_t>(v, kMusicFloor, 0));
}

// "a_system/reset.mid" belongs beside the program; the standard folder's copy stands in for it.
std::string resetPiecePath() {
    // A reset piece in the data root is preferred; resolveDataPath is the fallback when the root
    // is empty or holds none.
    if (!dataRoot.empty()) {
        if (auto found = plat::findGamePath(dataRoot, "a_system/reset.mid"))
            return *found;
    }
    return resolveDataPath("a_system/reset.mid");
}

} // namespace

int32_t linearToHundredthsDb(double level) {
    if (level > 1.0)
        level = 1.0;
    // Levels of 0.01 or less, and NaN, become the floor rather than about -6644.
    if (!(level > 0.01))
        return kMusicFloor;
    // For example, level 0.5 gives trunc(3322 × -0.30103) = -1000.
    const double v = std::trunc(3322.0 * std::log10(level));
    return clampMusic(static_cast<int64_t>(v));
}

double hundredthsDbToLinear(int32_t hundredthsDb) {
    if (hundredthsDb > 0)
        hundredthsDb = 0;
    // Anything at or below -8600 counts as silence. Otherwise the inverse of the formula above
    // applies, so -1000 gives about 0.5.
    if (hundredthsDb < kMusicFloor || hundredthsDb <= -8600)
        return 0.0;
    const double v = std::pow(10.0, static_cast<double>(hundredthsDb) / 33.22 / 100.0);
    return std::clamp(v, 0.0, 1.0);
}

// For example, setting 50 gives 0.5 and so -1000, while setting 0 means full volume. A negative
// setting passes through unclamped.
int32_t volumeSettingToHundredthsDb(int32_t setting) {
    if (setting > 0)
        return linearToHundredthsDb(static_cast<double>(setting) * 0.01);
    return setting;
}

// --- MusicTrack ---

MusicTrack::MusicTrack(MusicManager& manager) : manager_(manager) {}
MusicTrack::~MusicTrack() = default;

bool MusicTrack::create() {
    // A new track starts silent with a fresh voice; create has no failing path.
    volume = targetVolume = kMusicFloor;
    level = fadeStep = 0;
    voice_ = std::make_unique<plat::MusicVoice>();
    voice_->setVolume(kMusicFloor);
    return true;
}

// stop runs first, so the track leaves the active set before anything else happens. A failed open
// therefore leaves it inactive.
void MusicTrack::open(std::string_view pieceName, int32_t loopStart, bool loopFlag, bool withFadeIn) {
    stop();
    isMp3 = false;
    loop = false;
    justStarted = true;
    name = std::string(pieceName);
    // A name of four bytes or fewer stays recorded, but nothing opens and the track stays
    // inactive.
    if (name.size() <= 4)
        return;
    const int32_t v = manager_.clampedVolume();
    volume = targetVolume = v;
    level = hundredthsDbToLinear(v);
    fadeStep = 0;
    // Silent until the volume below applies, so no loud first moment slips out.
    voice_->setVolume(kMusicFloor);
    // The search for the dot starts after the first byte, and "mp3" matches case-sensitively.
    // Anything after those three letters is cut, so "town.mp3x" opens "town.mp3".
    const size_t dot = name.find('.', 1);
    const bool mp3 =
        dot != std::string::npos && name.size() - dot - 1 >= 3 && name.compare(dot + 1, 3, "mp3") == 0;
    bool opened;
    if (mp3) {
        isMp3 = true;
        opened = voice_->openMp3(resolveDataPath("bgm/" + name.substr(0, dot + 4)));
    } else {
        opened = voice_->openMidi(resolveDataPath("bgm/" + name), loopStart, loopFlag ? 1000u : 0u);
    }
    if (!opened) {
        stop();
        return;
    }
    // The volume is applied only after the voice opened. Only then is the track counted as active.
    if (withFadeIn)
        fadeIn(v);
    else
        setVolumeNow(v);
    loop = loopFlag;
    manager_.activeTracks_.insert(this);
}

void MusicTrack::stop() {
    if (!name.empty())
        manager_.activeTracks_.erase(this);
    level = 0;
    fadeStep = 0;
    volume = targetVolume = kMusicFloor;
    if (voice_)
        voice_->stop();
    isMp3 = loop = justStarted = false;
    // This must run before name.clear(), since isNoFade needs the name. The reset piece is opened
    // on the voice without making the track active.
    if (voice_ && manager_.isNoFade(name)) {
        // Puts the synthesiser back to its defaults before the next piece.
        voice_->openMidi(resetPiecePath(), 0, 0);
        plat::sleepMs(100);
    }
    name.clear();
}

void MusicTrack::fadeOut() {
    if (manager_.isNoFade(name)) {
        stop();
        return;
    }
    // A fade-out already running keeps its own step and target.
    if (fadeStep < 0)
        return;
    level = hundredthsDbToLinear(volume);
    // Already inaudible: a zero step would never end the fade.
    if (level <= 0) {
        stop();
        return;
    }
    // Thirty steps would reach zero, but stepFade stops below 0.2. From level 0.5, the step is
    // about -0.0167 and the track stops after about 18 steps.
    fadeStep = -level / 30.0;
    targetVolume = kMusicFloor;
}

void MusicTrack::fadeIn(int32_t target) {
    // A track that is fading out ignores fade-ins, so it still stops as planned.
    if (fadeStep < 0)
        return;
    const double end = hundredthsDbToLinear(target);
    // A fade starts at level 0.2; a quieter target is set at once rather than faded down to.
    if (end <= 0.2) {
        fadeStep = 0;
        level = end;
        targetVolume = target;
        setVolumeNow(target);
        return;
    }
    targetVolume = target;
    // For example, target -1000 gives an end of 0.5 and a step of (0.5 - 0.2) / 30 = 0.01. That is
    // 30 steps from 0.2.
    fadeStep = (end - 0.2) / 30.0;
    level = 0.2;
    setVolumeNow(linearToHundredthsDb(level));
}

void MusicTrack::stepFade() {
    if (fadeStep > 0) {
        level += fadeStep;
        const int32_t db = linearToHundredthsDb(level);
        // Rising stops on the decibel value, then snaps level to the exact target, so rounding
        // cannot overshoot.
        if (db >= targetVolume) {
            setVolumeNow(targetVolume);
            level = hundredthsDbToLinear(targetVolume);
            fadeStep = 0;
        } else {
            setVolumeNow(db);
        }
    } else if (fadeStep < 0) {
        level += fadeStep;
        // Falling below 0.2 silences and stops the track. stop also takes it out of the active
        // set.
        if (level < 0.2) {
            setVolumeNow(targetVolume);
            fadeStep = 0;
            stop();
        } else {
            setVolumeNow(linearToHundredthsDb(level));
        }
    }
}

void MusicTrack::setVolumeNow(int32_t hundredthsDb) {
    volume = hundredthsDb;
    if (voice_)
        voice_->setVolume(hundredthsDb);
}

bool MusicTrack::hasFinished() {
    if (!voice_)
        return true;
    // MP3 voices report their own end; MIDI voices count as finished once they stop playing.
    return isMp3 ? voice_->hasFinished() : !voice_->isPlaying();
}

void MusicTrack::restartMp3() {
    if (voice_)
        voice_->rewind();
}

// --- MusicManager ---

MusicManager::MusicManager() = default;

MusicManager::~MusicManager() {
    for (int32_t i = 0; i < trackCount_; ++i) {
        // Clearing the name first makes stop skip the set removal and the no-fade reset piece with
        // its 100 ms pause.
        tracks_[static_cast<size_t>(i)]->name.clear();
        tracks_[static_cast<size_t>(i)]->stop();
    }
}

int32_t MusicManager::clampedVolume() const {
    // For example, music volume -1000 with master offset -10000 clamps to -9600.
    return clampMusic(int64_t(bgmVolume_) + masterOffset_);
}

void MusicManager::init(int32_t volumeSetting, bool withDevice) {
    // Old tracks are taken down the same quiet way as in the destructor.
    for (auto& t : tracks_) {
        t->name.clear();
        t->stop();
    }
    tracks_.clear();
    activeTracks_.clear();
    bgmSetting_ = volumeSetting;
    bgmVolume_ = volumeSettingToHundredthsDb(volumeSetting);
    masterOffset_ = 0;
    masterLevel_ = 0.5;
    playlist_.clear();
    playlistMode_ = false;
    playlistPos_ = 0;
    trackCount_ = 0;
    // Without a device the track count stays 0, and play only records the volume.
    if (!withDevice)
        return;
    // create has no failing path, so this makes exactly two tracks.
    while (trackCount_ < 2) {
        auto t = std::make_unique<MusicTrack>(*this);
        if (!t->create())
            break;
        tracks_.push_back(std::move(t));
        ++trackCount_;
    }
}

void MusicManager::play(std::string_view name, int32_t loopStart, bool loop, int32_t volume, bool fade) {
    if (volume == kNoneValue)
        volume = bgmSetting_;
    // The volume is recorded even with no tracks. Playlist mode ends here; playList and update
    // turn it back on after calling.
    bgmVolume_ = volumeSettingToHundredthsDb(volume);
    playlistMode_ = false;
    if (trackCount_ == 0)
        return;
    if (trackCount_ == 1) {
        tracks_[0]->open(name, loopStart, loop, false);
        return;
    }
    bool fadeInNew = false;
    MusicTrack* remembered = nullptr;
    for (auto& t : tracks_) {
        if (!isActive(t.get()))
            continue;
        if (fade) {
            const bool wasFading = t->fadeStep < 0;
            t->fadeOut();
            fadeInNew = true;
            // Among tracks fading out, the remembered one is the last that was not already fading.
            // The first already-fading track stands in only when no other has been remembered.
            if (!wasFading || !remembered)
                remembered = t.get();
        } else {
            t->stop();
            remembered = t.get();
        }
    }
    // A name under five bytes still stops or fades the old music, but starts nothing.
    if (name.size() < 5)
        return;
    for (auto& t : tracks_) {
        // Stopped tracks have a step of 0, so the first track not fading out takes the piece.
        if (t->fadeStep >= 0) {
            t->open(name, loopStart, loop, fadeInNew);
            return;
        }
    }
    // Every track is fading out: cut the one that just began and take another.
    if (!remembered)
        remembered = tracks_[0].get();
    remembered->stop();
    MusicTrack* chosen = nullptr;
    for (auto& t : tracks_) {
        if (t.get() == remembered)
            continue;
        if (!chosen)
            chosen = t.get();
        else
            t->stop();
    }
    if (chosen)
        chosen->open(name, loopStart, loop, fadeInNew);
}

void MusicManager::playList(const std::vector<std::string>& names) {
    playlist_ = names;
    // The list is a shuffled copy of the names; an empty list changes nothing else.
    randomShuffle(playlist_);
    playlistPos_ = 0;
    if (playlist_.empty())
        return;
    play(playlist_[0], 0, false, bgmSetting_, true);
    // The playlist position names the next piece to play, wrapping to 0 for a single-piece list.
    // Playlist mode is set after play, because play clears it.
    playlistPos_ = playlist_.size() == 1 ? 0 : 1;
    playlistMode_ = true;
}

void MusicManager::stop(bool fade) {
    for (auto& t : tracks_) {
        if (!isActive(t.get()))
            continue;
        if (fade)
            t->fadeOut();
        else
            t->stop();
    }
    playlistMode_ = false;
}

void MusicManager::setVolume(int32_t volume, bool fade) {
    bgmVolume_ = volumeSettingToHundredthsDb(volume);
    const int32_t v = clampedVolume();
    for (auto& t : tracks_) {
        // Tracks that are fading out keep going toward silence.
        if (!isActive(t.get()) || t->fadeStep < 0)
            continue;
        if (fade) {
            // fadeIn restarts the rise from level 0.2, or sets the volume at once when the target
            // is that quiet or quieter.
            t->fadeIn(v);
        } else {
            t->fadeStep = 0;
            t->level = hundredthsDbToLinear(v);
            t->setVolumeNow(v);
        }
    }
}

void MusicManager::setMasterVolume(double level) {
    // The base, computed once, is -1000, so level 0.5 gives offset 0, level 1.0 gives +1000, and
    // level 0.25 gives -1000. Level 0 drives every track to the floor.
    static const int32_t base = linearToHundredthsDb(0.5);
    masterLevel_ = level;
    masterOffset_ = level == 0 ? -10000 : linearToHundredthsDb(level) - base;
    const int32_t v = clampedVolume();
    for (auto& t : tracks_) {
        if (isActive(t.get()) && t->fadeStep >= 0)
            t->setVolumeNow(v);
    }
}

void MusicManager::update(int32_t frameCounter) {
    for (auto& t : tracks_) {
        if (isActive(t.get()))
            t->stepFade();
    }
    // Only every 32nd frame counter value goes on past the fades.
    if (frameCounter % 32 != 0)
        return;
    for (auto& t : tracks_) {
        if (t->isMp3 && t->loop && t->hasFinished()) {
            // One rewind ends this pass, so the playlist waits at least another 32 frames.
            t->restartMp3();
            return;
        }
    }
    if (!playlistMode_ || playlist_.empty())
        return;
    // The playlist advances only when every active track has finished. With no active track, it
    // advances at once.
    for (auto& t : tracks_) {
        if (!isActive(t.get()))
            continue;
        if (t->isMp3) {
            if (!t->hasFinished())
                return;
            continue;
        }
        // Our voices play from the moment they open, so one look is enough; waiting for a piece
        // to report that it plays would never end for a piece shorter than 32 frames.
        if (t->justStarted) {
            t->justStarted = false;
            return;
        }
        if (!t->hasFinished())
            return;
    }
    const std::string next = playlist_[static_cast<size_t>(playlistPos_)];
    // The music volume here is already in hundredths of decibels (0 or below), which
    // volumeSettingToHundredthsDb passes through unchanged.
    play(next, 0, false, bgmVolume_, true);
    // The position wraps: with three pieces, position 2 moves to 0.
    playlistPos_ = playlistPos_ + 1 >= static_cast<int32_t>(playlist_.size()) ? 0 : playlistPos_ + 1;
    playlistMode_ = true;
}

void MusicManager::addNoFadeName(std::string_view name) {
    // Names are stored lower-cased with ".mid" added, and isNoFade lower-cases the whole name it
    // is given. So "Boss" matches "BOSS.MID" but not "boss.mp3".
    noFadeNames_.insert(lowerCp932(name) + ".mid");
}

bool MusicManager::isNoFade(std::string_view name) const {
    if (name.empty())
        return false;
    return noFadeNames_.count(lowerCp932(name)) != 0;
}
