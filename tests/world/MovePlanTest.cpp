// A computer power's troop planners on small maps: the zoned planner's filling of sources and its
// sending toward them, the planner without zones dealing troops out, and the connection cache
// that never merges its numbers.
#include "world/MovePlan.h"

#include "gamedata/ContextSettings.h"
#include "gamedata/GameDataTestUtil.h"
#include "gamedata/PowerData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "platform/Sys.h"
#include "world/Spot.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// The map for the fixture tests: the context lists mp_zone0 to mp_zone3 carry the prefix the tests
// hand to loadZones("mp_zone"), red holds twelve spots and blue two, a, b and d carry gains of 30,
// 20 and 10, and src and e carry values of 50 and 100.
const char* const kMovePlanWorld = R"(
context
{
	mp_zone0 = src, f1, f2, s1, s2
	mp_zone1 = m
	mp_zone2 = c
	mp_zone3 = f3
}
class mp_soldier
{
	race = human
	hp = 100
}
unit mp_u1
{
	class = mp_soldier
	value = 100
}
unit mp_u2
{
	class = mp_soldier
	value = 100
}
unit mp_u3
{
	class = mp_soldier
	value = 100
}
unit mp_u4
{
	class = mp_soldier
	value = 100
}
power red
{
	member = src, f1, f2, f3, s1, s2, m, c, a, b, d, h
}
power blue
{
	member = e, e2
}
spot src
{
	value = 50
}
spot f1
{
}
spot f2
{
}
spot f3
{
}
spot s1
{
}
spot s2
{
}
spot m
{
}
spot c
{
}
spot a
{
	gain = 30
}
spot b
{
	gain = 20
}
spot d
{
	gain = 10
}
spot h
{
}
spot e
{
	value = 100
}
spot e2
{
}
)";

// Puts zonesOff back to true and movementNum back to 1 when it is destroyed, so whatever loading
// or planning left in them does not reach the next test; the fixture holds one as a member, and
// the planner choice test makes one per case.
struct MovePlanSettingsRestored {
    ~MovePlanSettingsRestored() {
        zonesOff = true;
        movementNum = 1;
    }
};

class MovePlanMap : public ::testing::Test {
  protected:
    // Loads a fresh world and gives each of the fourteen spot records a Spot object with no
    // window. The looping tests call SetUp once per case, and reassigning world drops the previous
    // case's map, so each case starts with new spot objects and none of the earlier leaders.
    void SetUp() override {
        world = gdtest::load(kMovePlanWorld);
        GameData& data = *world->data;
        gdtest::buildRecords(data,
                             {"src", "f1", "f2", "f3", "s1", "s2", "m", "c", "a", "b", "d", "h", "e", "e2"},
                             {"red", "blue"});
        for (const auto& [name, record] : data.spots) {
            auto object = std::make_unique<Spot>(nullptr, 0, 0, "", record.get());
            // h is the only spot not shown; the no-zone dealing test parks a leader there that no
            // shown spot can take.
            object->shown = name != "h";
            world->event.spotObjects[name] = std::move(object);
        }
        // Red plans first; turn 3 is also the stamp that stamped() looks for.
        world->ctrl.powerOrder = {"red", "blue"};
        world->ctrl.phase = 2;
        world->ctrl.turn = 3;
    }
    // Switches zones off again, so a zoned case cannot leave its zones to the next case or to the
    // no-zone tests.
    void TearDown() override { world->data->loadZones("none"); }

    SpotData* record(const std::string& name) { return world->data->findSpot(name); }
    // Joins two spot objects both ways through their neighbour lists; the records themselves are
    // left as they are.
    void link(const std::string& from, const std::string& to) {
        Spot* a = world->event.findSpotObject(from);
        Spot* b = world->event.findSpotObject(to);
        a->neighbours.push_back(b);
        b->neighbours.push_back(a);
    }
    // Creates a person of the unit, makes it a leader and files its id among the spot record's
    // members, which is what leadersAt counts.
    UnitData* leader(const char* unit, const std::string& at) {
        UnitData* p = world->data->createPerson(unit, false, false);
        p->isLeader = true;
        record(at)->members.insert(p->id);
        return p;
    }
    int32_t leadersAt(const std::string& name) { return record(name)->countLeaders(); }
    // A person counts as sent this turn when its actionTurn equals the current turn, which is 3
    // after SetUp.
    bool stamped(const UnitData* person) const { return person->actionTurn == world->ctrl.turn; }

