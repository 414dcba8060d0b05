#pragma once
// A flat battle field for commander and troop tests: a stage with its spatial index and one
// computer commander of kind 2 bound to it; the person records of the units made here live here.
#include "battle/Enemy.h"
#include "battle/NewGameModel.h"
#include "battle/NewGameStage.h"
#include "battle/Unit.h"
#include "gamedata/UnitData.h"

#include <cstdint>
#include <deque>

namespace battletest {

struct FlatField {
    NewGameStage stage;
    NewGameModel model{101};
    Enemy side{2};
    std::deque<UnitData> records;

    FlatField(int32_t widthPx, int32_t heightPx) {
        stage.reset(widthPx, heightPx);
        model.attachStage(false, &stage);
        stage.setModel(&model);
        side.setSide(nullptr, 0, nullptr);
        side.fieldStage = &stage;
    }

    // A unit of the owner, which deletes it, with a record of its own.
    template <typename U>
    U* addUnit(Person& owner, int32_t radius) {
        auto* u = new U;
        u->stage = &stage;
        u->side = &owner;
        u->radius = u->pressRadius = radius;
        u->record = &records.emplace_back();
        owner.units.push_back(u);
        return u;
    }
};

} // namespace battletest
