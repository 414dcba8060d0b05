#pragma once
// The running game's state: the stage and the game mode, the battle record and the registries the
// battle fills, the world-map flags, the event-script frame stack with its wait counter, and the
// string variables. It acts once per frame on the world map and on the battle stage.
#include "battle/BattleHost.h"
#include "battle/BattleMarkers.h"
#include "battle/BattleMsgBoard.h"
#include "battle/DungeonFloor.h"
#include "engine/ui/Actionable.h"
#include "engine/ui/NoDeletedObject.h"
#include "flow/PictureButton.h"
#include "flow/ScriptFrame.h"
#include "platform/Raster.h"
#include "scriptlang/NoneValue.h"
#include "world/HeroFlagObj.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class Block;
class Chara;
class Enemy;
class ExpresString;
class GameException;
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
class SpotElm;
class StaticUnit;
class ScriptIF;
class SpotData;
class Unit;
class UnitData;

// A command's or a condition's error again, with the script file and line of the element.
[[noreturn]] void rethrowWithPlace(const GameException& error, const ScriptElement* element);

class GameEvent : public Actionable, public NoDeletedObject, public BattleState {
  public:
    // A main stack deeper than this would only come from an event that calls itself.
    static constexpr size_t kMaxFrames = 1024;
    // Element steps and frame drops of one runner pass; the rest runs in later frames.
    static constexpr int32_t kStepBudget = 100000;
    // Steps an event may take without yielding a frame (a command that ends the pass, a fade, its
    // end): more is a loop that never waits, stopped with a script error. No real event comes near.
    static constexpr int64_t kMaxStepsWithoutYield = 10000000;
    // Entries of one string variable, and what a script that asks for more is told.
    static constexpr size_t kMaxStringVarEntries = 1000000;
    static constexpr const char* kStringVarLimitText = "文字列変数の要素が多すぎます（1000000個まで）";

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
    // The main menu at the world map's start, or as soon as somebody is played there.
    void openMainMenuOfPlayer();
    // The world map of a game that has ended: a notice in place of the menus.
    void tellWarIsOver();
    void startBattleStage();
    void startPrologueStage();
    void startSelectStage();
    // The battle presentation, then the "fight" event and stories, then the battle itself, all
    // over the frames already stacked.
    void pushDefaultBattleScript();
    // The battle spot's music, else the "battle_bgm" list.
    void chooseBattleMusic();
    // The battle-side registries back to empty.
    void reset();
    // The game state's share of the end-of-stage clean-up.
    void teardown();
    // --- spot objects of the world map ---
    // Every shown ring of a shown spot off.
    void hideSpotMarks();
    // The shown rings of that kind; with kNoneValue the power marks (kinds 5 and 6).
    void hideSpotMarksOfKind(int32_t kind);
    // Rings the shown spots of the power; kNoneValue gives the power mark (cyan for the player's
    // power, green for any other). Power marks of other powers go; rings of kinds 0-2 stay.
    void markSpotsOfPower(PowerData* power, int32_t kind);
    // Every shown extra flag off the map, its person and route forgotten.
    void hideExtraFlags();
    // Runs only the spot, route, addSpot and addPower commands of the list, through its ifs, for the
    // selection map; then every shown spot shows its owner's flag.
    void showSelectLinks(const ScriptElements& elements);
    // After a stage end emptied the screen: every shown spot object back on it.
    void restoreSpotObjects();
    // Every spot object off the screen and deleted: a new world must not show the old one's.
    void clearSpotObjects();
    // An event script is on the frame stack (an exhausted frame counts), or the hero flag or the
    // first further flag marches.
    bool isBusy() const;
    // Forgets every running script and every string variable; the wait counter stays.
    void clearScript();
    // Appends the text, the number, the sound and the face.
    void logNotice(std::string_view text, int32_t number, std::string_view sound, std::string_view face);
    // The human side's controller; none before the start-up.
    Player* playerController() const { return player; }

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
    // --- battle end, fall of a power and fate of persons ---
    // Result 0 the attacker won, 1 lost, 2 draw, 3 break-off: the battle's persons cleaned up,
    // rewards and brigade costs paid, captions shown, "auto.sav" written unless a hard game's
    // would be lost. The battle stage stays; its script's end leaves it.
    void endBattle(int32_t result);
    // The captions of a battle end, top to bottom, each with its offset from the screen's middle.
    static std::vector<std::pair<int32_t, std::string>> battleEndCaptions(int32_t result, std::string_view powerName,
                                                                         int32_t reward, int32_t cost);
    // Whether the battle end may write "auto.sav": not over a hard game's from a game of another mode.
    bool mayAutoSave() const;
    // The power loses its spots and its persons meet their fate; the record stays, inactive.
    void removePower(PowerData& power);
    // A won banner: the played person's power at the banner's spot.
    void foundBannerPower();
    // A new power of the person at the spot, its master: the holder's persons there meet their
    // fate, a power that held no other spot falls, and the rise is announced with the "world"
    // event run after everything on the frame stack.
    void raiseNewPower(UnitData& person, SpotData& spot);
    // The notices of powers raised off the world map (text and face), shown when it opens.
    std::vector<std::pair<std::string, std::string>> raisedPowerNotices;
    void showRaisedPowerNotices();
    // One person of the power: deleted, dead, or left roaming at the spot.
    void decidePersonsFate(PowerData* power, UnitData& person, std::string_view spot, bool dropMembers);
    // Every person of the spot (but spared) meets the fate of a fallen power's person, once each.
    void decideSpotPersonsFates(PowerData* power, SpotData& spot, const UnitData* spared);
    // --- battle clock and battle events ---
    // Each frame of a running battle: the clock every 20 counted frames, the events on its ticks.
    void battleTick();
    // Fires the registered events whose condition holds, once each per battle, in order.
    void checkBattleEvents();
    // True when a command ended the run for this frame, false once the battle events' stack is empty.
    bool runBattleEvents();
    // The clock's share of a battle frame: a stale message hold ended, a running battle event run,
    // else the frame counted and, every 20th, the clock ticked and the events scanned.
    void runClockStep();
    // --- dungeon floors ---
    // Enters the floor (from 0) of the dungeon: the battle record set for it, its map made and the
    // fade to the battle stage. False, with a notice and nothing changed, when no person is played
    // or no map could be made.
    bool setupDungeonFloor(std::string_view tag, int32_t floorIndex);
    // Each frame of a floor in place of the battle tick: withdrawal, time out, the exit reached.
    void checkDungeonEnd();
    // The floor is over: its objects gone, dead party members' fates, then the world map or the
    // next floor.
    void changeDungeonFloor(bool cleared);
    // A unit of the attacking commander is not dead.
    bool enemyHasActiveUnit() const override;
    // The world map's way into a battle: the battle record back to its start, a test map drawn,
    // the caption and the fade to the battle stage.
    void prepareBattle();
    // Entries so far, for the callers' tests.
    int32_t battlePreparations = 0;
    // The battle script's battle element: flags set, battle events cleared, the clock started.
    void startScriptBattle();
    // --- battle registries ---
    void addBattleObject(Chara* object);
    void addBreakableUnit(StaticUnit* unit) override;
    // Every breakable object dies at once; the placed objects stay listed.
    void breakAllBreakables();
    // In a siege, the map cells the placed objects block.
    void buildTileSet();
    // Always false outside a siege.
    bool isTileBlocked(int32_t x, int32_t y) const;
    // Whether the player commands side 0 (attacker) or 1 (defender) of the running battle.
    bool isPlayerSide(int32_t side) const override;
    // Single-person play, and the played person's own troop fights this battle for the player.
    bool fightsWithPersonTroop() const;
    // The text on a speech board over the unit: its own board while it still shows, else an idle
    // one, else the one shown longest ago.
    void attachMessageBoard(Unit* unit, std::string_view text) override;
    // (row << 16) | (column & 0xFFFF), the one packing of build and test.
    static uint32_t tileKey(int32_t column, int32_t row);
    // Whether the last runner pass ended on its step budget.
    bool budgetSpent() const { return budgetSpent_; }

