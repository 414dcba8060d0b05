// The stage geometry: sizes, point conversions, cell outlines, the cell under a point, the cells
// in view, the overhang of a rectangle and the border point of a flight.
#include "battle/FieldData.h"
#include "battle/NewGameStage.h"
#include "gamedata/ContextSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// Sets the quarter-view flag for one test and puts it back.
class StageGeometryTest : public ::testing::Test {
  protected:
    // Puts back the global quarter-view flag that was read when the fixture was built, so one
    // test's view does not carry over into the next.
    void TearDown() override { quotaView = savedQuarter_; }
    void useQuarterView(bool on) { quotaView = on; }

    // A loaded map of columns x rows empty cells.
    void loadEmpty(NewGameStage& stage, int32_t columns, int32_t rows) {
        // The header holds the column and row counts in one byte each, so both must lie in 0..255,
        // and one 0xFF byte follows for each cell.
        std::vector<uint8_t> bytes{static_cast<uint8_t>(columns), static_cast<uint8_t>(rows)};
        bytes.insert(bytes.end(), size_t(columns) * size_t(rows), 0xFF);
        stage.loadMap(nullptr, nullptr, bytes, "geometry");
    }

  private:
    // This is read during construction, before any test body changes the flag.
    bool savedQuarter_ = quotaView;
};

TEST_F(StageGeometryTest, TheHalfDiagonalIsRoundedUp) {
    // A 32-pixel cell has a half-diagonal of about 22.6, which is rounded up to 23.
    EXPECT_EQ(kCellHalfDiagonal, 23);
}

TEST_F(StageGeometryTest, ASixtyCellMapInTheQuarterViewIsDrawnWiderThanHigh) {
    useQuarterView(true);
    NewGameStage stage;
    stage.setScales();
    // A 1920-pixel map is sixty 32-pixel cells on a side.
    stage.setSize(false, 1920, 1920);
    EXPECT_EQ(stage.displayRect.right, 4073);
    EXPECT_EQ(stage.displayRect.bottom, 2036);
    EXPECT_EQ(stage.mapCentre.x, 960);
    EXPECT_EQ(stage.displayCentre.x, 2036);
    EXPECT_EQ(stage.displayCentre.y, 1018);
    // The map's centre must land on the display centre.
    const Point centre = stage.mapToDisplay(960, 960);
    EXPECT_EQ(centre.x, 2036);
    EXPECT_EQ(centre.y, 1018);
    // The map's top-left corner is the leftmost point of the drawn diamond.
    const Point corner = stage.mapToDisplay(0, 0);
    EXPECT_NEAR(corner.x, 0, 1);
    EXPECT_NEAR(corner.y, 1018, 1);
}

// A display pixel covers more than a map pixel vertically, and each way rounds on its own.
TEST_F(StageGeometryTest, PointsComeBackFromTheDisplayWithinTwoPixels) {
    useQuarterView(true);
    NewGameStage stage;
    stage.setScales();
    stage.setSize(false, 640, 320);
    // These points are two map corners and three interior points.
    for (const Point p : {Point{0, 0}, Point{639, 0}, Point{17, 301}, Point{320, 160}, Point{500, 77}}) {
        const Point d = stage.displayToMap(stage.mapToDisplay(p.x, p.y).x, stage.mapToDisplay(p.x, p.y).y);
        EXPECT_LE(std::abs(d.x - p.x), 2) << p.x << "," << p.y;
        EXPECT_LE(std::abs(d.y - p.y), 2) << p.x << "," << p.y;
    }
}

TEST_F(StageGeometryTest, AFlatStageKeepsMapCoordinates) {
    // When setSize's first argument is true, the stage stays flat whatever the view flag says.
    for (const bool quarter : {false, true}) {
        useQuarterView(quarter);
        NewGameStage stage;
        stage.setScales();
        stage.setSize(true, 640, 480);
        EXPECT_EQ(stage.displayRect.right, 640);
        EXPECT_EQ(stage.mapToDisplay(13, 29).x, 13);
        EXPECT_EQ(stage.displayToMap(13, 29).y, 29);
        // groundPointAt also passes the coordinates through unchanged on a flat stage.
        EXPECT_EQ(stage.groundPointAt(13, 29, true).y, 29);
    }
}

