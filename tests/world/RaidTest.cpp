// Raids: when a computer power may raid at all, which targets it spares, the strength test under
// the random factor, the troops it may gather, and that a battle spends them.
#include "WarMapHarness.h"
#include "flow/GameEvent.h"
#include "gamedata/ContextSettings.h"
#include "platform/Sys.h"
#include "scriptlang/NoneValue.h"
#include "world/GameCtrl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct RaidWorldSetup {
    int32_t kosen = 50;
    int32_t targetValue = 100;
    const char* home = "a1";
};

// Red's a1 (two guards) and a2 (one) face blue's t1; a2 also faces t2. Red's master sits in a3,
// away from the front.
std::string raidWorld(const RaidWorldSetup& setup) {
    return "unit rd_lord\n{\n\ttalent = on\n\tkosen = " + std::to_string(setup.kosen) +
           "\n}\n"
           "unit rd_guard\n{\n\tvalue = 1000\n}\n"
           "unit rd_page\n{\n}\n"
           "power rd_red\n{\n\tmaster = rd_lord\n\tmember = a1, a2, a3\n\thome = " +
           setup.home +
           "\n}\n"
           "power rd_blue\n{\n\tmember = t1, t2\n}\n"
           "spot a1\n{\n\tmember = rd_guard, rd_guard\n}\n"
           "spot a2\n{\n\tmember = rd_guard\n}\n"
           "spot a3\n{\n\tmember = rd_lord\n}\n"
           "spot t1\n{\n\tvalue = " +
           std::to_string(setup.targetValue) +
           "\n}\n"
           "spot t2\n{\n\tvalue = 100\n}\n";
}

// Red's phase of turn 3, with t1 as its only target and blue below the raid value.
warharness::WarMap makeRaidMap(const RaidWorldSetup& setup = RaidWorldSetup()) {
    warharness::WarMap map(raidWorld(setup),
                           {{"a1", 0, 0}, {"a2", 0, 100}, {"a3", -100, 0}, {"t1", 100, 0}, {"t2", 100, 100}},
                           {"rd_red", "rd_blue"});
    map.link("a1", "t1");
    map.link("a2", "t1");
    map.link("a2", "t2");
    map.phaseOf("rd_red", 3);
    GameCtrl& ctrl = map.ctrl();
    ctrl.raidValue = 60;
    ctrl.targetList = {"t1"};
    ctrl.aiStage = 0;
    map.data().setFriendship(map.power("rd_red"), map.power("rd_blue"), 50);
    return map;
}

int32_t raidBattles(warharness::WarMap& map) {
    return map.world->event.battlePreparations;
}

// Every guard of red ready again and the raid step back at t1.
void readyRaidAgain(warharness::WarMap& map) {
    for (const char* name : {"a1", "a2"})
        for (UnitData* leader : map.leaders(name))
            leader->actionTurn = -1;
    map.ctrl().aiStage = 0;
}

// Raid steps on one run of draws.
int32_t raidsOverDraws(warharness::WarMap& map, int32_t steps) {
    const int32_t before = raidBattles(map);
    plat::srand15(1);
    for (int32_t i = 0; i < steps; ++i) {
        readyRaidAgain(map);
        map.ctrl().tryRaid();
    }
    return raidBattles(map) - before;
}

