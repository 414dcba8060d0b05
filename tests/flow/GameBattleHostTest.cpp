// The battle's host as the flow gives it: which game state, commander and player the battle's
// windows and units reach from a controller, a commander or a manager.
#include "battle/BattleHost.h"

#include "battle/Enemy.h"
#include "flow/GameManager.h"
#include "flow/GameEvent.h"
#include "flow/Player.h"
#include "gamedata/GameData.h"

#include <gtest/gtest.h>

namespace {

// playerOf answers with the commander itself only when it is a Player: the Enemy built with 2 and
// a null pointer both give null. commanderOf goes the other way and returns the same object seen
// through its Enemy base, so the two addresses compare equal.
TEST(GameBattleHostTest, PlayerOfACommanderIsOnlyThePlayerItself) {
    Player player;
    Enemy computer(2);
    BattleHost& host = battleHost();
    EXPECT_EQ(host.playerOf(&player), &player);
    EXPECT_EQ(host.playerOf(&computer), nullptr);
    EXPECT_EQ(host.playerOf(nullptr), nullptr);
    EXPECT_EQ(&host.commanderOf(player), static_cast<Enemy*>(&player));
}

// Each case pairs a controller with the state its windows should reach. A controller that carries
// its own GameEvent is answered by that event, while an unlinked controller and a null one both
// fall back to the game manager's running event.
TEST(GameBattleHostTest, AWindowAsksItsControllersStateElseTheRunningGames) {
    GameEvent own;
    GameData data;
    Player linked;
    linked.gameEvent = &own;
    linked.gameData = &data;
    Player unlinked;
    BattleHost& host = battleHost();
    struct Case {
        const Player* controller;
        const BattleState* state;
    } cases[] = {
        {&linked, &own},
        {&unlinked, &gameManager.gameEvent},
        {nullptr, &gameManager.gameEvent},
    };
    for (const Case& c : cases)
        EXPECT_EQ(&host.windowState(c.controller), c.state);
    EXPECT_EQ(&host.runningState(), &gameManager.gameEvent);
    // Unlike windowState, stateOf and dataOf do not fall back: they report only the player's own
    // links and give null for a player that has none.
    EXPECT_EQ(host.stateOf(linked), &own);
    EXPECT_EQ(host.stateOf(unlinked), nullptr);
    EXPECT_EQ(host.dataOf(linked), &data);
    EXPECT_EQ(host.dataOf(unlinked), nullptr);
}

// A manager is answered directly by its own gameEvent member, the same object runningState
// returned above.
TEST(GameBattleHostTest, AManagersStateIsItsGameEvent) {
    EXPECT_EQ(&battleHost().stateOf(gameManager), &gameManager.gameEvent);
}

} // namespace
