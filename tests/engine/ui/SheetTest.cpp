// Fades and captions stepped frame by frame on a manager of their own: alpha ramps, chaining,
// the modal set, the dialog and message waits, and the stage change at the end of a chain.
#include "engine/ui/FadeSheet.h"
#include "engine/ui/MessageSheet.h"
#include "flow/DialogWnd.h"

#include "battle/NewGameModel.h"
#include "flow/GameManager.h"
#include "engine/GameView.h"
#include "base/Globals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Each call to setNormalSpeed adds one to normalSpeedCalls, so
// TwoSheetsInOneFrameMakeTheLoopModalOnce can check that starting two sheets in the same frame
// calls it only once.
class CountingManager : public GameManager {
  public:
    void setNormalSpeed() override { ++normalSpeedCalls; }
    int32_t normalSpeedCalls = 0;
};

// Frames without a window: a clock that never makes the loop wait, nothing drawn.
class QuietHost : public FrameHost {
  public:
    uint32_t now() override { return clock += 1000; }
    void sleep(uint32_t) override {}
    bool takeMessage(bool&) override { return false; }
    bool windowActive() override { return true; }
    void clear() override {}
    void draw() override {}
    void present() override {}
    uint32_t clock = 0;
};

// Every test gets a new manager with its own task and view, so the lists that shown, acting and
// disposed search hold only the sheets that test made.
class SheetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        manager = std::make_unique<CountingManager>();
        manager->gameWindow.setUp(&manager->task, std::make_unique<NewGameModel>(101),
                                  std::make_unique<GameView>(screenWidth, screenHeight), nullptr);
        manager->task.resetForStage();
        // dialogWnd is global, and a non-empty queue holds a darkening fade (see
        // DialogHoldsOnlyTheDarkeningFade), so the queue is emptied before and after each test.
        dialogWnd.queue.clear();
    }
    void TearDown() override {
        dialogWnd.queue.clear();
        // The view's lists are cleared before the actors are deleted, because those lists hold the
        // sheets' skins.
        manager->gameWindow.view()->clearLists();
        manager->task.deleteStageObjects();
        manager->task.deleteActors();
        manager.reset();
        // lingeringSheet is global, so each test that sets it must also see it taken away.
        EXPECT_EQ(lingeringSheet, nullptr);
    }
    void frame() { manager->task.runFrame(host); }
    // Counts the skin pointer in the front views and wants exactly one, so a skin added twice also
    // counts as not shown.
    bool shown(const Sheet& sheet) const {
        const auto& list = manager->gameWindow.view()->frontViews();
        return std::count(list.begin(), list.end(), sheet.skin.get()) == 1;
    }
    bool acting(const Sheet& sheet) const {
        const auto& list = manager->task.activeList();
        return std::count(list.begin(), list.end(), &sheet) == 1;
    }
    bool disposed(const Sheet& sheet) const {
        const auto& list = manager->task.disposalList();
        return std::count(list.begin(), list.end(), &sheet) == 1;
    }

    std::unique_ptr<CountingManager> manager;
    QuietHost host;
};

// sheetCount runs on across the whole test run, so the test reads it first instead of expecting a
// fixed number.
TEST_F(SheetTest, NamesAreNumberedForTheRun) {
    const int32_t first = sheetCount();
    FadeInSheet a(manager.get());
    FadeInSheet b(manager.get());
    EXPECT_EQ(a.name, "Sheet" + std::to_string(first));
    EXPECT_EQ(b.name, "Sheet" + std::to_string(first + 1));
}

TEST_F(SheetTest, DarkeningFadeRampsAndEndsTheStage) {
    auto* fade = new FadeOutSheet(manager.get(), 1);
    EXPECT_EQ(fade->skin->alpha, 0);
    EXPECT_EQ(fade->skin->layer, 100);
    fade->start();
    EXPECT_TRUE(shown(*fade));
    EXPECT_TRUE(manager->task.modalSet().contains(fade->name));
    std::vector<int32_t> alphas;
    // The stage must not change before the fade's last step, so runState is checked before each of
    // the first 16 frames.
    for (int32_t i = 0; i < 16; ++i) {
        EXPECT_EQ(manager->runState, 0) << i;
        frame(); // the first frame only lets the new actor join
        alphas.push_back(fade->skin->alpha);
    }
    frame();
    alphas.push_back(fade->skin->alpha);
    // After the join frame, step k gives alpha 16*k (step 14 gives 224), but step 15 goes straight
    // to 255 instead of 240, and step 16 keeps 255 and sets the stage.
    const std::vector<int32_t> expected{0,   16,  32,  48,  64,  80,  96,  112, 128,
                                        144, 160, 176, 192, 208, 224, 255, 255};
    EXPECT_EQ(alphas, expected);
    EXPECT_EQ(fade->step, 16);
    EXPECT_EQ(manager->gameEvent.stage, 1);
    EXPECT_EQ(manager->runState, 1);
    // The stage ends: everything stays in place for the stage's clean-up.
    EXPECT_TRUE(shown(*fade));
    EXPECT_TRUE(acting(*fade));
    // The modal set loses the fade's name only one frame after the stage ends.
    frame();
    EXPECT_FALSE(manager->task.modalSet().contains(fade->name));
}

