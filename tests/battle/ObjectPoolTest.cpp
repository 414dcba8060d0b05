/*
 * Tests ObjectPool's per-class lists of reusable sprites. Lists are keyed by typeid name and
 * filled to a fixed length on a class's first acquire. Acquires hand out idle objects from the
 * front of the list, and one more object is appended when all are busy. releaseAll marks every
 * object idle but keeps the list; deleteAll drops every list. The tests also check that a reused
 * object is placed afresh, and that a game manager's stage end idles everything while its
 * destruction frees the lists and the Block pool.
 */
#include "battle/Block.h"
#include "battle/Enemy.h"
#include "battle/FlashObj.h"
#include "battle/FlyText.h"
#include "battle/NumberText.h"
#include "battle/ObjectPool.h"
#include "battle/Unit.h"
#include "flow/GameManager.h"
#include "engine/ImageAtlas.h"
#include "engine/ui/S_Chara.h"
#include "gamedata/SkillData.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <algorithm>
#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

namespace {

class ObjectPoolTest : public ::testing::Test {
  protected:
    // Lists survive between tests unless deleted, so each test starts and ends with an empty
    // table.
    void SetUp() override { ObjectPool::deleteAll(); }
    void TearDown() override { ObjectPool::deleteAll(); }
};

// initial is the length a first acquire fills the list to; take acquires one object; key is the
// typeid name the pool files the class under.
struct PoolSizeCase {
    const char* label;
    size_t initial;
    std::function<F_Chara*()> take;
    const char* key;
};

// Each lambda passes no owner and a small fixed rectangle; only which object comes back matters
// here.
std::vector<PoolSizeCase> poolSizeCases() {
    return {
        {"FlyText", 50, [] { return FlyText::acquire(nullptr, 1, 2, 3, 4); }, typeid(FlyText).name()},
        {"NumberText", 500, [] { return NumberText::acquire(nullptr, 1, 2, 3, 4); }, typeid(NumberText).name()},
        {"FlashObj", 100, [] { return FlashObj::acquire(nullptr, 1, 2, 3, 4); }, typeid(FlashObj).name()},
    };
}

// The first take fills the list and returns its front. The following takes return entries 1, 2 and
// so on in turn, showing that idle objects are searched from the front.
TEST_F(ObjectPoolTest, AListIsFilledOnFirstUseGrowsWhenBusyAndIsIdleAfterTheStage) {
    for (const PoolSizeCase& c : poolSizeCases()) {
        ObjectPool::deleteAll();
        F_Chara* first = c.take();
        // This reference is read again after the list grows, so the table entry for a class has to
        // stay the same list object.
        const ObjectPool::List& list = ObjectPool::objectsOf(c.key);
        ASSERT_EQ(list.size(), c.initial) << c.label;
        EXPECT_EQ(list.front(), first) << c.label;
        for (size_t i = 1; i < c.initial; ++i)
            EXPECT_EQ(c.take(), list[i]) << c.label << " " << i;
        // Every object busy: the next is new, appended, and the list keeps that length.
        F_Chara* extra = c.take();
        ASSERT_EQ(list.size(), c.initial + 1) << c.label;
        EXPECT_EQ(list.back(), extra) << c.label;

        ObjectPool::releaseAll();
        for (const F_Chara* object : list)
            EXPECT_FALSE(object->inUse) << c.label;
        // After releaseAll the front entry is idle again and is handed out first; the list does
        // not shrink back to its initial length.
        EXPECT_EQ(c.take(), first) << c.label;
        EXPECT_EQ(list.size(), c.initial + 1) << c.label;
    }
}

// The last two acquire arguments are width and height: right = -5 + 7 = 2 and bottom = 6 + 8 = 14.
// Alpha, colour, depth and z set on the earlier use all return to their defaults.
TEST_F(ObjectPoolTest, AnAcquiredObjectIsPlacedFreshWhateverItsLastUse) {
    FlyText* text = FlyText::acquire(nullptr, 10, 20, 30, 40);
    text->setAlpha(7);
    text->setColour(0x123456);
    text->depth = 9;
    text->z = 3;
    ObjectPool::releaseAll();
    ASSERT_EQ(FlyText::acquire(nullptr, -5, 6, 7, 8), text);
    EXPECT_TRUE(text->inUse);
    EXPECT_EQ(text->left, -5);
    EXPECT_EQ(text->top, 6);
    EXPECT_EQ(text->right, 2);
    EXPECT_EQ(text->bottom, 14);
    EXPECT_EQ(text->alpha(), 255);
    EXPECT_EQ(text->colour(), Chara::kWhite);
    EXPECT_EQ(text->depth, 0);
    EXPECT_EQ(text->z, 0);
}

// Two classes give two table entries; after deleteAll a FlyText acquire fills a new list to
// kFlyTextCount.
TEST_F(ObjectPoolTest, ClassesKeepListsOfTheirOwnAndTheEndOfTheRunDeletesThem) {
    FlyText::acquire(nullptr, 0, 0, 1, 1);
    FlashObj::acquire(nullptr, 0, 0, 1, 1);
    EXPECT_EQ(ObjectPool::table().size(), 2u);
    ObjectPool::deleteAll();
    EXPECT_TRUE(ObjectPool::table().empty());
    // A later battle starts again from fresh lists.
    FlyText::acquire(nullptr, 0, 0, 1, 1);
    EXPECT_EQ(ObjectPool::objectsOf(typeid(FlyText).name()).size(), ObjectPool::kFlyTextCount);
}

// A full game manager spawns one of each pooled effect and a block, then runs two actor updates.
// endStage must leave every pooled object idle, with no list grown past its initial length, and
// return every block; destroying the manager then empties the table and the Block pool.
TEST_F(ObjectPoolTest, EveryEffectAndBlockIsIdleAfterAStageAndGoneAfterTheRun) {
    // A registered picture name, so that the named effects and the block find an image to spawn
    // with.
    imageRects["t_pooltest"] = Rect{0, 0, 16, 8};
    imageUVs["t_pooltest"] = ImageUV{0, 0, 0.5f, 0.5f, 0.5f, 0.5f};
    auto manager = std::make_unique<GameManager>();
    manager->setupGameWindow();
    GameWindow& window = manager->gameWindow;
    window.resetForStage(0);
    Block::createPool();
    SkillData skill;
    skill.w = skill.h = 16;
    skill.time = 50;
    S_Chara anchor(&window, 100, 100, 32, 32);
    Enemy side(2);
    Unit unit;
    unit.owner = &window;
    unit.side = &side;
    ASSERT_TRUE(FlashObj::spawnNamed(&skill, &window, 100, 100));
    ASSERT_TRUE(FlyText::spawnMessage(&anchor, "t_pooltest", false, 0));
    ASSERT_TRUE(NumberText::spawnDamage(-3, &unit));
    window.addChara(Block::showChara(&window, 50, 50, 16, 16, "t_pooltest"));
    // Two updates let the spawned effects act before the stage ends.
    manager->task.updateActors();
    manager->task.updateActors();
    imageRects.erase("t_pooltest");
    imageUVs.erase("t_pooltest");

    manager->endStage();
    size_t objects = 0;
    for (const auto& [key, list] : ObjectPool::table()) {
        objects += list->size();
        EXPECT_TRUE(std::none_of(list->begin(), list->end(), [](const F_Chara* o) { return o->inUse; })) << key;
    }
    // The sum equals the initial lengths only if no list grew and none was deleted at endStage.
    EXPECT_EQ(objects, ObjectPool::kFlashObjCount + ObjectPool::kFlyTextCount + ObjectPool::kNumberTextCount)
        << "nothing is deleted at a stage end";
    EXPECT_EQ(Block::handedOut(), 0);
    EXPECT_EQ(Block::poolSize(), static_cast<size_t>(Block::kPoolSize));

    manager.reset();
    EXPECT_TRUE(ObjectPool::table().empty());
    EXPECT_EQ(Block::poolSize(), 0u);
}

} // namespace