TEST(Raid, WhenAndWhomAPowerRaids) {
    const struct {
        const char* note;
        int32_t turn;
        int32_t fix;
        const char* home;
        int32_t peaceUntil; // the last turn of a friendly peace with blue; kNoneValue for none
        int32_t friendship;
        bool bluePlayed;
        bool battle;
    } cases[] = {
        {"an ordinary raid", 3, 0, "a1", kNoneValue, 50, false, true},
        {"no raid in the first turn", 0, 0, "a1", kNoneValue, 50, false, false},
        {"fix on never raids", 3, 1, "t1", kNoneValue, 50, false, false},
        {"fix home raids its home spots", 3, 2, "t1", kNoneValue, 50, false, true},
        {"fix home spares the others", 3, 2, "a1", kNoneValue, 50, false, false},
        {"a friendly peace holds", 3, 0, "a1", 3, 50, false, false},
        {"a friendly peace has ended", 3, 0, "a1", 2, 50, false, true},
        {"friendship at the raid value", 3, 0, "a1", kNoneValue, 60, false, false},
        {"friendship just below it", 3, 0, "a1", kNoneValue, 59, false, true},
        {"the player's power at any friendship", 3, 0, "a1", kNoneValue, 79, true, true},
    };
    for (const auto& c : cases) {
        RaidWorldSetup setup;
        setup.home = c.home;
        auto map = makeRaidMap(setup);
        GameData& data = map.data();
        PowerData& red = map.power("rd_red");
        PowerData& blue = map.power("rd_blue");
        map.ctrl().turn = c.turn;
        red.fix = c.fix;
        if (c.peaceUntil != kNoneValue)
            red.peaceUntil["rd_blue"] = c.peaceUntil;
        data.setFriendship(red, blue, c.friendship);
        if (c.bluePlayed) {
            blue.playerControlled = true;
            data.playerPower = &blue;
        }
        EXPECT_EQ(map.ctrl().tryRaid(), c.battle) << c.note;
        EXPECT_EQ(raidBattles(map), c.battle ? 1 : 0) << c.note;
        if (!c.battle) {
            EXPECT_EQ(map.ctrl().aiStage, kNoneValue) << c.note;
        }
        data.playerPower = nullptr;
    }
}

TEST(Raid, AlliesAndTrucesAreNeverRaided) {
    const struct {
        const char* note;
        bool league;
        bool truceToBlue;
        bool truceFromBlue;
        int32_t battles;
    } cases[] = {
        {"at war", false, false, false, 1},
        {"allied", true, false, false, 0},
        {"truce promised to blue", false, true, false, 0},
        {"truce promised by blue binds blue only", false, false, true, 1},
    };
    for (const auto& c : cases) {
        auto map = makeRaidMap();
        GameData& data = map.data();
        PowerData& red = map.power("rd_red");
        PowerData& blue = map.power("rd_blue");
        if (c.league)
            data.setLeague(red, blue, 9);
        if (c.truceToBlue)
            data.setTruce(red, blue, 9);
        if (c.truceFromBlue)
            data.setTruce(blue, red, 9);
        GameCtrl& ctrl = map.ctrl();
        ctrl.chooseWarTargets();
        ctrl.aiStage = 0;
        for (int frame = 0; frame < 4 && ctrl.aiStage != kNoneValue; ++frame)
            ctrl.tryRaid();
        EXPECT_EQ(raidBattles(map), c.battles) << c.note;
    }
}

TEST(Raid, ABestFriendIsSparedByChance) {
    const struct {
        int32_t kosen;
        int32_t friendship;
        int32_t fewest; // raids of 1000
        int32_t most;
    } cases[] = {
        {25, 100, 0, 0},                  // spared at trunc(100 x 1.0 + 0.5) = 100 percent
        {100, 80, 750, 850},              // spared at 20 percent
        {50, 80, 1000 - 630, 1000 - 570}, // spared at trunc(75 x 0.8 + 0.5) = 60 percent
        {100, 79, 1000, 1000},            // below "diplo_bestfriend": never spared
    };
    for (const auto& c : cases) {
        RaidWorldSetup setup;
        setup.kosen = c.kosen;
        auto map = makeRaidMap(setup);
        map.ctrl().raidValue = 200;
        map.data().setFriendship(map.power("rd_red"), map.power("rd_blue"), c.friendship);
        const int32_t raids = raidsOverDraws(map, 1000);
        EXPECT_GE(raids, c.fewest) << c.kosen << " " << c.friendship;
        EXPECT_LE(raids, c.most) << c.kosen << " " << c.friendship;
    }
}

