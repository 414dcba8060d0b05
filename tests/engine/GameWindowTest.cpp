/*
 * Tests of GameWindow. It files each sprite in the model grid cell under its centre, registers
 * sprites that act with the task's pending list, and registers sprites that draw themselves with
 * the view's overlay lists. Placing, centring, moving and scrolling keep the rectangles and the
 * grid in step. The fixture builds a window with a NewGameModel, a GameView and a mouse at screen
 * size and resets it for stage 0; after each test it deletes what was handed to the task for the
 * stage end. filed() checks that a sprite sits exactly once in the cell that holds its centre.
 */
#include "TestSprites.h"

#include "engine/ui/ChildOwner.h"
#include "battle/NewGameModel.h"
#include "engine/GameMouse.h"
#include "engine/GameTask.h"
#include "engine/GameView.h"
#include "engine/GameWindow.h"
#include "base/Globals.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using spritetest::Sprite;

// Counts the entries equal to the pointer, so a check can tell a missing entry from a doubled one.
template <typename List, typename T> int countInWindowList(const List& list, const T* item) {
    return static_cast<int>(std::count(list.begin(), list.end(), item));
}

class GameWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window.setUp(&task, std::make_unique<NewGameModel>(101),
                     std::make_unique<GameView>(screenWidth, screenHeight),
                     std::make_unique<NewGameMouse>(screenWidth, screenHeight, nullptr));
        // Resetting for stage 0 puts the window rectangle at the origin and restarts the grid
        // serials at 1.
        window.resetForStage(0);
    }
    void TearDown() override { task.deleteStageObjects(); }
    bool filed(const Chara* s) {
        // The centre uses half the width and height rounded down by the shift; a null cell counts
        // as not filed.
        GameModel::Cell* cell = window.model()->cellAt(s->left + ((s->right - s->left) >> 1),
                                                       s->top + ((s->bottom - s->top) >> 1), false);
        return cell && countInWindowList(*cell, s) == 1;
    }

    GameTask task;
    GameWindow window;
};

TEST_F(GameWindowTest, AddingFilesInTheGridAndRegistersWhatActsOrDrawsItself) {
    // S_Chara only occupies the grid, Sprite acts each frame, and TexturedSprite with depth -1
    // acts and also draws itself behind the grid.
    S_Chara still(nullptr, 10, 10, 8, 8);
    Sprite acting(20, 20, 8, 8);
    spritetest::TexturedSprite textured(30, 30, 8, 8, -1, nullptr);
    window.addChara(&still);
    window.addChara(&acting);
    window.addChara(&textured);
    EXPECT_TRUE(filed(&still));
    EXPECT_TRUE(filed(&acting));
    EXPECT_TRUE(filed(&textured));
    EXPECT_EQ(countInWindowList(task.pendingList(), &still), 0);
    EXPECT_EQ(countInWindowList(task.pendingList(), &acting), 1);
    EXPECT_EQ(countInWindowList(task.pendingList(), &textured), 1);
    EXPECT_EQ(window.view()->backOverlays(), (std::vector<Chara*>{&textured}));
    // The grid stamps last: the serial is the grid's third, not the view's first.
    EXPECT_EQ(textured.serial, 3);

    // With false nothing is disposed: each sprite only leaves the grid, the pending list and the
    // overlays, and the stage-end and disposal lists stay empty.
    window.removeChara(&still, false);
    window.removeChara(&acting, false);
    window.removeChara(&textured, false);
    EXPECT_FALSE(filed(&still));
    EXPECT_FALSE(filed(&textured));
    EXPECT_TRUE(task.pendingList().empty());
    EXPECT_TRUE(window.view()->backOverlays().empty());
    EXPECT_TRUE(task.stageEndList().empty());
    EXPECT_TRUE(task.disposalList().empty());
}

