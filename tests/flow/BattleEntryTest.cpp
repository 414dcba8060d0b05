// The battle entry: the record's reset and the test map drawn, the caption leading to the battle
// stage, the scripted battle's start and its limit, the siege cells, the player's sides and the
// battle script's presentation commands.
#include "flow/BattleEntry.h"
#include "battle/Block.h"
#include "battle/DungeonObjects.h"
#include "battle/Enemy.h"
#include "battle/MiniMapWnd.h"
#include "battle/NewGameModel.h"
#include "battle/StaticUnit.h"
#include "battle/TimeWnd.h"
#include "e2e/RunGame.h"
#include "flow/GameManager.h"
#include "engine/GameMouse.h"
#include "engine/GameView.h"
#include "base/Globals.h"
#include "engine/ui/FadeSheet.h"
#include "engine/ui/MessageSheet.h"
#include "flow/CommandDispatch.h"
#include "flow/GameEvent.h"
#include "flow/ScriptedManager.h"
#include "flow/Player.h"
#include "gamedata/GameData.h"
#include "gamedata/GameDataTestUtil.h"
#include "gamedata/PowerData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "platform/PathResolver.h"
#include "platform/Session.h"
#include "platform/Sys.h"
#include "scriptlang/ScriptElement.h"
#include "scriptlang/ScriptParser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// A manager with its commanders over a data root whose chosen scenario folder is "scen".
class BattleEntryRig {
  public:
    // The rig swaps the global data root and scenario folder for a temporary tree whose scenario
    // lives in "scen". It drops the directory cache so listings are read again from the new tree.
    BattleEntryRig() {
        savedRoot_ = dataRoot;
        savedFolder_ = scenarioFolderHost;
        dataRoot = dir_.path();
        scenarioFolderHost = dir_.path() + "/scen";
        plat::forgetDirectoryCache();
    }
    // Closes and resets the global time window and leaves its clock and limit at kNoneValue for
    // the next test. Then it clears the stage, destroys the manager, and only after that restores
    // the two global paths and the cache.
    ~BattleEntryRig() {
        timeWnd.close(false);
        timeWnd.reset(nullptr, nullptr);
        timeWnd.timeLimit = timeWnd.clock = kNoneValue;
        manager_->task.deleteStageObjects();
        manager_->endStage();
        manager_->task.resetForStage();
        manager_.reset();
        dataRoot = savedRoot_;
        scenarioFolderHost = savedFolder_;
        plat::forgetDirectoryCache();
    }
    // Copying is deleted, so the globals are saved and restored by exactly one rig.
    BattleEntryRig(const BattleEntryRig&) = delete;
    BattleEntryRig& operator=(const BattleEntryRig&) = delete;

    // Each file gets placeholder content, and the cache is dropped again so that findTestMaps sees
    // the new file at once.
    void put(const std::string& relative) {
        dir_.write("scen/" + relative, "x");
        plat::forgetDirectoryCache();
    }
    void start(const std::string& script) {
        // One ScriptFile object, kept static, serves every start.
        static const ScriptFile file{"entry.dat", "entry.dat"};
        flowtest::startManagerOnScript(*manager_, script, file, &images_);
    }
    GameManager& manager() { return *manager_; }
    GameEvent& event() { return manager_->gameEvent; }
    // The captions started so far and where each leads: "caption>to 2", "caption>caption".
    std::string sheets() const {
        std::string out;
        // Walks the pending actors in order and skips any that is not a MessageSheet. A following
        // FadeSheet shows as "to N" when it darkens and "in N" otherwise. Any other following
        // actor shows as "nothing".
        for (const Actionable* actor : manager_->task.pendingList()) {
            const auto* caption = dynamic_cast<const MessageSheet*>(actor);
            if (!caption)
                continue;
            std::string next = "nothing";
            if (const auto* fade = dynamic_cast<const FadeSheet*>(caption->next))
                next = (fade->darken ? "to " : "in ") + std::to_string(fade->targetStage);
            else if (dynamic_cast<const MessageSheet*>(caption->next))
                next = "caption";
            out += (out.empty() ? "" : " ") + ("caption>" + next);
        }
        return out;
    }

