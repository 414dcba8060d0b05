// Missiles frame by frame: waiting, every motion, the hit cadence, single and area hits, triggers
// and hitless missiles, follow-ups, release at the field's edge, and the drawn quads.
#include "battle/Missile.h"
#include "battle/BattleHarness.h"
#include "battle/Block.h"
#include "battle/Enemy.h"
#include "battle/NewGameModel.h"
#include "battle/ObjectPool.h"
#include "battle/Unit.h"
#include "flow/GameManager.h"
#include "engine/GameTask.h"
#include "engine/GameView.h"
#include "engine/GameWindow.h"
#include "base/Globals.h"
#include "engine/ImageAtlas.h"
#include "base/Utility.h"
#include "flow/GameEvent.h"
#include "gamedata/GameData.h"
#include "gamedata/SkillData.h"
#include "platform/Image.h"
#include "platform/Sys.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

// Records its follow-ups instead of firing them.
struct MissileProbe : Missile {
    // One record per onFinish call: the unit it was given (null when a follow-up fires without a
    // hit), the missile's age at that moment and the follow-up name chosen then.
    struct Call {
        Unit* unit = nullptr;
        int32_t age = 0;
        std::string name;
    };
    // Records the call in place of the base behaviour, so no follow-up missile is made;
    // followUpName() is read at call time, so the in-order names of nextOrder show up one per
    // call.
    void onFinish(Unit* unit) override { calls.push_back({unit, age, followUpName()}); }
    // Keeps only the calls that carried a unit, so follow-ups fired on an interval, at the range's
    // end or by a hitless missile do not count as hits.
    std::vector<int32_t> hitAges() const {
        std::vector<int32_t> out;
        for (const Call& c : calls)
            if (c.unit)
                out.push_back(c.age);
        return out;
    }
    std::vector<Call> calls;
};

// Keeps the real follow-up choice and records what would fly.
struct MissileFollowProbe : Missile {
    // Arguments of one fireFollowUp call, kept so a test can check which skill, target and angle a
    // follow-up would take.
    struct Fired {
        const SkillData* skill = nullptr;
        Chara* aimed = nullptr;
        bool withHeading = false;
        double angle = 0;
    };
    // Replaces the launch of the follow-up with a record, so the choice of skill, target and
    // heading made by the base onFinish can be checked without a second missile.
    void fireFollowUp(const SkillData* next, Chara* aimed, bool withHeading, double angle) override {
        fired.push_back({next, aimed, withHeading, angle});
    }
    std::vector<Fired> fired;
};

// Integer halving of the box: a 16-wide missile placed at left 292 has its centre at 292 + 8 =
// 300; odd sizes round toward the left and top.
Point missileCentre(const Chara& c) {
    return {c.left + (c.right - c.left) / 2, c.top + (c.bottom - c.top) / 2};
}

class MissileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Emptied before set-up as well as after, so pooled missiles from an earlier test do not
        // count toward this one's live missiles.
        ObjectPool::deleteAll();
        // The model handed to the window is the NewGameModel that index() later downcasts and that
        // every missile searches through its grid pointer.
        window.setUp(&task, std::make_unique<NewGameModel>(101),
                     std::make_unique<GameView>(screenWidth, screenHeight), nullptr);
        window.resetForStage(0);
        // Each side's third argument names the other side.
        player.setSide(nullptr, 1, &computer);
        computer.setSide(nullptr, 0, &player);
        // The attacker's box runs 24..56 by 968..1000, so its centre is (40, 984), the point the
        // homing, stationary and swing tests expect.
        attacker = &addUnit(player, 40, 1000);
        // Shared defaults every test copies or edits: a 16 x 16 picture, a range too long to be
        // reached and no linger.
        skill.w = 16;
        skill.h = 16;
        skill.range = 1000;
        skill.time = 0;
        // images[0] gives the u of 0.25 that the quad tests find at the first vertex.
        skill.images[0] = ImageUV{0.25f, 0.25f, 0.5f, 0.5f, 0.25f, 0.25f};
    }
    void TearDown() override {
        // The window is cleared before the task is reset and the pool deleted, so it holds no
        // pointer to a missile the pool then frees.
        window.clear();
        task.resetForStage();
        ObjectPool::deleteAll();
    }
    // The cast holds because set-up installs a NewGameModel.
    NewGameModel& index() { return *static_cast<NewGameModel*>(window.model()); }

    // A 32 x 32 unit standing on (x, y), filed in the index.
    Unit& addUnit(Person& side, int32_t x, int32_t y) {
        // A deque keeps earlier units at their addresses when later ones are added, and the index
        // keeps pointers to them.
        Unit& u = units.emplace_back();
        fileUnit(u, side, x, y);
        return u;
    }
    // The foot is the bottom centre of the box: a unit on (300, 316) spans 284..316 both ways, so
    // its centre (300, 300) lies right under a missile launched there.
    void fileUnit(Unit& u, Person& side, int32_t x, int32_t y) {
        u.side = &side;
        u.radius = u.pressRadius = 10;
        u.footX = x;
        u.footY = y;
        u.left = x - 16;
        u.right = x + 16;
        u.top = y - 32;
        u.bottom = y;
        // Filed by its foot, the point the index stores it under.
        index().insertAt(x, y, &u);
    }

    // What the firing gives every missile, centred at (x, y).
    template <class M> M& launch(M& m, const SkillData& s, int32_t x, int32_t y, double heading) {
        // Placed by its top-left corner so that its centre lands on (x, y): a 16-wide missile at x
        // = 300 starts at 292.
        m.place(&window, x - s.w / 2, y - s.h / 2, s.w, s.h);
        m.skill = &s;
        m.hit = SkillHit{attacker, &s, 0, 1, 1};
        // Heading and drawn angle start equal; later motions may move them apart, as the swing and
        // rotate tests show.
        m.heading = m.drawAngle = heading;
        m.speed = m.startSpeed = s.speed;
        // The octant of the heading, truncated toward zero: kHalfPi gives trunc(2.5) = 2, kPi
        // gives 4, kQuarterPi gives 1, and -30 degrees gives trunc(-0.17) = 0; the mask keeps the
        // result in 0..7.
        m.facing = static_cast<int32_t>(std::trunc((heading + kEighthPi) / kQuarterPi)) & 7;
        // Left edge 0 of the field is the one the edge-release test crosses.
        m.fieldBounds = Rect{0, -256, 1280, 1280};
        // The missile finds the units it may hit through this grid, the same model the units were
        // filed in.
        m.grid = window.model();
        window.addChara(&m);
        return m;
    }
    // A deque again, so a probe taken earlier stays valid while later probes are added.
    MissileProbe& probe() { return probes.emplace_back(); }

    GameTask task;
    GameWindow window;
    Enemy player{1};
    Enemy computer{2};
    std::deque<Unit> units;
    Unit* attacker = nullptr;
    SkillData skill;
    std::deque<MissileProbe> probes;
    // Filed in the index by the area test; they outlive the test body like the index.
    std::array<std::optional<Unit>, 3> reversedUnits;
    // A fixture member, not a local, because the index keeps its pointer after insertUnit until
    // tear-down.
    Block areaWall;
};

TEST_F(MissileTest, AWaitingMissileIsStillAndUndrawnUntilItsWaitEnds) {
    skill.speed = 4;
    skill.waitTime = 3;
    // kHalfPi points left in these tests: heading 0 flies up and positive headings turn left, as
    // the straight, arc and homing tests show.
    MissileProbe& m = launch(probe(), skill, 300, 300, kHalfPi);
    std::array<QuadVertex, 6> quad;
    for (int frame = 1; frame <= 3; ++frame) {
        // buildQuad returns the number of vertices it wrote: none while the missile waits, six
        // once its wait is over.
        EXPECT_EQ(m.buildQuad(quad), 0) << frame;
        m.act();
        EXPECT_EQ(missileCentre(m).x, 300) << frame;
        // Age keeps counting through the wait, one per act.
        EXPECT_EQ(m.age, frame);
    }
    EXPECT_EQ(m.buildQuad(quad), 6);
    m.act();
    EXPECT_LT(missileCentre(m).x, 300) << "flying left";
}

