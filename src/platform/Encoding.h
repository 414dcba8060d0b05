#pragma once
// Text is CP932 inside the program; it becomes UTF-8 only where it leaves it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

// Lead byte of a two-byte CP932 character.
inline bool isCp932Lead(uint8_t c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Bytes that do not convert become U+FFFD; a lead byte at the end is one such byte.
std::string cp932ToUtf8(std::string_view cp932);
// Nothing when the text holds a character CP932 lacks or is not valid UTF-8.
std::optional<std::string> utf8ToCp932(std::string_view utf8);

} // namespace plat
