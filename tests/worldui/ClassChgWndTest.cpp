// The class change window: which list it shows, how many rows, which rows can be chosen, what a
// choice pays and changes, and the help of every row.
#include "worldui/ClassChgWnd.h"

#include "engine/ui/ButtonFlashMark.h"
#include "engine/ui/FrameWndFixture.h"
#include "engine/ui/SharedFonts.h"
#include "flow/DetailWnd.h"
#include "flow/DialogWnd.h"
#include "flow/HelpWnd.h"
#include "gamedata/GameDataTestUtil.h"
#include "gamedata/UnitData.h"
#include "worldui/CharaWnd.h"
#include "worldui/MercenaryWnd.h"
#include "worldui/StatusWnd.h"
#include "worldui/WorldWndFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// Builds the world text for these tests. In each change entry the number after * is the level a
// row needs: the cases below enable ccw_knight*5 at level 5 but not at 4, and ccw_mage*3 at level
// 4 but not at 1. ccw_ghost is listed but never defined, so its row never enables.
std::string ccwWorldText() {
    std::string text = R"(
class ccw_squire
{
	name = 従者
	change = ccw_knight*5, ccw_mage*3, ccw_ghost*1
	attack = 10
}
class ccw_knight
{
	name = 騎士
	c_price = 300
	help = 重装の騎兵
	attack = 40
	skill = ccw_lance
}
class ccw_mage
{
	name = 魔術師
	c_price = 50
	attack = 5
}
class ccw_crowd
{
	name = 群衆
	change = ccw_c0*1)";
    // Adds ccw_c1 to ccw_c50 after ccw_c0, so ccw_crowd offers 51 classes, one more than the
    // window's fifty-row cap.
    for (int i = 1; i <= 50; ++i)
        text += ", ccw_c" + std::to_string(i) + "*1";
    text += R"(
}
unit ccw_page
{
	class = ccw_squire
	name = 小姓
}
unit ccw_prodigy
{
	class = ccw_squire
	name = 神童
	change = ccw_mage*9
}
unit ccw_many
{
	class = ccw_crowd
	name = 大勢
}
skill ccw_lance
{
	func = sword
}
)";
    // Defines every ccw_c class named in that list, c0 through c50, so each crowd row names a
    // class that exists.
    for (int i = 0; i <= 50; ++i)
        text += "class ccw_c" + std::to_string(i) + "\n{\n\tname = 群" + std::to_string(i) + "\n}\n";
    return text;
}

using CcwWindow = worldwndtest::RecordedWithHelp<ClassChgWnd>;

class ClassChgWndTest : public worldwndtest::UnitWndFixture<CcwWindow> {
  protected:
    std::string worldText() const override { return ccwWorldText(); }
    // Creates a new person from a unit tag and sets the level that the change thresholds are
    // compared with.
    UnitData& person(const char* tag, int32_t level) {
        UnitData& p = *data().createPerson(tag, false, false);
        p.level = level;
        return p;
    }
    void openOn(UnitData& p) {
        window.open(p, Point{100, 100});
        finishOpening();
    }
    // Turns a row's button rectangle, given in content coordinates, into a screen point through
    // the fixture's at.
    Point onRow(int32_t row) const { return at(ClassChgWnd::buttonRect(row)); }
};