// The three guards' strength S against a defence of t1's value alone: with the default factor in
// [0.25, 1.25) a defence of S / 4 always falls and one above 1.25 S never does.
TEST(Raid, StrengthUnderTheRandomFactor) {
    auto probe = makeRaidMap();
    int64_t strength = 0;
    for (const char* name : {"a1", "a2"})
        for (UnitData* leader : probe.leaders(name))
            strength += leader->computeTroopStrength();
    ASSERT_GT(strength, 100);
    const struct {
        int64_t defence;
        int32_t fewest;
        int32_t most;
    } cases[] = {
        {strength / 4, 500, 500},
        {strength * 5 / 4 + 1, 0, 0},
        {strength * 3 / 4, 200, 300}, // about half the factors reach 0.75
    };
    for (const auto& c : cases) {
        RaidWorldSetup setup;
        setup.targetValue = static_cast<int32_t>(c.defence);
        auto map = makeRaidMap(setup);
        const int32_t raids = raidsOverDraws(map, 500);
        EXPECT_GE(raids, c.fewest) << c.defence;
        EXPECT_LE(raids, c.most) << c.defence;
    }
}

TEST(Raid, TroopsGatheredAndSpent) {
    const struct {
        const char* note;
        int32_t targetValue;
        int32_t warCapacity;
        const char* reservedFor; // a1 and a2 kept for this target; none when null
        bool battle;
        int32_t spent;
    } cases[] = {
        {"all three guards", 100, 16, nullptr, true, 3},
        {"the war capacity", 100, 2, nullptr, true, 2},
        {"an empty worthless target takes one troop untested", 0, 16, nullptr, true, 1},
        {"sources kept for the same target", 100, 16, "t1", true, 3},
        {"sources kept for another target give nothing", 100, 16, "t2", false, 0},
    };
    for (const auto& c : cases) {
        RaidWorldSetup setup;
        setup.targetValue = c.targetValue;
        auto map = makeRaidMap(setup);
        map.data().warCapacity = c.warCapacity;
        if (c.reservedFor) {
            for (const char* name : {"a1", "a2"})
                map.spot(name).reservedTarget = &map.spot(c.reservedFor);
        }
        // One fixed draw: the factor near its least, which the gathered guards still pass.
        plat::srand15(1);
        EXPECT_EQ(map.ctrl().tryRaid(), c.battle) << c.note;
        int32_t spent = 0;
        for (const char* name : {"a1", "a2"})
            for (UnitData* leader : map.leaders(name))
                spent += leader->hasActedThisTurn() ? 1 : 0;
        EXPECT_EQ(spent, c.spent) << c.note;
        // A target given up moves the raid step on; the list is then used up on the next call.
        EXPECT_EQ(map.ctrl().aiStage, 1) << c.note;
    }
}

TEST(Raid, NoSecondRaidOnATargetAfterItsBattle) {
    auto map = makeRaidMap();
    GameCtrl& ctrl = map.ctrl();
    ctrl.chooseWarTargets();
    ctrl.aiStage = 0;
    ASSERT_TRUE(ctrl.tryRaid());
    // Back from the battle the power plans again from its first target.
    ctrl.chooseWarTargets();
    ctrl.aiStage = 0;
    for (int frame = 0; frame < 4 && ctrl.aiStage != kNoneValue; ++frame)
        EXPECT_FALSE(ctrl.tryRaid());
    EXPECT_EQ(raidBattles(map), 1);
    EXPECT_EQ(ctrl.aiStage, kNoneValue);
}

} // namespace

