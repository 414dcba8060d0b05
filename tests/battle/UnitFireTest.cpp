// Firing a skill: the aim point and its pull-back to the range, random spread, the start degrees,
// placed missiles, the rectangle, the hit record and the ray, and a slide's skill fired mid-step.
#include "battle/Enemy.h"
#include "battle/Missile.h"
#include "battle/NewGameModel.h"
#include "battle/ObjectPool.h"
#include "battle/Troop.h"
#include "battle/Unit.h"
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

namespace {

Point unitFireCentre(const Chara& c) { return {(c.left + c.right) / 2, (c.top + c.bottom) / 2}; }

double unitFireDistance(const Point& a, const Point& b) { return std::hypot(a.x - b.x, a.y - b.y); }

class UnitFireTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ObjectPool::deleteAll();
        window.setUp(&task, std::make_unique<NewGameModel>(101), std::make_unique<GameView>(screenWidth, screenHeight),
                     nullptr);
        window.resetForStage(0);
        event.battleBounds = Rect{0, 0, 2000, 1500};
        shooter = &addUnit(100, 500);
        skill.w = 16;
        skill.h = 12;
        skill.speed = 4;
        skill.range = 200;
    }
    void TearDown() override {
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
    Missile& fire(Chara* target, std::optional<double> heading, Point aim, int32_t shot = 0) {
        Missile* m = Unit::fireSkill(&skill, shooter, target, heading, aim, shot);
        EXPECT_NE(m, nullptr);
        return *m;
    }

    GameTask task;
    GameWindow window;
    GameEvent event;
    Enemy side{2};
    std::deque<Unit> units;
    Unit* shooter = nullptr;
    SkillData skill;
};

// A missile of range 200 fired at a point 500 px away heads toward that point but aims at the
// point 200 px along the way, whether the far point is given, is a target or sets the distance
// along a given heading.
TEST_F(UnitFireTest, AFarAimIsPulledBackToTheRange) {
    Unit& far = addUnit(600, 500);
    const struct {
        const char* what;
        Chara* target;
        std::optional<double> heading;
        Point aim;
    } cases[] = {
        {"aim point", nullptr, std::nullopt, {600, 500}},
        {"target", &far, std::nullopt, Unit::kNonePoint},
        {"heading and aim point", nullptr, 3 * kHalfPi, {600, 500}},
    };
    for (const auto& c : cases) {
        const Missile& m = fire(c.target, c.heading, c.aim);
        // Not centred: measured from the foot.
        EXPECT_EQ(m.aimX, 300) << c.what;
        EXPECT_EQ(m.aimY, 500) << c.what;
        EXPECT_NEAR(m.heading, 3 * kHalfPi, 1e-6) << c.what;
        EXPECT_EQ(m.facing, 6) << c.what;
    }
    // Centred on the unit's middle instead, the aim lies 200 px from there.
    skill.center = true;
    const Missile& m = fire(&far, std::nullopt, Unit::kNonePoint);
    EXPECT_EQ(m.aimX, 300);
    EXPECT_EQ(m.aimY, 484);
}

// A near aim is kept; without a heading, aim or target a missile is aimed at its own firer.
TEST_F(UnitFireTest, ANearAimIsKept) {
    const Missile& near = fire(nullptr, std::nullopt, Point{160, 420});
    EXPECT_EQ(near.aimX, 160);
    EXPECT_EQ(near.aimY, 420);
    const Missile& along = fire(nullptr, 3 * kHalfPi, Unit::kNonePoint);
    EXPECT_EQ(along.aimX, 300) << "the range along the heading";
    EXPECT_EQ(along.aimY, 500);
    EXPECT_NEAR(along.heading, 3 * kHalfPi, 1e-9);
}

// start_degree turns the heading: type 1 adds it, 2 takes it off, 3 alternates by shot number
// (even shots add), 4 makes the heading the degree itself.
TEST_F(UnitFireTest, StartDegreeTypesTurnTheHeading) {
    const double d = 0.5;
    // Aimed straight left: heading pi / 2.
    const struct {
        int32_t type;
        int32_t shot;
        double heading;
    } cases[] = {
        {1, 0, kHalfPi + d}, {1, 1, kHalfPi + d}, {2, 0, kHalfPi - d}, {2, 1, kHalfPi - d}, {3, 0, kHalfPi + d},
        {3, 1, kHalfPi - d}, {3, 2, kHalfPi + d}, {3, 3, kHalfPi - d}, {4, 0, d},           {4, 1, d},
    };
    skill.startDegree = d;
    for (const auto& c : cases) {
        skill.startDegreeType = c.type;
        const Missile& m = fire(nullptr, std::nullopt, Point{0, 500}, c.shot);
        EXPECT_NEAR(m.heading, c.heading, 1e-6) << "type " << c.type << " shot " << c.shot;
        EXPECT_DOUBLE_EQ(m.drawAngle, m.heading);
        // The aim stays where it was pointed.
        EXPECT_EQ(m.aimX, 0);
    }
}

