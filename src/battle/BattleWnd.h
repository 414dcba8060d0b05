#pragma once
// The battle window of the global window table. Nothing opens it and nothing fills its lists, so
// outside a battle the conditions that look a unit up in it find none.
#include "engine/ui/FadeWnd.h"

#include <string_view>
#include <vector>

class Unit;

class BattleWnd : public FadeWnd {
  public:
    // The first unit of the list whose person's id is the text.
    Unit* findUnit(std::string_view personId) const;

    std::vector<Unit*> units;
};

extern BattleWnd battleWnd;
