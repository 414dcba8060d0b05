// Powers built from their scripts and from persons: names, flags, territory, income, diplomacy,
// treaty texts and attitude.
#include "gamedata/GameDataTestUtil.h"

#include "gamedata/PowerData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "platform/Sys.h"
#include "world/Spot.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace {

using gdtest::buildRecords;
using gdtest::joined;
using gdtest::load;

// The script world every test in this file loads: three powers over five spots, lords with and
// without a name, a power name or an ambition, and a context flag list for powers that rise later.
// "farm" is listed by both the crown and the duchy, and "hill" is a duchy home that no power lists
// as a member.
const char* const kPowerWorld = R"(
context
{
	newpower_flag = f_red, f_blue, f_green
	training_average = 150
}
workspace
{
	alias_list = 北の王国, 別名
	empty_list = @
}
class soldier
{
	name = 兵
	race = human
	hp = 100
}
unit queen
{
	class = soldier
	talent = on
	name = 女王
	power_name = 女王の国
	level = 10
	yabo = 100
}
unit marshal
{
	class = soldier
	talent = on
	level = 15
}
unit duke
{
	class = soldier
	talent = on
	name = 公爵
	level = 15
	yabo = 0
}
unit hermit
{
	class = soldier
	talent = on
	name = 隠者
	diplomacy = off
	flag = f_hermit
}
power crown
{
	name = 王冠国
	alias = 別の名
	master = queen
	money = 900
	member = capital, farm
	home = capital
	merce = soldier*2, archer
	staff = human, soldier
	fix = home
	flag = f_crown
}
power duchy
{
	master = duke
	member = tower, farm
	home = hill, capital
	fix = on
	diplomacy = off
}
power cloister
{
	master = hermit
	member = abbey
	home = farm
}
spot capital
{
	gain = 100
	value = 30
	member = queen, soldier*2
}
spot farm
{
	gain = 51
	member = marshal, soldier
}
spot tower
{
	gain = 20
	member = duke
}
spot abbey
{
	member = hermit
}
spot hill
{
}
)";

std::unique_ptr<gdtest::World> loadPowerWorld() {
    auto w = load(kPowerWorld);
    // The generator is seeded before the records are built, so any random draw made while
    // building, such as the duchy's flag, repeats on every run.
    plat::srand15(11);
    buildRecords(*w->data, {"capital", "farm", "tower", "abbey", "hill"}, {"crown", "duchy", "cloister"});
    return w;
}

// World-map objects for the spots, joined as capital - farm, capital - tower, all shown.
struct Map {
    // Spots are placed 100 apart on x (5, 105, 205, 305, 405) at y 10, each marked shown, in the
    // same order as names.
    explicit Map(gdtest::World& w) {
        const char* const names[] = {"capital", "farm", "tower", "abbey", "hill"};
        int32_t x = 0;
        for (const char* name : names) {
            auto object = std::make_unique<Spot>(nullptr, x + 5, 10, "", w.data->findSpot(name));
            object->shown = true;
            // The raw pointer is taken before the unique_ptr is moved into the event's spotObjects
            // map, which then owns the object.
            objects.push_back(object.get());
            w.event.spotObjects[name] = std::move(object);
            x += 100;
        }
        // Only capital - farm and capital - tower are joined; abbey and hill get no neighbours,
        // and MapQueries relies on hill being alone.
        link(0, 1);
        link(0, 2);
    }
    void link(size_t a, size_t b) {
        // Each spot is added to the other's list, so joins are symmetric; linking the same pair
        // twice would add duplicates.
        objects[a]->neighbours.push_back(objects[b]);
        objects[b]->neighbours.push_back(objects[a]);
    }
    // Index follows the names order: 0 capital, 1 farm, 2 tower, 3 abbey, 4 hill.
    Spot& operator[](size_t i) { return *objects[i]; }

    // Owned by the game state.
    std::vector<Spot*> objects;
};

