// Computer powers at war on a small map beside the bundled scenario, headless and watched: the
// troops of a power gather at the spot that faces its enemy after the first turn, with zones and
// without, and the first raid leaves for the battle in the turn in which the friendship of the two
// powers has cooled below their raid value. The bundled scenario's war repeats with its seed,
// differs with another, and runs without zones in hard mode.
#include "e2e/RunGame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// West holds a castle with its lord and three guards and an empty fort; the fort faces the town of
// east's lone lord. The guards' worth outweighs the town many times over, so a raid never fails its
// strength test.
const std::string kWarRunWorld = R"(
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
 value = 300
}
unit u_guard {
 name = 西の衛兵
 value = 300
}
unit u_east {
 name = イース
}
spot s_wa {
 name = 西の城
 x = 200
 y = 200
 image = castle
 member = u_west, u_guard*3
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

// The scenario: the context items, the world above and its "world" event. The event lays the map
// out, runs `once` on the first start, notes the turn in which the world map first came back from a
// battle and ends the game once the turn counter reaches `lastTurn`, so that the last automatic save
// is the one of that turn end and that turn is never played. Scripts count turns from 1.
std::string warRunScript(const std::string& context, const std::string& once, int lastTurn) {
    return "context {\n raid_bdr = 0\n spot_capacity = 4\n" + context + "}\n" + kWarRunWorld + R"(
event world {
 if (laid == 0) {
  set(laid, 1)
  addSpot(s_wa) addSpot(s_wb) addSpot(s_ea)
  addPower(p_west) addPower(p_east)
)" + once + R"(
 } else if (isNewTurn() == 0 && isComTurn() == 0 && back_from_battle == 0) {
  set(back_from_battle, 1)
  pushTurn(battle_turn)
 }
 showSpot(s_wa) showSpot(s_wb) showSpot(s_ea)
 linkSpot(s_wa, s_wb) linkSpot(s_wb, s_ea)
 if (isNewTurn()) {
  pushTurn(t)
  if (t > )" +
           std::to_string(lastTurn) +
           R"() {
   doGameEnding()
  }
 }
}
)";
}

// The members line of the spot in a save dump; empty when the spot is missing.
std::string warRunMembers(const std::string& dump, const std::string& spot) {
    const size_t section = dump.find("[spots]\n");
    if (section == std::string::npos)
        return std::string();
    const size_t head = dump.find("\n\"" + spot + "\"\n", section);
    if (head == std::string::npos)
        return std::string();
    const std::string key = "\n  members = ";
    const size_t line = dump.find(key, head);
    if (line == std::string::npos)
        return std::string();
    const size_t start = line + key.size();
    return dump.substr(start, dump.find('\n', start) - start);
}

// The number of the variable in a save dump; -1 when there is none.
long long warRunVariable(const std::string& dump, const std::string& name) {
    const std::string key = "\n  \"" + name + "\" = \"\", ";
    const size_t at = dump.find(key);
    if (at == std::string::npos)
        return -1;
    return std::stoll(dump.substr(at + key.size(), dump.find('\n', at + key.size()) - at - key.size()));
}

TEST(WorldWarRun, TroopsGatherAtTheBorderAfterTheFirstTurn) {
    // Friendship 50 stays above the raid value 25 of both lords: no raid disturbs the moves.
    const struct {
        const char* name;
        std::string context;
    } cases[] = {
        {"zones", " zone0 = s_wa, s_wb\n zone1 = s_ea\n"},
        {"zones switched off in easy mode", " zone0 = s_wa, s_wb\n zone1 = s_ea\n mode_easy = nozone\n"},
        {"no zone lists", ""},
    };
    for (const auto& c : cases) {
        e2e::TempDir work;
        e2e::RunResult r;
        const std::string dump = e2e::runWorldEvent(work, warRunScript(c.context, "", 1), "", 200, r);
        ASSERT_EQ(r.exitCode, 0) << c.name << "\n" << r.err;
        ASSERT_NE(dump.find("\n  turn = 1\n"), std::string::npos) << c.name << "\n" << dump;
        // The castle emptied into the fort that faces the town; nobody went anywhere else.
        EXPECT_EQ(warRunMembers(dump, "s_wb"), "[\"u_guard\", \"u_guard+1\", \"u_guard+2\", \"u_west\"]")
            << c.name << "\n"
            << dump;
        EXPECT_EQ(warRunMembers(dump, "s_wa"), "[]") << c.name;
        EXPECT_EQ(warRunMembers(dump, "s_ea"), "[\"u_east\"]") << c.name;
        EXPECT_EQ(e2e::count(r.err, "stage: 2\n"), 0u) << c.name << "\n" << r.err;
    }
}

