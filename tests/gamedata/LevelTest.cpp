// The experience curve, level-ups within their caps, and skills learned by level.
#include "gamedata/GameDataTestUtil.h"

#include "gamedata/UnitData.h"
#include "platform/Sys.h"

#include <gtest/gtest.h>

namespace {

using gdtest::joined;
using gdtest::load;

// Each class tests one rule of the curve: grow multiplies every step by 1.5, capped keeps those
// steps at 200 or less, wrap starts from -1 held unsigned, down uses a negative multiplier, and
// open has no experience items at all.
const char* const kClasses = R"(
class grow
{
	exp = 100
	exp_mul = 150
}
class capped : grow
{
	exp_max = 200
}
class fine
{
	exp = 100
	exp_mul = 116
}
class wrap
{
	exp = -1
	exp_mul = 200
}
class down
{
	exp = 100
	exp_mul = -50
}
class rise
{
	exp = 10
	exp_mul = 100
	hp = 21
	hpMax = 60
	multi = 150, hp, 7, attack
	attack = 100
	mpUp = 5
	level_max = 5
	learn = 2, A, 4, B
}
unit riser
{
	class = rise
	mpUp = 2
}
class open
{
	hp = 1
}
class drawn
{
	exp = 10
	exp_mul = 100
	skill2 = 1, C, D, E
	learn = 1, A, 3, B
}
class late
{
	learn = -10, F, G
	skill = H
}
unit forgetful
{
	class = late
	delskill2 = G
}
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
skill F
{
}
skill G
{
}
skill H
{
}
)";

TEST(Level, ExperienceCurve) {
    const auto w = load(kClasses);
    struct Case {
        const char* tag;
        int32_t level;
        uint32_t start;
        uint32_t next;
    };
    // For grow the steps are 100, 150, 225 and 337 (337.5 cut down), so level 4 runs from 475 to
    // 812; capped holds 225 to 200, giving 450, 650 and 850; fine's steps come out 100, 115 and
    // 133, giving 215 and 348.
    const Case cases[] = {
        {"grow", 1, 0, 100},
        {"grow", 3, 250, 475},
        {"grow", 4, 475, 812},
        {"capped", 3, 250, 450},
        {"capped", 5, 650, 850},
        {"fine", 3, 215, 348},
        {"wrap", 2, 0xFFFFFFFFu, 0xFFFFFFFDu},
        {"down", 3, 50, 2147483723u},
        {"open", 9, 0, 0},
    };
    // wrap's first two steps, 0xFFFFFFFF and 0xFFFFFFFE, add modulo 2^32 to 0xFFFFFFFD; down's
    // steps 100 and -50 bring the start of level 3 back to 50.
    for (const Case& c : cases) {
        UnitData* p = w->data->createPerson(c.tag, false, false);
        p->setLevel(c.level, false);
        EXPECT_EQ(p->exp, c.start) << c.tag << " " << c.level;
        EXPECT_EQ(p->nextExp, c.next) << c.tag << " " << c.level;
    }
}

TEST(Level, NextExpLowersExperienceOnlyWhenTheThresholdFalls) {
    const auto w = load(kClasses);
    UnitData* p = w->data->createPerson("grow", false, false);
    p->setLevel(3, false);
    p->exp = 400;
    // With nextExp still at 475 from setLevel, the recompute sends exp 400 back to 250, the start
    // of level 3.
    p->updateNextExp();
    EXPECT_EQ(p->exp, 250u);
    p->exp = 400;
    p->nextExp = 10;
    // After nextExp is forced down to 10, the recomputed 475 is a rise, so exp 400 is kept.
    p->updateNextExp();
    EXPECT_EQ(p->exp, 400u);
    p->resetExpToLevelStart();
    EXPECT_EQ(p->exp, 250u);
}

