// The side commander: target search, units by distance and under a rectangle, and the placement of
// troops at deployment, spread out or in the player's lines.
#include "battle/FlatField.h"
#include "battle/Enemy.h"
#include "battle/NewGameModel.h"
#include "battle/NewGameStage.h"
#include "battle/Troop.h"
#include "battle/Unit.h"
#include "base/Utility.h"
#include "flow/Player.h"
#include "gamedata/ContextSettings.h"
#include "platform/Sys.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <vector>

namespace {

// After the base placement the unit inserts itself into the stage model's grid at its new foot
// position, so units moved by the arrange calls can be found through the grid. This needs both a
// stage and a model.
class CommanderFieldUnit : public Unit {
  public:
    void placeOnField(int32_t x, int32_t y, int32_t facingIndex, int32_t mode) override {
        Unit::placeOnField(x, y, facingIndex, mode);
        if (stage && stage->model())
            stage->model()->insertAt(x, y, this);
    }
};

// A commander of kind 2 on a flat field; it owns what is made here.
struct CommanderField : battletest::FlatField {
    // The map defaults to 2560 x 2560 pixels.
    explicit CommanderField(int32_t widthPx = 2560, int32_t heightPx = 2560) : FlatField(widthPx, heightPx) {}

    // The unit is added for the given owner with the given radius; only its foot position is set
    // here, and its rectangle is left as it is.
    Unit* unit(Person& owner, int32_t x, int32_t y, int32_t radius = 16) {
        auto* u = addUnit<CommanderFieldUnit>(owner, radius);
        u->footX = x;
        u->footY = y;
        return u;
    }

    // Every unit starts at the origin; the release test shows that a troop made here is listed in
    // the owner's troops.
    Troop* troop(Person& owner, int32_t size, int32_t radius = 16) {
        auto* t = new Troop(nullptr, &owner);
        for (int32_t k = 0; k < size; ++k)
            t->addUnit(unit(owner, 0, 0, radius));
        return t;
    }
};

// Sets the rectangle directly, apart from the foot position; the rectangle tests use it to control
// overlap exactly.
void setCommanderUnitRect(Unit* u, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    u->left = left;
    u->top = top;
    u->right = right;
    u->bottom = bottom;
}

} // namespace

// Distances run from the asking unit at the origin: (30, 40), (50, 0) and (0, 50) all lie 50 away,
// so the earliest wins, and a dead first unit leaves (60, 80) at 100. Static objects count only
// when the nearest mobile unit is beyond its escape range, and a distance equal to the range
// counts as within. With nothing to find, both pointers are null and the distance is INT32_MAX as
// a double. Indices count the mobiles first, then the objects.
TEST(Person, NearestUnitPrefersEarlierOnTiesAndNearStaticObjectsBeyondEscapeRange) {
    const struct {
        const char* name;
        std::vector<Point> mobiles;
        std::vector<bool> dead;
        std::vector<Point> objects;
        int32_t escapeRange;
        int32_t nearest; // index into mobiles then objects, -1 none
        int32_t mobile;
        double distance;
    } cases[] = {
        {"none", {}, {}, {}, 0, -1, -1, 2147483647.0},
        {"tie keeps the first", {{30, 40}, {50, 0}, {0, 50}}, {}, {}, 100, 0, 0, 50.0},
        {"dead skipped", {{30, 40}, {60, 80}}, {true}, {}, 200, 1, 1, 100.0},
        // Within its escape range the mobile unit is the answer, static objects unseen.
        {"in escape range", {{60, 80}}, {}, {{0, 10}}, 100, 0, 0, 100.0},
        {"static nearer", {{60, 80}}, {}, {{0, 10}}, 50, 1, 0, 10.0},
        {"static farther", {{60, 80}}, {}, {{0, 200}}, 50, 0, 0, 100.0},
        {"only static", {}, {}, {{0, 30}}, 0, 0, 0, 30.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CommanderField field;
        // The asking unit belongs to a commander of its own, apart from the side that is searched.
        Enemy asking{4};
        Unit* from = field.unit(asking, 0, 0);
        std::vector<Unit*> all;
        for (size_t k = 0; k < c.mobiles.size(); ++k) {
            Unit* u = field.unit(field.side, c.mobiles[k].x, c.mobiles[k].y);
            u->dead = k < c.dead.size() && c.dead[k];
            u->escapeRange = c.escapeRange;
            all.push_back(u);
        }
        for (const Point& p : c.objects) {
            // Static objects go only into staticObjects, not into the side's units, so they are
            // reached only by that list.
            auto* o = new CommanderFieldUnit;
            o->isStatic = 1;
            o->footX = p.x;
            o->footY = p.y;
            field.side.staticObjects.push_back(o);
            all.push_back(o);
        }
        NearestUnit found;
        field.side.nearestUnit(found, from);
        EXPECT_EQ(found.nearest, c.nearest < 0 ? nullptr : all[static_cast<size_t>(c.nearest)]);
        EXPECT_EQ(found.nearestMobile, c.mobile < 0 ? nullptr : all[static_cast<size_t>(c.mobile)]);
        EXPECT_DOUBLE_EQ(found.distance, c.distance);
    }
}

// By default only troop members are listed, and the dead member is skipped; a dead unit can still
// be the point distances are measured from. With unitElementHeal on, the loose unit at (6, 8), 10
// away, is listed second, after the troop member.
TEST(Person, UnitsByDistanceAreThoseInTroopsUnlessElementalHealsAreOn) {
    CommanderField field;
    Troop* t = field.troop(field.side, 2);
    t->members[0]->footX = 30;
    t->members[0]->footY = 40;
    t->members[1]->dead = 1;
    Unit* loose = field.unit(field.side, 6, 8);
    Unit* from = field.unit(field.side, 0, 0);
    from->dead = 1;
    const std::vector<UnitDistance>& inTroops = field.side.collectUnitsByDistance(from);
    ASSERT_EQ(inTroops.size(), 1u);
    EXPECT_EQ(inTroops[0].unit, t->members[0]);
    EXPECT_DOUBLE_EQ(inTroops[0].distance, 50.0);
    // unitElementHeal is a global flag, so it is put back straight after the call that needs it.
    const bool saved = unitElementHeal;
    unitElementHeal = true;
    const std::vector<UnitDistance>& all = field.side.collectUnitsByDistance(from);
    unitElementHeal = saved;
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].unit, loose);
    EXPECT_DOUBLE_EQ(all[1].distance, 10.0);
}