TEST_F(MissileTest, TheHitCadenceFollowsHardDamageAndOnehit) {
    // Each case runs 12 frames, ages 1 to 12, over an enemy that never leaves; finished tells
    // whether the missile has stopped hitting, which a hard one never does in this span.
    const struct {
        int32_t hard, damage;
        bool onehit;
        std::vector<int32_t> hitAges;
        bool finished;
    } cases[] = {
        {0, 0, false, {1}, true},        // a plain mover ends at its first hit
        {4, 0, false, {1, 5, 9}, false}, // piercing: every fourth frame
        {4, 0, true, {1}, true},         // onehit ends it even with hard
        {0, 5, false, {6}, true},        // nothing hit during the first 5 frames
        {4, 5, false, {9}, false},       // both: from age 5 on the fourth-frame beat
        {0, -1, false, {1}, true},       // a trigger
        {0, -2, false, {}, false},       // never tests
    };
    // Its foot at (300, 316) puts its centre on the missile's launch point.
    Unit& enemy = addUnit(computer, 300, 316);
    for (const auto& c : cases) {
        SkillData s = skill;
        // At 0.125 a frame the missile moves 1.5 pixels in 12 frames, so it stays over the enemy
        // for every case.
        s.speed = 0.125; // stays over the enemy
        s.hard = c.hard;
        s.damage = c.damage;
        s.onehit = c.onehit;
        // A long linger keeps a finished missile in use, so finishing shows in the flag and not as
        // a release.
        s.time = 100;
        MissileProbe& m = launch(probe(), s, 300, 300, kHalfPi);
        for (int frame = 0; frame < 12; ++frame)
            m.act();
        EXPECT_EQ(m.hitAges(), c.hitAges) << c.hard << " " << c.damage << " " << c.onehit;
        EXPECT_EQ(bool(m.finished), c.finished) << c.hard << " " << c.damage;
        // Every recorded hit, whatever the case, must name the one enemy in the index.
        for (const auto& call : m.calls)
            EXPECT_EQ(call.unit, &enemy);
        // Released before the next case launches another probe at the same point.
        m.release();
    }
}

TEST_F(MissileTest, ATriggerDealsNothing) {
    Unit& enemy = addUnit(computer, 300, 316);
    enemy.hp = enemy.maxHp = 50;
    skill.speed = 1;
    skill.damage = -1;
    // With the attacker's attack of 500 and a factor of 1, a real hit would take the enemy's 50
    // hp; a trigger reaches onFinish with the unit yet leaves hp and experience untouched.
    skill.strKind = SkillData::kStrAttack;
    skill.strFactor = 1.0;
    attacker->attack = 500;
    MissileProbe& m = launch(probe(), skill, 300, 300, kHalfPi);
    m.act();
    EXPECT_EQ(m.hitAges(), std::vector<int32_t>{1});
    EXPECT_EQ(enemy.hp, 50);
    EXPECT_EQ(m.hit.experienceGiven, 0);
}

TEST_F(MissileTest, AStationaryMissileStrikesOnFrameDamagePlusOneAndStandsTimePlusOne) {
    // strikeFrames counts act calls from 1; framesInUse is the act count minus the one that
    // releases the missile.
    const struct {
        int32_t time, damage, hard;
        std::vector<int32_t> strikeFrames;
        int32_t framesInUse;
    } cases[] = {
        {10, 4, 0, {5}, 11},
        {2, 0, 0, {1}, 3},
        {6, 1, 3, {1, 2, 4, 7}, 7}, // the beat of hard (ages 0, 3, 6) and the stand's frame 2
        {3, 10, 0, {}, 4},          // a strike after the stand never comes
    };
    // Kept only for its place in the index under the launch point.
    Unit& enemy = addUnit(computer, 300, 316);
    for (const auto& c : cases) {
        SkillData s = skill;
        s.speed = 0;
        s.time = c.time;
        s.damage = c.damage;
        s.hard = c.hard;
        MissileProbe& m = launch(probe(), s, 300, 300, 0.0);
        std::vector<int32_t> strikes;
        int32_t frames = 0;
        // The cap of 50 frames ends the loop even if a case never releases its missile.
        while (m.inUse && frames < 50) {
            const size_t before = m.calls.size();
            m.act();
            ++frames;
            // A frame counts as a strike when it added a call, whether or not that call carried a
            // unit.
            if (m.calls.size() > before)
                strikes.push_back(frames);
        }
        EXPECT_EQ(strikes, c.strikeFrames) << c.time << " " << c.damage;
        // With time 10 the loop runs 12 acts and the twelfth releases, so 11 frames were in use,
        // time + 1.
        EXPECT_EQ(frames - 1, c.framesInUse) << "released on the frame after its stand";
        // Speed 0 never moves the missile off its launch point.
        EXPECT_EQ(missileCentre(m).x, 300);
        (void)enemy;
    }
}

TEST_F(MissileTest, AStationaryHomingMissileSticksToItsAttacker) {
    skill.speed = 0;
    skill.time = 10;
    skill.homing = 1;
    skill.w = 8;
    skill.h = 40;
    // Launched far off at (500, 500), so each expected centre can only come from the attacker's
    // box: bottom 1000 minus half the 40-pixel height gives 980, its centre gives 984, and
    // reaching left by half of 40 from x 40 gives about 20, here 21.
    const struct {
        bool center, atEnd;
        Point expectedCentre;
    } cases[] = {
        {false, false, {40, 980}}, // foot on the attacker's bottom edge
        {true, false, {40, 984}},  // centre on its centre
        {true, true, {21, 984}},   // reaching out to the left by half its height, rounded
    };
    for (const auto& c : cases) {
        SkillData s = skill;
        s.center = c.center;
        s.centerAtEnd = c.atEnd;
        MissileProbe& m = launch(probe(), s, 500, 500, kHalfPi);
        // One act is enough for the missile to move to its attacker.
        m.act();
        const Point got = missileCentre(m);
        EXPECT_EQ(got.x, c.expectedCentre.x) << c.center << c.atEnd;
        EXPECT_EQ(got.y, c.expectedCentre.y) << c.center << c.atEnd;
    }
}

TEST_F(MissileTest, AnArcFliesToItsAimAndLandsThere) {
    skill.moveArc = true;
    skill.speed = 10;
    skill.time = 3;
    skill.damage = 0;
    MissileProbe& m = launch(probe(), skill, 500, 500, 0.0);
    m.originX = 500;
    m.originY = 500;
    // The radius is half the span of the flight: from (500, 500) heading up, the landing point is
    // 200 pixels above, at (500, 300), and height sets the sideways bulge of 50.
    m.radius = 100;
    m.height = 50;
    int32_t frames = 0, widest = 0;
    // The phase runs in degrees from 0 to 180, and 180 means landed; the cap of 100 frames ends a
    // flight that never lands.
    while (m.phase < 180 && frames < 100) {
        m.act();
        ++frames;
        widest = std::max(widest, std::abs(missileCentre(m).x - 500));
        // A hitless check each frame: nothing may be struck while the arc is in the air.
        EXPECT_EQ(m.calls.size(), 0u) << "no hits in flight";
    }
    // 180 degrees at 360 x 10 / (2 pi 100) per frame.
    EXPECT_EQ(frames, 32);
    EXPECT_NEAR(missileCentre(m).x, 500, 1);
    EXPECT_NEAR(missileCentre(m).y, 300, 1);
    EXPECT_NEAR(widest, 50, 1) << "the bulge";
    // Landed: stands time + 1 frames, strikes on the first.
    Unit& enemy = addUnit(computer, 500, 316);
    m.act();
    EXPECT_EQ(m.hitAges().size(), 1u);
    EXPECT_EQ(m.calls.at(0).unit, &enemy);
    // The strike frame plus these three make the time + 1 = 4 frames of standing; the next act
    // releases.
    for (int i = 0; i < 3; ++i)
        m.act();
    EXPECT_TRUE(m.inUse);
    m.act();
    EXPECT_FALSE(m.inUse);
}

