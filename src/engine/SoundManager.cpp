#include "engine/SoundManager.h"

// Silent until the audio layer joins.
SoundManager::~SoundManager() = default;
void SoundManager::init(const Table& counts, const Table& volumes) {
    counts_ = counts;
    volumes_ = volumes;
    masterLevel_ = 0.5;
}
bool SoundManager::createDevice() {
    device_ = false;
    return false;
}
void SoundManager::play(std::string_view) {}
void SoundManager::setMasterVolume(double level) {
    masterLevel_ = level;
}