  private:
    e2e::TempDir dir_;
    std::unique_ptr<GameManager> manager_ = std::make_unique<GameManager>();
    gdtest::RecordingImages images_;
    std::string savedRoot_, savedFolder_;
};

// Maps are files in scen/stage whose names begin with "test" in any case and end in ".map" in any
// case. A name is cut at its first dot, so "test.a.map" gives "test". Uppercase sorts before
// lowercase, which puts TEST1 and Test3 ahead of test2. A folder does not count, even one named
// like a map.
TEST(BattleEntryMaps, TestMapsMatchAnyCaseInByteOrderUpToTheFirstDot) {
    const struct {
        std::vector<const char*> files;
        const char* names;
    } cases[] = {
        {{}, ""},
        {{"test01.map"}, "test01"},
        {{"test.a.map"}, "test"},
        {{"test2.map", "TEST1.MAP", "Test3.Map", "test4.txt", "mytest.map", "test5.map.bak"},
         "TEST1 Test3 test2"},
        {{"testdir.map/inner.map", "test9.map"}, "test9"},
    };
    for (const auto& c : cases) {
        e2e::TempDir dir;
        for (const char* file : c.files)
            dir.write(std::string("scen/stage/") + file, "x");
        // A folder that only looks like a map is no map.
        dir.write("scen/stage/test7.map/inner", "x");
        plat::forgetDirectoryCache();
        std::string names;
        for (const std::string& name : findTestMaps(dir.path() + "/scen"))
            names += (names.empty() ? "" : " ") + name;
        EXPECT_EQ(names, c.names) << (c.files.empty() ? "none" : c.files.front());
    }
    // An empty scenario path yields no maps at all.
    EXPECT_TRUE(findTestMaps("").empty());
    plat::forgetDirectoryCache();
}

