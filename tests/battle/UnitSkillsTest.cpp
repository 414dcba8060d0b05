// A battle unit's skill modes and its use of skills: which modes it accepts and what they leave
// usable, the moment of use, waiting for magic points, ordered and unlimited specials, the crowd
// test, charges, repeated strikes, the lunge and the bookkeeping after a use.
#include "battle/BuiltinSkills.h"
#include "battle/Enemy.h"
#include "battle/NewGameModel.h"
#include "battle/NewGameStage.h"
#include "battle/ObjectPool.h"
#include "battle/Troop.h"
#include "battle/Unit.h"
#include "battle/UnitAttachments.h"
#include "engine/GameTask.h"
#include "engine/GameView.h"
#include "engine/GameWindow.h"
#include "base/Globals.h"
#include "engine/ui/CharaGeometry.h"
#include "flow/GameEvent.h"
#include "gamedata/ContextSettings.h"
#include "gamedata/GameDataTestUtil.h"
#include "gamedata/SkillData.h"
#include "platform/Sys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// The data world for these tests: place() builds every unit from the usFoot record of this script.
const char* const kUnitSkillsWorld = R"(
class usClass
{
	image = sol
}
unit usFoot
{
	class = usClass
}
)";

// Range and check of 500 reach well past the 40 to 100 px gaps these tests use, and the slow is
// one decision at factor 1.0. BookkeepingAfterAUse sets its own slowPer, and the crowd test sets
// its own check.
SkillData usSkill(int32_t func, int32_t mp = 0, const char* attr = "") {
    SkillData s;
    s.func = func;
    s.mp = mp;
    s.attr = attr;
    s.range = 500;
    s.check = 500;
    s.slowTime = 1;
    s.slowPer = 1.0;
    return s;
}

// Only func, attr and special are set; with BuiltinSkills::kKindFunc the attr names the kind of
// skill the mode keeps.
SkillData usMode(int32_t func, const char* attr, int32_t special = 0) {
    SkillData s;
    s.func = func;
    s.attr = attr;
    s.special = special;
    return s;
}

// The standard mode is recognised by pointer, not by its contents, so a copy of the empty skill
// would not count.
bool usIsStandard(const SkillData* mode) {
    return mode == BuiltinSkills::emptySkill();
}

Point usFoot(const Unit& u) {
    return {halfwayBetween(u.left, u.right), u.bottom};
}

} // namespace

class UnitSkillsTest : public ::testing::Test {
  protected:
    // Sets up the same field as the UnitField fixture, but with two computer sides, each given the
    // other as its opponent in setSide.
    void SetUp() override {
        ChildOwner::deleteLinkPool();
        ObjectPool::deleteAll();
        window.setUp(&task, std::make_unique<NewGameModel>(101),
                     std::make_unique<GameView>(screenWidth, screenHeight),
                     std::make_unique<NewGameMouse>(screenWidth, screenHeight, nullptr));
        window.resetForStage(0);
        index = static_cast<NewGameModel*>(window.model());
        stage.reset(1280, 1280);
        index->attachStage(false, &stage);
        stage.setModel(index);
        side.setSide(nullptr, 0, &foes);
        side.fieldStage = &stage;
        foes.setSide(nullptr, 1, &side);
        foes.fieldStage = &stage;
    }
    void TearDown() override {
        window.clear();
        task.resetForStage();
        // Both sides give back their units while the stage still stands, before the pools are
        // emptied.
        side.releaseUnits();
        foes.releaseUnits();
        ObjectPool::deleteAll();
        ChildOwner::deleteLinkPool();
    }

    // Every unit comes from the usFoot record with no troop, belongs to the main side unless
    // another owner is given, and is placed with its foot on (x, y). Nothing here deletes it.
    Unit* place(int32_t x, int32_t y, Person* owner = nullptr) {
        UnitData* record = world->data->createPerson("usFoot", false, false);
        Unit* u = new Unit(&window, world->data.get(), &world->event, &stage, record, owner ? owner : &side,
                           nullptr);
        u->placeOnField(x, y, 6, 0);
        return u;
    }
    // All three lists start the same; setSkillMode narrows usableSkills, while knownSkills is what
    // decides whether a skill can be chosen as a mode.
    static void giveSkills(Unit* u, const std::vector<const SkillData*>& list) {
        u->skills = list;
        u->usableSkills = list;
        u->knownSkills = {list.begin(), list.end()};
    }

    std::unique_ptr<gdtest::World> world = gdtest::load(kUnitSkillsWorld);
    GameTask task;
    GameWindow window;
    NewGameStage stage;
    NewGameModel* index = nullptr;
    Enemy side{Person::kMainComputerKind};
    Enemy foes{Person::kSecondComputerKind};
};

