// The all-units life panel on a hand-built side: the bar pictures, the rows taken from the troops,
// the clicks and right sweeps over bars and faces, the selection frames, the frame's vertices and
// the skip when the shared buffer is nearly full, the help on hover and the restore after a message.
#include "battle/LifeWnd.h"

#include "battle/FlatField.h"
#include "battle/Troop.h"
#include "battle/Unit.h"
#include "engine/Device.h"
#include "engine/ImageAtlas.h"
#include "engine/ui/FrameWndFixture.h"
#include "engine/ui/SharedFonts.h"
#include "flow/GameEvent.h"
#include "flow/HelpWnd.h"
#include "flow/Player.h"
#include "gamedata/ContextSettings.h"
#include "gamedata/GameData.h"
#include "gamedata/UnitData.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// Picture n of the fixture atlas lies at u = n, v = 100 + n, a quarter wide and high.
ImageUV lifeFixtureUV(int32_t n) {
    // Distinct u and v per picture let a test tell from a bar's vertices which picture was chosen.
    const float u = static_cast<float>(n), v = 100.0f + static_cast<float>(n);
    return ImageUV{u, v, u + 0.25f, v + 0.25f, 0.25f, 0.25f};
}

// Maps a picture index to the atlas name the panel looks up. The dead and left pictures have names
// of their own; every other index gives t_hp followed by the number.
std::string lifePictureName(int32_t n) {
    if (n == AllLifeWnd::kDeadPicture)
        return "t_hpD";
    if (n == AllLifeWnd::kLeftPicture)
        return "t_hpL";
    return "t_hp" + std::to_string(n);
}

// Shape of one troop for lifeTroops. The rows test shows that only troops that are player-led, not
// map-placed and not empty get a row.
struct LifeTroopShape {
    int32_t members;
    bool playerLed = true;
    bool mapPlaced = false;
};

class AllLifeWndTest : public wndtest::WndFixture {
  protected:
    void SetUp() override {
        WndFixture::SetUp();
        createSharedFonts();
        // The atlas tables are shared, so they are saved here and put back in TearDown after the
        // fixture pictures overwrite them.
        savedUVs_ = imageUVs;
        savedRects_ = imageRects;
        for (int32_t n = 0; n < AllLifeWnd::kPictureCount; ++n)
            imageUVs[lifePictureName(n)] = lifeFixtureUV(n);
        // Only t_hp0 gets a rect; its 8 by 20 size is the bar size the rows test reads back from
        // the vertices.
        imageRects["t_hp0"] = Rect{0, 0, 8, 20};
        player.setSide(nullptr, 0, nullptr);
        // The panel reaches the units on lifeField's stage through the player.
        player.fieldStage = &lifeField.stage;
        helpWnd.setup();
        helpWnd.reset(&game, &player);
        allLifeWnd.setup();
        allLifeWnd.reset(&game, &player);
    }
    // The panel and the help are detached before the units they point at are released; the shared
    // tables and fonts are restored last.
    void TearDown() override {
        allLifeWnd.release();
        allLifeWnd.reset(nullptr, nullptr);
        allLifeWnd.attached = false;
        helpWnd.close(false);
        helpWnd.reset(nullptr, nullptr);
        player.releaseUnits();
        imageUVs = savedUVs_;
        imageRects = savedRects_;
        deleteSharedFonts();
        WndFixture::TearDown();
    }

