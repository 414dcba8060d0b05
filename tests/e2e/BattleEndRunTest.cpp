// A battle entered by 出撃 runs to its end and the world map comes back, headless: a battle event
// wins it or the clock draws it, the result captions stand until a click, and the automatic save
// holds the region, the money and the world's persons without those made for the battle; a
// break-off writes nothing; an easy game keeps a hard game's save; a pause with the fast button
// speeds the clock; a power erased after the battle falls with its notices on the world map.
#include "battle/GrassMap.h"
#include "e2e/RunGame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Two powers of one castle each; the generated armies are troops of three pikemen.
const std::string kEndRunWorld = R"(
field grass {
 image = grass
 color = 60, 140, 60
}
class en_pike {
 image = soldier
}
unit en_band {
 class = en_pike
 member = en_pike, en_pike
}
)" + e2e::twoCastles() + R"(context {
 en_list = en_band
}
)";

// The world event lays out the map and the battle's settings once (plus `once`), runs `every` at
// each start, and holds the world so that no turn end closes the menu; the "fight" event registers
// `rules` as the battle's events.
std::string endRunScript(const std::string& once, const std::string& every, const std::string& rules) {
    return kEndRunWorld + R"(
event world {
 if (laid == 0) {
  set(laid, 1)
  addSpot(s_home) addSpot(s_foe)
  addPower(p_home) addPower(p_foe)
  changePlayer(u_home)
  setGameClear()
  set(money, 1000)
  set(region, 5)
  set(region_tick, 2)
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
)" + every +
           R"(
}
event fight {
 battleEvent(fight_end)
}
event fight_end {
)" + rules +
           "\n}\n";
}

// True on the first clock tick while both armies stand.
const std::string kEndRunWin =
    " if (isAtkDead() == 0 && isDefDead() == 0) {\n  set(fought, 1)\n  endBattle(0)\n }";
const std::string kEndRunDraw = " if (isTimeOver()) {\n  endBattle(2)\n }";

// 出撃 is the menu's first button; the click at 150 ends the battle's opening caption; the click at
// 330 lets the last result caption go.
const std::string kEndRunEnter = "40 click left 670 720\n150 click left 512 500\n";
const std::string kEndRunAfter = "330 click left 512 600\n";

int64_t endRunCount(const plat::Bitmap& shot, int x0, int y0, int x1, int y1, bool (*match)(uint32_t)) {
    int64_t n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += match(shot.pixel(x, y));
    return n;
}

bool endRunWhite(uint32_t p) {
    return (p >> 16 & 0xFF) > 200 && (p >> 8 & 0xFF) > 200 && (p & 0xFF) > 200;
}

bool endRunCyan(uint32_t p) {
    const uint32_t r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
    return r > 150 && r < 235 && g > 235 && b > 235;
}

bool endRunLit(uint32_t p) {
    return (p >> 16 & 0xFF) > 30 || (p >> 8 & 0xFF) > 30 || (p & 0xFF) > 30;
}

bool endRunNotGrass(uint32_t p) {
    const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
    return !(g > r + 30 && g > b + 30);
}

struct EndRun {
    e2e::TempDir work;
    e2e::RunResult r;
    std::string dump;

