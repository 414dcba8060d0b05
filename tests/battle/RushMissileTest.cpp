// Volleys: the fan and its integer offset, scatter, kept heading, aim point, the shot cadence, the
// shot ceiling, summon aims, a missile's snapshot, reuse and the idle state after a stage end.
#include "battle/Enemy.h"
#include "battle/Missile.h"
#include "battle/NewGameModel.h"
#include "battle/ObjectPool.h"
#include "battle/RushMissile.h"
#include "battle/SummonFlash.h"
#include "battle/Unit.h"
#include "battle/UnitField.h"
#include "engine/GameTask.h"
#include "engine/GameView.h"
#include "engine/GameWindow.h"
#include "base/Globals.h"
#include "base/Utility.h"
#include "flow/GameEvent.h"
#include "gamedata/SkillData.h"
#include "platform/Sys.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <memory>
#include <optional>
#include <typeinfo>
#include <vector>

namespace {

constexpr double kRushDegree = kPi / 180.0;

// Signed difference a - b folded into -pi..pi.
double rushAngleDiff(double a, double b) {
    double d = std::fmod(a - b, 2 * kPi);
    if (d > kPi)
        d -= 2 * kPi;
    if (d < -kPi)
        d += 2 * kPi;
    return d;
}

class RushMissileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ObjectPool::deleteAll();
        RushMissile::releaseAll();
        window.setUp(&task, std::make_unique<NewGameModel>(101), std::make_unique<GameView>(screenWidth, screenHeight),
                     nullptr);
        window.resetForStage(0);
        event.battleBounds = Rect{0, 0, 2000, 1500};
        shooter = &addUnit(500, 500);
        shooter->facing = 6;
        skill.w = 8;
        skill.h = 8;
        skill.speed = 4;
        skill.range = 200;
        skill.func = SkillData::kMissile;
        // As the skill loader stores an absent interval.
        skill.rushInterval = 5;
    }
    void TearDown() override {
        RushMissile::releaseAll();
        window.clear();
        task.resetForStage();
        ObjectPool::deleteAll();
    }

    // A 32 x 32 unit with its foot on (x, y).
    Unit& addUnit(int32_t x, int32_t y) {
        Unit& u = units.emplace_back();
        u.owner = &window;
        u.side = &side;
        u.gameEvent = &event;
        u.footX = x;
        u.footY = y;
        u.left = x - 16;
        u.right = x + 16;
        u.top = y - 32;
        u.bottom = y;
        return u;
    }
    // The missiles in flight, in the order they were fired.
    static std::vector<Missile*> flying() {
        std::vector<Missile*> out;
        for (F_Chara* c : ObjectPool::objectsOf(typeid(Missile).name())) {
            if (c->inUse)
                out.push_back(static_cast<Missile*>(c));
        }
        return out;
    }
    // Acts the emitter for the frames; the number of missiles in flight after each.
    static std::vector<size_t> actFrames(RushMissile& e, int32_t frames) {
        std::vector<size_t> counts;
        for (int32_t f = 0; f < frames; ++f) {
            e.act();
            counts.push_back(flying().size());
        }
        return counts;
    }

    GameTask task;
    GameWindow window;
    GameEvent event;
    Enemy side{2};
    std::deque<Unit> units;
    Unit* shooter = nullptr;
    SkillData skill;
};

// A fan is centred on the heading by (rush - 1) x rush_degree / 2 whole degrees: shots leave in
// order at these offsets, one every rush_interval frames, the first on the first act.
TEST_F(RushMissileTest, AFanSpreadsByItsWholeDegreeOffset) {
    const struct {
        int32_t rush, degree;
        std::vector<double> offsets;
    } cases[] = {
        {5, 10, {-20, -10, 0, 10, 20}},
        {4, 15, {-22, -7, 8, 23}},
        {3, -10, {10, 0, -10}},
        {1, 30, {0}},
    };
    const double heading = 3 * kHalfPi;
    for (const auto& c : cases) {
        ObjectPool::releaseAll();
        skill.rush = c.rush;
        skill.rushDegree = c.degree;
        RushMissile* e = RushMissile::launch(&skill, shooter, nullptr, Unit::kNonePoint, heading);
        ASSERT_NE(e, nullptr);
        const std::vector<size_t> counts = actFrames(*e, 5 * c.rush);
        for (size_t f = 0; f < counts.size(); ++f) {
            const size_t expected = std::min<size_t>(f / 5 + 1, c.offsets.size());
            EXPECT_EQ(counts[f], expected) << "rush " << c.rush << " frame " << f;
        }
        const std::vector<Missile*> shots = flying();
        ASSERT_EQ(shots.size(), c.offsets.size()) << "rush " << c.rush;
        for (size_t k = 0; k < shots.size(); ++k)
            EXPECT_NEAR(rushAngleDiff(shots[k]->heading, heading), c.offsets[k] * kRushDegree, 1e-6)
                << "rush " << c.rush << " shot " << k;
        EXPECT_EQ(e->inUse, 0) << "idle once every shot is out";
    }
}

