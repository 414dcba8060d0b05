/*
 * Effects are loaded on first use as several identical buffers so one effect can overlap itself.
 * load caches the list by name and play starts the first idle copy. volumeOf adds the name's
 * volume to the default and to the master offset, which setMasterVolume recomputes and pushes to
 * every cached buffer.
 */
#include "engine/SoundManager.h"

#include "base/DataPath.h"
#include "base/Globals.h"
#include "engine/MusicManager.h"
#include "platform/Sfx.h"

#include <algorithm>

SoundManager::SoundManager() = default;

SoundManager::~SoundManager() {
    sounds_.clear();
}

void SoundManager::init(const Table& counts, const Table& volumes) {
    counts_ = counts;
    volumes_ = volumes;
    masterLevel_ = 0.5;
    masterOffset_ = 0;
}

bool SoundManager::createDevice() {
    device_ = plat::openAudio();
    return device_;
}

int32_t SoundManager::volumeOf(std::string_view name) const {
    // With no "default" entry the base is -2500; e.g. default -1000, name +300 and offset 0 give
    // -700.
    int64_t v = -2500;
    if (auto it = volumes_.find("default"); it != volumes_.end())
        v = it->second;
    if (name != "default") {
        if (auto it = volumes_.find(name); it != volumes_.end())
            v += it->second;
    }
    v += masterOffset_;
    return static_cast<int32_t>(std::clamp<int64_t>(v, -10000, 0));
}

const SoundManager::Buffers* SoundManager::load(std::string_view name) {
    if (auto it = sounds_.find(name); it != sounds_.end())
        return it->second.empty() ? nullptr : &it->second;
    // Nothing is remembered while the window is inactive, so the effect is tried again later.
    if (!windowActive)
        return nullptr;
    int32_t count = 1;
    if (auto it = counts_.find(name); it != counts_.end())
        count = it->second;
    else if (auto def = counts_.find("default"); def != counts_.end())
        count = def->second;
    const int32_t v = volumeOf(name);
    // The entry is made before the file is read, so a failed load leaves an empty list that the
    // check above turns into null for the rest of the run.
    Buffers& list = sounds_[std::string(name)];
    auto first = plat::SfxBuffer::load(resolveDataPath("sound/" + std::string(name) + ".wav"));
    if (!first)
        return nullptr;
    first->setVolume(v);
    list.push_back(std::move(first));
    // The count comes from the scenario: a bound keeps an absurd one from exhausting memory.
    count = std::min(count, kMaxSoundCopies);
    // A count of 0 or less still keeps the one loaded copy.
    for (int32_t i = 1; i < count; ++i) {
        auto copy = list.front()->duplicate();
        copy->setVolume(v);
        list.push_back(std::move(copy));
    }
    return &list;
}

void SoundManager::play(std::string_view name) {
    if (!device_)
        return;
    const Buffers* list = load(name);
    if (!list)
        return;
    for (const auto& b : *list) {
        if (!b->isPlaying()) {
            b->play();
            return;
        }
    }
}

void SoundManager::setMasterVolume(double level) {
    // Offsets are relative to level 0.5, so level 0.5 gives offset 0 and level 0 forces every
    // volume to -10000.
    static const int32_t base = linearToHundredthsDb(0.5);
    masterLevel_ = level;
    masterOffset_ = level == 0 ? -10000 : linearToHundredthsDb(level) - base;
    for (auto& [name, list] : sounds_) {
        const int32_t v = volumeOf(name);
        for (auto& b : list)
            b->setVolume(v);
    }
}
