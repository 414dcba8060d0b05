#pragma once
// What the conditions read of a battle. For now a unit is its dead flag, its person and its side's
// commander, a commander its list of units, and the battle and time windows the unit list and the
// time left; the battle's own units, commanders and windows take their place.
#include <climits>
#include <cstdint>
#include <string_view>
#include <vector>

class Person;
class UnitData;

class Unit {
  public:
    bool dead = false;
    UnitData* person = nullptr;
    Person* commander = nullptr;
};

class Person {
  public:
    virtual ~Person() = default;
    // A commander without units, or none, counts as all dead.
    static bool allUnitsDead(const Person* commander);

    std::vector<Unit*> units;
};

class BattleWnd {
  public:
    // The first unit of the list whose person's id is the text.
    Unit* findUnit(std::string_view personId) const;

    std::vector<Unit*> units;
};

class TimeWnd {
  public:
    // INT_MAX when the battle has no time limit.
    int32_t timeLeft() const { return remaining; }

    int32_t remaining = INT_MAX;
};

extern BattleWnd battleWnd;
extern TimeWnd timeWnd;
