// Heals: the values change at the cast; the sprite flies an arc or falls and shows the texts on
// arrival, at once when the skill does not travel; the bulge's side; the ceiling of live heals.
#include "battle/Heal.h"
#include "battle/ObjectPool.h"
#include "battle/Unit.h"
#include "battle/UnitField.h"
#include "base/Utility.h"
#include "gamedata/SkillData.h"
#include "platform/Sys.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <typeinfo>
#include <vector>

namespace {

// The world text the fixture reads: one class and the unit kind hlFoot that placed() builds, so
// every unit in these tests is of that kind.
const char* const kHealWorld = R"(
class hlClass
{
	image = sol
}
unit hlFoot
{
	class = hlClass
}
)";

// Picture names handed to the fixture along with the world text.
const char* const kHealPictures[] = {"hl_none"};

// Walks the pool entries registered under Heal's type name and returns the first one still in use
// whose target is the given unit, or nullptr when there is none; the static_cast holds because the
// pool is keyed by that type name.
Heal* liveHealOf(const Unit* target) {
    for (F_Chara* f : ObjectPool::objectsOf(typeid(Heal).name())) {
        auto* heal = static_cast<Heal*>(f);
        if (heal->inUse && heal->target == target)
            return heal;
    }
    return nullptr;
}

} // namespace

class HealTest : public UnitFieldTest {
  protected:
    HealTest() : UnitFieldTest(kHealWorld, kHealPictures) {}

    // Every case starts from a heal on hp with factor 1.0 and addPer 100, drawn as a 16 by 16
    // sprite at alpha 200; the tests then set only the movement fields.
    void SetUp() override {
        UnitFieldTest::SetUp();
        skill.func = SkillData::kHeal;
        skill.strKind = SkillData::kStrAttack;
        skill.strFactor = 1.0;
        skill.addPer = 100;
        skill.attr = "hp";
        skill.w = 16;
        skill.h = 16;
        skill.a = 200;
    }
    // Facing defaults to 6; the bulge test passes the caster's facing itself.
    Unit* placed(int32_t x, int32_t y, int32_t facing = 6) {
        Unit* u = buildUnit("hlFoot");
        u->placeOnField(x, y, facing, 0);
        return u;
    }
    // A caster of attack 20 and a wounded target of hp 50 / 100 to its right.
    void castPair() {
        caster = placed(300, 300);
        target = placed(500, 300);
        caster->attack = 20;
        target->maxHp = 100;
        target->hp = 50;
        target->healCap = 100;
    }

    SkillData skill;
    Unit* caster = nullptr;
    Unit* target = nullptr;
};

