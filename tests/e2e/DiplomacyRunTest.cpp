// Diplomacy at 1024 x 768, headless, in a small scenario beside the bundled one: the played west
// ends its first turn, the timid east then sends an envoy with money, and the answer to its
// question shows in the automatic save of the next turn.
#include "e2e/RunGame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// West's castle earns 100 a turn, so an act toward west costs 10. East holds still and never
// raids; friendship does not cool at the turn end, so the answer alone moves it.
const std::string kDiploRunWorld = R"(
context {
 power_order = test
 diplo_frd_turndown = 0
}
power p_west {
 name = 西の国
 master = u_west
 member = s_wa, s_wb
}
power p_east {
 name = 東の国
 master = u_east
 member = s_ea
 money = 1000
 fix = on
}
unit u_west {
 name = ウェス
}
unit u_east {
 name = イース
 yabo = 0
}
spot s_wa {
 name = 西の城
 x = 200
 y = 200
 gain = 50
 member = u_west
}
spot s_wb {
 name = 西の砦
 x = 450
 y = 200
}
spot s_ea {
 name = 東の町
 x = 700
 y = 200
 member = u_east
}
event world {
 if (laid == 0) {
  set(laid, 1)
  addSpot(s_wa) addSpot(s_wb) addSpot(s_ea)
  addPower(p_west) addPower(p_east)
  changePlayer(u_west)
 }
 showSpot(s_wa) showSpot(s_wb) showSpot(s_ea)
 linkSpot(s_wa, s_wb) linkSpot(s_wb, s_ea)
}
)";

// The friendship pair variable's number.
int64_t diploRunFriendship(const std::string& dump) {
    const std::string key = "\"@frd_p_eastp_west\" = \"\", ";
    const size_t at = dump.find(key);
    return at == std::string::npos ? -1 : std::strtoll(dump.c_str() + at + key.size(), nullptr, 10);
}

// The turn window's click and its 決定 end west's turn.
const std::string kDiploRunEndTurn =
    "100 move 960 16\n105 click left 960 16\n150 move 462 408\n155 click left 462 408\n";

TEST(DiplomacyRun, TheEnvoysQuestionAndTheAnswerInTheNextSave) {
    const struct {
        const char* note;
        std::string answer; // a click on 決定 or 取消 while the question shows
        const char8_t* notice;
        int64_t friendship;
        int64_t westMoney; // 100 income + the gift
        int64_t eastMoney;
    } cases[] = {
        {"yes", "240 move 462 408\n245 click left 462 408\n", u8"dialog: 東の国との友好を深めました [確認]\n",
         60, 110, 990},
        {"no", "240 move 562 408\n245 click left 562 408\n",
         u8"dialog: 東の国との親睦を拒否しました [確認]\n", 40, 100, 1000},
    };
    for (const auto& c : cases) {
        e2e::TempDir work;
        e2e::RunResult r;
        const std::string dump =
            e2e::runWorldEvent(work, kDiploRunWorld, kDiploRunEndTurn + c.answer, 1000, r);
        ASSERT_EQ(r.exitCode, 0) << c.note << "\n" << r.err;
        const std::string question =
            e2e::utf8(u8"dialog: 東の国から金10を持った使者が参りました\\n友好を深めますか？ [決定|取消]\n");
        EXPECT_NE(r.err.find(question), std::string::npos) << c.note << "\n" << r.err;
        EXPECT_NE(r.err.find(e2e::utf8(c.notice)), std::string::npos) << c.note << "\n" << r.err;
        // The save at the start of west's second turn.
        EXPECT_EQ(e2e::dumpNumber(dump, "[turn]", "turn"), 1) << c.note << "\n" << dump;
        EXPECT_EQ(diploRunFriendship(dump), c.friendship) << c.note << "\n" << dump;
        EXPECT_EQ(e2e::dumpNumber(dump, "\"p_west\"\n", "money"), c.westMoney) << c.note << "\n" << dump;
        EXPECT_EQ(e2e::dumpNumber(dump, "\"p_east\"\n", "money"), c.eastMoney) << c.note << "\n" << dump;
    }
}

} // namespace