// Each row tries one mode on a fresh unit that holds sword, summon and the limited sword. On
// acceptance skillMode becomes that mode and usableSkills shrinks to what it allows. The sword
// kind keeps 2, because the limited special is also a sword, and the summon kind keeps 1. A
// refused mode leaves the standard mode and all 3 skills.
TEST_F(UnitSkillsTest, ModesAreRefusedByComputerUnitsAndWithoutTheirKind) {
    SkillData sword = usSkill(SkillData::kSword);
    SkillData summon = usSkill(SkillData::kSummon);
    SkillData stranger = usSkill(SkillData::kSword);
    SkillData limited = usSkill(SkillData::kSword);
    // Together with the 2 uses recorded on each unit below, this special is spent, which is why
    // choosing it as a mode is refused.
    limited.special = 2;
    const SkillData& magicMode = *BuiltinSkills::kindRecord("magic");
    const SkillData& swordMode = *BuiltinSkills::kindRecord("sword");
    const SkillData& summonMode = *BuiltinSkills::kindRecord("summon");
    // The same summon kind but with special 1: the row with summonMax 0 expects it accepted where
    // the plain summon kind is refused.
    const SkillData summonSpecialMode = usMode(BuiltinSkills::kKindFunc, "summon", 1);
    const SkillData& specialMode = *BuiltinSkills::kindRecord("special");
    const SkillData* standard = BuiltinSkills::emptySkill();
    const struct {
        const char* name;
        bool player, noSkills;
        uint8_t hasMagic, hasSummon, hasSpecial;
        int32_t summonMax;
        const SkillData* mode;
        bool accepted;
        size_t usable;
    } cases[] = {
        {"a computer unit refuses", false, false, 0, 0, 0, 0, &swordMode, false, 3},
        {"the sword kind", true, false, 0, 0, 0, 0, &swordMode, true, 2},
        {"magic without the kind", true, false, 0, 0, 0, 0, &magicMode, false, 3},
        {"magic with the flag but no magic skill", true, false, 1, 0, 0, 0, &magicMode, false, 3},
        {"summon without room", true, false, 0, 1, 0, 0, &summonMode, false, 3},
        {"summon with room", true, false, 0, 1, 0, 1, &summonMode, true, 1},
        {"a limited summon mode needs no room", true, false, 0, 1, 0, 0, &summonSpecialMode, true, 1},
        {"special without the flag", true, false, 0, 0, 0, 0, &specialMode, false, 3},
        {"special with it", true, false, 0, 0, 1, 0, &specialMode, true, 3},
        {"a known skill", true, false, 0, 0, 0, 0, &sword, true, 3},
        {"an unknown skill", true, false, 0, 0, 0, 0, &stranger, false, 3},
        {"a used-up special", true, false, 0, 0, 0, 0, &limited, false, 3},
        {"a summon skill without the flag", true, false, 0, 0, 0, 1, &summon, false, 3},
        {"the forbidding mode", true, false, 0, 0, 0, 0, BuiltinSkills::defaultOrder(), true, 3},
        {"the standard mode", true, false, 0, 0, 0, 0, standard, true, 3},
        {"no skill refuses the standard mode", true, true, 0, 0, 0, 0, standard, false, 0},
    };
    // Units are not removed between rows; all stand on (300, 300), which does not matter to
    // setSkillMode.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Unit* u = place(300, 300);
        // A unit with no skills refuses even the standard mode and ends with no usable skills.
        if (!c.noSkills)
            giveSkills(u, {&sword, &summon, &limited});
        u->specialUses[&limited] = 2;
        u->playerControlled = c.player ? 1 : 0;
        u->hasSword = 1;
        u->hasMagic = c.hasMagic;
        u->hasSummon = c.hasSummon;
        u->hasSpecial = c.hasSpecial;
        u->summonMax = c.summonMax;
        // A new unit starts with both its mode and its previous mode in the standard mode.
        const SkillData* before = u->skillMode;
        EXPECT_TRUE(usIsStandard(before));
        EXPECT_TRUE(usIsStandard(u->previousSkillMode));
        EXPECT_EQ(u->setSkillMode(c.mode), c.accepted);
        EXPECT_EQ(u->skillMode, c.accepted ? c.mode : before);
        EXPECT_EQ(u->usableSkills.size(), c.usable);
    }
}

