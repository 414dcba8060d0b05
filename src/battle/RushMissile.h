#pragma once
// Missiles that rush ahead with their caster. For now the global list and the active flag that the
// end of every stage clears; the battle's missiles fill it.
#include <vector>

class RushMissile {
  public:
    virtual ~RushMissile() = default;

    bool active = false;
};

// Not owned: the missiles live in the effect pools.
std::vector<RushMissile*>& rushMissiles();
// Every listed missile inactive (end of every stage).
void deactivateRushMissiles();
