#pragma once
// The game-state object. For now it holds what conditions and the game data read: the game mode,
// the event runner's string variables and music flag, the dungeon being explored, the battle's
// units and commanders, and the world map's spot objects; the stages, the runner and the rest of
// the game state join it later.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class ExpresString;
class Person;
class Spot;
class Unit;

class GameEvent {
  public:
    // The word's text, one leading "@" removed, names the variable: its first entry, or an empty
    // text when it is missing or empty.
    std::string stringVarValue(const ExpresString& word) const;
    // The same variable's entries in order; empty when missing.
    std::vector<std::string> stringVarList(const ExpresString& word) const;

    // The unit keyed by that person id; failing that, when allowed, the first unit in key order
    // whose person's unit name is the name.
    Unit* findBattleUnit(std::string_view name, bool allowDisplayName) const;
    Spot* findSpotObject(std::string_view name) const;

    // 0 title, 1 world map, 2 battle, 4 prologue pictures, 5 scenario and power selection.
    int32_t gameMode = 0;
    bool worldMusic = false;
    bool dungeon = false;
    std::string dungeonName;
    // From 0 for the first floor.
    int32_t dungeonFloor = 0;
    // Killed units whose fall is still shown.
    int32_t fallingCount = 0;
    // The leading unit of battle side 0 (attacking) and side 1; none when a side has none.
    Unit* generals[2] = {nullptr, nullptr};
    // The player's battle commander and the first computer commander.
    Person* player = nullptr;
    Person* enemy = nullptr;
    // The string variables: name to list of texts.
    std::map<std::string, std::vector<std::string>, std::less<>> stringVars;
    // Not owned: the battle's units by person id, the world map's spot objects by name.
    std::map<std::string, Unit*, std::less<>> battleUnits;
    std::map<std::string, Spot*, std::less<>> spotObjects;
};
