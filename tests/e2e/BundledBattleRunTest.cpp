// The bundled scenario's battle fought to its end, headless: its armies, maps, skills and "fight"
// event, entered by 出撃 from a world that holds two of its powers; the battle's result comes back
// in the automatic save, and the same seed gives the same save.
#include "e2e/RunGame.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// In place of the bundled world event, whose story asks for answers: the same armies and limit
// as the bundled one sets, two powers, the player's king, and the world held so that no turn end
// closes the menu.
const char* const kBundledRunWorld = R"(
event world
{
	if (laid == 0) {
		set(laid, 1)
		addSpot(s_bellmoor) addSpot(s_greyfen)
		addPower(p_ardent) addPower(p_hollow)
		changePlayer(u_aldric)
		setGameClear()
		set(money, 1000)
		set(region, 5)
		set(region_tick, 2)
		setud(atk_power, p_ardent)
		setud(def_power, p_hollow)
		setud(atk_army, wardens)
		set(atk_min, 5)
		set(atk_max, 6)
		setud(def_army, raiders)
		set(def_min, 6)
		set(def_max, 8)
		set(battle_limit, 300)
	}
	showSpot(s_bellmoor) showSpot(s_greyfen)
}
)";

// 出撃; the click at 150 ends the opening caption; the later clicks let the result captions go.
const char* const kBundledRunInput =
    "40 click left 670 720\n150 click left 512 500\n1040 click left 512 600\n1100 click left 512 600\n";

struct BundledRun {
    e2e::RunResult result;
    std::string dump;
};

BundledRun runBundledBattle(int seed) {
    e2e::TempDir work;
    const fs::path data = fs::path(work.path()) / "data";
    fs::create_directories(data);
    fs::copy(fs::path(MARCHLANDS_DATA_DIR) / "a_default", data / "mine", fs::copy_options::recursive);
    fs::create_directory_symlink(fs::path(MARCHLANDS_DATA_DIR) / "a_system", data / "a_system");
    work.write("data/debug_paper.txt", "mine\n");
    work.write("data/mine/script/50_events.dat", kBundledRunWorld);
    work.write("input.txt", kBundledRunInput);
    BundledRun run;
    run.result = e2e::runGame(work.path(), {"--data", "data", "--seed", std::to_string(seed), "--new-game", "0",
                                            "--input", "input.txt", "--frames", "1180", "s", "1024", "768"});
    const std::string save = (data / "mine" / "auto.sav").string();
    if (!e2e::readFile(save).empty())
        run.dump = e2e::runSavedump(work.path(), {save}).out;
    return run;
}

// The dump without its save time, which is the only line allowed to differ between two runs.
[[maybe_unused]] std::string bundledRunTimeless(const std::string& dump) {
    std::istringstream in(dump);
    std::string line, out;
    while (std::getline(in, line))
        if (line.rfind("  time = ", 0) != 0)
            out += line + "\n";
    return out;
}

TEST(BundledBattleRun, TheArmiesFightItOutAndTheSaveHoldsTheResult) {
    const BundledRun first = runBundledBattle(1);
    ASSERT_EQ(first.result.exitCode, 0) << first.result.err;
    EXPECT_EQ(first.result.err.find("message:"), std::string::npos) << first.result.err;
    // The battle ends by a side's fall, long before the clock runs out, and the world map is back.
    const std::string& err = first.result.err;
    EXPECT_NE(err.find(e2e::utf8(u8"caption: 戦闘終了\n")), std::string::npos) << err;
    EXPECT_NE(err.find(e2e::utf8(u8"caption: （アーデント王国の勝利）\n")), std::string::npos) << err;
    EXPECT_NE(err.find("stage: 2\n"), std::string::npos) << err;
    EXPECT_NE(err.rfind("stage: 1\n"), err.find("stage: 1\n")) << "the world map comes back\n" << err;

    ASSERT_FALSE(first.dump.empty()) << err;
    // A win adds the region step; the battle's generated soldiers, summoned spirits included, were
    // never persons of the world.
    EXPECT_NE(first.dump.find("  \"region\" = \"\", 7\n"), std::string::npos) << first.dump;
    EXPECT_NE(first.dump.find("  \"money\" = \"\", 1000\n"), std::string::npos) << first.dump;
    for (const char* made : {"\"c_pikeman\"\n", "\"c_shaman\"\n", "\"spirit\"\n"})
        EXPECT_EQ(first.dump.find(made), std::string::npos) << made << first.dump;
    EXPECT_NE(first.dump.find("\"u_aldric\"\n"), std::string::npos) << first.dump;

#if !defined(__SANITIZE_ADDRESS__)
    // Twice the battle is too long under the sanitizer; the plain build compares the two.
    const BundledRun second = runBundledBattle(1);
    ASSERT_EQ(second.result.exitCode, 0) << second.result.err;
    EXPECT_EQ(bundledRunTimeless(second.dump), bundledRunTimeless(first.dump));
#endif
}

} // namespace
