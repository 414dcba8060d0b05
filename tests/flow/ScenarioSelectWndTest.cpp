// The scenario list: which scenarios get a row and in which order, the rows' layout up to the cap
// of 50, the description panel under a hovered row, and the click that starts a scenario.
#include "flow/ScenarioSelectWnd.h"

#include "flow/GameManager.h"
#include "engine/ui/ButtonFlashMark.h"
#include "engine/ui/FadeSheet.h"
#include "engine/ui/FrameWndFixture.h"
#include "flow/FixedWidthFont.h"
#include "gamedata/GameDataTestUtil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Scenarios "sc00", "sc01", ... named "N00", "N01", ...; extra lines go into each body by number.
std::string scnNumberedScript(int32_t count, const std::vector<std::pair<int32_t, std::string>>& extra = {}) {
    // "%02d" makes the tags two digits, so tag order matches number order from sc00 to sc99. Each
    // extra pair adds its line to the scenario with that index, and several lines for one index
    // keep their given order.
    std::string text;
    for (int32_t i = 0; i < count; ++i) {
        char tag[16];
        std::snprintf(tag, sizeof tag, "%02d", static_cast<int>(i));
        text += std::string("scenario sc") + tag + "\n{\n\tname = N" + tag + "\n";
        for (const auto& [which, line] : extra)
            if (which == i)
                text += "\t" + line + "\n";
        text += "}\n";
    }
    return text;
}

// An empty list joins to "", which is the expected order when there is no scenario.
std::string scnJoined(const std::vector<std::string>& tags) {
    std::string out;
    for (const std::string& t : tags)
        out += (out.empty() ? "" : " ") + t;
    return out;
}

struct ScnOrderCase {
    const char* name;
    std::string script;
    std::string order;
};

// listScenarios sorts enabled scenarios by tag and drops only enable = off, written exactly so. In
// one pass, each scenario with a key in range exchanges places with the one at that place. For
// example, in a b c with c keyed -1, c and a swap to give c b a. In the one-pass case, a (key 2)
// swaps with c; c now sits at place 0, already passed, so its key is never used.
TEST(ScenarioSelectList, EnabledScenariosInTagOrderThenPlacedBySortkey) {
    const std::vector<ScnOrderCase> cases = {
        {"tag order", "scenario b {\n}\nscenario a {\n}\nscenario c {\n}\n", "a b c"},
        {"only exactly off is left out",
         "scenario a {\n enable = off\n}\nscenario b {\n enable = Off\n}\nscenario c {\n enable = on\n}\n", "b c"},
        {"a key moves its scenario to that place", "scenario a {\n}\nscenario b {\n sortkey = 2\n}\nscenario c {\n}\n",
         "a c b"},
        {"a key beyond the list moves nothing", "scenario a {\n}\nscenario b {\n sortkey = 5\n}\nscenario c {\n}\n",
         "a b c"},
        {"a negative key moves to the front", "scenario a {\n}\nscenario b {\n}\nscenario c {\n sortkey = -1\n}\n",
         "c b a"},
        {"one pass: a scenario swapped into a place already passed stays",
         "scenario a {\n sortkey = 2\n}\nscenario b {\n}\nscenario c {\n sortkey = 1\n}\n", "c b a"},
        {"places count only the enabled scenarios",
         "scenario a {\n enable = off\n}\nscenario b {\n sortkey = 1\n}\nscenario c {\n}\n", "c b"},
        {"no scenario", "event e {\n}\n", ""},
    };
    for (const auto& c : cases) {
        auto world = gdtest::load(c.script);
        EXPECT_EQ(scnJoined(ScenarioSelectWnd::listScenarios(*world->data)), c.order) << c.name;
    }
}

