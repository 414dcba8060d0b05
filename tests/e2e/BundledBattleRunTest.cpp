// The bundled scenario's battle fought to its end, headless: its armies, maps, skills and "fight"
// event, entered by 出撃 from a world that holds two of its powers and a troop that takes part; the
// battle's result comes back in the automatic save, and the same seed gives the same save.
#include "e2e/RunGame.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// In place of the bundled world event, whose story asks for answers: the same armies and limit
// as the bundled one sets, money for every kind of kill, two powers, the player's king, and the
// world held so that no turn end closes the menu.
const char* const kBundledRunWorld = R"(
event world
{
	if (laid == 0) {
		set(laid, 1)
		addSpot(s_bellmoor) addSpot(s_greyfen) addSpot(s_runcamp)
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
		set(bonus_sld, 10)
		set(bonus_cap, 30)
		set(bonus_general, 100)
	}
	showSpot(s_bellmoor) showSpot(s_greyfen)
}
)";

// A camp that brings the bundled actor Tamsin with her two bowmen into the world: a leader whose
// actor flag sends her troop into every battle on the player's side.
const char* const kBundledRunCamp = R"(
spot s_runcamp
{
	name = 野営地
	x = 200
	y = 400
	image = fort
	member = u_tamsin
}
)";

constexpr int kBundledRunFrames = 2400;

// 出撃, then every 40 frames a click beyond the keep map's lower left corner, where no unit stands,
// and the Return key: the click ends the opening caption and lets the result captions go, the key
// closes the messages of the battle, whenever they come, and neither orders nor selects anybody.
std::string bundledRunInput() {
    std::string input = "40 click left 670 720\n";
    for (int frame = 100; frame < kBundledRunFrames; frame += 40)
        input += std::to_string(frame) + " click left 30 740\n" + std::to_string(frame + 20) + " key Return\n";
    return input;
}

struct BundledRun {
    e2e::RunResult result;
    std::string dump;
};

BundledRun runBundledBattle(int seed) {
    e2e::TempDir work;
    const fs::path data = fs::path(work.path()) / "data";
    fs::create_directories(data);
    fs::copy(fs::path(MARCHLANDS_DATA_DIR) / "a_default", data / "mine", fs::copy_options::recursive);
    // The system folder is copied: the game refuses system paths that lead out of its data folder.
    fs::copy(fs::path(MARCHLANDS_DATA_DIR) / "a_system", data / "a_system", fs::copy_options::recursive);
    // Only the small walled keep stays, the map where the armies meet at gates and weak walls.
    for (const fs::directory_entry& map : fs::directory_iterator(data / "mine" / "stage"))
        if (map.path().filename() != "test04.map")
            fs::remove(map.path());
    work.write("data/debug_paper.txt", "mine\n");
    work.write("data/mine/script/50_events.dat", kBundledRunWorld);
    work.write("data/mine/script/51_runcamp.dat", kBundledRunCamp);
    work.write("input.txt", bundledRunInput());
    BundledRun run;
    run.result = e2e::runGame(work.path(), {"--data", "data", "--seed", std::to_string(seed), "--new-game", "0",
                                            "--input", "input.txt", "--frames", std::to_string(kBundledRunFrames),
                                            "s", "1024", "768"});
    const std::string save = (data / "mine" / "auto.sav").string();
    if (!e2e::readFile(save).empty())
        run.dump = e2e::runSavedump(work.path(), {save}).out;
    return run;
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
    // A win adds the region step and pays what the caption shows; the battle's generated soldiers,
    // summoned spirits included, were never persons of the world.
    EXPECT_NE(first.dump.find("  \"region\" = \"\", 7\n"), std::string::npos) << first.dump;
    const long reward = e2e::battleRewardCaption(err);
    ASSERT_GE(reward, 0) << err;
    EXPECT_NE(first.dump.find("  \"money\" = \"\", " + std::to_string(1000 + reward) + "\n"), std::string::npos)
        << reward << "\n"
        << first.dump;
    for (const char* made : {"\"c_pikeman\"\n", "\"c_shaman\"\n", "\"spirit\"\n"})
        EXPECT_EQ(first.dump.find(made), std::string::npos) << made << first.dump;
    EXPECT_NE(first.dump.find("\"u_aldric\"\n"), std::string::npos) << first.dump;

    // Tamsin's troop fought: she gained experience, and each bowman either lives on in her troop
    // or fell and left both the troop and the world.
    const std::vector<std::string> tamsin = e2e::dumpRecord(first.dump, "u_tamsin");
    ASSERT_FALSE(tamsin.empty()) << first.dump;
    EXPECT_EQ(e2e::dumpRecordField(tamsin, "isActor"), "1");
    EXPECT_TRUE(e2e::dumpRecordField(tamsin, "exp") != "0" || e2e::dumpRecordField(tamsin, "level") != "4")
        << first.dump;
    const std::string members = e2e::dumpRecordField(tamsin, "troopMembers");
    for (const std::string id : {"c_bowman", "c_bowman+1"}) {
        const bool listed = members.find("\"" + id + "\"") != std::string::npos;
        const std::vector<std::string> bowman = e2e::dumpRecord(first.dump, id);
        EXPECT_EQ(listed, !bowman.empty()) << id << "\n" << first.dump;
    }

#if !defined(__SANITIZE_ADDRESS__)
    // Twice the battle is too long under the sanitizer; the plain build compares the two.
    const BundledRun second = runBundledBattle(1);
    ASSERT_EQ(second.result.exitCode, 0) << second.result.err;
    EXPECT_EQ(e2e::dumpWithoutTime(second.dump), e2e::dumpWithoutTime(first.dump));
#endif
}

} // namespace