    std::unique_ptr<gdtest::World> world;
    MovePlanSettingsRestored restore_;
};

TEST_F(MovePlanMap, ZonedSourcesFillToTheCapUnlessTroopsAreFew) {
    // cap is the spot capacity and expected the leaders src holds afterwards; src's own value is
    // 50, so a need of 0 is already met, while a need of 1000000 never is.
    const struct {
        int32_t cap;
        bool secondary;
        int32_t forceNeeded;
        int32_t expected;
        const char* note;
    } cases[] = {
        {3, false, 0, 3, "four troops for three places: a primary source is filled to the cap"},
        {10, false, 0, 0, "few troops: the source's own value already meets its need"},
        {10, false, 1000000, 4, "few troops: every troop in range while below the need"},
        {3, true, 0, 0, "a secondary source stops at its need"},
        {3, true, 1000000, 3, "a secondary source below its need takes up to the cap"},
    };
    // Each case rebuilds the map by hand, because the fixture's own SetUp ran only once before the
    // test body.
    for (const auto& c : cases) {
        SetUp();
        // Zones are loaded only here, so TearDown's reset leaves each case to load them again.
        world->data->loadZones("mp_zone");
        world->data->spotCapacity = c.cap;
        link("src", "f1");
        link("src", "f2");
        link("src", "e");
        // Four leaders, two in f1 and two in f2, both of which border src.
        std::vector<UnitData*> feeders = {leader("mp_u1", "f1"), leader("mp_u2", "f1"), leader("mp_u3", "f2"),
                                          leader("mp_u4", "f2")};
        // Acted troops are not sent on in the second stage, so only the filling moves them.
        for (UnitData* p : feeders)
            p->actionTurn = world->ctrl.turn;
        // In the first case a cap of 3 lets three of the four feeders in and one stays behind,
        // which the sum over f1 and f2 checks as 4 - 3 = 1.
        SpotData* source = record("src");
        source->secondary = c.secondary;
        source->forceNeeded = c.forceNeeded;
        // src is the one source; it borders the enemy spot e.
        world->ctrl.moveList = {"src"};
        world->ctrl.planMovesZoned();
        EXPECT_EQ(leadersAt("src"), c.expected) << c.note;
        // Leaders only ever leave f1 and f2 for src, so the three counts together stay at four.
        EXPECT_EQ(leadersAt("f1") + leadersAt("f2"), 4 - c.expected) << c.note;
        TearDown();
    }
}

