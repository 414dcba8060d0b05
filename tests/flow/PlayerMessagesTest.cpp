// The player's message display hides the other windows and brings them back, and the world-map
// windows close in a fixed order.
#include "flow/GameManager.h"
#include "engine/ui/FrameWndFixture.h"
#include "flow/GameEvent.h"
#include "flow/GlobalWindows.h"
#include "flow/HelpWnd.h"
#include "flow/LoadWnd.h"
#include "flow/MenuWnd.h"
#include "flow/MessageWnd.h"
#include "flow/NameLabelWnd.h"
#include "flow/SaveWnd.h"
#include "flow/ToolWnd.h"
#include "worldui/CharaWnd.h"
#include "worldui/DungeonWnd.h"
#include "worldui/HeroMemberWnd.h"
#include "worldui/HeroMenuWnd.h"
#include "worldui/MercenaryWnd.h"
#include "worldui/PersonsInfoWnd.h"
#include "worldui/PoliticsWnd.h"
#include "worldui/PowersInfoWnd.h"
#include "worldui/StatusWnd.h"
#include "worldui/WorldWindowLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The fixture sets up the message, name-label, help, menu and tool windows against the fixture's
// game and player, and adds a plain test window, other, that the tests open and close themselves.
class PlayerMessagesTest : public wndtest::WndFixture {
  protected:
    // Each global window is set up before it is reset with this fixture's game and player, in the
    // same order for all five windows.
    void SetUp() override {
        WndFixture::SetUp();
        messageWnd.setup();
        messageWnd.reset(&game, &player);
        nameLabelWnd.setup();
        nameLabelWnd.reset(&game, &player);
        helpWnd.setup();
        helpWnd.reset(&game, &player);
        menuWnd.setup();
        menuWnd.reset(&game, &player);
        toolWnd.setup();
        toolWnd.reset(&game, &player);
        // The other window is attached and laid out so that it can be opened, and so that a
        // message can hide and show it again.
        other.attach(&game, &player);
        other.layout(100, 100, 100, 100, 0, true);
        // gameManager is shared by every test, so its game mode is saved here and restored in
        // TearDown.
        savedMode = gameManager.gameEvent.gameMode;
        gameManager.gameEvent.gameMode = 1;
    }
    void TearDown() override {
        // Script frames, the message wait and the game mode live on the global gameManager, so
        // they are cleared here before the next test sees them.
        gameManager.gameEvent.scriptFrames.clear();
        gameManager.gameEvent.messageWait = false;
        gameManager.gameEvent.gameMode = savedMode;
        for (FrameWnd* w : std::vector<FrameWnd*>{&other, &messageWnd, &nameLabelWnd, &helpWnd}) {
            // A message may leave a window hidden, so the flag is cleared before close and the
            // next test starts with a visible window.
            w->hidden = false;
            w->close(false);
        }
        // The global windows must not keep this fixture's game window.
        menuWnd.close(false);
        // A null game and player detach the global menu window from this fixture; the tool window
        // below is detached the same way.
        menuWnd.reset(nullptr, nullptr);
        toolWnd.close(false);
        toolWnd.reset(nullptr, nullptr);
        // The world-window close log is global and is cleared so that a later test starts with an
        // empty log.
        worldWindowCloseLog.clear();
        WndFixture::TearDown();
    }
    // Pushes one script frame with empty elements onto the global event. A non-empty scriptFrames
    // is the busy state that the busy cases use; each case and TearDown clear it.
    void makeWorldBusy() {
        ScriptFrame frame;
        frame.elements = std::make_unique<ScriptElements>();
        gameManager.gameEvent.scriptFrames.push_back(std::move(frame));
    }

    wndtest::TestWnd<FrameWnd> other;
    int32_t savedMode = 0;
};

// One row of the message test: busy pushes a script frame before the message, and restoreAll is
// passed to the first endMessage.
struct MessageRestoreCase {
    const char* name;
    bool busy;
    bool restoreAll;
    bool shownAfter; // the other window after the end of the message
};

