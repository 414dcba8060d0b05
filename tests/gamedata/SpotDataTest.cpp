// Spots built with their members and leaders, the owner rule, leader order and troops coming and
// going.
#include "gamedata/GameDataTestUtil.h"

#include "gamedata/PowerData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "world/Spot.h"

#include <gtest/gtest.h>

namespace {

using gdtest::buildRecords;
using gdtest::joined;
using gdtest::load;

// Each grunt spawns two recruits and page. The gate lists grunt twice besides hero and champion;
// hall lists one grunt of its own.
const char* const kSpotWorld = R"(
class grunt
{
	race = orc
	hp = 100
	member = recruit*2, page
}
class recruit
{
	race = orc
	hp = 100
}
unit page
{
	class = recruit
	talent = on
	enable = 5
}
unit hero
{
	class = recruit
	talent = on
	enable = 7
}
unit champion
{
	class = recruit
	talent = on
}
spot gate
{
	name = 北門
	map = m_gate
	gain = 40
	gain@S = 45
	castle = 12
	value = 20
	member = grunt, champion, hero, grunt
}
spot hall
{
	politics = on
	member = grunt
}
spot rest
{
}
power east
{
	member = hall, rest
}
power west
{
	member = rest
}
)";

// Loading under "S" lets gain@S override gain. The capacity and champion are set before
// buildRecords, so champion already exists when the gate is filled. Powers are built west first.
std::unique_ptr<gdtest::World> loadSpotWorld() {
    auto w = load(kSpotWorld, "S");
    w->data->spotCapacity = 12;
    w->data->createPerson("champion", false, false);
    buildRecords(*w->data, {"gate", "hall", "rest"}, {"west", "east"});
    return w;
}

// Joins person ids in list order for one-line comparisons.
std::string idsOf(const std::vector<UnitData*>& persons) {
    std::vector<std::string> ids;
    for (const UnitData* p : persons)
        ids.push_back(p->id);
    return joined(ids);
}

TEST(SpotData, BuiltWithItsLeadersAndTroops) {
    const auto w = loadSpotWorld();
    GameData& g = *w->data;
    const SpotData& gate = *g.findSpot("gate");
    EXPECT_EQ(gate.getName(), "北門");
    EXPECT_EQ(gate.mapName, "m_gate");
    EXPECT_EQ(gate.gain, 45);
    EXPECT_EQ(gate.castle, 12);
    // The existing talent stays out; the talent made here has its own troop-free place.
    EXPECT_EQ(joined(std::vector<std::string>(gate.members.begin(), gate.members.end())),
              "grunt, grunt+1, hero, page, recruit, recruit+1, recruit+2, recruit+3");
    struct Case {
        const char* id;
        bool leader;
        int32_t sortPriority;
        bool uniqueMember;
    };
    // The middle term follows the position in gate's member list: grunt at 0, hero at 2, the
    // second grunt at 3. Every non-leader gets 10000.
    const Case cases[] = {
        {"grunt", true, 12 + 0 + 10, false},   {"hero", true, 2 + 10, false},
        {"grunt+1", true, 12 + 3 + 10, false}, {"page", false, 10000, true},
        {"recruit+3", false, 10000, false},
    };
    for (const Case& c : cases) {
        const UnitData* p = g.findPerson(c.id);
        ASSERT_NE(p, nullptr) << c.id;
        EXPECT_EQ(p->isLeader, c.leader) << c.id;
        EXPECT_EQ(p->sortPriority, c.sortPriority) << c.id;
        EXPECT_EQ(p->isUniqueMember, c.uniqueMember) << c.id;
        EXPECT_EQ(p->appearanceTurn, 0) << c.id;
    }
    // Person ids number on across troops: the first grunt's troop takes recruit and recruit+1, so
    // the second grunt's gets recruit+2 and recruit+3.
    EXPECT_EQ(joined(g.findPerson("grunt+1")->troopMembers), "recruit+2, recruit+3");
    EXPECT_EQ(gate.countLeaders(), 3);
    // Leaders come out by ascending sortPriority: hero 12, grunt 22, grunt+1 25.
    EXPECT_EQ(idsOf(gate.getLeaders(false, false)), "hero, grunt, grunt+1");
    // Eight persons of strength 1 and the spot's own value.
    EXPECT_EQ(gate.getTotalValue(), 20 + 8);
}

