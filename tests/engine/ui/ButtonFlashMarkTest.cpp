// The flash mark's blink, and showing and hiding it on a game window of the test's own.
#include "engine/ui/ButtonFlashMark.h"

#include "battle/NewGameModel.h"
#include "engine/GameTask.h"
#include "engine/GameView.h"
#include "engine/GameWindow.h"
#include "base/Globals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Counts how often an item appears rather than whether it appears, so a duplicate entry shows as
// 2.
template <typename List, typename T> int countMarks(const List& list, const T* item) {
    return static_cast<int>(std::count(list.begin(), list.end(), item));
}

class ButtonFlashMarkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // No mouse is given, since these tests only show, hide and act the mark.
        window.setUp(&task, std::make_unique<NewGameModel>(101),
                     std::make_unique<GameView>(screenWidth, screenHeight), nullptr);
        window.resetForStage(0);
    }
    void TearDown() override {
        // Runs even when the test has already hidden the mark. A second hide is shown below to do
        // nothing.
        mark.hide(&window);
        task.deleteActors();
    }
    int shownCount() const {
        // The cast matches the pointer type stored in each list, so std::count compares like with
        // like.
        return countMarks(window.view()->frontViews(), static_cast<const FrontView*>(&mark));
    }
    int actorCount() const {
        return countMarks(task.pendingList(), static_cast<const Actionable*>(&mark)) +
               countMarks(task.activeList(), static_cast<const Actionable*>(&mark));
    }

    GameTask task;
    GameWindow window;
    ButtonFlashMark mark;
};

TEST_F(ButtonFlashMarkTest, ShowingTwiceKeepsOneCopyAndRestartsTheBlink) {
    mark.show(&window, 10, 20, 30, 40, false);
    // updateActors can move the mark between the task's pending and active lists, which is why
    // actorCount sums both.
    task.updateActors();
    for (int32_t i = 0; i < 7; ++i)
        mark.act();
    mark.show(&window, 1, 2, 3, 4, true);
    EXPECT_EQ(shownCount(), 1);
    EXPECT_EQ(actorCount(), 1);
    // show sets counter 25 and alpha 0 whatever the seven acts left behind, so the blink restarts.
    EXPECT_EQ(mark.counter, 25);
    EXPECT_EQ(mark.alpha, 0);
    EXPECT_TRUE(mark.strong);
    EXPECT_EQ(mark.rect.left, 1);
    // The last four arguments are left, top, width and height: top 2 plus height 4 gives bottom 6.
    EXPECT_EQ(mark.rect.bottom, 6);
    task.updateActors();
    EXPECT_EQ(actorCount(), 1);
}

TEST_F(ButtonFlashMarkTest, HidingTakesItAwayAndDoesNothingTwice) {
    mark.hide(&window);
    EXPECT_EQ(shownCount(), 0);
    EXPECT_EQ(actorCount(), 0);
    mark.show(&window, 0, 0, 8, 8, false);
    task.updateActors();
    mark.hide(&window);
    mark.hide(&window);
    EXPECT_EQ(shownCount(), 0);
    EXPECT_EQ(actorCount(), 0);
    // Hiding takes the mark off the lists without passing it to the task's disposal list, since
    // the fixture owns it.
    EXPECT_TRUE(task.disposalList().empty());
}

TEST_F(ButtonFlashMarkTest, BlinkIsATriangleWave) {
    for (const bool strong : {false, true}) {
        mark.show(&window, 0, 0, 8, 8, strong);
        std::vector<int32_t> alphas;
        for (int32_t i = 0; i < 81; ++i) {
            mark.act();
            alphas.push_back(mark.alpha);
        }
        const int32_t scale = strong ? 2 : 1;
        // The first frame lights at once.
        EXPECT_EQ(alphas[0], 52 * scale);
        EXPECT_EQ(*std::max_element(alphas.begin(), alphas.end()), 80 * scale);
        // The first act brings the counter to 26, so alphas[i] has counter 26 + i. Alpha is 2 per
        // count up to 40 (26 gives 52, peak 80), then falls to 0 at 80. The counter then wraps to
        // 0 at i = 55 and gives 2 at i = 56. The strong mark doubles every value.
        EXPECT_EQ(alphas[14], 80 * scale); // counter 40
        EXPECT_EQ(alphas[54], 0);          // counter 80
        EXPECT_EQ(alphas[55], 0);          // back to 0
        EXPECT_EQ(alphas[56], 2 * scale);
        // The wave repeats every 81 frames.
        mark.act();
        EXPECT_EQ(mark.alpha, alphas[0]);
    }
}

TEST_F(ButtonFlashMarkTest, TextureIsOpaqueYellowOnTop) {
    mark.createTexture();
    ASSERT_TRUE(mark.texture && mark.texture->texture);
    // createTexture also sets layer 100. The checks use opposite corners of the 128 x 128 texture.
    EXPECT_EQ(mark.layer, 100);
    EXPECT_EQ(mark.texture->texture->format(), plat::TexelFormat::A4R4G4B4);
    EXPECT_EQ(mark.texture->texture->shownTexel(0, 0), 0xFFFFFF00u);
    EXPECT_EQ(mark.texture->texture->shownTexel(127, 127), 0xFFFFFF00u);
    EXPECT_TRUE(mark.actsWhilePaused());
    EXPECT_TRUE(mark.actsDuringSheet());
}

} // namespace
