// The minimap: its size for a map in both views, the two conversions and their agreement with the
// field's projection, the mark slots, colours and labels, the view frame, the terrain, the click
// marker and the mouse.
#include "battle/MiniMapWnd.h"

#include "battle/Enemy.h"
#include "battle/GameStage.h"
#include "battle/NewGameModel.h"
#include "battle/NewGameStage.h"
#include "battle/Person.h"
#include "battle/Unit.h"
#include "engine/ui/FrameWndFixture.h"
#include "engine/ui/SharedFonts.h"
#include "flow/GameEvent.h"
#include "flow/GlobalWindows.h"
#include "flow/HelpWnd.h"
#include "gamedata/ContextSettings.h"
#include "gamedata/PowerData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// The view setting for the length of a test.
class MiniMapQuarterView {
  public:
    // Sets the global quotaView for the object's lifetime and puts the old value back on
    // destruction; copying is deleted so the old value is restored only once.
    explicit MiniMapQuarterView(bool on) : saved_(quotaView) { quotaView = on; }
    ~MiniMapQuarterView() { quotaView = saved_; }
    MiniMapQuarterView(const MiniMapQuarterView&) = delete;
    MiniMapQuarterView& operator=(const MiniMapQuarterView&) = delete;

  private:
    bool saved_;
};

// A unit that only carries what the minimap reads; its mark is owned here.
struct MiniMapTestUnit {
    // Only side, playerControlled and isGeneral are filled in, then the mark is bound to this unit
    // so the minimap can read those fields through it.
    MiniMapTestUnit(Person* side, bool player, bool general) {
        unit.side = side;
        unit.playerControlled = player ? 1 : 0;
        unit.isGeneral = general ? 1 : 0;
        mark.init(nullptr, &unit);
    }
    Unit unit;
    Dot mark;
};

class MiniMapWndTest : public wndtest::WndFixture {
  protected:
    void SetUp() override {
        WndFixture::SetUp();
        createSharedFonts();
        // The player is pointed at this battle and game window. inBattle and the two opposing
        // sides are what the press and colour tests vary.
        player.gameEvent = &battle;
        player.gameWindow = &game;
        battle.inBattle = true;
        battle.gameMode = 2;
        attacker.setSide(nullptr, 0, &defender);
        defender.setSide(nullptr, 1, &attacker);
        helpWnd.setup();
        helpWnd.reset(&game, &player);
        miniMapWnd.setup();
    }
    void TearDown() override {
        // Building with no game, player, rows or display leaves the window unattached, as the
        // unattached test shows, so no marks or sizes carry into the next test.
        miniMapWnd.close(false);
        miniMapWnd.build(nullptr, nullptr, 0, 0, Rect{});
        MiniMapWnd::releaseLabel();
        helpWnd.close(false);
        helpWnd.reset(nullptr, nullptr);
        static_cast<NewGameModel*>(game.model())->attachStage(false, nullptr);
        deleteSharedFonts();
        WndFixture::TearDown();
    }

    // The minimap of a map of that many cells, on a field laid out as the loader lays it out.
    void buildFor(int32_t rows, int32_t columns) {
        // The display rect also becomes the battle's view bounds, and the minimap is built from
        // that same rect.
        field.setScales();
        field.setSize(false, columns * kCellPixels, rows * kCellPixels);
        battle.viewBounds = field.displayRect;
        miniMapWnd.build(&game, &player, rows, columns, field.displayRect);
    }
    // The screen point of a content point.
    static Point miniMapScreen(Point content) {
        // Adds the window's position and the content view's offset to a content point to get its
        // screen point.
        return Point{miniMapWnd.rect.left + miniMapWnd.contentViewRect.left + content.x,
                     miniMapWnd.rect.top + miniMapWnd.contentViewRect.top + content.y};
    }
    // The three vertex positions of the mark triangle starting at slot; slots count vertices,
    // three per mark.
    static std::array<float, 6> triangle(int32_t slot) {
        const QuadVertex* v = miniMapWnd.dotVertices.data() + slot;
        return {v[0].x, v[0].y, v[1].x, v[1].y, v[2].x, v[2].y};
    }

