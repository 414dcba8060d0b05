// The keys the powers and persons lists sort texts by: the name key of four unsigned bytes and the
// kana key of single bytes, the table's letters and kana, then the rest.
#include "worldui/InfoListKeys.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

namespace {

struct KeyCase {
    const char* text;
    int64_t key;
};

TEST(PowersInfoWndKeys, TheNameKeyReadsFourUnsignedBytesEarlierTextsHigher) {
    const std::vector<KeyCase> cases = {
        {"", (int64_t{127} << 24) | 0xFFFFFF},
        {"a", (int64_t{127 - 'a'} << 24) | 0xFFFFFF},
        {"ab", (int64_t{127 - 'a'} << 24) | (int64_t{255 - 'b'} << 16) | 0xFFFF},
        {"abcdef", (int64_t{127 - 'a'} << 24) | (int64_t{255 - 'b'} << 16) | ((255 - 'c') << 8) | (255 - 'd')},
        // The high bit of the first byte is dropped; the other bytes count unsigned.
        {"\x81\xFF", (int64_t{127 - 1} << 24) | (int64_t{0} << 16) | 0xFFFF},
        {"\xFF\x80\x80\x80", (int64_t{0} << 24) | (int64_t{127} << 16) | (127 << 8) | 127},
    };
    for (const KeyCase& c : cases)
        EXPECT_EQ(textNameKey(c.text), c.key) << c.text;
    EXPECT_GT(textNameKey("pl_a"), textNameKey("pl_b"));
    EXPECT_GT(textNameKey("ab"), textNameKey("abc"));
}

struct KanaCase {
    const char* text;
    int64_t key;
};

TEST(PersonsInfoWndKeys, TheKanaKeyPutsSingleBytesThenTheTableThenTheRest) {
    const std::vector<KanaCase> cases = {
        {"", INT32_MAX},
        {"A", INT32_MAX - 'A'},
        {"zz", INT32_MAX - 'z'},
        {"Ａ", 2147483391},
        {"Ｚ", 2147483391 - 2 * 25},
        {"ア", 2147483391 - 2 * 26},
        {"ン", 2147483391 - 2 * 96},
        {"北", 2147483391 - 2 * 100},
        // Not in the table: by its first two bytes; a half-width kana reads the byte after it.
        {"漢", 2147479551 - (0x8A + 256 * 0xBF)},
        {"ｱ", 2147479551 - 0xB1},
        {"ｱA", 2147479551 - (0xB1 + 256 * 'A')},
    };
    for (const KanaCase& c : cases)
        EXPECT_EQ(textKanaKey(c.text), c.key) << c.text;
    EXPECT_EQ(kanaTableIndex(0x83, 0x41), 26); // ア
    EXPECT_EQ(kanaTableIndex(0x96, 0x6B), 100); // 北
    EXPECT_EQ(kanaTableIndex(0x82, 0xA0), -1); // あ
    // Descending: single bytes, then the table in order, then the others.
    EXPECT_GT(textKanaKey("~"), textKanaKey("Ａ"));
    EXPECT_GT(textKanaKey("Ｚ"), textKanaKey("ア"));
    EXPECT_GT(textKanaKey("北"), textKanaKey("漢"));
    EXPECT_GT(textKanaKey("北"), textKanaKey("ｱ"));
}

} // namespace