// The seven skills stay in this order in every row. The magic kind takes the missile that costs
// magic points, and the bow kind only the free one. The three heal kinds split by attr: hp for
// heal, poi for care and attack for powerup. An attr outside these keeps all seven.
TEST_F(UnitSkillsTest, AKindModeKeepsOnlyItsSkillsInOrder) {
    SkillData sword = usSkill(SkillData::kSword);
    SkillData bow = usSkill(SkillData::kMissile);
    SkillData magic = usSkill(SkillData::kMissile, 5);
    SkillData healHp = usSkill(SkillData::kHeal, 0, "hp");
    SkillData healPoison = usSkill(SkillData::kHeal, 0, "poi");
    SkillData healAttack = usSkill(SkillData::kHeal, 0, "attack");
    SkillData summon = usSkill(SkillData::kSummon);
    const struct {
        const char* attr;
        std::vector<const SkillData*> kept;
    } cases[] = {
        {"sword", {&sword}},
        {"bow", {&bow}},
        {"magic", {&magic}},
        {"heal", {&healHp}},
        {"care", {&healPoison}},
        {"powerup", {&healAttack}},
        {"summon", {&summon}},
        {"anything", {&sword, &bow, &magic, &healHp, &healPoison, &healAttack, &summon}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attr);
        Unit* u = place(300, 300);
        giveSkills(u, {&sword, &bow, &magic, &healHp, &healPoison, &healAttack, &summon});
        u->playerControlled = 1;
        // Every kind flag is set and summonMax leaves room, so no row is refused for a missing
        // flag; only the filtering is tested.
        u->hasSword = u->hasBow = u->hasMagic = u->hasHeal = u->hasSummon = 1;
        u->summonMax = 5;
        const SkillData mode = usMode(BuiltinSkills::kKindFunc, c.attr);
        EXPECT_TRUE(u->setSkillMode(&mode));
        EXPECT_EQ(u->usableSkills, c.kept);
    }
}

// With a full gauge, both modes empty it in useSkillWhenReady. Only the standard mode uses the
// sword, which sets delayTimer to 6, one more than delay 5. After that only the standard mode
// strikes on contact.
TEST_F(UnitSkillsTest, TheForbiddingModeSpendsTheGaugeAndStrikesNothing) {
    SkillData sword = usSkill(SkillData::kSword);
    sword.delay = 5;
    for (const bool forbidden : {true, false}) {
        SCOPED_TRACE(forbidden ? "forbidding" : "standard");
        Unit* u = place(300, 300);
        Unit* e = place(340, 300, &foes);
        giveSkills(u, {&sword});
        u->playerControlled = 1;
        if (forbidden) {
            ASSERT_TRUE(u->setSkillMode(BuiltinSkills::defaultOrder()));
        }
        u->adjacentEnemy = u->nearestEnemy = e;
        u->skillGauge = unitActionBdr;
        u->useSkillWhenReady();
        EXPECT_EQ(u->skillGauge, 0);
        EXPECT_EQ(u->delayTimer, forbidden ? 0 : 6);
        // The delay is cleared before strikeOnContact, so both rounds call it from the same timer
        // state.
        u->delayTimer = 0;
        EXPECT_EQ(u->strikeOnContact(), !forbidden);
    }
}

// A rush of 3 strikes now and leaves the sword forced for rush − 1 = 2 more strikes.
TEST_F(UnitSkillsTest, ARushOfThreeStrikesOnceAndLeavesTwoStrikesPending) {
    SkillData sword = usSkill(SkillData::kSword);
    sword.rush = 3;
    Unit* u = place(300, 300);
    Unit* e = place(340, 300, &foes);
    giveSkills(u, {&sword});
    u->adjacentEnemy = e;
    EXPECT_TRUE(u->useSword(&sword));
    EXPECT_EQ(u->forcedSkill, &sword);
    EXPECT_EQ(u->forcedSkillCount, 2);
    // A pending strike does not start the count again.
    u->forcedSkillCount = 1;
    EXPECT_TRUE(u->useSword(&sword));
    EXPECT_EQ(u->forcedSkillCount, 1);
}