class ScenarioSelectWndTest : public wndtest::WndFixture {
  protected:
    // Both windows are set up and bound to the fixture's game and player. Their text areas share
    // the fixed-width font, so text sizes in the tests are predictable.
    void SetUp() override {
        WndFixture::SetUp();
        list.setup();
        panel.setup();
        list.reset(&game, &player);
        panel.reset(&game, &player);
        list.contentText.font = panel.contentText.font = &font;
        list.windowText.font = panel.windowText.font = &font;
    }
    // Both windows are closed without sliding before the data they show is detached. Fades left in
    // the manager's task are deleted while the manager still exists.
    void TearDown() override {
        list.close(false);
        panel.close(false);
        buttonFlashMark.hide(&game);
        player.gameData = nullptr;
        player.gameEvent = nullptr;
        if (fadeOwner)
            fadeOwner->task.deleteActors();
        WndFixture::TearDown();
    }
    // Each script gets a new world and a new GameManager as its event manager, so the fades
    // started by a click land in that manager's task, where fades() reads them.
    void useScript(const std::string& script) {
        world = gdtest::load(script);
        player.gameData = world->data.get();
        player.gameEvent = &world->event;
        fadeOwner = std::make_unique<GameManager>();
        world->event.manager = fadeOwner.get();
    }
    // Opened and slid in.
    void openList() {
        // Twenty steps are taken as enough for the slide-in to end.
        list.open();
        for (int i = 0; i < 20; ++i)
            list.act();
    }
    // A screen point inside row k's button, or in the gap below it.
    Point rowPoint(int32_t k, bool gap = false) const {
        // Rows are 32 high and 48 apart, so 8 below a row's top is inside its button and 4 below
        // its bottom lies in the 16-pixel gap before the next row.
        const Rect r = ScenarioSelectWnd::rowRect(k);
        return Point{list.rect.left + list.contentViewRect.left + r.left + 20,
                     list.rect.top + list.contentViewRect.top + (gap ? r.bottom + 4 : r.top + 8)};
    }
    // The target stages of the darkening fades started so far.
    std::string fades() const {
        std::string out;
        // Only darkening sheets are counted, in pending order; other pending actors are skipped.
        for (const Actionable* actor : fadeOwner->task.pendingList())
            if (const auto* sheet = dynamic_cast<const FadeSheet*>(actor); sheet && sheet->darken)
                out += (out.empty() ? "" : " ") + std::to_string(sheet->targetStage);
        return out;
    }

    FixedWidthFont font{16, 12, 8};
    ScenarioTextWnd panel;
    // The list keeps a reference to the panel, so the panel is declared first and is built before
    // the list.
    ScenarioSelectWnd list{panel};
    std::unique_ptr<gdtest::World> world;
    std::unique_ptr<GameManager> fadeOwner;
};

struct ScnRowsCase {
    int32_t scenarios;
    int32_t rows;
    int32_t contentHeight;
    bool scrolls;
    const char* lastTag;
};

// Up to 5 rows the content is 300 high with no scroll bar. From 6 rows it is 48 * rows + 16, for
// example 6 * 48 + 16 = 304, and it scrolls. Rows stop at 50, so any larger count gives 2416. The
// list's right edge sits 32 left of the screen's centre, and the list is centred vertically.
TEST_F(ScenarioSelectWndTest, RowsAre48ApartUpTo50AndTheListStandsLeftOfTheCentre) {
    const std::vector<ScnRowsCase> cases = {
        {1, 1, 300, false, "sc00"},  {5, 5, 300, false, "sc04"},   {6, 6, 304, true, "sc05"},
        {50, 50, 2416, true, "sc49"}, {51, 50, 2416, true, "sc49"}, {60, 50, 2416, true, "sc49"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenarios);
        useScript(scnNumberedScript(c.scenarios));
        // Closing without sliding makes the next open lay out rows for the new script.
        list.close(false);
        openList();
        ASSERT_TRUE(list.isOpen(true));
        EXPECT_EQ(list.rowCount, c.rows);
        EXPECT_EQ(list.contentRect.bottom, c.contentHeight);
        EXPECT_EQ(list.hasScrollBar, c.scrolls);
        // The last row holds sc49 even with 60 scenarios: the first 50 in order are kept.
        EXPECT_EQ(list.rowTags[c.rows - 1], c.lastTag);
        EXPECT_EQ(wndtest::box(ScenarioSelectWnd::rowRect(c.rows - 1)),
                  (std::array<int32_t, 4>{8, 8 + 48 * (c.rows - 1), 252, 40 + 48 * (c.rows - 1)}));
        // The header stays 32 high through the relayout.
        EXPECT_EQ(list.headerHeight(), 32);
        const int32_t w = static_cast<int32_t>(rectWidth(list.windowRect));
        const int32_t h = static_cast<int32_t>(rectHeight(list.windowRect));
        EXPECT_EQ(wndtest::box(list.rect),
                  (std::array<int32_t, 4>{screenWidth / 2 - w - 32, (screenHeight - h) / 2,
                                          screenWidth / 2 - 32, (screenHeight - h) / 2 + h}));
    }
}