TEST_F(MissileTest, AnArcSlowsToItsTopAndSpeedsUpAfter) {
    skill.moveArc = true;
    // A radius of 400 and height 200 give a long enough flight for the slowing and speeding to
    // show.
    skill.speed = 100;
    MissileProbe& m = launch(probe(), skill, 500, 500, 0.0);
    m.originX = 500;
    m.originY = 500;
    m.radius = 400;
    m.height = 200;
    std::vector<double> speeds;
    while (m.phase < 180 && speeds.size() < 100) {
        m.act();
        speeds.push_back(m.speed);
    }
    // The first frame already takes 1 off the starting speed of 100.
    EXPECT_EQ(speeds.front(), 99);
    size_t k = 0;
    // k ends on the slowest frame, the first whose successor is not slower; from there each speed
    // must be exactly 2 above the one before.
    while (k + 1 < speeds.size() && speeds[k + 1] < speeds[k])
        ++k;
    for (size_t i = k + 1; i < speeds.size(); ++i)
        EXPECT_EQ(speeds[i], speeds[i - 1] + 2) << i;
}

TEST_F(MissileTest, ArcsAtSpeedZeroOrAtTheirFirerAreLandedAtOnce) {
    skill.moveArc = true;
    skill.time = 2;
    Unit& enemy = addUnit(computer, 500, 516);
    // One arc with no speed, started already landed at 180 degrees, and one with speed 6 but a
    // radius of 0, which must reach 180 in its first act.
    for (const double speed : {0.0, 6.0}) {
        SkillData s = skill;
        s.speed = speed;
        MissileProbe& m = launch(probe(), s, 500, 500, 1.0);
        m.originX = 500;
        m.originY = 500;
        m.radius = 0; // aimed at its firer
        m.height = 0;
        m.phase = speed == 0 ? 180 : 0;
        m.act();
        EXPECT_EQ(m.phase, 180) << speed;
        EXPECT_EQ(missileCentre(m).x, 500) << speed;
        EXPECT_EQ(missileCentre(m).y, 500) << speed;
        // The landing act is counted as frame one; the stand of time + 1 = 3 frames plus its
        // release must come within five acts.
        int32_t frames = 1;
        while (m.inUse && frames < 20) {
            m.act();
            ++frames;
        }
        // The enemy's centre is the launch point, so the single strike must land on it.
        EXPECT_EQ(m.hitAges().size(), 1u) << speed;
        EXPECT_EQ(m.calls.at(0).unit, &enemy);
        EXPECT_LE(frames, 5) << speed;
    }
}

TEST_F(MissileTest, ADropFallsThenLandsAndStrikesAndShakesTheScreen) {
    skill.moveDrop = true;
    skill.speed = 4;
    skill.height = 30;
    skill.time = 2;
    skill.shake = 5;
    addUnit(computer, 100, 116);
    // Launched 30 pixels above its ground: the centre at y 70 with height 30 lands at y 100, over
    // the enemy's centre.
    MissileProbe& m = launch(probe(), skill, 100, 70, 0.0);
    m.height = 30;
    std::vector<int32_t> ys;
    for (int frame = 0; frame < 8; ++frame) {
        m.act();
        ys.push_back(missileCentre(m).y);
        // No shake while falling, only from the landing.
        EXPECT_EQ(window.view()->shakeFramesLeft(), 0);
    }
    // Four pixels a frame from 70: 74 to 98, then the last step stops on the ground at 100 instead
    // of reaching 102.
    EXPECT_EQ(ys, (std::vector<int32_t>{74, 78, 82, 86, 90, 94, 98, 100}));
    EXPECT_TRUE(m.calls.empty()) << "nothing is hit while falling";
    EXPECT_EQ(m.rayOn, 1) << "a low drop shows its ray";
    // The frame after touching down strikes, at age 9, and starts the shake.
    m.act();
    EXPECT_EQ(m.hitAges(), std::vector<int32_t>{9});
    EXPECT_GT(window.view()->shakeFramesLeft(), 0) << "the landing shakes";
    // Two more frames of the time + 1 = 3-frame stand keep it in use; the third act after the
    // strike releases it.
    m.act();
    m.act();
    EXPECT_TRUE(m.inUse);
    m.act();
    EXPECT_FALSE(m.inUse);
}

TEST_F(MissileTest, ARisingDropStandsFirstThenRisesAndLeaves) {
    skill.moveDrop = true;
    skill.speed = -4;
    skill.height = 10;
    skill.time = 2;
    skill.nextLast = true;
    // A negative speed rises from the ground by its height, here from y 100 to 90.
    MissileProbe& m = launch(probe(), skill, 100, 100, 0.0);
    m.height = 10;
    std::vector<int32_t> ys;
    while (m.inUse && ys.size() < 20) {
        m.act();
        ys.push_back(missileCentre(m).y);
    }
    // Three frames at 100 for the stand of time + 1, then up 4 a frame to 96 and 92, held at 90,
    // the top of its height, before release.
    EXPECT_EQ(ys, (std::vector<int32_t>{100, 100, 100, 96, 92, 90, 90}));
    EXPECT_EQ(m.calls.size(), 3u) << "the follow-up on every frame of the stand";
}

TEST_F(MissileTest, ACircleTurnsAroundItsCentreAndGrows) {
    skill.moveCircle = true;
    // An arc length of 2 pi 32 / 36 on a radius of 32 is 10 degrees per frame.
    skill.speed = 2 * kPi * 32 / 36; // 10 degrees a frame on 32 pixels
    skill.range = 1000;
    for (const double h : {0.0, -100.0}) {
        MissileProbe& m = launch(probe(), skill, 500, 500, 0.0);
        m.originX = 500;
        m.originY = 500;
        m.radius = 32;
        m.height = h;
        m.phase = 0;
        m.act();
        const Point c = missileCentre(m);
        // The angle around the centre in degrees, measured so that 0 is straight above it and
        // positive turns left, like the heading.
        const double angle = std::atan2(500 - c.y, c.x - 500) * 180 / kPi - 90;
        if (h == 0) {
            EXPECT_NEAR(angle, 10, 2);
            EXPECT_NEAR(std::hypot(c.x - 500, c.y - 500), 32, 1.5);
        } else {
            EXPECT_LT(angle, 0) << "a negative height turns the other way";
            // A negative height turns the circle the other way and lets the radius grow past its
            // starting 32 in one frame.
            EXPECT_GT(m.radius, 33);
        }
    }
}

TEST_F(MissileTest, ACircleAtItsRangeLeavesOnTheSameFrame) {
    skill.moveCircle = true;
    skill.speed = 4;
    skill.range = 30;
    skill.time = 5;
    MissileProbe& m = launch(probe(), skill, 500, 500, 0.0);
    m.originX = 500;
    m.originY = 500;
    // The starting radius of 32 already exceeds the range of 30, so the circle ends before its
    // linger of 5 can keep it.
    m.radius = 32;
    m.act();
    EXPECT_FALSE(m.inUse);
}

TEST_F(MissileTest, ACircleOfNoRadiusStaysOnItsCentre) {
    skill.moveCircle = true;
    skill.speed = 4;
    MissileProbe& m = launch(probe(), skill, 500, 500, 0.0);
    m.originX = 500;
    m.originY = 500;
    m.radius = 0;
    // The test checks that a zero radius leaves phase finite and the missile on its centre.
    m.act();
    EXPECT_TRUE(std::isfinite(m.phase));
    EXPECT_EQ(missileCentre(m).x, 500);
    EXPECT_EQ(missileCentre(m).y, 500);
}

TEST_F(MissileTest, ASwingSweepsItsRangeInDegreesAroundItsAttacker) {
    skill.moveCircle = true;
    skill.moveSwing = true;
    skill.speed = 10;
    // For a swing the range counts degrees, so 90 degrees at 10 a frame lasts nine frames and the
    // tenth act releases it.
    skill.range = 90;
    // Homing with center set turns the swing about the attacker's centre, not about the launch
    // point.
    skill.homing = 1;
    skill.center = true;
    MissileProbe& m = launch(probe(), skill, 500, 500, 0.0);
    m.radius = 20;
    m.phase = 0;
    int32_t frames = 0;
    while (m.inUse && frames < 50) {
        m.act();
        ++frames;
        if (!m.inUse)
            break;
        const Point c = missileCentre(m);
        // Around the attacker's centre (40, 984).
        EXPECT_NEAR(std::hypot(c.x - 40, c.y - 984), 20, 1.5) << frames;
        // The drawn angle advances exactly 10 degrees per frame from the starting 0.
        EXPECT_NEAR(m.drawAngle, frames * 10 * kDegree, 1e-9);
    }
    EXPECT_EQ(frames, 10);
}

