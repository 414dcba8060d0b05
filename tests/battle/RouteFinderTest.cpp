/*
 * Tests a grid route finder that is built from rows of text. Blocked cells are marked, the free
 * space is cut into rectangular areas linked along shared strips, and routes between pixel points
 * are searched across that graph and cached per pair of cut rectangles. The helpers turn rows into
 * a built graph by calling reset, mark and build in that order, map cells to 32-pixel centres, and
 * check every area against an expected table. The tests cover the cut and its links, route points
 * and search costs, quarter-view points, straight-walk shortcuts, moving a blocked start or goal,
 * half-resolution marks, filling long legs and the cache limit.
 */
#include "battle/RouteFinder.h"
#include "battle/FieldData.h"
#include "battle/GameStage.h"
#include "battle/NewGameModel.h"
#include "battle/Unit.h"
#include "gamedata/ContextSettings.h"
#include "scriptlang/NoneValue.h"

#include <gtest/gtest.h>

#include <climits>

#include <string>
#include <vector>

namespace {

// Rows of '.' (free) and '#' (blocked); the graph is built.
void routeFinderFromRows(RouteFinder& finder, const std::vector<std::string>& rows) {
    // Width is the first row's length and height is the number of rows, so rows must be non-empty
    // and all the same length. The cache test calls resetAreas again before it rebuilds the map
    // for each of its cases.
    finder.resetAreas(static_cast<int32_t>(rows.front().size()), static_cast<int32_t>(rows.size()));
    for (size_t r = 0; r < rows.size(); ++r) {
        for (size_t c = 0; c < rows[r].size(); ++c) {
            // markBlocked takes (row, column), the reverse of cellAreaId, areaAt and isBlocked,
            // which take (column, row). The model test below marks (5, 15) and then reads
            // isBlocked(15, 5).
            if (rows[r][c] == '#')
                finder.markBlocked(static_cast<int32_t>(r), static_cast<int32_t>(c));
        }
    }
    // Every mark must be in before the build. Without buildAreaGraph, findRoute returns empty
    // routes and nearestAreaCell finds nothing, as the no-graph test shows.
    finder.buildAreaGraph();
}

// Gives the pixel centre of a 32-pixel cell given as (column, row): cell (4, 1) gives (144, 48).
Point routeCellCentre(int32_t column, int32_t row) {
    return {32 * column + 16, 32 * row + 16};
}

// Holds the expected state of one area. Rectangles are left, top, right, bottom with right and
// bottom exclusive, so {0, 0, 3, 3} covers columns 0 to 2 and rows 0 to 2. In these tables the
// side is 0 for a neighbour above, 1 for left, 2 for below and 3 for right. The strip is the
// owning area's own edge facing the neighbour, limited to the span they share.
struct RouteAreaExpect {
    int32_t id;
    Rect rect;
    bool touchesBlocked;
    // (neighbour id, side, strip)
    std::vector<std::tuple<int32_t, int, Rect>> links;
};

// Areas are compared in index order. Within each area, neighbours and links are compared as
// parallel lists in the table's order. The size ASSERTs stop the test before an index runs past a
// shorter list.
void expectRouteAreas(const RouteFinder& finder, const std::vector<RouteAreaExpect>& expected) {
    ASSERT_EQ(finder.areas().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const RouteArea& a = *finder.areas()[i];
        const RouteAreaExpect& e = expected[i];
        SCOPED_TRACE(e.id);
        EXPECT_EQ(a.id, e.id);
        EXPECT_EQ(a.left, e.rect.left);
        EXPECT_EQ(a.top, e.rect.top);
        EXPECT_EQ(a.right, e.rect.right);
        EXPECT_EQ(a.bottom, e.rect.bottom);
        EXPECT_EQ(a.touchesBlocked, e.touchesBlocked);
        ASSERT_EQ(a.neighbours.size(), e.links.size());
        for (size_t k = 0; k < e.links.size(); ++k) {
            const auto& [id, side, strip] = e.links[k];
            EXPECT_EQ(a.neighbours[k]->id, id);
            EXPECT_EQ(a.links[k].side, side);
            EXPECT_EQ(a.links[k].strip.left, strip.left);
            EXPECT_EQ(a.links[k].strip.top, strip.top);
            EXPECT_EQ(a.links[k].strip.right, strip.right);
            EXPECT_EQ(a.links[k].strip.bottom, strip.bottom);
        }
    }
}

TEST(RouteFinder, OpenFourByThreeGivesUpItsLastColumnAndMergesIt) {
    RouteFinder finder;
    routeFinderFromRows(finder, {"....", "....", "...."});
    // The open 4 by 3 map is cut into columns 0 to 2 and column 3. Each side's strip is its own
    // column next to the other side, and neither area touches a blocked cell.
    expectRouteAreas(finder, {{0, {0, 0, 3, 3}, false, {{1, 3, {2, 0, 3, 3}}}},
                              {1, {3, 0, 4, 3}, false, {{0, 1, {3, 0, 4, 3}}}}});
    // Merging keeps the cut ids.
    for (int32_t row = 0; row < 3; ++row) {
        EXPECT_EQ(finder.cellAreaId(0, row), 0);
        // Column 3 keeps one cut id per row (1, 2 and 3 for rows 0 to 2), yet areaAt resolves each
        // of them to the merged area 1.
        EXPECT_EQ(finder.cellAreaId(3, row), 1 + row);
        EXPECT_EQ(finder.areaAt(3, row), finder.areas()[1]);
    }
}

TEST(RouteFinder, FiveByThreeAroundOneBlockedCell) {
    RouteFinder finder;
    routeFinderFromRows(finder, {".....", "..#..", "....."});
    // The block at column 2, row 1 leaves four areas: columns 0 and 1 over rows 0 and 1, the
    // single cell above the block, columns 3 and 4 over rows 0 and 1, and the whole bottom row.
    // Each of the four touches the blocked cell.
    expectRouteAreas(finder, {{0, {0, 0, 2, 2}, true, {{1, 3, {1, 0, 2, 1}}, {3, 2, {0, 1, 2, 2}}}},
                              {1, {2, 0, 3, 1}, true, {{0, 1, {2, 0, 3, 1}}, {2, 3, {2, 0, 3, 1}}}},
                              {2, {3, 0, 5, 2}, true, {{1, 1, {3, 0, 4, 1}}, {3, 2, {3, 1, 5, 2}}}},
                              {3, {0, 2, 5, 3}, true, {{0, 0, {0, 2, 2, 3}}, {2, 0, {3, 2, 5, 3}}}}});
    // A blocked cell has no cut id and no area.
    EXPECT_EQ(finder.cellAreaId(2, 1), kNoneValue);
    EXPECT_EQ(finder.areaAt(2, 1), nullptr);
    // The bottom-right cell keeps its cut id of 7 although it lies in area 3, the bottom row.
    EXPECT_EQ(finder.cellAreaId(4, 2), 7);

    const RouteArea& left = *finder.areas()[0];
    const RouteArea& bottom = *finder.areas()[3];
    // Toward the right or below: the area's own last column or row; toward the left or above one
    // cell further in, here beyond the one-cell-thick bottom row.
    EXPECT_EQ(left.crossingCell(bottom, {0, 1}).x, 1);
    EXPECT_EQ(left.crossingCell(bottom, {0, 1}).y, 1);
    EXPECT_EQ(bottom.crossingCell(left, {0, 1}).x, 1);
    EXPECT_EQ(bottom.crossingCell(left, {0, 1}).y, 3);
}

TEST(RouteFinder, FiveByThreeRouteTakesTheCheaperChainBack) {
    // Both option values must give the same route and the same costs.
    for (const int32_t option : {0, 1}) {
        SCOPED_TRACE(option);
        RouteFinder finder;
        routeFinderFromRows(finder, {".....", "..#..", "....."});
        // The start (0, 1) lies in area 0 and the goal (4, 1) in area 2. A route could pass over
        // the block through area 1 or under it through area 3. The expected points follow the
        // chain through area 3 and end at the goal's own centre.
        const Route& route = finder.findRoute(option, true, routeCellCentre(0, 1), routeCellCentre(4, 1));
        // Left block to bottom row, bottom row to right block; (1,3) and (4,3) lie below the map.
        const std::vector<Point> expected{routeCellCentre(1, 1), routeCellCentre(1, 2), routeCellCentre(4, 2),
                                          routeCellCentre(4, 1)};
        ASSERT_EQ(route.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(route[i].x, expected[i].x) << i;
            EXPECT_EQ(route[i].y, expected[i].y) << i;
        }
        RouteArea& start = *finder.areas()[0];
        RouteArea& goal = *finder.areas()[2];
        // Running a direct search from the same start cell exposes the cost of each area. Area 3
        // is reached at 1.1, and the goal at 2.614, which equals 1.1 plus 1.514. An area the
        // search never reaches has an empty optional, so value() fails the test if any of these
        // went unreached.
        finder.searchAreas(start, goal, {0, 1}, option);
        EXPECT_NEAR(finder.searchedCost(*finder.areas()[1]).value(), 1.514, 0.001);
        EXPECT_NEAR(finder.searchedCost(*finder.areas()[3]).value(), 1.1, 0.001);
        EXPECT_NEAR(finder.searchedCost(goal).value(), 2.614, 0.001);
    }
}

TEST(RouteFinder, QuarterViewRoutesAreDisplayPoints) {
    // quotaView is global state that turns the stage's quarter view on. It is saved here and
    // restored at the end.
    const bool quarterBefore = quotaView;
    quotaView = true;
    GameStage stage;
    stage.setScales();
    // The stage is sized to the 5 by 3 map at 32 pixels per cell.
    stage.setSize(false, 5 * 32, 3 * 32);
    ASSERT_TRUE(stage.quarterView());
    RouteFinder finder;
    // With a stage set, findRoute takes display points and returns display points. The expected
    // route is therefore the same cells as in the earlier route test, mapped through mapToDisplay.
    finder.setStage(&stage);
    routeFinderFromRows(finder, {".....", "..#..", "....."});
    const auto shown = [&stage](int32_t column, int32_t row) {
        const Point centre = routeCellCentre(column, row);
        return stage.mapToDisplay(centre.x, centre.y);
    };
    const Route& route = finder.findRoute(0, true, shown(0, 1), shown(4, 1));
    const std::vector<Point> expected{shown(1, 1), shown(1, 2), shown(4, 2), shown(4, 1)};
    ASSERT_EQ(route.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(route[i].x, expected[i].x) << i;
        EXPECT_EQ(route[i].y, expected[i].y) << i;
    }
    // Points far off the field end at the nearest cells of the map.
    const Point far[] = {{INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MAX}};
    // Nothing is checked in this loop. Every pair of extreme corners, and each corner toward a
    // real cell under the other option, must simply return without failing.
    for (const Point& from : far) {
        for (const Point& to : far)
            finder.findRoute(0, false, from, to);
        finder.findRoute(1, true, from, shown(4, 1));
    }
    quotaView = quarterBefore;
}

TEST(RouteFinder, AreasTouchingAtACornerAreNotLinked) {
    RouteFinder finder;
    routeFinderFromRows(finder, {".#", "#."});
    // The two free cells meet only at a corner, so each is its own area with no links. The search
    // from one to the other returns an empty list, and the goal gets no cost.
    expectRouteAreas(finder, {{0, {0, 0, 1, 1}, true, {}}, {1, {1, 1, 2, 2}, true, {}}});
    EXPECT_TRUE(finder.searchAreas(*finder.areas()[0], *finder.areas()[1], {0, 0}, 0).empty());
    EXPECT_FALSE(finder.searchedCost(*finder.areas()[1]).has_value());
}

TEST(RouteFinder, CrossingCellsOfWideStripsFollowTheWalkClamped) {
    // Two areas side by side over ten rows: the strip is tall enough to follow the walk's row.
    RouteFinder finder;
    std::vector<std::string> rows(10, "...........");
    // Only column 10 of row 0 is blocked. This leaves cell (10, 5) in a different area from (0,
    // 5), on its right (side 3).
    rows[0][10] = '#';
    routeFinderFromRows(finder, rows);
    const RouteArea& a = *finder.areaAt(0, 5);
    const RouteArea& b = *finder.areaAt(10, 5);
    ASSERT_NE(&a, &b);
    const RouteLink* toB = a.linkTo(b);
    ASSERT_NE(toB, nullptr);
    EXPECT_EQ(toB->side, 3);
    const struct {
        int32_t fromRow;
        int32_t row;
    } cases[] = {{0, toB->strip.top + 2}, {5, 5}, {9, toB->strip.bottom - 3}};
    // The crossing cell lies on the strip's column. Its row is the walk's row held between
    // strip.top + 2 and strip.bottom - 3: row 5 stays 5, while rows 0 and 9 are pulled to those
    // two limits.
    for (const auto& c : cases) {
        const Point p = a.crossingCell(b, {0, c.fromRow});
        EXPECT_EQ(p.x, toB->strip.left) << c.fromRow;
        EXPECT_EQ(p.y, c.row) << c.fromRow;
    }
}

TEST(RouteFinder, StraightWalkLimits) {
    RouteFinder finder;
    std::vector<std::string> rows(48, std::string(48, '.'));
    // A 48 by 48 open map with only cell (3, 20) blocked. Points are (column, row) cells, and full
    // picks full resolution instead of half cells, where a cell index is halved.
    rows[20][3] = '#';
    routeFinderFromRows(finder, rows);
    const struct {
        Point from;
        Point to;
        bool full;
        bool straight;
    } cases[] = {
        {{0, 0}, {0, 0}, true, true},     {{0, 0}, {30, 30}, true, true},   {{0, 0}, {31, 31}, true, false},
        {{0, 0}, {40, 0}, true, false},   {{0, 0}, {30, 0}, true, true},    {{0, 0}, {0, 30}, true, true},
        {{3, 10}, {3, 25}, true, false},  {{0, 0}, {47, 47}, true, false},  {{0, 0}, {20, 20}, false, true},
        {{0, 0}, {22, 22}, false, false}, {{0, 0}, {30, 0}, false, false},  {{1, 1}, {21, 1}, false, true},
        {{6, 10}, {6, 30}, false, true},  {{2, 10}, {2, 30}, false, false},
    };
    // Traced from the cases at full resolution: a walk of 30 cells along an axis passes, while 31
    // or 40 cells fail, and the column-3 walk from row 10 to row 25 crosses the block. At half
    // resolution, 20 cells (10 half cells) pass and 22 fail. Column 6 halves to half column 3 and
    // misses the block; column 2 halves to 1 and meets it in half cell (1, 10).
    for (const auto& c : cases) {
        EXPECT_EQ(finder.canWalkStraight(c.from, c.to, c.full), c.straight)
            << c.from.x << "," << c.from.y << " -> " << c.to.x << "," << c.to.y << " full " << c.full;
    }
}

TEST(RouteFinder, AShortStraightWalkSkipsTheSearch) {
    // (15, 5) blocked: the start's area ends at column 14, so every goal below lies in another
    // area while the diagonal and the top row stay free.
    std::vector<std::string> rows(41, std::string(41, '.'));
    rows[5][15] = '#';
    const struct {
        Point goal;
        bool player;
        bool searched;
    } cases[] = {{{30, 30}, true, false},
                 {{31, 31}, true, true},
                 {{40, 0}, true, true},
                 {{20, 20}, false, false},
                 {{22, 22}, false, true}};
    for (const auto& c : cases) {
        RouteFinder finder;
        routeFinderFromRows(finder, rows);
        // Every goal is in a different area from the start, so findRoute would search unless it
        // can walk straight.
        ASSERT_NE(finder.areaAt(0, 0), finder.areaAt(c.goal.x, c.goal.y));
        const Route& route =
            finder.findRoute(0, c.player, routeCellCentre(0, 0), routeCellCentre(c.goal.x, c.goal.y));
        // A straight walk returns an empty route and caches nothing, while a search leaves exactly
        // one cached route. Players walk at full resolution, so (30, 30) is walked and (31, 31) or
        // (40, 0) is searched. Others walk to (20, 20) but search for (22, 22).
        EXPECT_EQ(finder.cachedRouteCount(), c.searched ? 1u : 0u) << c.goal.x << "," << c.goal.y;
        if (!c.searched) {
            EXPECT_TRUE(route.empty());
        }
    }
}

TEST(RouteFinder, TheIndexWalksStraightAtTheUnitsResolution) {
    // (0,0) to (30,30): 30 full steps, but 15 half steps, more than a computer unit may take.
    const struct {
        int player; // -1: no unit
        bool searched;
    } cases[] = {{1, false}, {0, true}, {-1, true}};
    for (const auto& c : cases) {
        NewGameModel model(4);
        model.resetAreas(41, 41);
        model.markBlocked(5, 15);
        // The model's own reset, mark and build calls set up the same map as the previous test,
        // and its finder is reachable as routes.
        model.buildAreaGraph();
        Unit unit;
        unit.playerControlled = c.player > 0 ? 1 : 0;
        // Only a player-controlled unit walks at full resolution and so skips the search. A
        // computer unit and a null unit both use half cells, where 15 steps exceed the limit, so
        // both search.
        model.findRoute(0, c.player < 0 ? nullptr : &unit, routeCellCentre(0, 0), routeCellCentre(30, 30));
        EXPECT_EQ(model.routes.cachedRouteCount(), c.searched ? 1u : 0u) << c.player;
        // isBlocked reads (column, row), matching the (row, column) mark at (5, 15).
        EXPECT_TRUE(model.isBlocked(15, 5));
    }
}

TEST(RouteFinder, TheSamePairOfRectanglesAnswersTheCachedRoute) {
    RouteFinder finder;
    routeFinderFromRows(finder, {".....", "..#..", "....."});
    const Route& first = finder.findRoute(0, true, routeCellCentre(0, 1), routeCellCentre(4, 1));
    // Other cells of the same two cut rectangles.
    const Route& second = finder.findRoute(0, true, routeCellCentre(0, 0), routeCellCentre(3, 1));
    // The second query starts in area 0 and ends in area 2 like the first. It returns a reference
    // to the same cached Route object, and the count stays at 1.
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(finder.cachedRouteCount(), 1u);
    EXPECT_FALSE(first.empty());
}

TEST(RouteFinder, BlockedStartAndGoalMoveToTheNearestAreaCellTowardEachOther) {
    RouteFinder finder;
    // A 3 by 3 block in the middle of a 5 by 5 map leaves a ring of free cells one cell wide.
    routeFinderFromRows(finder, {".....", ".###.", ".###.", ".###.", "....."});
    const struct {
        int32_t row;
        int32_t column;
        int32_t octant;
        Point cell;
    } cases[] = {{2, 2, 6, {4, 2}}, {2, 2, 2, {0, 2}},    {2, 2, 0, {2, 0}}, {2, 2, 4, {2, 4}},
                 {2, 2, 5, {4, 4}}, {-5, 100, 0, {4, 0}}, {0, 0, 3, {0, 0}}};
    for (const auto& c : cases) {
        // nearestAreaCell takes (row, column) but returns x as the column and y as the row. From
        // the centre (2, 2), octant 0 finds (2, 0) above, 2 finds (0, 2) on the left, 4 finds (2,
        // 4) below, 5 finds (4, 4) down and right, and 6 finds (4, 2) on the right. Row -5, column
        // 100 lands on the corner (4, 0), and the free cell (0, 0) answers itself.
        const std::optional<Point> cell = finder.nearestAreaCell(c.row, c.column, c.octant);
        ASSERT_TRUE(cell.has_value());
        EXPECT_EQ(cell->x, c.cell.x) << c.row << "," << c.column << " octant " << c.octant;
        EXPECT_EQ(cell->y, c.cell.y) << c.row << "," << c.column << " octant " << c.octant;
    }
}

TEST(RouteFinder, WithoutAGraphEveryRouteIsEmpty) {
    RouteFinder finder;
    // With no areas at all, a route is empty.
    EXPECT_TRUE(finder.findRoute(0, true, {0, 0}, {500, 500}).empty());
    finder.resetAreas(10, 10);
    finder.markBlocked(5, 5);
    // After the reset and marks but before buildAreaGraph there are no areas, so nothing is found
    // and nothing is cached.
    EXPECT_FALSE(finder.nearestAreaCell(0, 0, 0).has_value());
    EXPECT_TRUE(finder.findRoute(0, true, routeCellCentre(0, 0), routeCellCentre(9, 9)).empty());
    EXPECT_EQ(finder.cachedRouteCount(), 0u);
}

TEST(RouteFinder, BlockedMarksAtBothResolutions) {
    RouteFinder finder;
    finder.resetAreas(5, 3);
    // Cell (column 4, row 2) is marked; the other two marks name cells outside the 5 by 3 map.
    finder.markBlocked(2, 4);
    finder.markBlocked(-1, 0);
    finder.markBlocked(0, 5);
    // Half dimensions round up: 5 columns give 3 half columns, and 3 rows give 2 half rows.
    EXPECT_EQ(finder.halfWidth(), 3);
    EXPECT_EQ(finder.halfHeight(), 2);
    const struct {
        int32_t column;
        int32_t row;
        bool blocked;
    } cases[] = {{4, 2, true}, {3, 2, false}, {0, 0, false}, {-1, 0, true}, {5, 0, true}, {0, 3, true}};
    // Every out-of-map cell checked reads as blocked: column -1, column 5 and row 3.
    for (const auto& c : cases)
        EXPECT_EQ(finder.isBlocked(c.column, c.row), c.blocked) << c.column << "," << c.row;
    // The half cell (2, 1) holds the blocked cell: a half-resolution walk into it fails.
    EXPECT_FALSE(finder.canWalkStraight({0, 2}, {4, 2}, false));
    EXPECT_TRUE(finder.canWalkStraight({0, 0}, {4, 0}, false));
}

TEST(RouteFinder, FillingAddsAPointEverySixtyFourPixelsNearBlockedCells) {
    // A pocket at each end of a long corridor: the corridor's two border points lie far apart.
    RouteFinder finder;
    // Row 0 is free only at column 0, row 2 only at column 39, and row 1 is an open corridor,
    // giving three areas.
    routeFinderFromRows(finder,
                        {"." + std::string(39, '#'), std::string(40, '.'), std::string(39, '#') + "."});
    ASSERT_EQ(finder.areas().size(), 3u);
    // The points are (16, 16), (16, 80), 18 fill points, (1264, 48) and (1264, 80). Fill point k
    // lies k/19 of the way from (16, 80) to (1264, 48), rounded to the nearest pixel: k = 1 gives
    // (81.7, 78.3), so (82, 78), and k = 18 gives (1198.3, 49.7), so (1198, 50).
    const Route& route = finder.findRoute(0, true, routeCellCentre(0, 0), routeCellCentre(39, 2));
    // (16,80) to (1264,48) is 1248 pixels: 19 parts, 18 points between.
    ASSERT_EQ(route.size(), 22u);
    const struct {
        size_t index;
        Point point;
    } cases[] = {{0, {16, 16}},    {1, {16, 80}},    {2, {82, 78}},
                 {19, {1198, 50}}, {20, {1264, 48}}, {21, {1264, 80}}};
    for (const auto& c : cases) {
        EXPECT_EQ(route[c.index].x, c.point.x) << c.index;
        EXPECT_EQ(route[c.index].y, c.point.y) << c.index;
    }
}

// A checkerboard: every free cell is its own area, linked to none, so each query is a quick
// empty search that is cached under its own pair of cut ids.
TEST(RouteFinder, TheCacheKeepsAtMost8191RoutesAndMovesHitsOnlyBeyond8000) {
    RouteFinder finder;
    std::vector<std::string> rows(100, std::string(100, '.'));
    for (int32_t r = 0; r < 100; ++r) {
        for (int32_t c = 0; c < 100; ++c)
            rows[r][c] = (r + c) % 2 != 0 ? '#' : '.';
    }
    routeFinderFromRows(finder, rows);
    // Starts in the top rows, goals in the bottom rows: never a straight walk.
    std::vector<std::pair<Point, Point>> pairs;
    // Only free cells, where (r + c) is even, are used: starts step by 2 from column r % 2, and
    // goals sit on even columns of the even row 90. With 50 starts and 50 goals per start row,
    // rows 0 to 3 already yield the 8300 distinct pairs, of which 8192 are asked.
    for (int32_t sr = 0; sr < 10 && pairs.size() < 8300; ++sr) {
        for (int32_t sc = sr % 2; sc < 100 && pairs.size() < 8300; sc += 2) {
            for (int32_t gc = 0; gc < 100 && pairs.size() < 8300; gc += 2)
                pairs.push_back({{sc, sr}, {gc, 90}});
        }
    }
    const auto ask = [&finder](const std::pair<Point, Point>& p) {
        finder.findRoute(0, true, routeCellCentre(p.first.x, p.first.y),
                         routeCellCentre(p.second.x, p.second.y));
    };
    const auto cached = [&finder](const std::pair<Point, Point>& p) {
        // The cache is looked up by the cut ids of the two cells.
        return finder.hasCachedRoute(finder.cellAreaId(p.first.x, p.first.y),
                                     finder.cellAreaId(p.second.x, p.second.y));
    };
    const struct {
        size_t hitAfter; // the first pair is asked again after this many pairs
        bool firstKept;
    } cases[] = {{1, false}, {8001, true}};
    for (const auto& c : cases) {
        finder.resetAreas(100, 100);
        routeFinderFromRows(finder, rows);
        for (size_t i = 0; i < 8192; ++i) {
            ask(pairs[i]);
            // With hitAfter 1, pairs[0] is asked again while it is the only entry. With 8001, it
            // is asked again when 8001 entries are cached.
            if (i + 1 == c.hitAfter)
                ask(pairs[0]);
        }
        // 8192 distinct queries leave 8191 entries, so one was dropped. After the early hit,
        // pairs[0] is still the oldest and is dropped. After the hit past 8000, pairs[0] has moved
        // on, so pairs[1] is dropped instead. The newest, pairs[8191], is kept in both cases.
        EXPECT_EQ(finder.cachedRouteCount(), 8191u);
        EXPECT_EQ(cached(pairs[0]), c.firstKept) << c.hitAfter;
        EXPECT_EQ(cached(pairs[1]), !c.firstKept) << c.hitAfter;
        EXPECT_TRUE(cached(pairs[8191]));
    }
}

} // namespace
