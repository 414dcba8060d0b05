#include "battle/BattleStandIn.h"

#include "gamedata/UnitData.h"

#include <algorithm>

BattleWnd battleWnd;
TimeWnd timeWnd;

bool Person::allUnitsDead(const Person* commander) {
    if (!commander)
        return true;
    return std::all_of(commander->units.begin(), commander->units.end(),
                       [](const Unit* unit) { return !unit || unit->dead; });
}

Unit* BattleWnd::findUnit(std::string_view personId) const {
    for (Unit* unit : units) {
        if (unit && unit->person && unit->person->id == personId)
            return unit;
    }
    return nullptr;
}
