// The choice window: its place, its answers by click, the options it keeps and the modal name.
#include "flow/ChoiceWnd.h"

#include "flow/GameManager.h"
#include "engine/ui/ButtonFlashMark.h"
#include "engine/ui/FrameWndFixture.h"
#include "gamedata/GameData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ChoiceWndTest : public wndtest::WndFixture {
  protected:
    // The window is built, then bound to the fixture's game and player before any test opens it.
    void SetUp() override {
        WndFixture::SetUp();
        choiceWnd.setup();
        choiceWnd.reset(&game, &player);
    }
    // The window is closed after each test so no modal entry is left behind for the next fixture.
    void TearDown() override {
        choiceWnd.close(false);
        WndFixture::TearDown();
    }
    // Option i's centre on screen.
    Point choiceOptionPoint(int32_t i) const {
        const Rect r = ChoiceWnd::optionRect(i);
        return Point{choiceWnd.rect.left + choiceWnd.contentViewRect.left + (r.left + r.right) / 2,
                     choiceWnd.rect.top + choiceWnd.contentViewRect.top + (r.top + r.bottom) / 2 -
                         choiceWnd.scrollOffset()};
    }
    // The script variable named in each open call, into which a click writes the chosen index.
    ScriptVar& choiceAnswer() { return gameManager.gameData.getVariable("choice_answer"); }
};

std::vector<std::string> choiceOptions(int n) {
    std::vector<std::string> options;
    for (int i = 0; i < n; ++i)
        options.push_back("option" + std::to_string(i));
    return options;
}

// Option i's top is 16 + 40·i: option 2 starts at 96 and ends at 120, so each option is 24 tall
// with a 16-pixel gap after it.
TEST_F(ChoiceWndTest, OptionRectanglesAreA40PixelColumnAndTheWindowIsCentred) {
    EXPECT_EQ(wndtest::box(ChoiceWnd::optionRect(0)), (std::array<int32_t, 4>{8, 16, 392, 40}));
    EXPECT_EQ(wndtest::box(ChoiceWnd::optionRect(2)), (std::array<int32_t, 4>{8, 96, 392, 120}));
    choiceWnd.open(choiceOptions(3), "choice_answer");
    ASSERT_TRUE(choiceWnd.isOpen(false));
    const int64_t w = rectWidth(choiceWnd.rect), h = rectHeight(choiceWnd.rect);
    EXPECT_EQ(choiceWnd.rect.left, (screenWidth - w) / 2);
    EXPECT_EQ(choiceWnd.rect.top, (screenHeight - h) / 2);
    // Three options fit the 300 visible pixels.
    EXPECT_FALSE(choiceWnd.hasScrollBar);
    // Opening adds "choice" to the modal set and lists the window once.
    EXPECT_EQ(task.modalSet().count("choice"), 1u);
    EXPECT_EQ(listed(&choiceWnd), 1);
}

struct ChoiceClickCase {
    const char* name;
    int options;
    int pressOn;   // option index
    int releaseOn; // option index, or -1 far off the window
    int32_t answer;
    bool stillOpen;
};

