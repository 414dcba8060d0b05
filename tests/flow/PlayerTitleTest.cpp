// The title's buttons frame by frame through the player's own dispatch, the prologue text shown
// once per stage, and what the closing prologue leads to.
#include "battle/NewGameModel.h"
#include "flow/GameManager.h"
#include "engine/GameMouse.h"
#include "engine/GameTask.h"
#include "engine/GameView.h"
#include "engine/GameWindow.h"
#include "base/Globals.h"
#include "engine/ui/ButtonFlashMark.h"
#include "engine/ui/FadeSheet.h"
#include "engine/ui/SharedFonts.h"
#include "flow/DialogWnd.h"
#include "flow/GameEvent.h"
#include "flow/GlobalWindows.h"
#include "flow/HelpWnd.h"
#include "flow/LoadWnd.h"
#include "flow/Player.h"
#include "flow/ScenarioSelectWnd.h"
#include "flow/ScreenTextWnd.h"
#include "gamedata/GameData.h"
#include "gamedata/GameDataTestUtil.h"
#include "platform/InputQueue.h"
#include "platform/PointerEvents.h"
#include "platform/Sys.h"
#include "worldui/WorldWindowLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Minimal script whose detail block defines a prologue; useScript loads it for every test of this
// fixture.
const char* const kTitleScript = R"(
detail {
 prologue = 遠い昔の話;
}
)";

class PlayerTitleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        windowActive = true;
        // The clock mode is saved so TearDown can restore it for other tests.
        wasFixed_ = plat::fixedClock();
        plat::setFixedClock(true);
        createSharedFonts();
        // The game takes ownership of the input, so a raw pointer is kept for polling.
        auto input = std::make_unique<NewGameMouse>(screenWidth, screenHeight, &queue);
        mouse = input.get();
        game.setUp(&task, std::make_unique<NewGameModel>(101),
                   std::make_unique<GameView>(screenWidth, screenHeight), std::move(input));
        game.resetForStage(0);
        useScript(kTitleScript);
        helpWnd.setup();
        helpWnd.reset(&game, &player);
        dialogWnd.reset(&game, &player);
        screenTextWnd.setup();
        screenTextWnd.reset(&game, &player);
        loadWnd.setup();
        loadWnd.reset(&game, &player);
        worldWindowCloseLog.clear();
        // Button i spans x 100..262 and y 300+50i..340+50i. Button 2, for example, covers y
        // 400..440, which holds titlePoint(2) at (120, 410). The point (600, 100) lies outside all
        // of them.
        for (int32_t i = 0; i < 5; ++i)
            world->event.titleButtons[i].place(&game, 100, 300 + 50 * i, 162, 40);
    }
    void TearDown() override {
        // Placing the buttons with no window keeps the global title buttons from pointing at this
        // fixture's game window.
        for (MenuText& b : world->event.titleButtons)
            b.place(nullptr, 0, 0, 0, 0);
        buttonFlashMark.hide(&game);
        screenTextWnd.close(false);
        screenTextWnd.reset(nullptr, nullptr);
        loadWnd.close(false);
        loadWnd.reset(nullptr, nullptr);
        // Another test may have left it attached to its own window: it is only let go here.
        scenarioSelectWnd.reset(nullptr, nullptr);
        helpWnd.close(false);
        helpWnd.reset(nullptr, nullptr);
        dialogWnd.reset(nullptr, nullptr);
        worldWindowCloseLog.clear();
        // The fade sheets live on the fade owner's task, so they are deleted before that manager
        // or the game goes away.
        fadeOwner->task.deleteActors();
        task.deleteStageObjects();
        task.resetForStage();
        deleteSharedFonts();
        plat::setFixedClock(wasFixed_);
        windowActive = false;
    }
    void useScript(const char* script) {
        world = gdtest::load(script);
        // Actors queued by the previous manager are deleted before that manager is replaced.
        if (fadeOwner)
            fadeOwner->task.deleteActors();
        fadeOwner = std::make_unique<GameManager>();
        // Fades started through the event are read back from this manager's task by titleFades.
        world->event.manager = fadeOwner.get();
        world->event.gameWindow = &game;
        player.gameWindow = &game;
        player.mouse = mouse;
        player.gameData = world->data.get();
        player.gameEvent = &world->event;
    }
    // A screen point inside title button k, or off every button for -1.
    static Point titlePoint(int32_t k) { return k < 0 ? Point{600, 100} : Point{120, 310 + 50 * k}; }
    // One frame: the pointer moved to the point, the left button pressed (1), released (-1) or kept.
    void titleFrame(const Point& p, int pressChange) {
        // Each frame's input is stamped 400 later than the last, so the clock moves forward with
        // every frame.
        ptrtest::pushMoveAndPress(queue, p.x, p.y, pressChange, clock_ += 400);
        // Polling first lets the player's act see this frame's pointer state.
        mouse->poll();
        player.act();
    }
    // The target stages of the darkening fades started so far.
    std::string titleFades() const {
        // Darkening fades to stages 4 and then 1 give "4 1"; sheets that do not darken are
        // skipped.
        std::string out;
        for (const Actionable* actor : fadeOwner->task.pendingList())
            if (const auto* sheet = dynamic_cast<const FadeSheet*>(actor); sheet && sheet->darken)
                out += (out.empty() ? "" : " ") + std::to_string(sheet->targetStage);
        return out;
    }
    std::string hovered() const {
        // Indices of the hovered buttons joined without separators, e.g. "2", or empty when none
        // is hovered.
        std::string out;
        for (int32_t i = 0; i < 6; ++i)
            if (world->event.titleButtons[i].hovered)
                out += std::to_string(i);
        return out;
    }
    bool flashShown() const {
        // The flash mark counts as shown when it is among the view's front views exactly once.
        const auto& list = game.view()->frontViews();
        return std::count(list.begin(), list.end(), &buttonFlashMark) == 1;
    }

    plat::InputQueue queue;
    NewGameMouse* mouse = nullptr;
    GameTask task;
    GameWindow game;
    Player player;
    std::unique_ptr<gdtest::World> world;
    std::unique_ptr<GameManager> fadeOwner;
    uint32_t clock_ = 1000;

  private:
    bool wasFixed_ = false;
};

