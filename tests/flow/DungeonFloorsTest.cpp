// Dungeon floors in the game state: entering a floor (the battle record, the party, the acted
// mark, a floor that cannot be made, nobody to explore with), the floor change (the cleared count,
// the next or the last floor, a failed floor, dead party members), and a battle rule's endBattle
// on a floor.
#include "base/Globals.h"
#include "flow/CommandWorld.h"
#include "flow/DialogWnd.h"
#include "flow/GameEvent.h"
#include "gamedata/GameData.h"
#include "gamedata/PowerData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "platform/Session.h"
#include "worldui/DungeonWnd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Three dungeons: cave, with a home entry and a limit of 40 that the floor record shows as its
// time limit; rubble, whose floors setupDungeonFloor is expected to refuse; and cut, whose first
// floor can be entered but whose second cannot, so clearing the first ends the visit.
const char* const kDungeonWorld = R"(
unit u_hero {
 name = Hero
 class = c_fighter
}
unit u_sage {
 name = Sage
 class = c_fighter
}
class c_fighter {
 name = Fighter
}
class c_sold {
 name = Soldier
}
spot s_home {
 name = Home
}
dungeon cave {
 name = 洞窟
 max = 3
 home = 12, 12, 2
 limit = 40
}
dungeon rubble {
 name = 瓦礫
 max = 2
 ray = 1, 0, 0, 0
}
dungeon cut {
 name = 断層
 max = 3
 home = 12, 12, 2
 ray@2 = 1, 0, 0, 0
}
)";

// The dialog queue is a global; clearing it on construction and destruction keeps one case's
// notices out of the next case's dialogs() check.
struct DungeonWorld : cmdtest::CommandWorld {
    DungeonWorld() : CommandWorld(kDungeonWorld) {
        gdtest::buildRecords(data(), {"s_home"}, {});
        dialogWnd.queue.clear();
    }
    ~DungeonWorld() { dialogWnd.queue.clear(); }
    DungeonWorld(const DungeonWorld&) = delete;
    DungeonWorld& operator=(const DungeonWorld&) = delete;

    // Creates the person from a unit or class tag (c_sold is a class), renames it to id and lists
    // it in s_home, so the floor change's removal from that spot can be checked.
    UnitData& person(const std::string& tag, const std::string& id) {
        UnitData* p = data().createPerson(tag, false, false);
        data().renamePerson(*p, id);
        data().findSpot("s_home")->members.insert(id);
        return *p;
    }
    // The played person, leading a troop or not.
    UnitData& hero(bool leader) {
        UnitData& p = person("u_hero", "u_hero");
        p.isLeader = leader;
        p.isTalent = true;
        data().playerPerson = &p;
        return p;
    }
    std::vector<std::string> dialogs() const {
        std::vector<std::string> texts;
        for (const DialogEntry& entry : dialogWnd.queue)
            texts.push_back(entry.text);
        return texts;
    }
};

// Entering a floor rewrites the battle record: map name, cleared flag and attack flag are cleared,
// the player defends, both sides are the neutral power and the battle spot belongs to this game
// data. The troop is marked as having acted except in debug mode.
TEST(DungeonFloors, EnteringAFloorSetsTheBattleRecordForIt) {
    cmdtest::CommandModeGuard guard;
    const struct {
        bool debug;
        bool leader;
        bool acted;
        std::vector<std::string> party;
    } cases[] = {
        {false, true, true, {"u_hero"}},
        {true, true, false, {"u_hero"}},
        // A person alone, without the leader flag, is a party of one, not an empty floor.
        {false, false, true, {"u_hero"}},
    };
    for (const auto& c : cases) {
        DungeonWorld w;
        GameEvent& e = w.event();
        UnitData& hero = w.hero(c.leader);
        debugMode = c.debug;
        // Stale values set first, so the checks below show that entering the floor overwrote them.
        e.battleMapName = "old";
        e.playerAttacks = true;
        e.floorCleared = true;
        // ASSERT rather than EXPECT: every check after it reads the floor this call made.
        ASSERT_TRUE(e.setupDungeonFloor("cave", 1));
        EXPECT_EQ(hero.troopHasActed(), c.acted) << c.debug;
        EXPECT_EQ(e.dungeonParty, c.party);
        // The event's dungeonMap points at its own floor map member.
        ASSERT_EQ(e.dungeonMap, &e.dungeonFloorMap);
        ASSERT_GE(e.dungeonFloorMap.size(), 2u);
        EXPECT_EQ(e.dungeonFloorMap[0], 24);
        EXPECT_EQ(e.currentDungeonFloor.tag, "cave");
        EXPECT_EQ(e.currentDungeonFloor.floorIndex, 1);
        EXPECT_EQ(e.currentDungeonFloor.timeLimit, 40);
        EXPECT_TRUE(e.battleMapName.empty());
        EXPECT_FALSE(e.floorCleared || e.playerAttacks);
        EXPECT_TRUE(e.playerDefends);
        ASSERT_NE(e.battleSpot, nullptr);
        EXPECT_EQ(e.battleSpot->gameData, &w.data());
        EXPECT_EQ(e.attackingPower, &w.data().neutralPower);
        EXPECT_EQ(e.defendingPower, &w.data().neutralPower);
    }
}