TEST_F(ChoiceWndTest, AClickOnAnOptionAnswersItsIndexAndAMovedReleaseNothing) {
    const std::vector<ChoiceClickCase> cases = {
        {"first option", 3, 0, 0, 0, false},
        {"third option", 3, 2, 2, 2, false},
        {"pressed on one, released on another", 3, 0, 1, -7, true},
        {"released off the window", 3, 1, -1, -7, true},
        {"the seventh of a scrolling column, once scrolled", 7, 6, 6, 6, false},
    };
    for (const auto& c : cases) {
        ScriptVar& answer = choiceAnswer();
        // The answer is preset to -7 and "kept", so a click that answers nothing leaves both
        // values unchanged; a click sets the value only, never the text.
        answer.value = -7;
        answer.text = "kept";
        choiceWnd.open(choiceOptions(c.options), "choice_answer");
        // Scrolling by 1000 brings the seventh option of the scrolling column into view.
        if (c.pressOn >= 6)
            choiceWnd.scrollBy(1000);
        const Point press = choiceOptionPoint(c.pressOn);
        const Point release = c.releaseOn < 0 ? Point{-5000, -5000} : choiceOptionPoint(c.releaseOn);
        EXPECT_EQ(choiceWnd.mouseDown(true, press.x, press.y), kMouseCapture) << c.name;
        // A further press while one is held is swallowed.
        EXPECT_EQ(choiceWnd.mouseDown(true, release.x, release.y), kMouseHandled) << c.name;
        EXPECT_EQ(choiceWnd.mouseUp(release.x, release.y), kMouseHandled) << c.name;
        EXPECT_EQ(choiceAnswer().value, c.answer) << c.name;
        EXPECT_EQ(choiceAnswer().text, "kept") << c.name;
        EXPECT_EQ(choiceWnd.isOpen(false), c.stillOpen) << c.name;
        // The held option is forgotten after every release, answered or not.
        EXPECT_EQ(choiceWnd.held, kNoneValue) << c.name;
        choiceWnd.close(false);
    }
}

TEST_F(ChoiceWndTest, SevenOptionsScrollAndTheColumnHoldsFifty) {
    choiceWnd.open(choiceOptions(7), "choice_answer");
    EXPECT_TRUE(choiceWnd.hasScrollBar);
    // The content height is 40 per option plus 32: seven options give 312, and the 60 asked for
    // are cut to 50, giving 2032.
    EXPECT_EQ(rectHeight(choiceWnd.contentRect), 7 * 40 + 32);
    choiceWnd.open(choiceOptions(60), "choice_answer");
    EXPECT_EQ(choiceWnd.optionCount, 50);
    EXPECT_EQ(rectHeight(choiceWnd.contentRect), 50 * 40 + 32);
    EXPECT_EQ(choiceWnd.options[49], "option49");
}

TEST_F(ChoiceWndTest, NoOptionsOpenNothingAndAPressOffTheOptionsIsNotTaken) {
    // An empty list leaves the window closed and adds no modal entry.
    choiceWnd.open(choiceOptions(0), "choice_answer");
    EXPECT_FALSE(choiceWnd.isOpen(false));
    EXPECT_EQ(task.modalSet().count("choice"), 0u);
    choiceWnd.open(choiceOptions(2), "choice_answer");
    // Between the first and second option.
    const Point gap{choiceOptionPoint(0).x, choiceOptionPoint(0).y + 20};
    EXPECT_EQ(choiceWnd.onPress(true, gap.x, gap.y), kMouseIgnored);
    EXPECT_EQ(choiceWnd.onRelease(gap.x, gap.y), kMouseIgnored);
}

TEST_F(ChoiceWndTest, HoverFlashesTheOptionUnderThePointerAndLeaveForgetsIt) {
    choiceWnd.open(choiceOptions(3), "choice_answer");
    const Point p = choiceOptionPoint(1);
    EXPECT_EQ(choiceWnd.onHover(p.x, p.y), kMouseHandled);
    EXPECT_EQ(choiceWnd.hovered, 1);
    EXPECT_TRUE(inView(&buttonFlashMark));
    // Twenty pixels below option 1's centre lies in the gap, so the hover clears the index and
    // removes the flash mark.
    EXPECT_EQ(choiceWnd.onHover(p.x, p.y + 20), kMouseHandled);
    EXPECT_EQ(choiceWnd.hovered, kNoneValue);
    EXPECT_FALSE(inView(&buttonFlashMark));
    choiceWnd.onHover(p.x, p.y);
    // Leaving is reported as ignored but still forgets the hovered option and removes its flash
    // mark.
    EXPECT_EQ(choiceWnd.onLeave(), kMouseIgnored);
    EXPECT_EQ(choiceWnd.hovered, kNoneValue);
    EXPECT_FALSE(inView(&buttonFlashMark));
}

} // namespace
