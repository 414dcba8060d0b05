// The table through which the world turn calls the game above it: the event runner gives it, and
// a call before that stops the program with a message.
#include "world/WorldHost.h"

#include "flow/GameEvent.h"
#include "world/HeroFlagObj.h"

#include <gtest/gtest.h>

namespace {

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

TEST(WorldHostDeathTest, ATableAskedForBeforeItWasGivenStopsWithAMessage) {
    EXPECT_DEATH(
        {
            setWorldHost(nullptr);
            worldHost();
        },
        "world turn called the game above it before its table was given");
}

} // namespace