TEST(PowerData, BuiltFromItsScript) {
    const auto w = loadPowerWorld();
    GameData& g = *w->data;
    const PowerData& crown = *g.findPower("crown");
    EXPECT_TRUE(crown.active);
    EXPECT_FALSE(crown.playerControlled);
    EXPECT_EQ(crown.master, "queen");
    EXPECT_EQ(crown.money, 900);
    // The crown, built first, keeps "farm", so the duchy is left with "tower" alone.
    EXPECT_EQ(crown.spots, (std::set<std::string>{"capital", "farm"}));
    EXPECT_EQ(joined(crown.merce), "soldier, soldier, archer");
    EXPECT_EQ(crown.staff, (std::set<std::string>{"human", "soldier"}));
    // "fix = home" reads as 2, "fix = on" as 1, and no fix line as 0.
    EXPECT_EQ(crown.fix, 2);
    EXPECT_EQ(crown.flagImage, "f_crown");
    EXPECT_EQ(crown.leaveTurn, kNoneValue);
    EXPECT_EQ(g.findPower("duchy")->spots, (std::set<std::string>{"tower"}));
    EXPECT_EQ(g.findPower("duchy")->fix, 1);
    // The cloister has no flag of its own and takes its lord's.
    EXPECT_EQ(g.findPower("cloister")->flagImage, "f_hermit");
    EXPECT_EQ(g.findPower("cloister")->fix, 0);
}

TEST(PowerData, NewPowersTakeAnUnusedFlag) {
    const auto w = loadPowerWorld();
    GameData& g = *w->data;
    const std::vector<std::string> flags = {"f_red", "f_blue", "f_green"};
    // Neither the duchy nor its lord names a flag, so the duchy's flag comes from the
    // newpower_flag list.
    const std::string first = g.findPower("duchy")->flagImage;
    EXPECT_NE(std::find(flags.begin(), flags.end(), first), flags.end()) << first;
    // These are the soldiers made as spot members: two in the capital, one in the farm.
    const char* const lords[] = {"soldier", "soldier+1", "soldier+2"};
    for (int round = 0; round < 3; ++round) {
        auto risen = std::make_unique<PowerData>();
        // The new power's id is the lord's id with "@np" added, the person is its master, and the
        // given spot is its only member.
        risen->initFromPerson(g, *g.findPerson(lords[round]), "hill");
        EXPECT_EQ(risen->id, std::string(lords[round]) + "@np");
        EXPECT_EQ(risen->master, lords[round]);
        EXPECT_EQ(risen->spots, (std::set<std::string>{"hill"}));
        // The duchy already holds one of the three flags, so rounds 0 and 1 each find a free one
        // and round 2 finds none.
        std::set<std::string> used;
        for (const auto& [id, power] : g.powers)
            used.insert(power->flagImage);
        // Once every flag of the list is taken, one of them is used again.
        if (round < 2) {
            EXPECT_FALSE(used.count(risen->flagImage)) << risen->flagImage;
        }
        EXPECT_NE(std::find(flags.begin(), flags.end(), risen->flagImage), flags.end()) << risen->flagImage;
        // Once registered, this power's flag counts as used in the next round.
        g.registerPower(std::move(risen));
    }
}

TEST(PowerData, DisplayNames) {
    const auto w = loadPowerWorld();
    GameData& g = *w->data;
    PowerData& crown = *g.findPower("crown");
    struct Case {
        const char* nameKey;
        const char* name;
    };
    // An empty key gives the script name; a workspace list key gives the list's first entry;
    // "alias" gives the power's alias; a list holding only @ falls back to the lord's power_name.
    const Case cases[] = {
        {"", "王冠国"},
        {"alias_list", "北の王国"},
        {"alias", "別の名"},
        {"empty_list", "女王の国"},
    };
    for (const Case& c : cases) {
        crown.nameKey = c.nameKey;
        EXPECT_EQ(crown.getName(), c.name) << c.nameKey;
    }
    // The duchy has no name and its lord no power_name, so the lord's own name is used; an unknown
    // master leaves the name empty.
    EXPECT_EQ(g.findPower("duchy")->getName(), "公爵");
    g.findPower("duchy")->master = "ghost";
    EXPECT_EQ(g.findPower("duchy")->getName(), "");
    EXPECT_EQ(g.neutralPower.getName(), "中立勢力");
}

TEST(PowerData, FriendshipWords) {
    struct Case {
        int32_t value;
        const char* word;
    };
    // Bands of twenty: 0 alone, then 1-19, 20-39, 40-59, 60-79, 80-99, and 100 upward; a negative
    // value shares the 1-19 word.
    const Case cases[] = {{kNoneValue, ""}, {0, "宿敵"},  {1, "険悪"},   {19, "険悪"},  {20, "疎遠"},
                          {39, "疎遠"},     {40, "普通"}, {59, "普通"},  {60, "良好"},  {79, "良好"},
                          {80, "親密"},     {99, "親密"}, {100, "友邦"}, {150, "友邦"}, {-5, "険悪"}};
    for (const Case& c : cases)
        EXPECT_EQ(friendshipLevelName(c.value), c.word) << c.value;
}

