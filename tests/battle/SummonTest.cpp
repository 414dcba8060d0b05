// Summons: the summoned person's level and its reuse, the point by facing or aim within the range,
// no free cell with and without the centre fallback, the flash's travel at any speed, the unit
// shown at the skill's time, the side's bound, and the links the new unit gets.
#include "battle/ObjectPool.h"
#include "battle/SummonFlash.h"
#include "battle/Troop.h"
#include "battle/Unit.h"
#include "battle/UnitField.h"
#include "gamedata/SkillData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <typeinfo>

namespace {

const char* const kSummonWorld = R"(
class smClass
{
	image = sol
}
unit smMage
{
	class = smClass
	summon_level = 50
}
unit smPlain
{
	class = smClass
}
unit smBeast
{
	class = smClass
}
unit smSprite
{
	class = smClass
	satellite = on
}
)";

const char* const kSummonPictures[] = {"sm_none"};

SummonFlash* liveFlashOf(const Unit* unit) {
    for (F_Chara* f : ObjectPool::objectsOf(typeid(SummonFlash).name())) {
        auto* flash = static_cast<SummonFlash*>(f);
        if (flash->inUse && flash->unit == unit)
            return flash;
    }
    return nullptr;
}

} // namespace

class SummonTest : public UnitFieldTest {
  protected:
    SummonTest() : UnitFieldTest(kSummonWorld, kSummonPictures) {}

    void SetUp() override {
        UnitFieldTest::SetUp();
        skill.func = SkillData::kSummon;
        skill.add = "smBeast";
        skill.range = 100;
        skill.w = 32;
        skill.h = 32;
        skill.a = 180;
        skill.time = 10;
        skill.anime = 4;
        skill.animeInterval = 4;
        skill.images[0] = ImageUV{1, 0, 2, 1, 1, 1};
    }
    // Facing right.
    Unit* summoner(const char* name = "smMage", int32_t x = 400, int32_t y = 400, Troop* troop = nullptr) {
        Unit* u = buildUnit(name, troop);
        u->placeOnField(x, y, 6, 0);
        return u;
    }
    // Frames until the flash has arrived; the frame of arrival, or 0 when it never does.
    static int32_t arrivalFrame(SummonFlash& flash, int32_t limit) {
        for (int32_t frame = 1; frame <= limit; ++frame) {
            flash.act();
            if (flash.phase >= 0)
                return frame;
        }
        return 0;
    }

    SkillData skill;
};

TEST_F(SummonTest, TheSummonedLevelComesFromTheSummonersShareAndItsPersonIsKept) {
    const struct {
        const char* name;
        const char* summonerName;
        int32_t level;
        int32_t expected;
    } cases[] = {
        {"summon_level 50 of level 20", "smMage", 20, 10},
        {"the setting's 25 % of level 9", "smPlain", 9, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Unit* mage = summoner(c.summonerName);
        mage->record->level = c.level;
        Unit* first = summonUnits(&skill, mage, 400, 400);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->record->level, c.expected);
        EXPECT_EQ(first->record, mage->findSummonRecord("smBeast"));
        mage->record->level = 80;
        Unit* second = summonUnits(&skill, mage, 400, 400);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(second->record, first->record);
        EXPECT_EQ(second->record->level, c.expected);
        EXPECT_EQ(mage->children.size(), 2u);
    }
}

TEST_F(SummonTest, TheUnitStandsAtTheRangeAlongTheFacingOrTowardTheAimAndNoFarther) {
    const struct {
        const char* name;
        Point aim;
        Point foot;
    } cases[] = {
        {"no aim: the facing", Unit::kNonePoint, {500, 400}},
        {"an aim beyond the range to the right", {700, 400}, {500, 400}},
        {"an aim beyond the range above", {400, 0}, {400, 300}},
        {"an aim beyond the range down-right", {700, 700}, {471, 470}},
        {"an aim within the range", {480, 400}, {480, 400}},
        {"an aim on a unit: the nearest free cell beyond it", {420, 400}, {452, 400}},
    };
    int32_t shift = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Apart, as a waiting unit keeps its place.
        shift += 200;
        Unit* mage = summoner("smMage", 400, shift);
        const Point aim = c.aim.x == kNoneValue ? c.aim : Point{c.aim.x, c.aim.y - 400 + shift};
        Unit* unit = summonUnits(&skill, mage, 400, shift, aim);
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(unit->footX, c.foot.x);
        EXPECT_EQ(unit->footY, c.foot.y - 400 + shift);
        SummonFlash* flash = liveFlashOf(unit);
        ASSERT_NE(flash, nullptr);
        EXPECT_EQ(flash->destX, c.foot.x);
        EXPECT_EQ(flash->destY, c.foot.y - 400 + shift);
    }
}

