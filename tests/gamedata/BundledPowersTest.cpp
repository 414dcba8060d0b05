// The bundled eastern marches: its powers, spots, lords, vassals and staff under the record rules.
#include "gamedata/GameDataTestUtil.h"

#include "gamedata/PowerData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "platform/Sys.h"

#include <gtest/gtest.h>

namespace {

using gdtest::joined;

// Loads the bundled scripts as sc_marches, sets the spot capacity and gain values, and seeds the
// random source before any record is built, so draws made while building repeat from run to run.
// The spot and power names are taken in the order the scenario lists them. Spots are built first,
// then powers.
std::unique_ptr<gdtest::World> loadMarches() {
    auto w = gdtest::loadBundled("sc_marches");
    GameData& g = *w->data;
    g.spotCapacity = 8;
    g.gainPer = 200;
    plat::srand15(4);
    std::vector<std::string> spots;
    std::vector<std::string> powers;
    // Each list element must be a ScriptData, because the reference dynamic_cast throws
    // std::bad_cast otherwise.
    for (const ScriptElement* e : g.getStructList("scenario", "sc_marches", "spot", 0).elements)
        spots.push_back(dynamic_cast<const ScriptData&>(*e).text);
    for (const ScriptElement* e : g.getStructList("scenario", "sc_marches", "power", 0).elements)
        powers.push_back(dynamic_cast<const ScriptData&>(*e).text);
    gdtest::buildRecords(g, spots, powers);
    return w;
}

TEST(BundledPowers, TheMarchesAreDividedAsListed) {
    const auto w = loadMarches();
    GameData& g = *w->data;
    const PowerData& march = *g.findPower("p_eastmarch");
    const PowerData& crag = *g.findPower("p_cragholt");
    EXPECT_EQ(march.spots, (std::set<std::string>{"s_millbrook", "s_stonegate"}));
    EXPECT_EQ(crag.spots, (std::set<std::string>{"s_cragholt", "s_deepmine"}));
    // A spot that neither power holds is expected to be neutral.
    EXPECT_TRUE(g.findSpot("s_wolfden")->isNeutral());
    EXPECT_EQ(crag.getName(), "岩窟の氏族");
    EXPECT_EQ(march.flagImage, "f_eastmarch");
    EXPECT_EQ(march.fix, 2);
    EXPECT_TRUE(g.findPerson("u_edric")->isMaster);
    EXPECT_TRUE(g.findPerson("u_brokk")->isMaster);
    EXPECT_EQ(g.findSpot("s_millbrook")->gain, 80);
    // The expected income is (140 + 80) * 2, where 80 is the millbrook gain checked just above.
    EXPECT_EQ(march.getIncome(), (140 + 80) * 2);
    EXPECT_EQ(march.countLeaders(), 8);
    EXPECT_EQ(crag.countPersons(), 2 + 2 + 8 + 10);
    // Diplomacy is expected to be open to the march but not to the clan.
    EXPECT_FALSE(crag.canUseDiplomacy());
    EXPECT_TRUE(march.canUseDiplomacy());
}

TEST(BundledPowers, VassalsRankAndHoldTheirLoyalty) {
    const auto w = loadMarches();
    GameData& g = *w->data;
    struct Case {
        const char* id;
        int32_t rank;
        int32_t merits;
        int32_t loyal;
    };
    // Each row gives an id and the rank, merits and loyalty that building the records must produce
    // for it.
    const Case cases[] = {
        {"u_edric", 4, 0, 100},    {"u_mirel", 3, 60, 100},   {"u_tobin", 1, 35, 55},
        {"c_warden", 0, 10, 80},   {"c_guard", 0, 10, 80},    {"u_brokk", 4, 0, 100},
        {"u_hesk", 3, 40, 100},    {"c_delver+2", 1, 0, 100}, {"c_delver+4", 1, 0, 100},
        {"c_delver+6", 0, 0, 100}, {"c_delver+3", 0, 0, 100},
    };
    for (const Case& c : cases) {
        const UnitData& p = *g.findPerson(c.id);
        EXPECT_EQ(p.rank, c.rank) << c.id;
        EXPECT_EQ(p.merits, c.merits) << c.id;
        EXPECT_EQ(p.loyal, c.loyal) << c.id;
    }
    // isHighestRanked is static and takes the spot and the person: tobin is expected to rank
    // highest at millbrook, while mirel does not at stonegate.
    EXPECT_TRUE(SpotData::isHighestRanked(*g.findSpot("s_millbrook"), *g.findPerson("u_tobin")));
    EXPECT_FALSE(SpotData::isHighestRanked(*g.findSpot("s_stonegate"), *g.findPerson("u_mirel")));
    // Tobin serves none but himself: in the persons phase no lord of another troop wins him over.
    w->ctrl.phase = 1;
    EXPECT_EQ(UnitData::getAffinityToMaster(*g.findPerson("u_tobin"), g.findPerson("u_edric")), 0);
    EXPECT_EQ(g.findPerson("u_brokk")->getAffinity(*g.findPerson("u_tobin")), 0);
    // Edric's affinity for mirel is expected to be 90, unlike the zero answers given for tobin.
    EXPECT_EQ(g.findPerson("u_edric")->getAffinity(*g.findPerson("u_mirel")), 90);
}

TEST(BundledPowers, StaffAndHiring) {
    const auto w = loadMarches();
    GameData& g = *w->data;
    const PowerData& march = *g.findPower("p_eastmarch");
    const PowerData& crag = *g.findPower("p_cragholt");
    struct Case {
        const char* id;
        const PowerData& power;
        bool leads;
    };
    // The same class can lead in one power and not in another: c_delver leads in the clan but not
    // in the march, and c_guard the other way round.
    const Case cases[] = {
        {"c_guard", march, true},   {"c_warden", march, true}, {"c_slinger", march, false},
        {"c_delver", march, false}, {"c_delver", crag, true},  {"c_guard", crag, false},
        {"u_tobin", crag, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(g.findPerson(c.id)->canBeLeaderIn(c.power), c.leads) << c.id << " " << c.power.id;
    // A candidate list may name the same class more than once.
    EXPECT_EQ(joined(march.getMercenaryCandidates()), "c_guard, c_guard, c_slinger");
    EXPECT_EQ(joined(crag.getMercenaryCandidates()), "c_delver, c_delver, c_delver");

    // The marshal's class is one of a kind: the recruit he calls is a guard.
    UnitData& edric = *g.findPerson("u_edric");
    // This is asserted rather than expected, because createSameCallPerson below must not run on a
    // person that cannot call.
    ASSERT_TRUE(g.canSameCall(edric));
    const UnitData* recruit = g.createSameCallPerson(edric, false);
    EXPECT_EQ(recruit->className, "c_guard");
    EXPECT_EQ(recruit->raceName, "r_dalesfolk");
    // A wolf cannot call.
    EXPECT_FALSE(g.canSameCall(*g.findPerson("c_wolf")));

    // Member acceptance and employment are checked with the controller in phase 2.
    w->ctrl.phase = 2;
    EXPECT_TRUE(UnitData::acceptsAsMember(*g.findPerson("u_mirel"), *g.findPerson("c_slinger+2")));
    EXPECT_TRUE(UnitData::acceptsAsMember(*g.findPerson("u_hesk"), *g.findPerson("c_delver+10")));
    EXPECT_FALSE(UnitData::acceptsAsMember(*g.findPerson("u_hesk"), *g.findPerson("c_guard")));
    // A wolf cannot employ another wolf.
    EXPECT_FALSE(UnitData::canEmploy(*g.findPerson("c_wolf"), *g.findPerson("c_wolf+1")));
}

} // namespace