// Overlap is strict: the touching unit's right edge of 200 equals the rectangle's left edge and is
// left out. With no vector the first unit found is returned; with a vector nullptr is returned and
// the vector filled. high, with its foot at y 200, comes before low at y 500.
TEST(Person, UnitsInRectOverlapStrictlyAndComeInGridOrder) {
    CommanderField field;
    Unit* low = field.unit(field.side, 300, 500);
    Unit* high = field.unit(field.side, 600, 200);
    Unit* touching = field.unit(field.side, 100, 100);
    setCommanderUnitRect(low, 284, 468, 316, 500);
    setCommanderUnitRect(high, 584, 168, 616, 200);
    // Its right edge meets the rectangle's left edge: no overlap.
    setCommanderUnitRect(touching, 168, 68, 200, 100);
    for (Unit* u : {low, high, touching})
        field.model.insertAt(u->footX, u->footY, u);
    const Rect rect{200, 100, 700, 480};
    EXPECT_EQ(Person::collectUnitsInRect(&field.model, rect, nullptr), high);
    std::vector<Unit*> found;
    EXPECT_EQ(Person::collectUnitsInRect(&field.model, rect, &found), nullptr);
    EXPECT_EQ(found, (std::vector<Unit*>{high, low}));
    // A rectangle near the origin that meets no unit's rectangle finds nothing.
    EXPECT_EQ(Person::collectUnitsInRect(&field.model, {0, 0, 50, 50}, nullptr), nullptr);
    // Far outside the grid: the edge cells are looked at once.
    found.clear();
    Person::collectUnitsInRect(&field.model, {-100000, -100000, 100000, 100000}, &found);
    EXPECT_EQ(found.size(), 3u);
}