// Any other type turns either way at random; both ways come up.
TEST_F(UnitFireTest, OtherStartDegreeTypesTurnEitherWay) {
    skill.startDegree = 0.5;
    skill.startDegreeType = 0;
    plat::srand15(5);
    int added = 0, taken = 0;
    for (int k = 0; k < 40; ++k) {
        const double h = fire(nullptr, std::nullopt, Point{0, 500}).heading;
        added += std::fabs(h - (kHalfPi + 0.5)) < 1e-6;
        taken += std::fabs(h - (kHalfPi - 0.5)) < 1e-6;
    }
    EXPECT_EQ(added + taken, 40);
    EXPECT_GT(added, 5);
    EXPECT_GT(taken, 5);
}

// "origin": the missile aims at its own firer; an arc aimed so lands at once.
TEST_F(UnitFireTest, AnOriginSkillAimsAtItsFirer) {
    Unit& far = addUnit(400, 300);
    skill.origin = true;
    const Missile& m = fire(&far, std::nullopt, Unit::kNonePoint);
    EXPECT_EQ(m.aimX, 100);
    EXPECT_EQ(m.aimY, 500);
    skill.moveArc = true;
    const Missile& arc = fire(&far, std::nullopt, Unit::kNonePoint);
    EXPECT_EQ(arc.aimX, 100);
    EXPECT_EQ(arc.aimY, 484) << "an arc is centred";
    EXPECT_EQ(arc.radius, 0.0);
    EXPECT_EQ(arc.phase, 180.0);
}

// random_space: a far aim is first pulled back to the range, then moved by at least
// random_space_min and less than random_space; the heading follows the moved point.
TEST_F(UnitFireTest, RandomSpaceSpreadsAroundThePulledBackAim) {
    skill.randomSpace = 30;
    skill.randomSpaceMin = 10;
    const Point pulled{300, 500}, origin{100, 500};
    int moved = 0;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        plat::srand15(seed);
        const Missile& m = fire(nullptr, 3 * kHalfPi, Point{600, 500});
        const Point p{m.aimX, m.aimY};
        EXPECT_LE(unitFireDistance(p, pulled), 31.0) << seed;
        EXPECT_LE(unitFireDistance(p, origin), 200.5) << seed;
        // The given heading is dropped for the one toward the moved point (before its rounding).
        EXPECT_NEAR(m.heading, angleBetween(p.x, p.y, origin.x, origin.y), 0.01) << seed;
        moved += p.x != pulled.x || p.y != pulled.y;
    }
    EXPECT_GT(moved, 30);
}

// A placed "origin" skill moves with its aim: the missile stands where the spread put it.
TEST_F(UnitFireTest, APlacedOriginSkillMovesWithTheSpread) {
    skill.speed = 0;
    skill.origin = true;
    skill.randomSpace = 40;
    skill.randomSpaceMin = 20;
    for (uint32_t seed = 1; seed <= 10; ++seed) {
        plat::srand15(seed);
        const Missile& m = fire(nullptr, std::nullopt, Unit::kNonePoint);
        const Point shift{m.aimX - 100, m.aimY - 500};
        EXPECT_GE(unitFireDistance(shift, Point{0, 0}), 19.0) << seed;
        const Point c = unitFireCentre(m);
        EXPECT_EQ(c.x, 100 + shift.x) << seed;
        EXPECT_EQ(m.bottom, 500 + shift.y) << seed;
    }
}

// Placed missiles (a drop, or speed 0 without arc or circle) start at their aim: centred on it
// across, with their middle (centred) or their bottom on it; a falling drop starts its height
// above it, a rising one on it. Flying missiles start on their firer.
TEST_F(UnitFireTest, PlacedMissilesStartAtTheirAim) {
    Unit& far = addUnit(180, 440);
    const struct {
        const char* what;
        bool drop;
        double speed;
        bool centred;
        int32_t centreX, bottom, height;
    } cases[] = {
        {"standing, by its foot", false, 0, false, 180, 440, 0},
        {"standing, centred", false, 0, true, 180, 424 + 6, 0},
        {"falling drop", true, 3, false, 180, 440 - 40, 40},
        {"rising drop", true, -3, false, 180, 440, 40},
        {"drop of speed 0", true, 0, false, 180, 440, 0},
        {"flying, by its foot", false, 4, false, 100, 500, 0},
        {"flying, centred", false, 4, true, 100, 484 + 6, 0},
    };
    skill.height = 40;
    for (const auto& c : cases) {
        skill.moveDrop = c.drop;
        skill.speed = c.speed;
        skill.center = c.centred;
        const Missile& m = fire(&far, std::nullopt, Unit::kNonePoint);
        EXPECT_EQ(m.right - m.left, 16) << c.what;
        EXPECT_EQ(m.bottom - m.top, 12) << c.what;
        EXPECT_EQ(unitFireCentre(m).x, c.centreX) << c.what;
        EXPECT_EQ(m.bottom, c.bottom) << c.what;
        EXPECT_EQ(m.height, c.height) << c.what;
    }
}

