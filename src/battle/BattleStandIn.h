#pragma once
// What the conditions read of a battle. For now a unit is its dead flag, its person and its side's
// commander, a commander its list of units, and the battle and time windows the unit list and the
// time left; the battle's own units, commanders and windows take their place.
#include <climits>
#include <cstdint>
#include <string_view>
#include <vector>

class Person;
class PowerData;
class UnitData;

class Unit {
  public:
    bool dead = false;
    UnitData* person = nullptr;
    Person* commander = nullptr;

    // What skill targeting and the skill queue read.
    int32_t hp = 0, mp = 0;
    int32_t attack = 0, defense = 0, magic = 0, magdef = 0, speed = 0, dext = 0, move = 0, hprec = 0,
            mprec = 0;
    int32_t maxHp = 0, maxMp = 0;
    int32_t maxAttack = 0, maxDefense = 0, maxMagic = 0, maxMagdef = 0, maxSpeed = 0, maxDext = 0,
            maxMove = 0, maxHprec = 0, maxMprec = 0;
    int32_t poi = 0, para = 0, sil = 0, conf = 0, ill = 0, stone = 0, fear = 0;
    // Must be above 0 for an hp heal to take the unit.
    int32_t hpHealCounter = 0;
    // Copied into the unit's skill-queue entries.
    int32_t sideValue = 0;
    // Stand-in until the battle's units: counts the calls instead of raising levels.
    void applyLevelUps() { ++levelUpsApplied; }
    int32_t levelUpsApplied = 0;
};

class Person {
  public:
    virtual ~Person() = default;
    // A commander without units, or none, counts as all dead.
    static bool allUnitsDead(const Person* commander);
    // Stand-in until the battle's commanders: the commander lets go of its units at a stage's end.
    void releaseUnits() { units.clear(); }
    // Stand-ins until the battle's commanders: forgetting the units, the side's set-up when a
    // battle starts and the level-ups after it.
    virtual void clearUnits() { units.clear(); }
    virtual void prepareBattle() {}
    virtual void levelUpUnits() {}
    // Stand-in until the battle's commanders: the side's power record (none for no side), the
    // side index (0 attacker, 1 defender) and the opposing commander.
    void setSide(PowerData* power, int32_t index, Person* against) {
        sidePower = power;
        sideIndex = index;
        opponent = against;
    }

    std::vector<Unit*> units;
    PowerData* sidePower = nullptr;
    int32_t sideIndex = 0;
    Person* opponent = nullptr;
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

class GameWindow;

// Stand-in until the battle's markers (drag rectangle, route arrow, lock-on flag, minimap view
// marker): the window they draw in, their size and whether they show.
struct BattleMarker {
    void hide() { shown = false; }
    void setUp(GameWindow* window, int32_t w, int32_t h) {
        gameWindow = window;
        width = w;
        height = h;
    }

    GameWindow* gameWindow = nullptr;
    int32_t width = 0, height = 0;
    bool shown = false;
};

extern BattleWnd battleWnd;
extern TimeWnd timeWnd;
