// A computer power offers service to the player's roaming person, headless at 1024 x 768: the
// question once, then on yes the person's joining words, the notice of the money received and the
// person stationed in the power's spot, on no the refusal and the person still roaming.
#include "e2e/RunGame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// West's lord sits in the castle; the rover roams the field beside it, west's too. The rover is
// played and ends its first turn through the question of the turn end. West stands alone, so the
// built-in ending is off.
const std::string kEmploymentRunScript = R"(
context {
 default_ending = off
}
power p_west {
 name = 西の国
 master = u_west
 member = s_wa, s_wb
}
unit u_west {
 name = ウェス
}
unit u_rover {
 name = ローバー
 talent = on
 join = 今日からお仕えします
}
spot s_wa {
 name = 西の城
 x = 200
 y = 200
 member = u_west
}
spot s_wb {
 name = 西の野
 x = 450
 y = 200
 member = u_rover
}
event world {
 if (laid == 0) {
  set(laid, 1)
  addSpot(s_wa) addSpot(s_wb)
  addPower(p_west)
  roamUnit(u_rover)
  changePlayer(u_rover)
  select(turnend, プレイヤーのターンを終了します)
 }
 showSpot(s_wa) showSpot(s_wb)
 linkSpot(s_wa, s_wb)
}
)";

// The turn end's 決定, then the offer's two buttons: its question is a line taller.
const std::string kEmploymentTurnEnd = "200 move 462 408\n205 click left 462 408\n";
// A click below the middle passes the joining person's message on.
const std::string kEmploymentYes =
    "400 move 462 419\n405 click left 462 419\n450 move 512 600\n455 click left 512 600\n";
const std::string kEmploymentNo =
    "400 move 562 419\n405 click left 562 419\n450 move 512 600\n455 click left 512 600\n";

TEST(EmploymentRun, TheOfferAcceptedOrRefused) {
    const struct {
        const char* note;
        std::string answer;
        bool joined;
    } cases[] = {
        {"accepted", kEmploymentYes, true},
        {"refused", kEmploymentNo, false},
    };
    for (const auto& c : cases) {
        e2e::TempDir work;
        e2e::RunResult r;
        const std::string dump =
            e2e::runWorldEvent(work, kEmploymentRunScript, kEmploymentTurnEnd + c.answer, 1200, r);
        ASSERT_EQ(r.exitCode, 0) << c.note << "\n" << r.err;
        EXPECT_EQ(
            e2e::count(r.err, e2e::utf8(u8"dialog: 西の国から仕官を求められました。\\n応じますか？")),
            1u)
            << c.note << "\n"
            << r.err;
        EXPECT_EQ(
            e2e::count(
                r.err, e2e::utf8(u8"dialog: 西の国に仕官しました。\\n支度金として金0を受け取りました。")),
            c.joined ? 1u : 0u)
            << c.note << "\n"
            << r.err;
        EXPECT_EQ(e2e::count(r.err, e2e::utf8(u8"msg: 今日からお仕えします\n")), c.joined ? 1u : 0u)
            << c.note << "\n"
            << r.err;
        EXPECT_EQ(e2e::count(r.err, e2e::utf8(u8"dialog: ローバーは仕官を断りました")),
                  c.joined ? 0u : 1u)
            << c.note << "\n"
            << r.err;
        // The next turn's start saved the rover where it stands.
        const std::vector<std::string> rover = e2e::dumpRecord(dump, "u_rover");
        ASSERT_FALSE(rover.empty()) << c.note << "\n" << dump;
        EXPECT_EQ(e2e::dumpRecordField(rover, "locationSpot"), c.joined ? "\"\"" : "\"s_wb\"") << c.note;
        EXPECT_EQ(e2e::dumpRecordField(rover, "isLeader"), c.joined ? "1" : "0") << c.note;
        EXPECT_EQ(e2e::dumpRecordField(e2e::dumpRecord(dump, "s_wb"), "members"),
                  c.joined ? "[\"u_rover\"]" : "[]")
            << c.note;
        EXPECT_EQ(e2e::dumpRecordField(e2e::dumpRecord(dump, "p_west"), "money"), "0") << c.note;
    }
}

} // namespace
