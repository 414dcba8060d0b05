#pragma once
// The commander of a battle side: what the side brings onto the field, its power, whether it
// attacks or defends, its opponent and its state. Three commanders live for the whole run and get
// sides at every battle stage.
#include "engine/Picture.h"

#include <cstdint>
#include <vector>

class GameManager;
class GameModel;
class NewGameStage;
class PowerData;
class Troop;
class Unit;

// What a target search among a side's units finds.
struct NearestUnit {
    Unit* nearest = nullptr;
    double distance = 2147483647.0;
    Unit* nearestMobile = nullptr;
};

struct UnitDistance {
    Unit* unit = nullptr;
    double distance = 0.0;
};

class Person {
  public:
    // Kinds: 1 the player, 2 the main computer commander, 4 the second.
    static constexpr int32_t kPlayerKind = 1;
    static constexpr int32_t kMainComputerKind = 2;
    static constexpr int32_t kSecondComputerKind = 4;
    // States.
    static constexpr int32_t kSideAssigned = 100;
    static constexpr int32_t kFighting = 2;
    static constexpr int32_t kOpponentBeaten = 3;
    static constexpr int32_t kSideRetreating = 4;
    static constexpr int32_t kForcedAutomatic = 5;

    explicit Person(GameManager* manager = nullptr, int32_t kind = 0);
    virtual ~Person();
    Person(const Person&) = delete;
    Person& operator=(const Person&) = delete;

    // Forgets the side's contents without deleting them: the previous stage's are already gone.
    virtual void clearUnits();
    // None as the power for the commander without a side.
    virtual void setSide(PowerData* power, int32_t index, Person* against);
    virtual void prepareBattle() = 0;
    // Deletes the side's units, static objects and troops; the counter and the state stay.
    virtual void releaseUnits();
    // Dead units too, in list order.
    virtual void levelUpUnits();
    virtual int32_t state() const { return commandState; }
    virtual bool isOffensive() const { return true; }
    // Deployment: the troops not led by the player spread out from the start point, away from
    // the direction index 0..7. The flag is unused.
    virtual void arrangeTroops(int32_t x, int32_t y, int32_t direction, int32_t flag);
    // The player's placement: every troop in a front and a rear line across the heading.
    void arrangeTroopsInLines(int32_t x, int32_t y, int32_t direction);

    // True when no unit of the list is alive; an empty list counts as all dead.
    bool allUnitsDead() const;
    // None counts as all dead.
    static bool allUnitsDead(const Person* commander);
    // Kinds 1 and 4 fight together against kind 2.
    int32_t camp() const { return campOfKind(kind); }
    static int32_t campOfKind(int32_t kind) { return kind == kMainComputerKind ? 1 : 0; }

    void nearestUnit(NearestUnit& out, const Unit* from) const;
    // Living units in a troop (every living unit when elemental heals are on) with their distance
    // from the unit; shared, valid until the next call.
    const std::vector<UnitDistance>& collectUnitsByDistance(const Unit* from) const;
    // The first unit whose sprite overlaps the rectangle; with a list, every one appended and none
    // answered.
    static Unit* collectUnitsInRect(const GameModel* grid, const Rect& rect, std::vector<Unit*>* out);
    // The manager's stage unless fieldStage is set.
    NewGameStage* battleStage() const;

    GameManager* manager = nullptr;
    int32_t kind = 0;
    PowerData* sidePower = nullptr;
    // 0 attacker, 1 defender.
    uint8_t sideIndex = 0;
    Person* opponent = nullptr;
    int32_t commandState = 0;
    // Non-static units that joined the side and have not died.
    int32_t livingUnits = 0;
    // Owned; a troop joins when it is constructed.
    std::vector<Troop*> troops;
    // Owned from their construction: every unit of the side but the static objects, dead ones too.
    std::vector<Unit*> units;
    std::vector<Unit*> staticObjects;
    // The stage placements use where no manager is at hand.
    NewGameStage* fieldStage = nullptr;
};