TEST(WorldWarRun, TheFirstRaidLeavesWhenTheFriendshipFallsBelowTheRaidValue) {
    // Both lords' raid value is 25; the neighbours' friendship cools by one at every turn end:
    // 26 in turn 0 (no power raids in the first turn), 25 in turn 1, 24 in turn 2.
    e2e::TempDir work;
    e2e::RunResult r;
    const std::string dump =
        e2e::runWorldEvent(work, warRunScript("", "  set(@frd_p_eastp_west, 26)\n", 3), "", 400, r);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Only a raid leads this map into a battle, and it leaves with the caption "戦場へ出撃します";
    // without a battle map the world map comes back at once.
    const size_t battle = r.err.find("stage: 2\nstage: 1\n");
    ASSERT_NE(battle, std::string::npos) << r.err;
    // The third turn, counted from 1 by the script.
    EXPECT_EQ(warRunVariable(dump, "battle_turn"), 3) << dump;
    EXPECT_EQ(warRunVariable(dump, "@frd_p_eastp_west"), 23) << dump;
}

// The dump without its header's save time, the one line that differs between two runs.
std::string warRunUndated(std::string dump) {
    const size_t at = dump.find("\n  time = ");
    if (at != std::string::npos)
        dump.erase(at, dump.find('\n', at + 1) - at);
    return dump;
}

TEST(WorldWarRun, TheBundledWarRepeatsWithItsSeed) {
    // About twenty turns of the watched war (six under the sanitizer), three times.
#if defined(__SANITIZE_ADDRESS__)
    const int frames = 3000, turns = 4;
#else
    const int frames = 5500, turns = 10;
#endif
    struct Run {
        e2e::TempDir work;
        e2e::RunResult r;
        std::string dump;
    } first, again, other;
    first.dump = e2e::runBundledWatch(first.work, 3, frames, first.r);
    again.dump = e2e::runBundledWatch(again.work, 3, frames, again.r);
    other.dump = e2e::runBundledWatch(other.work, 4, frames, other.r);
    for (const Run* run : {&first, &again, &other}) {
        ASSERT_EQ(run->r.exitCode, 0) << run->r.err;
        ASSERT_NE(run->dump.find("\n  turn = "), std::string::npos) << run->r.err;
        EXPECT_GT(e2e::count(run->r.err, "stage: 2\n"), 2u) << run->r.err;
        // Left alone, the watcher is asked nothing and the turns go by.
        EXPECT_EQ(run->r.err.find("message:"), std::string::npos) << run->r.err;
        EXPECT_EQ(run->r.err.find(e2e::utf8(u8"[決定|取消]"), run->r.err.find("stage: 1\n")), std::string::npos)
            << run->r.err;
        EXPECT_GE(e2e::dumpNumber(run->dump, "[turn]", "turn"), turns) << run->dump;
        EXPECT_EQ(e2e::dumpNumber(run->dump, "[turn]", "stopped"), 0) << run->dump;
    }
    EXPECT_EQ(warRunUndated(first.dump), warRunUndated(again.dump));
    EXPECT_EQ(first.r.err, again.r.err);
    EXPECT_NE(warRunUndated(first.dump), warRunUndated(other.dump));
    // An easy game keeps the scenario's zones.
    EXPECT_EQ(warRunVariable(first.dump, "@mode_nozone"), -1) << first.dump;
}

TEST(WorldWarRun, TheBundledWarInHardModeRunsWithoutZones) {
    e2e::TempDir work;
    e2e::RunResult r;
    const std::string dump = e2e::runBundledWatch(work, 3, 3000, r, 2);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(dump.find("\n  gameMode = 2\n"), std::string::npos) << dump;
    // The hard mode's switches: troops move without zones, and the powers would press a played
    // power's spots the harder.
    EXPECT_EQ(warRunVariable(dump, "@mode_nozone"), 1) << dump;
    EXPECT_EQ(warRunVariable(dump, "@mode_hostil"), 1) << dump;
    EXPECT_GT(e2e::count(r.err, "stage: 2\n"), 2u) << r.err;
    EXPECT_EQ(dump.find("\n  stopped = 1\n"), std::string::npos) << dump;
}

} // namespace