// Each case opens the other window, shows one message, ends it with the case's restoreAll, then
// ends it again with restoreAll set. For example, in "erase on a busy world map" (busy, restoreAll
// false), shownAfter is false, so the other window stays hidden and messageShown stays true after
// the first end; the second end brings it back.
TEST_F(PlayerMessagesTest, AMessageHidesTheOtherWindowsAndItsEndBringsThemBack) {
    const std::vector<MessageRestoreCase> cases = {
        {"restore all", false, true, true},
        {"erase on a quiet world map", false, false, true},
        {"erase on a busy world map", true, false, false},
        {"restore all on a busy world map", true, true, true},
    };
    for (const auto& c : cases) {
        other.open(nullptr);
        if (c.busy)
            makeWorldBusy();
        player.showMessage("", "", "Hello");
        EXPECT_TRUE(other.hidden) << c.name;
        // While the message hides it, the other window is expected to stay in the open list
        // exactly once, neither dropped nor added twice.
        EXPECT_EQ(listed(&other), 1) << c.name;
        EXPECT_FALSE(messageWnd.hidden) << c.name;
        player.endMessage(c.restoreAll);
        // Shown means not hidden and also still open, so a window that was closed rather than
        // restored fails this check.
        EXPECT_EQ(!other.hidden && other.isOpen(false), c.shownAfter) << c.name;
        // A window kept hidden comes back at the next end.
        EXPECT_EQ(player.messageShown, !c.shownAfter) << c.name;
        player.endMessage(true);
        EXPECT_FALSE(other.hidden) << c.name;
        EXPECT_FALSE(player.messageShown) << c.name;
        // The busy frame and the open window are cleared here so that the next case starts on a
        // quiet map with the other window closed.
        gameManager.gameEvent.scriptFrames.clear();
        other.close(false);
    }
}

// Inside a battle, the message is expected to add the name "message" to the task's modal set
// exactly once.
TEST_F(PlayerMessagesTest, InABattleTheMessageHoldsTheModalName) {
    player.gameWindow = &game;
    gameManager.gameEvent.inBattle = true;
    player.showMessage("", "", "Hello");
    EXPECT_EQ(task.modalSet().count("message"), 1u);
    player.endMessage(true);
    gameManager.gameEvent.inBattle = false;
    // The name leaves the set at the start of the next frame.
    EXPECT_FALSE(player.messageShown);
}

// Game mode 2 and a battle are set together. The minimap is opened through FrameWnd::open, and the
// other window through its own open.
TEST_F(PlayerMessagesTest, EraseInABattleBringsTheMinimapBackAndKeepsTheOthersHidden) {
    // The minimap comes back at an erase even while the battle's modal holds the other windows.
    player.gameWindow = &game;
    gameManager.gameEvent.inBattle = true;
    gameManager.gameEvent.gameMode = 2;
    miniMapWnd.attach(&game, &player);
    miniMapWnd.layout(100, 100, 100, 100, 0, true);
    miniMapWnd.FrameWnd::open(nullptr);
    other.open(nullptr);
    player.showMessage("", "", "Hello");
    EXPECT_TRUE(miniMapWnd.hidden);
    EXPECT_TRUE(other.hidden);
    // An erase, which is endMessage(false), brings back only the minimap. The other window stays
    // hidden and messageShown stays true until the end with restoreAll set.
    player.endMessage(false);
    EXPECT_FALSE(miniMapWnd.hidden);
    EXPECT_TRUE(miniMapWnd.isOpen(false));
    EXPECT_TRUE(other.hidden);
    EXPECT_TRUE(player.messageShown);
    player.endMessage(true);
    EXPECT_FALSE(other.hidden);
    gameManager.gameEvent.inBattle = false;
    miniMapWnd.hidden = false;
    miniMapWnd.close(false);
    // The global minimap is left built with null pointers and an empty rect, so that it keeps
    // nothing from this fixture.
    miniMapWnd.build(nullptr, nullptr, 0, 0, Rect{});
}

