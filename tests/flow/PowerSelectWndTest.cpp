// The power selection window: which powers can be chosen, where the master's name sits, reopening
// for another power, the question of its choose button, cancel, hover help, and closing together
// with the person list.
#include "flow/PowerSelectWnd.h"

#include "flow/GameManager.h"
#include "engine/ui/ButtonFlashMark.h"
#include "engine/ui/FrameWndFixture.h"
#include "engine/ui/SharedFonts.h"
#include "flow/DetailWnd.h"
#include "flow/DialogWnd.h"
#include "flow/PersonSelectWnd.h"
#include "gamedata/GameDataTestUtil.h"
#include "gamedata/PowerData.h"
#include "worldui/PowersInfoWnd.h"
#include "worldui/WorldWindowLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Three soldiers serve as masters. Each power after the first tries one enable switch: enable off,
// enable off with enable_select on, enable_select off, and enable off for pss_main alone. pw_head2
// has a second caption. pss_closed turns selection off for the whole scenario. The two spots give
// the powers their members.
const char* const kPswWorld = R"(
race human
{
	name = 人
}
class soldier
{
	name = 兵士
	race = human
}
unit psw_king
{
	class = soldier
	talent = on
	name = 王
}
unit psw_queen
{
	class = soldier
	talent = on
	name = 女王
}
unit psw_knight
{
	class = soldier
	talent = on
	name = 騎士
}
power pw_plain
{
	name = 平国
	master = psw_king
	member = psw_home
	head = 王国
	money = 300
}
power pw_head2
{
	name = 双国
	master = psw_queen
	member = psw_tower
	head = 一
	head2 = 二
}
power pw_off
{
	name = 閉国
	enable = off
}
power pw_sel
{
	name = 開国
	enable = off
	enable_select = on
}
power pw_selno
{
	name = 否国
	enable_select = off
}
power pw_scen
{
	name = 章国
	enable@pss_main = off
}
scenario pss_main
{
	name = 北の章
}
scenario pss_other
{
	name = 南の章
}
scenario pss_closed
{
	name = 閉じた章
	enable_select = off
}
spot psw_home
{
	member = psw_king, psw_knight, soldier
}
spot psw_tower
{
	member = psw_queen
}
)";

// Records sound names and help texts instead of playing or showing them, so the cases can compare
// what the window asked for.
class PswPowerWindow : public PowerSelectWnd {
  public:
    std::vector<std::string> sounds, helps;

  protected:
    void playSoundNamed(std::string_view name) override { sounds.emplace_back(name); }
    void showHelp(std::string_view text) override { helps.emplace_back(text); }
};

// The person list with sound and help silenced.
class PswPersonList : public PersonSelectWnd {
  protected:
    void playSoundNamed(std::string_view) override {}
    void showHelp(std::string_view) override {}
};

class PowerSelectTest : public wndtest::WndFixture {
  protected:
    // Fonts come before any window draws. The world loads with pss_main as its scenario, and
    // records are built for both spots and all six powers. pairSelectionWindows links the power
    // window and person list, which is what makes closing one close the other. The dialog, detail
    // and powers-info windows then get the same game and player.
    void SetUp() override {
        WndFixture::SetUp();
        createSharedFonts();
        world = gdtest::load(kPswWorld, "pss_main");
        gdtest::buildRecords(*world->data, {"psw_home", "psw_tower"},
                             {"pw_plain", "pw_head2", "pw_off", "pw_sel", "pw_selno", "pw_scen"});
        powers.setup();
        persons.setup();
        pairSelectionWindows(powers, persons);
        restart();
        dialogWnd.reset(&game, &player);
        detailWnd.setup();
        detailWnd.reset(&game, &player);
        powersInfoWnd.setup();
        powersInfoWnd.reset(&game, &player);
    }
    // Everything is closed and detached from game and player before the fonts are deleted and the
    // base fixture tears down.
    void TearDown() override {
        powers.close(false);
        persons.close(false);
        detailWnd.close(false);
        detailWnd.reset(nullptr, nullptr);
        dialogWnd.reset(nullptr, nullptr);
        powersInfoWnd.close(false);
        powersInfoWnd.reset(nullptr, nullptr);
        deleteSharedFonts();
        WndFixture::TearDown();
    }
    // Closes both windows without animation, points them back at game and player, and clears what
    // the power window recorded, so each loop case starts from the same state.
    void restart() {
        powers.close(false);
        persons.close(false);
        powers.reset(&game, &player);
        persons.reset(&game, &player);
        powers.sounds.clear();
        powers.helps.clear();
        dialogWnd.reset(&game, &player);
    }
    PowerData& power(const char* id) { return *world->data->findPower(id); }
    // As the selection input does: the power window, then the person list, both fully open.
    void openBoth(const char* id) {
        powers.open(power(id));
        persons.open(power(id));
        settle();
    }
    // Ten rounds of act for both windows are enough to finish their opening animations; the reopen
    // case asserts this through isAnimating.
    void settle() {
        for (int i = 0; i < 10; ++i) {
            powers.act();
            persons.act();
        }
    }
    // A point 8 pixels inside button b's top-left in screen coordinates: the window's rect plus
    // the content view's offset plus the button's own rect.
    Point buttonPoint(int32_t b) const {
        const Rect& r = PowerSelectWnd::kButtonRects[b];
        return Point{powers.rect.left + powers.contentViewRect.left + r.left + 8,
                     powers.rect.top + powers.contentViewRect.top + r.top + 8};
    }
    // Inside the content but away from both buttons, for hover help and for releases that should
    // not choose.
    Point offButtons() const {
        return Point{powers.rect.left + powers.contentViewRect.left + 200,
                     powers.rect.top + powers.contentViewRect.top + 100};
    }
    // A press and release on the same button. Presses with false are ignored.
    void click(int32_t b) {
        const Point p = buttonPoint(b);
        powers.onPress(true, p.x, p.y);
        powers.onRelease(p.x, p.y);
    }