TEST_F(StageGeometryTest, CellOutlinesInBothViews) {
    struct Case {
        bool quarter;
        Point top, left, bottom, right;
        int32_t key;
    };
    // Around (100, 100), the quarter view gives a diamond reaching 35 across and 17 down each way;
    // the flat view gives a square from 84 to 116.
    const Case cases[] = {
        {true, {100, 83}, {65, 100}, {100, 117}, {135, 100}, 84},
        {false, {116, 84}, {84, 84}, {84, 116}, {116, 116}, 85},
    };
    for (const Case& c : cases) {
        useQuarterView(c.quarter);
        NewGameStage stage;
        stage.setScales();
        stage.setSize(false, 320, 320);
        FieldData cell;
        stage.setCellOutline(cell, 100, 100);
        EXPECT_EQ(cell.cornerPoints[FieldData::kTopCorner].x, c.top.x);
        EXPECT_EQ(cell.cornerPoints[FieldData::kTopCorner].y, c.top.y);
        EXPECT_EQ(cell.cornerPoints[FieldData::kLeftCorner].x, c.left.x);
        EXPECT_EQ(cell.cornerPoints[FieldData::kLeftCorner].y, c.left.y);
        EXPECT_EQ(cell.cornerPoints[FieldData::kBottomCorner].x, c.bottom.x);
        EXPECT_EQ(cell.cornerPoints[FieldData::kBottomCorner].y, c.bottom.y);
        EXPECT_EQ(cell.cornerPoints[FieldData::kRightCorner].x, c.right.x);
        EXPECT_EQ(cell.cornerPoints[FieldData::kRightCorner].y, c.right.y);
        EXPECT_EQ(cell.drawKey, c.key);
    }
}

TEST_F(StageGeometryTest, ThePointBeyondTheRightEdgeFindsTheLastColumn) {
    useQuarterView(false);
    NewGameStage stage;
    loadEmpty(stage, 4, 3);
    // Out-of-map points clamp to the nearest column and row. An x of 5000 on a 4-column map gives
    // column 3, a y of 40 gives row 1 (40 / 32), and negative values give 0.
    EXPECT_EQ(stage.cellAt(5000, 40), &stage.cell(3, 1));
    EXPECT_EQ(stage.cellAt(-70, -3), &stage.cell(0, 0));
}

TEST_F(StageGeometryTest, TheFlatViewListsTheCoveredCellsRowByRow) {
    useQuarterView(false);
    NewGameStage stage;
    loadEmpty(stage, 10, 10);
    // With 32-pixel cells, x from 40 to 100 covers columns 1 to 3 and y from -20 to 33 covers rows
    // 0 and 1. The list runs row by row, with columns in order inside each row.
    const std::vector<FieldData*> cells = stage.visibleCells(Rect{40, -20, 100, 33});
    std::vector<FieldData*> expected;
    for (int32_t r = 0; r < 2; ++r)
        for (int32_t c = 1; c < 4; ++c)
            expected.push_back(&stage.cell(c, r));
    EXPECT_EQ(cells, expected);
    // A rectangle lying wholly off the map yields no cells.
    EXPECT_TRUE(stage.visibleCells(Rect{-90, -90, -10, -10}).empty());
}

// The view's floor: cells without a picture are left out, raised cells are drawn with the sprites.
TEST_F(StageGeometryTest, TheViewsFloorLeavesOutBareCellsAndPutsRaisedOnesApart) {
    useQuarterView(false);
    NewGameStage stage;
    loadEmpty(stage, 4, 1);
    // Cell 1 keeps no picture, so it must be left out.
    for (int32_t c : {0, 2, 3})
        stage.cell(c, 0).image = ImageUV{0, 0, 1, 1, 1, 1};
    stage.cell(2, 0).drawLate = true;
    FieldData stale;
    // Both vectors start with a stale entry, so the checks also prove that the call empties them
    // first.
    std::vector<Chara*> floor{&stale}, raised{&stale};
    BattleFloor& view = stage;
    // The call goes through the BattleFloor base.
    view.floorCellsInView(Rect{0, 0, 128, 32}, floor, raised);
    EXPECT_EQ(floor, (std::vector<Chara*>{&stage.cell(0, 0), &stage.cell(3, 0)}));
    EXPECT_EQ(raised, (std::vector<Chara*>{&stage.cell(2, 0)}));
    // A view wholly off the map empties both lists.
    view.floorCellsInView(Rect{-90, -90, -10, -10}, floor, raised);
    EXPECT_TRUE(floor.empty());
    EXPECT_TRUE(raised.empty());
}

TEST_F(StageGeometryTest, TheQuarterViewListsEachRowFromTheRight) {
    useQuarterView(true);
    NewGameStage stage;
    stage.setScales();
    loadEmpty(stage, 8, 8);
    const Point centre = stage.mapToDisplay(128, 128);
    // This is a 40 by 30 rectangle around the display point of map point (128, 128).
    const std::vector<FieldData*> cells =
        stage.visibleCells(Rect{centre.x - 20, centre.y - 15, centre.x + 20, centre.y + 15});
    // Radius 25 around map point (128, 128): columns and rows 3 up to but excluding 4.
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0], &stage.cell(3, 3));
    const std::vector<FieldData*> wide = stage.visibleCells(stage.displayRect);
    ASSERT_EQ(wide.size(), 64u);
    // Rows come first, and within row 0 the columns run from 7 down to 0, so the eighth entry is
    // column 0.
    EXPECT_EQ(wide[0], &stage.cell(7, 0));
    EXPECT_EQ(wide[7], &stage.cell(0, 0));
}