// Before prepareBattle, every field the entry should reset is filled with stale values. Afterwards
// the map is the one at rand15() % count among the sorted names, and the stale fields are found
// cleared.
TEST(BattleEntry, EveryEntryResetsTheRecordAndDrawsAMapByTheSeed) {
    const struct {
        std::vector<const char*> maps;
        uint32_t seed;
        const char* chosen;
    } cases[] = {
        {{}, 1, ""},
        {{"test1.map"}, 1, "test1"},
        {{"test1.map"}, 7, "test1"},
        // rand15 after seed 1 gives 41, after seed 2 gives 45: 41 % 3 == 2, 45 % 3 == 0.
        {{"testA.map", "testB.map", "testC.map"}, 1, "testC"},
        {{"testA.map", "testB.map", "testC.map"}, 2, "testA"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        BattleEntryRig rig;
        for (const char* map : c.maps)
            rig.put(std::string("stage/") + map);
        rig.start("");
        GameEvent& e = rig.event();
        Block object;
        int32_t fired = 0;
        e.siegeFlag = e.siegeFlag2 = true;
        e.battleObjects.push_back(&object);
        e.breakableUnits.push_back(nullptr);
        e.tileSet.insert(5);
        e.battleMapName = "old";
        e.battleBackground = e.battleBackgroundEvent = "scene";
        e.battleEventList.push_back(nullptr);
        e.countdownCounter = 9;
        std::fill(std::begin(e.killCounts), std::end(e.killCounts), 3);
        // Never read: only its being cleared counts.
        e.generalUnits[0] = e.generalUnits[1] = reinterpret_cast<Unit*>(&fired);
        const DungeonFloorMap floor;
        e.dungeonMap = &floor;
        e.floorCleared = true;
        e.playerAttacks = true;
        e.playerDefends = false;
        // The stale sides are player attacking and enemy2 defending. The entry must reset them to
        // enemy1 attacking and player defending.
        e.attackerCommander = e.player;
        e.defenderCommander = e.enemy2;
        // Two parties are put in before the entry, and one is expected to remain after it.
        e.battleParties.emplace("spot", 2);
        e.battleParties.emplace("more", 3);

        // Seeding right before prepareBattle means its draw is the first rand15 value after the
        // seed.
        plat::srand15(c.seed);
        e.prepareBattle();
        EXPECT_EQ(e.battleMapName, c.chosen);
        EXPECT_FALSE(e.siegeFlag || e.siegeFlag2 || e.floorCleared || e.playerAttacks);
        EXPECT_TRUE(e.playerDefends);
        EXPECT_TRUE(e.battleObjects.empty() && e.breakableUnits.empty() && e.tileSet.empty());
        EXPECT_TRUE(e.battleBackground.empty() && e.battleBackgroundEvent.empty());
        EXPECT_TRUE(e.battleEventList.empty());
        EXPECT_EQ(e.countdownCounter, 0);
        EXPECT_EQ(std::count(std::begin(e.killCounts), std::end(e.killCounts), 0), 8);
        EXPECT_EQ(e.generalUnits[0], nullptr);
        EXPECT_EQ(e.generalUnits[1], nullptr);
        EXPECT_EQ(e.dungeonMap, nullptr);
        EXPECT_EQ(e.attackerCommander, static_cast<Person*>(e.enemy1));
        EXPECT_EQ(e.defenderCommander, static_cast<Person*>(e.player));
        EXPECT_EQ(e.attackingPower, &rig.manager().gameData.neutralPower);
        EXPECT_EQ(e.defendingPower, &rig.manager().gameData.neutralPower);
        ASSERT_NE(e.battleSpot, nullptr);
        EXPECT_EQ(e.battleSpot->gameData, &rig.manager().gameData);
        EXPECT_TRUE(e.battleSpot->id.empty()) << "no spot of the world";
        EXPECT_EQ(e.battleParties.size(), 1u);
        // A single caption is started, and it leads to a darkening fade into stage 2.
        EXPECT_EQ(rig.sheets(), "caption>to 2");
    }
}

// Clearing battleSpot between the two calls shows that the entry restores the same blank spot
// rather than making a new one. battlePreparations counts both calls.
TEST(BattleEntry, TheBlankSpotIsTheSameForEveryEntry) {
    BattleEntryRig rig;
    rig.start("");
    GameEvent& e = rig.event();
    e.prepareBattle();
    const SpotData* first = e.battleSpot;
    e.battleSpot = nullptr;
    e.prepareBattle();
    EXPECT_EQ(e.battleSpot, first);
    EXPECT_EQ(e.battlePreparations, 2);
}

// The limit comes from the battle_limit variable when it is set, and otherwise from btl_limit, or
// btl_limit_c in a siege. Failing both it is 500. A dungeon floor overrides all of these with its
// own timeLimit, 30 here, even when the variable is set.
TEST(ScriptBattleStart, TheLimitComesFromTheVariableThenTheSettingThenFiveHundred) {
    const struct {
        const char* label;
        const char* script;
        int32_t variable; // 0: unset
        bool siege;
        bool floor;
        int32_t limit;
    } cases[] = {
        {"nothing set", "", 0, false, false, 500},
        {"nothing set, siege", "", 0, true, false, 500},
        {"the setting", "context {\n btl_limit = 80\n btl_limit_c = 90\n}\n", 0, false, false, 80},
        {"the siege setting", "context {\n btl_limit = 80\n btl_limit_c = 90\n}\n", 0, true, false, 90},
        {"the variable first", "context {\n btl_limit = 80\n}\n", 3, false, false, 3},
        {"the variable in a siege", "context {\n btl_limit_c = 90\n}\n", 4, true, false, 4},
        {"a floor's own limit", "context {\n btl_limit = 80\n}\n", 3, false, true, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        BattleEntryRig rig;
        rig.start(c.script);
        GameEvent& e = rig.event();
        if (c.variable != 0)
            rig.manager().gameData.setVariableInt("battle_limit", c.variable, true);
        const DungeonFloorMap floor;
        e.dungeonMap = c.floor ? &floor : nullptr;
        // Every value set from here on is stale state that startScriptBattle must reset or
        // replace. The pushed stack frame and the fired event mean that the emptiness checked
        // afterwards really comes from clearing.
        e.currentDungeonFloor.timeLimit = 30;
        e.siegeFlag = c.siege;
        e.gameMode = 1;
        e.clockTickCounter = 13;
        e.corpseCount = 2;
        ScriptIF fired(nullptr);
        e.firedBattleEvents.insert(&fired);
        e.battleEventStack.push_back(BattleEventFrame{std::make_unique<ScriptElements>(), 0});
        // An earlier battle's kills, or an earlier game's.
        std::fill(std::begin(e.killCounts), std::end(e.killCounts), 4);
        e.startScriptBattle();
        EXPECT_EQ(std::count(std::begin(e.killCounts), std::end(e.killCounts), 0), 8);
        EXPECT_EQ(timeWnd.timeLimit, c.limit);
        EXPECT_EQ(timeWnd.clock, c.limit);
        EXPECT_TRUE(e.inBattle);
        EXPECT_EQ(e.gameMode, 2);
        EXPECT_EQ(e.clockTickCounter, 0);
        EXPECT_EQ(e.corpseCount, 0);
        EXPECT_TRUE(e.firedBattleEvents.empty() && e.battleEventStack.empty());
        EXPECT_EQ(timeWnd.attackerSide, e.attackerCommander);
        // The floor is a local of this iteration, so the pointer is dropped before it dies.
        e.dungeonMap = nullptr;
    }
}

// A floor's exit stands open from the start by the floor's own "open@n", else the dungeon's "open".
TEST(ScriptBattleStart, TheFloorsExitOpensByItsOwnItemElseTheDungeons) {
    const struct {
        const char* items;
        int32_t floorIndex;
        bool open;
    } cases[] = {
        {" open = on\n", 0, true},
        {" open = off\n", 0, false},
        {"", 0, false},
        {" open = off\n open@2 = on\n", 1, true},
        {" open = on\n open@2 = off\n", 1, false},
        {" open = on\n open@2 = off\n", 0, true},
    };
    // With floorIndex 1 the key open@2 decides, in either direction. With index 0, open@2 is
    // ignored and the dungeon's "open" decides. A missing "open" leaves the exit closed.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.items) + std::to_string(c.floorIndex));
        BattleEntryRig rig;
        rig.start(std::string("dungeon cave {\n name = x\n") + c.items + "}\n");
        GameEvent& e = rig.event();
        const DungeonFloorMap floor;
        e.dungeonMap = &floor;
        e.currentDungeonFloor.tag = "cave";
        e.currentDungeonFloor.floorIndex = c.floorIndex;
        DGoal exit;
        // The exit is a local, so the stage's pointer to it is reset after the check.
        rig.manager().stage.dungeonExit = &exit;
        e.startScriptBattle();
        EXPECT_EQ(exit.open, c.open);
        rig.manager().stage.dungeonExit = nullptr;
        e.dungeonMap = nullptr;
    }
}

// The battle element of the script starts the battle and ends the runner's pass.
TEST(ScriptBattleStart, TheBattleElementStartsTheBattle) {
    BattleEntryRig rig;
    rig.start("");
    GameEvent& e = rig.event();
    ScriptBattle battle;
    ScriptFunc after("after");
    std::vector<std::string> calls;
    e.commandHandler = [&calls](GameEvent&, const ScriptFunc& call) {
        calls.push_back(call.name);
        return false;
    };
    // The battle element comes before a command. runScript must stop after starting the battle, so
    // the handler never records "after", and the limit falls back to 500.
    e.pushFrame(ScriptElements{&battle, &after}, 2, ScriptFrame::kBlock);
    e.runScript(true);
    EXPECT_TRUE(e.inBattle);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(timeWnd.timeLimit, 500);
}

// Steps through the area one 32-pixel cell at a time and lists each blocked cell as column,row.
// Coordinates are divided by 32 with truncation.
std::string blockedCells(const GameEvent& e, const plat::Rect& area) {
    std::string out;
    for (int32_t y = area.top; y < area.bottom; y += 32)
        for (int32_t x = area.left; x < area.right; x += 32)
            if (e.isTileBlocked(x, y))
                out += (out.empty() ? "" : " ") + std::to_string(x / 32) + "," + std::to_string(y / 32);
    return out;
}

// An object at (40,70) sits in column 1, row 2 and blocks columns 0-1 and rows 1-2. One at (10,10)
// would reach column and row -1, which the map's bounds cut off, leaving 0,0. A second object in
// the same cell adds no cells.
TEST(SiegeCells, EachObjectBlocksTheTwoByTwoSquareEndingAtItsCellCutToTheMap) {
    const struct {
        const char* label;
        plat::Rect bounds;
        std::vector<std::pair<int32_t, int32_t>> points;
        bool siege;
        const char* cells; // as column,row
    } cases[] = {
        {"one object", {0, 0, 320, 320}, {{40, 70}}, true, "0,1 1,1 0,2 1,2"},
        {"at the map's first cell", {0, 0, 320, 320}, {{10, 10}}, true, "0,0"},
        {"two objects in one cell", {0, 0, 320, 320}, {{40, 70}, {50, 90}}, true, "0,1 1,1 0,2 1,2"},
        {"at the map's last cell", {0, 0, 320, 320}, {{319, 319}}, true, "8,8 9,8 8,9 9,9"},
        {"without a siege", {0, 0, 320, 320}, {{40, 70}}, false, ""},
        // Negative columns keep their low 16 bits in both the build and the test.
        {"left of the origin", {-96, 0, 320, 320}, {{-40, 40}}, true, "-2,0 -1,0 -2,1 -1,1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        GameEvent e;
        std::vector<std::unique_ptr<Block>> blocks;
        for (const auto& [x, y] : c.points) {
            blocks.push_back(std::make_unique<Block>());
            blocks.back()->anchorX = x;
            blocks.back()->anchorY = y;
            e.addBattleObject(blocks.back().get());
        }
        e.battleBounds = c.bounds;
        e.siegeFlag = c.siege;
        e.buildTileSet();
        // Division truncates: -65 and -33 lie in the columns -2 and -1.
        plat::Rect area = c.bounds;
        // Starting at -65 makes the scan visit x = -65 and -33, which fall in columns -2 and -1.
        if (area.left < 0)
            area.left = -65;
        EXPECT_EQ(blockedCells(e, area), c.cells);
    }
}

// Names the sounds the game state plays.
class BreakablesSoundRecorder : public GameManager {
  public:
    // Each sound's name is appended with a trailing space, so the sequence played can be compared
    // as one string.
    void playSound(std::string_view name, const Chara*) override { sounds += std::string(name) + " "; }
    std::string sounds;
};

// Each breakable is left dead with hp 0, and the breakable list empties while the units stay in
// battleObjects. The sounds are played once per call, not per unit: two units still give "break
// open flag" only once.
TEST(Breakables, EveryOneDiesAtOnceAndOnlyABattleWithSomeToBreakSoundsIt) {
    const struct {
        const char* label;
        int32_t mode;
        size_t count;
        const char* sounds;
    } cases[] = {
        {"in a battle", 2, 2, "break open flag "},
        {"on the world map", 1, 2, ""},
        {"nothing to break", 2, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        BreakablesSoundRecorder manager;
        GameEvent& e = manager.gameEvent;
        e.manager = &manager;
        std::vector<std::unique_ptr<StaticUnit>> units;
        for (size_t i = 0; i < c.count; ++i) {
            units.push_back(std::make_unique<StaticUnit>());
            units.back()->hp = 50;
            e.addBattleObject(units.back().get());
            e.addBreakableUnit(units.back().get());
        }
        e.gameMode = c.mode;
        e.breakAllBreakables();
        for (const auto& unit : units)
            EXPECT_TRUE(unit->dead && unit->hp == 0);
        EXPECT_TRUE(e.breakableUnits.empty());
        EXPECT_EQ(e.battleObjects.size(), c.count);
        EXPECT_EQ(manager.sounds, c.sounds);
        // The units are destroyed at the end of the iteration, so the event must not keep pointers
        // to them.
        e.battleObjects.clear();
    }
}

// The row goes in the high 16 bits and the column in the low 16. For example, (3,2) gives
// 0x00020003, and -1 keeps only its low bits, 0xFFFF.
TEST(SiegeCells, TheKeyPacksTheRowAboveTheColumnsLowBits) {
    EXPECT_EQ(GameEvent::tileKey(3, 2), 0x00020003u);
    EXPECT_EQ(GameEvent::tileKey(-1, 2), 0x0002FFFFu);
    EXPECT_EQ(GameEvent::tileKey(0, -1), 0xFFFF0000u);
}

// In phase 0, side 1 is the player's only when the player defends, and side 0 never is. In other
// phases, sides 0 and 1 follow attacks and defends, but only for a governing player person without
// a power. With a power, without governing, or without a person, neither side is the player's.
TEST(PlayerSide, PhaseZeroKnowsOnlyTheDefenderOtherwiseTheGoverningPersonWithoutPower) {
    const struct {
        const char* label;
        int32_t phase;
        bool attacks, defends;
        bool hasPower, hasPerson, governor;
        bool side0, side1;
    } cases[] = {
        {"phase 0 defends", 0, true, true, false, true, true, false, true},
        {"phase 0 attacks", 0, true, false, false, true, true, false, false},
        {"governing single person", 2, true, false, false, true, true, true, false},
        {"governing single person defends", 2, false, true, false, true, true, false, true},
        {"with a power", 2, true, true, true, true, true, false, false},
        {"not governing", 2, true, true, false, true, false, false, false},
        {"no person", 2, true, true, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto world = gdtest::load("");
        GameEvent& e = world->event;
        e.gameData = world->data.get();
        e.gameCtrl = &world->ctrl;
        world->ctrl.phase = c.phase;
        UnitData person;
        PowerData power;
        person.isGovernor = c.governor;
        world->data->playerPerson = c.hasPerson ? &person : nullptr;
        world->data->playerPower = c.hasPower ? &power : nullptr;
        e.playerAttacks = c.attacks;
        e.playerDefends = c.defends;
        EXPECT_EQ(e.isPlayerSide(0), c.side0);
        EXPECT_EQ(e.isPlayerSide(1), c.side1);
        // The person and the power are locals, so the data's pointers to them are cleared before
        // they die.
        world->data->playerPerson = nullptr;
        world->data->playerPower = nullptr;
    }
}

// Showing a board reads its speaker's place, so the speakers are idle units.
Unit* boardSpeaker(Unit (&speakers)[20], int32_t i) {
    // Returns the address of one of the caller's twenty units, so speaker i is always the same
    // pointer within a test.
    return &speakers[i];
}

// Holds one board's fields so each case can put all sixteen back as they were.
struct SavedBoardState {
    Unit* unit;
    int32_t displayCounter;
    int32_t depth;
    std::string text;
};

// Sixteen boards are filled by speakers 0-15. A board is then chosen in this order: the speaker's
// own board, then an idle one, then the one with the lowest depth. Board 9 has depth 5, against
// 100 + i for the rest, which makes it the one shown earliest.
TEST(SpeechBoards, OwnBoardThenAnIdleOneThenTheOneShownLongestAgo) {
    GameEvent e;
    Unit tokens[20];
    for (int32_t i = 0; i < 16; ++i) {
        e.attachMessageBoard(boardSpeaker(tokens, i), "first");
        EXPECT_EQ(e.msgBoards[i].unit, boardSpeaker(tokens, i));
        // Shown later the higher the index, but board 9 earliest of all.
        e.msgBoards[i].depth = i == 9 ? 5 : 100 + i;
    }
    const struct {
        const char* label;
        int32_t speaker;
        int32_t idleBoard; // -1: none idle
        int32_t board;
    } cases[] = {
        {"the seventeenth speaker takes the board shown earliest", 16, -1, 9},
        {"a speaker still shown keeps its board", 4, -1, 4},
        {"an idle board before the oldest", 17, 12, 12},
        {"a board without a speaker counts as idle", 18, 3, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        SavedBoardState saved[16];
        for (int32_t i = 0; i < 16; ++i) {
            const BattleMsgBoard& b = e.msgBoards[i];
            saved[i] = {b.unit, b.displayCounter, b.depth, b.text};
        }
        // Speaker 17 makes its idle board by setting displayCounter to kNoneValue, and speaker 18
        // by clearing the board's unit.
        if (c.idleBoard >= 0 && c.speaker == 17)
            e.msgBoards[c.idleBoard].displayCounter = kNoneValue;
        if (c.idleBoard >= 0 && c.speaker == 18)
            e.msgBoards[c.idleBoard].unit = nullptr;
        e.attachMessageBoard(boardSpeaker(tokens, c.speaker), "again");
        // Only the board that received "again" is checked, since every other board still reads
        // "first".
        for (int32_t i = 0; i < 16; ++i) {
            if (e.msgBoards[i].text == "again") {
                EXPECT_EQ(i, c.board);
            }
        }
        EXPECT_EQ(e.msgBoards[c.board].unit, boardSpeaker(tokens, c.speaker));
        for (int32_t i = 0; i < 16; ++i) {
            BattleMsgBoard& b = e.msgBoards[i];
            b.unit = saved[i].unit;
            b.displayCounter = saved[i].displayCounter;
            b.depth = saved[i].depth;
            b.text = saved[i].text;
        }
    }
    // Equal keys: the lowest index.
    for (BattleMsgBoard& board : e.msgBoards)
        board.depth = 7;
    // Once every depth equals 7 and no board is idle or the speaker's own, the lowest index wins,
    // so board 0 is taken.
    e.attachMessageBoard(boardSpeaker(tokens, 19), "tie");
    EXPECT_EQ(e.msgBoards[0].unit, boardSpeaker(tokens, 19));
}

TEST(BattlePresentation, ZoomOutCaptionZoomIn) {
    BattleEntryRig rig;
    rig.start("");
    GameEvent& e = rig.event();
    ScriptFunc pb1("pb1"), pb2("pb2"), pb3("pb3");
    // The mini-map window is global. It is built for pb1 to open, then closed and rebuilt empty,
    // so later tests find it as before.
    miniMapWnd.build(&rig.manager().gameWindow, e.player, 40, 40, Rect{0, 0, 1280, 1280});
    EXPECT_TRUE(interpretCommand1(e, pb1));
    EXPECT_TRUE(miniMapWnd.isOpen(false));
    miniMapWnd.close(false);
    miniMapWnd.build(nullptr, nullptr, 0, 0, Rect{});
    EXPECT_EQ(e.player->zoomTarget, 200);
    // pb2 starts a caption that is followed by another caption. pb1 and pb3 set the player's
    // zoomTarget to 200 and to 50. Each of the three commands returns true.
    EXPECT_TRUE(interpretCommand1(e, pb2));
    EXPECT_EQ(rig.sheets(), "caption>caption");
    EXPECT_TRUE(interpretCommand1(e, pb3));
    EXPECT_EQ(e.player->zoomTarget, 50);
}

} // namespace