TEST(PowerData, Territory) {
    const auto w = loadPowerWorld();
    GameData& g = *w->data;
    const PowerData& crown = *g.findPower("crown");
    std::vector<std::string> ids;
    for (const UnitData* p : crown.getPersons())
        ids.push_back(p->id);
    // Persons come spot by spot in member order: the capital's queen and two soldiers, then the
    // farm's marshal and soldier.
    EXPECT_EQ(joined(ids), "queen, soldier, soldier+1, marshal, soldier+2");
    EXPECT_EQ(crown.countPersons(), 5);
    EXPECT_EQ(crown.countLeaders(), 5);
    const std::vector<UnitData*> leaders = crown.getLeaders();
    ASSERT_EQ(leaders.size(), 5u);
    // leaders[3] is the marshal, who works in the farm.
    EXPECT_EQ(leaders[3]->workSpot, g.findSpot("farm"));
    // hp 100 at level 10: trunc(1 x (10 x 0.1 + 1) + 0.5).
    EXPECT_EQ(leaders[0]->employAffinity, 2);
    EXPECT_EQ(crown.getHomeSpots(), (std::set<std::string>{"capital"}));
    // 30 is the capital's value, and the other five terms belong to the persons in getPersons
    // order: the queen's 2 equals her employAffinity, and 3 is what the same formula gives the
    // marshal at level 15.
    EXPECT_EQ(crown.getTotalValue(), 30 + 2 + 1 + 1 + 3 + 1);
    // A name without a spot record is skipped.
    g.findPower("crown")->spots.insert("nowhere");
    EXPECT_EQ(crown.getSpots().size(), 2u);
}

TEST(PowerData, MapQueries) {
    const auto w = loadPowerWorld();
    GameData& g = *w->data;
    PowerData& crown = *g.findPower("crown");
    PowerData& duchy = *g.findPower("duchy");
    PowerData& cloister = *g.findPower("cloister");
    // No spot objects exist before the Map is built, so the power is off the map and has no home
    // point.
    EXPECT_FALSE(crown.isOnMap());
    EXPECT_EQ(crown.getHomePoint(true).x, kNoneValue);

    Map map(*w);
    // The capital spot is the map object of the queen's spot.
    EXPECT_EQ(crown.getCapitalSpot(), &map[0]);
    EXPECT_TRUE(crown.isOnMap());
    // The capital's rectangle is (0, 0, 10, 21): halves round down.
    EXPECT_EQ(crown.getHomePoint(false).x, 5);
    EXPECT_EQ(crown.getHomePoint(false).y, 10);
    // Home "hill" is not joined to anything, "capital" is someone else's: its neighbour "tower" is ours.
    EXPECT_EQ(duchy.getHomePoint(false).x, 205);
    // No neighbour of "farm" belongs to the cloister: the first shown home, or none.
    EXPECT_EQ(cloister.getHomePoint(true).x, 105);
    // With false there is no fallback to the first shown home, so no point is found.
    EXPECT_EQ(cloister.getHomePoint(false).x, kNoneValue);
    map[1].shown = false;
    // Hiding the farm leaves the cloister without any shown home.
    EXPECT_EQ(cloister.getHomePoint(true).x, kNoneValue);

    duchy.master = "ghost";
    // With an unknown master, the capital falls back to the duchy's only spot, tower.
    EXPECT_EQ(duchy.getCapitalSpot(), &map[2]);
    duchy.spots.clear();
    EXPECT_EQ(duchy.getCapitalSpot(), nullptr);
    cloister.active = false;
    // An inactive power is off the map even though its spot is shown.
    EXPECT_FALSE(cloister.isOnMap());
}