// A cell at the edge of the view brings in the cells its raised or sunken ground may cover.
TEST_F(StageGeometryTest, RaisedGroundAtTheEdgeBringsNeighboursIntoView) {
    useQuarterView(true);
    NewGameStage stage;
    stage.setScales();
    loadEmpty(stage, 8, 8);
    const Point centre = stage.mapToDisplay(128, 128);
    const Rect view{centre.x - 20, centre.y - 15, centre.x + 20, centre.y + 15};
    struct Case {
        int32_t altitude;
        std::vector<int32_t> columns; // of row 3, in the order listed
    };
    const Case cases[] = {{0, {3}},        {31, {3}},        {40, {3, 2}},
                          {64, {3, 2, 1}}, {-64, {3, 4, 5}}, {-200, {3, 4, 5, 6, 7}}};
    for (const Case& c : cases) {
        // Every case overwrites the same cell's altitude on the one stage.
        stage.cell(3, 3).altitude = c.altitude;
        std::vector<FieldData*> expected;
        for (const int32_t column : c.columns)
            expected.push_back(&stage.cell(column, 3));
        EXPECT_EQ(stage.visibleCells(view), expected) << c.altitude;
    }
}

TEST_F(StageGeometryTest, TheOverhangOfARectangle) {
    useQuarterView(false);
    NewGameStage stage;
    stage.setSize(false, 1000, 1000);
    struct Case {
        Rect rect;
        int32_t overhang;
    };
    const Case cases[] = {
        {{100, 100, 140, 180}, 0},  {{-10, 0, 10, 20}, 10},     {{990, 990, 1010, 1030}, 32},
        {{980, 100, 1000, 120}, 0}, {{980, 100, 1002, 120}, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stage.overhang(c.rect), c.overhang) << c.rect.left << "," << c.rect.top;
    // The right edge is exclusive, so x 999 is inside and 1000 is not. A margin of 10 excludes (5,
    // 5) but keeps (10, 989).
    EXPECT_TRUE(stage.containsDisplayPoint({999, 5}, 0));
    EXPECT_FALSE(stage.containsDisplayPoint({1000, 5}, 0));
    EXPECT_FALSE(stage.containsDisplayPoint({5, 5}, 10));
    EXPECT_TRUE(stage.containsDisplayPoint({10, 989}, 10));
}

TEST_F(StageGeometryTest, AFlightStraightFromTheCentreMeetsTheEdgeItHeadsFor) {
    useQuarterView(false);
    NewGameStage stage;
    loadEmpty(stage, 20, 15);
    struct Case {
        Point through;
        Point border;
    };
    // Vertical edges have no finite slope; a move straight up has none either.
    const Case cases[] = {
        {{100, 240}, {0, 240}},   {{320, 100}, {320, 0}}, {{600, 240}, {640, 240}},
        {{320, 400}, {320, 480}}, {{0, 0}, {0, 0}},       {{100, 300}, {0, 327}},
    };
    for (const Case& c : cases) {
        // The flights start at the centre of the 640 by 480 map. Through (100, 300) a flight goes
        // 220 left and 60 down; reaching x 0 takes 320 left, so it goes 60 * 320 / 220 = 87 down
        // and meets the edge at y 327.
        const Point p = stage.borderPoint({320, 240}, c.through);
        EXPECT_EQ(p.x, c.border.x) << c.through.x << "," << c.through.y;
        EXPECT_EQ(p.y, c.border.y) << c.through.x << "," << c.through.y;
    }
}

TEST_F(StageGeometryTest, InTheQuarterViewTheBorderPointLiesOnTheMapEdge) {
    useQuarterView(true);
    NewGameStage stage;
    stage.setScales();
    loadEmpty(stage, 20, 20);
    // The flights start from map point (300, 340) on a 640-pixel map of 20 cells.
    const Point from = stage.mapToDisplay(300, 340);
    for (const Point step :
         {Point{-50, 3}, Point{7, -40}, Point{60, 20}, Point{-9, 70}, Point{0, -30}, Point{0, 30}}) {
        const Point p = stage.borderPoint(from, {from.x + step.x, from.y + step.y});
        const Point m = stage.displayToMap(p.x, p.y);
        // This is the distance in map pixels to the nearest of the four map edges.
        const int32_t toEdge =
            std::min({std::abs(m.x), std::abs(m.y), std::abs(640 - m.x), std::abs(640 - m.y)});
        EXPECT_LE(toEdge, 2) << step.x << "," << step.y;
        // The point lies ahead of the flight, not behind it.
        EXPECT_GE(int64_t(p.x - from.x) * step.x + int64_t(p.y - from.y) * step.y, 0)
            << step.x << "," << step.y;
    }
}

} // namespace