    // A unit of the player's side at full health unless told otherwise, named for the checks.
    Unit* lifeUnit(const std::string& label, int32_t hp = 100, bool playerControlled = true) {
        // Each unit gets a 16 by 16 box at 100,100 and a maximum of 100. Its label is kept so
        // lifeSelection can print the selection by name.
        Unit* u = lifeField.addUnit<Unit>(player, 8);
        // A person read from a scenario always knows its game data; the row reads the leader's face.
        u->record->gameData = &lifeData;
        u->playerControlled = playerControlled ? 1 : 0;
        u->left = 100;
        u->right = 116;
        u->top = 100;
        u->bottom = 116;
        u->hp = hp;
        u->maxHp = 100;
        labels_[u] = label;
        return u;
    }
    // Troop k's members are labelled "k.j".
    std::vector<Troop*> lifeTroops(const std::vector<LifeTroopShape>& shapes) {
        std::vector<Troop*> made;
        for (size_t k = 0; k < shapes.size(); ++k) {
            // Members are added in order, so member j of troop k is labelled "k.j" and sits in bar
            // j of that troop's row.
            auto* t = new Troop(nullptr, &player);
            for (int32_t j = 0; j < shapes[k].members; ++j)
                t->addUnit(lifeUnit(std::to_string(k) + "." + std::to_string(j), 100, shapes[k].playerLed));
            t->mapPlaced = shapes[k].mapPlaced ? 1 : 0;
            made.push_back(t);
        }
        return made;
    }
    void openLifePanel() {
        allLifeWnd.buildRows();
        allLifeWnd.show();
    }
    // Centre of bar cell (row, member) in screen coordinates: bar cells start 32 px into the
    // content and are 12 wide and 24 high, so +6 and +12 land in the middle.
    static Point lifeBarPoint(int32_t row, int32_t member) {
        return Point{allLifeWnd.rect.left + allLifeWnd.contentViewRect.left + 32 + 12 * member + 6,
                     allLifeWnd.rect.top + allLifeWnd.contentViewRect.top + 24 * row + 12};
    }
    // Centre of the 24 by 24 face cell at the start of the row.
    static Point lifeFacePoint(int32_t row) {
        return Point{allLifeWnd.rect.left + allLifeWnd.contentViewRect.left + 12,
                     allLifeWnd.rect.top + allLifeWnd.contentViewRect.top + 24 * row + 12};
    }
    // Labels of the selected units in selection order, separated by single spaces; empty when
    // nothing is selected.
    std::string lifeSelection() {
        std::string names;
        for (const Unit* u : player.unitSelectionTroop.members)
            names += (names.empty() ? "" : " ") + labels_[u];
        return names;
    }

    GameData lifeData;
    battletest::FlatField lifeField{4096, 4096};

  private:
    std::map<const Unit*, std::string> labels_;
    std::map<std::string, ImageUV> savedUVs_;
    std::map<std::string, Rect> savedRects_;
};

// The expected steps follow hp / maxHp divided by 0.05, cut down and held within 0 to 20. Worked:
// 99 of 100 gives 19.8, so 19; 15 of 100 comes out just below 3 in doubles, so 2. A maximum of 0
// or below gives 0, and leaving beats dying.
TEST_F(AllLifeWndTest, BarsShowTheirPictureInFivePercentSteps) {
    const struct {
        const char* name;
        int32_t hp, maxHp;
        bool dead, left;
        int32_t picture;
    } cases[] = {
        {"full health", 100, 100, false, false, 20},
        {"15 of 100 is step 2: the ratio over 0.05 in doubles lies under 3", 15, 100, false, false, 2},
        {"30 of 100 is step 5 likewise", 30, 100, false, false, 5},
        {"a whole step", 20, 100, false, false, 4},
        {"just under a step rounds down", 99, 100, false, false, 19},
        {"0 hit points", 0, 100, false, false, 0},
        {"below 0", -40, 100, false, false, 0},
        {"above the maximum", 250, 100, false, false, 20},
        {"no maximum", 50, 0, false, false, 0},
        {"a negative maximum", 50, -10, false, false, 0},
        {"large values do not overflow", 2147483647, 2147483647, false, false, 20},
        {"dead", 50, 100, true, false, AllLifeWnd::kDeadPicture},
        {"escaped, though dead too", 50, 100, true, true, AllLifeWnd::kLeftPicture},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no units, so the single troop built here is the panel's only row.
        player.releaseUnits();
        Troop* t = lifeTroops({{1}}).front();
        Unit* u = t->members.front();
        u->hp = c.hp;
        u->maxHp = c.maxHp;
        u->dead = c.dead;
        u->leftField = c.left;
        EXPECT_EQ(AllLifeWnd::barPicture(*u), c.picture);
        allLifeWnd.buildRows();
        allLifeWnd.updateBars();
        const ImageUV uv = lifeFixtureUV(c.picture);
        // The first bar's six vertices carry the picture's top-left UV in vertex 0 and its
        // bottom-right UV in vertex 5.
        const QuadVertex* v = allLifeWnd.barVertices.data();
        EXPECT_EQ(v[0].u, uv.left);
        EXPECT_EQ(v[0].v, uv.top);
        EXPECT_EQ(v[5].u, uv.right);
        EXPECT_EQ(v[5].v, uv.bottom);
    }
}