TEST_F(GameWindowTest, DisposingFreesPooledSpritesAndDeletesOthersAtTheStageEnd) {
    int deleted = 0;
    // Both sprites bump the counter when deleted; place() takes the pooled one out of its pool
    // into this window.
    spritetest::PooledSprite pooled(0, 0, 8, 8, &deleted);
    pooled.place(&window, 0, 0, 8, 8);
    auto* plain = new Sprite(40, 40, 8, 8, 0, 0, &deleted);
    window.addChara(&pooled);
    window.addChara(plain);
    // Disposing returns the pooled sprite to its pool at once, while the plain one waits on the
    // task until the stage end.
    window.removeChara(&pooled, true);
    window.removeChara(plain, true);
    window.removeChara(plain, true); // handed over twice, deleted once
    EXPECT_FALSE(pooled.inUse);
    EXPECT_FALSE(filed(plain));
    // Nothing is deleted before deleteStageObjects, and the plain sprite handed over twice is
    // deleted once.
    EXPECT_EQ(deleted, 0);
    task.deleteStageObjects();
    EXPECT_EQ(deleted, 1);
}

TEST_F(GameWindowTest, PlacementsKeepTheSizeAndTheGridInStep) {
    enum Op { Place, Centre, CentreInPlace, Foot, MoveBy };
    const struct {
        Op op;
        int32_t w, h, x, y;
        Rect expected;
    } cases[] = {
        {Foot, 32, 48, 100, 200, {84, 152, 116, 200}},
        {Centre, 33, 33, 100, 100, {84, 84, 117, 117}},
        {CentreInPlace, 33, 33, 100, 100, {84, 84, 117, 117}},
        {Place, 20, 10, -300, 5000, {-300, 5000, -280, 5010}},
        {MoveBy, 20, 10, 300, -40, {310, -30, 330, -20}}, // from (10, 10)
        {Centre, -20, 10, 0, 0, {-10, -5, 10, 5}},
    };
    for (const auto& c : cases) {
        Sprite s(10, 10, c.w, c.h);
        window.addChara(&s);
        switch (c.op) {
        case Place:
            window.placeChara(&s, c.x, c.y);
            break;
        case Centre:
            window.placeCharaCentre(&s, c.x, c.y, false);
            break;
        case CentreInPlace:
            window.placeCharaCentre(&s, c.x, c.y, true);
            break;
        case Foot:
            window.placeCharaFoot(&s, c.x, c.y);
            break;
        case MoveBy:
            window.moveCharaBy(&s, c.x, c.y);
            break;
        }
        // Streaming c.op prints the enum's number, which names the failing case.
        EXPECT_EQ(s.left, c.expected.left) << c.op;
        EXPECT_EQ(s.top, c.expected.top) << c.op;
        EXPECT_EQ(s.right, c.expected.right) << c.op;
        EXPECT_EQ(s.bottom, c.expected.bottom) << c.op;
        EXPECT_TRUE(filed(&s)) << c.op;
        // Removed in each round, because the stack sprite of the next round reuses the slot.
        window.removeChara(&s, false);
    }
}

// Centring in place moves the sprite but keeps its serial; centring without it files the sprite
// anew with a higher serial.
TEST_F(GameWindowTest, CentringInPlaceKeepsTheSerialWithinTheCell) {
    Sprite s(0, 0, 10, 10);
    window.addChara(&s);
    const int32_t first = s.serial;
    window.placeCharaCentre(&s, 50, 50, true);
    EXPECT_EQ(s.serial, first);
    window.placeCharaCentre(&s, 60, 60, false);
    EXPECT_GT(s.serial, first);
    window.removeChara(&s, false);
}

