// The world turn of a new game at 1024 x 768, headless, in a small scenario beside the bundled one
// and in the bundled scenario itself: the watched world turns by itself and saves at every turn
// end, routes and the watched hero's flag are drawn, the same seed plays the same game, and the
// game ends once: by a script, or at peace with the played power's celebration.
#include "e2e/RunGame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// West holds a castle and a fort, east a town, linked in a row; gains 30 + 20 and 40.
const std::string kTurnRunWorld = R"(
power p_west {
 name = 西の国
 master = u_west
 flag = blue
 member = s_wa, s_wb
}
power p_east {
 name = 東の国
 master = u_east
 flag = red
 member = s_ea
}
unit u_west {
 name = ウェス
 face = king.png
 image = knight
}
unit u_east {
 name = イース
 face = queen.png
}
spot s_wa {
 name = 西の城
 x = 200
 y = 200
 image = castle
 member = u_west
 gain = 30
}
spot s_wb {
 name = 西の砦
 x = 450
 y = 200
 image = fort
 gain = 20
}
spot s_ea {
 name = 東の町
 x = 700
 y = 200
 image = town
 member = u_east
 gain = 40
}
)";

// The "world" event: powers once, allied until turn 1000 so that no war interrupts the turning, the
// spots and their routes at every start; `once` runs on the first start, `every` at every world
// event.
std::string turnRunEvent(const std::string& once, const std::string& every, bool linked = true) {
    return kTurnRunWorld + R"(
event world {
 if (laid == 0) {
  set(laid, 1)
  addSpot(s_wa) addSpot(s_wb) addSpot(s_ea)
  addPower(p_west) addPower(p_east)
  set(@leg_p_eastp_west, 1000)
)" + once + R"(
 }
 showSpot(s_wa) showSpot(s_wb) showSpot(s_ea)
)" + (linked ? " linkSpot(s_wa, s_wb) linkSpot(s_wb, s_ea)\n" : "") +
           every + "\n}\n";
}

// The dump without its header's date, which differs between runs.
std::string turnRunUndated(std::string dump) {
    const size_t at = dump.find("\n  time = ");
    if (at != std::string::npos)
        dump.erase(at, dump.find('\n', at + 1) - at);
    return dump;
}