    GameEvent battle;
    Enemy attacker{Person::kMainComputerKind};
    Enemy defender{Person::kSecondComputerKind};
    GameStage field;
};

struct MiniMapSizeCase {
    int32_t rows, columns;
    bool quarter;
    int32_t gridColumns, gridRows, width, height;
};

// Worked: in the flat view each grid cell is 2 px, so 130 cells give 260 and 65 give 130. The
// quarter view gives 276 by 138 for a square map and 218 by 109 for either 2-to-1 map. A 100 by
// 100 map still gets 130 cells.
TEST_F(MiniMapWndTest, TheLongSideHas130CellsAndTheContentFollowsTheView) {
    const std::vector<MiniMapSizeCase> cases = {
        {40, 40, true, 130, 130, 276, 138},  {20, 40, true, 130, 65, 218, 109}, {40, 20, true, 65, 130, 218, 109},
        {100, 100, true, 130, 130, 276, 138}, {40, 40, false, 130, 130, 260, 260}, {20, 40, false, 130, 65, 260, 130},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " x " << c.columns << (c.quarter ? " quarter" : " flat"));
        // Scoped to the loop body, so the setting reverts at the end of each case.
        MiniMapQuarterView view(c.quarter);
        buildFor(c.rows, c.columns);
        EXPECT_TRUE(miniMapWnd.attached);
        EXPECT_EQ(wndtest::box(miniMapWnd.gridRect), (std::array<int32_t, 4>{0, 0, c.gridColumns, c.gridRows}));
        EXPECT_EQ(wndtest::box(miniMapWnd.contentRect), (std::array<int32_t, 4>{0, 0, c.width, c.height}));
        // Closed, it already rests flush with the screen's bottom-right corner.
        EXPECT_FALSE(miniMapWnd.isOpen(false));
        EXPECT_EQ(wndtest::box(miniMapWnd.rect), (std::array<int32_t, 4>{screenWidth - c.width, screenHeight - c.height,
                                                                          screenWidth, screenHeight}));
        EXPECT_EQ(MiniMapWnd::screenPos.x, screenWidth - c.width);
        // The display scales are content size over display size; they turn display points into
        // content points.
        EXPECT_DOUBLE_EQ(miniMapWnd.displayScaleX, double(c.width) / rectWidth(field.displayRect));
        EXPECT_DOUBLE_EQ(miniMapWnd.displayScaleY, double(c.height) / rectHeight(field.displayRect));
    }
}

TEST_F(MiniMapWndTest, WithoutRowsColumnsOrDisplayItStaysUnattachedAndIgnoresMarks) {
    struct Case {
        const char* name;
        int32_t rows, columns;
        Rect display;
    };
    const std::vector<Case> cases = {
        {"no rows", 0, 40, Rect{0, 0, 100, 100}},
        {"no columns", 40, 0, Rect{0, 0, 100, 100}},
        {"an empty display", 40, 40, Rect{0, 0, 100, 0}},
    };
    MiniMapTestUnit soldier(&attacker, false, false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        buildFor(40, 40);
        // A mark placed while attached is dropped by the failed rebuild, as the dotCount of 0
        // shows.
        miniMapWnd.placeDot(&soldier.mark, 100, 100);
        miniMapWnd.build(&game, &player, c.rows, c.columns, c.display);
        EXPECT_FALSE(miniMapWnd.attached);
        EXPECT_EQ(miniMapWnd.dotCount(), 0);
        // Gives the mark a known position so it is clear that placeDot left it alone.
        soldier.mark.place(nullptr, 7, 7, 2, 2);
        miniMapWnd.placeDot(&soldier.mark, 100, 100);
        EXPECT_EQ(soldier.mark.left, 7);
        EXPECT_FALSE(miniMapWnd.hasDot(&soldier.mark));
        miniMapWnd.show();
        EXPECT_FALSE(miniMapWnd.isOpen(false));
    }
}

