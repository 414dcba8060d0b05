/*
 * Floating text sprites are spawned from a picture name over an anchor sprite, and these tests
 * check where they are placed, that a missing picture spawns nothing, how they wait out a delay
 * and then rise and fade, how they act during a pause, and how the object pool reuses them. The
 * fixture builds a window with a model, view and mouse, registers one test picture's rectangle and
 * UVs, and binds the anchor to the window. Teardown clears the window before deleting the pooled
 * objects. Filing is checked against the model's grid cell under the text's centre.
 */
#include "battle/GridFiling.h"
#include "battle/FlyText.h"
#include "battle/NewGameModel.h"
#include "battle/ObjectPool.h"
#include "engine/GameMouse.h"
#include "engine/GameTask.h"
#include "engine/GameView.h"
#include "engine/GameWindow.h"
#include "base/Globals.h"
#include "engine/ImageAtlas.h"
#include "engine/ui/S_Chara.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <typeinfo>

namespace {

class FlyTextTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Starting from an empty pool keeps objects left by an earlier test from being handed out
        // again.
        ObjectPool::deleteAll();
        window.setUp(&task, std::make_unique<NewGameModel>(101), std::make_unique<GameView>(screenWidth, screenHeight),
                     std::make_unique<NewGameMouse>(screenWidth, screenHeight, nullptr));
        window.resetForStage(0);
        // A rectangle from 10 to 31 across and 20 to 30 down gives a picture 21 wide and 10 high,
        // the size the placement test expects.
        imageRects["t_flytest"] = Rect{10, 20, 31, 30};
        imageUVs["t_flytest"] = ImageUV{0.1f, 0.2f, 0.3f, 0.4f, 0.2f, 0.2f};
        anchor.owner = &window;
    }
    void TearDown() override {
        imageRects.erase("t_flytest");
        imageUVs.erase("t_flytest");
        // The pooled sprites are deleted below: nothing may point at them afterwards.
        window.clear();
        task.resetForStage();
        ObjectPool::deleteAll();
    }
    // True when the text stands exactly once in the grid cell under its centre.
    bool flyTextFiled(const FlyText* t) { return battletest::filedOnce(window, *t); }

    GameTask task;
    GameWindow window;
    // The anchor stands at (100, 100) and is 50 by 30, so a centred text lands at 100 + 14 and 100
    // + 10.
    S_Chara anchor{nullptr, 100, 100, 50, 30};
};

TEST_F(FlyTextTest, TheTextIsCentredOnTheSpriteWithTheSizeOfItsPicture) {
    FlyText* t = FlyText::spawnMessage(&anchor, "t_flytest", false, 0);
    ASSERT_TRUE(t);
    // (50 - 21) / 2 and (30 - 10) / 2.
    EXPECT_EQ(t->left, 114);
    EXPECT_EQ(t->top, 110);
    EXPECT_EQ(t->width(), 21);
    EXPECT_EQ(t->height(), 10);
    EXPECT_FLOAT_EQ(t->getImage().uv->left, 0.1f);
    EXPECT_EQ(t->drawPass(), 3);
    EXPECT_TRUE(flyTextFiled(t));
    // Toward zero when the text is the wider: (50 - 61) / 2 is -5.
    FlyText* wide = FlyText::acquireCentred(anchor, &window, 61, 10);
    // The anchor's left of 100 plus the offset of -5 gives 95.
    EXPECT_EQ(wide->left, 95);
}

TEST_F(FlyTextTest, AMissingPictureShowsNothing) {
    EXPECT_EQ(FlyText::spawnMessage(&anchor, "t_nothing_here", false, 0), nullptr);
    // A refused spawn leaves nothing queued for the task either.
    EXPECT_TRUE(task.pendingList().empty());
}

TEST_F(FlyTextTest, TheTextWaitsOutItsDelayThenRisesAndFades) {
    // With delay 0 or 1 the text rises from the first frame, but delay 0 is released one frame
    // sooner and rises once fewer. With delay 10 it stands still for frames 1 to 9, rises on
    // frames 10 to 74 (65 rises) and is released on frame 75.
    const struct {
        int32_t delay;
        int frames; // until it is released
        int rises;
    } cases[] = {{0, 65, 64}, {1, 66, 65}, {10, 75, 65}};
    for (const auto& c : cases) {
        FlyText* t = FlyText::spawnMessage(&anchor, "t_flytest", false, c.delay);
        ASSERT_TRUE(t);
        const int32_t top = t->top;
        int frames = 0;
        // The 200-frame cap ends the loop even if the text is never released.
        while (t->inUse && frames < 200) {
            const int32_t before = t->top, alpha = t->alpha();
            t->act();
            ++frames;
            // The releasing frame is not checked for movement, but its top still counts toward the
            // total rise.
            if (!t->inUse)
                break;
            if (frames < c.delay) {
                EXPECT_EQ(t->top, before) << c.delay << " " << frames;
                EXPECT_EQ(t->alpha(), 255) << c.delay << " " << frames;
            } else {
                EXPECT_EQ(t->top, before - 2) << c.delay << " " << frames;
                // The fade is 3 per frame and stops at 0.
                EXPECT_EQ(t->alpha(), std::max(alpha - 3, 0)) << c.delay << " " << frames;
            }
            EXPECT_TRUE(flyTextFiled(t)) << c.delay << " " << frames;
        }
        EXPECT_EQ(frames, c.frames) << c.delay;
        EXPECT_EQ(top - t->top, 2 * c.rises) << c.delay;
        // Once released, the text is no longer filed in the grid.
        EXPECT_FALSE(flyTextFiled(t)) << c.delay;
    }
}

TEST_F(FlyTextTest, OnlyATextAskedToActWhilePausedRisesDuringThePause) {
    FlyText* waiting = FlyText::spawnMessage(&anchor, "t_flytest", false, 0);
    FlyText* rising = FlyText::spawnMessage(&anchor, "t_flytest", true, 0);
    // The first update lets both texts act once. During the pause only the text spawned with the
    // flag set acts, rising 2 pixels in each of the two paused updates.
    task.updateActors();
    task.setPaused(true);
    const int32_t top = waiting->top;
    task.updateActors();
    task.updateActors();
    EXPECT_EQ(waiting->top, top);
    EXPECT_EQ(rising->top, top - 4);
}

TEST_F(FlyTextTest, AllFiftyOneTextsAreIdleAfterTheStageAndTheFirstComesBackFirst) {
    FlyText* first = FlyText::spawnMessage(&anchor, "t_flytest", false, 0);
    for (int i = 1; i < 51; ++i)
        ASSERT_TRUE(FlyText::spawnMessage(&anchor, "t_flytest", false, 0));
    // The pool keeps one list per type, keyed by the type's RTTI name.
    const ObjectPool::List& list = ObjectPool::objectsOf(typeid(FlyText).name());
    ASSERT_EQ(list.size(), 51u);
    // The window is cleared before the release so that no window list still holds the texts.
    window.clear();
    ObjectPool::releaseAll();
    EXPECT_TRUE(std::none_of(list.begin(), list.end(), [](const F_Chara* t) { return t->inUse; }));
    // After the release, the next spawn is handed the first object of the list again.
    EXPECT_EQ(FlyText::spawnMessage(&anchor, "t_flytest", false, 0), first);
}

} // namespace
