#include "battle/RushMissile.h"

std::vector<RushMissile*>& rushMissiles() {
    static auto* list = new std::vector<RushMissile*>;
    return *list;
}

void deactivateRushMissiles() {
    for (RushMissile* missile : rushMissiles())
        missile->active = false;
}