TEST_F(MiniMapWndTest, GridAndContentPointsConvertInBothViews) {
    struct Case {
        bool quarter;
        int32_t row, column;
        Point content;
    };
    // The quarter view turns the grid's corners into the diamond's tips: top-left to the left tip.
    const std::vector<Case> cases = {
        {true, 0, 0, {1, 69}},      {true, 0, 130, {138, 1}},  {true, 130, 130, {276, 69}},
        {true, 130, 0, {138, 138}}, {true, 65, 65, {138, 69}}, {false, 0, 0, {0, 0}},
        {false, 10, 30, {60, 20}},  {false, 129, 129, {258, 258}},
    };
    // Flat view: column 30 gives x 60 and row 10 gives y 20, at 2 px per cell; 129, 129 gives 258.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << ", " << c.column << (c.quarter ? " quarter" : " flat"));
        MiniMapQuarterView view(c.quarter);
        buildFor(40, 40);
        const Point p = miniMapWnd.gridToContent(c.row, c.column);
        EXPECT_EQ(p.x, c.content.x);
        EXPECT_EQ(p.y, c.content.y);
    }
    for (const bool quarter : {true, false}) {
        SCOPED_TRACE(quarter ? "quarter" : "flat");
        MiniMapQuarterView view(quarter);
        buildFor(20, 40);
        // The quarter view has about half a content pixel a cell vertically and its conversions cut
        // toward zero, so a cell's point comes back at most four cells away; flat, to the cell.
        int32_t worst = 0;
        for (int32_t r = 0; r < miniMapWnd.gridRect.bottom; ++r)
            for (int32_t c = 0; c < miniMapWnd.gridRect.right; ++c) {
                // Round trip from grid to content and back; worst keeps the largest deviation on
                // either axis over all cells.
                const Point p = miniMapWnd.gridToContent(r, c);
                const Point back = miniMapWnd.contentToGrid(p.x, p.y);
                worst = std::max({worst, std::abs(back.x - c), std::abs(back.y - r)});
            }
        EXPECT_LE(worst, quarter ? 4 : 0);
        // kOffContent lies off the map. Row 32, column 65 lies near the middle of the 65 by 130
        // grid of a 20 by 40 map.
        EXPECT_FALSE(miniMapWnd.isOnMap(Point{kOffContent, kOffContent}));
        EXPECT_TRUE(miniMapWnd.isOnMap(miniMapWnd.gridToContent(32, 65)));
    }
}

TEST_F(MiniMapWndTest, AUnitsMarkLandsOnTheTerrainOfItsCell) {
    // Map points of a 40 x 20 map: the middle, near each corner and off centre.
    const std::vector<Point> points = {{640, 320}, {40, 40}, {1240, 40}, {1240, 600}, {40, 600}, {900, 150}};
    MiniMapTestUnit soldier(&attacker, false, false);
    for (const bool quarter : {true, false}) {
        MiniMapQuarterView view(quarter);
        buildFor(20, 40);
        for (const Point& m : points) {
            SCOPED_TRACE(testing::Message() << m.x << ", " << m.y << (quarter ? " quarter" : " flat"));
            const Point d = field.mapToDisplay(m.x, m.y);
            miniMapWnd.placeDot(&soldier.mark, d.x, d.y);
            // Grid cells per map pixel over a 1280 px map width. Worked: point 640, 320 gives
            // column 640 × 130 / 1280 = 65 and row 320 × 130 / 1280 = 32.5, cut to 32.
            const double cells = double(MiniMapWnd::kGridCells) / 1280.0;
            const Point terrain = miniMapWnd.gridToContent(static_cast<int32_t>(m.y * cells), static_cast<int32_t>(m.x * cells));
            // The mark's left and top plus 1 are taken as its centre, which must lie within 3
            // content px of its cell's terrain point.
            const int32_t cx = soldier.mark.left + 1, cy = soldier.mark.top + 1;
            EXPECT_LE(std::abs(cx - terrain.x), 3);
            EXPECT_LE(std::abs(cy - terrain.y), 3);
        }
    }
}

