// How powers judge each other: the dominant power by the strength ratio, the diplomacy score by
// attitude, touching and split territories, the last rival, the partner search from a capital,
// the enemy group and the budget.
#include "world/PowerStanding.h"

#include "base/Utility.h"
#include "gamedata/GameDataTestUtil.h"
#include "gamedata/PowerData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "platform/Sys.h"
#include "world/Spot.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Two powers of one spot each with the given values.
std::unique_ptr<gdtest::World> standingPair(int32_t first, int32_t second, int32_t mostPower) {
    const std::string text = "context\n{\n\tdiplo_most_power = " + std::to_string(mostPower) +
                             "\n}\npower p1\n{\n\tmember = s1\n}\npower p2\n{\n\tmember = s2\n}\n"
                             "spot s1\n{\n\tvalue = " + std::to_string(first) + "\n}\n" +
                             "spot s2\n{\n\tvalue = " + std::to_string(second) + "\n}\n";
    auto w = gdtest::load(text);
    gdtest::buildRecords(*w->data, {"s1", "s2"}, {"p1", "p2"});
    for (const char* name : {"s1", "s2"}) {
        auto object = std::make_unique<Spot>(nullptr, 0, 0, "", w->data->findSpot(name));
        object->shown = true;
        w->event.spotObjects[name] = std::move(object);
    }
    return w;
}

TEST(PowerStanding, DominantPowerByTheStrengthRatio) {
    const struct {
        int32_t first;
        int32_t second;
        int32_t mostPower;
        const char* player; // the power the player leads, if any
        const char* expected;
    } cases[] = {
        {300, 100, 200, nullptr, "p1"},
        {150, 100, 200, nullptr, ""},
        {100, 300, 200, nullptr, "p2"},
        {100, 0, 200, nullptr, "p1"},
        {0, 0, 200, nullptr, ""},
        {200, 200, 100, nullptr, "p1"}, // equal strengths: the first in id order
        {300, 100, 200, "p2", ""},      // only the player's power can dominate
        {300, 100, 200, "p1", "p1"},
    };
    for (const auto& c : cases) {
        auto w = standingPair(c.first, c.second, c.mostPower);
        if (c.player) {
            PowerData* played = w->data->findPower(c.player);
            played->playerControlled = true;
            w->data->playerPower = played;
        }
        const PowerData* top = dominantPower(*w->data);
        EXPECT_EQ(top ? top->id : std::string(), c.expected) << c.first << "/" << c.second;
    }
}

TEST(PowerStanding, OnePowerOnTheMapDominatesAlone) {
    auto w = standingPair(0, 500, 200);
    w->event.spotObjects.clear();
    EXPECT_EQ(dominantPower(*w->data), nullptr);
    w = standingPair(0, 500, 200);
    w->event.findSpotObject("s2")->shown = false;
    const PowerData* top = dominantPower(*w->data);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->id, "p1");
}

TEST(PowerStanding, DiploScoreWeighsByAttitude) {
    auto w = standingPair(100, 100, 200);
    GameData& data = *w->data;
    PowerData& self = *data.findPower("p1");
    PowerData& other = *data.findPower("p2");
    data.setFriendship(self, other, 40);
    const UnitData otherMaster = *other.getMaster();
    const double a = otherMaster.getAffinity(*self.getMaster()) * 10.0;
    const struct {
        int32_t attitude;
        bool keepStrong;
        int32_t strength;
        int32_t largest;
        bool hostile;
        double expected;
    } cases[] = {
        {0, false, 50, 100, false, 400 + a + 1000},
        {1, false, 50, 100, false, 400 + a * 0.5 + 500},
        {2, false, 50, 100, false, 800 + a + 500},
        {3, false, 20, 100, false, 400 + a + 800},
        {3, true, 20, 100, false, 400 + a + 200},
        {3, true, 0, 0, false, 400 + a},         // no strength anywhere: strength weighs nothing
        {2, false, 0, 0, false, 800 + a + 1000},
        {3, true, 20, 100, true, (400 + a + 200) * 0.75},
        {0, false, 50, 100, true, (400 + a + 1000) * 0.75},
    };
    for (const auto& c : cases) {
        self.attitude = c.attitude;
        data.getVariable("@mode_hostil").value = c.hostile ? 1 : 0;
        const DiploScore score(data, self, c.keepStrong, c.largest);
        EXPECT_EQ(score(other, c.strength), roundToInt(c.expected))
            << "attitude " << c.attitude << (c.hostile ? " hostile" : "");
    }
    data.setLeague(self, other, -1);
    EXPECT_EQ(DiploScore(data, self, false, 100)(other, 50), INT32_MAX);
}

