#include "battle/BattleStandIn.h"

#include "gamedata/UnitData.h"

BattleWnd battleWnd;
TimeWnd timeWnd;

Unit* BattleWnd::findUnit(std::string_view personId) const {
    for (Unit* unit : units) {
        if (unit && unit->record && unit->record->id == personId)
            return unit;
    }
    return nullptr;
}