TEST(DungeonFloors, AFloorThatCannotBeMadeChangesNothing) {
    cmdtest::CommandModeGuard guard;
    debugMode = false;
    DungeonWorld w;
    GameEvent& e = w.event();
    UnitData& hero = w.hero(true);
    // A refused floor leaves dungeonMap null and does not mark the troop as acted.
    EXPECT_FALSE(e.setupDungeonFloor("rubble", 0));
    EXPECT_EQ(e.dungeonMap, nullptr);
    EXPECT_FALSE(hero.troopHasActed());

    // A floor being played stays the one played.
    ASSERT_TRUE(e.setupDungeonFloor("cave", 0));
    // A copy of the floor bytes, to show that a later refusal does not overwrite the floor being
    // played.
    const DungeonFloorMap bytes = e.dungeonFloorMap;
    EXPECT_FALSE(e.setupDungeonFloor("rubble", 1));
    EXPECT_EQ(e.currentDungeonFloor.tag, "cave");
    EXPECT_EQ(e.dungeonFloorMap, bytes);
}

TEST(DungeonFloors, WithNoPlayedPersonNothingIsEnteredAndANoticeSaysWhy) {
    cmdtest::CommandModeGuard guard;
    debugMode = false;
    DungeonWorld w;
    GameEvent& e = w.event();
    e.battleMapName = "old";
    // hero() was never called, so there is no played person: the call fails before touching the
    // battle record and queues one single-button notice instead.
    EXPECT_FALSE(e.setupDungeonFloor("cave", 0));
    EXPECT_EQ(e.dungeonMap, nullptr);
    EXPECT_TRUE(e.dungeonParty.empty());
    EXPECT_EQ(e.battleMapName, "old");
    ASSERT_EQ(dialogWnd.queue.size(), 1u);
    EXPECT_EQ(dialogWnd.queue.front().text, DungeonWnd::kNoExplorerText);
    EXPECT_EQ(dialogWnd.queue.front().buttons, 1);
}

// The scenario's ordinary battle rules run on a floor too: their endBattle must not end it with
// the battle's captions, rewards and save. Off a floor, even on the world map after one, it acts.
TEST(DungeonFloors, EndBattleIsIgnoredOnAFloorOnly) {
    cmdtest::CommandModeGuard guard;
    // The session is switched to headless for these runs and set back to the saved options after
    // the loop.
    const plat::SessionOptions saved = plat::session();
    plat::SessionOptions headless = saved;
    headless.headless = true;
    plat::setSession(headless);
    // Only a floor in battle mode (gameMode 2 with dungeonMap set) makes endBattle do nothing, and
    // debug mode then writes a note naming endBattle to stderr; a nulled dungeonMap or world-map
    // mode 1 lets it end the battle. Money is checked unchanged in every case.
    const struct {
        const char* note;
        bool debug;
        bool floor;
        int32_t gameMode;
        const char* line;
        bool ends;
        bool told;
    } cases[] = {
        {"a won battle's rule on a floor", false, true, 2, "endBattle(0)", false, false},
        {"a lost one, debugging", true, true, 2, "endBattle(1)", false, true},
        {"a battle", true, false, 2, "endBattle(3)", true, false},
        {"the world map after a floor", false, true, 1, "endBattle(3)", true, false},
    };
    for (const auto& c : cases) {
        DungeonWorld w;
        GameEvent& e = w.event();
        w.hero(false);
        debugMode = c.debug;
        ASSERT_TRUE(e.setupDungeonFloor("cave", 0));
        // Nulling dungeonMap alone makes the event look off a floor, though the floor record from
        // setupDungeonFloor stays.
        if (!c.floor)
            e.dungeonMap = nullptr;
        w.data().setVariableInt("money", 100, true);
        e.gameMode = c.gameMode;
        e.inBattle = true;
        // stderr is captured around the run so the debug note can be looked for.
        testing::internal::CaptureStderr();
        EXPECT_EQ(w.run(c.line, c.gameMode), "") << c.note;
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_EQ(e.inBattle, !c.ends) << c.note;
        EXPECT_EQ(w.number("money"), 100) << c.note;
        EXPECT_EQ(told.find("endBattle") != std::string::npos, c.told) << c.note << told;
    }
    plat::setSession(saved);
}