// Magic costs 10 and the unit has 5. With mprec 2 and no bow, nothing is used and delayTimer stays
// 0. With mprec 0, or with a bow, the sword is used, giving 6. In every row mp stays 5, so the
// magic is never cast.
TEST_F(UnitSkillsTest, AComputerCasterShortOfMagicWaitsWhenItRegainsIt) {
    SkillData magic = usSkill(SkillData::kMissile, 10);
    SkillData sword = usSkill(SkillData::kSword);
    sword.delay = 5;
    const struct {
        const char* name;
        int32_t mprec;
        uint8_t hasBow;
        bool swordUsed;
    } cases[] = {
        {"mprec 2 waits", 2, 0, false},
        {"mprec 0 goes on", 0, 0, true},
        {"a bowman never waits", 2, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Unit* u = place(300, 300);
        Unit* e = place(340, 300, &foes);
        giveSkills(u, {&magic, &sword});
        u->mp = 5;
        u->mprec = c.mprec;
        u->hasBow = c.hasBow;
        u->adjacentEnemy = u->nearestEnemy = e;
        u->skillGauge = unitActionBdr;
        u->useSkillWhenReady();
        EXPECT_EQ(u->delayTimer, c.swordUsed ? 6 : 0);
        EXPECT_EQ(u->mp, 5);
    }
}

// Each order through setSkillMode refills the gauge to unitActionBdr. Each use raises the count to
// 1, 2 and 3 and drops back to the standard mode. After three uses of a special of 3, a fourth
// order is refused.
TEST_F(UnitSkillsTest, AnOrderedSpecialOfThreeIsUsedThreeTimesAndTheFourthOrderUsesNothing) {
    SkillData special = usSkill(SkillData::kSword);
    special.special = 3;
    Unit* u = place(300, 300);
    Unit* e = place(340, 300, &foes);
    giveSkills(u, {&special});
    u->playerControlled = 1;
    for (int32_t use = 1; use <= 3; ++use) {
        SCOPED_TRACE(use);
        ASSERT_TRUE(u->setSkillMode(&special));
        EXPECT_EQ(u->skillGauge, unitActionBdr);
        u->adjacentEnemy = e;
        EXPECT_TRUE(u->useOrderedSpecial());
        EXPECT_EQ(u->specialUses[&special], use);
        EXPECT_TRUE(usIsStandard(u->skillMode));
        // The sword use sets stepIndex; resetting it lets the last check show that a fourth use
        // starts no steps.
        u->stepIndex = kNoneValue;
    }
    EXPECT_FALSE(u->setSkillMode(&special));
    // An order that was given before the last use ran out.
    u->skillMode = &special;
    u->skillGauge = unitActionBdr;
    EXPECT_TRUE(u->useOrderedSpecial());
    EXPECT_TRUE(usIsStandard(u->skillMode));
    EXPECT_EQ(u->specialUses[&special], 3);
    EXPECT_EQ(u->stepIndex, kNoneValue);
}

// A special of 100 counts as unlimited: useSkillWhenReady uses it, giving delayTimer 6, and
// records no use.
TEST_F(UnitSkillsTest, AnUnlimitedSpecialIsUsedWithoutTheCrowdTestAndNeverCounted) {
    SkillData special = usSkill(SkillData::kSword);
    special.special = 100;
    special.delay = 5;
    Unit* u = place(300, 300);
    Unit* e = place(340, 300, &foes);
    giveSkills(u, {&special});
    u->adjacentEnemy = u->nearestEnemy = e;
    u->skillGauge = unitActionBdr;
    u->useSkillWhenReady();
    EXPECT_EQ(u->delayTimer, 6);
    // count() is used here because operator[] would insert a zero entry and hide whether one was
    // made.
    EXPECT_EQ(u->specialUses.count(&special), 0u);
}

// The crowd sits in rows of six, 40 px apart, so 30 foes fill five rows. Each row's caller is a
// new unit at (640, 1200). 30 of 300 living foes is exactly 10% and meets the test; 29 does not.
// 29 is enough once the caller is at 40 of 100 hp with attackRange 500 beyond targetDistance 400.
// With no foes living, 30 never meets it.
TEST_F(UnitSkillsTest, TheCrowdTestNeedsTenPercentOfTheOpposingSide) {
    SkillData special = usSkill(SkillData::kMissile);
    special.special = 3;
    special.check = 1000;
    const struct {
        const char* name;
        int32_t crowd;
        int32_t living;
        bool wounded;
        bool met;
    } cases[] = {
        {"30 of 300", 30, 300, false, true},
        {"29 of 300", 29, 300, false, false},
        {"29 of 300, wounded with the target in range", 29, 300, true, true},
        {"nobody living counts", 30, 0, false, false},
    };
    // Each case in its own corner of the field, so that no square reaches another's crowd.
    const Point corners[] = {{200, 100}, {800, 100}, {200, 700}, {800, 700}};
    for (size_t k = 0; k < std::size(cases); ++k) {
        const auto& c = cases[k];
        SCOPED_TRACE(c.name);
        Unit* u = place(640, 1200);
        std::vector<Unit*> crowd;
        for (int32_t i = 0; i < c.crowd; ++i)
            crowd.push_back(place(corners[k].x + 40 * (i % 6), corners[k].y + 40 * (i / 6), &foes));
        // The living count is set by hand, apart from the number of foes placed.
        foes.livingUnits = c.living;
        Unit* e = crowd.front();
        e->speed = 100;
        u->nearestEnemy = e;
        u->targetDistance = 400;
        u->attackRange = c.wounded ? 500 : 0;
        u->maxHp = 100;
        u->hp = c.wounded ? 40 : 100;
        EXPECT_EQ(u->specialConditionsMet(&special), c.met);
    }
}

// The foe stands 40 px to the right, where facing 6 points; facing 7 still charges, facing 4 does
// not. With rush 0 a charge resets walkCounter to 0, while with rush 2, 35 steps leave 10. 9 steps
// are too few where 12 are enough, and a refused charge leaves the counter as it was.
TEST_F(UnitSkillsTest, AChargeNeedsItsStepsAndTheEnemyAhead) {
    SkillData charge = usSkill(SkillData::kCharge);
    charge.height = 10;
    const struct {
        const char* name;
        int32_t rush, walked, facing;
        bool charged;
        int32_t walkedAfter;
    } cases[] = {
        {"rush 0 restarts the count", 0, 12, 6, true, 0},
        {"rush 2 keeps the steps beyond one charge", 2, 35, 7, true, 10},
        {"too few steps", 0, 9, 6, false, 9},
        {"the enemy two octants aside", 0, 12, 4, false, 12},
    };
    int32_t row = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        charge.rush = c.rush;
        Unit* u = place(300, row);
        Unit* e = place(340, row, &foes);
        // Each pair gets its own row, 150 px below the last.
        row += 150;
        u->chargeSkill = &charge;
        u->adjacentEnemy = e;
        u->walkCounter = c.walked;
        u->facing = c.facing;
        EXPECT_EQ(u->tryCharge(), c.charged);
        EXPECT_EQ(u->walkCounter, c.walkedAfter);
        // A charge starts a step path, so stepIndex stops being kNoneValue only when the charge is
        // made.
        EXPECT_EQ(u->stepIndex != kNoneValue, c.charged);
    }
}