TEST(SpotData, OwnerRule) {
    const auto w = loadSpotWorld();
    GameData& g = *w->data;
    EXPECT_TRUE(g.findSpot("gate")->isNeutral());
    EXPECT_EQ(g.findSpot("gate")->getPower(), &g.neutralPower);
    EXPECT_EQ(g.findSpot("hall")->getPower()->id, "east");
    // West was built first and took the spot; were both to list it, the first id would own it.
    EXPECT_EQ(g.findSpot("rest")->getPower()->id, "west");
    // getPower follows the powers' spot lists as they stand now, so east listing rest as well
    // takes it over at once.
    g.findPower("east")->spots.insert("rest");
    EXPECT_EQ(g.findSpot("rest")->getPower()->id, "east");
}

TEST(SpotData, LeadersThatActedAreSkipped) {
    const auto w = loadSpotWorld();
    GameData& g = *w->data;
    const SpotData& gate = *g.findSpot("gate");
    w->ctrl.turn = 3;
    // recruit+1 is in grunt's troop and acted this turn, so grunt is skipped along with hero,
    // whose troop is marked as having acted.
    g.findPerson("recruit+1")->actionTurn = 3;
    UnitData& hero = *g.findPerson("hero");
    hero.markTroopActed();
    hero.isPlayerPerson = true;
    EXPECT_EQ(idsOf(gate.getLeaders(true, false)), "grunt+1");
    // With the second flag set, hero comes back; hero is the player person here.
    EXPECT_EQ(idsOf(gate.getLeaders(true, true)), "hero, grunt+1");
}

TEST(SpotData, PersonsInDisplayOrder) {
    const auto w = loadSpotWorld();
    GameData& g = *w->data;
    // Each leader is followed by its troop, with leaders in sortPriority order; page sits in the
    // first grunt's troop.
    EXPECT_EQ(idsOf(g.findSpot("gate")->getPersonsInOrder()),
              "hero, grunt, recruit, recruit+1, page, grunt+1, recruit+2, recruit+3");
    EXPECT_EQ(idsOf(g.findSpot("hall")->getPersonsInOrder()), "grunt+2, recruit+4, recruit+5");
}

TEST(SpotData, TroopsComeAndGo) {
    const auto w = loadSpotWorld();
    GameData& g = *w->data;
    SpotData& gate = *g.findSpot("gate");
    SpotData& rest = *g.findSpot("rest");
    UnitData& grunt = *g.findPerson("grunt");
    // Removing grunt with false takes it and its troop out of members but keeps the persons,
    // leaving grunt+1, hero, recruit+2 and recruit+3.
    gate.removeTroop(grunt, false);
    EXPECT_EQ(gate.members.size(), 4u);
    EXPECT_NE(g.findPerson("recruit"), nullptr);
    rest.addTroop(grunt);
    EXPECT_EQ(rest.members, (std::set<std::string>{"grunt", "page", "recruit", "recruit+1"}));
    // With true, the persons themselves go too, so none of the four can be found afterwards.
    rest.removeTroop(grunt, true);
    EXPECT_TRUE(rest.members.empty());
    for (const char* id : {"grunt", "page", "recruit", "recruit+1"})
        EXPECT_EQ(g.findPerson(id), nullptr) << id;
}

TEST(SpotData, PlayedPersonAndMapObject) {
    const auto w = loadSpotWorld();
    GameData& g = *w->data;
    SpotData& gate = *g.findSpot("gate");
    EXPECT_FALSE(gate.holdsPlayerPerson());
    g.playerPerson = g.findPerson("hero");
    EXPECT_TRUE(gate.holdsPlayerPerson());
    g.playerPower = g.findPower("east");
    // Setting the player power to east turns the check false, so it depends on that power as well
    // as on where the person is.
    EXPECT_FALSE(gate.holdsPlayerPerson());

    Spot* placeholder = gate.getMapObject();
    // Until a spot has its own object, every spot returns the same hidden placeholder.
    EXPECT_EQ(g.findSpot("hall")->getMapObject(), placeholder);
    EXPECT_FALSE(placeholder->isShown());
    auto owned = std::make_unique<Spot>(nullptr, 2, 3, "", &gate);
    Spot& object = *owned;
    w->event.spotObjects["gate"] = std::move(owned);
    EXPECT_EQ(gate.getMapObject(), &object);
    // The object built with &gate takes the spot's id as its name.
    EXPECT_EQ(object.name, "gate");
}

} // namespace