TEST_F(GameWindowTest, ChildrenFollowTheirParentAndStayFindable) {
    ChildOwner parent(nullptr, 0, 0, 32, 32);
    Sprite shadow(0, 0, 32, 16), label(0, 0, 40, 10);
    // The offsets are from the parent's top-left corner: the shadow 24 below it, the label 4 left
    // of it and 12 above.
    parent.attachChild(&shadow, 0, 24);
    parent.attachChild(&label, -4, -12);
    window.addChara(&parent);
    window.addChara(&shadow);
    window.addChara(&label);
    const int32_t labelSerial = label.serial;

    // The 32 x 32 parent stands on (500, 300), giving (484, 268), so the shadow is at (484, 292)
    // and the label at (480, 256).
    window.placeCharaFoot(&parent, 500, 300);
    EXPECT_EQ(parent.left, 484);
    EXPECT_EQ(parent.top, 268);
    EXPECT_EQ(shadow.left, 484);
    EXPECT_EQ(shadow.top, 292);
    EXPECT_EQ(shadow.right - shadow.left, 32);
    EXPECT_EQ(label.left, 480);
    EXPECT_EQ(label.top, 256);
    EXPECT_GT(label.serial, labelSerial); // filed anew
    for (const Chara* s : {static_cast<const Chara*>(&parent), static_cast<const Chara*>(&shadow),
                           static_cast<const Chara*>(&label)})
        EXPECT_TRUE(filed(s));

    const int32_t kept = label.serial;
    // A small move within the same cells leaves the serials alone.
    window.moveCharaBy(&parent, 3, 2); // the same cells: serials stay
    EXPECT_EQ(label.left, 483);
    EXPECT_EQ(label.top, 258);
    EXPECT_EQ(label.serial, kept);
    // The shadow moves with its parent: 487 + 400 = 887.
    window.moveCharaBy(&parent, 400, 0);
    EXPECT_EQ(shadow.left, 887);
    EXPECT_TRUE(filed(&shadow));
    EXPECT_TRUE(filed(&label));

    for (Chara* s : {static_cast<Chara*>(&parent), static_cast<Chara*>(&shadow), static_cast<Chara*>(&label)})
        window.removeChara(s, false);
    // The child links are released by a static call before the stack objects go out of scope.
    ChildOwner::releaseAllLinks();
}

TEST_F(GameWindowTest, ScrollingMovesTheCameraAndTheRectangle) {
    // scrollTo moves both the camera and the window rectangle, which keeps the screen size;
    // scrollBy adds to them.
    window.scrollTo(300, 200);
    EXPECT_EQ(window.view()->cameraPosition().x, 300);
    EXPECT_EQ(window.rect().left, 300);
    EXPECT_EQ(window.rect().bottom, 200 + screenHeight);
    window.scrollBy(-50, 10);
    EXPECT_EQ(window.rect().left, 250);
    EXPECT_EQ(window.rect().top, 210);
    EXPECT_EQ(window.view()->cameraPosition().y, 210);
    EXPECT_EQ(window.getVisibleWorldRect().left, 250);
    // After zooming out, the visible world rectangle widens by the view's margins while the window
    // rectangle keeps its own size.
    window.view()->setCameraDistance(-4.0f);
    const Rect m = window.view()->getViewMargins();
    const Rect v = window.getVisibleWorldRect();
    EXPECT_GT(m.left, 0);
    EXPECT_EQ(v.left, 250 - m.left);
    EXPECT_EQ(v.top, 210 - m.top);
    EXPECT_EQ(v.right, 250 + screenWidth + m.right);
    EXPECT_EQ(v.bottom, 210 + screenHeight + m.bottom);

    // A new stage puts the rectangle back at the origin and files with fresh serials.
    window.resetForStage(0);
    EXPECT_EQ(window.rect().left, 0);
    EXPECT_EQ(window.rect().right, screenWidth);
    Sprite s(0, 0, 4, 4);
    window.addChara(&s);
    EXPECT_EQ(s.serial, 1);
    window.removeChara(&s, false);
}

TEST_F(GameWindowTest, ClearEmptiesTheGridAndTheViewLists) {
    int deleted = 0;
    // Depth 0 puts this sprite on the front overlay list.
    auto* s = new spritetest::TexturedSprite(0, 0, 8, 8, 0, nullptr, &deleted);
    window.addChara(s);
    task.deleteActors(); // sprites are not the actor list's to delete
    EXPECT_EQ(deleted, 0);
    // clear() deletes the sprite and empties the view lists, unlike deleteActors above.
    window.clear();
    EXPECT_EQ(deleted, 1);
    EXPECT_TRUE(window.view()->frontOverlays().empty());
}

TEST(GameWindowFoot, SetRectFootCentresOnXWithTheBottomAtY) {
    Rect r{0, 0, 32, 48};
    // Half of the width 32 is 16, so the rectangle runs from 84 to 116, and its top is 200 - 48 =
    // 152.
    setRectFoot(r, 100, 200);
    EXPECT_EQ(r.left, 84);
    EXPECT_EQ(r.top, 152);
    EXPECT_EQ(r.right, 116);
    EXPECT_EQ(r.bottom, 200);
}

} // namespace