// The hit record names the unit that fired, or for a follow-up the unit its missile belongs to;
// with no target the missile's target is that unit.
TEST_F(UnitFireTest, TheHitRecordNamesTheFiringUnit) {
    const Missile& first = fire(nullptr, std::nullopt, Point{300, 500});
    EXPECT_EQ(first.hit.attacker, shooter);
    EXPECT_EQ(first.hit.skill, &skill);
    EXPECT_EQ(first.hit.experienceGiven, 0);
    EXPECT_EQ(first.hit.applyValues, 1);
    EXPECT_EQ(first.hit.showEffects, 1);
    EXPECT_EQ(first.target, shooter);
    EXPECT_EQ(first.skill, &skill);
    EXPECT_EQ(first.fieldBounds.top, -256);
    EXPECT_EQ(first.fieldBounds.right, 2000);

    Unit& far = addUnit(400, 300);
    Missile* follow = Unit::fireSkill(&skill, const_cast<Missile*>(&first), &far, std::nullopt, Unit::kNonePoint, 0);
    ASSERT_NE(follow, nullptr);
    EXPECT_EQ(follow->hit.attacker, shooter);
    EXPECT_EQ(follow->target, &far);
    // From the missile's own place.
    EXPECT_EQ(unitFireCentre(*follow).x, unitFireCentre(first).x);
    EXPECT_TRUE(follow->inUse);
}

// A unit's missile draws its skill's ray when the skill forces it, the unit is selected or its
// troop is highlighted; a follow-up never does.
TEST_F(UnitFireTest, TheRayIsRecordedForForcedSelectedAndHighlightedFirers) {
    Troop troop(nullptr, nullptr);
    skill.ray = 0x00FF00;
    const struct {
        const char* what;
        bool force, selected, highlighted;
        bool ray;
    } cases[] = {
        {"plain", false, false, false, false},
        {"forced", true, false, false, true},
        {"selected", false, true, false, true},
        {"highlighted troop", false, false, true, true},
    };
    for (const auto& c : cases) {
        skill.forceRay = c.force;
        shooter->selected = c.selected;
        troop.highlighted = c.highlighted;
        shooter->troop = c.highlighted ? &troop : nullptr;
        const Missile& m = fire(nullptr, std::nullopt, Point{300, 500});
        EXPECT_EQ(m.rays != nullptr, c.ray) << c.what;
        EXPECT_EQ(m.rayOn != 0, c.ray) << c.what;
        if (c.ray) {
            EXPECT_EQ(m.rays, &event.attackRays) << c.what;
            EXPECT_EQ(m.rayStart.x, 100) << c.what;
            EXPECT_EQ(m.rayStart.y, 484) << c.what;
            EXPECT_EQ(m.rayEnd.x, kNoneValue) << c.what;
        }
    }
    shooter->troop = nullptr;
    skill.forceRay = true;
    Missile& first = fire(nullptr, std::nullopt, Point{300, 500});
    const Missile* follow = Unit::fireSkill(&skill, &first, nullptr, std::nullopt, Point{200, 200}, 0);
    EXPECT_EQ(follow->rays, nullptr);
    skill.ray = 0;
    EXPECT_EQ(fire(nullptr, std::nullopt, Point{300, 500}).rays, nullptr) << "no ray colour";
}

// A reused missile starts afresh: nothing of its last flight is left.
TEST_F(UnitFireTest, AReusedMissileStartsAfresh) {
    Missile& m = fire(nullptr, std::nullopt, Point{300, 500});
    m.age = 40;
    m.finished = 1;
    m.travelled = 99;
    m.afterCount = 7;
    m.release();
    const Missile& again = fire(nullptr, std::nullopt, Point{300, 500});
    ASSERT_EQ(&again, &m);
    EXPECT_EQ(again.age, 0);
    EXPECT_EQ(again.finished, 0);
    EXPECT_EQ(again.travelled, 0.0);
    EXPECT_EQ(again.afterCount, 0);
}

// A slide's skill is fired at the middle of the step path, headed from its first point on.
TEST_F(UnitFireTest, ASlideFiresItsSkillHalfWay) {
    SkillData slide = skill;
    shooter->stepIsSlide = 1;
    shooter->stepCount = 4;
    shooter->stepIndex = 0;
    for (int32_t i = 0; i < 4; ++i)
        shooter->stepPoints[i] = {100 + 10 * (i + 1), 500};
    shooter->slideSkill = &slide;
    shooter->followStepPath();
    EXPECT_EQ(Missile::liveCount(), 0u);
    shooter->followStepPath();
    EXPECT_EQ(Missile::liveCount(), 0u);
    shooter->followStepPath();
    ASSERT_EQ(Missile::liveCount(), 1u);
    const Missile* m = static_cast<const Missile*>(ObjectPool::objectsOf(typeid(Missile).name()).front());
    EXPECT_EQ(m->skill, &slide);
    EXPECT_NEAR(m->heading, 3 * kHalfPi, 1e-6) << "along the slide, from its first point";
}

} // namespace
