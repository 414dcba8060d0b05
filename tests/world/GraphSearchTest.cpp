// The searches over the world map's graph on small maps of spots, multi-segment routes and escape
// routes: neighbours, reachability, routes and their ties, the next stop across zones, the range
// with its first-taken-out steps, and the nearest spot with room.
#include "world/GraphSearch.h"

#include "gamedata/ContextSettings.h"
#include "gamedata/GameDataTestUtil.h"
#include "gamedata/PowerData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "platform/Sys.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

const char* const kGraphSearchWorld = R"(
context
{
	zone0 = a, b, c, m1, m2, z, s1
	zone1 = d, s2
	zone2 = s3, s4, s5
	zone3 = s6
}
class soldier
{
	race = human
	hp = 100
}
unit u1
{
	class = soldier
}
unit u2
{
	class = soldier
}
unit u3
{
	class = soldier
}
unit u4
{
	class = soldier
}
power red
{
	member = a, b, c, d, e, m1, m2, z, q, s1, s2, s3, s4, s5, s6
}
power blue
{
	member = x
}
spot a
{
}
spot b
{
}
spot c
{
}
spot d
{
}
spot e
{
}
spot m1
{
}
spot m2
{
}
spot z
{
}
spot q
{
}
spot x
{
}
spot n
{
}
spot s1
{
}
spot s2
{
}
spot s3
{
}
spot s4
{
}
spot s5
{
}
spot s6
{
}
)";

// A route segment; an escape one when asked.
class GraphSearchSegment : public SpotElm {
  public:
    GraphSearchSegment(std::string name, bool escape)
        : SpotElm(nullptr, 0, 0, 0, 0, std::move(name)), escape_(escape) {
        shown = true;
    }
    void showOnMap() override {}
    void removeFromMap() override {}
    void restoreOnMap() override {}
    bool isEscape() const override { return escape_; }

  private:
    bool escape_;
};

struct GraphSearchZonesRestored {
    ~GraphSearchZonesRestored() {
        zonesOff = true;
        movementNum = 1;
        employRange = 1;
    }
};

class GraphSearchMap : public ::testing::Test {
  protected:
    void SetUp() override {
        world = gdtest::load(kGraphSearchWorld);
        gdtest::buildRecords(*world->data,
                             {"a", "b", "c", "d", "e", "m1", "m2", "z", "q", "x", "n", "s1", "s2", "s3", "s4",
                              "s5", "s6"},
                             {"red", "blue"});
        for (const auto& [name, record] : world->data->spots) {
            auto object = std::make_unique<Spot>(nullptr, 0, 0, "", record.get());
            object->shown = true;
            world->event.spotObjects[name] = std::move(object);
        }
    }
    void TearDown() override { world->data->loadZones("none"); }

    Spot* spot(const std::string& name) { return world->event.findSpotObject(name); }
    SpotData* record(const std::string& name) { return world->data->findSpot(name); }

    // A route of the given number of segments between two spots, in the order the map shows it.
    void route(const std::string& from, const std::string& to, int segments = 1, bool escape = false) {
        SpotElm* behind = spot(from);
        for (int i = 0; i < segments; ++i) {
            segments_.push_back(std::make_unique<GraphSearchSegment>(from + "-" + to, escape));
            SpotElm* segment = segments_.back().get();
            segment->neighbours.push_back(behind);
            behind->neighbours.push_back(segment);
            behind = segment;
        }
        SpotElm* end = spot(to);
        behind->neighbours.push_back(end);
        end->neighbours.push_back(behind);
    }
    // a - b, a = c over three segments, c - d, a ~ q by escape only, b - x (blue) - e, and two
    // equal ways a - m1 - z and a - m2 - z, z showing its link to m2 first.
    void buildMain() {
        route("a", "b");
        route("a", "c", 3);
        route("c", "d");
        route("a", "q", 1, true);
        route("b", "x");
        route("x", "e");
        route("a", "m1");
        route("a", "m2");
        route("m2", "z");
        route("m1", "z");
    }
    // The range's first-taken-out quirk: s3 is taken out over s2 with two zone steps before the way
    // over s4 and s5 with one step reaches it, so s6 behind it falls out of a range of 2.
    void buildQuirk() {
        route("s1", "s2");
        route("s1", "s4");
        route("s2", "s3");
        route("s4", "s5");
        route("s5", "s3");
        route("s3", "s6");
    }
    void useZones() { world->data->loadZones("zone"); }
    void addLeader(const char* person, const std::string& at) {
        UnitData* p = world->data->createPerson(person, false, false);
        ASSERT_NE(p, nullptr);
        p->isLeader = true;
        record(at)->members.insert(p->id);
    }