TEST_F(SheetTest, BrighteningFadeRampsDownAndRemovesItself) {
    auto* fade = new FadeInSheet(manager.get());
    EXPECT_EQ(fade->skin->alpha, 255);
    fade->start();
    frame();
    std::vector<int32_t> alphas;
    for (int32_t i = 0; i < 15; ++i) {
        frame();
        alphas.push_back(fade->skin->alpha);
    }
    // Step k shows the darkening fade's alpha for step 16-k: step 1 is 255 (that fade's step 15),
    // step 2 is 224, down to 16 at step 15. The 16th step then removes the sheet.
    const std::vector<int32_t> expected{255, 224, 208, 192, 176, 160, 144, 128, 112, 96, 80, 64, 48, 32, 16};
    EXPECT_EQ(alphas, expected);
    frame();
    EXPECT_EQ(manager->runState, 0);
    EXPECT_FALSE(shown(*fade));
    EXPECT_TRUE(disposed(*fade));
    EXPECT_FALSE(acting(*fade));
}

TEST_F(SheetTest, DialogHoldsOnlyTheDarkeningFade) {
    auto* dark = new FadeOutSheet(manager.get(), kNoStageChange);
    auto* bright = new FadeInSheet(manager.get());
    dark->start();
    bright->start();
    frame();
    // A non-empty dialog queue stops only the darkening fade. The brightening fade, which joined
    // in the frame before, takes one step in each of the 5 frames.
    dialogWnd.queue.resize(1);
    for (int32_t i = 0; i < 5; ++i)
        frame();
    EXPECT_EQ(dark->step, 0);
    EXPECT_EQ(bright->step, 5);
    dialogWnd.queue.clear();
    frame();
    EXPECT_EQ(dark->step, 1);
}

TEST_F(SheetTest, TwoSheetsInOneFrameMakeTheLoopModalOnce) {
    auto* a = new FadeInSheet(manager.get());
    auto* b = new FadeInSheet(manager.get());
    a->start();
    b->start();
    EXPECT_EQ(manager->normalSpeedCalls, 1);
    EXPECT_EQ(manager->task.modalSet().size(), 2u);
    frame();
}

TEST_F(SheetTest, CaptionChainsIntoAFadeThatChangesTheStage) {
    auto* fade = new FadeOutSheet(manager.get(), 2);
    auto* caption = new MessageSheet(240, 30, manager.get(), "第一章", fade, 50);
    EXPECT_EQ(fade->previous, caption);
    // Only the last sheet of a chain changes the stage, so the caption gets kNoStageChange even
    // though the fade it leads to changes it.
    EXPECT_EQ(caption->targetStage, kNoStageChange);
    EXPECT_EQ(caption->skin->alpha, 0);
    EXPECT_EQ(caption->skin->rect.top, 200);
    EXPECT_EQ(caption->skin->rect.bottom, 280);
    caption->start();
    frame();
    int32_t framesToFull = 0;
    while (caption->skin->alpha < 255 && framesToFull < 100) {
        frame();
        ++framesToFull;
    }
    // Frame 207 only lets the caption join, so full alpha comes on the caption's 11th step.
    EXPECT_EQ(framesToFull, 11);
    while (caption->step < 49)
        frame();
    EXPECT_FALSE(shown(*fade));
    frame(); // the caption's 50th frame starts the fade
    EXPECT_TRUE(shown(*fade));
    // When the fade starts, the caption is still shown under it.
    EXPECT_TRUE(shown(*caption));
    int32_t frames = 0;
    while (manager->runState == 0 && frames < 100) {
        frame();
        ++frames;
    }
    // The fade joins in the frame that starts it, then takes its 16 steps.
    EXPECT_EQ(frames, 16);
    EXPECT_EQ(manager->gameEvent.stage, 2);
}

TEST_F(SheetTest, CaptionWithoutChangeRemovesTheWholeChain) {
    auto* fade = new FadeInSheet(manager.get());
    auto* caption = new MessageSheet(100, 20, manager.get(), "x", fade, 3);
    caption->start();
    // Four frames are the join frame plus the caption's 3 steps, and the third step starts the
    // fade.
    for (int32_t i = 0; i < 4; ++i)
        frame();
    EXPECT_TRUE(shown(*fade));
    // The fade joined in frame 4, so these 17 frames cover its 16 steps with one frame to spare.
    // Then both sheets of the chain are disposed together.
    for (int32_t i = 0; i < 17; ++i)
        frame();
    EXPECT_EQ(manager->runState, 0);
    EXPECT_FALSE(shown(*fade));
    EXPECT_FALSE(shown(*caption));
    EXPECT_TRUE(disposed(*fade));
    EXPECT_TRUE(disposed(*caption));
    frame();
    // As in the darkening test, the modal set empties only one frame after the sheets are
    // disposed.
    EXPECT_TRUE(manager->task.modalSet().empty());
}

