#pragma once
// Files of a scenario are named relative to a scenario folder; a scenario only holds what it
// changes and the standard folder supplies the rest. Script and save files may be wrapped in the
// scrambled envelope: signature 01 02 03 04, 28 key bytes, then every content byte shifted by the
// key byte of its file offset mod 28.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The host path of the relative game path in the chosen folder when it exists there, else in the
// standard folder (existing or not). Empty when the path is refused (it then opens nothing).
std::string resolveDataPath(std::string_view cp932Relative);

constexpr size_t kEnvelopeHeader = 32;

// buffer holds the content from byte 32 on; writes the header with a fresh key from rand15 and
// shifts the content in place.
void scrambleDataFile(uint8_t* buffer, size_t length);
// Undoes the envelope in place and returns the content length; a buffer without the signature is
// returned as it is. A signed buffer shorter than the header has no content.
size_t unscrambleDataFile(uint8_t* buffer, size_t length);

// Convenience forms on vectors.
std::vector<uint8_t> scrambled(std::string_view content);
void unscramble(std::vector<uint8_t>& data);
