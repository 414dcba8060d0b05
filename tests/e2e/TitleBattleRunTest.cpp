// The bundled scenario played from its title into a battle, headless, with scripted clicks: a power
// chosen on the selection map, the opening story answered, then 出撃 in the player's phase and the
// battle fought to its end by its "fight" event; the automatic save holds the result, and the same
// seed gives the same save.
#include "e2e/RunGame.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kTitleBattleFrames = 3600;
// The frame of the click on 出撃: the opening story is answered by frame 1005 and the main menu of
// the player's first phase stands from about frame 1100 on.
constexpr int kTitleBattleSortie = 1145;

// The title's easy button; the prologue's text; the first scenario; the selection notice's 確認;
// Bellmoor's flag and the power window's button; 決定. Then the story: two messages, Brann's two
// pages, the screen text, the choice's first road, Brann's two pages, the question's 決定 and the
// notice's 確認. Then 出撃, and every 40 frames a click beyond the keep map's lower left corner and
// the Return key, which pass the battle's captions and messages without ordering anybody.
std::string titleBattleInput() {
    std::string input = "20 move 512 481\n30 click left 512 481\n120 click left 512 350\n180 move 334 273\n"
                        "185 click left 334 273\n260 click left 512 404\n280 move 120 340\n"
                        "300 click left 120 340\n340 move 600 541\n345 click left 600 541\n"
                        "400 click left 462 451\n";
    for (int frame : {440, 480, 520, 560, 600})
        input += std::to_string(frame) + " click left 512 650\n";
    input += "700 click left 512 360\n760 move 512 262\n765 click left 512 262\n820 click left 512 650\n"
             "860 click left 512 650\n920 move 462 408\n925 click left 462 408\n1000 move 512 438\n"
             "1005 click left 512 438\n";
    input += std::to_string(kTitleBattleSortie - 5) + " move 670 720\n" + std::to_string(kTitleBattleSortie) +
             " click left 670 720\n";
    for (int frame = kTitleBattleSortie + 55; frame < kTitleBattleFrames; frame += 40)
        input += std::to_string(frame) + " click left 30 740\n" + std::to_string(frame + 20) + " key Return\n";
    return input;
}

struct TitleBattleRun {
    e2e::RunResult result;
    std::string dump;
    std::string setupError;
};

TitleBattleRun runTitleBattle(int seed) {
    TitleBattleRun run;
    e2e::TempDir work;
    const fs::path data = fs::path(work.path()) / "data";
    fs::create_directories(data);
    // The system folder is copied: the game refuses system paths that lead out of its data folder.
    for (const char* folder : {"a_default", "a_system"})
        fs::copy(fs::path(MARCHLANDS_DATA_DIR) / folder, data / folder, fs::copy_options::recursive);
    // Only the small walled keep stays, where the armies meet soon without orders.
    for (const fs::directory_entry& map : fs::directory_iterator(data / "a_default" / "stage"))
        if (map.path().filename() != "test04.map")
            fs::remove(map.path());
    // The bundled world holds no actor, so the battle would bring no person of it: Tamsin and her
    // bowmen wait at Bellmoor, the played power's castle, and join on the player's side.
    const fs::path spots = data / "a_default" / "script" / "20_power_spot.dat";
    std::string text = e2e::readFile(spots.string());
    const std::string members = "member = u_aldric, soldier*4";
    const size_t at = text.find(members);
    if (at == std::string::npos) {
        run.setupError = "no Bellmoor member line in " + spots.string();
        return run;
    }
    text.insert(at + members.size(), ", u_tamsin");
    work.write("data/a_default/script/20_power_spot.dat", text);
    work.write("input.txt", titleBattleInput());
    run.result = e2e::runGame(work.path(), {"--data", "data", "--seed", std::to_string(seed), "--input", "input.txt",
                                            "--frames", std::to_string(kTitleBattleFrames), "s", "1024", "768"});
    const std::string save = (data / "a_default" / "auto.sav").string();
    if (!e2e::readFile(save).empty())
        run.dump = e2e::runSavedump(work.path(), {save}).out;
    return run;
}

// The number of a script variable in the dump's variable lines, or -1 when absent.
long titleBattleVariable(const std::string& dump, const std::string& name) {
    const std::string head = "  \"" + name + "\" = \"\", ";
    const size_t at = dump.find(head);
    return at == std::string::npos ? -1 : std::stol(dump.substr(at + head.size()));
}

