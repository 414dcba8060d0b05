#pragma once
// Stand-in until the static battle objects: an immobile unit of the map's breakable objects with
// nothing of its own yet; the game state's registry holds and breaks it through the unit's die.
#include "battle/Unit.h"

class StaticUnit : public Unit {
  public:
    using Unit::Unit;
};