// On a cleared floor the count in @dun_<tag> becomes the larger of its old value and the floor
// index plus one: floor 0 from 0 gives 1, floor 1 from 5 stays 5, floor 2 from 1 gives 3. The
// floor index moves on unless it was the last (index 2 of max 3) or the next cannot be made; a
// failure keeps both count and index.
TEST(DungeonFloors, TheFloorChangeCountsClearedFloorsAndGoesOnOrHome) {
    const struct {
        const char* dungeon;
        int32_t floor;
        int32_t clearedBefore;
        bool cleared;
        int32_t clearedAfter;
        int32_t floorAfter;
        std::vector<std::string> dialogs;
    } cases[] = {
        {"cave", 0, 0, true, 1, 1, {"次のフロアへ進みます"}},
        // The count never goes down.
        {"cave", 1, 5, true, 5, 2, {"次のフロアへ進みます"}},
        {"cave", 2, 1, true, 3, 2, {"洞窟の全フロアを踏破しました$帰還します"}},
        {"cave", 1, 1, false, 1, 1, {"探索に失敗しました$洞窟から脱出します"}},
        // The second floor cannot be made: the first is counted and the visit fails.
        {"cut", 0, 0, true, 1, 0, {"探索に失敗しました$断層から脱出します"}},
    };
    for (const auto& c : cases) {
        DungeonWorld w;
        GameEvent& e = w.event();
        w.hero(true);
        ASSERT_TRUE(e.setupDungeonFloor(c.dungeon, c.floor));
        // The cleared count lives in a script variable named after the dungeon's tag.
        w.data().setVariableInt(std::string("@dun_") + c.dungeon, c.clearedBefore, true);
        e.inBattle = true;
        e.gameMode = 2;
        // Whatever the outcome, the change ends the battle, as inBattle being false afterwards
        // shows.
        e.changeDungeonFloor(c.cleared);
        EXPECT_FALSE(e.inBattle);
        EXPECT_EQ(w.number(std::string("@dun_") + c.dungeon), c.clearedAfter) << c.dungeon << c.floor;
        EXPECT_EQ(e.currentDungeonFloor.floorIndex, c.floorAfter) << c.dungeon << c.floor;
        EXPECT_EQ(w.dialogs(), c.dialogs) << c.dungeon << c.floor;
        for (const DialogEntry& entry : dialogWnd.queue) {
            EXPECT_EQ(entry.frames, 500);
            EXPECT_EQ(entry.sound, "army");
        }
    }
}

// On a failed change, dead members leave the hero's troop and are removed from the game and from
// s_home, plain soldier and talent alike, while the living soldier stays in both.
TEST(DungeonFloors, DeadMembersLeaveTheirLeaderAndMeetTheirFate) {
    DungeonWorld w;
    GameEvent& e = w.event();
    UnitData& hero = w.hero(true);
    UnitData& fallen = w.person("c_sold", "g_fallen");
    UnitData& sage = w.person("u_sage", "u_sage");
    w.person("c_sold", "g_alive");
    sage.isTalent = true;
    // g_fallen is a plain member and u_sage a talent; only g_alive lives.
    fallen.isDead = sage.isDead = true;
    hero.troopMembers = {"g_fallen", "u_sage", "g_alive"};
    ASSERT_TRUE(e.setupDungeonFloor("cave", 0));
    // Mode 2 is off the world map, where deaths are written to the notice log.
    e.gameMode = 2;
    e.changeDungeonFloor(false);

    EXPECT_EQ(gdtest::joined(hero.troopMembers), "g_alive");
    EXPECT_EQ(w.data().findPerson("g_fallen"), nullptr);
    EXPECT_EQ(w.data().findPerson("u_sage"), nullptr);
    const SpotData& home = *w.data().findSpot("s_home");
    EXPECT_EQ(home.members.count("g_fallen") + home.members.count("u_sage"), 0u);
    EXPECT_EQ(home.members.count("g_alive"), 1u);
    // Off the world map a talent's death is told in the notice log; a plain member goes silently.
    ASSERT_EQ(e.noticeLog.size(), 4u);
    EXPECT_NE(e.noticeLog[0].find("が死亡しました"), std::string::npos);
}

} // namespace
