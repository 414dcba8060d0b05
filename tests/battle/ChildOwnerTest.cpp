#include "battle/GridFiling.h"
#include "engine/ui/ChildOwner.h"
#include "battle/NewGameModel.h"
#include "engine/GameMouse.h"
#include "engine/GameTask.h"
#include "engine/GameView.h"
#include "engine/GameWindow.h"
#include "base/Globals.h"
#include "engine/TestSprites.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using spritetest::KeptSprite;

// The grid leaves it to the test.
class ChildOwnerTestOwner : public ChildOwner, public NoDeletedObject {
  public:
    using ChildOwner::ChildOwner;
};

class ChildOwnerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ChildOwner::deleteLinkPool();
        window.setUp(&task, std::make_unique<NewGameModel>(101),
                     std::make_unique<GameView>(screenWidth, screenHeight),
                     std::make_unique<NewGameMouse>(screenWidth, screenHeight, nullptr));
        window.resetForStage(0);
        parent.place(&window, 200, 100, 32, 32);
    }
    void TearDown() override {
        // The members go before the task: none may stay on its lists.
        window.clear();
        task.resetForStage();
        ChildOwner::deleteLinkPool();
    }
    bool childOwnerFiled(const Chara& s) { return battletest::filedOnce(window, s); }

    GameTask task;
    GameWindow window;
    ChildOwnerTestOwner parent{nullptr, 0, 0, 32, 32};
    KeptSprite a{0, 0, 10, 4}, b{0, 0, 8, 8}, c{0, 0, 6, 6};
};

TEST_F(ChildOwnerTest, AttachingPlacesAndShowsTheChildAtItsOffset) {
    parent.attachChild(&a, 11, -6);
    EXPECT_EQ(a.left, 211);
    EXPECT_EQ(a.top, 94);
    EXPECT_EQ(a.width(), 10);
    EXPECT_EQ(a.height(), 4);
    EXPECT_TRUE(childOwnerFiled(a));
    EXPECT_TRUE(parent.isAttached(&a));

    window.moveCharaBy(&parent, 300, 0);
    EXPECT_EQ(a.left, 511);
    EXPECT_TRUE(childOwnerFiled(a));
}

TEST_F(ChildOwnerTest, DetachingFreesTheLinkHidesTheChildAndMovesTheLastLinkIntoItsPlace) {
    ChildLink* first = parent.attachChild(&a, 0, 0);
    ChildLink* second = parent.attachChild(&b, 0, 0);
    ChildLink* third = parent.attachChild(&c, 0, 0);
    parent.detachChild(&a);
    EXPECT_FALSE(first->inUse);
    EXPECT_FALSE(childOwnerFiled(a));
    EXPECT_EQ(parent.links, (std::vector<ChildLink*>{third, second}));

    // A child that is not attached: nothing changes.
    parent.detachChild(&a);
    EXPECT_EQ(parent.links.size(), 2u);
    EXPECT_TRUE(childOwnerFiled(b));

    // The freed link is the first free one of the pool: it is taken again, the pool stays at 3.
    EXPECT_EQ(parent.attachChild(&a, 0, 0), first);
    EXPECT_EQ(ChildOwner::linkPoolSize(), 3u);
    EXPECT_EQ(ChildOwner::linksInUse(), 3u);
}

TEST_F(ChildOwnerTest, AtTheEndOfAStageEveryLinkIsFreeWhateverTheOwnersHold) {
    ChildOwnerTestOwner other(&window, 0, 0, 16, 16);
    parent.attachChild(&a, 0, 0);
    parent.attachChild(&b, 4, 4);
    other.attachChild(&c, 1, 1);
    ASSERT_EQ(ChildOwner::linksInUse(), 3u);
    ChildOwner::releaseAllLinks();
    EXPECT_EQ(ChildOwner::linksInUse(), 0u);
    EXPECT_EQ(ChildOwner::linkPoolSize(), 3u);
    // The pool only grows: the next stage reuses the links.
    other.attachChild(&c, 1, 1);
    EXPECT_EQ(ChildOwner::linkPoolSize(), 3u);
}

} // namespace