namespace {

// One of a1's guards is the person the player plays, without a power.
UnitData& playRaidGuard(warharness::WarMap& map) {
    UnitData& guard = *map.leaders("a1").front();
    guard.isPlayerPerson = true;
    map.data().playerPerson = &guard;
    map.data().playerPower = nullptr;
    return guard;
}

TEST(Raid, APlayedPersonAmongThePowersTroopsMakesEveryTargetWorthIt) {
    const struct {
        const char* note;
        int32_t kosen;
        int32_t friendship;
        bool peace;
        const char* home; // with fix "home"; none for no fix
        bool battle;
    } cases[] = {
        {"friendship at the raid value", 50, 60, false, nullptr, true},
        {"a best friend is not spared", 100, 100, false, nullptr, true}, // the first draw would spare it
        {"a friendly peace does not hold", 50, 60, true, nullptr, true},
        {"fix home still spares the others", 50, 60, false, "a1", false},
        {"fix home raids its home spots", 50, 60, false, "t1", true},
    };
    for (const auto& c : cases) {
        RaidWorldSetup setup;
        setup.kosen = c.kosen;
        if (c.home)
            setup.home = c.home;
        auto map = makeRaidMap(setup);
        playRaidGuard(map);
        PowerData& red = map.power("rd_red");
        map.data().setFriendship(red, map.power("rd_blue"), c.friendship);
        if (c.peace)
            red.peaceUntil["rd_blue"] = 5;
        if (c.home)
            red.fix = 2;
        plat::srand15(1);
        EXPECT_EQ(map.ctrl().tryRaid(), c.battle) << c.note;
        map.data().playerPerson = nullptr;
    }
}

TEST(Raid, AnEmptyTargetIsNeverRaidedByThePlayedPerson) {
    RaidWorldSetup setup;
    setup.targetValue = 0;
    auto map = makeRaidMap(setup);
    map.data().warCapacity = 1;
    UnitData& played = playRaidGuard(map);
    ASSERT_TRUE(map.ctrl().tryRaid());
    EXPECT_FALSE(played.hasActedThisTurn());
    int32_t spent = 0;
    for (const char* name : {"a1", "a2"})
        for (UnitData* leader : map.leaders(name))
            spent += leader->hasActedThisTurn() ? 1 : 0;
    EXPECT_EQ(spent, 1);
    map.data().playerPerson = nullptr;
}

// The played person stands in a3, in a1's zone; a1 and a2 face t1.
TEST(Raid, ThePlayedPersonJoinsFromTheSourcesZone) {
    const struct {
        bool zones;
        bool joinedByOwnLand;
        bool joins;
    } cases[] = {
        {true, true, true},
        {true, false, false}, // a3 cannot be reached through red's spots
        {false, true, false},
    };
    const bool zonesWereOff = zonesOff;
    for (const auto& c : cases) {
        auto map = makeRaidMap();
        UnitData& played = *map.leaders("a2").front();
        map.spot("a2").removeTroop(played, false);
        map.spot("a3").addTroop(played);
        played.isPlayerPerson = true;
        map.data().playerPerson = &played;
        if (c.joinedByOwnLand)
            map.link("a1", "a3");
        map.data().zones = {{"a1", "a3"}};
        zonesOff = !c.zones;
        plat::srand15(1);
        EXPECT_TRUE(map.ctrl().tryRaid());
        EXPECT_EQ(played.hasActedThisTurn(), c.joins) << c.zones << c.joinedByOwnLand;
        // Joined, its own troop attacks under the player; left out, it only watches.
        const GameEvent& e = map.world->event;
        EXPECT_EQ(e.personTroopLeader, c.joins ? played.id : std::string()) << c.zones << c.joinedByOwnLand;
        EXPECT_EQ(e.playerAttacks, c.joins) << c.zones << c.joinedByOwnLand;
        map.data().playerPerson = nullptr;
    }
    zonesOff = zonesWereOff;
}

// A person played alone serving blue at t1: red's raid on t1 is fought by its own troop, defending.
TEST(Raid, ARaidOnThePlayedPersonsSpotIsItsOwnBattle) {
    auto map = makeRaidMap();
    UnitData* page = map.data().createPerson("rd_page", false, false);
    page->isLeader = true;
    map.spot("t1").addTroop(*page);
    map.data().setPlayerPerson(*page);
    plat::srand15(1);
    ASSERT_TRUE(map.ctrl().tryRaid());
    const GameEvent& e = map.world->event;
    EXPECT_EQ(e.personTroopLeader, page->id);
    EXPECT_FALSE(e.playerAttacks);
    EXPECT_TRUE(e.playerDefends);
    map.data().playerPerson = nullptr;
}

} // namespace
