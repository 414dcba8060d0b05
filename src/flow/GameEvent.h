#pragma once
// The running game's state: the stage and the game mode, the battle record and the registries the
// battle fills, the world-map flags, the event-script frame stack with its wait counter, and the
// string variables. It acts once per frame on the world map and on the battle stage.
#include "engine/ui/Actionable.h"
#include "engine/ui/NoDeletedObject.h"
#include "flow/ScriptFrame.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class Enemy;
class ExpresString;
class FrontView;
class GameCtrl;
class GameData;
class GameManager;
class GameWindow;
class Person;
class Player;
class PowerData;
class ScriptFunc;
class Spot;
class SpotData;
class Unit;

class GameEvent : public Actionable, public NoDeletedObject {
  public:
    // A main stack deeper than this would only come from an event that calls itself.
    static constexpr size_t kMaxFrames = 1024;
    // Element steps and frame drops of one runner pass; the rest runs in later frames.
    static constexpr int32_t kStepBudget = 100000;
    // Entries of one string variable.
    static constexpr size_t kMaxStringVarEntries = 1000000;

    GameEvent();
    ~GameEvent() override;
    GameEvent(const GameEvent&) = delete;
    GameEvent& operator=(const GameEvent&) = delete;

    void act() override;
    bool actsDuringSheet() const override { return true; }

    // Start-up: binds the game state to the manager and creates the Player and the two computer
    // commanders (once); the title buttons join with the title stage.
    void setupTitleMenu(GameManager& owner);
    // The stage handlers of stages 0, 1, 2, 4 and 5.
    void startTitleStage();
    void startWorldStage();
    void startBattleStage();
    void startPrologueStage();
    void startSelectStage();
    // The battle-side registries back to empty.
    void reset();
    // The game state's share of the end-of-stage clean-up.
    void teardown();
    void hideSpotMarks();
    // An event script is on the frame stack (an exhausted frame counts).
    bool isBusy() const;
    // Forgets every running script and every string variable; the wait counter stays.
    void clearScript();
    // Appends the text, the number, the sound and the face.
    void logNotice(std::string_view text, int32_t number, std::string_view sound, std::string_view face);
    // The human side's controller; none before the start-up.
    Player* playerController() const { return player_.get(); }

    // The event runner. Returns at once while a message waits, a dialog is busy or, unless
    // ignoreSheets, the modal set holds a name.
    void runScript(bool ignoreSheets);
    // The event's block, then with storyKind 2 the fight stories, otherwise the world stories.
    void startEvent(std::string_view name, int32_t mode, bool onTop, int32_t storyKind);
    void startNamedEvent(std::string_view name);
    // Pushes a frame over a copy of the list.
    void pushFrame(const ScriptElements& elements, int32_t mode, int32_t kind);
    // Drops the top frame.
    void popFrame();
    ScriptFrame& topFrame() { return scriptFrames.back(); }
    // A darkening fade to the stage; nothing without a manager.
    void fadeToStage(int32_t stage);
    // Ends the message display, windows restored.
    void endMessage();
    // Stand-in until the battle end: the battle stops.
    void endBattle(int32_t result);
    // Whether the last runner pass ended on its step budget.
    bool budgetSpent() const { return budgetSpent_; }

    // The named variable (one leading "@" removed): its first entry, or an empty text.
    std::string stringVarValue(std::string_view name) const;
    std::string stringVarValue(const ExpresString& word) const;
    // The same variable's entries; empty when missing.
    std::vector<std::string> stringVarList(std::string_view name) const;
    std::vector<std::string> stringVarList(const ExpresString& word) const;
    // Replaces the variable's list; GameException past the entry limit.
    void setStringVar(std::string_view name, std::vector<std::string> entries);

    // The unit keyed by that person id; failing that, when allowed, the first unit in key order
    // whose person's unit name is the name.
    Unit* findBattleUnit(std::string_view name, bool allowDisplayName) const;
    Spot* findSpotObject(std::string_view name) const;

    // Owner links.
    GameManager* manager = nullptr;
    GameWindow* gameWindow = nullptr;
    GameData* gameData = nullptr;
    GameCtrl* gameCtrl = nullptr;
    // The pictures of showImage by file name; owned.
    std::multimap<std::string, std::unique_ptr<FrontView>, std::less<>> eventImages;
    // Not owned: the battle's units by person id, the world map's spot objects by name.
    std::map<std::string, Unit*, std::less<>> battleUnits;
    std::map<std::string, Spot*, std::less<>> spotObjects;
    // Blocked 32-pixel cells of a siege battle, (row << 16) | (column & 0xFFFF).
    std::set<int32_t> tileSet;
    // 0 title, 1 world map, 2 battle, 4 prologue pictures, 5 scenario and power selection.
    int32_t gameMode = 0;
    // The stage the stage loop starts next; the last sheet of a chain writes it.
    int32_t nextStage = 0;
    // Set once a battle is under way, cleared when a battle stage begins.
    bool battleRunning = false;
    // A message waits for the player's click.
    bool messageWait = false;
    bool worldMusic = false;
    std::vector<std::string> noticeLog;
    // The battle record.
    std::string battleMapName;
    std::string battleBackground;
    std::string battleBackgroundEvent;
    SpotData* battleSpot = nullptr;
    std::map<std::string, int32_t, std::less<>> battleParties;
    bool siegeFlag = false;
    bool siegeFlag2 = false;
    Person* attackerCommander = nullptr;
    Person* defenderCommander = nullptr;
    PowerData* attackingPower = nullptr;
    PowerData* defendingPower = nullptr;
    bool playerAttacks = false;
    bool playerDefends = false;
    // Frames left of a running wait; kNoneValue when none runs.
    int32_t waitCounter;
    int32_t countdownCounter = 0;
    int32_t battleTickCounter = 0;
    // Killed units whose fall is still shown.
    int32_t fallingCount = 0;
    std::vector<ScriptFrame> scriptFrames;
    std::vector<const ScriptElement*> battleEventList;
    // Stand-in until dungeons: the dungeon being explored and its floor from 0.
    bool dungeon = false;
    std::string dungeonName;
    int32_t dungeonFloor = 0;
    bool floorCleared = false;
    // The string variables: name to list of texts.
    std::map<std::string, std::vector<std::string>, std::less<>> stringVars;
    // The leading unit of battle side 0 (attacking) and side 1; none when a side has none.
    Unit* generals[2] = {nullptr, nullptr};
    int32_t killCounts[8] = {};
    // The player's battle commander and the first computer commander.
    Person* player = nullptr;
    Person* enemy = nullptr;
    // Runs each command call; the command dispatch unless a test records the calls.
    std::function<bool(GameEvent&, const ScriptFunc&)> commandHandler;

  private:
    // Builds nothing yet but the stage's reset: the stages join with the game flow.
    void startEmptyStage(int32_t mode);
    // S-reset: the frame loop reset for the stage, the game state on the actor list.
    void resetStage();
    // One element of the top frame; true when the pass ends.
    bool step(const ScriptElement* element);

    std::unique_ptr<Player> player_;
    std::unique_ptr<Enemy> enemies_[2];
    bool budgetSpent_ = false;
};
