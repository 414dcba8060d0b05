/*
 * Checks what Player::clearUnits and the title stage start leave behind. The checks cover which
 * global stage windows end up bound to the game window for each game mode, that the dialog window
 * is bound and queued exactly once, and that the player's fields return to their neutral values.
 * The fixture wires one GameTask, GameWindow and GameEvent into a Player before each test. Each
 * test drives clearUnits, or a whole GameManager stage start, then reads the globals and the
 * task's pending list. TearDown detaches every global window so later tests never see this
 * fixture's game window.
 */
#include "battle/NewGameModel.h"
#include "flow/GameManager.h"
#include "engine/GameMouse.h"
#include "engine/GameTask.h"
#include "engine/GameView.h"
#include "engine/GameWindow.h"
#include "base/Globals.h"
#include "flow/DialogWnd.h"
#include "flow/GameEvent.h"
#include "flow/GlobalWindows.h"
#include "flow/MessageWnd.h"
#include "flow/NameLabelWnd.h"
#include "flow/PictureWnd.h"
#include "flow/Player.h"
#include "flow/ScreenTextWnd.h"
#include "worldui/TurnWnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

class PlayerStageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The mouse gets no input queue, so these tests call the player directly instead of
        // feeding pointer events.
        game.setUp(&task, std::make_unique<NewGameModel>(101),
                   std::make_unique<GameView>(screenWidth, screenHeight),
                   std::make_unique<NewGameMouse>(screenWidth, screenHeight, nullptr));
        // clearUnits reads the event's game mode and binds windows to the player's game window, so
        // both pointers must be set before any test runs.
        player.gameWindow = &game;
        player.gameEvent = &event;
    }
    void TearDown() override {
        // The windows are globals that outlive the fixture; leaving them attached would hand a
        // dead GameWindow to the next test.
        for (FrameWnd* w : stageWindows())
            w->attach(nullptr, nullptr);
        dialogWnd.attach(nullptr, nullptr);
        // The world map's stage windows outside the table must not keep this test's game window.
        turnWnd.attach(nullptr, nullptr);
        // Removes the objects that clearUnits queued on the task during the test.
        task.deleteStageObjects();
    }
    // The four global windows whose binding depends on the game mode; only the first picture
    // window is checked.
    static std::vector<FrameWnd*> stageWindows() {
        return {&messageWnd, &nameLabelWnd, &screenTextWnd, &pictureWnd[0]};
    }

    GameTask task;
    GameWindow game;
    GameEvent event;
    Player player;
};

