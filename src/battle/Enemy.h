#pragma once
// A computer commander of a battle side. It leads its troops as groups; the player's controller
// derives from it so that the player's computer-led troops follow the same tactic.
#include "battle/Person.h"

#include <cstdint>

class Enemy : public Person {
  public:
    explicit Enemy(int32_t kind, GameManager* manager = nullptr) : Person(manager, kind) {}

    // The two sides run their troop passes 100 frames apart: the attacker starts behind.
    void prepareBattle() override {
        if (!sidePower)
            return;
        immediatePass = 1;
        commandState = kFighting;
        frameCounter = sideIndex == 0 ? -100 : 0;
        offensive = 1;
    }
    bool isOffensive() const override { return offensive != 0; }

    // Frames in which the commander acted; a troop pass runs at every multiple of 300.
    int32_t frameCounter = 0;
    // The next frame runs a troop pass at once, its orders without delay.
    uint8_t immediatePass = 0;
    uint8_t offensive = 1;
};