// Slots are vertex offsets, three per mark: a at 0, b at 3 and c at 6 before a removal. Removing a
// mark moves the last mark's triangle into the hole and shortens the list.
TEST_F(MiniMapWndTest, RemovingAMarkMovesTheLastSlotIntoTheHole) {
    buildFor(40, 40);
    std::vector<std::unique_ptr<MiniMapTestUnit>> units;
    for (int32_t i = 0; i < 3; ++i)
        units.push_back(std::make_unique<MiniMapTestUnit>(&attacker, false, false));
    Dot* a = &units[0]->mark;
    Dot* b = &units[1]->mark;
    Dot* c = &units[2]->mark;
    struct Case {
        const char* name;
        Dot* removed;
        std::vector<std::pair<Dot*, int32_t>> slots;
    };
    const std::vector<Case> cases = {
        {"the last only shortens the list", c, {{a, 0}, {b, 3}}},
        {"the first takes the last", a, {{c, 0}, {b, 3}}},
        {"the middle takes the last", b, {{a, 0}, {c, 3}}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        miniMapWnd.clearDots();
        int32_t x = 1000;
        // x grows by 200 per mark, so a, b and c sit at 1200, 1400 and 1600 and get distinct
        // triangles.
        for (Dot* mark : {a, b, c})
            miniMapWnd.placeDot(mark, x += 200, 600);
        // c's triangle before the removal, compared afterwards to show it moved without changing.
        const auto moved = triangle(miniMapWnd.dotSlot(c));
        miniMapWnd.removeDot(k.removed);
        EXPECT_EQ(miniMapWnd.dotCount(), 2);
        EXPECT_FALSE(miniMapWnd.hasDot(k.removed));
        for (const auto& [mark, slot] : k.slots)
            EXPECT_EQ(miniMapWnd.dotSlot(mark), slot);
        if (k.removed != c) {
            EXPECT_EQ(triangle(miniMapWnd.dotSlot(c)), moved);
        }
        // A mark without a slot changes nothing.
        miniMapWnd.removeDot(k.removed);
        EXPECT_EQ(miniMapWnd.dotCount(), 2);
        for (const auto& [mark, slot] : k.slots)
            EXPECT_EQ(miniMapWnd.dotSlot(mark), slot);
        // The moved mark is then updated in its new slot.
        miniMapWnd.placeDot(c, 2000, 900);
        // placeDot on a mark already in the table rewrites its triangle. When c was the one
        // removed, it is added again, giving 3.
        EXPECT_NE(triangle(miniMapWnd.dotSlot(c)), moved);
        EXPECT_EQ(miniMapWnd.dotCount(), k.removed == c ? 3 : 2);
    }
}

// With 2100 marks the last one sits at slot 3 × 2099 = 6297; removing the first moves it to 0.
TEST_F(MiniMapWndTest, TheTableGrowsPastTwoThousandMarks) {
    buildFor(40, 40);
    std::vector<std::unique_ptr<MiniMapTestUnit>> units;
    for (int32_t i = 0; i < 2100; ++i) {
        units.push_back(std::make_unique<MiniMapTestUnit>(&defender, false, false));
        miniMapWnd.placeDot(&units.back()->mark, 100 + i, 600);
    }
    EXPECT_EQ(miniMapWnd.dotCount(), 2100);
    EXPECT_EQ(miniMapWnd.dotSlot(&units.back()->mark), 3 * 2099);
    miniMapWnd.removeDot(&units.front()->mark);
    EXPECT_EQ(miniMapWnd.dotSlot(&units.back()->mark), 0);
}

// The own general's label reads "General", spelt right: the words above the leader lines are the
// font's own drawing of it.
TEST_F(MiniMapWndTest, TheOwnGeneralsLabelIsSpeltRight) {
    // The shared size-16 font draws the reference text.
    const plat::Font* font = sharedFont(16, false);
    ASSERT_NE(font, nullptr);
    plat::Bitmap labels(MiniMapWnd::kLabelWidth, MiniMapWnd::kLabelHeight);
    MiniMapWnd::drawLabels(labels);
    plat::Bitmap spelt(MiniMapWnd::kLabelWidth, MiniMapWnd::kLabelHeight);
    plat::fillRect(spelt, Rect{0, 0, MiniMapWnd::kLabelWidth, MiniMapWnd::kLabelHeight}, plat::kTextKeyColour);
    // The reference is "General" in cyan at 0, 8 on a bitmap filled with the key colour.
    font->draw(spelt, 0, 8, "General", plat::rgb(0, 255, 255));
    int32_t inked = 0, differing = 0;
    // Above the leader line at y 32, left of the enemy's label at x 80.
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 80; ++x) {
            inked += (spelt.pixel(x, y) & 0xFFFFFF) != plat::kTextKeyColour;
            differing += labels.pixel(x, y) != spelt.pixel(x, y);
        }
    // More than 50 inked pixels shows the font really drew text, so having no differing pixel is a
    // real match and not two blank areas.
    EXPECT_GT(inked, 50);
    EXPECT_EQ(differing, 0);
}

