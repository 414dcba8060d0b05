/*
 * Encodes and decodes the save file's items: strings closed by a 0 byte, little-endian int32s and
 * flags stored as int32s. SaveOutStream appends bytes to a growing vector, while SaveInStream
 * reads from a borrowed buffer and raises LoadException on any read past its end or on a control
 * byte inside a string. The header functions write and read the short record at the front of a
 * file, and the file variant reads only a prefix of kSaveHeaderPrefix bytes. The local time for
 * headers and the check on save names are supplied here as well.
 */
#include "gamedata/SaveFile.h"

#include "base/DataPath.h"
#include "platform/Files.h"

#include <cstring>
#include <ctime>
#include <sys/time.h>

void SaveOutStream::put(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + size);
}

void SaveInStream::take(void* out, size_t size) {
    // The size is checked before copying, so a short file raises LoadException and the position
    // does not move.
    if (size > left())
        throw LoadException("the file ends inside an item");
    std::memcpy(out, data_ + pos_, size);
    pos_ += size;
}

uint8_t SaveInStream::takeByte() {
    if (pos_ >= size_)
        throw LoadException("the file ends inside a text");
    return data_[pos_++];
}

bool isSavableText(std::string_view text) {
    for (const char c : text) {
        if (static_cast<uint8_t>(c) < 0x20)
            return false;
    }
    return true;
}

void writeSaveString(SaveOutStream& out, std::string_view text) {
    // A text with a control byte is dropped whole, but its 0 byte is still written, so it reads
    // back as the empty string.
    if (isSavableText(text))
        out.put(text.data(), text.size());
    const uint8_t zero = 0;
    out.put(&zero, 1);
}

void writeSaveInt(SaveOutStream& out, int32_t value) {
    const auto u = static_cast<uint32_t>(value);
    // Low byte first: -2 is 0xFFFFFFFE and goes out as FE FF FF FF.
    const uint8_t bytes[4] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8),
                              static_cast<uint8_t>(u >> 16), static_cast<uint8_t>(u >> 24)};
    out.put(bytes, 4);
}

void writeSaveBool(SaveOutStream& out, bool value) {
    writeSaveInt(out, value ? 1 : 0);
}

std::string readSaveString(SaveInStream& in) {
    std::string text;
    for (;;) {
        const uint8_t b = in.takeByte();
        if (b == 0)
            return text;
        if (b < 0x20)
            throw LoadException("a text holds the control byte " + std::to_string(b));
        text.push_back(static_cast<char>(b));
    }
}

int32_t readSaveInt(SaveInStream& in) {
    uint8_t b[4];
    in.take(b, 4);
    const uint32_t u = uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
    return static_cast<int32_t>(u);
}

bool readSaveBool(SaveInStream& in) {
    // Only the low byte counts, so a stored 0x100 reads as false.
    return (readSaveInt(in) & 0xFF) != 0;
}

void skipSaveBlock(SaveInStream& in) {
    while (readSaveString(in) != saveBlockMarker) {
    }
}

void writeSaveHeader(SaveOutStream& out, const SaveHeader& header) {
    writeSaveInt(out, header.gameMode);
    writeSaveString(out, header.powerText);
    writeSaveString(out, {});
    writeSaveInt(out, header.number);
    writeSaveInt(out, header.time.month);
    writeSaveInt(out, header.time.day);
    writeSaveInt(out, header.time.hour);
    writeSaveInt(out, header.time.minute);
}

void readSaveHeader(SaveInStream& in, SaveHeader& header) {
    header.gameMode = readSaveInt(in);
    header.powerText = readSaveString(in);
    header.emptyString = readSaveString(in);
    header.number = readSaveInt(in);
    header.time.month = readSaveInt(in);
    header.time.day = readSaveInt(in);
    header.time.hour = readSaveInt(in);
    header.time.minute = readSaveInt(in);
}

SaveHeader readSaveHeaderFromImage(std::vector<uint8_t> image) {
    unscramble(image);
    SaveInStream in(image.data(), image.size());
    SaveHeader header;
    readSaveHeader(in, header);
    return header;
}

SaveHeader readSaveHeaderFromFile(const std::string& hostPath) {
    plat::FileError error;
    // Only the first kSaveHeaderPrefix bytes are read; a header that runs past them raises
    // LoadException when it is parsed.
    auto prefix = plat::readFilePrefix(hostPath, kSaveHeaderPrefix, &error);
    if (!prefix)
        throw LoadException(error.reason);
    return readSaveHeaderFromImage(std::move(*prefix));
}

SaveDateTime localSaveTime() {
    timeval now{};
    gettimeofday(&now, nullptr);
    const time_t seconds = now.tv_sec;
    tm local{};
    localtime_r(&seconds, &local);
    SaveDateTime t;
    // tm counts years from 1900 and months from 0, so both are shifted to calendar values.
    t.year = local.tm_year + 1900;
    t.month = local.tm_mon + 1;
    t.weekday = local.tm_wday;
    t.day = local.tm_mday;
    t.hour = local.tm_hour;
    t.minute = local.tm_min;
    t.second = local.tm_sec;
    t.milliseconds = static_cast<int32_t>(now.tv_usec / 1000);
    return t;
}

bool isPlainSaveName(std::string_view name) {
    // Rejects empty names, names over 200 bytes and names starting with a dot, then any byte
    // outside printable ASCII and any path or reserved character.
    if (name.empty() || name.size() > 200 || name.front() == '.')
        return false;
    for (const char c : name) {
        const auto b = static_cast<uint8_t>(c);
        if (b < 0x20 || b > 0x7E)
            return false;
        if (std::strchr("/\\:*?\"<>|", c))
            return false;
    }
    return true;
}
