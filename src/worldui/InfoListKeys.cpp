/*
 * Turns the leading bytes of a text into an integer sort key that is larger for texts that come
 * earlier, so the lists can sort names by comparing keys larger-first. The two-byte table sets
 * where its characters fall in that order.
 */
#include "worldui/InfoListKeys.h"

#include <climits>
#include <cstring>

namespace {

// Two bytes a character, in the order the persons list sorts names by.
constexpr const char kKanaTable[] =
    "ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺアイウエオカガキギクグケゲコゴサザシジスズセゼソゾタダ"
    "チヂツヅテデトドナニヌネノハバパヒビピフブプヘベペホボポマミムメモヤユヨラリルレロワヲン東西南北";

unsigned char byteAt(std::string_view text, size_t i) {
    return i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
}

} // namespace

int64_t textNameKey(std::string_view text) {
    // Masking the first byte to seven bits keeps the key within 31 bits. An empty text gives the
    // largest key, 2147483647, so it comes first.
    const int64_t b0 = byteAt(text, 0) & 127, b1 = byteAt(text, 1), b2 = byteAt(text, 2), b3 = byteAt(text, 3);
    return ((127 - b0) << 24) | ((255 - b1) << 16) | ((255 - b2) << 8) | (255 - b3);
}

int32_t kanaTableIndex(unsigned char b0, unsigned char b1) {
    constexpr size_t kChars = (sizeof(kKanaTable) - 1) / 2;
    for (size_t k = 0; k < kChars; ++k)
        if (static_cast<unsigned char>(kKanaTable[2 * k]) == b0 &&
            static_cast<unsigned char>(kKanaTable[2 * k + 1]) == b1)
            return static_cast<int32_t>(k);
    return -1;
}

int64_t textKanaKey(std::string_view text) {
    const unsigned char b0 = byteAt(text, 0), b1 = byteAt(text, 1);
    if (b0 < 0x80)
        return int64_t{INT32_MAX} - b0;
    if (const int32_t k = kanaTableIndex(b0, b1); k >= 0)
        return int64_t{2147483391} - 2 * int64_t{k};
    return int64_t{2147479551} - (int64_t{b0} + 256 * int64_t{b1});
}
