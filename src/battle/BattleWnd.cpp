/*
 * Finds the first listed unit whose record's id matches, skipping null units and null records.
 */
#include "battle/BattleWnd.h"

#include "battle/Unit.h"
#include "gamedata/UnitData.h"

Unit* BattleWnd::findUnit(std::string_view personId) const {
    for (Unit* unit : units) {
        if (unit && unit->record && unit->record->id == personId)
            return unit;
    }
    return nullptr;
}