    static std::string names(const SpotSet& set) {
        std::string out;
        for (const Spot* s : set)
            out += (out.empty() ? "" : " ") + s->name;
        return out;
    }
    static std::string names(const SpotDataSet& set) {
        std::string out;
        for (const SpotData* s : set)
            out += (out.empty() ? "" : " ") + s->id;
        return out;
    }
    static std::string names(const std::vector<Spot*>& list) {
        std::string out;
        for (const Spot* s : list)
            out += (out.empty() ? "" : " ") + s->name;
        return out;
    }

    std::unique_ptr<gdtest::World> world;
    GraphSearchZonesRestored restore_;

  private:
    std::vector<std::unique_ptr<GraphSearchSegment>> segments_;
};

TEST_F(GraphSearchMap, AdjacentSpotsStopAtTheFirstSpotOfEveryRoute) {
    buildMain();
    PowerData* red = world->data->findPower("red");
    PowerData* neutral = &world->data->neutralPower;
    const struct {
        const char* start;
        const PowerData* power;
        int mode;
        const char* expected;
    } cases[] = {
        {"a", red, 0, "b c m1 m2"}, // c over three segments; q by escape only; d behind c
        {"a", red, 1, ""},
        {"b", red, 1, "x"},
        {"a", nullptr, 2, "b c m1 m2"},
        {"x", nullptr, 7, "b e"},
        {"a", neutral, 0, ""},
        {"a", neutral, 1, ""},
        {"q", nullptr, 2, ""},
    };
    SpotSet result;
    for (const auto& c : cases) {
        collectAdjacentSpots(result, spot(c.start), c.power, c.mode);
        EXPECT_EQ(names(result), c.expected) << c.start << " mode " << c.mode;
    }
}

