#include "engine/MusicManager.h"

// Silent until the audio layer joins.
MusicManager::~MusicManager() = default;
void MusicManager::init(int32_t, bool) {}
void MusicManager::play(std::string_view, int32_t, bool, int32_t, bool) {}
void MusicManager::playList(const std::vector<std::string>&) {}
void MusicManager::stop(bool) {}
void MusicManager::update(int32_t) {}
void MusicManager::addNoFadeName(std::string_view) {}
bool MusicManager::isNoFade(std::string_view) const {
    return false;
}
