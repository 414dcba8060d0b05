#pragma once
// Battle map files (".map"): a width and a height byte, then the cells row by row, each the byte 0xFF
// (empty) or layers of a kind byte, a name and a terminator (0xFE another layer follows, 0xFF the
// cell ends). Used to write the bundled maps and, from a few rows of characters, test fixtures.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace art {

struct MapLayer {
    uint8_t kind = 0; // 0 floor, 1 object, anything else a marker
    std::string name;
};

constexpr uint8_t kFloorLayer = 0;
constexpr uint8_t kObjectLayer = 1;

// The kind byte of a marker: direction 0..7 (the octants) in the low nibble plus 2, flags 0..3 in
// the high nibble (for "@": 1 the direction counts, 2 the start flag).
uint8_t markerKind(int direction, int flags);

struct BattleMap {
    int width = 0, height = 0;
    std::vector<std::vector<MapLayer>> cells; // row by row; no layers is the empty cell

    BattleMap(int w, int h);
    std::vector<MapLayer>& at(int column, int row);
    const std::vector<MapLayer>& at(int column, int row) const;
};

// The file's bytes. Throws std::invalid_argument for a size outside 1..255, a kind byte 0xFF, or a
// name longer than 255 bytes or holding 0xFE or 0xFF, which the format cannot carry.
std::vector<uint8_t> encodeBattleMap(const BattleMap& map);

// A fixture from rows of characters (row 0 first, all of one length): each character is looked up
// in the legend, and one the legend lacks is an empty cell. For example the rows {"g@", "w#"} with
// g = {floor "grass"}, w = {floor "water"}, @ = {floor "grass", marker "@"} and # = {marker "#"}.
std::vector<uint8_t> battleMapFromRows(const std::vector<std::string>& rows,
                                       const std::map<char, std::vector<MapLayer>>& legend);

} // namespace art