TEST_F(MissileTest, AHomingMissileTurnsByItsLimitAndNeverOvershoots) {
    // The enemy's centre is (700, 500), straight to the right of the missile at (600, 500);
    // heading 0 points up, so the target lies 90 degrees to the right.
    Unit& enemy = addUnit(computer, 700, 516);
    skill.speed = 40;
    skill.homing = 30;
    // damage -2 keeps the missile from testing for hits, so only its turning and movement are
    // checked.
    skill.damage = -2;
    MissileProbe& turning = launch(probe(), skill, 600, 500, 0.0);
    turning.target = &enemy;
    turning.act();
    // A turn of 90 degrees is clipped to the 30-degree limit, taken clockwise, so the heading
    // becomes negative.
    EXPECT_NEAR(turning.heading, -30 * kDegree, 1e-6) << "the short way, toward the right";
    EXPECT_EQ(turning.facing, 0) << "an octant is truncated toward zero";

    // Aimed at the enemy's centre 100 pixels away: 40, 40, then the 20 that are left.
    MissileProbe& aimed = launch(probe(), skill, 600, 500, angleBetween(700, 500, 600, 500));
    aimed.target = &enemy;
    for (int frame = 0; frame < 6; ++frame) {
        aimed.act();
        // Each frame checks that the missile has not passed the target's x.
        EXPECT_LE(missileCentre(aimed).x, 700) << frame;
    }
    EXPECT_NEAR(missileCentre(aimed).x, 700, 1);
    EXPECT_EQ(missileCentre(aimed).y, 500);
}

TEST_F(MissileTest, AHomingMissileWithoutATargetFliesStraight) {
    skill.speed = 4;
    skill.homing = 360;
    // No target at all, or the attacker that the firing names in its place.
    for (Chara* target : {static_cast<Chara*>(nullptr), static_cast<Chara*>(attacker)}) {
        MissileProbe& m = launch(probe(), skill, 600, 500, kHalfPi);
        m.target = target;
        for (int frame = 0; frame < 10; ++frame)
            m.act();
        EXPECT_EQ(m.heading, kHalfPi);
        EXPECT_EQ(missileCentre(m).y, 500);
        // Ten frames of 4 pixels to the left: 600 - 40 = 560.
        EXPECT_NEAR(missileCentre(m).x, 560, 1);
    }
}

TEST_F(MissileTest, ATurningMissileTurnsFromItsFixAgeTowardItsAim) {
    // 22 acts at 0.01 a frame move it less than a quarter of a pixel, so the direction to the aim
    // does not change during the test.
    skill.speed = 0.01; // stays on its pixel, so the aim's direction stays put
    skill.homing2 = 10 * kDegree;
    skill.startDegreeFix = 2;
    MissileProbe& m = launch(probe(), skill, 500, 500, 0.0);
    // The aim is 400 pixels to the left, a heading of kHalfPi, which 10-degree steps reach in nine
    // turning frames.
    m.aimX = 100;
    m.aimY = 500;
    m.act();
    // The first two acts are under the fix age of 2.
    m.act();
    EXPECT_EQ(m.heading, 0.0) << "no turn before the fix age";
    const double aim = angleBetween(100, 500, 500, 500);
    for (int frame = 0; frame < 20; ++frame) {
        const double before = m.heading;
        m.act();
        EXPECT_LE(std::fabs(m.heading - before), 10 * kDegree + 1e-12) << frame;
        if (frame < 8) {
            // The first eight turning frames add 10 degrees each, reaching 80; the ninth reaches
            // 90 and no later frame turns past the aim.
            EXPECT_NEAR(m.heading, (frame + 1) * 10 * kDegree, 1e-9);
        }
    }
    EXPECT_NEAR(m.heading, aim, 1e-9);
    // At kHalfPi the octant is trunc(2.5) = 2.
    EXPECT_EQ(m.facing, 2);
}

TEST_F(MissileTest, AStraightMissileKeepsItsFractionsAndLeavesAfterItsLinger) {
    skill.speed = 2.5;
    skill.range = 20;
    skill.time = 3;
    MissileProbe& m = launch(probe(), skill, 500, 500, kHalfPi);
    int32_t lastX = 500;
    for (int frame = 1; frame <= 8; ++frame) {
        m.act();
        const int32_t x = missileCentre(m).x;
        // The fractions are kept between frames, so each step is 2 or 3 whole pixels while the
        // total stays within a pixel of 2.5 per frame.
        EXPECT_GE(lastX - x, 2);
        EXPECT_LE(lastX - x, 3);
        EXPECT_NEAR(500 - x, frame * 2.5, 1.0);
        lastX = x;
    }
    // trunc(travelled) reaches 20 on frame 9, which counts as the first of its three frames of
    // harmless flight.
    m.act();
    // Finished after reaching the range; the linger of time 3 keeps it in use for the next two
    // acts, and the third act after that point releases it.
    EXPECT_TRUE(m.finished);
    m.act();
    m.act();
    EXPECT_FALSE(m.inUse);
}

TEST_F(MissileTest, AMissileCrossingTheLeftEdgeIsReleasedOnTheNextFrame) {
    skill.speed = 4;
    // Launched at x 1, four pixels from the field's left edge at 0.
    MissileProbe& m = launch(probe(), skill, 1, 500, kHalfPi);
    m.act();
    // The first act carries the centre to x -3, past the edge, yet the missile is still in use.
    EXPECT_LT(missileCentre(m).x, 0);
    EXPECT_TRUE(m.inUse);
    m.act();
    EXPECT_FALSE(m.inUse);
}

TEST_F(MissileTest, AreaHitsComeInCreationOrderWhateverTheAddresses) {
    // Made from the highest address down, so that addresses run against creation.
    auto& slots = reversedUnits;
    // Slot 2, the one with the highest address, is constructed first and slot 0 last, so the order
    // of creation runs against the order of addresses.
    for (int i = 2; i >= 0; --i)
        slots[static_cast<size_t>(i)].emplace();
    // Filed in slot order at feet x 290, 300 and 310, so all three stand under the missile's box
    // at y 300.
    for (int i = 0; i < 3; ++i)
        fileUnit(*slots[static_cast<size_t>(i)], computer, 290 + 10 * i, 316);
    Block& wall = areaWall;
    wall.anchorX = 300;
    wall.anchorY = 300;
    wall.radius = 10;
    // The wall's box covers the missile's box of 292..308, so the first act meets it too.
    wall.collisionBox = {290, 290, 310, 310};
    wall.indexed = wall.coll = wall.wall = true;
    index().insertUnit(&wall);
    skill.speed = 1;
    skill.bom = true;
    // bom makes the missile strike every unit in reach; hard 1 keeps it testing for hits.
    skill.hard = 1;
    skill.time = 100;
    MissileProbe& m = launch(probe(), skill, 300, 300, kHalfPi);
    m.act();
    ASSERT_EQ(m.calls.size(), 3u);
    // The hits follow the order of creation, slot 2 first, not the order of addresses or filing.
    EXPECT_EQ(m.calls[0].unit, &*slots[2]);
    EXPECT_EQ(m.calls[1].unit, &*slots[1]);
    EXPECT_EQ(m.calls[2].unit, &*slots[0]);
    EXPECT_TRUE(m.finished) << "the wall ends it, and every unit was hit all the same";
}

TEST_F(MissileTest, NextTwoInOrderStartsAtTheShotsNumber) {
    skill.speed = 0;
    skill.time = 2;
    skill.damage = -2;
    // A stand of time + 1 = 3 frames with a follow-up every frame gives three calls; damage -2
    // means none of them is a hit.
    skill.nextInterval = 1;
    skill.nextOrder = true;
    skill.next2 = {"a", "b", "c"};
    const std::vector<std::vector<std::string>> expected = {
        {"a", "b", "c"}, {"b", "c", "a"}, {"c", "a", "b"}};
    for (int shot = 0; shot < 3; ++shot) {
        MissileProbe& m = launch(probe(), skill, 500, 500, 0.0);
        // The index the in-order follow-ups start from: shot 1 begins at "b" and wraps round to
        // "a".
        m.nextIndex = shot % 3;
        // Safe to loop without a cap: a standing missile releases after its stand.
        while (m.inUse)
            m.act();
        std::vector<std::string> names;
        for (const auto& c : m.calls)
            names.push_back(c.name);
        EXPECT_EQ(names, expected[static_cast<size_t>(shot)]) << shot;
    }
}