TEST_F(MovePlanMap, ZonedSendingWithOneTryAimsAtTheFirstSourceOnly) {
    // s1 lies beyond the enemy, so the way from c leads only to s2, over m in another zone.
    bool sawOne = false;
    bool sawMore = false;
    // Neighbouring seeds draw alike for a while: spread them.
    for (uint32_t seed = 7919; seed <= 7919 * 12; seed += 7919) {
        SetUp();
        world->data->loadZones("mp_zone");
        // With a cap of 1, m takes at most one of the two troops in c.
        world->data->spotCapacity = 1;
        link("s1", "e");
        link("e", "s2");
        link("s2", "m");
        link("m", "c");
        leader("mp_u1", "s1");
        leader("mp_u2", "s2");
        UnitData* first = leader("mp_u3", "c");
        UnitData* second = leader("mp_u4", "c");
        // Both s1 and s2 are sources, with s1 listed first.
        world->ctrl.moveList = {"s1", "s2"};
        // The draws: the shuffle of red's twelve spots, then the tries of c, the one spot that sends.
        plat::srand15(seed);
        // Replays the planner's draws: eleven are thrown away, and the twelfth decides c's tries.
        for (int i = 0; i < 11; ++i)
            plat::rand15();
        // For a draw r below 32768 this gives 1, 2 or 3: r = 10922 gives 32766 / 32768 = 0 and one
        // try, while r = 10923 gives 32769 / 32768 = 1 and two tries.
        const int tries = 1 + static_cast<int>(plat::rand15() * 3 / 32768);
        // Reseeding hands the planner the same sequence that was just replayed.
        plat::srand15(seed);
        world->ctrl.planMovesZoned();
        // One try aims only at s1, which no way from c reaches without crossing e, so nothing
        // moves; with more tries the planner reaches s2, and one troop goes a single stop to m.
        const int32_t expectedAtM = tries == 1 ? 0 : 1;
        EXPECT_EQ(leadersAt("m"), expectedAtM) << "seed " << seed;
        EXPECT_EQ(leadersAt("c"), 2 - expectedAtM) << "seed " << seed;
        // Only the troop sent to m carries the turn stamp.
        EXPECT_EQ(static_cast<int>(stamped(first)) + static_cast<int>(stamped(second)), expectedAtM)
            << "seed " << seed;
        // The sources keep their own leaders either way.
        EXPECT_EQ(leadersAt("s1") + leadersAt("s2"), 2) << "seed " << seed;
        (tries == 1 ? sawOne : sawMore) = true;
        TearDown();
    }
    // Both outcomes must occur among the twelve seeds.
    EXPECT_TRUE(sawOne);
    EXPECT_TRUE(sawMore);
}

TEST_F(MovePlanMap, ZonedSendingStopsAtAFullStopInTheOwnZoneAndKeepsASecondarySourcesLastTroop) {
    // src borders the enemy; f1 and f2 share its zone, f3 lies in a zone of its own behind f1, out of
    // src's range.
    const struct {
        // expectedSent is how many of the sender's two troops reach src, which already holds one
        // of its own.
        const char* sender;
        bool senderIsSecondarySource;
        int32_t cap;
        int32_t expectedSent;
        const char* note;
    } cases[] = {
        {"f3", false, 3, 2, "room at the stop: troops go up to the room"},
        {"f2", false, 1, 0, "the stop in the sender's own zone is full: nothing is sent"},
        {"f3", true, 3, 1, "a secondary source keeps its last troop"},
    };
    for (const auto& c : cases) {
        SetUp();
        world->data->loadZones("mp_zone");
        // At a cap of 3, src's own troop leaves room for two, so f3 sends both; at a cap of 1, src
        // is already full.
        world->data->spotCapacity = c.cap;
        // The chain runs e, src, f1, and then f2 and f3 each branch off f1.
        link("src", "e");
        link("src", "f1");
        link("f1", "f2");
        link("f1", "f3");
        leader("mp_u1", "src");
        leader("mp_u3", c.sender);
        leader("mp_u4", c.sender);
        world->ctrl.moveList = {"src"};
        // Listed as a second source and marked secondary, the sender keeps one of its two troops,
        // and one is sent.
        if (c.senderIsSecondarySource) {
            world->ctrl.moveList.push_back(c.sender);
            record(c.sender)->secondary = true;
        }
        // Whatever the tries drawn, the first source is src.
        world->ctrl.planMovesZoned();
        // Whatever leaves the sender arrives in src.
        EXPECT_EQ(leadersAt(c.sender), 2 - c.expectedSent) << c.note;
        EXPECT_EQ(leadersAt("src"), 1 + c.expectedSent) << c.note;
        TearDown();
    }
}