// Ordinary units get a triangle in their side's colour. Generals get no dot and place a leader
// label instead: quad 0 for the defenders' general, quad 1 for the attackers'.
TEST_F(MiniMapWndTest, MarksAreTrianglesInTheSideColoursAndGeneralsGetLabels) {
    buildFor(40, 40);
    struct Case {
        const char* name;
        Person* side;
        bool player, general;
        uint32_t colour; // 0: a label instead
        int32_t labelQuad;
    };
    const std::vector<Case> cases = {
        {"the player's unit", &defender, true, false, 0xFFC8FFFF, -1},
        {"a defender", &defender, false, false, 0xFFC8C8FF, -1},
        {"an attacker", &attacker, false, false, 0xFFFFC8C8, -1},
        {"the defenders' general", &defender, false, true, 0, 0},
        {"the attackers' general", &attacker, false, true, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        miniMapWnd.clearDots();
        MiniMapTestUnit u(c.side, c.player, c.general);
        miniMapWnd.placeDot(&u.mark, 1000, 500);
        const Point o = MiniMapWnd::screenPos;
        // The unit's screen point is the window position plus the mark's corner plus 1.
        const float x = static_cast<float>(o.x + u.mark.left + 1), y = static_cast<float>(o.y + u.mark.top + 1);
        if (c.colour == 0) {
            EXPECT_FALSE(miniMapWnd.hasDot(&u.mark));
            const QuadVertex* q = miniMapWnd.labelQuads.data() + 4 * c.labelQuad;
            // The leader line ends at the unit: the first label's bottom-right, the second's bottom-left.
            const float tipX = c.labelQuad == 0 ? q[3].x : q[2].x;
            EXPECT_FLOAT_EQ(tipX + 0.5f, x);
            EXPECT_FLOAT_EQ(q[3].y + 0.5f, y);
            // The label quad is 64 wide.
            EXPECT_FLOAT_EQ(q[3].x - q[0].x, 64.0f);
            miniMapWnd.removeDot(&u.mark);
            // Removing the general's mark leaves its label quad where it was.
            EXPECT_FLOAT_EQ(q[3].y + 0.5f, y);
            continue;
        }
        ASSERT_TRUE(miniMapWnd.hasDot(&u.mark));
        const QuadVertex* v = miniMapWnd.dotVertices.data();
        // The apex lies 2 above the point and the base 2 below, 4 wide.
        EXPECT_EQ(triangle(0), (std::array<float, 6>{x, y - 2, x - 2, y + 2, x + 2, y + 2}));
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(v[i].colour, c.colour);
    }
}

TEST_F(MiniMapWndTest, TheViewFrameFollowsTheMarkerAndVanishesWithIt) {
    buildFor(40, 40);
    player.viewMarker.setUp(&game, 30, 20);
    miniMapWnd.placeDot(&player.viewMarker, 1000, 500);
    const Point o = MiniMapWnd::screenPos;
    const float l = static_cast<float>(o.x + player.viewMarker.left), t = static_cast<float>(o.y + player.viewMarker.top);
    EXPECT_EQ(player.viewMarker.right - player.viewMarker.left, 30);
    // The view marker takes no dot slot.
    EXPECT_EQ(miniMapWnd.dotCount(), 0);
    // Two closed outlines of five vertices each: the marker's box, then a box one pixel outside
    // it.
    const std::array<std::array<float, 2>, 10> expected = {{{l, t},
                                                            {l, t + 20},
                                                            {l + 30, t + 20},
                                                            {l + 30, t},
                                                            {l, t},
                                                            {l - 1, t - 1},
                                                            {l - 1, t + 21},
                                                            {l + 31, t + 21},
                                                            {l + 31, t - 1},
                                                            {l - 1, t - 1}}};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(miniMapWnd.viewFrame[i].x, expected[i][0]) << i;
        EXPECT_EQ(miniMapWnd.viewFrame[i].y, expected[i][1]) << i;
        EXPECT_EQ(miniMapWnd.viewFrame[i].colour, MiniMapWnd::kViewFrameColour) << i;
    }
    // Removing the marker blanks the frame by zeroing every colour; placing it again brings the
    // frame back.
    miniMapWnd.removeDot(&player.viewMarker);
    for (const QuadVertex& v : miniMapWnd.viewFrame)
        EXPECT_EQ(v.colour, 0u);
    miniMapWnd.placeDot(&player.viewMarker, 1000, 500);
    EXPECT_EQ(miniMapWnd.viewFrame[0].x, l);
    EXPECT_EQ(miniMapWnd.viewFrame[9].colour, MiniMapWnd::kViewFrameColour);
}