TEST_F(MissileTest, FollowUpsTakeTheirTargetAndHeadingByTheSkills) {
    GameData data;
    skill.gameData = &data;
    skill.next = "nx";
    // getSkill returns the entry that next names, so the test can change it between cases and
    // compare the fired pointer against it.
    SkillData* next = data.getSkill("nx");
    Unit& enemy = addUnit(computer, 500, 516);
    Unit& aimed = addUnit(computer, 900, 516);
    // By the table: the hit unit is aimed at unless the follow-up homes, sendTarget is set or the
    // skill is joint, which take the missile's target; sendTarget drops the heading when there is
    // a target, and a swing passes its drawn angle rather than its heading.
    const struct {
        bool nextHoming, sendTarget, joint, swing, withTarget;
        Chara* expectedAimed;
        bool withHeading;
        double angle;
    } cases[] = {
        {false, false, false, false, true, &enemy, true, 1.0},
        {true, false, false, false, true, &aimed, true, 1.0},
        {false, true, false, false, true, &aimed, false, 1.0},
        {false, true, false, false, false, nullptr, true, 1.0},
        {false, false, true, false, true, &aimed, true, 1.0},
        {false, false, false, true, true, &enemy, true, 2.0},
    };
    for (const auto& c : cases) {
        next->homing = c.nextHoming ? 360 : 0;
        SkillData s = skill;
        s.sendTarget = c.sendTarget;
        s.jointSkill = c.joint;
        s.moveSwing = c.swing;
        MissileFollowProbe m;
        launch(m, s, 500, 500, 1.0);
        // The drawn angle of 2.0 differs from the heading of 1.0, so each case shows which of the
        // two its follow-up takes.
        m.drawAngle = 2.0;
        m.target = c.withTarget ? &aimed : nullptr;
        // Called directly with the enemy as the hit unit; MissileFollowProbe keeps the base
        // onFinish.
        m.onFinish(&enemy);
        ASSERT_EQ(m.fired.size(), 1u);
        EXPECT_EQ(m.fired[0].skill, next);
        EXPECT_EQ(m.fired[0].aimed, c.expectedAimed);
        EXPECT_EQ(m.fired[0].withHeading, c.withHeading);
        if (c.withHeading) {
            EXPECT_EQ(m.fired[0].angle, c.angle);
        }
        m.release();
    }
    // Heals and summons wait for their own code: nothing flies.
    for (const int32_t func : {SkillData::kHeal, SkillData::kSummon}) {
        // func is left set after the loop, which is the last use of this GameData.
        next->func = func;
        MissileFollowProbe m;
        launch(m, skill, 500, 500, 1.0);
        m.onFinish(&enemy);
        EXPECT_TRUE(m.fired.empty());
        m.release();
    }
}

TEST_F(MissileTest, ResizingKeepsTheCentreAndBoundsSizeAlphaAndSpeed) {
    skill.speed = 0;
    skill.time = 20;
    // With interval 2 and start 1 the changes come on frames 2, 4, 6 and 8, and hold in between.
    skill.resizeInterval = 2;
    skill.resizeStart = 1;
    skill.resizeX = 4;
    skill.resizeXMax = 24;
    skill.resizeY = -2;
    skill.resizeYMin = 10;
    skill.resizeA = -50;
    skill.resizeAMin = 100;
    MissileProbe& m = launch(probe(), skill, 300, 300, 0.0);
    const struct {
        int32_t w, h, alpha;
    } expected[] = {{16, 16, 255}, {20, 14, 205}, {20, 14, 205}, {24, 12, 155},
                    {24, 12, 155}, {24, 10, 105}, {24, 10, 105}, {24, 10, 100}};
    for (int frame = 1; frame <= 8; ++frame) {
        m.act();
        const auto& e = expected[frame - 1];
        EXPECT_EQ(m.width(), e.w) << frame;
        EXPECT_EQ(m.Chara::height(), e.h) << frame;
        EXPECT_EQ(m.alpha(), e.alpha) << frame;
        // The box is resized about its centre, which stays at (300, 300).
        EXPECT_EQ(missileCentre(m).x, 300) << frame;
        EXPECT_EQ(missileCentre(m).y, 300) << frame;
    }
    SkillData fast = skill;
    fast.speed = 2;
    fast.resizeS = 0.5;
    fast.resizeSMax = 3;
    MissileProbe& f = launch(probe(), fast, 300, 300, kHalfPi);
    std::vector<double> speeds;
    for (int frame = 1; frame <= 6; ++frame) {
        f.act();
        speeds.push_back(f.speed);
    }
    // Speed grows by 0.5 on the same frames, 2 to 2.5 to 3, and stops at its maximum of 3.
    EXPECT_EQ(speeds, (std::vector<double>{2, 2.5, 2.5, 3, 3, 3}));
}

TEST_F(MissileTest, PicturesAnimateAndTurn) {
    for (int k = 0; k < SkillData::kMaxFrames; ++k)
        skill.images[static_cast<size_t>(k)] = ImageUV{float(k), 0, float(k) + 1, 1, 1, 1};
    skill.speed = 0;
    skill.time = 20;
    skill.anime = 3;
    skill.animeInterval = 2;
    skill.rotate = 0.1;
    MissileProbe& m = launch(probe(), skill, 300, 300, 1.0);
    std::vector<int> pictures;
    for (int frame = 0; frame < 6; ++frame) {
        m.act();
        pictures.push_back(static_cast<int>(m.getImage().uv->left));
    }
    // Three pictures, each held for two frames, starting with one frame of picture 0 and wrapping
    // back to 0 on the sixth.
    EXPECT_EQ(pictures, (std::vector<int>{0, 1, 1, 2, 2, 0}));
    // The drawn angle adds the rotate of 0.1 each frame: 1.0 + 6 x 0.1 = 1.6.
    EXPECT_NEAR(m.drawAngle, 1.6, 1e-12);

    // A falling stone shows its first picture, and its second once it lies.
    SkillData stone = skill;
    stone.rotate = 0;
    stone.moveDrop = true;
    stone.speed = 10;
    // Launched 20 pixels above its ground at ten a frame: two acts bring it down.
    MissileProbe& d = launch(probe(), stone, 300, 280, 0.0);
    d.height = 20;
    d.act();
    d.act();
    EXPECT_EQ(d.getImage().uv->left, 0.0f);
    d.act();
    // The third act, lying on the ground, shows picture 1.
    EXPECT_EQ(d.getImage().uv->left, 1.0f);

    // A rising one shows its last picture, and a script's huge interval only holds the picture.
    stone.speed = -10;
    stone.time = 1;
    stone.animeInterval = 1000;
    MissileProbe& r = launch(probe(), stone, 300, 280, 0.0);
    r.height = 20;
    for (int frame = 0; frame < 3; ++frame)
        r.act();
    // A rising drop shows the last of its three pictures, index 2.
    EXPECT_EQ(r.getImage().uv->left, 2.0f);
    stone.animeInterval = INT32_MAX;
    MissileProbe& held = launch(probe(), stone, 300, 280, 0.0);
    held.height = 20;
    for (int frame = 0; frame < 5; ++frame)
        held.act();
    // Even at INT32_MAX the picture stays within the three pictures.
    EXPECT_LE(held.getImage().uv->left, 2.0f);
}

TEST_F(MissileTest, FollowUpsComeFirstOnTheirIntervalOrAtTheEndOfTheRange) {
    const struct {
        bool first, last;
        int32_t interval;
        std::vector<int32_t> ages;
    } cases[] = {
        {true, false, 0, {0}},
        {false, false, 3, {3, 6, 9}},
        {false, true, 0, {6}},
    };
    for (const auto& c : cases) {
        SkillData s = skill;
        s.speed = 1;
        s.range = 5;
        s.time = 100;
        // No hit tests, so every call is a follow-up with no unit, and the speed stays at 1
        // throughout.
        s.damage = -2;
        s.nextFirst = c.first;
        s.nextLast = c.last;
        s.nextInterval = c.interval;
        s.next = "n";
        MissileProbe& m = launch(probe(), s, 600, 600, kHalfPi);
        for (int frame = 0; frame < 10; ++frame)
            m.act();
        std::vector<int32_t> ages;
        for (const auto& call : m.calls)
            ages.push_back(call.age);
        EXPECT_EQ(ages, c.ages) << c.first << c.last << c.interval;
        m.release();
    }
}

