// Strength, affinity, loyalty and the rules of taking a person into a troop.
#include "gamedata/GameDataTestUtil.h"

#include "gamedata/PowerData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "platform/Sys.h"

#include <gtest/gtest.h>

namespace {

using gdtest::buildRecords;
using gdtest::load;

// Each case changes one group of a fresh person's values and checks the strength that results. For
// example, hp 100 alone gives 1, hp 19 gives 0, and huge attack, defense and level stop at
// INT32_MAX instead of wrapping.
TEST(Rules, StrengthWorkedValues) {
    const auto w = load(R"(
class summoner
{
	element_max = 4
}
class valued
{
	value = 5
}
skill might
{
	value = 7
}
)");
    GameData& g = *w->data;
    // Holds a label for failure messages, a setter applied to the fresh person, and the expected
    // strength.
    struct Case {
        const char* label;
        void (*set)(UnitData&);
        int32_t strength;
    };
    const Case cases[] = {
        {"hp 100", [](UnitData&) {}, 1},
        {"level 10", [](UnitData& p) { p.level = 10; }, 2},
        {"each term cut", [](UnitData& p) { p.hp = 19; }, 0},
        {"attack group",
         [](UnitData& p) {
             // Setting hp to 0 removes the base term of 1, so the case value comes only from the
             // terms it sets: attack 10 and dext 10 give 2.
             p.hp = 0;
             p.attack = 10;
             p.dext = 10;
         },
         2},
        {"the small terms",
         [](UnitData& p) {
             p.hp = 0;
             p.speed = 3;
             p.move = 2;
             p.hprec = 1;
             p.mprec = 1;
             p.mp = 5;
         },
         2},
        {"constitution 5",
         [](UnitData& p) {
             p.hp = 0;
             p.attack = 100;
             // With attack 100, a fire constitution of 5 gives 11 and one of 3 gives 9, so the
             // constitution term changes the result by 2 here.
             p.constitution = {{"fire", 5}};
         },
         11},
        {"constitution 3",
         [](UnitData& p) {
             p.hp = 0;
             p.attack = 100;
             p.constitution = {{"fire", 3}};
         },
         9},
        {"skill value", [](UnitData& p) { p.skills = {"might"}; }, 9},
        {"summons",
         [](UnitData& p) {
             p.hp = 0;
             // The class and unit are both named summoner, so the lookup reaches the summoner
             // class with element_max 4, which gives 7 with hp 0.
             p.className = "summoner";
             p.unitName = "summoner";
         },
         7},
        {"own value",
         [](UnitData& p) {
             p.className = "valued";
             p.unitName = "valued";
         },
         7},
        {"no overflow",
         [](UnitData& p) {
             p.attack = INT32_MAX;
             p.defense = INT32_MAX;
             p.level = 100000;
         },
         INT32_MAX},
    };
    // Each case starts from a new person whose gameData points at g, so class and skill lookups
    // resolve, and whose hp is 100.
    for (const Case& c : cases) {
        UnitData p;
        p.gameData = &g;
        p.hp = 100;
        c.set(p);
        EXPECT_EQ(p.computeStrength(), c.strength) << c.label;
        // computeStrength returns the value and also stores it in the strength field.
        EXPECT_EQ(p.strength, c.strength) << c.label;
    }
}

// Defines races with align values (orc has none), persons with align, enemy and "loyal =
// master*value" entries, and four powers. Power pc's master dead_king has no unit block. Fighter
// and duelist share the fkey blade, and the last group of persons tests friend lists and the
// same_friend and same_call switches. leave_period 5 sets how long a recent leave counts.
const char* const kRulesWorld = R"(
context
{
	leave_period = 5
}
race human
{
	align = 10
}
race elf
{
	align = 90
}
race orc
{
	name = オーク
}
class plain
{
	race = human
}
class elfish
{
	race = elf
}
class orcish
{
	race = orc
}
class fighter
{
	race = human
	fkey = blade
}
class duelist
{
	race = human
	fkey = blade
}
class mage
{
	race = human
}
unit a0
{
	class = plain
	race = human
	align = 0
}
unit a10
{
	class = plain
	race = human
	align = 10
}
unit a30
{
	class = plain
	race = human
	align = 30
}
unit a30b
{
	class = plain
	race = human
	align = 30
}
unit a45
{
	class = plain
	race = human
	align = 45
}
unit a50
{
	class = plain
	race = human
	align = 50
}
unit a90
{
	class = plain
	race = human
	align = 90
}
unit hater
{
	class = plain
	race = human
	align = 50
	enemy = a50
}
unit bare_human
{
	class = plain
	race = human
}
unit bare_elf
{
	class = elfish
	race = elf
}
unit bare_orc
{
	class = orcish
	race = orc
}
unit lord
{
	class = plain
	race = human
	talent = on
	align = 50
}
unit captain
{
	class = plain
	race = human
	talent = on
	align = 10
}
unit vassal
{
	class = plain
	race = human
	talent = on
	align = 90
	loyal = lord*80
}
unit rebel
{
	class = plain
	race = human
	talent = on
	align = 90
	loyal = rebel*70
}
unit orphan
{
	class = plain
	race = human
	talent = on
	align = 90
	loyal = nobody*60
}
unit foe
{
	class = plain
	race = human
	talent = on
	align = 90
	enemy = captain
}
unit free
{
	class = plain
	race = human
	talent = on
	align = 90
}
unit outsider
{
	class = plain
	race = human
	talent = on
	align = 50
}
unit drifter
{
	class = plain
	race = human
	talent = on
	align = 10
}
unit zealot
{
	class = plain
	race = human
	talent = on
	loyal = zealot*100
}
unit heir
{
	class = plain
	race = human
	talent = on
	loyal = dead_king*100
}
unit fickle
{
	class = plain
	race = human
	talent = on
	loyal = lord*0
}
power pa
{
	master = lord
	member = s1
}
power pb
{
	master = outsider
	member = s2
}
power pz
{
	master = zealot
	member = s3
}
power pc
{
	master = dead_king
	member = s4
}
spot s1
{
	member = lord, captain, vassal, rebel, orphan, foe, free, fickle
}
spot s2
{
	member = outsider
}
spot s3
{
	member = zealot
}
spot s4
{
	member = heir
}
unit picky
{
	class = fighter
	race = human
	friend = male, female
}
unit loner
{
	class = fighter
	race = human
}
unit cold
{
	class = fighter
	race = human
	same_friend = off
}
unit colder
{
	class = fighter
	race = human
	same_friend = off
	same_call = off
}
unit listed
{
	class = fighter
	race = human
	friend = mage, elf
}
unit allc
{
	class = fighter
	race = human
	friend = allclass, elf
	same_friend = off
}
unit allc_on
{
	class = fighter
	race = human
	friend = allclass
}
unit strict
{
	class = fighter
	race = human
	friend = mage, human
	same_friend = off
}
unit named
{
	class = fighter
	race = human
	friend = guest
}
unit m_fighter
{
	class = fighter
	race = human
	sex = male
}
unit duel
{
	class = duelist
	race = human
}
unit mage1
{
	class = mage
	race = human
}
unit elf_a
{
	class = elfish
	race = elf
}
unit elf_f
{
	class = fighter
	race = elf
}
unit guest
{
	class = mage
	race = human
}
unit spiteful
{
	class = mage
	race = human
	enemy = loner
}
)";

