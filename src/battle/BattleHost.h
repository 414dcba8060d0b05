#pragma once
// The battle is built below the game flow, so it reaches the game state, the player and the flow's
// windows only through what it declares here:
// - BattleState holds the game state's fields that the battle reads and fills, and asks the state
//   what only the flow can answer. The game state (GameEvent) derives from it, so that the fields
//   keep their names on both sides.
// - BattleHost is what the battle asks of the human side (the windows' controller, a Player) and of
//   the flow's windows. The flow gives its one host at start-up: GameEvent's and Player's
//   constructors, so that it is in place whenever there is a game state or a player to ask. A host
//   asked for before it was given stops the program with a message.
#include "battle/BattleMarkers.h"
#include "battle/DungeonFloor.h"
#include "platform/Raster.h"

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class Chara;
class Dot;
class Enemy;
class FrameWnd;
class GameData;
class GameManager;
class GameMngBase;
class NewGameStage;
class Person;
class Player;
class StaticUnit;
class Troop;
class Unit;

class BattleState {
  public:
    virtual ~BattleState();

    // Whether the player commands side 0 (attacker) or 1 (defender) of the running battle.
    virtual bool isPlayerSide(int32_t side) const = 0;
    // The name the captions and the time window give side 0 (attacker) or side 1: a banner's
    // battle and a dungeon floor name who fights there, every other battle the power structures
    // that the scripts' "atk_power" and "def_power" name.
    std::string sideName(GameData& data, bool attacker) const;
    // The text on a speech board over the unit.
    virtual void attachMessageBoard(Unit* unit, std::string_view text) = 0;
    // A unit of the attacking commander is not dead.
    virtual bool enemyHasActiveUnit() const = 0;
    // The unit keyed by that person id; failing that, when allowed, by its person's unit name.
    virtual Unit* findBattleUnit(std::string_view name, bool allowDisplayName) const = 0;
    virtual void addBreakableUnit(StaticUnit* unit) = 0;

    // Owner links.
    GameManager* manager = nullptr;
    GameData* gameData = nullptr;
    // The human side's controller and the computer commanders of kind 2 and kind 4; made once
    // at start-up and kept for the whole run.
    Player* player = nullptr;
    Enemy* enemy1 = nullptr;
    Enemy* enemy2 = nullptr;
    AttackRays attackRays;
    // Placed by the battle-map loader; not owned.
    std::vector<Chara*> battleObjects;
    // The battle's units by person id; their commanders own them.
    std::map<std::string, Unit*, std::less<>> battleUnits;
    // A battle is being fought.
    bool inBattle = false;
    // A message waits for the player's click.
    bool messageWait = false;
    // The area the view may scroll over, and the battle map's rectangle, in pixels.
    plat::Rect viewBounds;
    plat::Rect battleBounds;
    // The floor being played, or none: its being set is what makes a battle a dungeon floor.
    const DungeonFloorMap* dungeonMap = nullptr;
    bool playerAttacks = false;
    bool playerDefends = false;
    // Single-person play: the played person whose own troop fights this battle for the player (its
    // banner, its sortie); empty when the person takes no part, and the player only watches.
    std::string personTroopLeader;
    // The spot of a raised banner: its holder's own troops defend it against the person's troop
    // alone, and a won battle founds the person's power there. Empty in every other battle.
    std::string bannerSpot;
    // Corpse animations still running.
    int32_t corpseCount = 0;
    DungeonFloor currentDungeonFloor;
    bool floorCleared = false;
    // The leading unit of battle side 0 (attacking) and side 1; none when a side has none.
    Unit* generalUnits[2] = {nullptr, nullptr};
    int32_t killCounts[8] = {};
};

class BattleHost {
  public:
    virtual ~BattleHost();

    // --- game states ---
    // The running game's (the global manager's).
    virtual BattleState& runningState() = 0;
    virtual BattleState& stateOf(GameManager& manager) = 0;

    // --- the manager: its engine part, game data and battle stage ---
    virtual GameMngBase& engineOf(GameManager& manager) = 0;
    virtual GameData& dataOf(GameManager& manager) = 0;
    virtual NewGameStage& stageOf(GameManager& manager) = 0;
    // The running game's battle stage (the global manager's).
    virtual NewGameStage& runningStage() = 0;
    // A window's: its controller's, else the running game's.
    virtual BattleState& windowState(const Player* controller) = 0;

    // --- the player as a commander ---
    virtual Enemy& commanderOf(Player& player) = 0;
    virtual const Enemy& commanderOf(const Player& player) = 0;
    // The commander as the player; none for a computer commander or none.
    virtual Player* playerOf(const Person* commander) = 0;
    // The player's game state and game data; none before they are linked.
    virtual BattleState* stateOf(const Player& player) = 0;
    virtual GameData* dataOf(const Player& player) = 0;

    // --- the player's battle selection ---
    virtual std::list<Troop*>& troopSelection(Player& player) = 0;
    virtual Troop& unitSelection(Player& player) = 0;
    // The unit group alone as soon as it holds a unit, else the troop selection.
    virtual const std::list<Troop*>& selectedTroops(Player& player) = 0;
    // 1 line, 2 dense, 0 every troop to the one point.
    virtual int32_t formationMode(const Player& player) = 0;
    virtual void setFormationMode(Player& player, int32_t mode) = 0;
    virtual bool isTroopSelected(const Player& player, const Troop* troop) = 0;
    virtual void selectTroop(Player& player, Troop* troop) = 0;
    virtual void unselectTroop(Player& player, Troop* troop) = 0;
    virtual void deselectTroop(Player& player, Troop* troop) = 0;
    virtual void addUnitToSelection(Player& player, Unit* unit) = 0;
    virtual void removeUnitFromSelection(Player& player, Unit* unit) = 0;
    virtual void refreshUnitSelection(Player& player) = 0;
    virtual void prepareBattleSelection(Player& player) = 0;
    // Kind 0 every troop, 1 the front line, 2 the rear.
    virtual void selectAllTroops(Player& player, int32_t kind) = 0;
    virtual void selectUnitsByHealth(Player& player, double threshold, bool below) = 0;
    // False when no order was given.
    virtual bool orderSelectionTo(Player& player, int32_t x, int32_t y) = 0;
    // The lock-on flag shows over a shot target.
    virtual bool lockOnShown(const Player& player) = 0;

    // --- the player's view, windows and dialogs ---
    virtual const Dot& viewMarker(Player& player) = 0;
    virtual void scrollToCentre(Player& player, int32_t x, int32_t y) = 0;
    virtual void jumpTo(Player& player, int32_t x, int32_t y) = 0;
    virtual void jumpToCentre(Player& player, int32_t x, int32_t y) = 0;
    virtual void removeOpenWindow(Player& player, FrameWnd* window) = 0;
    // None as the sound is the default sound.
    virtual void showDialog(Player& player, std::string_view message, std::string_view tag, int32_t buttons,
                            int32_t frames, const char* sound) = 0;
    virtual void showMessage(Player& player, std::string_view person, std::string_view speaker,
                             std::string_view text) = 0;

    // --- the flow's windows ---
    // The tooltip: an empty text closes it.
    virtual void showHelp(std::string_view text) = 0;
    virtual void closeHelp() = 0;
    // The troop list's rows, the troop command window and the open life-bar panel drawn anew.
    virtual void refreshSelectionWindows() = 0;
};

// The flow's start-up gives the host; it stays for the run.
void setBattleHost(BattleHost* host);
BattleHost& battleHost();
