// Class application, set level and the normal form of skill lists.
#include "gamedata/GameDataTestUtil.h"

#include "gamedata/UnitData.h"
#include "platform/Sys.h"

#include <gtest/gtest.h>

namespace {

using gdtest::joined;
using gdtest::load;

// Script for the class tests. It has plain skills and talent skills, where T1 is on and T2 names
// T3. It has skills grouped by fkey and skills ordered by sortkey, and a skillset. It has classes
// with fixed skill lists and skill2 draws, units that add or take away skills, and classes with a
// level and parameters. It also has a race that carries a movetype, and scenario S with base_level
// 2.
const char* const kClassWorld = R"(
skill A
{
}
skill B
{
}
skill C
{
}
skill D
{
}
skill E
{
}
skill X
{
}
skill Y
{
}
skill P
{
}
skill Q
{
}
skill T1
{
	talent = on
}
skill T2
{
	talent = T3
}
skill T3
{
}
skill G1
{
	fkey = g*1
}
skill G3
{
	fkey = g*3
}
skill G3b
{
	fkey = g*3
}
skill K5
{
	sortkey = 5
}
skill K1
{
	sortkey = 1
}
skill K5b
{
	sortkey = 5
}
skillset PQ
{
	member = P, Q
}
class two
{
	skill = A, B
	skill2 = 2, C, D, E
}
class after
{
	skill = A
	skill2 = -1, C, D
}
class plain
{
	skill = A, B, unknown
}
unit front
{
	class = plain
	skill2 = X, nothing, PQ
	skill = Y
}
class talents
{
	skill = T1, T2, A
}
unit named
{
	class = talents
	talent = on
}
unit stripped
{
	class = plain
	delskill = PQ, A
	skill = P
}
class knight
{
	level = 3
	hp = 50
	speed = 7
	move = 4
	attack = 20
	down_change = 80
	movetype = horse
}
class footman
{
	race = dwarf
	hp = 10
	hpUp = 4
	hpMax = 30
}
race dwarf
{
	movetype = hills
}
scenario S
{
	base_level = 2
}
)";

TEST(Class, FixedSkillsAndDrawnSkillsThatStay) {
    const auto w = load(kClassWorld);
    struct Case {
        uint32_t seed;
        const char* skills;
    };
    // The drawn entries are shuffled by r mod (index + 1): seed 1 draws 41 and 18467, seed 3 draws 48.
    const Case cases[] = {{1, "A, B, C, D"}, {2, "A, B, C, D"}, {3, "A, B, D, C"}};
    // Creation draws the skill2 entries under the seed, and the expected lists differ only in the
    // order of C and D.
    for (const Case& c : cases) {
        plat::srand15(c.seed);
        UnitData* p = w->data->createPerson("two", false, false);
        EXPECT_EQ(joined(p->skills), c.skills) << c.seed;
        const std::set<std::string> drawn(p->skills.begin(), p->skills.end());
        // Reapplying the class under other seeds may reorder the skills but must keep the same
        // set, so the drawn skills are not drawn again.
        for (uint32_t again = 10; again < 15; ++again) {
            plat::srand15(again);
            p->applyClass(false, false);
            EXPECT_EQ(std::set<std::string>(p->skills.begin(), p->skills.end()), drawn)
                << c.seed << " " << again;
        }
    }
    plat::srand15(1);
    // The class named after gives C ahead of A under seed 1.
    EXPECT_EQ(joined(w->data->createPerson("after", false, false)->skills), "C, A");
}

