// War targets: worth by nearness, the attack score by the owner's attitude, owners spared by
// alliance or truce, the force needed and the cut into secondary targets, bridge targets, and the
// sources that face each target.
#include "world/WarTargets.h"

#include "WarMapHarness.h"
#include "scriptlang/NoneValue.h"
#include "world/GameCtrl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Red r1 and r2 face blue b1..b3 and green g1 along the x axis; r3 lies behind r1.
const char* const kWarTargetsWorld = R"(
unit wt_guard
{
	value = 100
}
power wt_red
{
	member = r1, r2, r3
}
power wt_blue
{
	member = b1, b2, b3
}
power wt_green
{
	member = g1
}
spot r1
{
	member = wt_guard, wt_guard
}
spot r2
{
	member = wt_guard
}
spot r3
{
	member = wt_guard
}
spot b1
{
	gain = 100
}
spot b2
{
	gain = 100
}
spot b3
{
	gain = 100
}
spot g1
{
	gain = 10
	castle = 9
}
)";

warharness::WarMap makeWarTargetsMap(const std::string& context = std::string()) {
    return warharness::WarMap("context\n{\n" + context + "}\n" + kWarTargetsWorld,
                              {{"r1", 0, 0},
                               {"r2", 0, 100},
                               {"r3", -100, 0},
                               {"b1", 100, 0},
                               {"b2", 200, 0},
                               {"b3", 300, 0},
                               {"g1", 100, 100}},
                              {"wt_red", "wt_blue", "wt_green"});
}

std::string scoredNames(const std::vector<SpotData*>& spots) {
    std::string out;
    for (const SpotData* s : spots)
        out += (out.empty() ? "" : " ") + s->id + ":" + std::to_string(s->score);
    return out;
}

std::string targetNames(const GameCtrl& ctrl) {
    std::vector<std::string> names = ctrl.targetList;
    std::sort(names.begin(), names.end());
    return gdtest::joined(names);
}

TEST(WarTargets, WorthWeighedByNearness) {
    auto map = makeWarTargetsMap();
    const plat::Point home{0, 0};
    const plat::Point none{kNoneValue, kNoneValue};
    const struct {
        plat::Point home;
        double wayCoe;
        const char* expected;
    } cases[] = {
        {home, 0.5, "b1:200 b2:150 b3:100"},
        {home, 1.0, "b1:300 b2:200 b3:100"},
        {home, 0.0, "b3:100 b2:100 b1:100"}, // farthest first as the distances left them
        {none, 0.5, "b2:100 b3:100 b1:100"}, // no home point: worth alone
    };
    for (const auto& c : cases) {
        std::vector<SpotData*> targets{&map.spot("b2"), &map.spot("b3"), &map.spot("b1")};
        scoreTargetsByNearness(targets, c.home, c.wayCoe);
        EXPECT_EQ(scoredNames(targets), c.expected) << c.wayCoe;
    }
    // gain 10 + castle 9 / 2 is 14; a worth below 10 counts 10.
    std::vector<SpotData*> poor{&map.spot("g1")};
    scoreTargetsByNearness(poor, none, 0.5);
    EXPECT_EQ(poor.front()->score, 14);
    map.spot("g1").gain = 0;
    scoreTargetsByNearness(poor, none, 0.5);
    EXPECT_EQ(poor.front()->score, 10);
}

