#pragma once
// Small sound files made in code, and measures of the mixed output pulled from the capture mixer.
#include "audio/Audio.h"
#include "platform/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace audiotest {

inline void put(std::string& s, uint32_t v, int bytes, bool bigEndian = false) {
    for (int i = 0; i < bytes; ++i) {
        const int shift = bigEndian ? 8 * (bytes - 1 - i) : 8 * i;
        s += static_cast<char>((v >> shift) & 0xFF);
    }
}

// A PCM WAV; fmtTag, bits and the data chunk's stated size can be bent for the failure cases.
inline std::string wav(const std::vector<int16_t>& samples, uint32_t rate = 22050, uint16_t channels = 1,
                       uint16_t fmtTag = 1, uint16_t bits = 16, int64_t statedDataBytes = -1) {
    std::string data;
    for (int16_t v : samples) {
        if (bits == 8)
            data += static_cast<char>((v >> 8) + 128);
        else
            put(data, static_cast<uint16_t>(v), 2);
    }
    const uint32_t stated =
        statedDataBytes < 0 ? static_cast<uint32_t>(data.size()) : static_cast<uint32_t>(statedDataBytes);
    std::string s = "RIFF";
    put(s, static_cast<uint32_t>(36 + data.size()), 4);
    s += "WAVEfmt ";
    put(s, 16, 4);
    put(s, fmtTag, 2);
    put(s, channels, 2);
    put(s, rate, 4);
    put(s, rate * channels * bits / 8, 4);
    put(s, channels * bits / 8u, 2);
    put(s, bits, 2);
    s += "data";
    put(s, stated, 4);
    return s + data;
}

// A constant level, so that the mixed peak shows the volume exactly.
inline std::vector<int16_t> level(int16_t value, size_t frames) {
    return std::vector<int16_t>(frames, value);
}

struct MidiNote {
    uint32_t tick;
    uint32_t length;
    uint8_t key;
};

// One track, 120 beats a minute, an organ that holds its notes.
inline std::string midi(const std::vector<MidiNote>& notes, uint32_t endTick, uint16_t division = 480) {
    std::vector<audio::Note> full;
    for (const MidiNote& n : notes)
        full.push_back({n.tick, n.length, 0, n.key, 100});
    return audio::midiFile(division, 500000, {{0, 19}}, full, endTick);
}

// MPEG-1 Layer I frames (which any MP3 player decodes) holding a tone in the second subband:
// frames x 384 samples at 44.1 kHz, mono.
inline std::string mpegTone(int frames) {
    std::string out;
    for (int f = 0; f < frames; ++f) {
        std::vector<int> bits;
        auto push = [&](uint32_t v, int n) {
            for (int i = n - 1; i >= 0; --i)
                bits.push_back((v >> i) & 1);
        };
        push(0xFFF, 12);
        push(1, 1); // MPEG-1
        push(3, 2); // Layer I
        push(1, 1); // no CRC
        push(4, 4); // 128 kbit/s
        push(0, 2); // 44.1 kHz
        push(0, 2); // no padding, private
        push(3, 2); // mono
        push(0, 6); // mode extension, copyright, original, emphasis
        for (int sb = 0; sb < 32; ++sb)
            push(sb == 1 ? 14 : 0, 4); // 15-bit samples in subband 1
        push(4, 6);                    // scale factor
        for (int s = 0; s < 12; ++s)
            push(s % 2 ? 26000 : 6000, 15);
        std::string frame(136, '\0');
        for (size_t i = 0; i < bits.size(); ++i)
            if (bits[i])
                frame[i / 8] = static_cast<char>(frame[i / 8] | (0x80 >> (i % 8)));
        out += frame;
    }
    return out;
}

inline std::vector<int16_t> pull(size_t frames) {
    std::vector<int16_t> out(frames * plat::kAudioChannels);
    for (size_t done = 0; done < frames; done += 1024) {
        const size_t n = std::min<size_t>(1024, frames - done);
        plat::pullAudio(out.data() + done * plat::kAudioChannels, n);
    }
    return out;
}

inline int peak(const std::vector<int16_t>& s) {
    int p = 0;
    for (int16_t v : s)
        p = std::max(p, std::abs(static_cast<int>(v)));
    return p;
}

// Strength of one frequency in the left channel (Goertzel), scaled to the amplitude of a sine.
inline double tone(const std::vector<int16_t>& s, double hz) {
    const size_t n = s.size() / 2;
    if (n == 0)
        return 0;
    const double w = 2 * 3.14159265358979323846 * hz / plat::kAudioRate;
    const double c = 2 * std::cos(w);
    double a = 0, b = 0;
    for (size_t i = 0; i < n; ++i) {
        const double x = s[i * 2] / 32768.0;
        const double y = x + c * a - b;
        b = a;
        a = y;
    }
    const double power = a * a + b * b - c * a * b;
    return 2 * std::sqrt(std::max(power, 0.0)) / static_cast<double>(n);
}

inline double keyHz(int key) {
    return 440.0 * std::pow(2.0, (key - 69) / 12.0);
}

} // namespace audiotest