struct TitleStep {
    int32_t button; // -1 off the buttons
    int press;      // 1 press, -1 release, 0 as it was
};

TEST_F(PlayerTitleTest, TheTitleActsOnlyOnTheButtonAlreadyHovered) {
    struct TitleCase {
        const char* name;
        std::vector<TitleStep> steps;
        int32_t difficulty;
        const char* fades;
        int32_t marker;
        const char* hovered;
        std::vector<std::string> windows;
    };
    // Columns are the game mode afterwards, the darkening fade targets, the stage marker, the
    // hovered buttons and the closed or open windows. In the first case, hovering button 2 and
    // then pressing it sets mode 2 and starts a fade to stage 4. In the second case, pressing an
    // unhovered button only hovers it, so mode stays 3.
    const std::vector<TitleCase> cases = {
        {"hover, then press: hard and the fade to the prologue", {{2, 0}, {2, 1}}, 2, "4", 2, "2", {}},
        {"a press on an unhovered button only hovers it, and held it stays spent",
         {{2, 1}, {2, 0}, {2, 0}},
         3,
         "",
         2,
         "2",
         {}},
        {"a jump from easy to normal with a press hovers normal and runs nothing",
         {{0, 0}, {1, 1}},
         3,
         "",
         1,
         "1",
         {}},
        {"released and pressed again, the hovered button acts",
         {{1, 1}, {1, -1}, {1, 1}},
         1,
         "4",
         1,
         "1",
         {}},
        {"leaving the buttons forgets the hovered one", {{1, 0}, {-1, 0}}, 3, "", kNoneValue, "", {}},
        {"a press off the buttons does nothing", {{0, 0}, {-1, 1}}, 3, "", kNoneValue, "", {}},
        {"continue opens the load window", {{3, 0}, {3, 1}}, 3, "", 3, "3", {"loadWnd open"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from mode 3, no marker, nothing hovered, no fades and an empty log, so
        // results from one case cannot leak into the next.
        world->data->gameMode = 3;
        player.stageMarker = kNoneValue;
        for (MenuText& b : world->event.titleButtons)
            b.hovered = false;
        fadeOwner->task.deleteActors();
        worldWindowCloseLog.clear();
        for (const TitleStep& s : c.steps)
            titleFrame(titlePoint(s.button), s.press);
        EXPECT_EQ(world->data->gameMode, c.difficulty);
        EXPECT_EQ(titleFades(), c.fades);
        EXPECT_EQ(player.stageMarker, c.marker);
        EXPECT_EQ(hovered(), c.hovered);
        // The flash mark is expected exactly when a button is marked.
        EXPECT_EQ(flashShown(), c.marker != kNoneValue);
        std::vector<std::string> windows = worldWindowCloseLog;
        if (loadWnd.isOpen(false))
            windows.push_back("loadWnd open");
        EXPECT_EQ(windows, c.windows);
        // Closing the load window and releasing the button off the buttons leaves the next case
        // with the button up.
        loadWnd.close(false);
        titleFrame(titlePoint(-1), -1);
    }
}

TEST_F(PlayerTitleTest, AHoveredButtonShowsItsHintAndLeavingClosesIt) {
    // Only button 1 has a hint, so moving to button 0 must close the help window rather than leave
    // the old hint.
    world->event.titleButtons[1].hint = "普通の難しさ";
    titleFrame(titlePoint(1), 0);
    EXPECT_TRUE(helpWnd.isOpen(false));
    titleFrame(titlePoint(0), 0); // no hint
    EXPECT_FALSE(helpWnd.isOpen(false));
    EXPECT_EQ(hovered(), "0");
    titleFrame(titlePoint(1), 0);
    titleFrame(titlePoint(-1), 0);
    EXPECT_FALSE(helpWnd.isOpen(false));
    EXPECT_FALSE(flashShown());
}

TEST_F(PlayerTitleTest, WhileAFadeRunsTheTitleTakesNoInput) {
    titleFrame(titlePoint(0), 0);
    // While the modal named Sheet0 runs, a press on the hovered button 0 starts no fade, and
    // moving to button 1 leaves the marker at 0.
    task.beginModal("Sheet0");
    titleFrame(titlePoint(0), 1);
    titleFrame(titlePoint(1), 0);
    task.endModal("Sheet0");
    EXPECT_EQ(titleFades(), "");
    EXPECT_EQ(player.stageMarker, 0);
}

TEST_F(PlayerTitleTest, ThePrologueTextOpensOncePerStage) {
    // Mode 4 makes a frame off the buttons open the prologue text.
    world->event.gameMode = 4;
    titleFrame(titlePoint(-1), 0);
    EXPECT_TRUE(screenTextWnd.isOpen(false));
    EXPECT_TRUE(screenTextWnd.prologue);
    EXPECT_EQ(player.stageMarker, 0);
    screenTextWnd.close(false);
    // A task reset alone does not show the prologue again; only the stage start through clearUnits
    // does.
    task.resetForStage();
    titleFrame(titlePoint(-1), 0);
    EXPECT_FALSE(screenTextWnd.isOpen(false));
    // A new stage start shows it again.
    player.clearUnits();
    titleFrame(titlePoint(-1), 0);
    EXPECT_TRUE(screenTextWnd.isOpen(false));
}

TEST_F(PlayerTitleTest, TheClosedPrologueOpensTheScenarioListWhenThereIsOne) {
    const struct {
        const char* name;
        const char* script;
        bool list;
        const char* fades;
    } cases[] = {
        {"an enabled scenario", "scenario s1 {\n name = 北\n}\n", true, ""},
        {"only a disabled one", "scenario s1 {\n enable = off\n}\n", false, "1"},
        {"none", "detail {\n prologue = x;\n}\n", false, "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        useScript(c.script);
        scenarioSelectWnd.setup();
        scenarioSelectWnd.reset(&game, &player);
        // A non-empty scenario name lets the test see whether the world was set up again, which
        // clears it.
        world->data->scenarioName = "old";
        finishPrologue(*world->data, world->event);
        EXPECT_EQ(scenarioSelectWnd.isOpen(false), c.list);
        EXPECT_EQ(titleFades(), c.fades);
        // The world is set up afresh only on the way to the world map.
        EXPECT_EQ(world->data->scenarioName, c.list ? "old" : "");
        scenarioSelectWnd.close(false);
    }
}

} // namespace
