#pragma once
// A computer commander of a battle side. For now its kind alone; the battle's commanders take its
// place.
#include "battle/BattleStandIn.h"

#include <cstdint>

class Enemy : public Person {
  public:
    explicit Enemy(int32_t kind) : kind(kind) {}

    int32_t kind;
};
