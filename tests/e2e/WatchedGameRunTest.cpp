// The bundled scenario watched from the title as a newcomer would, with its battle maps: EASY, the
// prologue, 辺境の七王国, a double click off the spots of the selection map and 決定, then no input
// at all. The world runs by itself: its narration passes, battles open on their maps, are decided
// between the computer powers to their end captions, and the world map comes back each time; the
// battles move spots until the duchy falls and the war is over; two runs of one seed end alike.
#include "e2e/RunGame.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

// The war to its end with its battles: a drawn frame costs, an undrawn one little, so the same run
// serves the sanitizer build too.
constexpr int kWatchedFrames = 20000, kWatchedBattles = 3, kWatchedTurns = 2;

struct WatchedRun {
    e2e::TempDir work;
    e2e::RunResult r;
    std::string dump;
};

// Battles that were fought on their map to the end caption and gave the world map back, in the
// order of the trace.
int watchedBattles(const std::string& err) {
    int battles = 0;
    size_t at = 0;
    for (;;) {
        const size_t stage = err.find("\nstage: 2\n", at);
        if (stage == std::string::npos)
            return battles;
        const size_t ended = err.find(e2e::utf8(u8"\ncaption: 戦闘終了\n"), stage);
        const size_t back = ended == std::string::npos ? ended : err.find("\nstage: 1\n", ended);
        if (back == std::string::npos)
            return battles;
        // The end of this battle, not of a later one.
        if (err.find("\nstage: ", stage + 1) < ended)
            return battles;
        ++battles;
        at = back;
    }
}

TEST(WatchedGameRun, TheBundledGameRunsByItselfThroughTurnsAndBattlesAlikeForOneSeed) {
    WatchedRun first, again;
    // The two runs share nothing but the built folders they copy, so they play side by side.
    std::thread second([&again] { again.dump = e2e::runBundledWatchOnMaps(again.work, 5, kWatchedFrames, again.r); });
    first.dump = e2e::runBundledWatchOnMaps(first.work, 5, kWatchedFrames, first.r);
    second.join();
    for (const WatchedRun* run : {&first, &again}) {
        const std::string& err = run->r.err;
        ASSERT_EQ(run->r.exitCode, 0) << err;
        EXPECT_EQ(err.find("message:"), std::string::npos) << err;
        const size_t world = err.find("\nstage: 1\n");
        ASSERT_NE(world, std::string::npos) << err;
        // The watcher is shown the narration, which passes by itself, and is asked nothing.
        EXPECT_NE(err.find(e2e::utf8(u8"stext: はじまりの大陸"), world), std::string::npos) << err;
        EXPECT_EQ(err.find("choice:", world), std::string::npos) << err;
        EXPECT_EQ(err.find(e2e::utf8(u8"[決定|取消]"), world), std::string::npos) << err;
        EXPECT_GE(watchedBattles(err), kWatchedBattles) << err;
        // The computer's raids take spots: the duchy loses its last one and falls, and with no enemy
        // left on the map the spectator's ending comes, once.
        const size_t fallen = err.find(e2e::utf8(u8"dialog: 虚ろの公国が滅亡しました"), world);
        ASSERT_NE(fallen, std::string::npos) << err;
        EXPECT_NE(err.find(e2e::utf8(u8"dialog: 大陸の戦乱が終わりました [確認]\n"), fallen), std::string::npos) << err;
        EXPECT_EQ(e2e::count(err, e2e::utf8(u8"大陸の戦乱が終わりました")), 1u) << err;
        ASSERT_FALSE(run->dump.empty()) << err;
        // Turns count from 0 in the save.
        EXPECT_GE(e2e::dumpNumber(run->dump, "[turn]", "turn") + 1, kWatchedTurns) << run->dump;
    }
    EXPECT_EQ(e2e::dumpWithoutTime(first.dump), e2e::dumpWithoutTime(again.dump));
    EXPECT_EQ(first.r.err, again.r.err);
}

} // namespace