// Builds records for the four spots and four powers, then creates a person for every unit block
// that no spot made, so that findPerson succeeds for all of them.
std::unique_ptr<gdtest::World> loadRulesWorld() {
    auto w = load(kRulesWorld);
    GameData& g = *w->data;
    const ScriptStructTable* units = g.scripts.findKind("unit");
    buildRecords(g, {"s1", "s2", "s3", "s4"}, {"pa", "pb", "pz", "pc"});
    for (const auto& [tag, s] : units->structs()) {
        if (!g.findPerson(tag))
            g.createPerson(tag, false, false);
    }
    return w;
}

// Checks getAffinity between pairs of persons, which is not symmetric: hater has a50 as an enemy
// and scores 0 toward it, while a50 scores 100 toward hater. It then checks a played person, whose
// trust changes the outcome.
TEST(Rules, Affinity) {
    const auto w = loadRulesWorld();
    GameData& g = *w->data;
    struct Case {
        const char* a;
        const char* b;
        int32_t value;
    };
    const Case cases[] = {
        {"a10", "a90", 60},
        {"a0", "a50", 0},
        {"a30", "a30b", 100},
        {"hater", "a50", 0},
        {"a50", "hater", 100},
        {"a10", "bare_elf", 60},
        {"bare_orc", "a50", 100},
        {"bare_human", "bare_orc", 100},
        {"bare_elf", "bare_human", 60},
    };
    // Every case dereferences findPerson, so each name here must be one of the unit blocks.
    for (const Case& c : cases)
        EXPECT_EQ(g.findPerson(c.a)->getAffinity(*g.findPerson(c.b)), c.value) << c.a << " " << c.b;

    UnitData& player = *g.findPerson("a45");
    player.isPlayerPerson = true;
    player.trust = 60;
    // With player a45 at trust 60, a10 scores 1. With player a50 at trust 60, a0 scores 0, and
    // raising that trust to 130 makes a10 score 50.
    EXPECT_EQ(g.findPerson("a10")->getAffinity(player), 1);
    UnitData& low = *g.findPerson("a50");
    low.isPlayerPerson = true;
    low.trust = 60;
    EXPECT_EQ(g.findPerson("a0")->getAffinity(low), 0);
    low.trust = 130;
    EXPECT_EQ(g.findPerson("a10")->getAffinity(low), 20 + 30);
}

