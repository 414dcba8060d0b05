// The table through which the world turn calls the game above it: the event runner gives it, and
// a call before that stops the program with a message.
#include "world/WorldHost.h"

#include "battle/Enemy.h"
#include "flow/GameEvent.h"
#include "flow/Player.h"
#include "gamedata/UnitData.h"
#include "world/HeroFlagObj.h"

#include <gtest/gtest.h>

namespace {

// Building a GameEvent gives the table even after it was cleared. Each entry answers from the
// event passed to it: its game data, its player controller, its hero flag, and the first of its
// extra flags as the rebel flag. A fresh event is not busy.
TEST(WorldHost, TheEventRunnerGivesTheTableThatAnswersForIt) {
    setWorldHost(nullptr);
    GameEvent event;
    const WorldHost& host = worldHost();
    EXPECT_EQ(host.gameData(event), event.gameData);
    EXPECT_EQ(host.player(event), event.playerController());
    EXPECT_EQ(&host.heroFlag(event), &event.heroFlag);
    EXPECT_EQ(&host.rebelFlag(event), &event.extraFlags[0]);
    EXPECT_FALSE(host.isBusy(event));
}

TEST(WorldHost, APersonPlayedAloneJoinsARaidWithItsTroopOnTheSideItFightsOn) {
    setWorldHost(nullptr);
    GameEvent event;
    Enemy computer(0);
    event.enemy1 = &computer;
    UnitData person;
    person.id = "wh_hero";
    for (const bool attacking : {true, false}) {
        SCOPED_TRACE(attacking ? "its power's raid" : "a raid on its spot");
        // prepareBattle runs on each pass so the second side starts from a battle state that the
        // first pass's join does not carry over.
        event.prepareBattle();
        worldHost().personTroopJoins(event, person, attacking);
        EXPECT_EQ(event.personTroopLeader, "wh_hero");
        EXPECT_EQ(event.playerAttacks, attacking);
        EXPECT_EQ(event.playerDefends, !attacking);
        // Attacking puts the player in command of the attack and enemy1 in command of the defence;
        // defending swaps them.
        EXPECT_EQ(event.attackerCommander, attacking ? static_cast<Person*>(event.player)
                                                     : static_cast<Person*>(&computer));
        EXPECT_EQ(event.defenderCommander, attacking ? static_cast<Person*>(&computer)
                                                     : static_cast<Person*>(event.player));
    }
}

TEST(WorldHostDeathTest, ATableAskedForBeforeItWasGivenStopsWithAMessage) {
    // EXPECT_DEATH runs the block in a child process, so clearing the table there leaves the table
    // of the tests around it in place.
    EXPECT_DEATH(
        {
            setWorldHost(nullptr);
            worldHost();
        },
        "world turn called the game above it before its table was given");
}

} // namespace
