/*
 * Gives battle tests a field they derive from by passing a data script and a list of picture
 * names. The constructor loads the world from the script. SetUp empties both pools, sets up the
 * window with its own model, view and mouse, and sizes the stage. It links that stage and the
 * model both ways, builds the minimap over the stage's display rectangle and puts the side on the
 * stage. TearDown clears the window and task first, then gives back the side's units and those of
 * any further commanders through the virtual hook, and only then empties the pools.
 */
#pragma once
// Units built from records on a 1280 x 1280 field whose grid is the stage's spatial index, with
// the test's pictures told apart by their left texture coordinate.
#include "engine/ui/ChildOwner.h"
#include "battle/Enemy.h"
#include "battle/MiniMapWnd.h"
#include "battle/NewGameModel.h"
#include "battle/NewGameStage.h"
#include "battle/ObjectPool.h"
#include "battle/Troop.h"
#include "battle/Unit.h"
#include "engine/GameMouse.h"
#include "engine/GameTask.h"
#include "engine/GameView.h"
#include "engine/GameWindow.h"
#include "base/Globals.h"
#include "engine/ImageAtlas.h"
#include "gamedata/GameDataTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <span>
#include <string>
#include <typeinfo>

class UnitFieldTest : public ::testing::Test {
  protected:
    // The span only views the caller's array of names, so that array has to outlive the fixture;
    // SetUp and TearDown both walk it.
    UnitFieldTest(const char* script, std::span<const char* const> pictures)
        : world(gdtest::load(script)), pictures_(pictures) {}

    void SetUp() override {
        ChildOwner::deleteLinkPool();
        ObjectPool::deleteAll();
        miniMapWnd.clearDots();
        window.setUp(&task, std::make_unique<NewGameModel>(101), std::make_unique<GameView>(screenWidth, screenHeight),
                     std::make_unique<NewGameMouse>(screenWidth, screenHeight, nullptr));
        window.resetForStage(0);
        // The cast holds because this is the NewGameModel that setUp was handed just above.
        index = static_cast<NewGameModel*>(window.model());
        stage.reset(1280, 1280);
        index->attachStage(false, &stage);
        stage.setModel(index);
        miniMapWnd.build(&window, nullptr, 40, 40, stage.displayRect);
        side.setSide(nullptr, 0, nullptr);
        side.fieldStage = &stage;
        // Tags count up from 1: the first picture spans u 1 to 2, the second 2 to 3, and so on,
        // while every picture shares the same 20 x 10 rectangle.
        float tag = 1;
        for (const char* name : pictures_) {
            imageRects[name] = Rect{0, 0, 20, 10};
            imageUVs[name] = ImageUV{tag, 0, tag + 1, 1, 1, 1};
            tag += 1;
        }
    }
    void TearDown() override {
        window.clear();
        task.resetForStage();
        side.releaseUnits();
        releaseOtherSides();
        ObjectPool::deleteAll();
        ChildOwner::deleteLinkPool();
        // Unattached again: the window goes with the fixture.
        miniMapWnd.build(nullptr, nullptr, 0, 0, Rect{});
        // Only the names that SetUp registered are erased, so entries under other names stay in
        // the shared tables.
        for (const char* name : pictures_) {
            imageRects.erase(name);
            imageUVs.erase(name);
        }
    }

    // Further commanders give their units back here, with the field still standing.
    virtual void releaseOtherSides() {}

    // Owned by its commander (the side unless given); not yet on the field.
    Unit* buildUnit(const char* unitName, Troop* troop = nullptr, Person* owner = nullptr) {
        // Each call makes a fresh person record from the named unit, so two units built from one
        // name do not share a record.
        UnitData* record = world->data->createPerson(unitName, false, false);
        Unit* u = new Unit(&window, world->data.get(), &world->event, &stage, record, owner ? owner : &side, troop);
        // The troop is also passed to the constructor; addUnit is what lists the unit among the
        // troop's members.
        if (troop)
            troop->addUnit(u);
        return u;
    }
    // The pool is looked up by typeid(T).name(), so only the list kept under T itself is counted,
    // and only its entries whose inUse flag is set.
    template <typename T> static int32_t pooledInUse() {
        const ObjectPool::List& list = ObjectPool::objectsOf(typeid(T).name());
        return static_cast<int32_t>(std::count_if(list.begin(), list.end(), [](const F_Chara* f) { return f->inUse; }));
    }

    std::unique_ptr<gdtest::World> world;
    GameTask task;
    GameWindow window;
    NewGameStage stage;
    NewGameModel* index = nullptr;
    Enemy side{Person::kMainComputerKind};

  private:
    std::span<const char* const> pictures_;
};