    // The named variable (one leading "@" removed): its first entry, or an empty text.
    std::string stringVarValue(std::string_view name) const;
    std::string stringVarValue(const ExpresString& word) const;
    // The same variable's entries; empty when missing.
    std::vector<std::string> stringVarList(std::string_view name) const;
    std::vector<std::string> stringVarList(const ExpresString& word) const;
    // The same entries without a copy; valid until the variables change.
    const std::vector<std::string>& stringVarRef(std::string_view name) const;
    // Replaces the variable's list; GameException past the entry limit.
    void setStringVar(std::string_view name, std::vector<std::string> entries);

    // The unit keyed by that person id; failing that, when allowed, the first unit in key order
    // whose person's unit name is the name.
    Unit* findBattleUnit(std::string_view name, bool allowDisplayName) const override;
    // The spot object under that exact key; none for a missing key or a route object.
    Spot* findSpotObject(std::string_view name) const;
    // The spot or route object under that exact key (a route's key joins its spots, "B+A").
    SpotElm* findMapObject(std::string_view name) const;

    // Owner links; the manager and the game data are BattleState's, with the commanders.
    GameWindow* gameWindow = nullptr;
    GameCtrl* gameCtrl = nullptr;
    // Five of the six are used.
    MenuText titleButtons[6];
    HeroFlagObj heroFlag;
    // The first carries the march of a person who rises against its power.
    HeroFlagObj extraFlags[100];
    BattleMsgBoard msgBoards[16];
    // The battle's route lines: the game state names them, but nothing draws route lines.
    struct RouteRays {} routeRays;
    // Placed by the battle-map loader; not owned.
    std::vector<StaticUnit*> breakableUnits;
    // The world map's spot objects by spot name and its route objects by their joined key; owned.
    std::map<std::string, std::unique_ptr<SpotElm>, std::less<>> spotObjects;
    // The pictures of showImage by file name; owned.
    std::multimap<std::string, std::unique_ptr<FrontView>, std::less<>> eventImages;
    // The sprites of showChara by name; not owned.
    std::map<std::string, Block*, std::less<>> eventCharas;
    // Blocked 32-pixel cells of a siege battle, (row << 16) | (column & 0xFFFF).
    std::set<uint32_t> tileSet;
    // 0 title, 1 world map, 2 battle, 4 prologue pictures, 5 scenario and power selection.
    int32_t gameMode = 0;
    // The stage the stage loop starts next; the last sheet of a chain writes it.
    int32_t stage = 0;
    // The world-map music list is playing.
    bool worldMusicFlag = false;
    std::vector<std::string> noticeLog;
    // The battle record.
    std::string battleMapName;
    std::string battleBackground;
    std::string battleBackgroundEvent;
    // The bytes of the floor's map that dungeonMap points to.
    DungeonFloorMap dungeonFloorMap;
    // The party's troop leaders by id: the played person, with or without the leader flag.
    std::vector<std::string> dungeonParty;
    SpotData* battleSpot = nullptr;
    std::map<std::string, int32_t, std::less<>> battleParties;
    bool siegeFlag = false;
    bool siegeFlag2 = false;
    Person* attackerCommander = nullptr;
    Person* defenderCommander = nullptr;
    PowerData* attackingPower = nullptr;
    PowerData* defendingPower = nullptr;
    // Frames left of a running wait; kNoneValue when none runs.
    int32_t waitCounter;
    // The world map began with nobody played: the main menu opens once somebody is (the world
    // event may choose the player a frame later); a watched game never shows it.
    bool mainMenuPending = false;
    int32_t countdownCounter = 0;
    // Frames counted by the battle clock.
    int32_t clockTickCounter = 0;
    std::vector<ScriptFrame> scriptFrames;
    // The registered battle events, those fired in this battle and the battle events' own stack.
    std::vector<const ScriptIF*> battleEventList;
    std::vector<BattleEventFrame> battleEventStack;
    std::set<const ScriptIF*> firedBattleEvents;
    // The event whose branches are registered, for the stop of one that never yields.
    std::string battleEventName;
    // The string variables: name to list of texts.
    std::map<std::string, std::vector<std::string>, std::less<>> stringVars;
    // Set by the battle-event runner while it runs a command: the commands that work on "the
    // running frame" then take the battle-event stack.
    bool inBattleEvent = false;
    // Steps of one runner pass; the fuzz target takes shorter passes to try more scripts.
    int32_t stepBudget = kStepBudget;
    // The bound on steps without a yield; tests take a smaller one.
    int64_t maxStepsWithoutYield = kMaxStepsWithoutYield;
    // Runs each command call; the command dispatch unless a test records the calls.
    std::function<bool(GameEvent&, const ScriptFunc&)> commandHandler;

  private:
    // (0, 0, screen width, screen height).
    static plat::Rect screenBounds();
    // The frame loop reset for the stage, the game state on the actor list.
    void resetStage();
    // One element of the top frame; true when the pass ends.
    bool step(const ScriptElement* element);

    // The script error for an event that ran past maxStepsWithoutYield: the event, and the file and
    // line of the loop that turned most.
    [[noreturn]] void stopEndlessEvent() const;
    // The stop's text: the event when known, the file and line when known.
    std::string endlessEventText(const std::string* event, const ScriptPlace* place) const;
    // The same for a battle event: the event and the file and line of the branch that fired.
    [[noreturn]] void stopEndlessBattleEvent() const;
    // One lasting copy of each event name the frames point at.
    const std::string* eventName(std::string_view name);

    std::unique_ptr<Player> ownedPlayer_;
    std::unique_ptr<Enemy> ownedEnemies_[2];
    bool budgetSpent_ = false;
    int64_t stepsWithoutYield_ = 0;
    int64_t battleStepsWithoutYield_ = 0;
    // The registered branch that the running battle event began with.
    const ScriptIF* runningBattleEvent_ = nullptr;
    std::set<std::string, std::less<>> eventNames_;
};