// The stored interval decides the cadence: 0 (a script's -1) fires the whole volley on the first
// act, 5 (the loader's value for an absent one) fires on acts 1, 6, 11, 1 on every act.
TEST_F(RushMissileTest, TheIntervalSetsTheCadence) {
    const struct {
        int32_t interval;
        std::vector<size_t> counts;
    } cases[] = {
        {0, {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3}},
        {5, {1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3}},
        {1, {1, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3}},
    };
    skill.rush = 3;
    for (const auto& c : cases) {
        ObjectPool::releaseAll();
        skill.rushInterval = c.interval;
        RushMissile* e = RushMissile::launch(&skill, shooter, nullptr, Unit::kNonePoint, std::nullopt);
        EXPECT_EQ(actFrames(*e, 12), c.counts) << "interval " << c.interval;
        EXPECT_EQ(e->inUse, 0);
    }
}

// Without a fan or scatter a given heading is kept by every shot, an aim point is the aim of every
// shot, and a target alone is aimed at by every shot.
TEST_F(RushMissileTest, ShotsKeepTheHeadingOrTheAim) {
    Unit& foe = addUnit(500, 400);
    skill.rush = 3;
    skill.rushInterval = 0;
    RushMissile::launch(&skill, shooter, nullptr, Unit::kNonePoint, kHalfPi)->act();
    for (const Missile* m : flying())
        EXPECT_NEAR(m->heading, kHalfPi, 1e-9) << "kept heading";

    ObjectPool::releaseAll();
    RushMissile* aimed = RushMissile::launch(&skill, shooter, nullptr, Point{560, 420}, std::nullopt);
    EXPECT_EQ(aimed->fixedHeading, 0);
    aimed->act();
    ASSERT_EQ(flying().size(), 3u);
    for (const Missile* m : flying()) {
        EXPECT_NEAR(m->aimX, 560, 1) << "aim point";
        EXPECT_NEAR(m->aimY, 420, 1) << "aim point";
    }

    ObjectPool::releaseAll();
    RushMissile* atFoe = RushMissile::launch(&skill, shooter, &foe, Unit::kNonePoint, std::nullopt);
    EXPECT_EQ(atFoe->aimX, kNoneValue);
    atFoe->act();
    ASSERT_EQ(flying().size(), 3u);
    for (const Missile* m : flying()) {
        EXPECT_EQ(m->target, &foe);
        EXPECT_EQ(m->aimX, 500) << "the target's foot";
        EXPECT_EQ(m->aimY, 400);
    }
}

// A scatter turns each shot by a whole degree in -spread/2 .. spread/2 - 1, not all alike.
TEST_F(RushMissileTest, AScatterTurnsEachShotWithinItsSpread) {
    plat::srand15(7);
    skill.rush = 40;
    skill.rushInterval = 0;
    skill.rushRandomDegree = 30;
    RushMissile::launch(&skill, shooter, nullptr, Unit::kNonePoint, 0.0)->act();
    const std::vector<Missile*> shots = flying();
    ASSERT_EQ(shots.size(), 40u);
    double lowest = 1e9, highest = -1e9;
    for (const Missile* m : shots) {
        const double degrees = rushAngleDiff(m->heading, 0.0) / kRushDegree;
        EXPECT_NEAR(degrees, std::round(degrees), 1e-4);
        lowest = std::min(lowest, degrees);
        highest = std::max(highest, degrees);
    }
    EXPECT_GE(lowest, -15.0 - 1e-4);
    EXPECT_LE(highest, 14.0 + 1e-4);
    EXPECT_LT(lowest, highest);
}

// A script's rush count is cut at 10000 shots, all fired at once with no interval.
TEST_F(RushMissileTest, AVolleyFiresAtMostTenThousandShots) {
    skill.rush = 2000000000;
    skill.rushInterval = 0;
    RushMissile* e = RushMissile::launch(&skill, shooter, nullptr, Unit::kNonePoint, 0.0);
    e->act();
    EXPECT_EQ(flying().size(), static_cast<size_t>(RushMissile::kMaxShots));
    EXPECT_EQ(e->inUse, 0);
}

// A summoning volley aims from the firer's feet: along its facing at the range (96 without one),
// toward a given point but no farther than the range, or along a given heading.
TEST_F(RushMissileTest, ASummonAimsFromTheFeetWithinItsRange) {
    skill.func = SkillData::kSummon;
    skill.rush = 3;
    const struct {
        const char* what;
        int32_t range;
        Point point;
        std::optional<double> heading;
        Point aim;
    } cases[] = {
        {"facing right, default range", 0, Unit::kNonePoint, std::nullopt, {596, 500}},
        {"facing right, range 50", 50, Unit::kNonePoint, std::nullopt, {550, 500}},
        {"near point", 200, {500, 420}, std::nullopt, {500, 436}},
        {"far point", 40, {500, 100}, std::nullopt, {500, 460}},
        // Rounded as trunc(v + 0.5): -59.5 and a little more gives -59.
        {"heading left", 60, Unit::kNonePoint, kHalfPi, {441, 500}},
    };
    for (const auto& c : cases) {
        skill.range = c.range;
        RushMissile* e = RushMissile::launch(&skill, shooter, nullptr, c.point, c.heading);
        EXPECT_EQ(e->aimX, c.aim.x) << c.what;
        EXPECT_EQ(e->aimY, c.aim.y) << c.what;
        EXPECT_EQ(e->fixedHeading, 0) << c.what;
        RushMissile::releaseAll();
    }
}