// Worked: 0.4 × 128 = 51.2 lands on 51. After setup, both the configured alpha and the current
// alpha follow the setting.
TEST_F(AllLifeWndTest, TheSkinAlphaIs128TimesTheWindowAlpha) {
    const double saved = wndAlpha;
    for (const auto& [factor, alpha] : {std::pair{1.0, 128}, std::pair{0.5, 64}, std::pair{0.4, 51}}) {
        wndAlpha = factor;
        allLifeWnd.setup();
        EXPECT_EQ(allLifeWnd.configuredSkinAlpha, alpha) << factor;
        EXPECT_EQ(allLifeWnd.skinAlpha, alpha) << factor;
    }
    // The global is put back and setup run again so later tests see the usual alpha.
    wndAlpha = saved;
    allLifeWnd.setup();
}

// First case: of the five troops, only the 3-member troop and the last 2-member troop are own,
// giving rows of 3 and 2 bars. A troop of ten fills only the 8 cells of its row, and 22 own troops
// stop at 20 rows.
TEST_F(AllLifeWndTest, RowsComeFromTheOwnTroopsAtMostTwentyOfEight) {
    const struct {
        const char* name;
        std::vector<LifeTroopShape> troops;
        std::vector<int32_t> barsPerRow;
    } cases[] = {
        {"computer-led, map-placed and empty troops get no row",
         {{3}, {2, false}, {2, true, true}, {0}, {2}},
         {3, 2}},
        {"a troop of ten shows its first eight", {{10}, {1}}, {8, 1}},
        {"no own troop, no row", {{4, false}}, {}},
        {"22 troops show the first 20", std::vector<LifeTroopShape>(22, LifeTroopShape{1}),
         std::vector<int32_t>(20, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        player.releaseUnits();
        const std::vector<Troop*> troops = lifeTroops(c.troops);
        allLifeWnd.buildRows();
        const auto rows = static_cast<int32_t>(c.barsPerRow.size());
        ASSERT_EQ(allLifeWnd.rowCount, rows);
        // Each row is 24 high, and the panel sits against the screen's top-right corner.
        EXPECT_EQ(rectHeight(allLifeWnd.contentViewRect), 24 * rows);
        EXPECT_EQ(allLifeWnd.rect.right, screenWidth);
        EXPECT_EQ(allLifeWnd.rect.top, 0);
        int32_t bars = 0;
        // Row r belongs to the r-th own troop in creation order.
        std::vector<const Troop*> own;
        for (const Troop* t : troops)
            if (AllLifeWnd::isOwnTroop(t))
                own.push_back(t);
        for (int32_t r = 0; r < rows; ++r) {
            EXPECT_EQ(wndtest::box(allLifeWnd.faceCells[r]), wndtest::box(Rect{0, 24 * r, 24, 24 * r + 24}));
            for (int32_t j = 0; j < 8; ++j) {
                const int32_t cell = 8 * r + j;
                if (j >= c.barsPerRow[r]) {
                    EXPECT_EQ(allLifeWnd.barUnits[cell], nullptr);
                    continue;
                }
                EXPECT_EQ(allLifeWnd.barUnits[cell], own[r]->members[j]);
                EXPECT_EQ(wndtest::box(allLifeWnd.barCells[cell]),
                          wndtest::box(Rect{32 + 12 * j, 24 * r, 44 + 12 * j, 24 * r + 24}));
                const QuadVertex& v = allLifeWnd.barVertices[6 * bars];
                // The bar quad sits 2 px right and 2 px down inside its 12 by 24 cell (32 + 2 =
                // 34), shifted by half a pixel, and spans the 8 by 20 of t_hp0.
                EXPECT_EQ(v.x, allLifeWnd.rect.left + allLifeWnd.clientRect.left + 34 + 12 * j - 0.5f);
                EXPECT_EQ(v.y, allLifeWnd.rect.top + allLifeWnd.clientRect.top + 2 + 24 * r - 0.5f);
                EXPECT_EQ(allLifeWnd.barVertices[6 * bars + 5].x - v.x, 8.0f);
                EXPECT_EQ(allLifeWnd.barVertices[6 * bars + 5].y - v.y, 20.0f);
                ++bars;
            }
        }
        // Six vertices per drawn bar; empty cells add none.
        EXPECT_EQ(allLifeWnd.barVertexCount, 6 * bars);
    }
}

// Each step is a left press, a right press or a release, at a bar, a face or the window's margin,
// with the answer and the selection expected after it.
enum class LifeAct { Left, Right, Release };
enum class LifeSpot { Bar, Face, Outside };

struct LifeStep {
    LifeAct act;
    LifeSpot spot;
    int32_t row, member;
    int32_t answer;
    const char* selection;
};

// Expected answers: 2 for a left press that selects, 1 for a right press that toggles, 4 for a
// repeated right press over the same bar, and 0 when nothing is hit. In the sweep, moving back
// onto 0.0 toggles it off again; after the release, the next right press toggles 0.2 off.
TEST_F(AllLifeWndTest, ClicksAndRightSweepsSelect) {
    const struct {
        const char* name;
        std::vector<LifeStep> steps;
    } cases[] = {
        {"a left click selects only its unit",
         {{LifeAct::Left, LifeSpot::Bar, 0, 0, 2, "0.0"}, {LifeAct::Left, LifeSpot::Bar, 1, 1, 2, "1.1"}}},
        {"a held right button toggles each bar once",
         {{LifeAct::Right, LifeSpot::Bar, 0, 0, 1, "0.0"},
          {LifeAct::Right, LifeSpot::Bar, 0, 0, 4, "0.0"},
          {LifeAct::Right, LifeSpot::Bar, 0, 2, 1, "0.0 0.2"},
          {LifeAct::Right, LifeSpot::Bar, 0, 2, 4, "0.0 0.2"},
          {LifeAct::Right, LifeSpot::Bar, 0, 0, 1, "0.2"},
          {LifeAct::Release, LifeSpot::Bar, 0, 0, 0, "0.2"},
          {LifeAct::Right, LifeSpot::Bar, 0, 2, 1, ""}}},
        {"a dead bar, an empty cell and the window's margin do nothing",
         {{LifeAct::Left, LifeSpot::Bar, 1, 0, 2, "1.0"},
          {LifeAct::Left, LifeSpot::Bar, 0, 1, 0, "1.0"},
          {LifeAct::Right, LifeSpot::Bar, 1, 5, 0, "1.0"},
          {LifeAct::Left, LifeSpot::Outside, 0, 0, 0, "1.0"}}},
        {"a left face click replaces the selection, a right one adds the living row",
         {{LifeAct::Left, LifeSpot::Bar, 1, 0, 2, "1.0"},
          {LifeAct::Right, LifeSpot::Face, 0, 0, 1, "1.0 0.0 0.2"},
          {LifeAct::Left, LifeSpot::Face, 1, 0, 1, "1.0 1.1"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        player.releaseUnits();
        player.resetBattleSelection();
        const std::vector<Troop*> troops = lifeTroops({{3}, {2}});
        // Member 0.1 is dead, so its bar ignores clicks and a right face click skips it.
        troops[0]->members[1]->dead = 1;
        openLifePanel();
        // A troop selected before goes with the first click.
        player.selectTroop(troops[1]);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(i);
            const LifeStep& s = c.steps[i];
            Point p = s.spot == LifeSpot::Bar ? lifeBarPoint(s.row, s.member) : lifeFacePoint(s.row);
            if (s.spot == LifeSpot::Outside)
                p = Point{allLifeWnd.rect.left + 2, allLifeWnd.rect.top + 2};
            const int32_t answer = s.act == LifeAct::Release ? allLifeWnd.onRelease(p.x, p.y)
                                                              : allLifeWnd.onPress(s.act == LifeAct::Left, p.x, p.y);
            EXPECT_EQ(answer, s.answer);
            EXPECT_EQ(lifeSelection(), s.selection);
        }
        // Whether the first step hit anything decides whether troop 1's earlier selection
        // survived.
        const bool touched = c.steps.front().answer != 0;
        EXPECT_EQ(player.isTroopSelected(troops[1]), !touched);
        allLifeWnd.updateBars();
        // Every selected member here is alive, so each gets an 8-vertex frame.
        EXPECT_EQ(allLifeWnd.frameVertexCount, 8 * static_cast<int32_t>(player.unitSelectionTroop.members.size()));
    }
}

TEST_F(AllLifeWndTest, SelectedLivingMembersAreFramedAroundTheirCell) {
    const std::vector<Troop*> troops = lifeTroops({{2}, {3}});
    openLifePanel();
    const Point p = lifeBarPoint(1, 2);
    ASSERT_EQ(allLifeWnd.onPress(true, p.x, p.y), 2);
    allLifeWnd.updateBars();
    ASSERT_EQ(allLifeWnd.frameVertexCount, 8);
    // x0 is the left edge of member 2's cell (32 + 2 × 12) and y0 is the top of row 1. The frame
    // outlines the whole 12 by 24 cell as four lines of two vertices each.
    const float x0 = static_cast<float>(allLifeWnd.rect.left + allLifeWnd.clientRect.left + 32 + 24);
    const float y0 = static_cast<float>(allLifeWnd.rect.top + allLifeWnd.clientRect.top + 24);
    const float expected[8][2] = {{x0, y0},           {x0, y0 + 24},      {x0, y0 + 24}, {x0 + 12, y0 + 24},
                                  {x0 + 12, y0 + 24}, {x0 + 12, y0},      {x0 + 12, y0}, {x0, y0}};
    for (int32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(allLifeWnd.frameVertices[i].x, expected[i][0]) << i;
        EXPECT_EQ(allLifeWnd.frameVertices[i].y, expected[i][1]) << i;
        EXPECT_EQ(allLifeWnd.frameVertices[i].colour, AllLifeWnd::kFrameColour);
    }
    // A selected member that dies keeps its place in the selection but loses its frame.
    troops[1]->members[2]->dead = 1;
    allLifeWnd.updateBars();
    EXPECT_EQ(allLifeWnd.frameVertexCount, 0);
}

TEST_F(AllLifeWndTest, ASecondLeftClickKeepsTheUnitAndCentresTheViewOnIt) {
    GameEvent lifeEvent;
    lifeEvent.viewBounds = Rect{0, 0, 4096, 4096};
    player.gameEvent = &lifeEvent;
    GameWindow* savedWindow = player.gameWindow;
    player.gameWindow = &game;
    Unit* u = lifeTroops({{2}}).front()->members[1];
    u->left = 1000;
    u->right = 1016;
    u->top = 2000;
    u->bottom = 2032;
    openLifePanel();
    const Point p = lifeBarPoint(0, 1);
    ASSERT_EQ(allLifeWnd.onPress(true, p.x, p.y), 2);
    // The first click only selects; no scroll target is set yet.
    EXPECT_EQ(player.scrollTargetX, kNoneValue);
    ASSERT_EQ(allLifeWnd.onPress(true, p.x, p.y), 2);
    EXPECT_EQ(lifeSelection(), "0.1");
    // The unit's 16 by 32 box at 1000, 2000 has its centre at 1008, 2016; the scroll target puts
    // that centre in the middle of the screen.
    EXPECT_EQ(player.scrollTargetX, 1008 - screenWidth / 2);
    EXPECT_EQ(player.scrollTargetY, 2016 - screenHeight / 2);
    // The player's event and window are put back so other tests see their earlier values.
    player.gameEvent = nullptr;
    player.gameWindow = savedWindow;
}

TEST_F(AllLifeWndTest, AFrameIsSkippedWhenTheSharedBufferCannotHoldIt) {
    lifeTroops({{3}, {1}});
    openLifePanel();
    const Point p = lifeBarPoint(0, 1);
    allLifeWnd.onPress(true, p.x, p.y);
    allLifeWnd.updateBars();
    const int32_t drawn = allLifeWnd.barVertexCount + allLifeWnd.frameVertexCount;
    // Three members plus one give 4 bars of 6 vertices, plus one 8-vertex frame for the selected
    // bar.
    ASSERT_EQ(drawn, 6 * 4 + 8);
    std::vector<QuadVertex> buffer(kSharedVertexCount);
    const struct {
        const char* name;
        int32_t first;
        int32_t written;
    } cases[] = {
        {"room for exactly all", kSharedVertexCount - 4 - drawn, 4 + drawn},
        {"one vertex short", kSharedVertexCount - 4 - drawn + 1, 0},
        {"from the start", 0, 4 + drawn},
    };
    // stageVertices writes either everything or nothing: 4 background vertices, then the bars,
    // then the frames. Starting one vertex later than the exact fit writes 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(allLifeWnd.stageVertices(buffer, c.first), c.written);
        if (c.written == 0)
            continue;
        // Layout check: the background quad comes first, the bars start at offset 4, and the frame
        // vertices follow right after the bars.
        EXPECT_EQ(buffer[c.first].x, allLifeWnd.backgroundQuad[0].x);
        EXPECT_EQ(buffer[c.first + 3].u, allLifeWnd.backgroundQuad[3].u);
        EXPECT_EQ(buffer[c.first + 4].x, allLifeWnd.barVertices[0].x);
        EXPECT_EQ(buffer[c.first + 4 + allLifeWnd.barVertexCount].colour, AllLifeWnd::kFrameColour);
    }
}

TEST_F(AllLifeWndTest, HoverShowsTheHelpUntilThePointerLeaves) {
    lifeTroops({{1}});
    openLifePanel();
    // onHover answers 1 and opens the help; hoverMark holds 0 while the help is shown.
    EXPECT_EQ(allLifeWnd.onHover(0, 0), 1);
    EXPECT_TRUE(helpWnd.isOpen(false));
    EXPECT_EQ(allLifeWnd.hoverMark, 0);
    // Leaving answers 0, closes the help and sets hoverMark back to kNoneValue.
    EXPECT_EQ(allLifeWnd.onLeave(), 0);
    EXPECT_FALSE(helpWnd.isOpen(true));
    EXPECT_EQ(allLifeWnd.hoverMark, kNoneValue);
}

// hide closes the panel in both cases. restore reopens it only when pinned, and it clears hidden
// either way.
TEST_F(AllLifeWndTest, OnlyAPinnedPanelComesBackAfterHiding) {
    lifeTroops({{1}});
    for (const bool pinned : {true, false}) {
        SCOPED_TRACE(pinned);
        openLifePanel();
        allLifeWnd.pinned = pinned;
        allLifeWnd.hide();
        ASSERT_FALSE(allLifeWnd.isOpen(false));
        allLifeWnd.restore();
        EXPECT_EQ(allLifeWnd.isOpen(false), pinned);
        EXPECT_FALSE(allLifeWnd.hidden);
        allLifeWnd.close(false);
    }
}

} // namespace
