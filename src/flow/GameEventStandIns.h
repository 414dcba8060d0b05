#pragma once
// Stand-ins for members of the game state whose own types come later: the speech boards and ray
// sprites of battles, and a dungeon floor's record and generated map. Each holds only what the game
// state reads of it now.
#include "scriptlang/NoneValue.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class GameWindow;
class Unit;

// Stand-in until the speech boards: idle means no unit and no display time; the board has no
// surface to make and nothing to attach to a battle stage yet.
struct BattleMsgBoard {
    void createSurface() {}
    void prepareForBattle(GameWindow*) {}
    // Keeps only what the board choice reads: the speaker, a display time and the frame shown.
    void show(Unit* speaker, std::string_view said, int32_t frame) {
        unit = speaker;
        text = said;
        displayCounter = 0;
        depth = frame;
    }
    int32_t depthKey() const { return depth; }

    Unit* unit = nullptr;
    int32_t displayCounter = kNoneValue;
    int32_t depth = 0;
    std::string text;
};

// Stand-in until the battle's drawn missile lines: the segments are only recorded, bounded as the
// drawn batch is.
struct AttackRays {
    static constexpr size_t kMaxPoints = 1000;
    struct RayPoint {
        int32_t x = 0;
        int32_t y = 0;
    };
    void addSegment(RayPoint from, RayPoint to, int32_t colour) {
        if (points.size() >= kMaxPoints)
            return;
        points.push_back(from);
        points.push_back(to);
        colours.push_back(colour);
    }
    std::vector<RayPoint> points;
    std::vector<int32_t> colours;
};
// Stand-in until the battle's batched route lines.
struct RouteRays {};

// Stand-in until dungeons: the floor's dungeon tag, its index from 0 and its time limit in clock ticks.
struct DungeonFloor {
    std::string tag;
    int32_t floorIndex = 0;
    int32_t timeLimit = 0;
};

// Stand-in until dungeons: the generated map of a floor.
struct DungeonFloorMap {};
