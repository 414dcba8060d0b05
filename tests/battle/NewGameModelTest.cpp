// The battle's spatial index: filing, overlaps, adjacent enemies, missile targets, free points,
// friends ahead and units under a rectangle.
#include "battle/Block.h"
#include "battle/Enemy.h"
#include "battle/NewGameModel.h"
#include "battle/NewGameStage.h"
#include "battle/Unit.h"
#include "gamedata/ContextSettings.h"
#include "gamedata/GameDataTestUtil.h"
#include "gamedata/SkillData.h"
#include "platform/Sys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <numbers>

namespace {

// Two commanders of opposite camps on a flat 1280 x 1280 field.
struct IndexField {
    NewGameModel model{101};
    NewGameStage stage;
    Enemy player{1};
    Enemy computer{2};
    // A deque keeps every Unit at a fixed address as more are appended, so the references returned
    // by add and the pointers filed in the model stay valid for the fixture's lifetime.
    std::deque<Unit> units;

    // Links the two camps to each other before any unit is added, since the overlap, enemy and
    // target queries below all depend on which camp a unit stands in.
    IndexField() {
        stage.reset(1280, 1280);
        model.attachStage(false, &stage);
        player.setSide(nullptr, 1, &computer);
        computer.setSide(nullptr, 0, &player);
    }

    // Gives the unit one radius for both fields, a 32 x 32 box whose bottom centre is the foot
    // point, and files it in the model at that foot point; tests that need a smaller pressRadius
    // override it afterwards.
    Unit& add(Person& side, int32_t x, int32_t y, int32_t radius = 10) {
        Unit& unit = units.emplace_back();
        unit.side = &side;
        unit.radius = unit.pressRadius = radius;
        unit.footX = x;
        unit.footY = y;
        unit.left = x - 16;
        unit.right = x + 16;
        unit.top = y - 32;
        unit.bottom = y;
        model.insertAt(x, y, &unit);
        return unit;
    }

    // Looks for the unit by pointer identity among the entries of whichever bucket covers (x, y),
    // so any point inside that bucket gives the same answer.
    bool filedAt(int32_t x, int32_t y, const Unit& unit) const {
        const NewGameModel::Bucket& bucket = model.bucketAt(x, y);
        return std::any_of(bucket.begin(), bucket.end(), [&](const auto& e) { return e.unit == &unit; });
    }
};

// Builds a 32 x 32 collision box centred on the anchor and marks the block as indexed and
// colliding, so overlap and missile queries consider it once it is inserted.
void setUpIndexBlock(Block& block, int32_t x, int32_t y, int32_t radius, bool wall, bool wall2) {
    block.anchorX = x;
    block.anchorY = y;
    block.radius = radius;
    block.collisionBox = {x - 16, y - 16, x + 16, y + 16};
    block.indexed = block.coll = true;
    block.wall = wall;
    block.wall2 = wall2;
}

struct TroopTag {
    int32_t id = 0;
};
// Distinct tags yield distinct Troop pointers, which is how the troop cases below tell a unit's
// own troop from another.
Troop* troopOf(TroopTag& tag) { return reinterpret_cast<Troop*>(&tag); }

} // namespace

TEST(NewGameModel, AUnitIsRefiledOnlyWhenItCrossesABucketBorder) {
    IndexField f;
    Unit& unit = f.add(f.player, 130, 130);
    // With 128 px buckets, 130 and 250 both fall in column 1 (128..255), so only indexX changes
    // and the unit stays in its old bucket; 260 falls in column 2 and forces the refiling checked
    // next.
    f.model.moveUnit(250, 250, &unit);
    EXPECT_EQ(unit.indexX, 250);
    EXPECT_TRUE(f.filedAt(130, 130, unit));
    f.model.moveUnit(260, 250, &unit);
    EXPECT_TRUE(f.filedAt(260, 250, unit));
    EXPECT_FALSE(f.filedAt(130, 130, unit));
    EXPECT_EQ(f.model.bucketAt(260, 250).size(), 1u);

    // Beyond the grid the border buckets take the points.
    f.model.moveUnit(-500, 20000, &unit);
    EXPECT_TRUE(f.filedAt(0, 100 * 128, unit));
    f.model.removeUnit(&unit);
    EXPECT_TRUE(f.model.bucketAt(0, 100 * 128).empty());
    // Removing a unit that is no longer filed must not fail or disturb the emptied bucket.
    f.model.removeUnit(&unit);
}

