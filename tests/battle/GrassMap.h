#pragma once
// The bytes of a square battle map of "grass" cells with the start point in the middle, and
// markers on the cells they name.
#include <string>
#include <vector>

namespace battletest {

struct GrassMapMarker {
    int column = 0;
    int row = 0;
    // The marker byte: direction + 2 in the low nibble.
    int kind = 0;
    const char* name = "";
};

inline std::string grassMapBytes(int size, const std::vector<GrassMapMarker>& markers = {}) {
    std::string out{static_cast<char>(size), static_cast<char>(size)};
    for (int r = 0; r < size; ++r)
        for (int c = 0; c < size; ++c) {
            out += '\0';
            out += "grass";
            for (const GrassMapMarker& m : markers)
                if (m.column == c && m.row == r) {
                    out += '\xFE';
                    out += static_cast<char>(m.kind);
                    out += m.name;
                }
            if (c == size / 2 && r == size / 2)
                out += "\xFE\x16@";
            out += '\xFF';
        }
    return out;
}

} // namespace battletest