// A volley fired by a missile goes on from its copy after that missile has ended and moved on.
TEST_F(RushMissileTest, AMissileVolleyFiresFromItsSnapshot) {
    Missile* parent = Unit::fireSkill(&skill, shooter, nullptr, 0.0, Unit::kNonePoint, 0);
    ASSERT_NE(parent, nullptr);
    parent->place(&window, 300, 200, 8, 8);
    parent->heading = 0.0;
    skill.rush = 2;
    skill.rushInterval = 0;
    RushMissile* e = RushMissile::launch(&skill, parent, nullptr, Unit::kNonePoint, std::nullopt);
    parent->release();
    parent->left = parent->top = 900;
    parent->right = parent->bottom = 908;
    e->act();
    const std::vector<Missile*> shots = flying();
    ASSERT_EQ(shots.size(), 2u);
    for (const Missile* m : shots) {
        EXPECT_EQ((m->left + m->right) / 2, 304) << "from where the parent was";
        EXPECT_EQ(m->hit.attacker, shooter);
    }
}

// The end of a stage leaves every emitter idle with its remaining shots dropped; the next volley
// takes the first idle emitter again, and the list only grows while all are busy.
TEST_F(RushMissileTest, EmittersGoIdleAtAStageEndAndAreReused) {
    skill.rush = 5;
    RushMissile* first = RushMissile::launch(&skill, shooter, nullptr, Unit::kNonePoint, 0.0);
    first->act();
    ASSERT_EQ(flying().size(), 1u);
    RushMissile* second = RushMissile::launch(&skill, shooter, nullptr, Unit::kNonePoint, 0.0);
    EXPECT_NE(first, second) << "a busy emitter is not taken";

    RushMissile::releaseAll();
    EXPECT_EQ(first->inUse, 0);
    EXPECT_EQ(second->inUse, 0);
    actFrames(*first, 10);
    EXPECT_EQ(flying().size(), 1u) << "the dropped shots stay dropped";

    const size_t listed = rushMissiles().size();
    RushMissile* again = RushMissile::launch(&skill, shooter, nullptr, Unit::kNonePoint, 0.0);
    EXPECT_EQ(again, rushMissiles().front());
    EXPECT_EQ(rushMissiles().size(), listed);
    EXPECT_EQ(again->shotsFired, 0);
    EXPECT_EQ(again->inUse, 1);
}

const char* const kRushSummonWorld = R"(
class rsClass
{
	image = sol
}
unit rsMage
{
	class = rsClass
}
unit rsBeast
{
	class = rsClass
}
)";

const char* const kRushSummonPictures[] = {"rs_none"};

class RushSummonTest : public UnitFieldTest {
  protected:
    RushSummonTest() : UnitFieldTest(kRushSummonWorld, kRushSummonPictures) {}
};

// A summoning volley of three summons one unit per shot, each at the free cell nearest the same
// aim point: the range along the summoner's facing.
TEST_F(RushSummonTest, ASummonVolleySummonsOneUnitPerShotNearTheSameAim) {
    SkillData skill;
    skill.func = SkillData::kSummon;
    skill.add = "rsBeast";
    skill.range = 100;
    skill.rush = 3;
    skill.rushInterval = 0;
    Unit* mage = buildUnit("rsMage");
    mage->placeOnField(400, 400, 6, 0);
    RushMissile* e = RushMissile::launch(&skill, mage, nullptr, Unit::kNonePoint, std::nullopt);
    EXPECT_EQ(e->aimX, 500);
    EXPECT_EQ(e->aimY, 400);
    e->act();
    EXPECT_EQ(e->inUse, 0);
    ASSERT_EQ(mage->children.size(), 3u);
    std::vector<Point> feet;
    for (const Unit* unit : mage->children) {
        for (const Point& p : feet)
            EXPECT_TRUE(p.x != unit->footX || p.y != unit->footY) << "each on a cell of its own";
        feet.push_back({unit->footX, unit->footY});
        EXPECT_LE(std::hypot(unit->footX - 500, unit->footY - 400), 64.0);
    }
    EXPECT_EQ(feet.front().x, 500) << "the first stands on the aim";
    EXPECT_EQ(feet.front().y, 400);
    EXPECT_EQ(pooledInUse<SummonFlash>(), 3);
}

} // namespace