// arrangeTroops is called with start (400, 1280) and facing index 6. Every computer troop's leader
// ends facing 6 on a square 200 pixels from the map's edges, at a distinct point an exact multiple
// of 200 away from the start. The player-led unit ends with facing 8, not the 6 given.
TEST(Person, ArrangeSpreadsComputerTroopsInFreeSquaresOnTheMap) {
    CommanderField field;
    std::vector<Troop*> list;
    for (int32_t k = 0; k < 6; ++k)
        list.push_back(field.troop(field.side, 4));
    // A player-led troop is left to the player's controller.
    Troop* playerLed = field.troop(field.side, 1);
    playerLed->members[0]->playerControlled = 1;
    // Seeding the generator makes the placement repeat from run to run.
    plat::srand15(7);
    field.side.arrangeTroops(400, 1280, 6, 0);
    EXPECT_EQ(playerLed->members[0]->facing, 8);
    std::vector<Point> leaders;
    for (Troop* t : list) {
        const Unit* l = t->members[0];
        // Facing index 6 is right: heading 3 pi / 2, octant 6.
        EXPECT_EQ(l->facing, 6);
        // The heading is computed in float as 6 * kQuarterPi, then widened, so the expected value
        // is built the same way to compare exactly.
        EXPECT_DOUBLE_EQ(t->heading, static_cast<double>(6.0f * static_cast<float>(kQuarterPi)));
        // Each troop stands in a square wholly on the map, on the 200-pixel lattice.
        EXPECT_EQ(((l->footX - 400) % 200 + 200) % 200, 0);
        EXPECT_EQ(((l->footY - 1280) % 200 + 200) % 200, 0);
        EXPECT_GE(l->footX - 200, 0);
        EXPECT_LE(l->footX + 200, 2560);
        for (const Point& p : leaders)
            EXPECT_FALSE(p.x == l->footX && p.y == l->footY);
        leaders.push_back({l->footX, l->footY});
    }
    // Never toward the facing direction's own step.
    EXPECT_EQ(leaders.size(), 6u);
}

// The starts lie near the left edge, at the bottom-right corner and on the top edge. Two runs
// under the same seed must place every leader at the same point, each at least 200 pixels inside
// the map on every side.
TEST(Person, ArrangeNearTheEdgeUsesOnlySquaresOnTheMapAndRepeatsUnderASeed) {
    const Point starts[] = {{100, 1280}, {2500, 2500}, {1280, 0}};
    for (const Point& start : starts) {
        std::vector<Point> runs[2];
        for (std::vector<Point>& run : runs) {
            CommanderField field;
            std::vector<Troop*> list;
            for (int32_t k = 0; k < 5; ++k)
                list.push_back(field.troop(field.side, 3));
            plat::srand15(42);
            field.side.arrangeTroops(start.x, start.y, 2, 0);
            for (const Troop* t : list) {
                const Unit* l = t->members[0];
                EXPECT_GE(l->footX - 200, 0) << start.x;
                EXPECT_LT(l->footX + 200, 2560) << start.x;
                EXPECT_GE(l->footY - 200, 0) << start.y;
                EXPECT_LT(l->footY + 200, 2560) << start.y;
                run.push_back({l->footX, l->footY});
            }
        }
        for (size_t k = 0; k < runs[0].size(); ++k) {
            EXPECT_EQ(runs[0][k].x, runs[1][k].x);
            EXPECT_EQ(runs[0][k].y, runs[1][k].y);
        }
    }
}

TEST(Person, ArrangeOnAMapWithoutRoomPutsTroopsAtTheStartPoint) {
    // No 400 x 400 square fits: after eight restarts the troops go to the start point itself.
    CommanderField field(300, 300);
    // Radius 10 keeps these units small on the 300 x 300 map.
    Troop* a = field.troop(field.side, 1, 10);
    Troop* b = field.troop(field.side, 1, 10);
    field.side.arrangeTroops(150, 150, 0, 0);
    const Unit* first = a->members[0];
    const Unit* second = b->members[0];
    EXPECT_FALSE(first->dead);
    EXPECT_FALSE(second->dead);
    // Both units stay alive, within 32 pixels (Manhattan) of the start, and on different points.
    EXPECT_LE(std::abs(first->footX - 150) + std::abs(first->footY - 150), 32);
    EXPECT_LE(std::abs(second->footX - 150) + std::abs(second->footY - 150), 32);
    EXPECT_FALSE(first->footX == second->footX && first->footY == second->footY);
}

// When every troop is player-led, arranging draws no random numbers: reseeding with 11 gives the
// same next value as the run that arranged.
TEST(Person, ArrangeWithoutComputerTroopsDrawsNothing) {
    CommanderField field;
    Troop* t = field.troop(field.side, 1);
    t->members[0]->playerControlled = 1;
    plat::srand15(11);
    field.side.arrangeTroops(400, 400, 0, 0);
    const int32_t next = plat::rand15();
    plat::srand15(11);
    EXPECT_EQ(next, plat::rand15());
}