TEST_F(MiniMapWndTest, ShowPaintsTheTerrainAndOpensAtTheCorner) {
    NewGameStage stage;
    static_cast<NewGameModel*>(game.model())->attachStage(false, &stage);
    buildFor(40, 40);
    stage.minimapColumns = MiniMapWnd::kGridCells;
    // Every cell has no colour except one grass cell at row 40, column 90.
    stage.minimapGrid.assign(size_t(MiniMapWnd::kGridCells) * MiniMapWnd::kGridCells, NewGameStage::kNoColour);
    const int32_t grass = static_cast<int32_t>(makeColorRef(10, 200, 30));
    stage.minimapGrid[size_t(40) * MiniMapWnd::kGridCells + 90] = grass;
    miniMapWnd.show();
    EXPECT_TRUE(miniMapWnd.isOpen(false));
    // show opens the window, puts it in the view and lists it once, flush with the screen's
    // bottom-right corner.
    EXPECT_TRUE(inView(&miniMapWnd));
    EXPECT_EQ(listed(&miniMapWnd), 1);
    EXPECT_EQ(miniMapWnd.rect.right, screenWidth);
    EXPECT_EQ(miniMapWnd.rect.bottom, screenHeight);
    const Point p = miniMapWnd.gridToContent(40, 90);
    const plat::Bitmap& b = miniMapWnd.contentDC.bitmap;
    int32_t painted = 0, keyed = 0;
    for (int32_t y = 0; y < miniMapWnd.contentRect.bottom; ++y)
        for (int32_t x = 0; x < miniMapWnd.contentRect.right; ++x) {
            const uint32_t px = b.pixel(x, y) & 0xFFFFFF;
            painted += px == plat::rgb(10, 200, 30);
            keyed += px == plat::kTextKeyColour;
        }
    // The grass cell covers 2 by 2 = 4 content pixels; the rest of the 276 by 138 content keeps
    // the key colour.
    EXPECT_EQ(painted, 4);
    EXPECT_EQ(b.pixel(p.x + 1, p.y + 1) & 0xFFFFFF, plat::rgb(10, 200, 30));
    EXPECT_EQ(keyed, 276 * 138 - 4);
    // Shown again while open it stays and comes to the front.
    miniMapWnd.show();
    EXPECT_EQ(listed(&miniMapWnd), 1);
}

