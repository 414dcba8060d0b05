// The persons phase on a small map, headless and watched: in the second turn the west's captain
// takes the roamer of its fort into its troop with a notice, then rises against its lord: the
// notice "…から出奔しました", its flag's march from the fort to the free town, and the caption of the
// battle at the town.
#include "e2e/RunGame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The captain's loyalty starts at 10 (base_loyal) and it is as ambitious as can be; senior_bdr ranks
// every leader from its power's first phase on. The roamer stays at the fort (fix) and asks a price
// that the west, without money, cannot pay, so that only the captain hires it.
const std::string kPersonsRunScript = R"(
context {
 senior_bdr = 100
}
power p_west {
 name = 西の国
 master = u_west
 flag = blue
 member = s_wa, s_wb
 base_loyal = 10
}
unit u_west {
 name = ウェス
 talent = on
}
unit u_cap {
 name = カスパル
 class = c_knight
 talent = on
 actor = on
 yabo = 100
 money = 100
 value = 200
 member = u_aide
}
unit u_aide {
 name = アイダ
 talent = on
}
unit u_rover {
 name = ロウバー
 class = c_knight
 price = 5
 fix = on
}
class c_knight {
 name = 騎士
 image = knight
}
spot s_wa {
 name = 西の城
 x = 200
 y = 300
 image = castle
 member = u_west
 gain = 30
}
spot s_wb {
 name = 西の砦
 x = 450
 y = 300
 image = fort
 member = u_cap, u_rover
 gain = 20
}
spot s_free {
 name = 空き町
 x = 750
 y = 300
 image = town
 gain = 40
}
event world {
 if (laid == 0) {
  set(laid, 1)
  addSpot(s_wa) addSpot(s_wb) addSpot(s_free)
  addPower(p_west)
  roamUnit(u_rover)
 }
 showSpot(s_wa) showSpot(s_wb) showSpot(s_free)
 linkSpot(s_wa, s_wb) linkSpot(s_wb, s_free)
}
)";

int64_t personsRunCount(const plat::Bitmap& shot, int x0, int y0, int x1, int y1, bool (*match)(uint32_t)) {
    int64_t n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += match(shot.pixel(x, y));
    return n;
}

// The dialog's night-blue skin.
bool personsRunDialogSkin(uint32_t p) {
    const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
    return b > r + 25 && b > g + 15;
}

// The caption's grey to white letters.
bool personsRunLight(uint32_t p) {
    const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
    return r > 90 && g > 90 && b > 90 && std::abs(r - b) < 30;
}

// The mean x of the lit pixels above and below the route line between the fort and the town: the
// marching flag's picture; -1 when there are none.
double personsRunFlagX(const plat::Bitmap& shot) {
    int64_t n = 0, sum = 0;
    for (int y = 280; y < 316; ++y) {
        if (y >= 297 && y <= 302)
            continue;
        for (int x = 480; x < 725; ++x) {
            if ((shot.pixel(x, y) & 0xFFFFFF) != 0) {
                ++n;
                sum += x;
            }
        }
    }
    return n == 0 ? -1.0 : static_cast<double>(sum) / static_cast<double>(n);
}

plat::Bitmap personsRunShot(const e2e::TempDir& work, const std::string& name) {
    plat::Bitmap shot;
    std::string error;
    EXPECT_TRUE(e2e::decodeFile(work.path() + "/" + name, shot, error)) << error;
    return shot;
}

TEST(PersonsPhaseRun, ACaptainHiresThenRisesAndMarchesIntoBattle) {
    e2e::TempDir work;
    e2e::RunResult r;
    const std::string dump = e2e::runWorldEvent(
        work, kPersonsRunScript, "", 200, r,
        {"--screenshot", "26:hire.png", "--screenshot", "48:rise.png", "--screenshot", "66:march1.png",
         "--screenshot", "80:march2.png", "--screenshot", "88:arrived.png", "--screenshot", "96:battle.png"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Turn 0 gives no rank and lets nobody rise; in turn 1 the captain hires, then rises.
    const std::string hire =
        e2e::utf8(u8"dialog: カスパル（騎士）が\\nロウバー（騎士）を仲間に加えました [確認]\n");
    const std::string rise = e2e::utf8(u8"dialog: カスパルが\\n西の国から出奔しました [確認]\n");
    const size_t hired = r.err.find(hire);
    ASSERT_NE(hired, std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(rise, hired), hired + hire.size()) << r.err;
    EXPECT_NE(r.err.find("stage: 2\nstage: 1\n", hired), std::string::npos) << r.err;

    // The captain roams at the town it rose for, the hired roamer a vassal in its troop.
    const std::vector<std::string> captain = e2e::dumpRecord(dump, "u_cap");
    EXPECT_EQ(e2e::dumpRecordField(captain, "locationSpot"), "\"s_free\"") << dump;
    EXPECT_EQ(e2e::dumpRecordField(captain, "troopMembers"), "[\"u_aide\", \"u_rover\"]") << dump;
    EXPECT_EQ(e2e::dumpRecordField(captain, "money"), "95") << dump;
    const std::vector<std::string> rover = e2e::dumpRecord(dump, "u_rover");
    EXPECT_EQ(e2e::dumpRecordField(rover, "isUniqueMember"), "1") << dump;
    EXPECT_EQ(e2e::dumpRecordField(rover, "locationSpot"), "\"\"") << dump;
    EXPECT_EQ(e2e::dumpRecordField(rover, "money"), "5") << dump;

    // Both notices stand in the middle of the screen.
    for (const char* name : {"hire.png", "rise.png"})
        EXPECT_GT(personsRunCount(personsRunShot(work, name), 330, 300, 700, 470, personsRunDialogSkin), 20000)
            << name;
    // The flag marches from the fort toward the town, is gone on arrival, and the caption follows.
    const double first = personsRunFlagX(personsRunShot(work, "march1.png"));
    const double second = personsRunFlagX(personsRunShot(work, "march2.png"));
    EXPECT_GT(first, 480.0);
    EXPECT_GT(second, first + 50.0);
    EXPECT_LT(second, 725.0);
    EXPECT_EQ(personsRunFlagX(personsRunShot(work, "arrived.png")), -1.0);
    // "戦場へ出撃します" around 0.4 of the screen's height.
    EXPECT_GT(personsRunCount(personsRunShot(work, "battle.png"), 312, 280, 712, 334, personsRunLight), 3000);
}

} // namespace