// With radius 20 and the foe 100 px ahead, the lunge is a 20-step slide. It moves 2 px a step to
// +20 at step 9, holds there at step 10, comes back 2 px a step to +4 at step 18, and ends on the
// foot at step 19. It never leaves the foot's row.
TEST_F(UnitSkillsTest, ASwordLungeOfTwentyPixelsLastsTwentyFramesAndTurnsAtTheTenth) {
    SkillData sword = usSkill(SkillData::kSword);
    Unit* u = place(300, 300);
    Unit* e = place(400, 300, &foes);
    u->radius = 20;
    u->adjacentEnemy = e;
    const Point f = usFoot(*u);
    const Point a = usFoot(*e);
    ASSERT_EQ(a.y, f.y);
    ASSERT_EQ(a.x - f.x, 100);
    EXPECT_TRUE(u->useSword(&sword));
    ASSERT_EQ(u->stepCount, 20);
    EXPECT_EQ(u->stepIsSlide, 1);
    EXPECT_EQ(u->stepPoints[0].x, f.x + 2);
    EXPECT_EQ(u->stepPoints[9].x, f.x + 20);
    EXPECT_EQ(u->stepPoints[10].x, f.x + 20);
    EXPECT_EQ(u->stepPoints[18].x, f.x + 4);
    EXPECT_EQ(u->stepPoints[19].x, f.x);
    for (int32_t i = 0; i < 20; ++i)
        EXPECT_EQ(u->stepPoints[i].y, f.y);
}

// planSlide only plans, so the unit stays put and each row starts from the same foot. The path is
// symmetric: the first half waits out the delay, then moves 4 px a frame, and the second half
// mirrors it. For example 20 px with delay 3 gives 2 × (3 + 5) = 16 frames, still for the first 3.
// With no distance all 6 frames stay on the foot; a delay of 150 is cut to 198 frames, all on the
// foot.
TEST_F(UnitSkillsTest, TheLungeWaitsOutItsDelayAndStaysPutWithoutADistance) {
    SkillData missile = usSkill(SkillData::kMissile);
    const struct {
        const char* name;
        int32_t distance, delay;
        int32_t frames;
        int32_t firstMove, farEnd;
    } cases[] = {
        {"20 px at 4 a frame", 20, 0, 10, 0, 20},
        {"a delay of 3 waits first", 20, 3, 16, 3, 20},
        {"no distance waits out the delay", 0, 2, 6, 6, 0},
        {"a negative delay counts as none", 20, -5, 10, 0, 20},
        {"the frame limit leaves no room to move", 20, 150, 198, 198, 0},
    };
    Unit* u = place(300, 300);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        missile.slideDelay = c.delay;
        const Point f = usFoot(*u);
        u->planSlide({f.x + c.distance, f.y}, nullptr, f, &missile, 1.0);
        ASSERT_EQ(u->stepCount, c.frames);
        // n is the half-way index: stepPoints[n − 1] and stepPoints[n] both hold the far end.
        const int32_t n = c.frames / 2;
        for (int32_t i = 0; i < std::min(c.firstMove, n); ++i)
            EXPECT_EQ(u->stepPoints[i].x, f.x) << i;
        EXPECT_EQ(u->stepPoints[n - 1].x, f.x + c.farEnd);
        EXPECT_EQ(u->stepPoints[n].x, f.x + c.farEnd);
        EXPECT_EQ(u->stepPoints[c.frames - 1].x, f.x);
        for (int32_t i = 1; i < n - 1; ++i)
            EXPECT_EQ(u->stepPoints[c.frames - 1 - i].x, u->stepPoints[i].x) << i;
    }
}

