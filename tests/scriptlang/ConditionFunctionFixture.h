#pragma once
// A small world for the condition-function tests: three powers, five spots, their persons, map
// objects and a battle of two sides, and the evaluation of a condition against it.
#include "battle/BattleWnd.h"
#include "battle/MiniMapWnd.h"
#include "battle/Person.h"
#include "battle/Unit.h"
#include "battle/Enemy.h"
#include "battle/TimeWnd.h"
#include "flow/Player.h"
#include "gamedata/GameDataTestUtil.h"
#include "world/Spot.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

class ConditionFunctionFixture : public ::testing::Test {
  protected:
    struct Case {
        const char* condition; // as written in an if statement, parentheses included
        int32_t value;
    };

    void SetUp() override;
    void TearDown() override;

    int32_t eval(const std::string& condition);
    // The text of the GameException the condition raises; empty when none.
    std::string errorOf(const std::string& condition);
    void expectAll(const std::vector<Case>& cases);

    GameData& data() { return *world->data; }
    UnitData& person(const std::string& id);
    void joinSpots(const std::string& a, const std::string& b);

    std::unique_ptr<gdtest::World> world;
    // Map objects of s1..s5 in that order, all shown and joined to nothing.
    std::vector<Spot*> spots;
    // Commander 0 holds the unit of king, commander 1 those of queen and soldier+4.
    Player playerSide;
    Enemy enemySide{2};
    Person* commanders[2] = {&playerSide, &enemySide};
    Unit units[3];
};