TEST_F(ScenarioSelectWndTest, TheFirst50RowsAreTakenAfterThePlacement) {
    // sc50's key takes it to place 1, and sc01 goes to the 51st place, which has no row.
    useScript(scnNumberedScript(51, {{50, "sortkey = 1"}}));
    openList();
    ASSERT_EQ(list.rowCount, 50);
    EXPECT_EQ(list.rowTags[1], "sc50");
    for (const std::string& tag : list.rowTags)
        EXPECT_NE(tag, "sc01");
}

// Text of n lines.
std::string scnLines(int n) {
    // Lines are joined by "$", so n lines need n - 1 of them: scnLines(3) is "l$l$l".
    std::string text = "l";
    for (int i = 1; i < n; ++i)
        text += "$l";
    return text;
}

struct ScnHoverCase {
    const char* name;
    std::vector<std::string> ops; // "hover K", "gap K": the pointer over row K or below it
    int32_t result;
    int32_t hovered;
    bool flashed;
    bool panelOpen;
    int32_t panelHeight; // content height of the panel
};

TEST_F(ScenarioSelectWndTest, AHoveredRowDescribesItsScenarioInThePanel) {
    // sc00 has a detail text of 25 lines, sc01 only its own text of 20; 24 pixels a line.
    const std::string script = "scenario sc00 {\n name = A\n text = " + scnLines(3) +
                               ";\n}\nscenario sc01 {\n name = B\n text = " + scnLines(20) +
                               ";\n}\ndetail {\n sc00 = " + scnLines(25) + ";\n}\n";
    // Each line adds 24 to a fixed 28, so 25 lines give 628 and 20 lines give 508.
    const int32_t detailHeight = 24 * 25 + 4 + 24, ownHeight = 24 * 20 + 4 + 24;
    // A scenario's detail entry, when there is one, is shown instead of its own text. Moving into
    // the gap hides the flash and clears the hovered row, but the panel keeps its last text.
    const std::vector<ScnHoverCase> cases = {
        {"nothing hovered", {}, kNoneValue, kNoneValue, false, false, 0},
        {"the detail text wins", {"hover 0"}, 1, 0, true, true, detailHeight},
        {"without one the own text", {"hover 1"}, 1, 1, true, true, ownHeight},
        {"the same row again", {"hover 0", "hover 0"}, 1, 0, true, true, detailHeight},
        {"to the next row", {"hover 0", "hover 1"}, 1, 1, true, true, ownHeight},
        {"off the rows: the panel stays", {"hover 1", "gap 1"}, 0, kNoneValue, false, true, ownHeight},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        useScript(script);
        // Windows, flash and hovered row are reset so that every case starts from the same state.
        list.close(false);
        panel.close(false);
        buttonFlashMark.hide(&game);
        list.hoveredRow = kNoneValue;
        openList();
        int32_t result = kNoneValue;
        for (const std::string& op : c.ops) {
            std::istringstream in(op);
            std::string verb;
            int32_t k = 0;
            in >> verb >> k;
            // "gap" chooses the point below row K instead of inside it.
            const Point p = rowPoint(k, verb == "gap");
            result = list.onHover(p.x, p.y);
        }
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(list.hoveredRow, c.hovered);
        EXPECT_EQ(inView(&buttonFlashMark), c.flashed);
        EXPECT_EQ(panel.isOpen(true), c.panelOpen);
        // There is no panel geometry to check while the panel is closed.
        if (!c.panelOpen)
            continue;
        EXPECT_EQ(panel.contentRect.bottom, c.panelHeight);
        // Right of the centre, directly beside the list.
        EXPECT_EQ(panel.finalRect.left, screenWidth / 2 - 32);
        EXPECT_EQ(panel.finalRect.top, (screenHeight - static_cast<int32_t>(rectHeight(panel.windowRect))) / 2);
    }
}