// ccw_prodigy's own change list replaces its class's list, leaving one row; ccw_many's 51 entries
// are cut to the first 50.
TEST_F(ClassChgWndTest, TheUnitsOwnListComesBeforeItsClassesAndFiftyRowsAtMost) {
    const struct {
        const char* tag;
        std::vector<std::string> keys;
        int32_t rows;
    } cases[] = {
        {"ccw_page", {"ccw_knight", "ccw_mage", "ccw_ghost"}, 3},
        {"ccw_prodigy", {"ccw_mage"}, 1},
        {"ccw_many", {}, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        openOn(person(c.tag, 1));
        ASSERT_EQ(window.rowCount, c.rows);
        for (size_t i = 0; i < c.keys.size(); ++i)
            EXPECT_EQ(window.classKeys[i], c.keys[i]);
        EXPECT_EQ(window.contentDC.height(), ClassChgWnd::kContentHeight);
        // Each row takes 76 pixels plus 8 of margin, with 300 as the floor: 3 rows give 236, so
        // 300; 50 rows give 3808.
        EXPECT_EQ(rectHeight(window.contentRect), std::max(c.rows * 76 + 8, 300));
        EXPECT_EQ(window.hasScrollBar, c.rows > 3);
        // The last row's button is 32 pixels tall at 4 + 76 × index, e.g. the third of ccw_page's
        // rows spans 156 to 188.
        EXPECT_EQ(wndtest::box(window.rowRects[c.rows - 1]),
                  (std::array<int32_t, 4>{8, 4 + 76 * (c.rows - 1), 264, 36 + 76 * (c.rows - 1)}));
    }
    // The loop ends on ccw_many, so index 49 holding ccw_c49 shows that ccw_c50, the 51st entry,
    // is the one dropped.
    EXPECT_EQ(window.classKeys[49], "ccw_c49");
}

TEST_F(ClassChgWndTest, ARowIsEnabledByLevelMoneyAndAClassThatExists) {
    const struct {
        const char* note;
        int32_t level;
        int32_t money;
        std::array<bool, 3> enabled;
    } cases[] = {
        {"reached and paid", 5, 300, {true, true, false}},
        {"one level short", 4, 300, {false, true, false}},
        {"one coin short", 5, 299, {false, true, false}},
        {"nothing", 1, 0, {false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        // Money is set before each opening; 299 is one coin short of the knight's c_price of 300.
        data().setVariableInt("money", c.money, true);
        openOn(person("ccw_page", c.level));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(window.rowEnabled[i], c.enabled[i]) << i;
        // Prices come from c_price whether or not the row can be chosen.
        EXPECT_EQ(window.prices[0], 300);
        EXPECT_EQ(window.prices[1], 50);
    }
}

// Level 5 and money 300 meet the knight's thresholds exactly, so equality is enough.
TEST_F(ClassChgWndTest, EqualLevelAndMoneyChangeTheClassAndLeaveNoMoney) {
    data().setVariableInt("money", 300, true);
    UnitData& page = person("ccw_page", 5);
    openOn(page);
    const Point p = onRow(0);
    // A right click does nothing.
    EXPECT_EQ(window.onPress(false, p.x, p.y), kMouseHandled);
    EXPECT_EQ(window.onRelease(p.x, p.y), kMouseIgnored);
    EXPECT_EQ(page.className, "ccw_squire");

    // A left press captures the mouse, and the release on the same row commits the change.
    EXPECT_EQ(window.onPress(true, p.x, p.y), kMouseCapture);
    EXPECT_EQ(window.onRelease(p.x, p.y), kMouseHandled);
    // The 300 price is paid in full, leaving 0, and attack becomes the knight's 40 rather than the
    // squire's 10.
    EXPECT_EQ(data().getVariable("money").value, 0);
    EXPECT_EQ(page.className, "ccw_knight");
    EXPECT_EQ(page.attack, 40);
    // The new class's skill is added to the person's skills.
    EXPECT_NE(std::find(page.skills.begin(), page.skills.end(), "ccw_lance"), page.skills.end());
    // A completed change closes the window and plays decide1 once.
    EXPECT_FALSE(window.isOpen(true));
    EXPECT_EQ(window.sounds, std::vector<std::string>{"decide1"});
}

TEST_F(ClassChgWndTest, AReleaseOffTheRowOrOnADisabledRowChangesNothing) {
    data().setVariableInt("money", 1000, true);
    UnitData& page = person("ccw_page", 5);
    openOn(page);
    const Point p = onRow(0), ghost = onRow(2);
    // The ghost row is disabled, so pressing it is ignored; a second press while captured is only
    // handled, and releasing over another row commits nothing.
    EXPECT_EQ(window.onPress(true, ghost.x, ghost.y), kMouseIgnored);
    EXPECT_EQ(window.onPress(true, p.x, p.y), kMouseCapture);
    EXPECT_EQ(window.onPress(true, p.x, p.y), kMouseHandled);
    EXPECT_EQ(window.onRelease(ghost.x, ghost.y), kMouseHandled);
    EXPECT_EQ(page.className, "ccw_squire");
    EXPECT_EQ(data().getVariable("money").value, 1000);
    EXPECT_TRUE(window.isOpen(true));
    EXPECT_TRUE(window.sounds.empty());
}

TEST_F(ClassChgWndTest, EveryRowShowsItsHelpEvenDisabled) {
    data().setVariableInt("money", 0, true);
    openOn(person("ccw_page", 1));
    const Point p = onRow(0);
    // A disabled row still shows its help; hovering one pixel to the right stays on row 0 and adds
    // no second help.
    EXPECT_EQ(window.onHover(p.x, p.y), kMouseHandled);
    EXPECT_EQ(window.onHover(p.x + 1, p.y), kMouseHandled);
    EXPECT_EQ(window.hoverRow, 0);
    // The help text is the class name, a newline, then its help line.
    EXPECT_EQ(window.helps, std::vector<std::string>{"騎士\n重装の騎兵"});
    EXPECT_TRUE(inView(&buttonFlashMark));
    // Forty pixels down leaves row 0's 32-pixel button and lands before row 1, which starts 76
    // pixels below it.
    const Point off{p.x, p.y + 40};
    EXPECT_EQ(window.onHover(off.x, off.y), kMouseHandled);
    EXPECT_EQ(window.hoverRow, kNoneValue);
    EXPECT_FALSE(inView(&buttonFlashMark));
    EXPECT_EQ(window.onLeave(), kMouseIgnored);
}

} // namespace