// getAffinityToMaster depends on the phase: vassal, loyal to lord at 80, scores 60 toward captain
// in phase 2 but 0 in phase 1. An empty master means none, which gives vassal 100.
TEST(Rules, AffinityToAWouldBeMaster) {
    const auto w = loadRulesWorld();
    GameData& g = *w->data;
    struct Case {
        const char* person;
        const char* master; // empty: none
        int32_t phase;
        int32_t value;
    };
    const Case cases[] = {
        {"vassal", "", 1, 100},     {"vassal", "captain", 2, 60}, {"vassal", "captain", 1, 0},
        {"vassal", "lord", 1, 100}, {"vassal", "outsider", 2, 0}, {"vassal", "drifter", 2, 0},
        {"rebel", "captain", 1, 0}, {"rebel", "captain", 2, 60},  {"orphan", "captain", 1, 60},
        {"foe", "captain", 2, 0},   {"free", "captain", 1, 60},
    };
    for (const Case& c : cases) {
        w->ctrl.phase = c.phase;
        // An empty master name is passed as nullptr and not looked up.
        const UnitData* master = *c.master ? g.findPerson(c.master) : nullptr;
        EXPECT_EQ(UnitData::getAffinityToMaster(*g.findPerson(c.person), master), c.value)
            << c.person << " " << c.master << " " << c.phase;
    }
    UnitData& vassal = *g.findPerson("vassal");
    vassal.isPlayerPerson = true;
    vassal.trust = 80;
    w->ctrl.phase = 1;
    // With vassal played at trust 80 in phase 1, its affinity toward captain is 40 instead of the
    // 0 it has when not played.
    EXPECT_EQ(UnitData::getAffinityToMaster(vassal, g.findPerson("captain")), 40);

    // Having left the power lately, the played person likes it not at all.
    PowerData& pa = *g.findPower("pa");
    // With leave_period 5 and a leave at turn 2, turn 6 (4 turns later) still counts as recent and
    // gives 0, while turn 7 (5 later) falls back to the master lord's own affinity.
    pa.leaveTurn = 2;
    w->ctrl.turn = 6;
    EXPECT_EQ(PowerData::getAffinityOf(pa, vassal), 0);
    w->ctrl.turn = 7;
    EXPECT_EQ(PowerData::getAffinityOf(pa, vassal), g.findPerson("lord")->getAffinity(vassal));
}