struct ScnClickCase {
    const char* name;
    std::vector<std::string> ops; // "press K", "rpress K", "gappress K", "release K"
    int32_t lastResult;
    std::string started; // the scenario name afterwards
    std::string fades;
    bool listOpen;
    bool panelOpen;
    int32_t pressed;
};

TEST_F(ScenarioSelectWndTest, AClickOnARowStartsItsScenarioAndFadesToTheSelectionStage) {
    const std::string script = "scenario sc_a {\n name = A\n}\nscenario sc_b {\n name = B\n}\n";
    // Only a left press and a release on the same row starts the scenario: it names sc_b, starts
    // one darkening fade to stage 5 and closes both windows. A drag off the row clears the pressed
    // row without starting. A right press, a press in the gap, and a second press while one is
    // held leave the state as it was.
    const std::vector<ScnClickCase> cases = {
        {"press and release on a row", {"press 1", "release 1"}, 1, "sc_b", "5", false, false, kNoneValue},
        {"press held: the button is captured", {"press 0"}, 4, "", "", true, true, 0},
        {"a second press while one is held", {"press 0", "press 1"}, 1, "", "", true, true, 0},
        {"press dragged off to another row", {"press 1", "release 0"}, 1, "", "", true, true, kNoneValue},
        {"press dragged into the gap", {"press 0", "gaprelease 0"}, 1, "", "", true, true, kNoneValue},
        {"right button", {"rpress 0", "release 0"}, 0, "", "", true, true, kNoneValue},
        {"press between rows", {"gappress 0", "release 0"}, 0, "", "", true, true, kNoneValue},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        useScript(script);
        list.close(false);
        panel.close(false);
        // Pressed and hovered rows are cleared so that no case inherits a held press.
        list.pressedRow = list.hoveredRow = kNoneValue;
        openList();
        // The panel shows what was hovered before the press.
        const Point over = rowPoint(0);
        list.onHover(over.x, over.y);
        for (int i = 0; i < 20; ++i)
            panel.act();
        int32_t result = kNoneValue;
        for (const std::string& op : c.ops) {
            std::istringstream in(op);
            std::string verb;
            int32_t k = 0;
            in >> verb >> k;
            // This is a starts-with test, which is true for both gappress and gaprelease.
            const bool gap = verb.rfind("gap", 0) == 0;
            const Point p = rowPoint(k, gap);
            if (verb == "release" || verb == "gaprelease")
                result = list.onRelease(p.x, p.y);
            else
                result = list.onPress(verb != "rpress", p.x, p.y);
        }
        EXPECT_EQ(result, c.lastResult);
        EXPECT_EQ(world->data->scenarioName, c.started);
        EXPECT_EQ(fades(), c.fades);
        EXPECT_EQ(list.isOpen(true), c.listOpen);
        EXPECT_EQ(panel.isOpen(true), c.panelOpen);
        EXPECT_EQ(list.pressedRow, c.pressed);
        // Deleting the actors here keeps one case's fades out of the next case's count.
        fadeOwner->task.deleteActors();
    }
}

// The panel is scrolled while showing 40 lines. Hovering another row must reset the offset and lay
// out the new 30 lines: 24 * 30 + 28 = 748.
TEST_F(ScenarioSelectWndTest, AReopenedPanelScrollsBackToTheTop) {
    useScript("scenario sc00 {\n name = A\n text = " + scnLines(40) + ";\n}\nscenario sc01 {\n name = B\n text = " +
              scnLines(30) + ";\n}\n");
    openList();
    const Point first = rowPoint(0);
    list.onHover(first.x, first.y);
    for (int i = 0; i < 20; ++i)
        panel.act();
    ASSERT_TRUE(panel.hasScrollBar);
    panel.scrollBy(100);
    ASSERT_GT(panel.scrollOffset(), 0);
    const Point second = rowPoint(1);
    list.onHover(second.x, second.y);
    EXPECT_EQ(panel.scrollOffset(), 0);
    EXPECT_EQ(panel.contentRect.bottom, 24 * 30 + 4 + 24);
}

