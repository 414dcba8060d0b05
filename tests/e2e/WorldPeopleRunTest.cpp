// The bundled scenario's people, watched from the title for a hundred turns (twenty in a sanitizer
// build): the swamp duchy and the forest realm deal with each other, roamers and mercenaries are
// taken on, the ambitious captain of the border fort rises, and two runs of one seed end in the same
// automatic save.
#include "e2e/RunGame.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

struct PeopleRun {
    e2e::TempDir work;
    e2e::RunResult r;
    std::string dump;
};

TEST(WorldPeopleRun, TheBundledWorldDealsHiresAndRisesAlikeForOneSeed) {
#if defined(__SANITIZE_ADDRESS__)
    const int turns = 20, frames = 9000;
#else
    const int turns = 100, frames = 28000;
#endif
    PeopleRun first, again;
    // The two runs share nothing but the built folders they copy, so they play side by side.
    std::thread second(
        [&again, frames] { again.dump = e2e::runBundledWatch(again.work, 1, frames, again.r); });
    first.dump = e2e::runBundledWatch(first.work, 1, frames, first.r);
    second.join();
    for (const PeopleRun* run : {&first, &again}) {
        ASSERT_EQ(run->r.exitCode, 0) << run->r.err;
        EXPECT_GE(e2e::dumpNumber(run->dump, "[turn]", "turn"), turns) << run->dump;
        EXPECT_EQ(e2e::dumpNumber(run->dump, "[turn]", "stopped"), 0) << run->dump;
    }
    EXPECT_EQ(e2e::dumpWithoutTime(first.dump), e2e::dumpWithoutTime(again.dump));
    EXPECT_EQ(first.r.err, again.r.err);

    const std::string& err = first.r.err;
    // Diplomacy between computer powers: the swamp duchy and the forest realm deal with each other.
    size_t deals = 0;
    for (const char8_t* act : {u8"\\nが友好を深めているようです [確認]\n", u8"\\nが同盟したようです [確認]\n",
                               u8"に当たるようです [確認]\n"})
        deals += e2e::count(err, e2e::utf8(act));
    EXPECT_GE(deals, 1u) << err;
    // Employment: the forest realm's master, an archer, takes on the roaming archer of its town.
    EXPECT_NE(err.find(e2e::utf8(
                  u8"dialog: ヴェルダンス森国の\\nシルウェン（射手）が\\nリサ（射手）を登用しました [確認]\n")),
              std::string::npos)
        << err;
    // The persons phase: the archer Wren hires the wanderer of his town into his troop, and the
    // captain of the border fort leaves his king.
    EXPECT_NE(err.find(e2e::utf8(u8"dialog: レン（射手）が\\nドルン（兵士）を仲間に加えました [確認]\n")),
              std::string::npos)
        << err;
    EXPECT_EQ(
        e2e::count(err, e2e::utf8(u8"dialog: ヴァルドが\\nアーデント王国から出奔しました [確認]\n")), 1u)
        << err;

    // The save: the hired and recruited roamers serve, and the king's treasury has grown with the
    // income of his spots.
    EXPECT_EQ(e2e::dumpRecordField(e2e::dumpRecord(first.dump, "u_lysa"), "locationSpot"), "\"\"")
        << first.dump;
    EXPECT_EQ(e2e::dumpRecordField(e2e::dumpRecord(first.dump, "u_dorn"), "locationSpot"), "\"\"")
        << first.dump;
    EXPECT_GT(e2e::dumpNumber(first.dump, "\"p_ardent\"\n", "money"), 3000) << first.dump;
}

} // namespace