TEST_F(SheetTest, AStageEndingMidChainDeletesTheSheetsNotYetStarted) {
    // Run under the leak checker: the fade and the second caption never start.
    auto* fade = new FadeOutSheet(manager.get(), 2);
    auto* second = new MessageSheet(200, 20, manager.get(), "b", fade, 30);
    (new MessageSheet(100, 20, manager.get(), "a", second, 30))->start();
    frame();
    // After one frame the first caption has joined but has not reached its 30th step, so the
    // second caption and the fade are still unstarted when deleteActors runs.
    EXPECT_FALSE(second->started);
    manager->task.deleteActors();
}

TEST_F(SheetTest, MessageCaptionHoldsUntilTheClick) {
    auto* caption = new MessageSheet2(10, nullptr, "待て", manager.get(), 100);
    caption->start();
    // start sets messageWait. While it stays true the caption stops at step 8, and once it is
    // cleared a single frame takes the step from 8 to 10 and removes the caption.
    EXPECT_TRUE(manager->gameEvent.messageWait);
    for (int32_t i = 0; i < 30; ++i)
        frame();
    EXPECT_EQ(caption->step, 8);
    EXPECT_TRUE(shown(*caption));
    manager->gameEvent.messageWait = false;
    frame();
    EXPECT_EQ(caption->step, 10);
    EXPECT_FALSE(shown(*caption));
}

TEST_F(SheetTest, FadingCaptionStaysForTheMessageAndFadesOut) {
    auto* caption = new FadeMessageSheet("報告", manager.get(), 100);
    // The caption waits at step 39, one short of its duration of 40, at full alpha until
    // messageWait is cleared.
    EXPECT_EQ(caption->duration, 40);
    caption->start();
    for (int32_t i = 0; i < 60; ++i)
        frame();
    EXPECT_EQ(caption->step, 39);
    EXPECT_EQ(caption->skin->alpha, 255);
    manager->gameEvent.messageWait = false;
    std::vector<int32_t> alphas;
    for (int32_t i = 0; i < 11; ++i) {
        frame();
        alphas.push_back(caption->skin->alpha);
    }
    // Each frame lowers alpha by 25 (255-25k gives 230 down to 5 over 10 frames). The 11th frame
    // keeps 5 and reaches step 50, which removes the sheet.
    const std::vector<int32_t> expected{230, 205, 180, 155, 130, 105, 80, 55, 30, 5, 5};
    EXPECT_EQ(alphas, expected);
    EXPECT_EQ(caption->step, 50);
    EXPECT_FALSE(shown(*caption));
    EXPECT_TRUE(disposed(*caption));
}

TEST_F(SheetTest, BlackStaysBetweenFadeOutAndFadeIn) {
    lingeringSheet = new FadeOutSheet(manager.get(), kKeepSheetPicture);
    FadeSheet* black = lingeringSheet;
    black->start();
    // 18 frames are the join frame, the 16 steps and one more.
    for (int32_t i = 0; i < 18; ++i)
        frame();
    // Done and off the loop, its picture stays.
    EXPECT_EQ(black->step, 16);
    EXPECT_EQ(manager->runState, 0);
    EXPECT_TRUE(shown(*black));
    EXPECT_FALSE(acting(*black));
    EXPECT_FALSE(disposed(*black));
    EXPECT_TRUE(manager->task.modalSet().empty());
    auto* bright = new FadeInSheet(manager.get());
    bright->start();
    frame();
    // This frame only takes the black sheet away, so the bright fade's skin is left as the only
    // front view and its step is still 0.
    frame(); // takes the black sheet away and does nothing else
    EXPECT_EQ(lingeringSheet, nullptr);
    EXPECT_EQ(manager->gameWindow.view()->frontViews().size(), 1u);
    EXPECT_EQ(bright->step, 0);
    frame();
    EXPECT_EQ(bright->step, 1);
    EXPECT_EQ(bright->skin->alpha, 255);
}

TEST_F(SheetTest, BrighteningFadeWaitsForTheBlackToFinish) {
    lingeringSheet = new FadeOutSheet(manager.get(), kKeepSheetPicture);
    lingeringSheet->start();
    auto* bright = new FadeInSheet(manager.get());
    bright->start();
    for (int32_t i = 0; i < 10; ++i)
        frame();
    // While the lingering black sheet is still fading, the bright fade does not step.
    EXPECT_NE(lingeringSheet, nullptr);
    EXPECT_EQ(bright->step, 0);
    for (int32_t i = 0; i < 10; ++i)
        frame();
    EXPECT_EQ(lingeringSheet, nullptr);
    EXPECT_GT(bright->step, 0);
}

TEST_F(SheetTest, ACaptionWithoutFramesStillEnds) {
    // With zero frames the caption still ends: the join frame and one step are enough to dispose
    // of it.
    auto* caption = new MessageSheet(100, 20, manager.get(), "x", nullptr, 0);
    caption->start();
    frame();
    frame();
    EXPECT_TRUE(disposed(*caption));
}

} // namespace
