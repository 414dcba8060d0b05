#pragma once
// A dungeon floor: its definition read from the dungeon's structure with the floor's own "@n"
// values, and the map generated from it in the bytes of a ".map" file.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class GameData;

// A floor's map in the bytes of a ".map" file.
using DungeonFloorMap = std::vector<uint8_t>;

struct DungeonFloor {
    // Bounds of the definition: the map's size bytes hold 255 cells a side.
    static constexpr int32_t kMaxScale = 255;
    static constexpr int32_t kMaxMapCells = 255;
    static constexpr int32_t kMaxDigLimit = 16;
    // The generator gives up after this many attempts and keeps the best of them.
    static constexpr int32_t kMaxAttempts = 100;
    // Entries of three turn rules each.
    static constexpr int32_t kMaxRuleEntries = 33;
    // Longest name written into the map.
    static constexpr size_t kMaxNameBytes = 255;

    // The dungeon's tag and the floor counted from 0.
    std::string tag;
    int32_t floorIndex = 0;
    // In battle-clock ticks.
    int32_t timeLimit = 0;
    // The generation grid in grid cells, and map cells per grid cell along a side.
    int32_t width = 20;
    int32_t height = 20;
    int32_t scale = 5;
    // 0: the run's random sequence.
    int32_t seed = 0;
    int32_t digLimit = 1;
    int32_t straightCount = 1;
    int32_t branchCount = 1;
    int32_t crossCount = 1;
    // A fixed map's name; empty: generated.
    std::string map;
    // The floor's chip, and the objects of the wall, the entrance, the exit and a treasure box.
    std::string floorChip;
    std::string wall;
    std::string start;
    std::string goal;
    std::string box;
    std::vector<std::string> monsters;
    std::vector<std::string> items;
    // What the treasure boxes still hold.
    std::vector<std::string> remainingItems;

    // Fills the record from the structure "dungeon" tag for the floor (from 0). Values out of
    // bounds are brought in and told on standard error, in a message box in debug mode too.
    void read(GameData& data, std::string_view dungeonTag, int32_t floor);

    // The floor's map bytes: the fixed map's file (a missing or refused one gives the empty map),
    // else a generated map. False when no map could be generated; the bytes are then empty.
    bool generateMap(const GameData& data, std::vector<uint8_t>& bytes) const;
};
