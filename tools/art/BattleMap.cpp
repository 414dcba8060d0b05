/*
 * Builds battle maps as grids of layered cells and packs them into bytes. The bytes are a width
 * byte, a height byte, then each cell in row order: 0xFF for an empty cell, or each layer as its
 * kind byte and name bytes, with 0xFE between layers and 0xFF after the last. battleMapFromRows
 * fills a map from equal-length text rows through a character legend, then encodes it; characters
 * missing from the legend leave their cell empty.
 */
#include "BattleMap.h"

#include <stdexcept>

namespace art {

uint8_t markerKind(int direction, int flags) {
    if (direction < 0 || direction > 7 || flags < 0 || flags > 3)
        throw std::invalid_argument("marker direction or flags out of range");
    // Flags go in the high nibble and direction + 2 in the low one, so direction 3 with flags 1
    // gives 0x15.
    return static_cast<uint8_t>((flags << 4) | (direction + 2));
}

BattleMap::BattleMap(int w, int h) : width(w), height(h) {
    if (w < 1 || w > 255 || h < 1 || h > 255)
        throw std::invalid_argument("battle map size outside 1..255");
    cells.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
}

std::vector<MapLayer>& BattleMap::at(int column, int row) {
    // Cells are stored row after row, so column 2 of row 1 on a 5-wide map is index 7; vector::at
    // throws past the end.
    return cells.at(static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(column));
}

const std::vector<MapLayer>& BattleMap::at(int column, int row) const {
    return cells.at(static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(column));
}

std::vector<uint8_t> encodeBattleMap(const BattleMap& map) {
    // Checked again because the fields can be set directly, and each size must fit one byte.
    if (map.width < 1 || map.width > 255 || map.height < 1 || map.height > 255 ||
        map.cells.size() != static_cast<size_t>(map.width) * static_cast<size_t>(map.height))
        throw std::invalid_argument("battle map size outside 1..255");
    std::vector<uint8_t> bytes = {static_cast<uint8_t>(map.width), static_cast<uint8_t>(map.height)};
    for (const std::vector<MapLayer>& cell : map.cells) {
        if (cell.empty()) {
            bytes.push_back(0xFF);
            continue;
        }
        for (size_t i = 0; i < cell.size(); ++i) {
            const MapLayer& layer = cell[i];
            // A kind 0xFF would read as an empty cell.
            if (layer.kind == 0xFF)
                throw std::invalid_argument("layer kind 0xFF");
            if (layer.name.size() > 255)
                throw std::invalid_argument("layer name longer than 255 bytes: " + layer.name.substr(0, 32));
            bytes.push_back(layer.kind);
            for (const char ch : layer.name) {
                const uint8_t byte = static_cast<uint8_t>(ch);
                // 0xFE and 0xFF mark the end of a layer, so either would cut the name short.
                if (byte >= 0xFE)
                    throw std::invalid_argument("layer name holds a terminator byte: " + layer.name);
                bytes.push_back(byte);
            }
            // Two layers encode as kind, name, 0xFE, kind, name, 0xFF.
            bytes.push_back(i + 1 < cell.size() ? 0xFE : 0xFF);
        }
    }
    return bytes;
}

std::vector<uint8_t> battleMapFromRows(const std::vector<std::string>& rows,
                                       const std::map<char, std::vector<MapLayer>>& legend) {
    if (rows.empty())
        throw std::invalid_argument("battle map without rows");
    // The first row sets the width; an empty first row makes it 0, which the constructor rejects.
    BattleMap map(static_cast<int>(rows.front().size()), static_cast<int>(rows.size()));
    for (int r = 0; r < map.height; ++r) {
        if (rows[static_cast<size_t>(r)].size() != static_cast<size_t>(map.width))
            throw std::invalid_argument("battle map rows of different lengths");
        for (int c = 0; c < map.width; ++c) {
            const auto it = legend.find(rows[static_cast<size_t>(r)][static_cast<size_t>(c)]);
            if (it != legend.end())
                map.at(c, r) = it->second;
        }
    }
    return encodeBattleMap(map);
}

} // namespace art