TEST(Class, UnitSkillsTalentsAndTakenAwaySkills) {
    const auto w = load(kClassWorld);
    GameData& g = *w->data;
    // The unit's skill2 entries go in front at their positions; a skillset's members end reversed.
    EXPECT_EQ(joined(g.createPerson("front", false, false)->skills), "X, A, Q, P, B, Y");
    // For a person who is not a talent, T1 is dropped and T2 becomes T3. The unit named, with
    // talent = on, keeps T1 and T2 as written.
    EXPECT_EQ(joined(g.createPerson("talents", false, false)->skills), "T3, A");
    EXPECT_EQ(joined(g.createPerson("named", false, false)->skills), "T1, T2, A");
    UnitData* stripped = g.createPerson("stripped", false, false);
    // The unknown name, A and both members of PQ are gone, P included, although the unit lists P
    // as a skill.
    EXPECT_EQ(joined(stripped->skills), "B");
    stripped->addedSkills = {"E", "A"};
    stripped->addedFrontSkills = {"C"};
    // A comes back through addedSkills although delskill removed it, and C from the front list is
    // expected last here.
    stripped->applyClass(true, false);
    EXPECT_EQ(joined(stripped->skills), "B, E, A, C");
}

TEST(Class, NormalForm) {
    const auto w = load(kClassWorld);
    struct Case {
        std::vector<std::string> in;
        const char* out;
    };
    // Duplicates keep their first place. Of skills sharing an fkey group only one stays: G3 wins
    // over G1, and between G3 and G3b whichever came first wins. Sortkey skills come in key order,
    // with ties kept in input order. A, which has no sortkey, stays ahead in the one case that has
    // it.
    const Case cases[] = {
        {{"A", "B", "A", "C", "B"}, "A, B, C"},
        {{"G1", "A", "G3"}, "A, G3"},
        {{"G3", "G1"}, "G3"},
        {{"G3", "G3b", "G1"}, "G3"},
        {{"G3b", "G3"}, "G3b"},
        {{"K5", "A", "K1", "K5b"}, "A, K1, K5, K5b"},
        {{"K5b", "K1", "K5"}, "K1, K5b, K5"},
        {{}, ""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> list = c.in;
        normalizeSkillList(*w->data, list);
        EXPECT_EQ(joined(list), c.out) << joined(c.in);
    }
}

TEST(Class, ConstitutionMovementAndParameters) {
    const auto w = load(kClassWorld);
    GameData& g = *w->data;
    UnitData* p = g.createPerson("footman", false, false);
    // The footman's movetype comes from its race, dwarf.
    EXPECT_EQ(p->moveType, "hills");
    p->className = "knight";
    p->hp = 100;
    p->attack = 10;
    p->speed = 99;
    // With the second argument true, hp, attack, speed, move and movetype are all taken from the
    // knight class, and hp 100 comes out as 80.
    p->applyClass(false, true);
    EXPECT_EQ(p->hp, 80);
    EXPECT_EQ(p->attack, 20);
    EXPECT_EQ(p->speed, 7);
    EXPECT_EQ(p->move, 4);
    EXPECT_EQ(p->moveType, "horse");
    p->hp = 100;
    p->speed = 1;
    // With false, hp keeps its 100 but speed is still reset to the class's 7.
    p->applyClass(false, false);
    EXPECT_EQ(p->hp, 100);
    EXPECT_EQ(p->speed, 7);
}

TEST(Class, SetLevel) {
    const auto w = load(kClassWorld, "S");
    GameData& g = *w->data;
    UnitData* knight = g.createPerson("knight", true, false);
    // The knight class has level 3. Under scenario S, whose base_level is 2, the knight comes out
    // at 5; the last check shows 3 once no such scenario is named.
    EXPECT_EQ(knight->level, 5);
    // kNoneValue sets the class level again, and a negative level is raised to 1.
    knight->setLevel(kNoneValue, false);
    EXPECT_EQ(knight->level, 3);
    knight->setLevel(-4, false);
    EXPECT_EQ(knight->level, 1);
    struct Case {
        int32_t level;
        int32_t hp;
    };
    // 10 + 4 per level above 1, never above 30.
    const Case cases[] = {{1, 10}, {3, 18}, {5, 26}, {6, 30}, {90, 30}};
    UnitData* footman = g.createPerson("footman", false, false);
    for (const Case& c : cases) {
        footman->setLevel(c.level, false);
        EXPECT_EQ(footman->hp, c.hp) << c.level;
    }
    g.scenarioName = "none";
    EXPECT_EQ(g.createPerson("knight", true, false)->level, 3);
}

} // namespace