// isLoyalToPower holds for vassal toward pa, whose master is the lord named in its loyal entry,
// but not toward pb, and it fails for free, which has no loyal entry.
TEST(Rules, Loyalty) {
    const auto w = loadRulesWorld();
    GameData& g = *w->data;
    UnitData& vassal = *g.findPerson("vassal");
    EXPECT_TRUE(UnitData::isLoyalToPower(*g.findPower("pa"), vassal));
    EXPECT_FALSE(UnitData::isLoyalToPower(*g.findPower("pb"), vassal));
    EXPECT_FALSE(UnitData::isLoyalToPower(*g.findPower("pa"), *g.findPerson("free")));

    struct Case {
        const char* person;
        bool roll;
    };
    // "loyal" 100 always holds once its conditions do.
    const Case cases[] = {{"zealot", true}, {"heir", true}, {"vassal", false}, {"free", false}};
    // Across seeds 0 to 9 the outcome never changes: zealot and heir, at loyalty 100, always pass,
    // while vassal and free always fail.
    for (uint32_t seed = 0; seed < 10; ++seed) {
        plat::srand15(seed);
        for (const Case& c : cases)
            EXPECT_EQ(UnitData::rollLoyalty(*g.findPerson(c.person)), c.roll) << c.person;
    }
    // A loyalty of 0 fails without a draw.
    plat::srand15(5);
    const int32_t next = plat::rand15();
    plat::srand15(5);
    EXPECT_FALSE(UnitData::rollLoyalty(*g.findPerson("fickle")));
    EXPECT_EQ(plat::rand15(), next);

    // Once heir is played and pc's leaveTurn is 0, both the roll and the loyalty test fail.
    // Likewise, played vassal with pa's leaveTurn at 4 is no longer loyal to pa.
    UnitData& heir = *g.findPerson("heir");
    heir.isPlayerPerson = true;
    g.findPower("pc")->leaveTurn = 0;
    EXPECT_FALSE(UnitData::rollLoyalty(heir));
    EXPECT_FALSE(UnitData::isLoyalToPower(*g.findPower("pc"), heir));
    vassal.isPlayerPerson = true;
    g.findPower("pa")->leaveTurn = 4;
    EXPECT_FALSE(UnitData::isLoyalToPower(*g.findPower("pa"), vassal));
}

// In phase 2 each pair checks both acceptsAsMember and canEmploy, which can differ. For example,
// picky, whose friend list is male and female, refuses m_fighter but can still employ it, and
// colder, with same_call off, cannot employ the duelist while cold can.
TEST(Rules, TakingIntoATroop) {
    const auto w = loadRulesWorld();
    GameData& g = *w->data;
    struct Case {
        const char* leader;
        const char* candidate;
        bool accepts;
        bool employs;
    };
    const Case cases[] = {
        {"picky", "m_fighter", false, true},  {"loner", "m_fighter", true, true},
        {"loner", "duel", true, true},        {"loner", "mage1", false, false},
        {"listed", "mage1", true, true},      {"listed", "elf_a", false, false},
        {"listed", "elf_f", true, true},      {"allc", "elf_a", true, true},
        {"allc", "m_fighter", false, true},   {"allc_on", "mage1", true, true},
        {"allc_on", "elf_a", false, false},   {"strict", "mage1", true, true},
        {"strict", "m_fighter", false, true}, {"named", "guest", true, true},
        {"cold", "duel", false, true},        {"colder", "duel", false, false},
    };
    // Fixes phase 2 for the table, since acceptance for a played or acting leader depends on the
    // phase, as the checks after the loop show.
    w->ctrl.phase = 2;
    for (const Case& c : cases) {
        const UnitData& leader = *g.findPerson(c.leader);
        const UnitData& candidate = *g.findPerson(c.candidate);
        EXPECT_EQ(UnitData::acceptsAsMember(leader, candidate), c.accepts) << c.leader << " " << c.candidate;
        EXPECT_EQ(UnitData::canEmploy(leader, candidate), c.employs) << c.leader << " " << c.candidate;
    }

    UnitData& loner = *g.findPerson("loner");
    // The played person at the turn start takes in its own race.
    w->ctrl.phase = 0;
    loner.isPlayerPerson = true;
    // In phase 0 a played loner accepts mage1, a human of another class, but refuses elf_a.
    EXPECT_TRUE(UnitData::acceptsAsMember(loner, *g.findPerson("mage1")));
    EXPECT_FALSE(UnitData::acceptsAsMember(loner, *g.findPerson("elf_a")));
    // An acting person in the persons phase takes in whoever likes it well enough.
    loner.isPlayerPerson = false;
    loner.isActor = true;
    w->ctrl.phase = 1;
    EXPECT_TRUE(UnitData::acceptsAsMember(loner, *g.findPerson("mage1")));
    // In phase 1 an acting loner accepts mage1 but refuses spiteful, which names loner as its
    // enemy.
    EXPECT_FALSE(UnitData::acceptsAsMember(loner, *g.findPerson("spiteful")));
}

} // namespace