TEST(WarTargets, AttackScoreByTheOwnersAttitude) {
    const struct {
        const char* note;
        int32_t attitude;
        int32_t force;
        int64_t largest;
        int32_t friendship;
        int64_t position;
        int64_t count;
        int32_t expected;
    } cases[] = {
        // One target: rank 1000, share 1000, weakness 0.
        {"alone, ambitious owner", 0, 1000, 1000, 100, 0, 1, 1000},
        {"alone, bold owner", 1, 1000, 1000, 100, 0, 1, 1000},
        {"alone, cautious owner", 2, 1000, 1000, 100, 0, 1, 3000},
        {"alone, timid owner", 3, 1000, 1000, 100, 0, 1, 3000},
        {"any other attitude weighs as timid", 7, 1000, 1000, 100, 0, 1, 3000},
        // Second of four, half the largest force, friendship 40: C 750, A 500, D 500, B 600.
        {"weak target, ambitious owner", 0, 1000, 2000, 40, 1, 4, 2350},
        {"weak target, bold owner", 1, 1000, 2000, 40, 1, 4, 1850},
        {"weak target, cautious owner", 2, 1000, 2000, 40, 1, 4, 3200},
        {"weak target, timid owner", 3, 1000, 2000, 40, 1, 4, 2600},
        // No force needed anywhere: neither share nor weakness.
        {"largest force 0", 2, 0, 0, 50, 1, 2, 2000},
        {"largest force 0, ambitious owner", 0, 0, 0, 50, 1, 2, 1000},
        {"friendship none counts as 0", 1, 1000, 1000, kNoneValue, 0, 1, 2000},
        {"friendship above 100 counts as 100", 1, 1000, 1000, 150, 0, 1, 1000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(attackScore(c.attitude, c.force, c.largest, c.friendship, c.position, c.count), c.expected)
            << c.note;
}

TEST(WarTargets, AlliesAndPromisedTrucesAreNoTargets) {
    const struct {
        const char* note;
        int32_t leagueEnd;  // of red and blue; kNoneValue for none
        bool truceToBlue;   // red promised blue a truce
        bool truceFromBlue; // blue promised red one
        const char* expected;
    } cases[] = {
        {"at war with both", kNoneValue, false, false, "b1, g1"},
        {"alliance runs", 8, false, false, "g1"},
        {"alliance without end", -1, false, false, "g1"},
        {"alliance ended this turn", 5, false, false, "b1, g1"},
        {"truce promised to blue", kNoneValue, true, false, "g1"},
        {"truce promised by blue", kNoneValue, false, true, "b1, g1"},
    };
    for (const auto& c : cases) {
        auto map = makeWarTargetsMap();
        map.link("r1", "b1");
        map.link("r2", "g1");
        map.phaseOf("wt_red", 5);
        GameData& data = map.data();
        if (c.leagueEnd != kNoneValue)
            data.setLeague(map.power("wt_red"), map.power("wt_blue"), c.leagueEnd);
        if (c.truceToBlue)
            data.setTruce(map.power("wt_red"), map.power("wt_blue"), 7);
        if (c.truceFromBlue)
            data.setTruce(map.power("wt_blue"), map.power("wt_red"), 7);
        map.ctrl().chooseWarTargets();
        EXPECT_EQ(targetNames(map.ctrl()), c.expected) << c.note;
        EXPECT_EQ(map.ctrl().moveList.size(), map.ctrl().targetList.size()) << c.note;
    }
    // Nothing to attack: no sources either.
    auto map = makeWarTargetsMap();
    map.link("r1", "b1");
    map.phaseOf("wt_red", 5);
    map.data().setLeague(map.power("wt_red"), map.power("wt_blue"), -1);
    map.ctrl().chooseWarTargets();
    EXPECT_TRUE(map.ctrl().targetList.empty());
    EXPECT_TRUE(map.ctrl().moveList.empty());
}

// b1 is worth more and its owner hates red; g1's owner is red's friend. Both owners are timid.
TEST(WarTargets, ForceNeededAndSecondaryTargets) {
    const struct {
        int32_t attitude;
        int32_t forceMin;
        int32_t g1Force;
        bool g1Secondary;
    } cases[] = {
        {1, 1000, 750, true}, // g1 scores half of b1: below the cut of a bold power
        {2, 1000, 1000, false},
        {0, 1000, 1000, false},
        {1, 400, 300, true}, // a secondary target may fall below the least force needed
    };
    for (const auto& c : cases) {
        auto map = makeWarTargetsMap("\ttarget_force_min = " + std::to_string(c.forceMin) + "\n");
        map.link("r1", "b1");
        map.link("r1", "g1");
        map.link("r2", "g1");
        map.link("r1", "r2"); // else g1 would join two parts of red's land
        map.phaseOf("wt_red", 3);
        GameData& data = map.data();
        map.power("wt_red").attitude = c.attitude;
        map.power("wt_blue").attitude = 3;
        map.power("wt_green").attitude = 3;
        data.setFriendship(map.power("wt_red"), map.power("wt_blue"), 0);
        data.setFriendship(map.power("wt_red"), map.power("wt_green"), 100);
        map.ctrl().chooseWarTargets();
        const GameCtrl& ctrl = map.ctrl();
        ASSERT_EQ(gdtest::joined(ctrl.targetList), "b1, g1") << c.attitude;
        EXPECT_EQ(map.spot("b1").forceNeeded, c.forceMin) << c.attitude;
        EXPECT_FALSE(map.spot("b1").secondary) << c.attitude;
        EXPECT_EQ(map.spot("g1").forceNeeded, c.g1Force) << c.attitude;
        EXPECT_EQ(map.spot("g1").secondary, c.g1Secondary) << c.attitude;

        // r1 borders both and faces the first; r2 faces g1 and takes over its force and flag.
        ASSERT_EQ(gdtest::joined(ctrl.moveList), "r1, r2") << c.attitude;
        EXPECT_EQ(map.spot("r1").sourceOrder, 0);
        EXPECT_EQ(map.spot("r1").forceNeeded, c.forceMin);
        EXPECT_EQ(map.spot("r2").sourceOrder, 1);
        EXPECT_EQ(map.spot("r2").forceNeeded, c.g1Force);
        EXPECT_EQ(map.spot("r2").secondary, c.g1Secondary);
        EXPECT_EQ(map.spot("r3").sourceOrder, 1000000);
        EXPECT_EQ(map.spot("r3").forceNeeded, 0);
        for (UnitData* leader : map.leaders("r2")) {
            EXPECT_EQ(leader->workSpot, &map.spot("r2"));
            EXPECT_EQ(leader->sourceOrder, 1);
            EXPECT_EQ(leader->employAffinity, leader->computeTroopStrength());
        }
        for (UnitData* leader : map.leaders("r3"))
            EXPECT_EQ(leader->sourceOrder, 1000000);
    }
}

// With no least force, targets of no value need no force: the rank and hostility alone score them.
TEST(WarTargets, NoForceNeededAnywhere) {
    auto map = makeWarTargetsMap("\ttarget_force_min = 0\n");
    map.link("r1", "b1");
    map.link("r1", "b2");
    map.phaseOf("wt_red", 3);
    map.power("wt_blue").attitude = 3;
    map.data().setFriendship(map.power("wt_red"), map.power("wt_blue"), 0);
    map.ctrl().chooseWarTargets();
    const GameCtrl& ctrl = map.ctrl();
    ASSERT_EQ(ctrl.targetList.size(), 2u);
    const SpotData& first = map.spot(ctrl.targetList[0].c_str());
    const SpotData& second = map.spot(ctrl.targetList[1].c_str());
    EXPECT_EQ(first.score, 3000);
    EXPECT_EQ(second.score, 2000);
    EXPECT_EQ(first.forceNeeded, 0);
    EXPECT_EQ(second.forceNeeded, 0);
}

// b1 touches r1 and r2, which red's own spots do not join; g1 alone would lead: its timid owner
// hates red, b1's bold owner is red's friend.
TEST(WarTargets, ABridgeTargetLeadsAndKeepsItsSources) {
    const struct {
        bool joined;
        const char* expected;
        bool reserved;
    } cases[] = {
        {false, "b1, g1", true},
        {true, "g1, b1", false},
    };
    for (const auto& c : cases) {
        auto map = makeWarTargetsMap();
        map.link("r1", "b1");
        map.link("r2", "b1");
        map.link("r3", "g1");
        if (c.joined)
            map.link("r1", "r2");
        map.phaseOf("wt_red", 3);
        map.power("wt_blue").attitude = 1;
        map.power("wt_green").attitude = 3;
        map.data().setFriendship(map.power("wt_red"), map.power("wt_blue"), 100);
        map.data().setFriendship(map.power("wt_red"), map.power("wt_green"), 0);
        map.ctrl().chooseWarTargets();
        EXPECT_EQ(gdtest::joined(map.ctrl().targetList), c.expected) << c.joined;
        for (const char* source : {"r1", "r2"}) {
            const SpotData* kept = map.spot(source).reservedTarget;
            EXPECT_EQ(kept, c.reserved ? &map.spot("b1") : nullptr) << source << " " << c.joined;
        }
        EXPECT_EQ(map.spot("r3").reservedTarget, nullptr);
    }
}

// One target of a timid owner that hates red scores 2 x 1000 + 1000 + 1000.
TEST(WarTargets, ThePlayersAndPressedOwnersScoreHigher) {
    const struct {
        const char* note;
        bool playerOwner;
        bool hostile;
        bool commonFront;
        int32_t score;
    } cases[] = {
        {"an ordinary owner", false, false, false, 4000},
        {"the player's power: a tenth more", true, false, false, 4400},
        {"the player's power in hostile mode: caution_adjust percent more", true, true, false, 6000},
        {"hostile mode alone changes nothing", false, true, false, 4000},
        {"a common-front enemy: double", false, false, true, 8000},
        {"both", true, false, true, 8800},
    };
    for (const auto& c : cases) {
        auto map = makeWarTargetsMap();
        map.link("r1", "b1");
        map.phaseOf("wt_red", 3);
        GameData& data = map.data();
        map.power("wt_blue").attitude = 3;
        data.setFriendship(map.power("wt_red"), map.power("wt_blue"), 0);
        if (c.playerOwner) {
            map.power("wt_blue").playerControlled = true;
            data.playerPower = &map.power("wt_blue");
        }
        if (c.hostile)
            data.setVariableInt("@mode_hostil", 1, true);
        if (c.commonFront)
            data.setCommonFront(map.power("wt_blue"), map.power("wt_red"), 10);
        map.ctrl().chooseWarTargets();
        EXPECT_EQ(map.spot("b1").score, c.score) << c.note;
        data.playerPower = nullptr;
    }
}

TEST(WarTargets, SourcesOfThePlayersAndPressedOwnersAreKept) {
    const struct {
        const char* note;
        bool playerOwner;
        bool commonFront;
        bool reserved;
    } cases[] = {
        {"an ordinary owner", false, false, false},
        {"the player's power", true, false, true},
        {"a common-front enemy", false, true, true},
    };
    for (const auto& c : cases) {
        auto map = makeWarTargetsMap();
        map.link("r1", "b1");
        map.phaseOf("wt_red", 3);
        GameData& data = map.data();
        if (c.playerOwner) {
            map.power("wt_blue").playerControlled = true;
            data.playerPower = &map.power("wt_blue");
        }
        if (c.commonFront)
            data.setCommonFront(map.power("wt_blue"), map.power("wt_red"), 10);
        map.ctrl().chooseWarTargets();
        EXPECT_EQ(map.spot("r1").reservedTarget, c.reserved ? &map.spot("b1") : nullptr) << c.note;
        data.playerPower = nullptr;
    }
}

} // namespace