struct TurnRun {
    e2e::TempDir work;
    e2e::RunResult r;
    std::string dump;
    void play(const std::string& script, int frames, const std::vector<std::string>& extra = {}) {
        dump = e2e::runWorldEvent(work, script, "", frames, r, extra);
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    plat::Bitmap shot(const std::string& name) {
        plat::Bitmap picture;
        std::string error;
        EXPECT_TRUE(e2e::decodeFile(work.path() + "/" + name, picture, error)) << error;
        return picture;
    }
    // The number after "NAME = " on the first such line after the section's head; -1 when none.
    int64_t value(const std::string& section, const std::string& name) const {
        return e2e::dumpNumber(dump, section, name);
    }
    size_t count(const char8_t* line) const { return e2e::count(r.err, e2e::utf8(line)); }
};

int turnRunLit(const plat::Bitmap& shot, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += (shot.pixel(x, y) & 0xFFFFFF) != 0;
    return n;
}

TEST(WorldTurnRun, AWatchedWorldTurnsByItselfAndSavesAtEveryTurnEnd) {
    TurnRun shortRun, longRun;
    const std::string script = turnRunEvent(" setud(@hero, u_west)\n", "");
    shortRun.play(script, 100, {"--screenshot", "90:turn.png"});
    longRun.play(script, 200);
    for (const TurnRun* run : {&shortRun, &longRun}) {
        const int64_t turn = run->value("[turn]", "turn");
        EXPECT_GE(turn, 3) << run->dump;
        EXPECT_EQ(run->value("[turn]", "phase"), 0);
        EXPECT_EQ(run->value("[turn]", "stopped"), 0);
        EXPECT_NE(run->dump.find("powerOrder = [\"p_west\", \"p_east\"]"), std::string::npos) << run->dump;
        // Every turn end paid each power its spots' gains, doubled by the default gain rate.
        EXPECT_EQ(run->value("\"p_west\"\n", "money"), 100 * turn) << run->dump;
        EXPECT_EQ(run->value("\"p_east\"\n", "money"), 80 * turn) << run->dump;
    }
    // Twice the frames, more turn ends, each saved.
    EXPECT_GT(longRun.value("[turn]", "turn"), shortRun.value("[turn]", "turn"));

    const plat::Bitmap shot = shortRun.shot("turn.png");
    // The routes run between the spots as brown bands.
    for (const int x : {325, 575}) {
        const uint32_t p = shot.pixel(x, 200);
        EXPECT_GT(p >> 16 & 0xFF, p & 0xFF) << x << " " << std::hex << p;
        EXPECT_GT(p >> 16 & 0xFF, 80u) << x;
        EXPECT_EQ(turnRunLit(shot, x - 4, 160, x + 4, 190), 0) << x;
    }
    // The watched hero stands over the castle; nobody over the town.
    EXPECT_GT(turnRunLit(shot, 184, 120, 200, 166), 20);
    EXPECT_EQ(turnRunLit(shot, 684, 120, 700, 160), 0);
}

TEST(WorldTurnRun, TheSameSeedPlaysTheSameGame) {
    TurnRun first, second;
    const std::string script = turnRunEvent("", "");
    first.play(script, 120);
    second.play(script, 120);
    EXPECT_FALSE(first.dump.empty());
    EXPECT_NE(first.dump.find("\n  time = "), std::string::npos);
    EXPECT_EQ(turnRunUndated(first.dump), turnRunUndated(second.dump));
}

TEST(WorldTurnRun, AScriptsEndingFreezesTheTurn) {
    // The world event of the fourth turn's end ends the game.
    const std::string script = turnRunEvent("", " pushTurn(t)\n if (t >= 4) {\n  doGameEnding()\n }\n");
    TurnRun shortRun, longRun;
    shortRun.play(script, 120);
    longRun.play(script, 240);
    EXPECT_EQ(shortRun.count(u8"dialog: 大陸の戦乱が終わりました [確認]\n"), 1u) << shortRun.r.err;
    EXPECT_EQ(longRun.count(u8"dialog: 大陸の戦乱が終わりました [確認]\n"), 1u) << longRun.r.err;
    // The last save was the turn end before the ending; nothing turned after it.
    EXPECT_EQ(shortRun.value("[turn]", "turn"), 3) << shortRun.dump;
    EXPECT_EQ(longRun.value("[turn]", "turn"), 3) << longRun.dump;
}

TEST(WorldTurnRun, APowerAloneEndsTheWarAndIsCelebrated) {
    // West alone on an unlinked map, played by its master: at peace at the first turn end.
    const std::string script = kTurnRunWorld + R"(
event world {
 if (laid == 0) {
  set(laid, 1)
  addSpot(s_wa) addSpot(s_wb)
  addPower(p_west)
  changePlayer(u_west)
 }
 showSpot(s_wa) showSpot(s_wb)
}
)";
    TurnRun run;
    // The played power's phase lasts until the player ends it through the turn window.
    const std::string endTurn =
        "40 move 960 16\n42 click left 960 16\n75 move 462 408\n77 click left 462 408\n";
    run.dump = e2e::runWorldEvent(run.work, script, endTurn, 130, run.r, {"--screenshot", "100:cheer.png"});
    ASSERT_EQ(run.r.exitCode, 0) << run.r.err;
    EXPECT_EQ(run.count(u8"dialog: 西の国は大陸を制覇しました！ [確認]\n"), 1u) << run.r.err;
    EXPECT_EQ(run.count(u8"dialog: ウェスは大陸の覇者として歴史に名を残しました！！ [確認]\n"), 0u)
        << "the second notice waits for the first\n"
        << run.r.err;
    // The caption stands across the screen's middle at 0.4 of its height.
    const plat::Bitmap cheer = run.shot("cheer.png");
    EXPECT_GT(turnRunLit(cheer, 312, 287, 712, 327), 150);
    EXPECT_EQ(turnRunLit(cheer, 0, 287, 200, 327), 0);
}

// The bundled scenario, watched from the title, soaks for a hundred turns (twenty in a sanitizer
// build): its opening story passes by itself, then its three powers make war on each other by
// themselves, raid after raid.
TEST(WorldTurnRun, TheBundledScenarioTurnsAsSpectator) {
    e2e::TempDir work;
    e2e::RunResult r;
    // The powers hire mercenaries: more battles a turn, so more frames for the turns.
#if defined(__SANITIZE_ADDRESS__)
    const int turns = 20, frames = 9000;
#else
    const int turns = 100, frames = 30000;
#endif
    const std::string dump = e2e::runBundledWatch(work, 3, frames, r);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The watcher is told the world's opening and asked nothing.
    EXPECT_NE(r.err.find(e2e::utf8(u8"stext: はじまりの大陸")), std::string::npos) << r.err;
    const size_t world = r.err.find("\nstage: 1\n");
    ASSERT_NE(world, std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("choice:", world), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(e2e::utf8(u8"[決定|取消]"), world), std::string::npos) << r.err;
    EXPECT_EQ(e2e::dumpNumber(dump, "[turn]", "stopped"), 0) << dump;
    EXPECT_EQ(e2e::dumpNumber(dump, "[turn]", "phase"), 0) << dump;
    EXPECT_GE(e2e::dumpNumber(dump, "[turn]", "turn"), turns) << dump;
    // Every power still stands and has fought: at least one raid a power every other turn.
    for (const char* power : {"\"p_ardent\"\n", "\"p_verdance\"\n", "\"p_hollow\"\n"})
        EXPECT_EQ(e2e::dumpNumber(dump, power, "active"), 1) << power << dump;
    const size_t battles = e2e::count(r.err, "stage: 2\n");
    EXPECT_GE(battles, static_cast<size_t>(turns) * 3 / 2) << r.err;
}

} // namespace
