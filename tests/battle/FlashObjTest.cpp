/*
 * Tests how a FlashObj spawned from a SkillData places, animates, sizes, times and files itself.
 * The fixture builds a GameWindow over a NewGameModel, a GameView and a NewGameMouse, and empties
 * the ObjectPool before and after each test. It also gives the skill a fixed size, alpha, colour
 * and lifetime. Each test spawns a flash with spawnNamed and steps it with act(). It then reads
 * the flash's geometry and picture, the window's filing and the task's pending and active lists.
 */
#include "battle/GridFiling.h"
#include "battle/FlashObj.h"
#include "battle/NewGameModel.h"
#include "battle/ObjectPool.h"
#include "engine/GameMouse.h"
#include "engine/GameTask.h"
#include "engine/GameView.h"
#include "engine/GameWindow.h"
#include "base/Globals.h"
#include "gamedata/SkillData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Each test gets a fresh task and window, and a skill that only the test itself changes further.
class FlashObjTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Emptied first so that objects from earlier tests cannot linger in the pool.
        ObjectPool::deleteAll();
        window.setUp(&task, std::make_unique<NewGameModel>(101), std::make_unique<GameView>(screenWidth, screenHeight),
                     std::make_unique<NewGameMouse>(screenWidth, screenHeight, nullptr));
        window.resetForStage(0);
        skill.w = 40;
        skill.h = 30;
        skill.a = 200;
        skill.color = 0x102030;
        skill.time = 100;
        // Picture k is told apart by its left texture coordinate.
        for (int k = 0; k < SkillData::kMaxFrames; ++k)
            skill.images[static_cast<size_t>(k)] = ImageUV{float(k), 0, float(k) + 1, 1, 1, 1};
    }
    void TearDown() override {
        // The pooled sprites are deleted below: nothing may point at them afterwards.
        window.clear();
        task.resetForStage();
        ObjectPool::deleteAll();
    }
    // Returns the index of the shown picture, or -1 when the flash has no texture coordinates.
    int flashPicture(const FlashObj& f) const {
        const ImageUV* uv = f.getImage().uv;
        return uv ? static_cast<int>(uv->left) : -1;
    }
    bool flashFiled(const FlashObj* f) { return battletest::filedOnce(window, *f); }

    GameTask task;
    GameWindow window;
    SkillData skill;
};

// Centred on (101, 51) with the skill's 40×30 size, the flash's left is 101 - 20 = 81 and its top
// is 51 - 15 = 36.
TEST_F(FlashObjTest, SpawningCentresTheSkillsPictureAndShowsIt) {
    FlashObj* f = FlashObj::spawnNamed(&skill, &window, 101, 51);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->left, 81);
    EXPECT_EQ(f->top, 36);
    EXPECT_EQ(f->width(), 40);
    EXPECT_EQ(f->height(), 30);
    EXPECT_EQ(f->alpha(), 200);
    EXPECT_EQ(f->colour(), 0x102030u);
    EXPECT_EQ(f->definition, &skill);
    EXPECT_EQ(f->drawPass(), 1);
    EXPECT_TRUE(flashFiled(f));
    // A newly spawned flash sits once in the task's pending list.
    EXPECT_EQ(std::count(task.pendingList().begin(), task.pendingList().end(), f), 1);
    // A given size wins over the skill's.
    FlashObj* g = FlashObj::spawnNamed(&skill, &window, 100, 100, 10, 8);
    // With a 10×8 size at (100, 100), the left is 100 - 5 and the top is 100 - 4.
    EXPECT_EQ(g->left, 95);
    EXPECT_EQ(g->top, 96);
    EXPECT_EQ(g->width(), 10);
}