TEST_F(MovePlanMap, NoZoneDealingWithCapOneEndsWithEveryonePlaced) {
    const struct {
        // strayInHiddenSpot adds a fourth leader in h.
        bool strayInHiddenSpot;
        const char* note;
    } cases[] = {
        {false, "three leaders for three spots of one place each"},
        {true, "a leader no shown spot can take goes back home and the dealing ends"},
    };
    for (const auto& c : cases) {
        SetUp();
        // With a cap of 1, three leaders in a can only end up one each in a, b and d.
        world->data->spotCapacity = 1;
        // e borders a; b and d lie behind a; h is hidden and joined to nothing.
        link("e", "a");
        link("a", "b");
        link("b", "d");
        // All three start in a, the spot that borders e.
        std::vector<UnitData*> inA = {leader("mp_u1", "a"), leader("mp_u2", "a"), leader("mp_u3", "a")};
        UnitData* stray = c.strayInHiddenSpot ? leader("mp_u4", "h") : nullptr;
        // e is the only target.
        world->ctrl.targetList = {"e"};
        world->ctrl.planMovesNoZone();
        EXPECT_EQ(leadersAt("a"), 1) << c.note;
        EXPECT_EQ(leadersAt("b"), 1) << c.note;
        EXPECT_EQ(leadersAt("d"), 1) << c.note;
        // Exactly one of the three stays in a, and only the two that left carry the stamp.
        int stayed = 0;
        for (const UnitData* p : inA) {
            const bool home = record("a")->members.count(p->id) != 0;
            EXPECT_EQ(stamped(p), !home) << c.note << ": only troops that changed spots are stamped";
            stayed += home ? 1 : 0;
        }
        EXPECT_EQ(stayed, 1) << c.note;
        // The stray ends where it started, and unstamped.
        if (stray) {
            EXPECT_EQ(leadersAt("h"), 1) << c.note;
            EXPECT_FALSE(stamped(stray)) << c.note;
        }
        TearDown();
    }
}

TEST_F(MovePlanMap, NoZoneDealingKeepsPersonsWithoutATroop) {
    // With a cap of 2, the leader goes from b to a, next to the target e, while the person who
    // leads no troop is left in b.
    world->data->spotCapacity = 2;
    link("e", "a");
    link("a", "b");
    UnitData* troop = leader("mp_u1", "b");
    // The official is created without being made a leader.
    UnitData* official = world->data->createPerson("mp_u2", false, false);
    record("b")->members.insert(official->id);
    world->ctrl.targetList = {"e"};
    world->ctrl.planMovesNoZone();
    EXPECT_EQ(record("a")->members.count(troop->id), 1u);
    EXPECT_EQ(record("b")->members.count(official->id), 1u);
}

TEST_F(MovePlanMap, SpotGroupsAreNumberedOnceAndNeverMerged) {
    // The only link, so c, d, f1 and f2 each lie apart.
    link("a", "b");
    // One cache is shared by all five calls.
    SpotGroups groups;
    const struct {
        const char* a;
        const char* b;
        bool expected;
        const char* note;
    } calls[] = {
        {"a", "c", false, "c lies apart: a and c get numbers of their own"},
        {"b", "c", false, "b gets a third number"},
        {"a", "b", false, "a and b are joined but were numbered apart"},
        {"b", "d", false, "d gets a fourth number"},
        {"f1", "f2", false, "apart again"},
    };
    // Trace: the first call numbers a and c, then b, d, f1 and f2 add one number each, six in all;
    // a and b keep their separate numbers although they are linked.
    for (const auto& c : calls)
        EXPECT_EQ(isSameSpotGroup(*record(c.a), *record(c.b), groups), c.expected) << c.note;
    EXPECT_EQ(groups.counter, 6);

    // A fresh cache meets a and b together first and gives both one number; asked again in the
    // other order it still finds them alike, and the counter stays at 1.
    SpotGroups fresh;
    EXPECT_TRUE(isSameSpotGroup(*record("a"), *record("b"), fresh));
    EXPECT_TRUE(isSameSpotGroup(*record("b"), *record("a"), fresh));
    EXPECT_EQ(fresh.counter, 1);
}

// A troop holds the border spot, which takes one; another stands three zones behind it. The zoned
// planner moves that one a stop forward, the planner without zones deals it to the richest spot
// with room.
const char* const kMovePlanChoiceWorld = R"(
context
{
	default_ending = off
%ZONES%}
class mpc_soldier
{
	race = human
	hp = 100
}
unit mpc_u1
{
	class = mpc_soldier
}
power mpc_red
{
	member = mpc_b, mpc_m1, mpc_m2, mpc_far
}
power mpc_blue
{
	member = mpc_e
}
spot mpc_b
{
}
spot mpc_m1
{
	gain = 50
}
spot mpc_m2
{
}
spot mpc_far
{
}
spot mpc_e
{
}
)";

