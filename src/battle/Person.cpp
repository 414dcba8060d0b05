#include "battle/Person.h"

#include "battle/Unit.h"

#include <algorithm>

Person::Person(GameManager* manager, int32_t kind) : manager(manager), kind(kind) {}

Person::~Person() { releaseUnits(); }

void Person::clearUnits() {
    troops.clear();
    units.clear();
    staticObjects.clear();
    livingUnits = 0;
}

void Person::setSide(PowerData* power, int32_t index, Person* against) {
    sidePower = power;
    sideIndex = static_cast<uint8_t>(index);
    opponent = against;
    commandState = kSideAssigned;
}

void Person::releaseUnits() {
    for (Unit* unit : units)
        delete unit;
    for (Unit* object : staticObjects)
        delete object;
    units.clear();
    staticObjects.clear();
    troops.clear();
}

void Person::levelUpUnits() {
    for (Unit* unit : units) {
        if (unit)
            unit->applyLevelUps();
    }
}

bool Person::allUnitsDead() const {
    return std::all_of(units.begin(), units.end(), [](const Unit* unit) { return !unit || unit->dead; });
}

bool Person::allUnitsDead(const Person* commander) { return !commander || commander->allUnitsDead(); }
