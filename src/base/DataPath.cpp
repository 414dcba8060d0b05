/*
 * Finds the host path of a scenario's game file and wraps or unwraps file contents in the
 * scrambled envelope. A path is looked up first in the chosen scenario folder, then in the
 * standard one. If neither folder holds the file, the standard folder's path is built anyway. The
 * envelope functions work in place on a raw buffer whose first 32 bytes are the header. The vector
 * forms grow or shrink a vector around them, so passing scrambled's result to unscramble gives the
 * content back.
 */
#include "base/DataPath.h"

#include "base/Globals.h"
#include "base/Utility.h"
#include "platform/PathResolver.h"

#include <cstring>

std::string resolveDataPath(std::string_view cp932Relative) {
    if (!plat::isSafeGamePath(cp932Relative))
        return std::string();
    // The chosen folder is searched only once one has been chosen; until then the standard folder
    // alone is tried.
    if (!scenarioFolderHost.empty()) {
        if (auto found = plat::findGamePath(scenarioFolderHost, cp932Relative))
            return *found;
    }
    const std::string base = defaultScenarioFolderHost();
    if (auto found = plat::findGamePath(base, cp932Relative))
        return *found;
    // Neither folder has the file, so the path in the standard folder is returned even though
    // nothing exists there yet; it is empty when the path cannot be built.
    return plat::makeGamePath(base, cp932Relative).value_or(std::string());
}

void scrambleDataFile(uint8_t* buffer, size_t length) {
    if (length < 4)
        return;
    // The signature goes in first because it is what unscrambleDataFile checks to tell a wrapped
    // buffer from a plain one.
    buffer[0] = 1;
    buffer[1] = 2;
    buffer[2] = 3;
    buffer[3] = 4;
    uint8_t key[28];
    // Each key byte lies in 8..119, since randomInt excludes hi. A buffer shorter than 32 bytes
    // still gets a whole key, but only the bytes that fit are stored.
    for (int i = 0; i < 28; ++i) {
        key[i] = static_cast<uint8_t>(randomInt(8, 120));
        if (4 + static_cast<size_t>(i) < length)
            buffer[4 + i] = key[i];
    }
    // The byte at buffer offset i is shifted by key[i % 28], wrapping mod 256; for example offset
    // 32 uses key[4] and offset 56 uses key[0].
    for (size_t i = kEnvelopeHeader; i < length; ++i)
        buffer[i] = static_cast<uint8_t>(buffer[i] + key[i % 28]);
}

size_t unscrambleDataFile(uint8_t* buffer, size_t length) {
    if (length < 4 || buffer[0] != 1 || buffer[1] != 2 || buffer[2] != 3 || buffer[3] != 4)
        return length;
    // A signed buffer of 32 bytes or fewer holds only header, so its content length is 0.
    if (length <= kEnvelopeHeader)
        return 0;
    uint8_t key[28];
    std::memcpy(key, buffer + 4, 28);
    for (size_t i = kEnvelopeHeader; i < length; ++i)
        buffer[i] = static_cast<uint8_t>(buffer[i] - key[i % 28]);
    // The source and destination ranges overlap, so memmove is needed to slide the decoded content
    // to the front.
    std::memmove(buffer, buffer + kEnvelopeHeader, length - kEnvelopeHeader);
    return length - kEnvelopeHeader;
}

std::vector<uint8_t> scrambled(std::string_view content) {
    // The header's 32 bytes are left free in front of the content for scrambleDataFile to fill.
    std::vector<uint8_t> out(kEnvelopeHeader + content.size());
    std::memcpy(out.data() + kEnvelopeHeader, content.data(), content.size());
    scrambleDataFile(out.data(), out.size());
    return out;
}

void unscramble(std::vector<uint8_t>& data) {
    data.resize(unscrambleDataFile(data.data(), data.size()));
}
