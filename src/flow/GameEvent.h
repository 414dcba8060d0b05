#pragma once
// The game-state object. For now it holds what conditions, the game data and the engine read: the
// next stage and the game mode, the battle-running and message-wait flags, the event runner's
// string variables and music flag, the dungeon being explored, the battle's units and commanders,
// and the world map's spot objects. Its stage handlers build empty stages for now; the stages, the
// runner and the rest of the game state join it later.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Enemy;
class ExpresString;
class GameManager;
class Person;
class Player;
class Spot;
class Unit;

class GameEvent {
  public:
    GameEvent();
    ~GameEvent();
    GameEvent(const GameEvent&) = delete;
    GameEvent& operator=(const GameEvent&) = delete;

    // Start-up: binds the game state to the manager and creates the Player and the two computer
    // commanders (once); the title buttons join with the title stage.
    void setupTitleMenu(GameManager& owner);
    // The stage handlers of stages 0, 1, 2, 4 and 5: each builds its stage and resets the frame loop.
    void startTitleStage();
    void startWorldStage();
    void startBattleStage();
    void startPrologueStage();
    void startSelectStage();
    // The game state's share of the end-of-stage clean-up.
    void teardown();
    void hideSpotMarks();
    // The human side's controller; none before the start-up.
    Player* playerController() const { return player_.get(); }

    // The word's text, one leading "@" removed, names the variable: its first entry, or an empty
    // text when it is missing or empty.
    std::string stringVarValue(const ExpresString& word) const;
    // The same variable's entries in order; empty when missing.
    std::vector<std::string> stringVarList(const ExpresString& word) const;

    // The unit keyed by that person id; failing that, when allowed, the first unit in key order
    // whose person's unit name is the name.
    Unit* findBattleUnit(std::string_view name, bool allowDisplayName) const;
    Spot* findSpotObject(std::string_view name) const;

    GameManager* manager = nullptr;
    // The stage the stage loop starts next; the last sheet of a chain writes it.
    int32_t nextStage = 0;
    // 0 title, 1 world map, 2 battle, 4 prologue pictures, 5 scenario and power selection.
    int32_t gameMode = 0;
    // Set once a battle is under way, cleared when a battle stage begins.
    bool battleRunning = false;
    // A message waits for the player's click.
    bool messageWait = false;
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

  private:
    // Builds nothing yet but the stage's reset: the stages join with the game flow.
    void startEmptyStage(int32_t mode);

    std::unique_ptr<Player> player_;
    std::unique_ptr<Enemy> enemies_[2];
};