TEST_F(MissileTest, AWallEndsASingleHitMissile) {
    Block& wall = areaWall;
    wall.anchorX = 300;
    wall.anchorY = 300;
    wall.radius = 10;
    // The wall's box covers the launch point, so the first act meets it.
    wall.collisionBox = {290, 290, 310, 310};
    wall.indexed = wall.coll = wall.wall = true;
    index().insertUnit(&wall);
    skill.speed = 2;
    skill.time = 100;
    MissileProbe& m = launch(probe(), skill, 300, 300, kHalfPi);
    // A single-hit missile ends on the wall with no call, as no unit stands there.
    m.act();
    EXPECT_TRUE(m.finished);
    EXPECT_TRUE(m.calls.empty());
}

TEST_F(MissileTest, AFollowUpFliesAsAMissileOfItsOwnFromTheNextFrame) {
    GameData data;
    SkillData* blast = data.getSkill("blast");
    blast->speed = 0;
    blast->w = blast->h = 8;
    blast->time = 5;
    skill.gameData = &data;
    skill.next = "blast";
    skill.speed = 2;
    skill.time = 5;
    Unit& enemy = addUnit(computer, 300, 316);
    // Both units name the window as their owner, as units in a running battle do.
    enemy.owner = &window;
    attacker->owner = &window;
    // Taken from the pool, so the follow-up is found among the same pool's objects.
    Missile* m = Missile::acquire(&window, 292, 292, 16, 16);
    launch(*m, skill, 300, 300, kHalfPi);
    // Two frames of the task: the missile, moving 2 a frame, strikes the enemy under it and makes
    // its follow-up.
    task.updateActors();
    task.updateActors();
    std::vector<Missile*> followUps;
    // The pool lists its objects by type name; stale missiles from other skills are skipped by the
    // inUse and skill checks.
    for (F_Chara* object : ObjectPool::objectsOf(typeid(Missile).name()))
        if (auto* f = static_cast<Missile*>(object); f->inUse && f->skill == blast)
            followUps.push_back(f);
    ASSERT_EQ(followUps.size(), 1u);
    // The follow-up carries the attacker of the missile that made it and targets the enemy that
    // missile hit.
    EXPECT_EQ(followUps[0]->hit.attacker, attacker);
    EXPECT_EQ(followUps[0]->target, &enemy);
    EXPECT_EQ(followUps[0]->age, 0) << "made during the frame, it acts from the next";
    task.updateActors();
    EXPECT_EQ(followUps[0]->age, 1);
}

TEST_F(MissileTest, RaysAreRecordedWhileOn) {
    AttackRays rays;
    skill.speed = 4;
    // The ray's colour, found again in the recorded colours.
    skill.ray = 0x00FF00;
    MissileProbe& m = launch(probe(), skill, 500, 500, 0.0);
    m.rays = &rays;
    m.rayStart = {40, 984};
    std::array<QuadVertex, 6> quad;
    // With rayOn left at 0, drawing records nothing.
    m.buildQuad(quad);
    EXPECT_TRUE(rays.points.empty());
    m.rayOn = 1;
    m.buildQuad(quad);
    ASSERT_EQ(rays.points.size(), 2u);
    // The second recorded point is the missile's centre at (500, 500).
    EXPECT_EQ(rays.points[1].x, 500);
    EXPECT_EQ(rays.points[1].y, 500);
    EXPECT_EQ(rays.colours[0], 0x00FF00);
}

TEST_F(MissileTest, AD360PictureTurnsAboutItsCentre) {
    skill.d360 = true;
    skill.w = 40;
    skill.h = 10;
    MissileProbe& m = launch(probe(), skill, 500, 500, kHalfPi);
    std::array<QuadVertex, 6> quad;
    ASSERT_EQ(m.buildQuad(quad), 6);
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const QuadVertex& v : quad) {
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y);
        maxY = std::max(maxY, v.y);
    }
    // 40 x 10 turned a quarter becomes 10 wide and 40 tall.
    EXPECT_NEAR(maxX - minX, 10, 1e-3) << "a quarter turn stands the picture up";
    EXPECT_NEAR(maxY - minY, 40, 1e-3);
    // Turned left: the picture's top-left corner goes to the bottom-left.
    EXPECT_NEAR(quad[0].x, 494.5f, 1e-3);
    EXPECT_NEAR(quad[0].y, 519.5f, 1e-3);
    // The picture's uv is unchanged by the turn; only the vertex positions move.
    EXPECT_EQ(quad[0].u, 0.25f);
    // A fixed picture keeps the corners of its firing.
    m.fixedOrientation = 1;
    // The corners are computed with the angle of the firing, kHalfPi, before the drawn angle is
    // set to 0.
    m.computeRotatedCorners();
    m.drawAngle = 0;
    m.buildQuad(quad);
    // The first vertex stays where the quarter turn put it, so a fixed picture ignores the drawn
    // angle.
    EXPECT_NEAR(quad[0].y, 519.5f, 1e-3);
}

TEST_F(MissileTest, DirectPicturesAreTheNorthPicturesTurnedByTheirCornerCodes) {
    skill.direct = true;
    const ImageUV north{0.0f, 0.0f, 0.5f, 0.5f, 0.5f, 0.5f}, northWest{0.5f, 0.5f, 1.0f, 1.0f, 0.5f, 0.5f};
    const uint16_t codes[8] = {0, 0, 0x1302, 0x1302, 0x3210, 0x3210, 0x2031, 0x2031};
    for (size_t k = 0; k < 8; ++k) {
        // Odd facings take the north-west picture, even ones the north picture turned by their
        // code.
        skill.images[k] = k % 2 ? northWest : north;
        skill.cornerOrder[k] = codes[k];
    }
    MissileProbe& m = launch(probe(), skill, 500, 500, 0.0);
    std::array<QuadVertex, 6> quad;
    struct Expect {
        int32_t facing;
        float tlU, tlV;
    } cases[] = {
        {0, 0.0f, 0.0f}, // as drawn
        {1, 0.5f, 0.5f}, // the north-west picture
        {2, 0.5f, 0.0f}, // a quarter turn: top-left takes the top-right corner
        {4, 0.5f, 0.5f}, // a half turn: top-left takes the bottom-right corner
        {6, 0.0f, 0.5f}, // three quarters: top-left takes the bottom-left corner
    };
    for (const auto& c : cases) {
        // Only facing changes between cases; buildQuad picks the picture and code from it.
        m.facing = c.facing;
        ASSERT_EQ(m.buildQuad(quad), 6);
        EXPECT_EQ(quad[0].u, c.tlU) << c.facing;
        EXPECT_EQ(quad[0].v, c.tlV) << c.facing;
    }
}

TEST_F(MissileTest, TheLiveCeilingRefusesFurtherMissiles) {
    std::vector<Missile*> taken;
    // Acquires up to the ceiling without releasing anything.
    for (size_t i = 0; i < Missile::kMaxLive; ++i) {
        Missile* m = Missile::acquire(&window, 0, 0, 4, 4);
        ASSERT_NE(m, nullptr) << i;
        taken.push_back(m);
    }
    EXPECT_EQ(Missile::acquire(&window, 0, 0, 4, 4), nullptr);
    EXPECT_EQ(Missile::liveCount(), Missile::kMaxLive);
    // Releasing one frees exactly one place for the next acquire.
    taken.back()->release();
    EXPECT_NE(Missile::acquire(&window, 0, 0, 4, 4), nullptr) << "a released place is taken again";
    // releaseAll empties every place, bringing the live count back to 0.
    ObjectPool::releaseAll();
    EXPECT_EQ(Missile::liveCount(), 0u);
}

// The scenes below draw through the real frame loop and view of a battle in this process.
constexpr uint32_t kMsRed = 0xFFFF0000;
// Opaque colours the scenes search for in the screenshot, in the same form as the atlas pixels.
constexpr uint32_t kMsGreen = 0xFF00FF00;
constexpr uint32_t kMsBlue = 0xFF0000FF;
constexpr uint32_t kMsYellow = 0xFFFFFF00;
constexpr uint32_t kMsWhite = 0xFFFFFFFF;
constexpr uint32_t kMsCyan = 0xFF00FFFF;