// Red r1 touches blue b1 and b2; b2 touches green g1, which touches yellow y1; red r1 reaches y1
// by an escape route only.
const char* const kStandingWorld = R"(
context
{
	diplo_most_power = 1000
}
power red
{
	member = r1, r2
	attitude = 2
}
power blue
{
	member = b1, b2
}
power green
{
	member = g1
}
power yellow
{
	member = y1
}
spot r1
{
	value = 100
}
spot r2
{
	value = 100
}
spot b1
{
	value = 50
}
spot b2
{
	value = 50
}
spot g1
{
	value = 80
}
spot y1
{
	value = 40
}
)";

class PowerStandingSegment : public SpotElm {
  public:
    explicit PowerStandingSegment(bool escape) : SpotElm(nullptr, 0, 0, 0, 0, "segment"), escape_(escape) {
        shown = true;
    }
    void showOnMap() override {}
    void removeFromMap() override {}
    void restoreOnMap() override {}
    bool isEscape() const override { return escape_; }

  private:
    bool escape_;
};

class PowerStandingMap : public ::testing::Test {
  protected:
    void SetUp() override {
        world = gdtest::load(kStandingWorld);
        gdtest::buildRecords(*world->data, {"r1", "r2", "b1", "b2", "g1", "y1"},
                             {"red", "blue", "green", "yellow"});
        for (const auto& [name, record] : world->data->spots) {
            auto object = std::make_unique<Spot>(nullptr, 0, 0, "", record.get());
            object->shown = true;
            world->event.spotObjects[name] = std::move(object);
        }
        link("r1", "r2");
        link("r1", "b1");
        link("r1", "b2");
        link("b2", "g1");
        link("g1", "y1");
        link("r1", "y1", true);
    }
    void link(const char* a, const char* b, bool escape = false) {
        segments_.push_back(std::make_unique<PowerStandingSegment>(escape));
        SpotElm* segment = segments_.back().get();
        Spot* from = world->event.findSpotObject(a);
        Spot* to = world->event.findSpotObject(b);
        segment->neighbours = {from, to};
        from->neighbours.push_back(segment);
        to->neighbours.push_back(segment);
    }
    // A route of two segments, each linked first toward a.
    void linkTwice(const char* a, const char* b) {
        segments_.push_back(std::make_unique<PowerStandingSegment>(false));
        SpotElm* first = segments_.back().get();
        segments_.push_back(std::make_unique<PowerStandingSegment>(false));
        SpotElm* second = segments_.back().get();
        Spot* from = world->event.findSpotObject(a);
        Spot* to = world->event.findSpotObject(b);
        first->neighbours = {from, second};
        second->neighbours = {first, to};
        from->neighbours.push_back(first);
        to->neighbours.push_back(second);
    }
    PowerData& power(const char* id) { return *world->data->findPower(id); }
    static std::string ids(const std::vector<PowerData*>& list) {
        std::string out;
        for (const PowerData* p : list)
            out += (out.empty() ? "" : " ") + p->id;
        return out;
    }

    std::unique_ptr<gdtest::World> world;

  private:
    std::vector<std::unique_ptr<PowerStandingSegment>> segments_;
};

TEST_F(PowerStandingMap, AdjacencySplitAndNearPartner) {
    const struct {
        const char* a;
        const char* b;
        bool adjacent;
        bool splits;
    } pairs[] = {
        {"red", "blue", true, true}, // b1 and b2 meet only through red r1
        {"blue", "red", true, false},
        {"blue", "green", true, false},
        {"red", "green", false, false},
        {"red", "yellow", false, false}, // escape route only
        {"green", "yellow", true, false},
    };
    for (const auto& c : pairs) {
        EXPECT_EQ(arePowersAdjacent(power(c.a), power(c.b)), c.adjacent) << c.a << " " << c.b;
        EXPECT_EQ(splitsTerritoryOf(power(c.a), power(c.b)), c.splits) << c.a << " " << c.b;
    }

    // From blue's capital b1: blue land is free, red r1 costs one, so green g1 behind b2 is near
    // and yellow y1 one further is not.
    const struct {
        const char* a;
        const char* b;
        const char* c;
        bool expected;
    } near[] = {
        {"red", "blue", "green", true},
        {"red", "blue", "yellow", false},
        {"red", "blue", "red", true},
        {"green", "blue", "yellow", false},
    };
    for (const auto& c : near)
        EXPECT_EQ(isTargetNearPartner(power(c.a), power(c.b), power(c.c)), c.expected)
            << c.a << " " << c.b << " " << c.c;

    // Joined by a route of their own, b1 and b2 make one territory; g1 then costs nothing more and
    // y1 comes within reach.
    link("b1", "b2");
    EXPECT_FALSE(splitsTerritoryOf(power("red"), power("blue")));
    EXPECT_TRUE(isTargetNearPartner(power("red"), power("blue"), power("yellow")));
}