// With the foe 100 px to the left, the unit turns to facing 2 and slides 16 px the other way over
// 4 frames. It holds at steps 3 and 4 and is back on its foot at step 7.
TEST_F(UnitSkillsTest, AMissileWithANegativeSlideStepsBackAndReturns) {
    SkillData missile = usSkill(SkillData::kMissile);
    missile.slide = -16;
    missile.forceFire = true;
    missile.w = missile.h = 8;
    missile.speed = 4;
    Unit* u = place(300, 300);
    Unit* e = place(200, 300, &foes);
    u->nearestEnemy = e;
    const Point f = usFoot(*u);
    EXPECT_TRUE(u->useMissile(&missile));
    EXPECT_EQ(u->facing, 2);
    ASSERT_EQ(u->stepCount, 8);
    EXPECT_EQ(u->stepPoints[3].x, f.x + 16);
    EXPECT_EQ(u->stepPoints[4].x, f.x + 16);
    EXPECT_EQ(u->stepPoints[7].x, f.x);
}

// A slow of 30 sets speedTimer 30 and speedFactor to slowPer 0.5, but a running timer of 40 is
// kept along with factor 1.0. Delay 4 and gunDelay 7 become timers of 5 and 8. A special of 99
// counts a use; 100 does not.
TEST_F(UnitSkillsTest, BookkeepingAfterAUse) {
    const struct {
        const char* name;
        int32_t special, delay, gunDelay, slowTime;
        int32_t speedTimerBefore;
        int32_t uses, delayTimer, reloadTimer, speedTimer;
        double speedFactor;
    } cases[] = {
        {"a slow of 30 decisions", 0, 0, 0, 30, 0, 0, 0, 0, 30, 0.5},
        {"a longer slow stays", 0, 0, 0, 30, 40, 0, 0, 0, 40, 1.0},
        {"delay and reload count one more", 0, 4, 7, 1, 0, 0, 5, 8, 1, 0.5},
        {"a limited special counts", 99, 0, 0, 1, 0, 1, 0, 0, 1, 0.5},
        {"an unlimited special does not", 100, 0, 0, 1, 0, 0, 0, 0, 1, 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SkillData s = usSkill(SkillData::kMissile);
        s.special = c.special;
        s.delay = c.delay;
        s.gunDelay = c.gunDelay;
        s.slowTime = c.slowTime;
        s.slowPer = 0.5;
        Unit* u = place(300, 300);
        u->speedTimer = c.speedTimerBefore;
        u->afterSkillUse(&s);
        // Reading with operator[] inserts a zero for a special that was never counted, which is
        // the 0 these rows expect.
        EXPECT_EQ(u->specialUses[&s], c.uses);
        EXPECT_EQ(u->delayTimer, c.delayTimer);
        EXPECT_EQ(u->reloadTimer, c.reloadTimer);
        EXPECT_EQ(u->speedTimer, c.speedTimer);
        EXPECT_DOUBLE_EQ(u->speedFactor, c.speedFactor);
    }
}

// The table's order matches facings: the candidate at index k turns the healer to facing k. The
// lowest ratios among the wounded with a heal cap are 10 to 40 at indexes 0 to 3. Index 6 is at
// full hp and index 7 has a cap of 0, so neither is picked. No seed is set, so the 60 uses rely on
// the draws reaching all four.
TEST_F(UnitSkillsTest, AHealPicksAtRandomAmongTheFourLowestRatiosAndNeverTheHealthy) {
    SkillData heal = usSkill(SkillData::kHeal, 0, "hp");
    heal.bindTargetOrder();
    Unit* healer = place(600, 600);
    // One candidate per octant around the healer, so that its facing tells which was picked.
    const struct {
        int32_t dx, dy, hp, healCap;
    } around[] = {
        {0, -100, 10, 50}, {-100, -100, 20, 50}, {-100, 0, 30, 50}, {-100, 100, 40, 50},
        {0, 100, 50, 50},  {100, 100, 60, 50},   {100, 0, 100, 50}, {100, -100, 5, 0},
    };
    for (const auto& a : around) {
        Unit* friendUnit = place(600 + a.dx, 600 + a.dy);
        friendUnit->maxHp = 100;
        friendUnit->hp = a.hp;
        friendUnit->healCap = a.healCap;
        healer->healTargets.push_back({friendUnit, 100.0});
    }
    std::set<int32_t> picked;
    for (int32_t k = 0; k < 60; ++k) {
        // Reset before each use so a use that did not turn the healer would show as facing 8.
        healer->facing = 8;
        EXPECT_TRUE(healer->useHeal(&heal));
        picked.insert(healer->facing);
    }
    EXPECT_EQ(picked, (std::set<int32_t>{0, 1, 2, 3}));

    // Beyond the skill's distances nobody is picked.
    heal.randomSpaceMin = 150;
    EXPECT_FALSE(healer->useHeal(&heal));
}

// The seed is set to 27 before each case, so every case draws the same numbers. Equal ratios at
// equal distances go to the first in the list, octant 3, and 50/100 ties with 25/50 and goes to
// the nearer at 120. Four candidates always give the lowest ratio, 10/100 at octant 4, while five
// shuffle the four lowest and never pick the 50/100 at octant 6.
TEST_F(UnitSkillsTest, HealTargetsTieInTheirListOrderAndOnlyMoreThanFourAreShuffled) {
    // Where a candidate stands around its healer, one octant each, so that the facing names it.
    const Point kOctantStep[8] = {{0, -100}, {-100, -100}, {-100, 0}, {-100, 100},
                                  {0, 100},  {100, 100},   {100, 0},  {100, -100}};
    struct Candidate {
        int32_t octant, value, maximum;
        double distance;
    };
    struct Case {
        const char* name;
        const char* attr;
        std::vector<Candidate> candidates;
        std::set<int32_t> picks;
    };
    const Case cases[] = {
        {"equal ratios and distances keep the list's order",
         "hp",
         {{3, 50, 100, 100.0}, {0, 50, 100, 100.0}, {6, 5, 10, 100.0}},
         {3}},
        {"equal ratios go to the nearest", "hp", {{2, 50, 100, 150.0}, {5, 25, 50, 120.0}}, {5}},
        {"four are never shuffled",
         "hp",
         {{1, 40, 100, 100.0}, {4, 10, 100, 100.0}, {7, 30, 100, 100.0}, {2, 20, 100, 100.0}},
         {4}},
        {"five shuffle the four lowest",
         "hp",
         {{1, 40, 100, 100.0}, {4, 10, 100, 100.0}, {7, 30, 100, 100.0}, {2, 20, 100, 100.0}, {6, 50, 100, 100.0}},
         {1, 2, 4, 7}},
        // Nothing to fill: a unit without a maximum counts as full and comes after the wounded.
        {"no maximum counts as full", "hp", {{0, 10, 100, 100.0}, {6, -3, 0, 100.0}}, {0}},
        {"a negative maximum counts as full", "hp", {{0, 1, 100, 100.0}, {2, -8, -5, 100.0}}, {0}},
        {"no magic maximum counts as full", "mp", {{4, 1, 100, 100.0}, {1, -1, 0, 100.0}}, {4}},
    };
    int32_t row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat::srand15(27);
        SkillData heal = usSkill(SkillData::kHeal, 0, c.attr);
        heal.bindTargetOrder();
        // Each case on its own patch of the field.
        const Point at{200 + (row % 3) * 400, 200 + (row / 3) * 400};
        ++row;
        Unit* healer = place(at.x, at.y);
        for (const Candidate& k : c.candidates) {
            Unit* friendUnit = place(at.x + kOctantStep[k.octant].x, at.y + kOctantStep[k.octant].y);
            // Every candidate gets the same heal cap of 50, so only ratio, distance and list order
            // decide.
            friendUnit->healCap = 50;
            if (std::string(c.attr) == "mp") {
                friendUnit->mp = k.value;
                friendUnit->maxMp = k.maximum;
            } else {
                friendUnit->hp = k.value;
                friendUnit->maxHp = k.maximum;
            }
            healer->healTargets.push_back({friendUnit, k.distance});
        }
        std::set<int32_t> picked;
        for (int32_t k = 0; k < 40; ++k) {
            healer->facing = 8;
            ASSERT_TRUE(healer->useHeal(&heal));
            picked.insert(healer->facing);
        }
        EXPECT_EQ(picked, c.picks);
    }
}

