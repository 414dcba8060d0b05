#include "battle/Unit.h"

#include "battle/FieldData.h"
#include "battle/NewGameModel.h"
#include "battle/NewGameStage.h"
#include "battle/Person.h"
#include "engine/GameWindow.h"

uint64_t nextBattleSerial() {
    static uint64_t serial = 0;
    return ++serial;
}

Unit::Unit() : ChildOwner(nullptr, 0, 0, 32, 32), battleSerial(nextBattleSerial()) {}

Unit::~Unit() = default;

void Unit::placeOnField(int32_t x, int32_t y, int32_t facingIndex, int32_t mode) {
    // A waiting summoned unit comes into play where it was placed.
    if (mode == 2) {
        dead = 0;
        return;
    }
    footX = x;
    footY = y;
    groundHeight = stage && stage->hasCells() ? stage->cellAt(x, y)->altitude : 0;
    facing = facingIndex;
    const int32_t w = right - left;
    const int32_t h = bottom - top;
    left = x - w / 2;
    right = left + w;
    bottom = y - groundHeight;
    top = bottom - h;
    if (owner) {
        if (auto* index = dynamic_cast<NewGameModel*>(owner->model()))
            index->insertAt(x, y, this);
    }
    if (mode == 1)
        dead = 1;
}

void Unit::die() { dead = 1; }

void Unit::leaveField() {
    leftField = 1;
    dead = 1;
}

void Unit::markDead() { dead = 1; }

void Unit::startRetreat(bool) { escaping = 1; }

void Unit::cancelRetreat() { escaping = 0; }

void Unit::takeDamage(int32_t, Unit*, const SkillData*) {}

Point Unit::walkToward(int32_t, int32_t) { return {0, 0}; }

int32_t Unit::collisionRadius() const {
    if (playerControlled)
        return pressTimer > 0 && !adjacentEnemy ? pressRadius : radius;
    return escaping || isGeneral ? pressRadius : radius;
}

Rect Unit::hitRect() const {
    if (hitHalfSize == 0)
        return {left, top, right, bottom};
    const int32_t centre = left + (right - left) / 2;
    return {centre - hitHalfSize, bottom - 2 * hitHalfSize, centre + hitHalfSize, bottom};
}

int32_t Unit::sideValue() const { return side ? side->sideIndex : 0; }