TEST_F(PowerStandingMap, NearPartnerSearchEndsAtARoutesSecondSegment) {
    // A route of two segments between b1 and b2 leads the search nowhere, so b2 still costs the
    // step over red r1 and yellow stays out of reach; a route of one segment then brings it in.
    const struct {
        const char* name;
        bool twoSegments;
        bool expected;
    } cases[] = {
        {"two segments", true, false},
        {"and one segment", false, true},
    };
    for (const auto& c : cases) {
        if (c.twoSegments)
            linkTwice("b1", "b2");
        else
            link("b1", "b2");
        EXPECT_EQ(isTargetNearPartner(power("red"), power("blue"), power("yellow")), c.expected) << c.name;
    }
}

TEST_F(PowerStandingMap, SoleRivalIsTheOnlyTargetWhateverTheScores) {
    GameData& data = *world->data;
    EXPECT_EQ(soleRivalOf(data, power("red")), nullptr);
    data.setLeague(power("red"), power("green"), -1);
    data.setLeague(power("red"), power("yellow"), -1);
    const PowerData* rival = soleRivalOf(data, power("red"));
    ASSERT_NE(rival, nullptr);
    EXPECT_EQ(rival->id, "blue");
    EXPECT_EQ(ids(rankDiplomacyTargets(data, power("red"), false)), "blue");
    // A power off the map is no rival.
    power("blue").active = false;
    EXPECT_EQ(soleRivalOf(data, power("red")), nullptr);
}

TEST_F(PowerStandingMap, EnemyGroupCoversTheOwnStrength) {
    PowerData& red = power("red"); // total value 200
    const std::vector<PowerData*> ranking{&power("green"), &power("blue"), &power("yellow")};
    const struct {
        int32_t attitude;
        double k;
        const char* expected;
    } cases[] = {
        {2, 1.0, "blue green yellow"}, // 200 - 80 - 100 - 40 < 0 only after yellow
        {2, 0.5, "blue green"},
        {3, 2.0, "green"},             // a timid power takes the first only
    };
    for (const auto& c : cases) {
        red.attitude = c.attitude;
        EXPECT_EQ(ids(selectEnemyGroup(red, ranking, c.k)), c.expected) << c.attitude << " " << c.k;
    }
    EXPECT_EQ(ids(selectEnemyGroup(red, {}, 1.0)), "");
}

TEST_F(PowerStandingMap, BudgetIsHalvedWhereTheLonePlayerStands) {
    GameData& data = *world->data;
    PowerData& red = power("red");
    red.money = 10000;
    plat::srand15(7);
    const int32_t plain = diplomacyBudget(data, red);
    EXPECT_GT(plain, 1500); // 30 % of the money less at most half of it
    EXPECT_LE(plain, 3000);
    UnitData lone;
    data.playerPerson = &lone;
    red.playerControlled = true;
    plat::srand15(7);
    EXPECT_EQ(diplomacyBudget(data, red), plain / 2);
}

TEST_F(PowerStandingMap, RankingsAndPartnersFollowScoresAndFriendship) {
    GameData& data = *world->data;
    PowerData& blue = power("blue");
    // Cautious blue likes the strong least: red (200) before green (80) before yellow (40).
    blue.attitude = 2;
    EXPECT_EQ(ids(rankDiplomacyTargets(data, blue, true)), "red green");
    EXPECT_EQ(ids(rankDiplomacyTargets(data, blue, false)), "red green yellow");

    // Red is blue's enemy group; green beside b2 is the only other neighbour.
    const struct {
        int32_t attitude;
        int32_t greenFriendship;
        const char* expected;
    } cases[] = {
        {2, 50, "green"},
        {2, 0, ""},           // no friendship, no partner
        {0, 50, ""},          // an ambitious power with several neighbours seeks none at home
        {3, 50, "red green"}, // a timid one skips no enemy; red scores higher by its strength
    };
    for (const auto& c : cases) {
        blue.attitude = c.attitude;
        data.setFriendship(blue, power("red"), 10);
        data.setFriendship(blue, power("green"), c.greenFriendship);
        plat::srand15(3);
        EXPECT_EQ(ids(collectDiplomacyPartners(data, blue)), c.expected) << c.attitude;
    }
}

} // namespace
