/*
 * Tests for `GameManager` and the helpers around it: rectangle overlap, which manager the engine
 * asks, the sound repeat and visibility guard, frame rates in and out of battle, pausing, clearing
 * at stage end, the stage loop, start-up wiring and the no-fade music list. The fixture gives each
 * test a fresh manager on the fixed clock. It closes the global pause and status windows before
 * and after each test, because every test shares them. `QuitAfter` lets `run` end after a set
 * number of frames without drawing or waiting, and `Counter` counts how often the task makes it
 * act.
 */
#include "TestSprites.h"

#include "battle/BattleStatusWnd.h"
#include "battle/Block.h"
#include "engine/ui/ChildOwner.h"
#include "battle/ObjectPool.h"
#include "battle/PauseWnd.h"
#include "battle/RushMissile.h"
#include "flow/GameManager.h"
#include "base/Globals.h"
#include "flow/Player.h"
#include "platform/Sys.h"
#include "scriptlang/ConditionFunctions.h"
#include "scriptlang/ScriptParser.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using spritetest::Sprite;

// Quits after a number of frames; nothing is drawn.
class QuitAfter : public FrameHost {
  public:
    // `now` always returns 0 and `sleep` does nothing, so the loop never waits; `takeMessage` asks
    // to quit once the task's frame counter reaches the limit.
    QuitAfter(GameTask& task, int32_t frames) : task_(task), frames_(frames) {}
    uint32_t now() override { return 0; }
    void sleep(uint32_t) override {}
    bool takeMessage(bool& quit) override {
        quit = task_.frameCounter() >= frames_;
        return quit;
    }
    bool windowActive() override { return true; }
    void clear() override {}
    void draw() override {}
    void present() override {}

  private:
    GameTask& task_;
    int32_t frames_;
};

class Counter : public Actionable, public NoDeletedObject {
  public:
    void act() override { ++acts; }
    int acts = 0;
};

// A manager of its own, with the fixed clock so that the repeat guard can be stepped.
class GameManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The previous clock mode is kept so that `TearDown` can restore it for later tests.
        wasFixed_ = plat::fixedClock();
        plat::setFixedClock(true);
        forgetPauseWnd();
        battleStatusWnd.close(false);
    }
    void TearDown() override {
        plat::setFixedClock(wasFixed_);
        forgetPauseWnd();
        battleStatusWnd.close(false);
    }
    // Closed and bound to no stage, as before the first battle.
    static void forgetPauseWnd() {
        pauseWnd.close(false);
        // Unbinding the window from any stage and clearing `attached` brings it back to its state
        // before any battle.
        pauseWnd.reset(nullptr, nullptr);
        pauseWnd.attached = false;
    }

    // A separate manager for each test; the global `gameManager` stays untouched.
    std::unique_ptr<GameManager> manager = std::make_unique<GameManager>();

  private:
    bool wasFixed_ = false;
};

TEST(RectsOverlap, OnlyANonEmptyIntersectionCounts) {
    const struct {
        Rect a, b;
        bool overlap;
    } cases[] = {
        {{0, 0, 10, 10}, {5, 5, 15, 15}, true},
        {{0, 0, 10, 10}, {2, 2, 3, 3}, true},
        {{0, 0, 10, 10}, {10, 0, 20, 10}, false}, // touching edges
        {{0, 0, 10, 10}, {0, 10, 10, 20}, false},
        {{0, 0, 10, 10}, {5, 5, 5, 8}, false},   // empty
        {{0, 0, 10, 10}, {-5, -5, 0, 0}, false},
        {{-10, -10, -1, -1}, {-2, -2, 4, 4}, true},
    };
    // Each pair is checked in both orders, since overlap must be symmetric; touching edges and
    // empty rectangles never count.
    for (const auto& c : cases) {
        EXPECT_EQ(rectsOverlap(c.a, c.b), c.overlap) << c.b.left << "," << c.b.top;
        EXPECT_EQ(rectsOverlap(c.b, c.a), c.overlap) << c.b.left << "," << c.b.top;
    }
}

// The engine's code asks the game's one manager, never one a test builds beside it.
TEST(RunningManager, IsTheGamesOwnManagerWhateverOthersAreBuilt) {
    // `runningManager` keeps returning the global manager before, during and after the life of
    // another `GameManager`.
    EXPECT_EQ(&runningManager(), static_cast<GameMngBase*>(&gameManager));
    {
        GameManager other;
        EXPECT_EQ(&runningManager(), static_cast<GameMngBase*>(&gameManager));
    }
    EXPECT_EQ(&runningManager(), static_cast<GameMngBase*>(&gameManager));
    EXPECT_EQ(&runningManager().mainGameData(), &gameManager.gameData);
    EXPECT_EQ(&runningManager().mainGameEvent(), &gameManager.gameEvent);
}