TEST_F(PlayerStageTest, EachStageResetsItsOwnWindows) {
    // Expected bindings per game mode, e.g. mode 1 binds all four windows, mode 3 binds none and
    // mode 5 binds only the picture window.
    const struct {
        int32_t mode;
        bool message, nameLabel, screenText, picture;
    } cases[] = {
        {0, false, false, true, false},  {1, true, true, true, true},    {2, true, true, false, true},
        {3, false, false, false, false}, {4, false, false, true, false}, {5, false, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // Detaching before each case keeps a binding made under the previous mode from counting as
        // a success.
        for (FrameWnd* w : stageWindows())
            w->attach(nullptr, nullptr);
        // Empties the pending list so the count below only sees what this clearUnits call queued.
        task.resetForStage();
        event.gameMode = c.mode;
        player.clearUnits();
        EXPECT_EQ(messageWnd.gameWindow == &game, c.message);
        EXPECT_EQ(nameLabelWnd.gameWindow == &game, c.nameLabel);
        EXPECT_EQ(screenTextWnd.gameWindow == &game, c.screenText);
        EXPECT_EQ(pictureWnd[0].gameWindow == &game, c.picture);
        // The dialog window is bound in every mode, unlike the four stage windows.
        EXPECT_EQ(dialogWnd.gameWindow, &game);
        const auto& pending = task.pendingList();
        // A count of 2 would mean the dialog window was queued twice in one stage start.
        EXPECT_EQ(std::count(pending.begin(), pending.end(), &dialogWnd), 1);
    }
}

TEST_F(PlayerStageTest, ClearUnitsReturnsToTheNeutralState) {
    // Every field below is set to a non-neutral value so each reset done by clearUnits is
    // observable.
    FrameWnd window;
    Unit unit;
    player.units = {&unit};
    player.addOpenWindow(&window);
    player.capturedWindow = player.hoveredWindow = &window;
    player.pointerOverWindow = player.mapDrag = player.messageShown = player.pauseRequested = true;
    player.dragAnchorX = player.dragAnchorY = 1;
    player.stageMarker = 7;
    player.wheelDelta = 120;
    player.routeDistance = 3;
    // Mode 3 binds none of the stage windows, which keeps this test to the player's own state.
    event.gameMode = 3;
    player.clearUnits();
    EXPECT_TRUE(player.units.empty());
    EXPECT_TRUE(player.openWindows.empty());
    EXPECT_EQ(player.capturedWindow, nullptr);
    EXPECT_EQ(player.hoveredWindow, nullptr);
    EXPECT_FALSE(player.pointerOverWindow || player.mapDrag || player.messageShown || player.pauseRequested);
    EXPECT_EQ(player.dragAnchorX, kNoneValue);
    EXPECT_EQ(player.stageMarker, kNoneValue);
    EXPECT_EQ(player.wheelDelta, 0);
    // The route distance goes back to 10000.0 and the line shift to 160.0 regardless of what was
    // set before.
    EXPECT_EQ(player.routeDistance, 10000.0);
    EXPECT_EQ(player.lineShift, 160.0);
    // The lock-on flag is re-owned by the fixture's game window and sized to width 64.
    EXPECT_EQ(player.lockOnFlag.owner, &game);
    EXPECT_EQ(player.lockOnFlag.width(), 64);
}

TEST_F(PlayerStageTest, ThePlayerCommandsAsKindOne) {
    EXPECT_EQ(player.kind, 1);
    Person& commander = player;
    Unit unit;
    player.units = {&unit};
    // The call goes through a Person reference, so the test shows the player's units are levelled
    // through the base type.
    commander.levelUpUnits();
    EXPECT_EQ(unit.levelUpsApplied, 1);
    // The unit is a local; clearing the list keeps the fixture's player from holding a dangling
    // pointer after the test.
    player.units.clear();
}

// Uses a full GameManager so that setupTitleMenu creates and wires the player, as in a real start.
TEST(PlayerStageStart, EveryStageStartPutsTheResetPlayerOnTheActorList) {
    auto manager = std::make_unique<GameManager>();
    GameEvent& e = manager->gameEvent;
    e.setupTitleMenu(*manager);
    Player* player = e.player;
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->gameWindow, &manager->gameWindow);
    EXPECT_EQ(player->gameEvent, &e);
    EXPECT_EQ(player->gameData, &manager->gameData);
    FrameWnd stale;
    // A stale open window lets the test see that startTitleStage empties the player's open
    // windows.
    player->addOpenWindow(&stale);
    e.startTitleStage();
    const auto& pending = manager->task.pendingList();
    // The pending list holds Actionable pointers, so the player is cast before counting; exactly
    // one entry means it is queued once.
    EXPECT_EQ(std::count(pending.begin(), pending.end(), static_cast<Actionable*>(player)), 1);
    EXPECT_TRUE(player->openWindows.empty());
    // The stage's end deletes what the stage start made, its fade-in too.
    manager->endStage();
    // Resetting the task and detaching the screen text and dialog windows leaves no global tied to
    // the manager that is about to be destroyed.
    manager->task.resetForStage();
    screenTextWnd.attach(nullptr, nullptr);
    dialogWnd.attach(nullptr, nullptr);
}

} // namespace
