/*
 * Builds the world declared in ConditionFunctionFixture.h from the script text below and evaluates
 * condition strings against it. SetUp first rebuilds the condition-function table, then loads the
 * script as scenario sc_test. It adds person records, map objects, three battle units on two
 * commanders and string variables. TearDown empties the lists outside the fixture that point at
 * its units. eval parses a condition and runs it through a GameScriptRuntime over the loaded data
 * and event state; errorOf and expectAll are built on eval.
 */
#include "scriptlang/ConditionFunctionFixture.h"

#include "gamedata/UnitData.h"
#include "scriptlang/ConditionFunctions.h"
#include "scriptlang/GameException.h"
#include "flow/GameScriptRuntime.h"
#include "scriptlang/ScriptTestUtil.h"

namespace {

// In this world pc's master is ghost, who has no unit record, s5 is in no power's member list and
// holds band, and late carries enable = 5.
const char* const kFunctionWorld = R"(
class soldier
{
	race = human
	hp = 100
}
class band
{
	race = human
	hp = 100
	member = soldier*2, page
}
unit king
{
	class = soldier
	race = human
	talent = on
}
unit queen
{
	class = soldier
	race = human
	talent = on
}
unit hero
{
	class = soldier
	race = human
	talent = on
	money = 70
}
unit page
{
	class = soldier
	race = human
	talent = on
}
unit wanderer
{
	class = soldier
	race = human
	talent = on
}
unit late
{
	class = soldier
	race = human
	talent = on
	enable = 5
}
unit pb
{
	class = soldier
	race = human
	money = 55
}
unit pc
{
	class = soldier
	race = human
}
power pa
{
	name = 甲国
	master = king
	money = 300
	member = s1, s2
}
power pb
{
	master = queen
	money = 100
	member = s3
}
power pc
{
	master = ghost
	member = s4
}
spot s1
{
	value = 10
	gain = 100
	member = king, soldier*2, band
}
spot s2
{
	gain = 50
	member = hero
}
spot s3
{
	gain = 30
	member = queen, soldier
}
spot s4
{
	member = soldier
}
spot s5
{
	gain = 7
	member = band
}
)";

} // namespace

void ConditionFunctionFixture::SetUp() {
    buildConditionFunctionTable();
    world = gdtest::load(kFunctionWorld, "sc_test");
    GameData& g = data();
    // With gainPer at 100 the world tests expect countGain(pa) of 150, the gains of s1 and s2
    // added.
    g.gainPer = 100;
    gdtest::buildRecords(g, {"s1", "s2", "s3", "s4", "s5"}, {"pa", "pb", "pc"});
    for (const char* tag : {"wanderer", "late", "pb", "pc"})
        g.createPerson(tag, false, false);
    person("wanderer").locationSpot = "s5";

    for (const char* name : {"s1", "s2", "s3", "s4", "s5"}) {
        auto object = std::make_unique<Spot>(nullptr, 5, 5, "", g.findSpot(name));
        object->shown = true;
        // The raw pointer stays valid after the unique_ptr moves into spotObjects, since moving
        // the unique_ptr does not move the Spot.
        spots.push_back(object.get());
        world->event.spotObjects[name] = std::move(object);
    }

    const char* const unitPersons[] = {"king", "queen", "soldier+4"};
    for (int i = 0; i < 3; ++i) {
        units[i].record = &person(unitPersons[i]);
        // Unit 0 goes to commander 0, the player side, and units 1 and 2 to the enemy side.
        units[i].side = commanders[i == 0 ? 0 : 1];
        units[i].side->units.push_back(&units[i]);
        world->event.battleUnits[unitPersons[i]] = &units[i];
        battleWnd.units.push_back(&units[i]);
    }
    // Conditions take one token per argument: ids with a "+" come through string variables.
    for (const char* id : {"band+1", "soldier+1", "soldier+2", "soldier+4", "soldier+6"}) {
        std::string name(id);
        // The name drops the '+': band+1 is stored under band1, so @band1 in a condition yields
        // the id band+1.
        name.erase(name.find('+'), 1);
        world->event.stringVars[name] = {id};
    }
    world->event.player = &playerSide;
    world->event.enemy1 = &enemySide;
}

void ConditionFunctionFixture::TearDown() {
    // battleWnd and timeWnd are not fixture members and outlive it, so their unit pointers and
    // time values are reset for the next test.
    battleWnd.units.clear();
    // The commanders would delete the fixture's own units.
    for (Person* commander : commanders)
        commander->units.clear();
    timeWnd.timeLimit = timeWnd.clock = kNoneValue;
}

int32_t ConditionFunctionFixture::eval(const std::string& condition) {
    const auto tree = scripttest::condition(condition);
    EXPECT_TRUE(tree) << condition;
    // A condition that does not parse is a recorded failure and yields INT32_MIN.
    if (!tree)
        return INT32_MIN;
    // A runtime is built per call over the current data and event, so changes made between calls
    // are seen.
    GameScriptRuntime runtime(data(), world->event);
    return tree->evalInt(runtime);
}

std::string ConditionFunctionFixture::errorOf(const std::string& condition) {
    // Only a GameException is caught; any other exception leaves the test.
    try {
        eval(condition);
    } catch (const GameException& e) {
        return e.what();
    }
    return std::string();
}

void ConditionFunctionFixture::expectAll(const std::vector<Case>& cases) {
    for (const Case& c : cases)
        EXPECT_EQ(eval(c.condition), c.value) << c.condition;
}

UnitData& ConditionFunctionFixture::person(const std::string& id) {
    UnitData* p = data().findPerson(id);
    EXPECT_NE(p, nullptr) << id;
    return *p;
}

void ConditionFunctionFixture::joinSpots(const std::string& a, const std::string& b) {
    Spot* from = world->event.findSpotObject(a);
    Spot* to = world->event.findSpotObject(b);
    from->neighbours.push_back(to);
    to->neighbours.push_back(from);
}