TEST_F(MiniMapWndTest, TheClickMarkerShrinksForNineFrames) {
    buildFor(40, 40);
    // Countdown 10 at content point 100, 50; each drawCustom call lowers it by one.
    miniMapWnd.clickCountdown = 10;
    miniMapWnd.clickPoint = Point{100, 50};
    std::vector<QuadVertex> buffer(kSharedVertexCount);
    const Point o = MiniMapWnd::screenPos;
    for (int32_t frame = 1; frame <= 10; ++frame) {
        miniMapWnd.drawCustom(buffer, 0);
        const int32_t k = 10 - frame;
        EXPECT_EQ(miniMapWnd.clickCountdown, k);
        // Window quad, no dots, then the triangle.
        const QuadVertex* tri = buffer.data() + 4;
        EXPECT_EQ(tri[0].x, static_cast<float>(o.x + 100));
        EXPECT_EQ(tri[0].y, static_cast<float>(o.y + 50));
        // The tip sits on the click point with the base 2k above it and 2k wide, k being the
        // countdown left; at frame 10 the triangle has shrunk to a point.
        EXPECT_EQ(tri[2].x - tri[1].x, static_cast<float>(2 * k));
        EXPECT_EQ(tri[0].y - tri[1].y, static_cast<float>(2 * k));
    }
    // A buffer nearly full leaves the dots out but keeps the fixed parts.
    MiniMapTestUnit soldier(&attacker, false, false);
    miniMapWnd.placeDot(&soldier.mark, 500, 500);
    // Started exactly kFixedVertices from the end, there is room only for the fixed parts; the
    // vertex 4 places after that start is red, not the attacker's mark colour.
    miniMapWnd.drawCustom(buffer, kSharedVertexCount - MiniMapWnd::kFixedVertices);
    EXPECT_EQ(buffer[kSharedVertexCount - MiniMapWnd::kFixedVertices + 4].colour, 0xFFFF0000u);
}

TEST_F(MiniMapWndTest, ALeftClickCentresTheViewAndADragMovesIt) {
    buildFor(40, 40);
    miniMapWnd.show();
    const Rect d = field.displayRect;
    // The view marker as the player sizes it; the view starts in the field's middle.
    player.viewMarker.setUp(&game, static_cast<int32_t>(screenWidth * miniMapWnd.displayScaleX + 1),
                            static_cast<int32_t>(screenHeight * miniMapWnd.displayScaleY + 1));
    player.jumpToCentre(d.right / 2, d.bottom / 2);
    miniMapWnd.placeDot(&player.viewMarker, game.rect().left + screenWidth / 2, game.rect().top + screenHeight / 2);

    // Outside the frame: the view is centred on the point.
    const Point target = miniMapWnd.gridToContent(65, 5);
    const Point s = miniMapScreen(target);
    EXPECT_EQ(miniMapWnd.mouseDown(true, s.x, s.y), kMouseCapture);
    const int32_t centreX = game.rect().left + screenWidth / 2, centreY = game.rect().top + screenHeight / 2;
    // The view's centre, scaled to content, lands within one content pixel of the clicked point,
    // and no drag starts.
    EXPECT_NEAR(centreX * miniMapWnd.displayScaleX, target.x, 1.0);
    EXPECT_NEAR(centreY * miniMapWnd.displayScaleY, target.y, 1.0);
    EXPECT_EQ(miniMapWnd.dragOffsetX, kNoneValue);
    miniMapWnd.mouseUp(s.x, s.y);

    // Inside the frame: grabbed off its centre, the view follows the pointer.
    miniMapWnd.placeDot(&player.viewMarker, centreX, centreY);
    const Rect frame{player.viewMarker.left, player.viewMarker.top, player.viewMarker.right, player.viewMarker.bottom};
    // The grab point is 3 right of and 2 below the frame's corner, away from its centre.
    const Point grab = miniMapScreen(Point{frame.left + 3, frame.top + 2});
    const int32_t before = game.rect().left;
    EXPECT_EQ(miniMapWnd.mouseDown(true, grab.x, grab.y), kMouseCapture);
    EXPECT_NE(miniMapWnd.dragOffsetX, kNoneValue);
    // The grab alone moves the view by at most about one content pixel's worth of map.
    EXPECT_NEAR(game.rect().left, before, 1.0 / miniMapWnd.displayScaleX + 1);
    EXPECT_EQ(miniMapWnd.mouseDown(true, grab.x + 10, grab.y), kMouseCapture);
    // Moving the pointer 10 screen px moves the view about 10 / displayScaleX map px.
    EXPECT_NEAR(game.rect().left - before, 10 / miniMapWnd.displayScaleX, 1.0 / miniMapWnd.displayScaleX + 1);
    // The release answers kMouseIgnored and ends the drag.
    EXPECT_EQ(miniMapWnd.onRelease(grab.x, grab.y), kMouseIgnored);
    EXPECT_EQ(miniMapWnd.dragOffsetX, kNoneValue);
}