TEST(Level, LevelUpGrowsWithinCapsAndLearns) {
    const auto w = load(kClasses);
    UnitData* p = w->data->createPerson("riser", false, false);
    EXPECT_EQ(p->level, 1);
    EXPECT_EQ(p->hp, 21);
    EXPECT_EQ(joined(p->skills), "");
    p->exp = 35;
    // Steps of 10 put the thresholds at 10, 20, 30 and 40, so exp 35 passes three of them and
    // leaves nextExp at 40.
    p->levelUp();
    EXPECT_EQ(p->level, 4);
    // Growth ceil(1.5 x 21) = 32 under the cap 60; ceil(0.07 x 100) = 8; the unit's mpUp beats the class's.
    EXPECT_EQ(p->hp, 60);
    // Three level-ups give attack 100 + 3 × 8 = 124 and mp 3 × 2 = 6.
    EXPECT_EQ(p->attack, 124);
    EXPECT_EQ(p->mp, 6);
    EXPECT_EQ(p->exp, 35u);
    EXPECT_EQ(p->nextExp, 40u);
    // Only B remains: the learn entry for level 4 has taken the place of A, learned at level 2.
    EXPECT_EQ(joined(p->skills), "B");
    p->exp = 1000;
    p->levelUp();
    // level_max 5 stops the climb, and exp is left at 1000.
    EXPECT_EQ(p->level, 5);
    EXPECT_EQ(p->exp, 1000u);
    p->hp = 500;
    p->level = 4;
    p->levelUp();
    // An hp set above hpMax is brought back to 60 by the next level-up.
    EXPECT_EQ(p->hp, 60);

    // open has no exp items, so its threshold is 0 and levelUp climbs until a cap: the context's
    // unit_level_max 3, or 100 when none is given.
    const auto capped = load(kClasses + std::string("context\n{\n\tunit_level_max = 3\n}\n"));
    UnitData* q = capped->data->createPerson("open", false, false);
    q->levelUp();
    EXPECT_EQ(q->level, 3);
    UnitData* r = w->data->createPerson("open", false, false);
    r->levelUp();
    EXPECT_EQ(r->level, 100);
}

TEST(Level, LevelsStayBelowTheLimit) {
    const auto w = load(kClasses + std::string("context\n{\n\tunit_level_max = 2000000000\n}\n"));
    UnitData* p = w->data->createPerson("grow", false, false);
    // unit_level_max lies far above kLevelLimit, so the clamp comes from kLevelLimit itself.
    p->setLevel(INT32_MAX, false);
    EXPECT_EQ(p->level, UnitData::kLevelLimit);
    p->setLevel(UnitData::kLevelLimit - 2, false);
    p->exp = 0xFFFFFFFFu;
    p->nextExp = 0;
    // With exp at its maximum and nextExp 0 every threshold is passed, yet the climb from
    // kLevelLimit - 2 ends at kLevelLimit.
    p->levelUp();
    EXPECT_EQ(p->level, UnitData::kLevelLimit);
}

TEST(Level, LearnedSkillsAndDrawsUnderAFixedSeed) {
    const auto w = load(kClasses);
    struct Case {
        uint32_t seed;
        const char* built;
        const char* atThree;
    };
    // One of C, D, E is drawn, shuffled by r mod (index + 1): seed 3 first draws 48, which swaps C and D.
    const Case cases[] = {{1, "C, A", "C, B"}, {2, "C, A", "C, B"}, {3, "D, A", "D, B"}};
    for (const Case& c : cases) {
        // Seeding before createPerson fixes the draw from skill2, so each seed's skills can be
        // named.
        plat::srand15(c.seed);
        UnitData* p = w->data->createPerson("drawn", false, false);
        EXPECT_EQ(joined(p->skills), c.built) << c.seed;
        p->exp = 25;
        p->levelUp();
        EXPECT_EQ(p->level, 3);
        EXPECT_EQ(joined(p->skills), c.atThree) << c.seed;
    }

    UnitData* late = w->data->createPerson("forgetful", false, false);
    EXPECT_EQ(joined(late->skills), "H");
    late->setLevel(10, false);
    // learnSkills is called explicitly after the jump to level 10.
    late->learnSkills();
    // F goes in front and G is forgotten again.
    EXPECT_EQ(joined(late->skills), "F, H");
}

} // namespace