// The full sum is 20 + 10 - 25 = 5 and the collision sum is 8 + 10 - 25 = -7, so each case shows
// which radius the asker uses: the small one only when both friends are in mode 0, or when one of
// them is in mode 2 and the other in mode 0.
TEST(NewGameModel, OverlapUsesTheFullOrTheCollisionRadius) {
    const struct {
        const char* name;
        bool otherSide;
        bool otherStatic;
        bool otherAtHand;
        int32_t askerMode;
        int32_t otherMode;
        int32_t expected;
    } cases[] = {
        // The asker is a computer general: radius 20, collision radius 8; the other stands 25 away
        // with radius 10.
        {"manual friends", false, false, false, 0, 0, -7},
        {"automatic friends", false, false, false, 2, 2, 5},
        {"one automatic", false, false, false, 2, 0, -7},
        {"enemy", true, false, false, 0, 0, 5},
        {"static friend", false, true, false, 0, 0, 5},
        {"friend in a fight", false, false, true, 0, 0, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IndexField f;
        Unit& asker = f.add(f.computer, 600, 600, 20);
        // Overrides the collision radius that add set equal to the full radius.
        asker.pressRadius = 8;
        asker.isGeneral = 1;
        asker.orderMode = c.askerMode;
        Unit& other = f.add(c.otherSide ? f.player : f.computer, 625, 600, 10);
        other.isStatic = c.otherStatic;
        other.orderMode = c.otherMode;
        // Pointing adjacentEnemy at the asker marks the other unit as engaged, which switches the
        // overlap back to the full radius.
        other.adjacentEnemy = c.otherAtHand ? &asker : nullptr;
        // Inside the map the overhang is 0, so a result below 0 reads 0.
        EXPECT_EQ(f.model.isOccupied(&asker, 600, 600, 1000), std::max(c.expected, 0));
    }
}

// The asker is never filed, so it cannot overlap itself; the two player units at (408, 400) and
// (405, 400) overlap it by 10 + 10 - 8 = 12 and 10 + 20 - 5 = 25.
TEST(NewGameModel, OverlapValuesOfBordersBlocksAndTheLimit) {
    const struct {
        const char* name;
        int32_t x;
        int32_t y;
        int32_t limit;
        int32_t expected;
    } cases[] = {
        {"free", 300, 300, 5, 0},
        // The square 290..310 sticks 10 px out over the left edge.
        {"left edge", 0, 300, 1000, 10},
        {"corner", 0, 0, 1000, 14},
        // The block of radius 30 at (700, 700): reach 40, distance 10.
        {"block", 700, 710, 1000, 30},
        // Two friends overlap 12 and 25: the limit stops at the first that reaches it.
        {"limit", 400, 400, 5, 12},
        {"largest", 400, 400, 1000, 25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IndexField f;
        Unit asker;
        asker.side = &f.computer;
        asker.radius = asker.pressRadius = 10;
        Block block;
        setUpIndexBlock(block, 700, 700, 30, false, false);
        f.model.insertUnit(&block);
        f.add(f.player, 408, 400, 10);
        f.add(f.player, 405, 400, 20);
        EXPECT_EQ(f.model.isOccupied(&asker, c.x, c.y, c.limit), c.expected);
    }
}

TEST(NewGameModel, AdjacentEnemiesAreSoughtAroundTheFacing) {
    // Enemies 100 px away in the eight directions, in their neighbour buckets; a reach of 200.
    const struct {
        int32_t facing;
        std::vector<int32_t> present;
        int32_t expected;
    } cases[] = {
        // The order is facing, + 1, - 1, + 2, - 2, + 3, - 3, + 4.
        {0, {0, 1, 2, 3, 4, 5, 6, 7}, 0},
        {2, {0, 1, 3, 4, 5, 6, 7}, 3},
        {2, {0, 1, 4, 5, 6, 7}, 1},
        {6, {0, 1, 2, 3, 4}, 0},
        {6, {1, 2, 3, 4}, 4},
        {4, {0}, 0},
        // Before its first placement a unit faces 8, searched as up.
        {8, {7, 1}, 1},
    };
    // Direction index to unit step, with y growing downwards: 0 up, 2 left, 4 down, 6 right, and
    // odd indices the diagonals between them.
    const int32_t steps[8][2] = {{0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.facing);
        IndexField f;
        Unit& unit = f.add(f.player, 320, 320, 10);
        unit.handRange = 200;
        unit.facing = c.facing;
        // Slots for absent directions stay null, though every expected direction here is present.
        Unit* placed[8] = {};
        for (const int32_t o : c.present)
            placed[o] = &f.add(f.computer, 320 + 100 * steps[o][0], 320 + 100 * steps[o][1], 10);
        // Example: facing 6 with direction 0 absent tries 6, 7, 5, 0 and then 4, where it finds
        // the enemy; with 0 present it stops at 0, since 6 + 2 wraps to 0.
        EXPECT_EQ(f.model.pickAdjacentEnemy(&unit), placed[c.expected]);
    }
}

TEST(NewGameModel, AnAdjacentEnemyIsWithinHandRangeOfTheTwoRadii) {
    IndexField f;
    Unit& unit = f.add(f.player, 320, 320, 10);
    // The pick needs distance below radius + radius + handRange, here 10 + 10 + 24 = 44; the
    // friend at 330 never counts.
    unit.handRange = 24;
    f.add(f.player, 330, 320, 10);
    Unit& enemy = f.add(f.computer, 364, 320, 10);
    EXPECT_EQ(f.model.pickAdjacentEnemy(&unit), nullptr);
    // Both the bucket position and footX are moved, putting the enemy 43 px away, which is under
    // 44.
    f.model.moveUnit(363, 320, &enemy);
    enemy.footX = 363;
    EXPECT_EQ(f.model.pickAdjacentEnemy(&unit), &enemy);
    // While escaping the reach is the radius alone.
    unit.escaping = 1;
    EXPECT_EQ(f.model.pickAdjacentEnemy(&unit), nullptr);
}

TEST(NewGameModel, AConfusedAttackerWhoseMissAlwaysSucceedsStrikesItsOwnCamp) {
    // The context sets the confusion miss chance to 100, so once confused the attacker always
    // turns on its own side.
    const auto world = gdtest::load("context\n{\n\tunit_confusion_miss = 100\n}\n");
    IndexField f;
    Unit& unit = f.add(f.player, 320, 320, 10);
    unit.handRange = 40;
    // Without gameData the unit has no context from which to read the miss chance.
    unit.gameData = world->data.get();
    Unit& friendUnit = f.add(f.player, 340, 320, 10);
    Unit& enemy = f.add(f.computer, 300, 320, 10);
    EXPECT_EQ(f.model.pickAdjacentEnemy(&unit), &enemy);
    unit.ailment[Unit::kConfusion] = -1;
    // Seeding the random source keeps the twenty confused picks repeatable.
    plat::srand15(7);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(f.model.pickAdjacentEnemy(&unit), &friendUnit);
    SkillData skill;
    // The rectangle covers both the friend at 340 and the enemy at 300, and confusion selects the
    // friend here too.
    EXPECT_EQ(f.model.findMissileTarget(&unit, &skill, {290, 280, 350, 330}, 0.0), &friendUnit);
}

// A d360 picture is cut into squares of its short side along its long side: 200 / 40 gives five
// squares and 120 / 40 three, while a 70 x 40 picture is not cut.
TEST(NewGameModel, ALongD360PictureIsTestedAsSquaresAlongItsAxis) {
    SkillData skill;
    skill.d360 = true;
    const struct {
        const char* name;
        Rect rect;
        double angle;
        std::vector<Rect> expected;
    } cases[] = {
        {"200 x 40",
         {0, 0, 200, 40},
         0.0,
         {{0, 0, 40, 40}, {40, 0, 80, 40}, {80, 0, 120, 40}, {120, 0, 160, 40}, {160, 0, 200, 40}}},
        {"40 x 120",
         {0, 0, 40, 120},
         0.0,
         {{0, 0, 40, 40}, {0, 40, 40, 80}, {0, 80, 40, 120}}},
        {"square", {0, 0, 50, 50}, 0.0, {{0, 0, 50, 50}}},
        {"short", {0, 0, 70, 40}, 0.0, {{0, 0, 70, 40}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Rect> got = NewGameModel::missileQueryRects(&skill, c.rect, c.angle);
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].left, c.expected[i].left) << i;
            EXPECT_EQ(got[i].top, c.expected[i].top) << i;
            EXPECT_EQ(got[i].right, c.expected[i].right) << i;
            EXPECT_EQ(got[i].bottom, c.expected[i].bottom) << i;
        }
    }
    skill.d360 = false;
    // Without d360 the picture is tested as its single rectangle.
    EXPECT_EQ(NewGameModel::missileQueryRects(&skill, {0, 0, 200, 40}, 0.0).size(), 1u);
}

TEST(NewGameModel, MissileTargetsComeOnceEachInCreationOrder) {
    IndexField f;
    SkillData skill;
    skill.d360 = true;
    Unit& attacker = f.add(f.player, 100, 600, 10);
    // Created left to right, filed right to left, spread over two buckets.
    std::vector<Unit*> enemies;
    // All four units are appended first so that their deque order is the creation order that the
    // hits must follow.
    for (int i = 0; i < 4; ++i)
        enemies.push_back(&f.units.emplace_back());
    for (int i = 3; i >= 0; --i) {
        Unit& e = *enemies[static_cast<size_t>(i)];
        e.side = &f.computer;
        e.left = 200 + 60 * i;
        e.right = e.left + 50;
        e.top = 570;
        e.bottom = 610;
        // Filing at the box's bottom centre (x = 225, 285, 345 and 405) places the units in
        // different buckets from those their boxes' left edges would suggest.
        f.model.insertAt(e.left + 25, 610, &e);
    }
    // 400 x 40 along x: ten squares, several covering the same unit.
    const std::vector<Chara*>& hits = f.model.findMissileTargets(&attacker, &skill, {180, 580, 580, 620}, 0.0);
    // Overlapping squares may cover the same unit many times, yet each enemy appears once, in
    // creation order rather than in the order of filing.
    EXPECT_EQ(hits, (std::vector<Chara*>(enemies.begin(), enemies.end())));
    // The single-target query answers with the first of those hits.
    EXPECT_EQ(f.model.findMissileTarget(&attacker, &skill, {180, 580, 580, 620}, 0.0), enemies[0]);
    // Strict overlap: touching edges do not hit.
    EXPECT_TRUE(f.model.findMissileTargets(&attacker, nullptr, {100, 500, 200, 570}, 0.0).empty());
}

TEST(NewGameModel, WallsAreHitOnlyByMovingSkillsAndSecondWallsOnlyByDefenders) {
    const struct {
        double speed;
        bool wall;
        bool wall2;
        int32_t attackerSideIndex;
        bool hit;
    } cases[] = {
        {0.0, true, false, 0, false},
        {300.0, true, false, 0, true},
        {300.0, false, false, 0, false},
        {300.0, true, true, 0, false},
        {300.0, true, true, 1, true},
    };
    for (const auto& c : cases) {
        IndexField f;
        Unit& attacker = f.add(f.player, 100, 100, 10);
        // The camp's sideIndex is set after the units are added; only the second-wall cases depend
        // on it.
        f.player.sideIndex = static_cast<uint8_t>(c.attackerSideIndex);
        Block block;
        setUpIndexBlock(block, 500, 500, 20, c.wall, c.wall2);
        f.model.insertUnit(&block);
        SkillData skill;
        skill.speed = c.speed;
        Chara* const expected = c.hit ? &block : nullptr;
        // A skill with speed 0 never hits a wall, a non-wall block is not a target at all, and a
        // second wall is hit only when the attacker's camp has sideIndex 1.
        EXPECT_EQ(f.model.findMissileTarget(&attacker, &skill, {490, 490, 520, 520}, 0.0), expected);
    }
}

TEST(NewGameModel, TheNearestFreeCellSearchesOutwardFromTheOctant) {
    IndexField f;
    Unit walker;
    walker.side = &f.player;
    walker.radius = walker.pressRadius = 10;
    // A free point answers itself.
    EXPECT_EQ(f.model.nearestFreeCell(&walker, 400, 400, 0).value().x, 400);
    // A friend of radius 10 at (400, 400): overlap 20 at the point; 16 px away it is 4, free.
    f.add(f.player, 400, 400, 10);
    const struct {
        int32_t octant;
        Point expected;
    } cases[] = {
        {0, {400, 384}},
        {2, {384, 400}},
        {5, {416, 416}},
    };
    for (const auto& c : cases) {
        const std::optional<Point> p = f.model.nearestFreeCell(&walker, 400, 400, c.octant);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->x, c.expected.x);
        EXPECT_EQ(p->y, c.expected.y);
    }
    // Both a point left of the map and a point at x equal to the width count as off the map and
    // yield no cell.
    EXPECT_FALSE(f.model.nearestFreeCell(&walker, -5, 400, 0));
    EXPECT_FALSE(f.model.nearestFreeCell(&walker, 1280, 400, 0));
}