// Every case expects hp to go from 50 to 70 at the cast, plus 20, the caster's attack under factor
// 1.0 and addPer 100; only pendingDamage waits for arrival. Worked arrivals: a drop of 80 at 4 px
// needs 20 acts to reach height 0 and delivers on act 21, and an arc at 10 degrees needs 18 acts
// for 180 degrees and delivers on act 19. Speeds of 0.5 are raised to 1, giving 181 and 11.
TEST_F(HealTest, ValuesChangeAtTheCastAndTheTextsShowOnTheFrameOfArrival) {
    const struct {
        const char* name;
        bool drop;
        int32_t height;
        double speed;
        // 0: instant, no sprite.
        int32_t arrivalFrame;
    } cases[] = {
        {"speed 0 heals at once", false, 0, 0.0, 0},
        {"a drop without speed heals at once", true, 80, 0.0, 0},
        {"a drop of 80 at 4 px a frame", true, 80, 4.0, 21},
        {"an arc at 10 degrees a frame", false, 0, 10.0, 19},
        {"a negative speed counts as its size", false, 0, -10.0, 19},
        {"an arc below one degree a frame still moves one", false, 0, 0.5, 181},
        {"a drop below one pixel a frame still falls one", true, 10, 0.5, 11},
        {"a drop from below the target arrives at once", true, -30, 4.0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        castPair();
        skill.moveDrop = c.drop;
        skill.height = c.height;
        skill.speed = c.speed;
        spawnHeal(&skill, caster, target);
        EXPECT_EQ(target->hp, 70);
        Heal* heal = liveHealOf(target);
        // An instant heal leaves no sprite in the pool and puts the 20 into pendingDamage at once.
        if (c.arrivalFrame == 0) {
            EXPECT_EQ(heal, nullptr);
            EXPECT_EQ(target->pendingDamage, 20);
            EXPECT_EQ(pooledInUse<Heal>(), 0);
            continue;
        }
        ASSERT_NE(heal, nullptr);
        // The sprite takes its alpha from skill.a.
        EXPECT_EQ(heal->alpha(), 200);
        EXPECT_EQ(target->pendingDamage, 0);
        // Each act before the arrival frame keeps the sprite alive and pendingDamage at 0.
        for (int32_t frame = 1; frame < c.arrivalFrame; ++frame) {
            heal->act();
            ASSERT_TRUE(heal->inUse) << frame;
            ASSERT_EQ(target->pendingDamage, 0) << frame;
        }
        heal->act();
        EXPECT_FALSE(heal->inUse);
        EXPECT_EQ(target->pendingDamage, 20);
        // Shown, not applied again.
        EXPECT_EQ(target->hp, 70);
    }
}

// The sprite's 16 px box starts centred on the target's box and raised by the 80 height. Each act
// lowers the height by the 4 px speed, giving 76 and then 72, while the bottom stays that far
// above the target's bottom and the sprite's middle, left + 8, stays on the target's middle x.
TEST_F(HealTest, ADropStartsAboveTheTargetAndFallsOntoItsFoot) {
    castPair();
    skill.moveDrop = true;
    skill.height = 80;
    skill.speed = 4.0;
    spawnHeal(&skill, caster, target);
    Heal* heal = liveHealOf(target);
    ASSERT_NE(heal, nullptr);
    const int32_t centredBottom = target->top + (target->bottom - target->top - 16) / 2 + 16;
    EXPECT_EQ(heal->bottom, centredBottom - 80);
    // z starts at -40, half the 80 height in this case.
    EXPECT_EQ(heal->z, -40);
    const int32_t footX = target->left + (target->right - target->left) / 2;
    for (const int32_t left : {76, 72}) {
        heal->act();
        EXPECT_EQ(heal->height, left);
        EXPECT_EQ(heal->bottom, target->bottom - left);
        EXPECT_EQ(heal->left + 8, footX);
    }
}

TEST_F(HealTest, AnArcEndsOnTheTargetAndHopsHighestHalfWay) {
    // The hop is the degrees from the nearer end, made 2% higher for each unit of the skill's height.
    const struct {
        int32_t height;
        int32_t highest;
        int32_t atThirty; // the hop at phase 30
    } cases[] = {{0, -90, -30}, {10, -108, -36}, {50, -180, -60}, {-25, -45, -15}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        castPair();
        skill.speed = 10.0;
        skill.height = c.height;
        spawnHeal(&skill, caster, target);
        Heal* heal = liveHealOf(target);
        ASSERT_NE(heal, nullptr);
        int32_t highest = 0;
        int32_t highestPhase = 0;
        // 18 acts at 10 degrees bring the phase to 180, the last frame before delivery, so the
        // sprite should then sit within one pixel of the target's centre.
        for (int32_t frame = 1; frame <= 18; ++frame) {
            heal->act();
            if (heal->phase == 30) {
                EXPECT_EQ(heal->z, c.atThirty);
            }
            if (heal->z < highest) {
                highest = heal->z;
                highestPhase = heal->phase;
            }
        }
        EXPECT_EQ(highestPhase, 90);
        EXPECT_EQ(highest, c.highest);
        const int32_t cx = heal->left + (heal->right - heal->left) / 2;
        const int32_t cy = heal->top + (heal->bottom - heal->top) / 2;
        const int32_t tx = target->left + (target->right - target->left) / 2;
        const int32_t ty = target->top + (target->bottom - target->top) / 2;
        EXPECT_LE(std::abs(cx - tx), 1);
        EXPECT_LE(std::abs(cy - ty), 1);
        // Releasing returns the sprite to the pool so the next case finds only its own heal.
        heal->release();
    }
}

TEST_F(HealTest, TheBulgeTakesItsSignFromTheCastersFacingAndOnTheAxisFromItsParity) {
    skill.speed = 10.0;
    skill.height = 10;
    for (int32_t facing = 0; facing < 8; ++facing) {
        for (uint32_t seed = 1; seed <= 6; ++seed) {
            SCOPED_TRACE(testing::Message() << "facing " << facing << " seed " << seed);
            caster = placed(300, 300, facing);
            target = placed(500, 300);
            // Seeding the generator makes each seed's bulge size repeatable.
            plat::srand15(seed);
            spawnHeal(&skill, caster, target);
            Heal* heal = liveHealOf(target);
            ASSERT_NE(heal, nullptr);
            // For these seeds the size falls within 106 to 169. Facings 1 to 3 give a negative
            // bulge and 5 to 7 a positive one. Facings 0 and 4 lie on the axis, so their sign
            // comes from the size's parity: odd is negative.
            const int32_t size = std::abs(heal->height);
            EXPECT_GE(size, 106);
            EXPECT_LE(size, 169);
            bool negative = facing >= 1 && facing <= 3;
            if (facing == 0 || facing == 4)
                negative = size % 2 == 1;
            EXPECT_EQ(heal->height < 0, negative);
            heal->release();
        }
    }
}

// The target dies after the cast; after the 19 acts an arc at 10 degrees needs, the sprite is gone
// and no text is queued.
TEST_F(HealTest, ATargetDeadBeforeArrivalShowsNothing) {
    castPair();
    skill.speed = 10.0;
    skill.flash = 6;
    spawnHeal(&skill, caster, target);
    Heal* heal = liveHealOf(target);
    ASSERT_NE(heal, nullptr);
    target->die();
    for (int32_t frame = 0; frame < 19; ++frame)
        heal->act();
    EXPECT_FALSE(heal->inUse);
    EXPECT_EQ(target->pendingDamage, 0);
}

// Every live slot is taken first, so acquire at the ceiling returns nullptr.
TEST_F(HealTest, NoMoreThanTheCeilingOfHealsLiveAtOnce) {
    std::vector<Heal*> live;
    for (size_t i = 0; i < Heal::kMaxLive; ++i)
        live.push_back(Heal::acquire(&window, 0, 0, 4, 4));
    EXPECT_EQ(Heal::liveCount(), Heal::kMaxLive);
    EXPECT_EQ(Heal::acquire(&window, 0, 0, 4, 4), nullptr);

    // A heal cast at the ceiling still changes the values and shows them at once.
    castPair();
    skill.speed = 10.0;
    spawnHeal(&skill, caster, target);
    EXPECT_EQ(target->hp, 70);
    EXPECT_EQ(target->pendingDamage, 20);

    // Releasing one heal frees one slot for acquire.
    live.back()->release();
    EXPECT_NE(Heal::acquire(&window, 0, 0, 4, 4), nullptr);
}