    std::string savePath() const { return work.path() + "/data/mine/auto.sav"; }
    // A save put in the scenario folder before the game starts.
    void placeSave(const std::string& bytes) const { work.write("data/mine/auto.sav", bytes); }
    void play(const std::string& script, const std::string& input, int frames,
              const std::vector<std::string>& extra = {}) {
        work.write("data/mine/stage/Test1.map", battletest::grassMapBytes(30));
        dump = e2e::runWorldEvent(work, script, input, frames, r, extra);
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    bool traced(const std::string& utf8Line) const { return r.err.find(utf8Line) != std::string::npos; }
    size_t tracedAt(const std::string& utf8Line) const { return r.err.find(utf8Line); }
    plat::Bitmap shot(const std::string& name) const {
        plat::Bitmap picture;
        std::string error;
        EXPECT_TRUE(e2e::decodeFile(work.path() + "/" + name, picture, error)) << error;
        return picture;
    }
    // The dump's part from the section's head to the next section.
    std::string section(const std::string& head) const {
        const size_t at = dump.find(head + "\n");
        if (at == std::string::npos)
            return {};
        const size_t end = dump.find("\n[", at + 1);
        return dump.substr(at, end == std::string::npos ? std::string::npos : end - at + 1);
    }
    // The record's lines in the section, up to the next record.
    std::string record(const std::string& head, const std::string& key) const {
        const std::string part = section(head);
        const size_t at = part.find("\n\"" + key + "\"\n");
        if (at == std::string::npos)
            return {};
        const size_t end = part.find("\n\"", at + 1);
        return part.substr(at, end == std::string::npos ? std::string::npos : end - at + 1);
    }
    // The number of a script variable in the dump; -1 when it is not there.
    int64_t variable(const std::string& name) const {
        const std::string part = section("[variables]");
        const std::string key = "\n  \"" + name + "\" = ";
        const size_t at = part.find(key);
        if (at == std::string::npos)
            return -1;
        const size_t comma = part.find(", ", at + key.size());
        return comma == std::string::npos ? -1 : std::strtoll(part.c_str() + comma + 2, nullptr, 10);
    }
    // The reward the captions announced; -1 without the caption.
    int64_t reward() const {
        const std::string key = e2e::utf8(u8"caption: 報酬金額　　");
        const size_t at = r.err.find(key);
        return at == std::string::npos ? -1 : std::strtoll(r.err.c_str() + at + key.size(), nullptr, 10);
    }
};

// The automatic save of a game of that difficulty that saves on its first world event.
std::string endRunSaveOf(int difficulty) {
    EndRun prep;
    prep.play(endRunScript("  save()\n", "", ""), "", 20, {"--new-game", std::to_string(difficulty)});
    EXPECT_NE(prep.dump.find("gameMode = " + std::to_string(difficulty) + "\n"), std::string::npos)
        << prep.dump;
    return e2e::readFile(prep.savePath());
}

TEST(BattleEndRun, ABattleEventEndsTheBattleAndTheWorldMapComesBack) {
    const struct {
        const char* name;
        std::string once;
        std::string rules;
        const char8_t* result;
        bool endedBy190; // the win comes on the first clock tick, the draw on the third
        int64_t region;
    } cases[] = {
        {"won", "", kEndRunWin, u8"caption: （北の国の勝利）\n", true, 7},
        {"drawn by the clock", "  set(battle_limit, 3)\n", kEndRunDraw, u8"caption: （引き分け）\n", false,
         5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EndRun run;
        run.play(endRunScript(c.once, "", c.rules), kEndRunEnter + kEndRunAfter, 370,
                 {"--screenshot", "190:early.png", "--screenshot", "250:captions.png", "--screenshot",
                  "360:world.png"});
        // The pointer rests on 出撃 before the click: its help comes first.
        EXPECT_NE(run.r.err.find(e2e::utf8(u8"stage: 1\nhelp: 戦場に出撃します\nstage: 2\ncaption: ")),
                  std::string::npos)
            << run.r.err;
        EXPECT_TRUE(run.traced(e2e::utf8(u8"caption: 戦闘終了\n") + e2e::utf8(c.result) +
                               e2e::utf8(u8"caption: 報酬金額　　")))
            << run.r.err;
        // Nobody is killed, so nobody pays the brigade.
        EXPECT_FALSE(run.traced(e2e::utf8(u8"傭兵団への支出"))) << run.r.err;
        EXPECT_TRUE(run.traced("\nstage: 1\n")) << run.r.err;

        // "戦闘終了" 160 pixels above the middle of the screen, over the field.
        const plat::Bitmap early = run.shot("early.png"), captions = run.shot("captions.png");
        ASSERT_EQ(captions.width(), 1024);
        EXPECT_GT(endRunCount(captions, 312, 190, 712, 240, endRunWhite), 1000);
        EXPECT_EQ(endRunCount(early, 312, 190, 712, 240, endRunWhite) > 1000, c.endedBy190);
        // The world map's menu with 出撃 lit again.
        const plat::Bitmap world = run.shot("world.png");
        EXPECT_EQ(endRunCount(world, 312, 190, 712, 240, endRunWhite), 0);
        EXPECT_GT(endRunCount(world, 640, 704, 700, 736, endRunNotGrass), 1000);

        // The save the battle's end wrote: region and money settled, the played person and the
        // other power's master kept, the generated troops (made, as their counters show) gone.
        ASSERT_FALSE(run.dump.empty());
        EXPECT_EQ(run.variable("region"), c.region) << run.dump;
        ASSERT_GE(run.reward(), 0) << run.r.err;
        EXPECT_EQ(run.variable("money"), 1000 + run.reward()) << run.dump;
        EXPECT_NE(run.record("[persons]", "u_home").find("\n  isPlayerPerson = 1\n"), std::string::npos)
            << run.dump;
        EXPECT_NE(run.record("[persons]", "u_foe"), "") << run.dump;
        EXPECT_GE(run.variable("@cln_en_band"), 4) << run.dump;
        EXPECT_EQ(run.section("[persons]").find("\"en_"), std::string::npos) << run.section("[persons]");
        EXPECT_NE(run.record("[spots]", "s_foe").find("members = [\"u_foe\"]"), std::string::npos)
            << run.dump;
    }
}

TEST(BattleEndRun, ABreakOffLeavesTheAutomaticSaveAsItWas) {
    const std::string earlier = endRunSaveOf(0);
    ASSERT_FALSE(earlier.empty());
    for (const std::string* before : {static_cast<const std::string*>(nullptr), &earlier}) {
        SCOPED_TRACE(before ? "an earlier save" : "no save");
        EndRun run;
        if (before)
            run.placeSave(*before);
        run.play(endRunScript("", "", " if (isAtkDead() == 0) {\n  endBattle(3)\n }"), kEndRunEnter, 300);
        // No caption waits for a click: the world map comes back by itself.
        EXPECT_NE(run.r.err.find(e2e::utf8(u8"stage: 1\nhelp: 戦場に出撃します\nstage: 2\nstage: 1\n")),
                  std::string::npos)
            << run.r.err;
        EXPECT_FALSE(run.traced("caption:")) << run.r.err;
        EXPECT_EQ(e2e::readFile(run.savePath()), before ? *before : std::string());
    }
}

TEST(BattleEndRun, AnEasyGameKeepsAHardGamesSaveAndReplacesAnEasyOne) {
    const struct {
        int difficulty;
        bool kept;
    } cases[] = {{2, true}, {0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.difficulty);
        const std::string before = endRunSaveOf(c.difficulty);
        ASSERT_FALSE(before.empty());
        EndRun run;
        run.placeSave(before);
        run.play(endRunScript("", "", kEndRunWin), kEndRunEnter + kEndRunAfter, 340);
        EXPECT_TRUE(run.traced(e2e::utf8(u8"caption: （北の国の勝利）\n"))) << run.r.err;
        EXPECT_EQ(e2e::readFile(run.savePath()) == before, c.kept);
        EXPECT_EQ(run.variable("region"), c.kept ? 5 : 7) << run.dump;
    }
}

// Space at 200 pauses the battle; the pointer goes to the fast button and presses it (or only
// hovers) and, moved off the window, whose input would take the key, lets Space at 225 resume. The
// clock of 12 ticks then runs out by frame 370 only at the fast speed, which draws every second
// frame. The pause window sits at the right edge on the group window, which sits on the minimap's
// resting place: 152 x 86 from (872, 488) on this map.
TEST(BattleEndRun, APauseWithTheFastButtonSpeedsTheBattleClock) {
    const struct {
        const char* name;
        std::string press;
        int chosenLeft; // the highlighted button's left edge
        bool drawnBy370;
    } cases[] = {
        {"fast", "216 click left 908 541\n", 880, true},
        {"standard", "", 970, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EndRun run;
        run.play(endRunScript("  set(battle_limit, 12)\n", "", kEndRunDraw),
                 kEndRunEnter + "200 key Space\n215 move 908 541\n" + c.press +
                     "222 move 512 400\n225 key Space\n",
                 370,
                 {"--screenshot", "195:running.png", "--screenshot", "210:paused.png", "--screenshot",
                  "220:chosen.png", "--screenshot", "240:resumed.png"});
        EXPECT_EQ(run.traced(e2e::utf8(u8"caption: （引き分け）\n")), c.drawnBy370) << run.r.err;
        // The pause window above the group window with its caption "ポーズ中" and three buttons.
        const plat::Bitmap running = run.shot("running.png"), paused = run.shot("paused.png"),
                           resumed = run.shot("resumed.png");
        ASSERT_EQ(paused.width(), 1024);
        EXPECT_GT(endRunCount(paused, 880, 496, 1024, 574, endRunWhite), 500);
        EXPECT_EQ(endRunCount(running, 880, 496, 1024, 574, endRunWhite), 0);
        EXPECT_EQ(endRunCount(resumed, 880, 496, 1024, 574, endRunWhite), 0);
        // The chosen speed's label is light cyan, the other two white.
        const plat::Bitmap chosen = run.shot("chosen.png");
        for (const int left : {880, 930, 970}) {
            const int64_t cyan = endRunCount(chosen, left, 514, left + 45, 566, endRunCyan);
            if (left == c.chosenLeft)
                EXPECT_GT(cyan, 50) << left;
            else
                EXPECT_EQ(cyan, 0) << left;
        }
    }
}

TEST(BattleEndRun, APowerErasedAfterTheBattleFallsOnTheWorldMap) {
    EndRun run;
    run.play(endRunScript(
                 "",
                 " if (fought == 1 && erased == 0) {\n  set(erased, 1)\n  erasePower(p_foe)\n  save()\n }\n",
                 kEndRunWin),
             kEndRunEnter + kEndRunAfter, 480, {"--screenshot", "400:fall.png"});
    const std::string lost =
        e2e::utf8(u8"dialog: 南の国のマスターが失われた為\\n全ての領地は消滅します [確認]\n");
    const std::string roams = e2e::utf8(u8"dialog: フォーは野に下りました [確認]\n");
    const std::string fallen = e2e::utf8(u8"dialog: 南の国が滅亡しました [確認]\n");
    const size_t back = run.r.err.find("stage: 2\ncaption:");
    ASSERT_NE(back, std::string::npos) << run.r.err;
    EXPECT_GT(run.tracedAt(lost), back) << run.r.err;
    EXPECT_GT(run.tracedAt(roams), run.tracedAt(lost)) << run.r.err;
    EXPECT_GT(run.tracedAt(fallen), run.tracedAt(roams)) << run.r.err;
    EXPECT_NE(run.tracedAt(fallen), std::string::npos) << run.r.err;
    EXPECT_FALSE(run.traced(e2e::utf8(u8"notice: 南の国"))) << run.r.err;

    // The first notice stands in the middle of the world map.
    const plat::Bitmap fall = run.shot("fall.png");
    ASSERT_EQ(fall.width(), 1024);
    EXPECT_GT(endRunCount(fall, 350, 330, 670, 440, endRunLit), 25000);

    // The fallen power keeps its record, inactive and without spots; its castle is empty and
    // nobody's; its master roams there.
    EXPECT_NE(run.record("[powers]", "p_foe").find("\n  active = 0\n"), std::string::npos) << run.dump;
    EXPECT_NE(run.record("[powers]", "p_foe").find("\n  spots = []\n"), std::string::npos) << run.dump;
    EXPECT_NE(run.record("[powers]", "p_home").find("\n  spots = [\"s_home\"]\n"), std::string::npos)
        << run.dump;
    EXPECT_NE(run.record("[spots]", "s_foe").find("\n  members = []\n"), std::string::npos) << run.dump;
    EXPECT_NE(run.record("[persons]", "u_foe").find("\n  locationSpot = \"s_foe\"\n"), std::string::npos)
        << run.dump;
}

} // namespace