TEST(PowerData, IncomeTrainingAndDiplomacyCost) {
    const auto w = loadPowerWorld();
    GameData& g = *w->data;
    // gainPer 150 scales the summed gain by 1.5.
    g.gainPer = 150;
    const PowerData& crown = *g.findPower("crown");
    // (100 + 51) x 1.5 = 226.5.
    EXPECT_EQ(crown.getIncome(), 227);
    EXPECT_EQ(crown.getDiplomacyCost(), 23);
    // Lord 10 and talent 15: average 12, trunc(1.5 x 12 + 0.5).
    EXPECT_EQ(crown.getTrainingLevel(), 18);
    // The duke alone, at level 15, gives trunc(1.5 x 15 + 0.5) = 23.
    EXPECT_EQ(g.findPower("duchy")->getTrainingLevel(), 23);
    PowerData empty;
    // The bare record gets gameData so it can read the world's settings.
    empty.gameData = &g;
    EXPECT_EQ(empty.getTrainingLevel(), 2);
}

TEST(PowerData, DiplomacyTurnsAndPeace) {
    const auto w = loadPowerWorld();
    GameData& g = *w->data;
    PowerData& crown = *g.findPower("crown");
    const PowerData& duchy = *g.findPower("duchy");
    EXPECT_TRUE(crown.canUseDiplomacy());
    // The duchy's script turns diplomacy off; the cloister's lord hermit has diplomacy off.
    EXPECT_FALSE(duchy.canUseDiplomacy());
    EXPECT_FALSE(g.findPower("cloister")->canUseDiplomacy());

    // The turn is set first, so peace and the diplomacy mark both date from turn 7.
    w->ctrl.turn = 7;
    crown.setPeace(duchy);
    crown.setDiplomacyTurn(duchy);
    EXPECT_TRUE(crown.hasActedToward("duchy"));
    EXPECT_FALSE(crown.hasActedToward("cloister"));
    // Peace holds on turns 7 and 8 and is gone by turn 9.
    const bool heldAt[] = {true, true, false};
    for (int32_t turn = 7; turn <= 9; ++turn) {
        w->ctrl.turn = turn;
        EXPECT_EQ(crown.isAtPeaceWith("duchy"), heldAt[turn - 7]) << turn;
    }
    // At turn 9 the diplomacy mark set at turn 7 no longer counts.
    EXPECT_FALSE(crown.hasActedToward("duchy"));
}

TEST(PowerData, TreatyText) {
    const auto w = loadPowerWorld();
    GameData& g = *w->data;
    // The Map is built so that every power's spots are shown and count as on the map.
    Map map(*w);
    PowerData& crown = *g.findPower("crown");
    PowerData& duchy = *g.findPower("duchy");
    PowerData& cloister = *g.findPower("cloister");
    EXPECT_EQ(crown.getTreatyText(), "");
    // A length of -1 shows as a league with no limit.
    g.setLeague(crown, duchy, -1);
    EXPECT_EQ(crown.getTreatyText(), "公爵と同盟中（無期限）");
    w->ctrl.turn = 3;
    // At turn 3, a league of 10 reads 7 turns left and a front of 5 reads 2 left; the cloister's
    // front of 3 reads none left and is not shown.
    g.setLeague(crown, cloister, 10);
    g.setCommonFront(duchy, crown, 5);
    g.setCommonFront(cloister, crown, 3);
    EXPECT_EQ(crown.getTreatyText(),
              "隠者と同盟中（残り7ターン）\n公爵と同盟中（無期限）\n公爵に対して共闘中（残り2ターン）");
    // Powers off the map are left out.
    map[2].shown = false;
    EXPECT_EQ(crown.getTreatyText(), "隠者と同盟中（残り7ターン）");
}

TEST(PowerData, AttitudeFollowsTheLordsAmbition) {
    const auto w = loadPowerWorld();
    GameData& g = *w->data;
    PowerData& crown = *g.findPower("crown");
    PowerData& duchy = *g.findPower("duchy");
    // The queen's ambition of 100 keeps the crown at 1 or less for every seed, and the duke's 0
    // always gives 3.
    for (uint32_t seed = 0; seed < 40; ++seed) {
        plat::srand15(seed);
        crown.updateAttitude();
        EXPECT_LE(crown.attitude, 1) << seed;
        duchy.updateAttitude();
        EXPECT_EQ(duchy.attitude, 3);
    }
    // A lone played person in the power's spot softens the coldest attitude.
    g.playerPerson = g.findPerson("duke");
    // The duke is the only person in the duchy's tower.
    g.playerPerson->isPlayerPerson = true;
    duchy.updateAttitude();
    EXPECT_EQ(duchy.attitude, 2);
    // Without a lord the ambition is 50: v lies in 25..49.
    duchy.master = "ghost";
    duchy.updateAttitude();
    EXPECT_EQ(duchy.attitude, 2);
}

} // namespace
