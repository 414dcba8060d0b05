#pragma once
// A computer commander of a battle side. For now its kind alone; the battle's commanders take its
// place.
#include "battle/Person.h"

#include <cstdint>

class Enemy : public Person {
  public:
    explicit Enemy(int32_t kind, GameManager* manager = nullptr) : Person(manager, kind) {}

    // Stand-in until the computer commander: nothing to set up.
    void prepareBattle() override {}
};
