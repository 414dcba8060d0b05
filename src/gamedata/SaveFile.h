#pragma once
// The items of a save file: strings closed by a 0 byte, little-endian int32s and flags held as
// int32s, and the short header that the save and load windows show.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A save file that cannot be read; the running game is untouched when it is raised.
class LoadException : public std::exception {
  public:
    LoadException() = default;
    explicit LoadException(std::string reason) : reason_(std::move(reason)) {}
    const char* what() const noexcept override { return "LoadException"; }
    // What is wrong with the file, for a person (ASCII); empty when nothing more is known.
    const std::string& reason() const { return reason_; }

  private:
    std::string reason_;
};

// A byte stream being built in memory.
class SaveOutStream {
  public:
    void put(const void* data, size_t size);
    size_t position() const { return bytes.size(); }
    std::vector<uint8_t> bytes;
};

// A byte stream being read; every item read past the end raises LoadException.
class SaveInStream {
  public:
    SaveInStream(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    void rewind() { pos_ = 0; }
    size_t position() const { return pos_; }
    size_t left() const { return size_ - pos_; }
    void take(void* out, size_t size);
    uint8_t takeByte();

  private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

inline constexpr std::string_view saveSeparator = "----------";
inline constexpr std::string_view saveBlockMarker = "@@@@";
inline constexpr std::string_view saveFixKey = "@@@fix";
inline constexpr size_t kSaveHeaderPrefix = 1024;
inline constexpr size_t kMaxSaveFileBytes = size_t{64} << 20;

struct SaveDateTime {
    int32_t year = 0;
    int32_t month = 0;
    int32_t weekday = 0;
    int32_t day = 0;
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
    int32_t milliseconds = 0;
};

struct SaveHeader {
    int32_t gameMode = 0;
    std::string powerText;
    std::string emptyString;
    int32_t number = 0;
    SaveDateTime time;
};

// A text that a string item can carry: no byte below 0x20 (CP932 lead and trail bytes never are).
bool isSavableText(std::string_view text);

// Texts are written whole as CP932 bytes; one holding a control byte is written empty.
void writeSaveString(SaveOutStream& out, std::string_view text);
void writeSaveInt(SaveOutStream& out, int32_t value);
void writeSaveBool(SaveOutStream& out, bool value);
// Bytes 0x20..0xFF up to the 0 byte, any length the data holds.
std::string readSaveString(SaveInStream& in);
int32_t readSaveInt(SaveInStream& in);
// The low byte of the int32.
bool readSaveBool(SaveInStream& in);

// Reads and drops strings up to and including the next block marker.
void skipSaveBlock(SaveInStream& in);

void writeSaveHeader(SaveOutStream& out, const SaveHeader& header);
// The time fields the header does not hold keep the values of the caller's record.
void readSaveHeader(SaveInStream& in, SaveHeader& header);
// The header of a file's image (envelope or plain); LoadException when it is not whole there.
SaveHeader readSaveHeaderFromImage(std::vector<uint8_t> image);
// Reads only the first 1024 bytes of the file.
SaveHeader readSaveHeaderFromFile(const std::string& hostPath);

// The local date and time now.
SaveDateTime localSaveTime();
// Save names are plain file names inside the scenario folder.
bool isPlainSaveName(std::string_view name);