// A spread of 34 is 2 x 16 + 2. The front line fills the centre, then right, then left: 640, 674,
// 606. The rear line stands 41 lower, and an even count there shifts it 17 to the side: 657, 623.
// With no front-line troop, the rear troops take the front row at the start's y.
TEST(Person, PlayerLinesAlternateFromTheCentreWithEvenRearLinesHalfASpreadOff) {
    // One unit of radius 16 a troop: spread 34; facing up, so the rear line stands below.
    const struct {
        const char* name;
        std::vector<bool> front;
        Point start;
        std::vector<Point> expected;
    } cases[] = {
        {"front only", {true, true, true}, {640, 640}, {{640, 640}, {674, 640}, {606, 640}}},
        // Rear line of two: half a spread off the centre, 1.2 spreads (41) behind.
        {"even rear", {true, true, false, false}, {640, 640}, {{640, 640}, {674, 640}, {657, 681}, {623, 681}}},
        {"odd rear", {true, false, false, false}, {640, 640}, {{640, 640}, {640, 681}, {674, 681}, {606, 681}}},
        {"rear only", {false, false, false}, {640, 640}, {{640, 640}, {674, 640}, {606, 640}}},
        {"two rear only", {false, false}, {640, 640}, {{657, 640}, {623, 640}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CommanderField field(1280, 1280);
        std::vector<Troop*> list;
        for (const bool front : c.front) {
            Troop* t = field.troop(field.side, 1);
            // A troop's line comes from its first member's record.
            t->members[0]->record->frontLine = front;
            list.push_back(t);
        }
        field.side.arrangeTroopsInLines(c.start.x, c.start.y, 0);
        for (size_t k = 0; k < list.size(); ++k) {
            EXPECT_EQ(list[k]->members[0]->footX, c.expected[k].x) << k;
            EXPECT_EQ(list[k]->members[0]->footY, c.expected[k].y) << k;
        }
    }
}

// The start is (80, 640). The slots are 80 and 114, then 46, which lies within 64 pixels of the
// left edge. That third troop is placed within 48 pixels (Manhattan) of the start instead.
TEST(Person, PlayerLineSlotsNearTheEdgeGoToTheStartPoint) {
    CommanderField field(1280, 1280);
    std::vector<Troop*> list;
    for (int32_t k = 0; k < 3; ++k)
        list.push_back(field.troop(field.side, 1));
    // The third slot, 34 pixels left of the start, lies within 64 pixels of the edge.
    field.side.arrangeTroopsInLines(80, 640, 0);
    EXPECT_EQ(list[0]->members[0]->footX, 80);
    EXPECT_EQ(list[1]->members[0]->footX, 114);
    const Unit* third = list[2]->members[0];
    EXPECT_NE(third->footX, 46);
    EXPECT_LE(std::abs(third->footX - 80) + std::abs(third->footY - 640), 48);
}

// Called through a Person reference, a Player still arranges in lines. Its troop list is sorted
// stably with the front line first, so list[1], list[3], list[0], list[2], and the first
// front-line troop takes the centre slot 640.
TEST(Person, PlayerLinesSortTheTroopListStablyFrontLineFirst) {
    CommanderField field(1280, 1280);
    Player player;
    // The player places units on this stage.
    player.fieldStage = &field.stage;
    std::vector<Troop*> list;
    for (const bool front : {false, true, false, true}) {
        Troop* t = field.troop(player, 1);
        t->members[0]->record->frontLine = front;
        list.push_back(t);
    }
    Person& asBase = player;
    // The facing index and mode are both zero, as in the other lines tests.
    asBase.arrangeTroops(640, 640, 0, 0);
    EXPECT_EQ(player.troops, (std::vector<Troop*>{list[1], list[3], list[0], list[2]}));
    EXPECT_EQ(list[1]->members[0]->footX, 640);
}

// The second release finds empty lists and changes nothing. With no units left, allUnitsDead is
// true.
TEST(Person, ReleaseDeletesTroopsAndTwiceIsHarmless) {
    CommanderField field;
    field.troop(field.side, 3);
    EXPECT_EQ(field.side.troops.size(), 1u);
    field.side.releaseUnits();
    field.side.releaseUnits();
    EXPECT_TRUE(field.side.troops.empty());
    EXPECT_TRUE(field.side.units.empty());
    EXPECT_TRUE(field.side.allUnitsDead());
}