TEST(NewGameModel, TheFreeCellSearchEndsWhenNothingIsFree) {
    IndexField f;
    f.stage.reset(256, 256);
    Unit walker;
    walker.side = &f.player;
    walker.radius = walker.pressRadius = 10;
    Block wall;
        // A wall of radius 400 at the centre of a 256 x 256 map overlaps every point on it.
        setUpIndexBlock(wall, 128, 128, 400, true, false);
    f.model.insertUnit(&wall);
    EXPECT_FALSE(f.model.nearestFreeCell(&walker, 128, 128, 0));
}

TEST(NewGameModel, TheFreeCellSearchStopsAfterItsPointLimit) {
    IndexField f;
    f.stage.reset(12800, 12800);
    Unit walker;
    walker.side = &f.player;
    walker.radius = walker.pressRadius = 10;
    // A block in every bucket reaching past its neighbours: more points than the limit, none free.
    std::vector<Block> blocks(101 * 101);
    for (int32_t i = 0; i < 101 * 101; ++i) {
        setUpIndexBlock(blocks[size_t(i)], (i % 101) * 128 + 64, (i / 101) * 128 + 64, 300, true, false);
        f.model.insertUnit(&blocks[size_t(i)]);
    }
    EXPECT_FALSE(f.model.nearestFreeCell(&walker, 6400, 6400, 0));
}