TEST_F(UnitSkillsTest, AFriendOfAnotherTroopInTheLineHoldsTheMissileAndIsAskedForOncePerFrame) {
    SkillData missile = usSkill(SkillData::kMissile);
    missile.w = missile.h = 8;
    missile.speed = 4;
    Unit* shooter = place(300, 300);
    shooter->radius = 16;
    auto* otherTroop = new Troop(nullptr, &side);
    Unit* friendUnit = place(348, 300);
    otherTroop->addUnit(friendUnit);
    // place() gives no troop, so the unit's link to the troop is set by hand as well.
    friendUnit->troop = otherTroop;
    friendUnit->radius = 16;
    Unit* e = place(600, 300, &foes);
    shooter->nearestEnemy = e;
    // The friend's foot is at 348, on the line from the shooter at 300 to the foe at 600.
    ASSERT_EQ(friendUnit->footX, 348);

    // A friend of another troop in the way holds the missile, and the ask leaves lineCheck at 2.
    // With lineCheck nonzero the shooter does not ask again. Once lineCheck is cleared it asks,
    // finds the way clear, fires, and leaves lineCheck at 1.
    EXPECT_FALSE(shooter->useMissile(&missile));
    EXPECT_EQ(shooter->lineCheck, 2);
    // The same frame does not ask again, even with the way clear.
    friendUnit->troop = shooter->troop;
    EXPECT_FALSE(shooter->useMissile(&missile));
    shooter->lineCheck = 0;
    EXPECT_TRUE(shooter->useMissile(&missile));
    EXPECT_EQ(shooter->lineCheck, 1);
    friendUnit->troop = otherTroop;
}