TEST_F(SummonTest, TheUnitWaitsHiddenAndIsShownAtTheSkillsTimeAfterTheFlashArrives) {
    Unit* mage = summoner();
    const int32_t living = side.livingUnits;
    Unit* unit = summonUnits(&skill, mage, 400, 400);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(side.livingUnits, living + 1);
    EXPECT_TRUE(unit->dead);
    EXPECT_EQ(unit->side, mage->side);
    SummonFlash* flash = liveFlashOf(unit);
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(flash->width(), 20);
    EXPECT_EQ(flash->alpha(), 255);

    ASSERT_GT(arrivalFrame(*flash, 100), 0);
    EXPECT_EQ(flash->width(), 32);
    EXPECT_EQ(flash->alpha(), 180);
    EXPECT_EQ(flash->left + 16, flash->destX);
    EXPECT_EQ(flash->bottom, flash->destY);
    for (int32_t k = 1; k < 10; ++k) {
        flash->act();
        ASSERT_TRUE(unit->dead) << k;
    }
    flash->act();
    EXPECT_FALSE(unit->dead);
    for (int32_t k = 11; k < 26; ++k) {
        flash->act();
        ASSERT_TRUE(flash->inUse) << k;
    }
    flash->act();
    EXPECT_FALSE(flash->inUse);
    EXPECT_FALSE(unit->dead);
}

TEST_F(SummonTest, AFlashArrivesWhateverItsSpeed) {
    const struct {
        const char* name;
        double speed;
        Point aim;
    } cases[] = {
        {"script speed 50 to the right", 0.5, {700, 400}},
        {"script speed 50 on a slant", 0.5, {460, 331}},
        {"a negative speed", -3.0, {330, 470}},
        {"the default 10 upward", 0.0, {400, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        skill.speed = c.speed;
        Unit* mage = summoner();
        Unit* unit = summonUnits(&skill, mage, 400, 400, c.aim);
        ASSERT_NE(unit, nullptr);
        SummonFlash* flash = liveFlashOf(unit);
        ASSERT_NE(flash, nullptr);
        ASSERT_GT(arrivalFrame(*flash, 2000), 0);
        EXPECT_EQ(flash->left + 16, unit->footX);
        EXPECT_EQ(flash->bottom, unit->footY);
        mage->die();
    }
}

TEST_F(SummonTest, WithoutAFreeCellNoUnitRemainsUnlessTheSkillFallsBackOnTheCentre) {
    for (const bool centre : {false, true}) {
        SCOPED_TRACE(centre);
        if (centre)
            skill.yorozu["center"] = 1;
        // The point lies beyond the field's right edge.
        Unit* mage = summoner("smMage", 1250, 400);
        const int32_t living = side.livingUnits;
        Unit* unit = summonUnits(&skill, mage, 1250, 400);
        if (!centre) {
            EXPECT_EQ(unit, nullptr);
            EXPECT_EQ(side.livingUnits, living);
            EXPECT_TRUE(mage->children.empty());
            EXPECT_EQ(pooledInUse<SummonFlash>(), 0);
            continue;
        }
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(unit->footX, stage.displayCentre.x);
        EXPECT_EQ(unit->footY, stage.displayCentre.y);
        EXPECT_EQ(side.livingUnits, living + 1);
    }
}

TEST_F(SummonTest, NothingIsSummonedWithoutANameOrPastTheSidesBound) {
    Unit* mage = summoner();
    skill.add.clear();
    EXPECT_EQ(summonUnits(&skill, mage, 400, 400), nullptr);
    skill.add2 = {"smBeast"};
    EXPECT_NE(summonUnits(&skill, mage, 400, 400), nullptr);

    const int32_t living = side.livingUnits;
    side.livingUnits = 5000;
    EXPECT_EQ(summonUnits(&skill, mage, 400, 400), nullptr);
    side.livingUnits = 4999;
    EXPECT_NE(summonUnits(&skill, mage, 400, 400), nullptr);
    side.livingUnits = living;
}

TEST_F(SummonTest, TheUnitJoinsTheSummonersSideAndTroopWithoutBecomingAMember) {
    Troop* troop = new Troop(nullptr, &side);
    UnitData* leaderRecord = world->data->createPerson("smMage", false, false);
    leaderRecord->isActor = true;
    Unit* mage = new Unit(&window, world->data.get(), &world->event, &stage, leaderRecord, &side, troop);
    troop->addUnit(mage);
    mage->placeOnField(400, 400, 6, 0);
    ASSERT_TRUE(mage->playerControlled);

    Unit* beast = summonUnits(&skill, mage, 400, 400);
    ASSERT_NE(beast, nullptr);
    EXPECT_EQ(beast->troop, troop);
    EXPECT_EQ(beast->side, &side);
    EXPECT_EQ(troop->members.size(), 1u);
    EXPECT_TRUE(beast->playerControlled);
    EXPECT_EQ(beast->orderMode, 2);
    EXPECT_EQ(beast->satelliteOwner, nullptr);

    skill.add = "smSprite";
    Unit* sprite = summonUnits(&skill, mage, 400, 400);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->satelliteOwner, mage);
    EXPECT_EQ(mage->children.size(), 2u);
}