TEST_F(MiniMapWndTest, PressesOffTheMapOutsideABattleOrWhileWatching) {
    buildFor(40, 40);
    miniMapWnd.show();
    const Point onMap = miniMapScreen(miniMapWnd.gridToContent(65, 65));
    // The content's top-left corner lies outside the diamond.
    const Point offMap = miniMapScreen(Point{2, 2});
    struct Case {
        const char* name;
        bool inBattle;
        bool hasSide;
        bool left;
        Point at;
        int32_t answer;
    };
    // Off the map the press is ignored. Outside a battle, or with no side, it is handled. A right
    // press with a side but no selection is paged. None of these starts the click marker or moves
    // the view.
    const std::vector<Case> cases = {
        {"off the map", true, true, true, offMap, kMouseIgnored},
        {"no battle", false, true, true, onMap, kMouseHandled},
        {"a right click while watching", true, false, false, onMap, kMouseHandled},
        {"a right click without a selection", true, true, false, onMap, kMousePaged},
    };
    PowerData power;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        battle.inBattle = c.inBattle;
        player.sidePower = c.hasSide ? &power : nullptr;
        const Rect view = game.rect();
        EXPECT_EQ(miniMapWnd.onPress(c.left, c.at.x, c.at.y), c.answer);
        EXPECT_EQ(miniMapWnd.clickCountdown, 0);
        EXPECT_EQ(wndtest::box(game.rect()), wndtest::box(view));
    }
    // Cleared so later tests do not see a pointer to this local PowerData.
    player.sidePower = nullptr;
}

TEST_F(MiniMapWndTest, HoveringTheMapShowsTheHelpOnce) {
    buildFor(40, 40);
    miniMapWnd.show();
    const Point onMap = miniMapScreen(miniMapWnd.gridToContent(65, 65));
    const Point offMap = miniMapScreen(Point{2, 2});
    // While the player neither attacks nor defends, hovering the map is handled but opens no help.
    battle.playerAttacks = false;
    battle.playerDefends = false;
    EXPECT_EQ(miniMapWnd.onHover(onMap.x, onMap.y), kMouseHandled);
    EXPECT_FALSE(helpWnd.isOpen(false));

    battle.playerDefends = true;
    EXPECT_EQ(miniMapWnd.onHover(onMap.x, onMap.y), kMouseHandled);
    EXPECT_TRUE(helpWnd.isOpen(false));
    // helpShown holds 0 while the help is up; moving off the map answers kMouseIgnored and sets it
    // back to kNoneValue.
    EXPECT_EQ(miniMapWnd.helpShown, 0);
    EXPECT_EQ(miniMapWnd.onHover(offMap.x, offMap.y), kMouseIgnored);
    EXPECT_EQ(miniMapWnd.helpShown, kNoneValue);
    EXPECT_EQ(miniMapWnd.onHover(onMap.x, onMap.y), kMouseHandled);
    // The first leave after a hover answers kMouseIgnored and resets helpShown; a second leave
    // answers kMouseHandled.
    EXPECT_EQ(miniMapWnd.onLeave(), kMouseIgnored);
    EXPECT_EQ(miniMapWnd.helpShown, kNoneValue);
    EXPECT_EQ(miniMapWnd.onLeave(), kMouseHandled);
}

} // namespace
