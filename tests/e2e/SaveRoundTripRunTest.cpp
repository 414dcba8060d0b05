// Saves of worlds that play reaches load again, headless: a watched hero that is gone, capacities a
// scenario or a script set outside the usual range, a spot an event filled. Each automatic save loads
// with the game's reader and saves again to the same content; an event past the person bound stops
// there and the save before it loads; the gone hero's save, written at a battle's end, is continued
// from the title's load window and the game goes on.
#include "battle/GrassMap.h"
#include "e2e/RunGame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Two powers of one castle each; the battle's armies are troops of three pikemen.
const std::string kTripWorld = R"(
field grass {
 image = grass
 color = 60, 140, 60
}
class tr_pike {
 image = soldier
}
unit tr_band {
 class = tr_pike
 member = tr_pike, tr_pike
}
)" + e2e::twoCastles();

// The world event lays the map out once, runs `once` then, and holds the world (ended, unless the
// caller lets its turns run); the "fight" event ends the battle on its first clock tick.
std::string tripScript(const std::string& context, const std::string& once, bool ended = true) {
    return kTripWorld + "context {\n en_list = tr_band\n" + context + "}\n" + R"(
event world {
 if (laid == 0) {
  set(laid, 1)
  addSpot(s_home) addSpot(s_foe)
  addPower(p_home) addPower(p_foe)
  changePlayer(u_home)
)" + (ended ? "  setGameClear()\n" : "") + R"(
  setud(atk_power, p_home)
  setud(def_power, p_foe)
  setud(atk_army, en_list)
  set(atk_min, 2)
  set(atk_max, 2)
  setud(def_army, en_list)
  set(def_min, 2)
  set(def_max, 2)
)" + once + R"(
 }
 showSpot(s_home) showSpot(s_foe)
}
event fight {
 battleEvent(fight_end)
}
event fight_end {
 if (isAtkDead() == 0 && isDefDead() == 0) {
  endBattle(0)
 }
}
)";
}

struct TripRun {
    e2e::TempDir work;
    e2e::RunResult r;
    std::string dump;

    std::string savePath() const { return work.path() + "/data/mine/auto.sav"; }
    void play(const std::string& script, const std::string& input, int frames, bool endsWell = true) {
        work.write("data/mine/stage/Test1.map", battletest::grassMapBytes(30));
        dump = e2e::runWorldEvent(work, script, input, frames, r);
        if (endsWell) {
            ASSERT_EQ(r.exitCode, 0) << r.err;
        }
    }
    bool traced(const char8_t* line) const { return r.err.find(e2e::utf8(line)) != std::string::npos; }
    size_t tracedAt(const char8_t* line, size_t from = 0) const { return r.err.find(e2e::utf8(line), from); }
    std::string resaved() const { return e2e::runSavedump(work.path(), {"--resave", savePath()}).out; }
};

// The automatic save of each: written, taken by the game's reader and saved again unchanged, with
// the world's value as play left it.
TEST(SaveRoundTripRun, SavesOfWorldsPlayReachesLoadAndSaveAgainUnchanged) {
    struct Case {
        const char* what;
        std::string context;
        std::string once;
        const char* variable; // its line in the dump
    };
    const Case cases[] = {
        {"a watched hero erased by a script", "", "  setud(@hero, u_foe)\n  eraseUnit(u_foe)\n  save()\n",
         "  \"@hero\" = \"u_foe\", 0\n"},
        {"the scenario's negative capacities", " spot_capacity = -5\n war_capacity = -2\n", "  save()\n",
         "  \"@spot_capacity\" = \"\", -5\n"},
        {"the scenario's negative war capacity", " war_capacity = -2\n", "  save()\n",
         "  \"@war_capacity\" = \"\", -2\n"},
        {"a spot capacity a script raised past 24", "", "  set(@spot_capacity, 30)\n  save()\n",
         "  \"@spot_capacity\" = \"\", 30\n"},
        {"a spot an event filled with 1001 leaders", "",
         "  while (n < 1001) {\n   addUnit(tr_pike, s_home)\n   add(n, 1)\n  }\n  save()\n", "  \"n\" = \"\", 1001\n"},
    };
    for (const Case& c : cases) {
        TripRun run;
        run.play(tripScript(c.context, c.once), "", 20);
        EXPECT_NE(run.dump.find(c.variable), std::string::npos) << c.what << "\n" << run.dump;
        EXPECT_EQ(run.resaved(), "same\n") << c.what;
        EXPECT_FALSE(run.traced(u8"自動セーブに失敗しました")) << c.what << "\n" << run.r.err;
    }
}

// An event that would make more persons than a save may hold is stopped at the bound with its file
// and line; the save made before it loads.
TEST(SaveRoundTripRun, AnEventPastThePersonBoundStopsAndTheSaveBeforeItLoads) {
    TripRun run;
    run.play(tripScript("", "  save()\n  while (n < 200001) {\n   addUnit(tr_pike, s_home)\n   add(n, 1)\n  }\n"
                            "  set(after, 1)\n  save()\n"),
             "", 60, false);
    EXPECT_NE(run.r.exitCode, 0);
    EXPECT_TRUE(run.traced(u8"ファイル名：mine/script/events.dat\n行：")) << run.r.err;
    EXPECT_TRUE(run.traced(u8"人物が多すぎます（200000人まで）")) << run.r.err;
    EXPECT_FALSE(run.traced(u8"自動セーブに失敗しました")) << run.r.err;
    ASSERT_NE(run.dump.find("  \"laid\" = \"\", 1\n"), std::string::npos) << run.dump;
    EXPECT_EQ(run.dump.find("\"after\""), std::string::npos) << run.dump;
    EXPECT_EQ(run.resaved(), "same\n");
}

