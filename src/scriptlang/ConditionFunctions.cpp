/*
 * Holds the condition-function names and their numbers in one file-local map.
 * buildConditionFunctionTable fills the map from a fixed list, and conditionFunctionTable hands it
 * out by reference. Until the build runs the map is empty, so any lookup made before it finds
 * nothing.
 */
#include "scriptlang/ConditionFunctions.h"

namespace {

// Both functions share this map, so a reference taken before the build also sees the entries added
// later.
ConditionFunctionTable table;

struct Entry {
    const char* name;
    int32_t number;
};

// Lookups match names exactly, letter case included, because the map compares its keys with
// std::less.
constexpr Entry kEntries[] = {
    {"isGameClear", 0},    {"isPeace", 1},         {"isNPM", 2},
    {"isWorld", 3},        {"isMap", 4},           {"yet", 5},
    {"rand", 6},           {"isNewTurn", 7},       {"isWorldMusicStop", 8},
    {"isPlayerTurn", 9},   {"isPlayerEnd", 10},    {"isScenario", 11},
    {"isComTurn", 12},     {"isPlayer", 100},      {"isNpc", 101},
    {"isAlive", 102},      {"isMaster", 103},      {"isRoamer", 104},
    {"isEnemy", 105},      {"isLeader", 106},      {"isVassal", 107},
    {"isRoamLeader", 108}, {"isTalent", 109},      {"isEnable", 110},
    {"getTurn", 200},      {"countSpot", 201},     {"countForce", 202},
    {"countGain", 203},    {"countMoney", 204},    {"getMode", 205},
    {"countPower", 206},   {"inPower", 300},       {"inSpot", 301},
    {"inBattle", 302},     {"inRoamSpot", 303},    {"isJoin", 400},
    {"isWar", 401},        {"isLeague", 402},      {"isInvade", 403},
    {"isDungeon", 404},    {"getClearFloor", 405}, {"countVar", 500},
    {"inVar", 501},        {"conVar", 502},        {"eqVar", 503},
    {"isDead", 600},       {"isAllDead", 601},     {"isPlayerDead", 700},
    {"isAtkDead", 701},    {"isDefDead", 702},     {"isTimeOver", 703},
    {"ptest", 900},
};

} // namespace

void buildConditionFunctionTable() {
    // emplace leaves an existing key untouched, so running the build again adds nothing and each
    // name keeps its first number.
    for (const Entry& entry : kEntries)
        table.emplace(entry.name, entry.number);
}

const ConditionFunctionTable& conditionFunctionTable() {
    return table;
}