TEST(TitleBattleRun, APowerPlayedFromTheTitleSortiesAndTheSaveHoldsTheBattlesResult) {
    const TitleBattleRun first = runTitleBattle(1);
    ASSERT_EQ(first.setupError, "");
    ASSERT_EQ(first.result.exitCode, 0) << first.result.err;
    const std::string& err = first.result.err;
    EXPECT_EQ(err.find("message:"), std::string::npos) << err;

    // The power was played, not watched, and 出撃 was pressed on the world map's main menu.
    EXPECT_NE(err.find(e2e::utf8(u8"勢力：  アーデント王国\\n")), std::string::npos) << err;
    const size_t world = err.find("\nstage: 1\n");
    const size_t battle = err.find("\nstage: 2\n");
    ASSERT_NE(world, std::string::npos) << err;
    ASSERT_NE(battle, std::string::npos) << err;
    EXPECT_LT(world, battle);
    EXPECT_NE(err.find(e2e::utf8(u8"dialog: 兵の支度を始めました")), std::string::npos) << err;
    EXPECT_NE(err.find(e2e::utf8(u8"help: 戦場に出撃します\n")), std::string::npos) << err;
    // The battle ends by its event long before the clock runs out, and the world map is back.
    const size_t over = err.find(e2e::utf8(u8"caption: 戦闘終了\n"), battle);
    ASSERT_NE(over, std::string::npos) << err;
    EXPECT_NE(err.find("\nstage: 1\n", over), std::string::npos) << err;

    ASSERT_FALSE(first.dump.empty()) << err;
    // The result pays what the caption shows and moves the region from the bundled world's 5 by
    // its step.
    const long reward = e2e::battleRewardCaption(err);
    ASSERT_GE(reward, 0) << err;
    // The main menu's money is the king's treasury, which the world's scripts meet again after the
    // battle; until then the reward stands on top of it.
    // A save written after the world map came back (the turn's save after a quick battle) holds
    // the two met again. Either way the reward stands on the king's 3000.
    const std::string treasury = e2e::dumpRecordField(e2e::dumpRecord(first.dump, "p_ardent"), "money");
    ASSERT_FALSE(treasury.empty()) << first.dump;
    const long money = titleBattleVariable(first.dump, "money");
    if (titleBattleVariable(first.dump, "money_synced") == money)
        EXPECT_EQ(money, std::stol(treasury)) << first.dump;
    else
        EXPECT_EQ(money, std::stol(treasury) + reward) << first.dump;
    EXPECT_EQ(money, 3000 + reward) << first.dump;
    const long tick = titleBattleVariable(first.dump, "region_tick");
    ASSERT_GT(tick, 0) << first.dump;
    EXPECT_EQ(titleBattleVariable(first.dump, "region"), 5 + tick) << first.dump;

    // The battle made soldiers of the armies' classes, and none of them stays a person of the world.
    for (const char* made : {"c_captain", "c_shaman"}) {
        EXPECT_GT(titleBattleVariable(first.dump, std::string("@cln_") + made), 0) << made << first.dump;
        EXPECT_TRUE(e2e::dumpRecord(first.dump, made).empty()) << made << first.dump;
    }
    EXPECT_TRUE(e2e::dumpRecord(first.dump, "spirit").empty()) << first.dump;
    EXPECT_FALSE(e2e::dumpRecord(first.dump, "u_aldric").empty()) << first.dump;

    // Tamsin's troop fought: she gained experience, and each bowman either lives on in her troop or
    // fell and left both the troop and the world.
    const std::vector<std::string> tamsin = e2e::dumpRecord(first.dump, "u_tamsin");
    ASSERT_FALSE(tamsin.empty()) << first.dump;
    EXPECT_TRUE(e2e::dumpRecordField(tamsin, "exp") != "0" || e2e::dumpRecordField(tamsin, "level") != "4") << first.dump;
    const std::string troop = e2e::dumpRecordField(tamsin, "troopMembers");
    for (const std::string id : {"c_bowman", "c_bowman+1"}) {
        const bool listed = troop.find("\"" + id + "\"") != std::string::npos;
        EXPECT_EQ(listed, !e2e::dumpRecord(first.dump, id).empty()) << id << "\n" << first.dump;
    }

#if !defined(__SANITIZE_ADDRESS__)
    // Twice the run is too long under the sanitizer; the plain build compares the two.
    const TitleBattleRun second = runTitleBattle(1);
    ASSERT_EQ(second.result.exitCode, 0) << second.result.err;
    EXPECT_EQ(e2e::dumpWithoutTime(second.dump), e2e::dumpWithoutTime(first.dump));
#endif
}

} // namespace
