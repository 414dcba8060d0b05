#pragma once
// The sort keys the powers list and the persons list share: keys of texts by their first bytes,
// and the order of a key pair.
#include <cstdint>
#include <string_view>

// From the first four bytes, unsigned; a text earlier in byte order gets the larger key, and
// bytes past the end count as 0.
int64_t textNameKey(std::string_view text);
// From the first two bytes: a single-byte start first (in byte order), then the letters and kana
// of the key table in its order, then every other start; larger keys come first.
int64_t textKanaKey(std::string_view text);
// Index of the two bytes in the key table, or -1.
int32_t kanaTableIndex(unsigned char b0, unsigned char b1);

// A row's sort keys: the column's key, and the one of the sort before it to break ties.
struct ListSortKeys {
    int64_t primary = 0;
    int64_t secondary = 0;
};
// Strict order of two rows' keys in the asked direction, both keys in that direction.
inline bool listKeysBefore(const ListSortKeys& a, const ListSortKeys& b, bool descending) {
    if (a.primary != b.primary)
        return descending ? a.primary > b.primary : a.primary < b.primary;
    return descending ? a.secondary > b.secondary : a.secondary < b.secondary;
}
