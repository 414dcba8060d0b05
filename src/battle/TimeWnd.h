#pragma once
// The battle's clock in the top-left corner: the time left (or the ticks gone by in a battle
// without a limit), both powers with the other side's living units, and the four kill-bonus lines
// with the player's kills. Conditions and dungeon floors read the time left from it.
#include "engine/ui/FrameWnd.h"
#include "scriptlang/NoneValue.h"

#include <cstdint>
#include <string>

class BattleState;
class GameData;
class Person;

class TimeWnd : public FrameWnd {
  public:
    static constexpr int32_t kWidth = 200;
    static constexpr int32_t kHeight = 140;

    void setup();
    // Every battle's preparation: attached, no clock.
    void reset(GameWindow* window, Player* player);
    // A none limit counts up from 0. Opens at the screen's top-left corner, or comes to the front.
    void startBattle(int32_t limit, Person* attacker, Person* defender);
    // With present only an open window is drawn, then shown.
    void draw(bool present);
    // One clock tick: up without a limit (not redrawn), down to 0 with one.
    void tick();
    // INT32_MAX without a limit.
    int32_t timeLeft() const;

    // Non-dead units in the commander's list; none has none.
    static int32_t livingUnits(const Person* commander);

    int32_t timeLimit = kNoneValue;
    int32_t clock = kNoneValue;
    // Not owned.
    Person* attackerSide = nullptr;
    Person* defenderSide = nullptr;
    // Built at each battle's start: the defending power's rank texts with the bonus per kill.
    static std::string bonusLines[4];

  private:
    // The controller's game state, else the manager's.
    const BattleState& event() const;
};

extern TimeWnd timeWnd;