// 20 x 20 cells of grass.
std::string missileSceneMap() {
    // Brace initialisation picks the initializer-list constructor, so the string starts with two
    // bytes of value 20, not twenty copies of a character.
    std::string out{20, 20};
    // 400 cells, one per square of the 20 x 20 field, each written the same way.
    for (int i = 0; i < 400; ++i) {
        out += '\0';
        out += "grass";
        out += '\xFF';
    }
    return out;
}

// A table entry: the picture's name ending in NUL, then each value of the rect as its four bytes
// in the machine's byte order.
void missileSceneEntry(std::string& table, const std::string& name, std::initializer_list<int32_t> rect) {
    table += name + '\0';
    for (int32_t v : rect)
        table += std::string(reinterpret_cast<const char*>(&v), 4);
}

// The test's own atlases: a red bolt, a rod green at its left and blue at its right, an arrow
// pointing up (yellow tip, white tail) and its up-left picture in cyan.
void writeMissileSceneAtlas(battletest::BattleHarness& harness) {
    // 64 x 16 pixels: the bolt in the top-left 8 x 8, the rod across x 8..39 of the top half, the
    // arrow in x 40..47 and its up-left picture in x 48..55.
    plat::Bitmap atlas(64, 16);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 64; ++x) {
            // Every pixel outside the pictures gets a filler colour that differs from each colour
            // the scenes search for.
            uint32_t c = 0xFF000001;
            if (x < 8 && y < 8)
                c = kMsRed;
            else if (x >= 8 && x < 40 && y < 8)
                c = x < 24 ? kMsGreen : kMsBlue;
            else if (x >= 40 && x < 48)
                c = y < 8 ? kMsYellow : kMsWhite;
            else if (x >= 48 && x < 56)
                c = kMsCyan;
            atlas.setPixel(x, y, c);
        }
    const std::vector<uint8_t> bmp = plat::encodeBmp32(atlas);
    // Missiles draw in the glow pass, from the second atlas; the first holds the same pictures.
    harness.write("image/image.dat", std::string(bmp.begin(), bmp.end()));
    harness.write("image/image2.dat", std::string(bmp.begin(), bmp.end()));
    std::string table(12, '\0');
    table[8] = 0x01;
    // Each rect is left, top, right and bottom in atlas pixels: the rod spans 32 x 8 with green in
    // its left half and blue in its right.
    missileSceneEntry(table, "ms_bolt", {0, 0, 8, 8});
    missileSceneEntry(table, "ms_rod", {8, 0, 40, 8});
    missileSceneEntry(table, "ms_arrowN", {40, 0, 48, 16});
    missileSceneEntry(table, "ms_arrowNW", {48, 0, 56, 16});
    harness.write("image/imagedata.dat", table);
    harness.write("image/imagedata2.dat", table);
}

// The box of the pixels of a colour within reach of a screen point; empty when there are none.
struct MissileSceneBox {
    int32_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
    // Untouched, left stays INT32_MAX above right's INT32_MIN, so a box that met no pixel reads as
    // empty and has zero size.
    bool empty() const { return left > right; }
    int32_t width() const { return empty() ? 0 : right - left + 1; }
    int32_t height() const { return empty() ? 0 : bottom - top + 1; }
    // Integer centre of the inclusive bounds.
    Point centre() const { return {(left + right) / 2, (top + bottom) / 2}; }
};