TEST(NewGameModel, AFriendOfAnotherTroopJustAheadBlocksTheWay) {
    const struct {
        const char* name;
        bool sameTroop;
        bool enemy;
        int32_t distanceAhead;
        bool player;
        bool blocked;
    } cases[] = {
        // Probes at 10 + 32 = 42 and, for the player, 42 + 64 = 106 px up.
        {"friend ahead", false, false, 42, false, true},
        {"own troop", true, false, 42, false, false},
        {"enemy", false, true, 42, false, false},
        {"second probe, computer", false, false, 106, false, false},
        {"second probe, player", false, false, 106, true, true},
        // The friend's radius 10, plus 8 for a player unit.
        {"near miss", false, false, 42 + 10, false, false},
        {"player margin", false, false, 42 + 17, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IndexField f;
        TroopTag mine{1};
        TroopTag theirs{2};
        Unit& unit = f.add(f.player, 500, 500, 10);
        unit.troop = troopOf(mine);
        // Only a player-controlled unit gets the second probe and the extra 8 px margin.
        unit.playerControlled = c.player;
        Unit& other = f.add(c.enemy ? f.computer : f.player, 500, 500 - c.distanceAhead, 10);
        other.troop = troopOf(c.sameTroop ? mine : theirs);
        // Angle 0 probes straight up, towards smaller y, where the other unit stands.
        EXPECT_EQ(f.model.blockedAhead(&unit, 0.0), c.blocked);
    }
}

TEST(NewGameModel, UnitsInARectangleByKindEachOnce) {
    IndexField f;
    Enemy second(4);
    second.setSide(nullptr, 1, &f.computer);
    Unit& mine = f.add(f.player, 300, 300);
    Unit& theirs = f.add(f.computer, 310, 300);
    Unit& ally = f.add(second, 320, 300);
    Unit& fallen = f.add(f.player, 330, 300);
    fallen.dead = 1;
    Unit& wall = f.add(f.player, 340, 300);
    wall.isStatic = 1;
    f.add(f.player, 900, 900);
    const Rect r{250, 250, 400, 400};

    const struct {
        int32_t mask;
        const Unit* excluded;
        std::vector<Unit*> expected;
    } cases[] = {
        {1, nullptr, {&mine}},
        {2, nullptr, {&theirs}},
        {5, nullptr, {&mine, &ally}},
        {7, &theirs, {&mine, &ally}},
        {0, nullptr, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        std::vector<Unit*> out;
        // With an output vector the call fills it and returns null; without one it returns the
        // first match, or null when nothing matches.
        EXPECT_EQ(f.model.unitsInRect(r, c.mask, c.excluded, &out), nullptr);
        EXPECT_EQ(out, c.expected);
        EXPECT_EQ(f.model.unitsInRect(r, c.mask, c.excluded, nullptr),
                  c.expected.empty() ? nullptr : c.expected.front());
    }
    // A rectangle far beyond the grid walks a bounded strip of border buckets.
    std::vector<Unit*> far;
    f.model.unitsInRect({-2000000000, -2000000000, 2000000000, 2000000000}, 7, nullptr, &far);
    // The four live, non-static units are found, the one at (900, 900) included.
    EXPECT_EQ(far.size(), 4u);
}

TEST(NewGameModel, InTheQuarterViewTheMapIsTheDrawnDiamond) {
    // The quarter view is a global setting, so it is saved and put back for the tests that follow.
    const bool savedQuarter = quotaView;
    quotaView = true;
    NewGameModel model(101);
    NewGameStage stage;
    stage.setScales();
    stage.setSize(false, 1920, 1920);
    model.attachStage(false, &stage);
    Enemy side(2);
    Unit walker;
    walker.side = &side;
    walker.radius = walker.pressRadius = 10;
    // The display rectangle's top-left corner lies beside the diamond, its centre on the map.
    EXPECT_FALSE(model.nearestFreeCell(&walker, 10, 10, 0));
    // A free point inside the diamond comes back unchanged.
    const std::optional<Point> centre = model.nearestFreeCell(&walker, 2036, 1018, 0);
    ASSERT_TRUE(centre);
    EXPECT_EQ(centre->x, 2036);
    EXPECT_EQ(centre->y, 1018);
    // At the diamond's leftmost corner the unit's square sticks out of the map.
    EXPECT_GT(model.isOccupied(&walker, 0, 1018, 1000), 0);
    EXPECT_EQ(model.isOccupied(&walker, 2036, 1018, 1000), 0);
    quotaView = savedQuarter;
}