TEST_F(ScenarioSelectWndTest, ARowHoveredWhileThePanelSlidesInSetsWhereItEnds) {
    useScript("scenario sc00 {\n name = A\n text = " + scnLines(40) + ";\n}\nscenario sc01 {\n name = B\n text = " +
              scnLines(2) + ";\n}\n");
    openList();
    const Point first = rowPoint(0), second = rowPoint(1);
    list.onHover(first.x, first.y);
    // After three steps the panel is still sliding in, as asserted.
    for (int i = 0; i < 3; ++i)
        panel.act();
    ASSERT_TRUE(panel.isAnimating());
    list.onHover(second.x, second.y);
    for (int i = 0; i < 20; ++i)
        panel.act();
    ASSERT_FALSE(panel.isAnimating());
    // The second text needs no scroll bar, so the panel ends narrower than it began.
    ASSERT_FALSE(panel.hasScrollBar);
    const int32_t w = static_cast<int32_t>(rectWidth(panel.windowRect));
    const int32_t h = static_cast<int32_t>(rectHeight(panel.windowRect));
    const int32_t left = screenWidth / 2 - 32, top = (screenHeight - h) / 2;
    // The final rect takes the second text's size, so the panel's left edge stays at the centre
    // minus 32 and its top centres the new height.
    EXPECT_EQ(wndtest::box(panel.rect), (std::array<int32_t, 4>{left, top, left + w, top + h}));
}


struct ScnReopenCase {
    const char* name;
    bool panel; // the panel re-shown by a hover, else the list opened again
};

// The list case uses 7 scenarios, enough for a scroll bar, then reopens with 2, which need none.
TEST_F(ScenarioSelectWndTest, AWindowReopenedWhileItSlidesOutEndsAtItsNewPlaceAndSize) {
    // The first contents need a scroll bar and the second none, so the window ends narrower.
    const std::string tall = "scenario sc00 {\n name = A\n text = " + scnLines(40) +
                             ";\n}\nscenario sc01 {\n name = B\n text = " + scnLines(2) + ";\n}\n";
    const std::vector<ScnReopenCase> cases = {{"the panel", true}, {"the list", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        useScript(c.panel ? tall : scnNumberedScript(7));
        list.close(false);
        panel.close(false);
        list.hoveredRow = kNoneValue;
        openList();
        // Both arms of the conditional need one type, so the panel is cast to the common FadeWnd
        // base.
        FadeWnd& wnd = c.panel ? static_cast<FadeWnd&>(panel) : list;
        if (c.panel) {
            const Point first = rowPoint(0);
            list.onHover(first.x, first.y);
            for (int i = 0; i < 20; ++i)
                panel.act();
        }
        ASSERT_TRUE(wnd.hasScrollBar);
        // close(true) starts the slide out. Only three steps run before the reopen, so the window
        // is reopened while it is still sliding.
        wnd.close(true);
        for (int i = 0; i < 3; ++i)
            wnd.act();
        ASSERT_FALSE(wnd.isOpen(true));
        if (c.panel) {
            const Point second = rowPoint(1);
            list.onHover(second.x, second.y);
        } else {
            // A new two-scenario world is loaded before the reopen, so the list is laid out again
            // with fewer rows.
            useScript(scnNumberedScript(2));
            list.open();
        }
        for (int i = 0; i < 20; ++i)
            wnd.act();
        ASSERT_FALSE(wnd.isAnimating());
        ASSERT_TRUE(wnd.isOpen(true));
        ASSERT_FALSE(wnd.hasScrollBar);
        const int32_t w = static_cast<int32_t>(rectWidth(wnd.windowRect));
        const int32_t h = static_cast<int32_t>(rectHeight(wnd.windowRect));
        // The panel's left edge and the list's right edge both sit at the centre minus 32; the
        // list's left is found from its new width.
        const int32_t left = c.panel ? screenWidth / 2 - 32 : screenWidth / 2 - w - 32;
        const int32_t top = (screenHeight - h) / 2;
        EXPECT_EQ(wndtest::box(wnd.rect), (std::array<int32_t, 4>{left, top, left + w, top + h}));
    }
}

} // namespace