TEST_F(GameManagerTest, TheSameSoundIsNotPlayedAgainWithin200Milliseconds) {
    // The name "@" is refused outright.
    EXPECT_FALSE(manager->soundAllowed("@", nullptr));
    EXPECT_TRUE(manager->soundAllowed("hit", nullptr));
    // Timeline on the fixed clock: "hit" plays at 0, is refused at 150, plays at 250 and restarts
    // its guard there, is refused at 449 and plays at 450.
    plat::sleepMs(150);
    EXPECT_FALSE(manager->soundAllowed("hit", nullptr));
    EXPECT_TRUE(manager->soundAllowed("slash", nullptr)) << "names do not block each other";
    plat::sleepMs(100);
    EXPECT_TRUE(manager->soundAllowed("hit", nullptr)) << "250 ms after its first play";
    plat::sleepMs(199);
    EXPECT_FALSE(manager->soundAllowed("hit", nullptr));
    plat::sleepMs(1);
    EXPECT_TRUE(manager->soundAllowed("hit", nullptr));
}

TEST_F(GameManagerTest, AnEmitterOutsideTheVisibleAreaPlaysNothing) {
    // The window is set up so that a visible area exists for the emitter's rectangle to be tested
    // against.
    manager->gameWindow.setUp(&manager->task, nullptr, nullptr, nullptr);
    const int32_t w = screenWidth, h = screenHeight;
    const struct {
        Rect sprite;
        bool plays;
    } cases[] = {
        {{10, 10, 42, 42}, true},
        {{w - 1, 10, w + 31, 42}, true},
        {{w, 10, w + 32, 42}, false}, // touching the right edge
        {{-32, 10, 0, 42}, false},
        {{10, h, 42, h + 32}, false},
        {{10, -31, 42, 1}, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        Sprite sprite(c.sprite.left, c.sprite.top, c.sprite.right - c.sprite.left, c.sprite.bottom - c.sprite.top);
        // A name of its own each time, so that only the position decides.
        EXPECT_EQ(manager->soundAllowed("s" + std::to_string(n++), &sprite), c.plays) << c.sprite.left;
    }
}

TEST_F(GameManagerTest, BattleSpeedsFollowThePauseWindowOnlyInBattle) {
    const struct {
        bool battle;
        bool attached; // the pause window belongs to the stage
        int32_t speed;
        int32_t fps;
        int32_t ms;
    } cases[] = {
        {true, true, 50, 50, 20}, {true, true, 100, 100, 10}, {true, false, 100, 25, 40}, {false, true, 50, 30, 33},
    };
    for (const auto& c : cases) {
        // The frame rate is reset for each case, so no case depends on the one before.
        manager->task.setFrameRate(30);
        manager->gameEvent.inBattle = c.battle;
        pauseWnd.attached = c.attached;
        pauseWnd.chosenSpeed = c.speed;
        // In battle with the pause window attached, the chosen speed becomes the frame rate and ms
        // is 1000 / fps: 50 gives 20 and 100 gives 10. Detached, the battle runs at 25 fps and 40
        // ms. Outside battle the 30 fps stays and 1000 / 30 truncates to 33.
        manager->setConfiguredSpeed();
        EXPECT_EQ(manager->task.framesPerSecond(), c.fps) << c.speed;
        EXPECT_EQ(manager->task.msPerFrame(), c.ms) << c.speed;
        manager->setNormalSpeed();
        EXPECT_EQ(manager->task.framesPerSecond(), c.battle ? 25 : 30);
    }
}

TEST_F(GameManagerTest, ThePauseRequestIsHeardOnlyWhileNothingModalRuns) {
    EXPECT_FALSE(manager->isPauseToggleRequested()) << "no player yet";
    // Setting up the title menu creates the player controller and the first enemy, so a player now
    // exists whose request can be read.
    manager->gameEvent.setupTitleMenu(*manager);
    Player* player = manager->gameEvent.playerController();
    ASSERT_TRUE(player);
    EXPECT_EQ(manager->gameEvent.player, player);
    EXPECT_TRUE(manager->gameEvent.enemy1);
    player->pauseRequested = true;
    EXPECT_TRUE(manager->isPauseToggleRequested());
    // While a modal run is under way, the same request goes unheard.
    manager->task.beginModal("dialog");
    EXPECT_FALSE(manager->isPauseToggleRequested());
}

TEST_F(GameManagerTest, PausingABattleOpensAndClosesThePauseWindow) {
    manager->gameEvent.gameMode = 2;
    manager->gameEvent.inBattle = true;
    battleStatusWnd.open(nullptr);
    manager->enterPause();
    EXPECT_TRUE(pauseWnd.isOpen(false));
    manager->leavePause();
    EXPECT_FALSE(pauseWnd.isOpen(false));
    // Leaving the pause also closes the battle status window that was opened beforehand.
    EXPECT_FALSE(battleStatusWnd.isOpen(false));
    // A battle stage whose battle has not begun has no pause display.
    manager->gameEvent.inBattle = false;
    manager->enterPause();
    EXPECT_FALSE(pauseWnd.isOpen(false));
}

TEST_F(GameManagerTest, EndingAStageFreesThePoolsAndTheActors) {
    Block::createPool();
    ASSERT_EQ(Block::poolSize(), static_cast<size_t>(Block::kPoolSize));
    ASSERT_TRUE(Block::acquire());
    ASSERT_TRUE(Block::acquire());
    auto* pooled = new spritetest::PooledSprite(0, 0, 8, 8);
    pooled->inUse = true;
    // The sprite is registered in the named pool list, so that `endStage` can find it and release
    // it.
    ObjectPool::objectsOf("PooledSprite").push_back(pooled);
    ChildOwner owner(nullptr, 0, 0, 8, 8);
    Sprite child(0, 0, 4, 4);
    ChildLink* link = owner.attachChild(&child, 1, 1);
    RushMissile missile;
    missile.inUse = 1;
    // The missile list is global and the missile lives on the stack, so it is taken out again at
    // the end of the test.
    rushMissiles().push_back(&missile);
    int deleted = 0;
    auto* actor = new Sprite(0, 0, 8, 8, 0, 0, &deleted);
    Counter kept;
    manager->task.addActor(actor);
    manager->task.addActor(&kept);
    // Updating moves both added actors into the active list, which `endStage` must then empty.
    manager->task.updateActors();

    manager->endStage();
    EXPECT_EQ(Block::handedOut(), 0);
    EXPECT_FALSE(pooled->inUse);
    EXPECT_FALSE(link->inUse);
    EXPECT_FALSE(missile.inUse);
    EXPECT_EQ(deleted, 0) << "sprites belong to the grid";
    EXPECT_TRUE(manager->task.activeList().empty());
    std::erase(rushMissiles(), &missile);
    // `endStage` did not delete the actor, so the test frees it.
    delete actor;
}

TEST_F(GameManagerTest, TheStageLoopBuildsTheStageItsNumberNames) {
    // Stage 3 builds nothing: the actors that exist go on acting. Stage 0 starts afresh.
    const struct {
        int32_t stage;
        int acts;
    } cases[] = {{3, 4}, {0, 0}, {7, 4}};
    for (const auto& c : cases) {
        GameManager m;
        // The host quits once five frames have run; when the stage builds nothing, the counter
        // acts 4 times in that span.
        QuitAfter host(m.task, 5);
        m.task.setHost(&host);
        // No `startUp` runs here, so the event side needs the manager pointer set by hand.
        m.gameEvent.manager = &m;
        m.gameEvent.stage = c.stage;
        Counter counter;
        m.task.addActor(&counter);
        EXPECT_EQ(m.run(), 0);
        EXPECT_EQ(counter.acts, c.acts) << c.stage;
        EXPECT_EQ(m.runState, 2);
    }
}

TEST_F(GameManagerTest, StartUpPreparesTheEngineAndTheGame) {
    manager->startUp();
    // After start-up the frame rate is 25 fps, 40 ms a frame, the same as the battle's normal
    // speed above.
    EXPECT_EQ(manager->task.framesPerSecond(), 25);
    EXPECT_EQ(manager->task.msPerFrame(), 40);
    EXPECT_TRUE(manager->gameWindow.model());
    EXPECT_TRUE(manager->gameWindow.view());
    EXPECT_TRUE(manager->gameWindow.mouse());
    EXPECT_EQ(manager->gameWindow.rect().right, screenWidth);
    EXPECT_EQ(manager->gameWindow.rect().bottom, screenHeight);
    EXPECT_EQ(manager->gameData.gameCtrl, &manager->gameCtrl);
    EXPECT_EQ(manager->gameData.gameEvent, &manager->gameEvent);
    EXPECT_EQ(manager->gameCtrl.gameData, &manager->gameData);
    EXPECT_EQ(manager->gameEvent.manager, manager.get());
    EXPECT_TRUE(manager->gameEvent.playerController());
    EXPECT_EQ(Block::poolSize(), static_cast<size_t>(Block::kPoolSize));
    EXPECT_FALSE(conditionFunctionTable().empty());
}

TEST_F(GameManagerTest, TheNoFadeMusicListIsReadUnlessMusicIsOff) {
    static const ScriptFile file{"context.dat", "context.dat"};
    const bool wasOff = musicOff;
    for (const bool off : {false, true}) {
        auto m = std::make_unique<GameManager>();
        // A null result means the context text parsed without error.
        ASSERT_EQ(m->gameData.scripts.parser().parseScriptText(
                      "context\n{\n\tnofade_bgm = Fanfare, jingle\n}\n", file),
                  nullptr);
        musicOff = off;
        m->startUp();
        // The list entry "Fanfare" matches the file "fanfare.mid", so matching ignores case and
        // the .mid ending; a file that is not listed never matches.
        EXPECT_EQ(m->music.isNoFade("fanfare.mid"), !off);
        EXPECT_EQ(m->music.isNoFade("jingle.mid"), !off);
        EXPECT_FALSE(m->music.isNoFade("march.mid"));
    }
    // `musicOff` is global, so its earlier value is put back for the tests that follow.
    musicOff = wasOff;
}

} // namespace
