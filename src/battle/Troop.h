#pragma once
// A group of battle units that move and are commanded together: the first member leads, the
// others stand in rows around it. The same class holds the player's ad-hoc selection of single
// units, with the selection-group flag set.
#include "base/Utility.h"

#include <cstdint>
#include <map>
#include <vector>

class GameManager;
class Person;
class Unit;

class Troop {
  public:
    static constexpr int32_t kSquare = 0;
    static constexpr int32_t kLine = 1;
    // A line formation is at most so many members wide.
    static constexpr int32_t kLineColumns = 15;

    // Joins the commander's troop list, which owns it.
    Troop(GameManager* owner, Person* commander);
    Troop(const Troop&) = delete;
    Troop& operator=(const Troop&) = delete;

    void addUnit(Unit* unit);
    // Only a selection group gives members up.
    void removeUnit(Unit* unit);
    void clearSelection();
    // A member died or left the field.
    void onMemberLost();

    void setTarget(Unit* newTarget, int32_t delay);
    void moveInFormation(int32_t x, int32_t y, double newHeading);
    void changeFormation(int32_t newFormation);
    void orderRetreat();
    void eraseAll();
    void setMembersGoal(int32_t x, int32_t y);
    void clearMembersGoal();
    void setHighlighted(bool flag);

    bool isGathered(double ratio) const;
    bool anyMemberEscaping() const;
    bool canAnyMemberAct() const;
    // Strict weak orders over troops with at least one member; a memberless troop sorts last.
    static bool compareLeaderPriority(const Troop* a, const Troop* b);
    static bool compareForArrangement(const Troop* a, const Troop* b);

    void updateSpread();
    // One slot per living member, in member order; shared, valid until the next call.
    const std::vector<Point>& computeFormation(int32_t x, int32_t y, double newHeading);
    void orderMembersTo(int32_t x, int32_t y, int32_t delay, bool inPlace, double newHeading);
    // Deploy-time placement of every member around (x, y).
    void placeInFormation(int32_t x, int32_t y, double newHeading);

    Unit* firstLivingMember() const;
    bool hasLivingMember() const { return firstLivingMember() != nullptr; }

    GameManager* owner = nullptr;
    Person* commander = nullptr;
    // Not owned; members stay after death.
    std::vector<Unit*> members;
    Unit* target = nullptr;
    uint8_t wipedOut = 0;
    uint8_t selectionGroup = 0;
    uint8_t highlighted = 0;
    double heading = kPi;
    int32_t spread = 0;
    int32_t formation = kSquare;
    uint8_t mapPlaced = 0;
    Unit* leader = nullptr;
    // Equal distances keep insertion order.
    std::multimap<double, Troop*> distanceMap;
    // Orders troops of equal rank by creation.
    uint64_t battleSerial = 0;
};

// The slot of a formation: the local offset (lateral, -depth) turned by the heading in single
// precision, the y component negated, each truncated.
Point formationOffset(int32_t lateral, int32_t depth, double heading);

// Places the unit on the nearest free point, searching outward in 16-pixel steps from behind the
// facing octant; a unit that finds none takes no part in the battle.
void placeUnitNear(Unit* unit, int32_t octant, const Point& start, const Point& fallback);
// Points placeUnitNear looks at before it gives up.
constexpr int32_t kPlaceSearchLimit = 65536;
