// A window shown while the pointer rests on something lets a click through to what it covers,
// headless at 640 x 480, where the hiring entry's status window stands over the hiring list and the
// main menu: a click on the entry under it hires, and a press on 契約 under it answers.
#include "e2e/RunGame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// The player's power of one castle, money and room for a second troop; one footman to hire; no
// brigades to contract.
const std::string kHoverRunScript = R"(
race hv_folk {
 name = 平原の民
}
class hv_foot {
 name = 歩兵
 image = soldier
 race = hv_folk
 hp = 40
 attack = 10
 price = 50
 fkey = hv_foot
}
)" + e2e::twoCastles() + R"(context {
 hv_hires = hv_foot
}
event world {
 if (laid == 0) {
  set(laid, 1)
  addSpot(s_home)
  addPower(p_home)
  changePlayer(u_home)
  setGameClear()
  set(money, 1000)
  set(capacity, 2)
  setud(mercenary, hv_hires)
 }
 showSpot(s_home)
}
)";

// 雇用 on the main menu, then the pointer rests on the hiring window's entry: its status window
// comes up over the entry and the menu by frame 129.
const std::string kHoverRunRest = "35 move 406 431\n40 click left 406 431\n80 move 364 89\n";

// Pixels of the box that are near white: the status window's figures.
int hoverRunWhite(const plat::Bitmap& shot, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint32_t p = shot.pixel(x, y);
            n += ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 200 && (p & 0xFF) > 200;
        }
    return n;
}

TEST(HoverWindowRun, AClickUnderTheHoverStatusWindowReachesWhatItCovers) {
    const struct {
        const char* name;
        std::string click;
        const char8_t* traced;
    } cases[] = {
        // The pointer has rested on the entry: the click is on the same point.
        {"the entry hires", "130 click left 364 89\n", u8"hire: hv_foot leads a troop\n"},
        // The hand goes from the entry to 契約 and presses there at once, before the status window
        // can close.
        {"the contract button answers", "130 down left 466 431\n131 up left 466 431\n",
         u8"dialog: 一傭兵の身分なのでまだ出来ません [確認]\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        e2e::TempDir work;
        e2e::RunResult r;
        e2e::runWorldEvent(work, kHoverRunScript, kHoverRunRest + c.click, 160, r,
                           {"--screenshot", "129:rest.png"}, 640, 480);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        plat::Bitmap rest;
        std::string error;
        ASSERT_TRUE(e2e::decodeFile(work.path() + "/rest.png", rest, error)) << error;
        // The status window's figures stand over the entry's place and the menu's.
        EXPECT_GT(hoverRunWhite(rest, 255, 130, 420, 390), 300);
        EXPECT_NE(r.err.find(e2e::utf8(c.traced)), std::string::npos) << r.err;
    }
}

} // namespace