TEST(MovePlanChoice, TheZoneListsAndModeNoZoneChooseThePlanner) {
    const struct {
        // expected is where the troop that starts in mpc_far ends up.
        bool zoneLists;
        bool modeNoZone;
        const char* expected;
        const char* note;
    } cases[] = {
        {true, false, "mpc_m2", "zones: one stop, the next one lying in another zone"},
        {true, true, "mpc_m1", "\"@mode_nozone\" on: dealt out anew"},
        {false, false, "mpc_m1", "no zone lists: dealt out anew"},
    };
    for (const auto& c : cases) {
        // Each case copies the script and replaces "%ZONES%", seven characters, with the four zone
        // lists or with nothing.
        std::string script = kMovePlanChoiceWorld;
        const char* zones =
            c.zoneLists ? "\tzone0 = mpc_b\n\tzone1 = mpc_m1\n\tzone2 = mpc_m2\n\tzone3 = mpc_far\n" : "";
        script.replace(script.find("%ZONES%"), 7, zones);
        auto w = gdtest::load(script);
        // Declared after w, so it restores the settings before w is destroyed at the end of each
        // case.
        MovePlanSettingsRestored restore;
        GameData& data = *w->data;
        const std::vector<std::string> names = {"mpc_b", "mpc_m1", "mpc_m2", "mpc_far", "mpc_e"};
        gdtest::buildRecords(data, names, {"mpc_red", "mpc_blue"});
        // Every spot is shown here, unlike the fixture's h.
        for (const std::string& name : names) {
            auto object = std::make_unique<Spot>(nullptr, 0, 0, "", data.findSpot(name));
            object->shown = true;
            w->event.spotObjects[name] = std::move(object);
        }
        // The chain e, b, m1, m2, far puts mpc_far three stops behind the border spot mpc_b.
        const std::pair<const char*, const char*> links[] = {
            {"mpc_e", "mpc_b"}, {"mpc_b", "mpc_m1"}, {"mpc_m1", "mpc_m2"}, {"mpc_m2", "mpc_far"}};
        for (const auto& [from, to] : links) {
            Spot* a = w->event.findSpotObject(from);
            Spot* b = w->event.findSpotObject(to);
            a->neighbours.push_back(b);
            b->neighbours.push_back(a);
        }
        for (const char* id : {"mpc_red", "mpc_blue"})
            data.findPower(id)->active = true;
        // With a cap of 1 the guard fills mpc_b, so the other troop cannot join it.
        data.spotCapacity = 1;
        // Set only in the second case; the third case has no zone lists at all.
        if (c.modeNoZone)
            data.setVariableInt("@mode_nozone", 1, true);
        // Zones are read after the mode variable is set.
        data.loadScenarioZones();
        UnitData* guard = data.createPerson("mpc_u1", false, false);
        guard->isLeader = true;
        data.findSpot("mpc_b")->members.insert(guard->id);
        UnitData* troop = data.createPerson("mpc_u1", false, false);
        troop->isLeader = true;
        data.findSpot("mpc_far")->members.insert(troop->id);

        GameCtrl& ctrl = w->ctrl;
        ctrl.powerOrder = {"mpc_red", "mpc_blue"};
        ctrl.phase = 2;
        ctrl.aiStage = 0;
        ctrl.replan = true;
        // The end spot shows which planner act() chose: mpc_m2 is one stop forward from mpc_far,
        // and mpc_m1, with gain 50, is the richest spot with room.
        ctrl.act();
        ASSERT_NE(troop->getSpot(), nullptr) << c.note;
        EXPECT_EQ(troop->getSpot()->id, c.expected) << c.note;
        // The guard stays on the border either way.
        EXPECT_EQ(guard->getSpot()->id, "mpc_b") << c.note;
        // Zones are switched off before the next case.
        w->data->loadZones("none");
    }
}

} // namespace