TEST_F(GraphSearchMap, ReachabilityFollowsSegmentsAndOwnSpots) {
    buildMain();
    const struct {
        const char* from;
        const char* to;
        bool ownOnly;
        bool expected;
    } cases[] = {
        {"a", "d", true, true},   // over c and its three segments
        {"a", "a", true, true},
        {"a", "q", false, false}, // escape only
        {"a", "e", true, false},  // only through blue x
        {"a", "e", false, true},
        {"a", "x", true, false},
        {"a", "x", false, true},
        {"x", "b", true, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isSpotReachable(spot(c.from), spot(c.to), c.ownOnly), c.expected)
            << c.from << " to " << c.to << (c.ownOnly ? " own" : "");
}

TEST_F(GraphSearchMap, RoutesCountSegmentsAndTakeTheFirstLinkOnTies) {
    buildMain();
    const struct {
        const char* from;
        const char* to;
        bool ownOnly;
        const char* expected;
    } cases[] = {
        {"a", "d", true, "a c d"},
        {"a", "a", true, "a"},
        {"a", "e", true, ""},
        {"a", "e", false, "a b x e"},
        {"a", "q", false, ""},
        {"a", "z", true, "a m2 z"}, // z links m2 first
        {"z", "a", true, "z m1 a"}, // a links m1 first
        {"a", "n", false, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(names(findRoute(record(c.from), record(c.to), c.ownOnly)), c.expected)
            << c.from << " to " << c.to;
}

TEST_F(GraphSearchMap, NextStopEndsAtTheFirstZoneChangeAfterTheFirstStep) {
    buildMain();
    buildQuirk();
    route("d", "s2");
    const struct {
        bool zones;
        int32_t movement;
        const char* from;
        const char* to;
        const char* expected;
    } cases[] = {
        {true, 1, "a", "d", "c"},  // c to d changes zone
        {true, 2, "a", "d", "d"},
        {false, 1, "a", "d", "d"},
        {true, 1, "c", "d", "d"},  // the first step always counts one
        {true, 1, "a", "z", "z"},
        {true, 1, "a", "e", "a"},  // no own route
        {true, 1, "d", "s6", "s2"}, // d s2 s3 s6: two zone changes after the first step
        {true, 2, "d", "s6", "s3"},
        {true, 0, "a", "b", "a"},
    };
    for (const auto& c : cases) {
        world->data->loadZones(c.zones ? "zone" : "none");
        movementNum = c.movement;
        const SpotData* stop = nextStopToward(record(c.from), record(c.to));
        ASSERT_NE(stop, nullptr);
        EXPECT_EQ(stop->id, c.expected) << c.from << " to " << c.to << " movement " << c.movement;
    }
}

TEST_F(GraphSearchMap, RangeKeepsTheStepsOfTheFirstWayTakenOut) {
    buildMain();
    buildQuirk();
    const struct {
        bool zones;
        int32_t movement;
        int32_t employ;
        bool employFlag;
        const char* start;
        const char* expected;
    } cases[] = {
        {true, 2, 1, false, "s1", "s2 s3 s4 s5"}, // s6 is two steps behind s5 but three behind s3
        {true, 3, 1, false, "s1", "s2 s3 s4 s5 s6"},
        {true, 1, 2, true, "s1", "s2 s3 s4 s5"},
        {true, 1, 1, false, "s1", "s2 s3 s4 s5"}, // s3 over s5 with one step
        {false, 1, 1, false, "s1", "s2 s3 s4 s5 s6"},
        // c lies over three segments: the search ends at the second, so c and d behind it are
        // out of every range; d would be a zone further.
        {true, 1, 1, false, "a", "b m1 m2 z"},
        {true, 1, 2, true, "a", "b m1 m2 z"},
        {false, 1, 1, false, "a", "b m1 m2 z"}, // e only through blue x, q by escape only
        {false, 1, 1, false, "c", "d"},
        {false, 1, 1, false, "x", ""},
        {false, 1, 1, false, "n", ""},
    };
    for (const auto& c : cases) {
        world->data->loadZones(c.zones ? "zone" : "none");
        movementNum = c.movement;
        employRange = c.employ;
        EXPECT_EQ(names(collectSpotsInRange(spot(c.start), c.employFlag)), c.expected)
            << c.start << " movement " << c.movement << " employ " << c.employ;
    }
}

TEST_F(GraphSearchMap, NearestSpotWithRoomStaysInTheOwnersLand) {
    buildMain();
    world->data->spotCapacity = 1;
    addLeader("u1", "a");
    addLeader("u2", "b");
    addLeader("u3", "m1");
    // From a: b and m1 are full, m2 is as near and has room; c lies two segments further.
    const SpotData* found = findNearestSpotWithRoom(spot("a"));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->id, "m2");
    // Blue x has room itself; full, its red neighbours do not count.
    found = findNearestSpotWithRoom(spot("x"));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->id, "x");
    addLeader("u4", "x");
    EXPECT_EQ(findNearestSpotWithRoom(spot("x")), nullptr);
    world->data->spotCapacity = 0;
    EXPECT_EQ(findNearestSpotWithRoom(spot("a")), nullptr);
}

TEST_F(GraphSearchMap, NearestSpotWithRoomDrawsAmongEquallyNearSpots) {
    buildMain();
    world->data->spotCapacity = 1;
    addLeader("u1", "a");
    std::set<std::string> seen;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        plat::srand15(seed);
        const SpotData* first = findNearestSpotWithRoom(spot("a"));
        plat::srand15(seed);
        const SpotData* again = findNearestSpotWithRoom(spot("a"));
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first, again) << seed;
        seen.insert(first->id);
    }
    EXPECT_EQ(seen, (std::set<std::string>{"b", "m1", "m2"}));
}

// Links between two objects, in the order a map shows them.
void graphSearchJoin(SpotElm& a, SpotElm& b) {
    a.neighbours.push_back(&b);
    b.neighbours.push_back(&a);
}

// A route linked by its key to a hidden route would lead one way only; a ring of segments leads
// to no spot at all.
TEST_F(GraphSearchMap, HiddenSegmentsAndRingsOfSegmentsLeadNowhere) {
    GraphSearchSegment hidden("a-b", false), branch("c-hidden", false);
    // a - b hidden: the spots let go of it, it keeps its ends; then c is linked to it.
    hidden.neighbours = {spot("a"), spot("b")};
    hidden.clearShown();
    graphSearchJoin(*spot("c"), branch);
    graphSearchJoin(branch, hidden);
    EXPECT_FALSE(isSpotReachable(spot("c"), spot("a"), false));
    EXPECT_TRUE(findRoute(record("c"), record("a"), false).empty());
    SpotSet result;
    collectAdjacentSpots(result, spot("c"), nullptr, 2);
    EXPECT_TRUE(result.empty());
    EXPECT_EQ(otherEndOfSegment(&branch, spot("c")), nullptr);

    // d leads into r1 of the ring r1 - r2 - r3 - r1, whose first link is r2.
    GraphSearchSegment r1("r1", false), r2("r2", false), r3("r3", false);
    graphSearchJoin(r1, r2);
    graphSearchJoin(r2, r3);
    graphSearchJoin(r3, r1);
    graphSearchJoin(r1, *spot("d"));
    EXPECT_EQ(otherEndOfSegment(&r1, spot("d")), nullptr);
    EXPECT_TRUE(collectSpotsInRange(spot("d"), false).empty());
}

} // namespace
