/*
 * Reads a RIFF/WAVE image into a checked PCM description, turns it into one clip of 16-bit
 * samples, and plays copies of that clip through the audio mixer. parseWav finds the "fmt " chunk
 * and then the "data" chunk after it with findChunk. SfxClip widens the data to signed 16-bit
 * samples. Each SfxBuffer registers itself as an audio source for its whole lifetime. mixInto
 * walks a 32.32 position through the shared clip, resampling it to the output rate.
 */
#include "platform/Sfx.h"

#include "platform/Files.h"

#include <cstring>

namespace plat {

namespace {

// Little-endian, as RIFF stores every number.
uint32_t wavLe32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t wavLe16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

struct Chunk {
    size_t body = 0; // offset of the chunk's bytes
    uint32_t size = 0;
};

// The first chunk with the id at or after offset, stepping over word-aligned chunks before end.
std::optional<Chunk> findChunk(const uint8_t* bytes, size_t offset, size_t end, const char* id) {
    // A chunk header is 8 bytes: a four-byte id, then the body size. Bodies are padded to even
    // length, so a 7-byte chunk at offset 12 leads to the next at 12 + 8 + 7 + 1 = 28. The sum is
    // done in 64 bits so a size near 4 GiB cannot wrap.
    while (offset + 8 <= end) {
        const uint32_t size = wavLe32(bytes + offset + 4);
        if (std::memcmp(bytes + offset, id, 4) == 0)
            return Chunk{offset + 8, size};
        const uint64_t next = uint64_t(offset) + 8 + size + (size & 1u);
        if (next > end)
            return std::nullopt;
        offset = static_cast<size_t>(next);
    }
    return std::nullopt;
}

} // namespace

std::optional<WavSound> parseWav(const uint8_t* bytes, size_t size) {
    if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
        return std::nullopt;
    // The RIFF size counts the bytes after its first 8. A declared size larger than the file is
    // capped at the file's length.
    const uint64_t riffEnd = uint64_t(8) + wavLe32(bytes + 4);
    const size_t end = riffEnd < size ? static_cast<size_t>(riffEnd) : size;
    const auto fmt = findChunk(bytes, 12, end, "fmt ");
    // The 16 bytes read below hold the tag, channels and rate at 0, 2 and 4, and the bits per
    // sample at 14.
    if (!fmt || fmt->size < 16 || fmt->body + 16 > size)
        return std::nullopt;
    const uint8_t* f = bytes + fmt->body;
    WavSound wav;
    const uint16_t tag = wavLe16(f);
    wav.channels = wavLe16(f + 2);
    wav.rate = wavLe32(f + 4);
    wav.bits = wavLe16(f + 14);
    if (tag != 1 || (wav.channels != 1 && wav.channels != 2) || (wav.bits != 8 && wav.bits != 16) ||
        wav.rate < 1000 || wav.rate > 192000)
        return std::nullopt;
    const uint64_t afterFmt = uint64_t(fmt->body) + fmt->size + (fmt->size & 1u);
    if (afterFmt > end)
        return std::nullopt;
    const auto data = findChunk(bytes, static_cast<size_t>(afterFmt), end, "data");
    if (!data || uint64_t(data->body) + data->size > size)
        return std::nullopt;
    // A trailing partial frame is dropped: stereo 16-bit has 4-byte frames, so a 10-byte data
    // chunk keeps 8.
    const size_t frameBytes = size_t(wav.channels) * (wav.bits / 8);
    const size_t usable = data->size / frameBytes * frameBytes;
    if (usable == 0)
        return std::nullopt;
    wav.data.assign(bytes + data->body, bytes + data->body + usable);
    return wav;
}

SfxClip::SfxClip(const WavSound& wav) : rate_(wav.rate), channels_(wav.channels) {
    // 8-bit WAV is unsigned around 128: byte 0 becomes -32768 and byte 255 becomes 32512.
    const size_t count = wav.bits == 8 ? wav.data.size() : wav.data.size() / 2;
    samples_.resize(count);
    for (size_t i = 0; i < count; ++i) {
        if (wav.bits == 8)
            samples_[i] = static_cast<int16_t>((int(wav.data[i]) - 128) * 256);
        else
            samples_[i] = static_cast<int16_t>(wavLe16(&wav.data[i * 2]));
    }
    frames_ = count / static_cast<size_t>(channels_);
}

float SfxClip::sample(size_t i, int c) const {
    // A mono clip gives both output channels the same sample.
    const size_t ch = channels_ == 2 ? static_cast<size_t>(c) : 0;
    return static_cast<float>(samples_[i * static_cast<size_t>(channels_) + ch]) * (1.0f / 32768.0f);
}

SfxBuffer::SfxBuffer(std::shared_ptr<const SfxClip> clip) : clip_(std::move(clip)) {
    addAudioSource(this);
}

SfxBuffer::~SfxBuffer() {
    removeAudioSource(this);
}

std::unique_ptr<SfxBuffer> SfxBuffer::load(const std::string& hostPath) {
    if (hostPath.empty())
        return nullptr;
    const auto bytes = readWholeFile(hostPath, kMaxSfxFileBytes);
    if (!bytes)
        return nullptr;
    const auto wav = parseWav(bytes->data(), bytes->size());
    if (!wav)
        return nullptr;
    return std::make_unique<SfxBuffer>(std::make_shared<const SfxClip>(*wav));
}

std::unique_ptr<SfxBuffer> SfxBuffer::duplicate() const {
    return std::make_unique<SfxBuffer>(clip_);
}

void SfxBuffer::setVolume(int32_t hundredthsDb) {
    std::lock_guard<std::recursive_mutex> g(audioLock());
    volume_ = hundredthsDb;
    // At -10000 or below the gain is exactly zero rather than the converted value.
    gain_ = hundredthsDb <= -10000 ? 0.0f : hundredthsDbToGain(hundredthsDb);
}

bool SfxBuffer::isPlaying() const {
    std::lock_guard<std::recursive_mutex> g(audioLock());
    return playing_;
}

void SfxBuffer::play() {
    std::lock_guard<std::recursive_mutex> g(audioLock());
    // Playing a copy that is already sounding does not restart it.
    if (playing_)
        return;
    position_ = 0;
    playing_ = true;
}

void SfxBuffer::mixInto(float* out, size_t frames) {
    if (!playing_)
        return;
    const size_t length = clip_->frames();
    // Clip frames per output frame, resampled linearly.
    const uint64_t step = (uint64_t(clip_->rate()) << 32) / uint64_t(kAudioRate);
    for (size_t i = 0; i < frames; ++i) {
        const size_t at = static_cast<size_t>(position_ >> 32);
        if (at >= length) {
            playing_ = false;
            return;
        }
        const float t = static_cast<float>(position_ & 0xFFFFFFFFu) * (1.0f / 4294967296.0f);
        // The last frame interpolates with itself, so no sample past the end is read.
        const size_t next = at + 1 < length ? at + 1 : at;
        for (int c = 0; c < kAudioChannels; ++c) {
            const float a = clip_->sample(at, c);
            const float b = clip_->sample(next, c);
            // Output is interleaved and added to, so several sources can mix into one buffer.
            out[i * kAudioChannels + static_cast<size_t>(c)] += (a + (b - a) * t) * gain_;
        }
        position_ += step;
    }
    // Stops as soon as the position passes the end, so isPlaying turns false before the next call
    // rather than after it.
    if ((position_ >> 32) >= length)
        playing_ = false;
}

} // namespace plat
