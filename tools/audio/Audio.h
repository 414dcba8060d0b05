#pragma once
// The bundled scenario's sounds, made by code: sound effects as PCM WAV files, a few short MIDI
// tunes of our own, and the reset piece that the music player sounds after a no-fade piece.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace audio {

// Writes "sound/*.wav" and "bgm/*.mid" into the scenario folder and "a_system/reset.mid" beside
// it. False (after saying why on standard error) when a file cannot be written.
bool writeBundledAudio(const std::filesystem::path& scenarioFolder);

// File writers.
std::string wavFile(const std::vector<int16_t>& samples, uint32_t rate, uint16_t channels);

struct Note {
    uint32_t tick;   // start, in the file's ticks
    uint32_t length; // ticks
    uint8_t channel;
    uint8_t key;
    uint8_t velocity;
};
// A format-0 file: programs per channel at tick 0, the tempo, the notes; the track ends at endTick.
std::string midiFile(uint16_t division, uint32_t microsPerQuarter,
                     const std::vector<std::pair<uint8_t, uint8_t>>& programs, const std::vector<Note>& notes,
                     uint32_t endTick);

} // namespace audio