// The mode is chosen while the unit is player controlled, and only then is control set for the
// row. With summonMax 1, one child leaves no room. A computer unit is refused and stays in the
// standard mode. The summon kind answers true but falls back to standard, while the special kind
// keeps its mode. Both skills stay usable in every row.
TEST_F(UnitSkillsTest, ASummonerWithoutRoomFallsBackToTheStandardModeOrIsRefused) {
    SkillData summon = usSkill(SkillData::kSummon);
    SkillData sword = usSkill(SkillData::kSword);
    const struct {
        const char* name;
        bool player;
        const char* mode;
        bool answer;
        bool standardAfter;
    } cases[] = {
        {"a computer unit is refused", false, nullptr, false, true},
        {"the summon kind falls back", true, "summon", true, true},
        {"the special kind keeps its mode", true, "special", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Unit* u = place(300, 300);
        giveSkills(u, {&sword, &summon});
        u->hasSummon = u->hasSpecial = 1;
        u->summonMax = 1;
        u->playerControlled = 1;
        if (c.mode) {
            ASSERT_TRUE(u->setSkillMode(BuiltinSkills::kindRecord(c.mode)));
        }
        u->playerControlled = c.player ? 1 : 0;
        // The unit is listed as its own child only to fill the room, and the list is emptied again
        // after the row.
        u->children.push_back(u);
        EXPECT_EQ(u->useSummon(&summon), c.answer);
        EXPECT_EQ(usIsStandard(u->skillMode), c.standardAfter);
        EXPECT_EQ(u->usableSkills.size(), 2u);
        u->children.clear();
    }
}

// A special of 50 makes every strike count a use: useSword counts 1, the next two act() calls
// count 2 and 3, and a third act() strikes nothing and clears forcedSkill. Both units have speed
// and gauges at 0.
TEST_F(UnitSkillsTest, ARushOfThreeStrikesTwiceMoreInTheNextFramesOfContact) {
    SkillData sword = usSkill(SkillData::kSword);
    sword.rush = 3;
    // Counted uses show every strike.
    sword.special = 50;
    world->event.inBattle = true;
    Unit* u = place(300, 300);
    Unit* e = place(340, 300, &foes);
    giveSkills(u, {&sword});
    for (Unit* x : {u, e}) {
        x->radius = 16;
        x->handRange = 16;
        x->speed = 0;
        x->actionGauge = x->skillGauge = 0;
    }
    u->adjacentEnemy = e;
    ASSERT_TRUE(u->useSword(&sword));
    // The lunge that useSword sets up is ended each time, so act() strikes from a stop rather than
    // following a step path.
    u->stepIndex = kNoneValue;
    const int32_t expected[] = {2, 3, 3};
    for (const int32_t uses : expected) {
        u->act();
        u->stepIndex = kNoneValue;
        EXPECT_EQ(u->specialUses[&sword], uses);
    }
    EXPECT_EQ(u->forcedSkill, nullptr);
    world->event.inBattle = false;
}