// Each picture is held for the interval in frames and the cycle returns to 0. For example, anime 3
// with interval 2 gives 0,0,1,1,2,2,0,0. An anime of 0 or 1 never leaves picture 0.
TEST_F(FlashObjTest, ThePictureChangesEveryIntervalAndTheAnimationRepeats) {
    const struct {
        int32_t anime, interval;
        std::vector<int> pictures; // after spawning, then after each frame
    } cases[] = {
        {3, 2, {0, 0, 1, 1, 2, 2, 0, 0}},
        {2, 0, {0, 0, 0, 0, 1, 1, 1, 1, 0}},  // no interval counts as 4
        {2, -3, {0, 0, 0, 0, 1, 1, 1, 1, 0}}, // nor does a negative one
        {0, 2, {0, 0, 0, 0}},
        {1, 1, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        skill.anime = c.anime;
        skill.animeInterval = c.interval;
        FlashObj* f = FlashObj::spawnNamed(&skill, &window, 100, 100);
        std::vector<int> seen{flashPicture(*f)};
        while (seen.size() < c.pictures.size()) {
            f->act();
            seen.push_back(flashPicture(*f));
        }
        EXPECT_EQ(seen, c.pictures) << c.anime << " " << c.interval;
        // Releases the flash so that the next case starts with a new one.
        f->release();
    }
}

// An anime of 40 asks for more pictures than kMaxFrames, and the picture index never goes past the
// last kept one.
TEST_F(FlashObjTest, TheLastPictureHeldIsTheLimitOfALongAnimation) {
    skill.anime = 40; // more than the skill keeps
    skill.animeInterval = 1;
    FlashObj* f = FlashObj::spawnNamed(&skill, &window, 100, 100);
    int largest = 0;
    for (int i = 0; i < 45; ++i) {
        f->act();
        largest = std::max(largest, flashPicture(*f));
    }
    EXPECT_EQ(largest, SkillData::kMaxFrames - 1);
}

// A time of 0 still lasts 1 frame, and the loop stops at 20 frames in any case.
TEST_F(FlashObjTest, AFlashEndsWhenItsAgeReachesTheSkillsTime) {
    for (const int32_t time : {0, 1, 5}) {
        skill.time = time;
        FlashObj* f = FlashObj::spawnNamed(&skill, &window, 100, 100);
        // Moves the flash into the active list, so its absence at the end shows that it was taken
        // out.
        task.updateActors();
        int frames = 0;
        while (f->inUse && frames < 20) {
            f->act();
            ++frames;
        }
        EXPECT_EQ(frames, std::max(time, 1)) << time;
        EXPECT_FALSE(flashFiled(f)) << time;
        EXPECT_EQ(std::count(task.activeList().begin(), task.activeList().end(), f), 0) << time;
    }
}

// Sizes change every 2 frames from the second act: width +10 up to 60, height -4 down to 22, alpha
// -50 down to 100. By the fourth act all three limits hold, so later steps change nothing.
TEST_F(FlashObjTest, ResizingKeepsTheCentreWithinTheSkillsBounds) {
    skill.resizeInterval = 2;
    skill.resizeStart = 1;
    skill.resizeX = 10;
    skill.resizeY = -4;
    skill.resizeXMax = 60;
    skill.resizeYMin = 22;
    skill.resizeA = -50;
    skill.resizeAMin = 100;
    FlashObj* f = FlashObj::spawnNamed(&skill, &window, 200, 100);
    const struct {
        int w, h, alpha;
    } expected[] = {{40, 30, 200}, {50, 26, 150}, {50, 26, 150}, {60, 22, 100}, {60, 22, 100}, {60, 22, 100}};
    for (int frame = 1; frame <= 6; ++frame) {
        f->act();
        const auto& e = expected[frame - 1];
        EXPECT_EQ(f->width(), e.w) << frame;
        EXPECT_EQ(f->height(), e.h) << frame;
        EXPECT_EQ(f->alpha(), e.alpha) << frame;
        // The centre stays put. At width 50 the left is 175, and at height 26 the top is 87.
        EXPECT_EQ(f->left + f->width() / 2, 200) << frame;
        EXPECT_EQ(f->top + f->height() / 2, 100) << frame;
        EXPECT_TRUE(flashFiled(f)) << frame;
    }
}

// A flash shakes the view for skill.shake frames only when its x lies from visible.left + 160 to
// visible.right - 161.
TEST_F(FlashObjTest, OnlyAFlashWellInsideTheViewShakesTheScreen) {
    skill.shake = 12;
    const Rect visible = window.getVisibleWorldRect();
    const int32_t midY = visible.top + (visible.bottom - visible.top) / 2;
    const struct {
        int32_t x;
        int32_t frames;
    } cases[] = {{visible.left + 159, 0}, {visible.left + 160, 12}, {visible.right - 161, 12}, {visible.right - 160, 0}};
    for (const auto& c : cases) {
        // Resets the window so that one case's shake does not carry into the next.
        window.resetForStage(0);
        FlashObj::spawnNamed(&skill, &window, c.x, midY);
        EXPECT_EQ(window.view()->shakeFramesLeft(), c.frames) << c.x - visible.left;
    }
}

} // namespace