// Scans the square of side 2 reach + 1 around the point, clipped to the screenshot, and grows the
// box over every pixel of exactly that colour.
MissileSceneBox missileSceneBox(const plat::Bitmap& shot, const Point& near, uint32_t colour, int32_t reach) {
    MissileSceneBox box;
    for (int32_t y = std::max(0, near.y - reach); y <= std::min(shot.height() - 1, near.y + reach); ++y)
        for (int32_t x = std::max(0, near.x - reach); x <= std::min(shot.width() - 1, near.x + reach); ++x)
            if (shot.pixel(x, y) == colour) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

struct MissileScene {
    battletest::BattleHarness harness;
    Unit* attacker = nullptr;
    Unit* foe = nullptr;
    std::deque<SkillData> skills;
    std::vector<Missile*> missiles;

    // Builds a running battle on a grass field from the test's own files, then places one unit for
    // each side in view.
    explicit MissileScene(uint32_t seed) {
        writeMissileSceneAtlas(harness);
        harness.write("stage/field.map", missileSceneMap());
        EXPECT_TRUE(harness.startUp("context {\n}\nfield grass {\n image = grass\n}\n", seed));
        harness.setMapBattle("field");
        harness.startBattleStage();
        // The opening caption holds every actor while it shows.
        for (int i = 0; i < 2000 && harness.manager().task.isModal(); ++i)
            harness.runFrames(1);
        EXPECT_FALSE(harness.manager().task.isModal());
        const Rect view = window().rect();
        // The attacker near the view's bottom right and the foe near its top left, where the
        // homing missile turns toward.
        attacker = addSceneUnit(*harness.commanders().at(1), view.left + 580, view.top + 440);
        foe = addSceneUnit(*harness.commanders().at(2), view.left + 36, view.top + 52);
    }
    // A 32 x 32 unit standing on (x, y), owned by the side.
    static Unit* addSceneUnit(Person& side, int32_t x, int32_t y) {
        auto* unit = new Unit;
        unit->side = &side;
        side.units.push_back(unit);
        unit->left = x - 16;
        unit->right = x + 16;
        unit->top = y - 32;
        unit->bottom = y;
        return unit;
    }
    GameWindow& window() { return harness.manager().gameWindow; }
    // Near the view's pixel of a display point: the view's camera may shift it by a few pixels.
    Point onScreen(const Point& p) { return {p.x - window().rect().left, p.y - window().rect().top}; }
    // Kept in a deque so that each missile's skill pointer stays valid as more skills are added;
    // range and time of 1000 keep every missile flying, and damage -2 keeps it from testing for
    // hits.
    SkillData& newSkill(const char* picture, int32_t w, int32_t h, double speed) {
        SkillData& s = skills.emplace_back();
        s.w = w;
        s.h = h;
        s.speed = speed;
        s.range = 1000;
        s.time = 1000;
        s.damage = -2;
        s.color = 0xFFFFFF;
        s.images[0] = imageUVs[picture];
        return s;
    }
    // Filled as the firing fills it, centred at the view's point (x, y).
    Missile& fire(const SkillData& s, int32_t x, int32_t y, double heading) {
        const Rect view = window().rect();
        x += view.left;
        y += view.top;
        // No null check: a scene fires only a few missiles, far under the live ceiling.
        Missile* m = Missile::acquire(&window(), x - s.w / 2, y - s.h / 2, s.w, s.h);
        m->skill = &s;
        m->hit = SkillHit{attacker, &s, 0, 1, 1};
        m->heading = m->drawAngle = heading;
        m->speed = m->startSpeed = s.speed;
        m->facing = static_cast<int32_t>(std::trunc((heading + kEighthPi) / kQuarterPi)) & 7;
        // The field reaches 2000 pixels past the view on every side, so no missile of a six-frame
        // scene reaches its edge.
        m->fieldBounds = Rect{view.left - 2000, view.top - 2256, view.right + 2000, view.bottom + 2000};
        m->grid = window().model();
        m->originX = x;
        m->originY = y;
        m->age = m->afterCount = m->animCounter = 0;
        m->finished = m->homingLocked = 0;
        m->subX = m->subY = 0;
        m->travelled = m->phase = 0;
        m->radius = 32;
        m->height = 0;
        m->target = nullptr;
        m->setAlpha(s.a);
        m->setColour(static_cast<uint32_t>(s.color));
        window().addChara(m);
        missiles.push_back(m);
        return *m;
    }
    // Everything the missiles' flight decides, and the drawn frame.
    uint64_t digest(const plat::Bitmap& shot) const {
        uint64_t h = 1469598103934665603ull;
        const auto mix = [&h](int64_t v) {
            h ^= static_cast<uint64_t>(v);
            h *= 1099511628211ull;
        };
        for (const Missile* m : missiles) {
            mix(m->left);
            mix(m->top);
            mix(m->inUse);
            mix(m->afterCount);
            // Floating values are scaled and truncated to integers: phase and radius to a
            // millionth, heading to a billionth.
            mix(static_cast<int64_t>(m->phase * 1e6));
            mix(static_cast<int64_t>(m->heading * 1e9));
            mix(static_cast<int64_t>(m->radius * 1e6));
        }
        for (int32_t y = 0; y < shot.height(); ++y)
            for (int32_t x = 0; x < shot.width(); ++x)
                mix(shot.pixel(x, y));
        mix(plat::rand15());
        return h;
    }
};

// One missile of each motion, flying for six frames.
uint64_t flyEveryMotion(uint32_t seed, bool check) {
    // The seed decides the random draws of the battle and of the coin below, so two runs with one
    // seed must agree.
    MissileScene scene(seed);
    SkillData& arc = scene.newSkill("ms_bolt", 8, 8, 6);
    arc.moveArc = true;
    SkillData& drop = scene.newSkill("ms_bolt", 8, 8, 3);
    drop.moveDrop = true;
    SkillData& standing = scene.newSkill("ms_bolt", 8, 8, 0);
    SkillData& circle = scene.newSkill("ms_bolt", 8, 8, 5);
    circle.moveCircle = true;
    SkillData& swing = scene.newSkill("ms_bolt", 8, 8, 15);
    swing.moveCircle = swing.moveSwing = true;
    swing.range = 360;
    SkillData& homing = scene.newSkill("ms_bolt", 8, 8, 4);
    homing.homing = 20;
    SkillData& turning = scene.newSkill("ms_bolt", 8, 8, 4);
    turning.homing2 = 15 * kDegree;
    SkillData& straight = scene.newSkill("ms_bolt", 8, 8, 4);

    Missile& a = scene.fire(arc, 100, 120, 0.0);
    a.radius = 40;
    a.height = 20;
    Missile& d = scene.fire(drop, 200, 100, 0.0);
    d.height = 40;
    // Lifted 40 pixels, its height, so it falls back onto the point it was fired at.
    scene.window().moveCharaBy(&d, 0, -40);
    Missile& st = scene.fire(standing, 300, 120, 0.0);
    Missile& c = scene.fire(circle, 400, 120, 0.0);
    // The firing's coin for the side a circle turns to.
    c.height = randomInt(0, 2) ? 30 : -30;
    Missile& sw = scene.fire(swing, 500, 120, 0.0);
    // The swing turns about its own centre: the bolt is 8 wide, so left + 4 is its middle.
    sw.originX = sw.left + 4;
    sw.originY = sw.top + 4;
    sw.radius = 20;
    Missile& ho = scene.fire(homing, 100, 300, 0.0);
    ho.target = scene.foe;
    Missile& tu = scene.fire(turning, 250, 300, 0.0);
    // The turning missile aims 200 pixels to its right.
    tu.aimX = tu.left + 200;
    tu.aimY = tu.top;
    Missile& sr = scene.fire(straight, 400, 300, kHalfPi);
    const std::vector<Point> start = [&] {
        std::vector<Point> out;
        for (const Missile* m : scene.missiles)
            out.push_back(missileCentre(*m));
        return out;
    }();

    // Every missile acts directly six times, outside the task, before one screenshot is taken.
    for (int frame = 0; frame < 6; ++frame)
        for (Missile* m : scene.missiles)
            m->act();
    const plat::Bitmap shot = scene.harness.screenshot();
    if (check) {
        const char* const names[] = {"arc",   "drop",   "standing", "circle",
                                     "swing", "homing", "turning",  "straight"};
        for (size_t k = 0; k < scene.missiles.size(); ++k) {
            const Missile& m = *scene.missiles[k];
            EXPECT_TRUE(m.inUse) << names[k];
            EXPECT_EQ(m.age, 6) << names[k];
            // The whole 8 x 8 bolt is drawn where the missile is, give or take the camera's rounding.
            const MissileSceneBox box = missileSceneBox(shot, scene.onScreen(missileCentre(m)), kMsRed, 12);
            EXPECT_NEAR(box.width(), 8, 1) << names[k];
            EXPECT_NEAR(box.height(), 8, 1) << names[k];
            const bool moved = missileCentre(m).x != start[k].x || missileCentre(m).y != start[k].y;
            // Only the standing missile, third in firing order, may end where it started.
            EXPECT_EQ(moved, k != 2) << names[k];
        }
        EXPECT_LT(missileCentre(sr).x, start[7].x) << "the straight one flies left";
        EXPECT_GT(missileCentre(d).y, start[1].y) << "the drop falls";
        EXPECT_LT(missileCentre(a).y, start[0].y) << "the arc rises toward its aim above";
        EXPECT_GT(ho.heading, 0.0) << "the homing one turned left, toward its unit up there";
        (void)st;
        (void)c;
        (void)sw;
        (void)tu;
    }
    return scene.digest(shot);
}

TEST(MissileScene, EveryMotionIsDrawnInFlight) {
    flyEveryMotion(7, true);
}

TEST(MissileScene, TheSameSeedGivesTheSameState) {
    // Two separate battles from seed 7 must give the same digest, flight and picture alike.
    EXPECT_EQ(flyEveryMotion(7, false), flyEveryMotion(7, false));
}

TEST(MissileScene, D360AndDirectPicturesAreDrawnTurned) {
    MissileScene scene(3);
    // Speed 0 keeps every missile where it was fired, so the screenshot is taken without running a
    // frame.
    SkillData& rod = scene.newSkill("ms_rod", 32, 8, 0);
    rod.d360 = true;
    SkillData& arrow = scene.newSkill("ms_arrowN", 8, 16, 0);
    arrow.direct = true;
    // The same facing codes and picture choice as the direct-picture test above, here drawn by the
    // real view.
    const uint16_t codes[8] = {0, 0, 0x1302, 0x1302, 0x3210, 0x3210, 0x2031, 0x2031};
    for (size_t k = 0; k < 8; ++k) {
        arrow.images[k] = imageUVs[k % 2 ? "ms_arrowNW" : "ms_arrowN"];
        arrow.cornerOrder[k] = codes[k];
    }
    // The rod turned a quarter to the left: its green left end goes to the bottom.
    Missile& r = scene.fire(rod, 150, 150, kHalfPi);
    Missile& up = scene.fire(arrow, 300, 150, 0.0);
    Missile& down = scene.fire(arrow, 400, 150, kPi);
    Missile& upLeft = scene.fire(arrow, 500, 150, kQuarterPi);
    const plat::Bitmap shot = scene.harness.screenshot();
    const Point rc = scene.onScreen(missileCentre(r));
    const MissileSceneBox green = missileSceneBox(shot, rc, kMsGreen, 24);
    const MissileSceneBox blue = missileSceneBox(shot, rc, kMsBlue, 24);
    // Turned a quarter, each 16 x 8 half of the rod becomes 8 wide and 16 tall.
    EXPECT_NEAR(green.width(), 8, 1);
    EXPECT_NEAR(blue.width(), 8, 1);
    EXPECT_NEAR(green.height(), 16, 1);
    EXPECT_GT(green.top, blue.bottom) << "the rod stands with its left end down";

    const Point uc = scene.onScreen(missileCentre(up));
    // Facing 0 draws the arrow as in the atlas: the yellow tip above the white tail.
    EXPECT_LT(missileSceneBox(shot, uc, kMsYellow, 12).bottom, missileSceneBox(shot, uc, kMsWhite, 12).top);
    // kPi gives trunc(4.5) = 4, the half-turn facing.
    EXPECT_EQ(down.facing, 4);
    const Point dc = scene.onScreen(missileCentre(down));
    EXPECT_GT(missileSceneBox(shot, dc, kMsYellow, 12).top, missileSceneBox(shot, dc, kMsWhite, 12).bottom)
        << "turned by the half-turn code";
    // kQuarterPi gives trunc(1.5) = 1, which takes the up-left picture.
    EXPECT_EQ(upLeft.facing, 1);
    const MissileSceneBox cyan = missileSceneBox(shot, scene.onScreen(missileCentre(upLeft)), kMsCyan, 12);
    // The cyan picture is drawn whole, 8 x 16, not turned.
    EXPECT_NEAR(cyan.width(), 8, 1);
    EXPECT_NEAR(cyan.height(), 16, 1);
}

} // namespace