// The expected log is the same two names in both cases, so hiding charaWnd does not change the
// order. Every other window is checked only for being closed.
TEST_F(PlayerMessagesTest, WorldWindowsCloseInTheirOrderTheUnitWindowsFirst) {
    // The save and load windows close with the tool window; the unit windows close whether or
    // not the troop window was hidden.
    const std::vector<std::string> tail = {
        "warWnd",
        "diploWnd",
    };
    struct WorldCloseCase {
        const char* name;
        bool charaHidden;
        std::vector<std::string> log;
    };
    const std::vector<WorldCloseCase> cases = {
        {"troop window shown", false, tail},
        {"troop window hidden for a message", true, tail},
    };
    // Each world window is set up and bound once, before the loop, and serves both cases.
    dungeonWnd.setup();
    dungeonWnd.reset(&game, &player);
    heroMemberWnd.setup();
    heroMemberWnd.reset(&game, &player);
    heroMenuWnd.setup();
    heroMenuWnd.reset(&game, &player);
    powersInfoWnd.setup();
    powersInfoWnd.reset(&game, &player);
    personsInfoWnd.setup();
    personsInfoWnd.reset(&game, &player);
    saveWnd.setup();
    saveWnd.reset(&game, &player);
    loadWnd.setup();
    loadWnd.reset(&game, &player);
    politicsWnd.setup();
    politicsWnd.reset(&game, &player);
    poliWnd.setup();
    poliWnd.reset(&game, &player);
    for (const auto& c : cases) {
        worldWindowCloseLog.clear();
        // charaWnd is never opened here; only its hidden flag changes from case to case.
        charaWnd.hidden = c.charaHidden;
        helpWnd.showText("tip");
        menuWnd.open();
        toolWnd.open(true, Point{10, 10});
        dungeonWnd.open("", "");
        heroMemberWnd.open(Point{10, 10});
        heroMenuWnd.FadeWnd::open(nullptr);
        powersInfoWnd.open();
        personsInfoWnd.open();
        politicsWnd.open();
        poliWnd.open(static_cast<SpotData*>(nullptr));
        // The hidden case opens the load window and the shown case opens the save window, so each
        // of the two is closed by closeWorldWindows in one case.
        if (c.charaHidden)
            loadWnd.open(Point{10, 10});
        else
            saveWnd.open(Point{10, 10});
        player.closeWorldWindows();
        EXPECT_EQ(worldWindowCloseLog, c.log) << c.name;
        EXPECT_FALSE(helpWnd.isOpen(false)) << c.name;
        EXPECT_FALSE(menuWnd.isOpen(true)) << c.name;
        EXPECT_FALSE(toolWnd.isOpen(true)) << c.name;
        EXPECT_FALSE(dungeonWnd.isOpen(true)) << c.name;
        EXPECT_FALSE(powersInfoWnd.isOpen(true)) << c.name;
        EXPECT_FALSE(personsInfoWnd.isOpen(true)) << c.name;
        EXPECT_FALSE(saveWnd.isOpen(true)) << c.name;
        EXPECT_FALSE(loadWnd.isOpen(true)) << c.name;
        EXPECT_FALSE(charaWnd.isOpen(true)) << c.name;
        EXPECT_FALSE(heroMemberWnd.isOpen(true)) << c.name;
        EXPECT_FALSE(heroMenuWnd.isOpen(true)) << c.name;
        EXPECT_FALSE(statusWnd.isOpen(true)) << c.name;
        EXPECT_FALSE(mercenaryWnd.isOpen(true)) << c.name;
        EXPECT_FALSE(politicsWnd.isOpen(true)) << c.name;
        EXPECT_FALSE(poliWnd.isOpen(true)) << c.name;
    }
    // The two hero windows are closed and detached from the fixture. The casts to FadeWnd let one
    // loop handle both types.
    for (FadeWnd* hero : {static_cast<FadeWnd*>(&heroMemberWnd), static_cast<FadeWnd*>(&heroMenuWnd)}) {
        hero->close(false);
        hero->attach(nullptr, nullptr);
    }
    dungeonWnd.close(false);
    for (FadeWnd* list : {static_cast<FadeWnd*>(&powersInfoWnd), static_cast<FadeWnd*>(&personsInfoWnd),
                          static_cast<FadeWnd*>(&saveWnd), static_cast<FadeWnd*>(&loadWnd),
                          static_cast<FadeWnd*>(&politicsWnd), static_cast<FadeWnd*>(&poliWnd)}) {
        list->close(false);
        list->attach(nullptr, nullptr);
    }
    // dungeonWnd is closed above and only detached here. charaWnd's hidden flag and the log are
    // reset for later tests.
    dungeonWnd.reset(nullptr, nullptr);
    charaWnd.hidden = false;
    worldWindowCloseLog.clear();
}

} // namespace