// The hero the player watches is gone when the battle ends; the battle's automatic save is continued
// from the title, and the game goes on to its next automatic save. The game has not ended (a game
// loaded after its end offers no battle): its first turn waits for the played power, and no power
// raids in the first turn.
TEST(SaveRoundTripRun, AGameWhoseWatchedHeroIsGoneSavesAtTheBattlesEndAndLoadsOn) {
    TripRun run;
    // 出撃 is the menu's first button; the click at 150 ends the battle's opening caption; the click at
    // 330 lets the last result caption go.
    run.play(tripScript("", "  setud(@hero, u_foe)\n  eraseUnit(u_foe)\n", false),
             "40 click left 670 720\n150 click left 512 500\n330 click left 512 600\n", 420);
    ASSERT_NE(run.dump.find("  \"@hero\" = \"u_foe\", 0\n"), std::string::npos) << run.dump << run.r.err;
    EXPECT_EQ(e2e::dumpRecord(run.dump, "u_foe").size(), 0u) << run.dump;
    EXPECT_EQ(run.resaved(), "same\n");
    const std::string battleSave = e2e::readFile(run.savePath());

    // From the title: 続き, the load window's first row (auto.sav); on the world map 出撃 again, and
    // the second battle's end saves once more.
    run.work.write("input.txt", "20 move 512 631\n30 click left 512 631\n60 move 505 265\n65 click left 505 265\n"
                                "140 click left 670 720\n250 click left 512 500\n430 click left 512 600\n");
    run.r = e2e::runGame(run.work.path(), {"--data", "data", "--seed", "3", "--input", "input.txt", "--frames", "520",
                                           "--screenshot", "120:loaded.png", "--screenshot", "510:after.png", "s",
                                           "1024", "768"});
    ASSERT_EQ(run.r.exitCode, 0) << run.r.err;
    const size_t loaded = run.tracedAt(u8"load: auto.sav\n");
    ASSERT_NE(loaded, std::string::npos) << run.r.err;
    EXPECT_FALSE(run.traced(u8"このデータは不正です")) << run.r.err;
    const size_t world = run.tracedAt(u8"stage: 1\n", loaded);
    const size_t battle = run.tracedAt(u8"stage: 2\n", world);
    EXPECT_NE(run.tracedAt(u8"stage: 1\n", battle), std::string::npos) << run.r.err;
    EXPECT_FALSE(run.traced(u8"自動セーブに失敗しました")) << run.r.err;
    // The world map with its main menu after the load and again after the second battle.
    for (const char* name : {"loaded.png", "after.png"}) {
        plat::Bitmap shot;
        std::string error;
        ASSERT_TRUE(e2e::decodeFile(run.work.path() + "/" + name, shot, error)) << error;
        EXPECT_GT(e2e::litPixels(shot, 625, 595, 1015, 760), 50000) << name;
    }
    // The second battle's save still names the gone hero and loads too.
    EXPECT_TRUE(e2e::readFile(run.savePath()) != battleSave);
    const std::string after = e2e::runSavedump(run.work.path(), {run.savePath()}).out;
    EXPECT_NE(after.find("  \"@hero\" = \"u_foe\", 0\n"), std::string::npos) << after;
    EXPECT_EQ(run.resaved(), "same\n");
}

// A game saved after it was lost (without talents a person played alone is lost with no power, and a
// script's test of peace finds it so): loaded from the title, 出撃's place starts no battle; the
// notice says the game is over, and after it the "Game Over" caption, passed by a click, leads back
// to the title.
TEST(SaveRoundTripRun, AGameSavedAfterItWasLostLoadsAsOver) {
    TripRun run;
    run.play(tripScript(" talent_mode = off\n",
                        "  roamUnit(u_foe)\n  changePlayer(u_foe)\n  if (isPeace()) {\n  }\n  save()\n", false),
             "", 20);
    ASSERT_EQ(e2e::dumpNumber(run.dump, "[turn]", "stopped"), 1) << run.dump << run.r.err;
    ASSERT_EQ(e2e::dumpNumber(run.dump, "[turn]", "gameClear"), 0) << run.dump;

    run.work.write("input.txt", "20 move 512 631\n30 click left 512 631\n60 move 505 265\n65 click left 505 265\n"
                                "140 click left 670 720\n300 key Return\n600 key Return\n700 click left 512 400\n");
    run.r = e2e::runGame(run.work.path(), {"--data", "data", "--seed", "3", "--input", "input.txt", "--frames", "1000",
                                           "s", "1024", "768"});
    ASSERT_EQ(run.r.exitCode, 0) << run.r.err;
    const size_t world = run.tracedAt(u8"load: auto.sav\nstage: 1\n");
    ASSERT_NE(world, std::string::npos) << run.r.err;
    const size_t over = run.tracedAt(u8"dialog: ゲームオーバーです [確認]\n", world);
    ASSERT_NE(over, std::string::npos) << run.r.err;
    EXPECT_NE(run.tracedAt(u8"\nstage: 0\n", over), std::string::npos) << run.r.err;
    EXPECT_FALSE(run.traced(u8"stage: 2\n")) << run.r.err;
}

} // namespace
