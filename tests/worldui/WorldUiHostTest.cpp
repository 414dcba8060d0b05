// The world-map windows' way up to the game flow: set when the game state is built, a stop with a
// message when a window asks before that, and nothing asked of a player a window does not have.
#include "worldui/WorldUiHost.h"

#include "engine/ui/FrameWndFixture.h"
#include "flow/DialogWnd.h"
#include "flow/GameEvent.h"
#include "flow/GameWorldUiHost.h"
#include "worldui/TurnWnd.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(WorldUiHostDeathTest, AWindowAskingBeforeTheGameStateIsBuiltStopsTheProgramWithAMessage) {
    EXPECT_DEATH(
        {
            setWorldUiHost(nullptr);
            worldUiHost().closeHelp(false);
        },
        "a world-map window called the game flow before the game state was built");
}

TEST(WorldUiHost, BuildingTheGameStateSetsTheFlowsHost) {
    setWorldUiHost(nullptr);
    { GameEvent event; }
    EXPECT_EQ(&worldUiHost(), &gameWorldUiHost());
}

class WorldUiHostTest : public wndtest::WndFixture {
  protected:
    void SetUp() override {
        WndFixture::SetUp();
        dialogWnd.reset(&game, &player);
    }
    void TearDown() override {
        dialogWnd.close(false);
        dialogWnd.reset(nullptr, nullptr);
        WndFixture::TearDown();
    }
    // Nothing shown, nothing queued.
    static bool dialogIdle() { return dialogWnd.currentTag.empty() && dialogWnd.queue.empty(); }
};

TEST_F(WorldUiHostTest, AWindowWithoutAControllerAsksNothingOfAPlayer) {
    TurnWnd alone;
    WorldUiHost& host = worldUiHost();
    host.showDialog(alone, "質問", "worlduihost_q", 2, 50, nullptr);
    host.showError(alone, "誤り");
    host.closeUnitWindows(alone);
    host.closeWorldWindows(alone);
    host.scrollTo(alone, 100, 100);
    host.hideSpotMarks(alone);
    host.hideSpotMarksOfKind(alone, 1);
    EXPECT_TRUE(dialogIdle());
    EXPECT_EQ(host.findWindowAt(alone, 10, 10), nullptr);
    EXPECT_FALSE(host.scrollTarget(alone).has_value());
    EXPECT_FALSE(host.isPowerTurnRunning(alone));

    // With a controller the same questions reach the player's dialog.
    TurnWnd owned;
    owned.controller = &player;
    host.showDialog(owned, "質問", "worlduihost_q", 2, 50, nullptr);
    EXPECT_FALSE(dialogIdle());
    player.scrollTargetX = 40;
    player.scrollTargetY = 60;
    ASSERT_TRUE(host.scrollTarget(owned).has_value());
    EXPECT_EQ(host.scrollTarget(owned)->x, 40);
    EXPECT_EQ(host.scrollTarget(owned)->y, 60);
}

} // namespace