    std::unique_ptr<gdtest::World> world;
    PswPowerWindow powers;
    PswPersonList persons;
};

struct PswChoiceCase {
    const char* name;
    const char* power;
    const char* scenario;
    bool choosable;
};

TEST_F(PowerSelectTest, EnableSwitchesDecideWhetherThePowerCanBeChosen) {
    const std::vector<PswChoiceCase> cases = {
        {"a plain power", "pw_plain", "pss_main", true},
        {"enable off without enable_select", "pw_off", "pss_main", false},
        {"enable off but enable_select on", "pw_sel", "pss_main", true},
        {"enable_select off", "pw_selno", "pss_main", false},
        {"enable off for this scenario", "pw_scen", "pss_main", false},
        {"the same power in another scenario", "pw_scen", "pss_other", true},
        {"the scenario's enable_select off", "pw_plain", "pss_closed", false},
        {"... even with the power's enable_select on", "pw_sel", "pss_closed", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before restart so the windows read this scenario when the power is opened.
        world->data->scenarioName = c.scenario;
        restart();
        powersInfoWnd.open();
        powers.open(power(c.power));
        settle();
        // Opening the power window closes the powers-info window.
        EXPECT_FALSE(powersInfoWnd.isOpen(true));
        ASSERT_TRUE(powers.isOpen(true));
        EXPECT_EQ(powers.shownPower(), c.choosable ? &power(c.power) : nullptr);
        const Point p = buttonPoint(0);
        // Only a choosable power's button captures the press. Releasing away from the button ends
        // the capture without queueing the question.
        EXPECT_EQ(powers.onPress(true, p.x, p.y), c.choosable ? kMouseCapture : kMouseIgnored);
        EXPECT_EQ(powers.onRelease(offButtons().x, offButtons().y),
                  c.choosable ? kMouseHandled : kMouseIgnored);
        EXPECT_TRUE(dialogWnd.queue.empty());
        powers.onHover(offButtons().x, offButtons().y);
        EXPECT_EQ(powers.helps, std::vector<std::string>{c.choosable ? "勢力を選択してプレイします。"
                                                                     : "この勢力は選択出来ません。"});
    }
}

// The neutral power is stored as shown, but the window does not open, not even into its animation.
TEST_F(PowerSelectTest, TheNeutralPowerShowsNothing) {
    powers.open(world->data->neutralPower);
    EXPECT_FALSE(powers.isOpen(false));
    EXPECT_EQ(powers.shownPower(), &world->data->neutralPower);
}

// White pixels of the left column between two rows of the content.
int32_t pswWhiteIn(const plat::Bitmap& b, int32_t top, int32_t bottom) {
    int32_t n = 0;
    for (int32_t y = top; y < bottom; ++y)
        for (int32_t x = 0; x < 128; ++x)
            n += (b.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
    return n;
}

struct PswHeadCase {
    const char* power;
    bool upper; // the master's name between rows 190 and 208
    bool lower; // between rows 210 and 228
};

TEST_F(PowerSelectTest, ASecondCaptionPushesTheMastersNameDown) {
    // Without a size-14 font no name is drawn, so there is nothing to find.
    if (!sharedFont(14, false))
        GTEST_SKIP() << "no font";
    const std::vector<PswHeadCase> cases = {{"pw_plain", true, false}, {"pw_head2", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.power);
        restart();
        powers.open(power(c.power));
        // open draws the content at once, so the bitmap can be read without settling.
        const plat::Bitmap& b = powers.contentDC.bitmap;
        EXPECT_EQ(pswWhiteIn(b, 190, 208) > 0, c.upper);
        EXPECT_EQ(pswWhiteIn(b, 210, 228) > 0, c.lower);
    }
}

struct PswReopenCase {
    const char* name;
    const char* first;
    const char* second;
    bool reopened;
};

// A different power restarts the opening from step 0 and drops the person list. The same power
// only comes to the front: openingStep stays kNoneValue and the list stays open.
TEST_F(PowerSelectTest, AnotherPowerClosesTheWindowAtOnceAndOpensItAgain) {
    const std::vector<PswReopenCase> cases = {
        {"another power", "pw_plain", "pw_head2", true},
        {"the same power comes to the front", "pw_plain", "pw_plain", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        openBoth(c.first);
        ASSERT_TRUE(powers.isOpen(true));
        ASSERT_FALSE(powers.isAnimating());
        powers.open(power(c.second));
        EXPECT_TRUE(powers.isOpen(true));
        EXPECT_EQ(powers.shownPower(), &power(c.second));
        // A reopened window grows again from the capital; the list went with the old power.
        EXPECT_EQ(powers.openingStep, c.reopened ? 0 : kNoneValue);
        EXPECT_EQ(persons.isOpen(true), !c.reopened);
        persons.open(power(c.second));
        settle();
        // Once reopened, the list sits flush against the power window's left edge.
        EXPECT_EQ(persons.rect.right, powers.rect.left);
        EXPECT_EQ(persons.listedPower, &power(c.second));
    }
}

struct PswQuestionCase {
    int32_t difficulty;
    std::string text;
};

// Difficulties 0 to 3 add a game mode line and 4 adds none. The scenario and power names come from
// the loaded data. The window itself plays no sound; the dialog entry carries decide11, and both
// windows close at once.
TEST_F(PowerSelectTest, ChooseAsksThePowerSelectQuestionAndCloses) {
    const std::string rest = "シナリオ：  北の章\n勢力：  平国\n\nこれでよろしいですか？";
    const std::vector<PswQuestionCase> cases = {
        {0, "ゲームモード：  Easy\n" + rest},
        {1, "ゲームモード：  Normal\n" + rest},
        {2, "ゲームモード：  Hard\n" + rest},
        {3, "ゲームモード：  Luna\n" + rest},
        {4, rest},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.difficulty);
        world->data->gameMode = c.difficulty;
        restart();
        openBoth("pw_plain");
        click(0);
        ASSERT_EQ(dialogWnd.queue.size(), 1u);
        const DialogEntry& e = dialogWnd.queue.front();
        EXPECT_EQ(e.text, c.text);
        EXPECT_EQ(e.tag, "power_select");
        EXPECT_EQ(e.buttons, 2);
        EXPECT_EQ(e.frames, 50);
        EXPECT_EQ(e.sound, "decide11");
        EXPECT_TRUE(powers.sounds.empty());
        EXPECT_FALSE(powers.isOpen(true));
        EXPECT_FALSE(persons.isOpen(true));
        // The answer reads the power after the window has gone.
        settle();
        EXPECT_EQ(powers.shownPower(), &power("pw_plain"));
    }
}

// Button 1 plays "change", asks nothing and closes both windows.
TEST_F(PowerSelectTest, CancelPlaysChangeAndClosesBoth) {
    openBoth("pw_plain");
    click(1);
    EXPECT_EQ(powers.sounds, std::vector<std::string>{"change"});
    EXPECT_TRUE(dialogWnd.queue.empty());
    EXPECT_FALSE(powers.isOpen(true));
    EXPECT_FALSE(persons.isOpen(true));
}

// In order: a press with false is ignored. A press on button 0 captures. Another press on button 1
// during the capture is only handled. Releasing on button 1 ends the capture without choosing,
// since it began on button 0. A second release finds no capture and is ignored.
TEST_F(PowerSelectTest, APressReleasedOffItsButtonDoesNothing) {
    openBoth("pw_plain");
    const Point p = buttonPoint(0), q = buttonPoint(1);
    EXPECT_EQ(powers.onPress(false, p.x, p.y), kMouseIgnored);
    EXPECT_EQ(powers.onPress(true, p.x, p.y), kMouseCapture);
    EXPECT_EQ(powers.onPress(true, q.x, q.y), kMouseHandled);
    EXPECT_EQ(powers.onRelease(q.x, q.y), kMouseHandled);
    EXPECT_EQ(powers.onRelease(p.x, p.y), kMouseIgnored);
    EXPECT_TRUE(dialogWnd.queue.empty());
    EXPECT_TRUE(powers.sounds.empty());
    EXPECT_TRUE(powers.isOpen(true));
}

struct PswHoverCase {
    const char* name;
    const char* power;
    std::vector<std::string> moves; // "b0", "b1", "off", "leave"
    std::vector<std::string> helps;
    int32_t hovered;
    bool flashed;
};

// hoveredButton holds the button under the pointer, kHelpShown once the help text has been shown
// off the buttons, and kNoneValue after the pointer leaves. The help appears once per visit off
// the buttons. For an unchoosable power, a button gives the refusal text instead of the flash.
TEST_F(PowerSelectTest, HoverFlashesButtonsAndShowsHelpOffThem) {
    const std::vector<PswHoverCase> cases = {
        {"a button flashes", "pw_plain", {"b0"}, {}, 0, true},
        {"the other button", "pw_plain", {"b0", "b1"}, {}, 1, true},
        {"off the buttons: the help text, once",
         "pw_plain",
         {"b0", "off", "off"},
         {"勢力を選択してプレイします。"},
         PowerSelectWnd::kHelpShown,
         false},
        {"back on a button and off again shows it again",
         "pw_plain",
         {"off", "b0", "off"},
         {"勢力を選択してプレイします。", "勢力を選択してプレイします。"},
         PowerSelectWnd::kHelpShown,
         false},
        {"leaving forgets the hover", "pw_plain", {"b0", "leave"}, {}, kNoneValue, false},
        {"an unchoosable power's buttons do not flash",
         "pw_off",
         {"b0"},
         {"この勢力は選択出来ません。"},
         PowerSelectWnd::kHelpShown,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        openBoth(c.power);
        for (const std::string& m : c.moves) {
            // "leave" also gets the off-button point, but only onLeave is called for it.
            const Point p = m == "b0" ? buttonPoint(0) : m == "b1" ? buttonPoint(1) : offButtons();
            if (m == "leave") {
                EXPECT_EQ(powers.onLeave(), kMouseIgnored);
            } else {
                EXPECT_EQ(powers.onHover(p.x, p.y), kMouseHandled);
            }
        }
        EXPECT_EQ(powers.helps, c.helps);
        EXPECT_EQ(powers.hoveredButton, c.hovered);
        EXPECT_EQ(inView(&buttonFlashMark), c.flashed);
        // The flash mark is global, so it is hidden before the next case.
        buttonFlashMark.hide(&game);
    }
}

struct PswCloseCase {
    const char* name;
    bool closePowers; // else the person list
    const char* how;  // "close", "animate", "hide", "hide close"
    bool powersOpen, personsOpen;
};

// Closing either window, with or without animation, closes its partner too. Hiding affects only
// the window hidden, and closing a window that was already hidden leaves its partner open.
TEST_F(PowerSelectTest, ClosingEitherWindowClosesTheOtherUnlessOnlyHidden) {
    const std::vector<PswCloseCase> cases = {
        {"closing the power window", true, "close", false, false},
        {"closing the person list", false, "close", false, false},
        {"closing with the animation", true, "animate", false, false},
        {"the list's animation", false, "animate", false, false},
        {"hiding the power window", true, "hide", false, true},
        {"hiding the person list", false, "hide", true, false},
        {"closing the hidden power window", true, "hide close", false, true},
        {"closing the hidden list", false, "hide close", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        openBoth("pw_plain");
        // Both derive from FadeWnd, so one reference can hide or close whichever window the case
        // names.
        FadeWnd& target = c.closePowers ? static_cast<FadeWnd&>(powers) : static_cast<FadeWnd&>(persons);
        const std::string how = c.how;
        if (how.starts_with("hide"))
            target.hide();
        if (how != "hide")
            target.close(how == "animate");
        EXPECT_EQ(powers.isOpen(true), c.powersOpen);
        EXPECT_EQ(persons.isOpen(true), c.personsOpen);
        if (how == "animate") {
            // Both shrink away together.
            EXPECT_TRUE(powers.isOpen(false));
            EXPECT_TRUE(persons.isOpen(false));
        }
        // The hidden flags would otherwise carry into the next case's openBoth.
        powers.clearHidden();
        persons.clearHidden();
    }
}

} // namespace
