// The brigade window: the offer rolled at a world-map start, the sorted list the battle reads, the
// boxes and their member texts, contracts and their money, where it opens, and the hover.
#include "worldui/BrigadeWnd.h"

#include "base/Globals.h"
#include "engine/ui/ButtonFlashMark.h"
#include "engine/ui/FrameWndFixture.h"
#include "engine/ui/SharedFonts.h"
#include "flow/DetailWnd.h"
#include "flow/DialogWnd.h"
#include "flow/Player.h"
#include "gamedata/GameData.h"
#include "gamedata/GameDataTestUtil.h"
#include "platform/Sys.h"
#include "worldui/StatusWnd.h"
#include "worldui/WorldWndFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

using worldwndtest::pixelsOf;

// br_a mixes two classes with a unit, br_b has one class thrice, br_neg has a negative price and
// br_c has no members; the context lists name the tags that the offer is drawn from.
const char* const kBrigadeWorld = R"(
race human
{
	name = 人
}
class soldier
{
	name = 兵士
	race = human
}
class archer
{
	name = 弓兵
	race = human
}
unit bw_hero
{
	class = soldier
	name = 勇者
}
unit br_a
{
	class = soldier
	name = 赤狼団
	price = 300
	member = archer*2, soldier, bw_hero
}
unit br_b
{
	class = soldier
	name = 黒鷲団
	price = 500
	member = soldier*3
}
unit br_neg
{
	class = archer
	name = 義勇団
	price = -100
}
unit br_c
{
	class = archer
	name = 白鹿団
	price = 100
}
context
{
	bw_three = br_a, br_b, br_c
	bw_six = br_a, br_b, br_c, br_d, br_e, br_f
	bw_many = br_c*51
}
)";

using BwWindow = worldwndtest::Recorded<BrigadeWnd>;

// The detail and status windows are shared; they are set up against this fixture's game and player
// and are closed and detached after each test.
class BrigadeWndTest : public worldwndtest::WorldWndFixture<BwWindow> {
  protected:
    std::string worldText() const override { return kBrigadeWorld; }
    void setUpOthers() override {
        detailWnd.setup();
        detailWnd.reset(&game, &player);
        tempStatusWnd.setup();
        tempStatusWnd.reset(&game, &player);
    }
    void tearDownOthers() override {
        detailWnd.close(false);
        detailWnd.reset(nullptr, nullptr);
        tempStatusWnd.close(false);
        tempStatusWnd.reset(nullptr, nullptr);
    }
    void set(const char* name, int32_t value) { data().setVariableInt(name, value, true); }
    int32_t get(const char* name) { return data().getVariable(name).value; }
    // Clears brigade_entry and appends one entry per tag, in the given order; the window sorts
    // them later.
    void offer(std::initializer_list<const char*> tags) {
        data().eraseVariable("brigade_entry");
        for (const char* tag : tags)
            data().setVariableText("brigade_entry", tag, false);
    }
    // Gives the contract indices in the order they were stored, duplicates and out-of-range values
    // included.
    std::vector<int32_t> employed() {
        std::vector<int32_t> out;
        for (const ScriptVar* v : data().getVariableEntries("brigade_employ"))
            out.push_back(v->value);
        return out;
    }
    // The opening growth is finished so that box positions and clicks use the final layout.
    void openGrown() {
        window.open(Point{10, 10});
        finishOpening();
    }
    // at() turns a box rectangle of the content into the point on screen that a click or hover
    // uses.
    Point onBox(int32_t i) const { return at(BrigadeWnd::boxRect(i)); }
    void click(int32_t i) { clickAt(onBox(i)); }
};

// r is a 15-bit draw; n is the expected count, held as int64 so that the widest ranges can be
// checked.
struct CountCase {
    int32_t min, max, r;
    int64_t n;
};

// The count is min plus the fraction r/32768 of max minus min, truncated toward zero in 64 bits.
// For 2..5, r 10922 gives 0.99994 and so 2, r 10923 gives 1.00003 and so 3, and 32767 gives 4,
// never 5. With max below min, 5 + trunc(−2.9999) is 3.
TEST(BrigadeOffer, TheCountRunsFromTheMinimumToBelowTheMaximum) {
    const std::vector<CountCase> cases = {
        {2, 5, 0, 2},
        {2, 5, 10922, 2},
        {2, 5, 10923, 3},
        {2, 5, 32767, 4},
        {3, 3, 32767, 3},
        {0, 0, 16000, 0},
        {5, 2, 32767, 3},
        {-5, -1, 0, -5},
        {INT32_MIN, INT32_MAX, 32767, INT32_MIN + int64_t(32767.0 / 32768.0 * 4294967295.0)},
        {INT32_MAX, INT32_MIN, 32767, INT32_MAX - int64_t(32767.0 / 32768.0 * 4294967295.0)},
    };
    for (const CountCase& c : cases)
        EXPECT_EQ(BrigadeWnd::offerCount(c.min, c.max, c.r), c.n) << c.min << ".." << c.max << " r " << c.r;
}

// Across 200 rolls with count 2..5, each of 2, 3 and 4 must turn up and 5 never. Each roll sets
// brigade_con to the count and brigade_check to bnumber plus one.
TEST_F(BrigadeWndTest, TwoToFiveOfferTwoThreeOrFourDistinctListedBrigades) {
    set("brigade_mode", 1);
    set("brigade_min", 2);
    set("brigade_max", 5);
    data().setVariableText("brigade_list", "bw_six", true);
    std::set<size_t> sizes;
    for (int32_t k = 1; k <= 200; ++k) {
        // Seeds far apart: the first draws of near seeds are near.
        plat::srand15(static_cast<uint32_t>(k) * 2654435761u);
        set("bnumber", k);
        BrigadeWnd::rollOffer(data());
        const std::vector<std::string> entries = BrigadeWnd::entryList(data());
        sizes.insert(entries.size());
        EXPECT_EQ(get("brigade_con"), static_cast<int32_t>(entries.size()));
        EXPECT_EQ(get("brigade_check"), k + 1);
        // entryList is sorted, so having no equal neighbours means having no equal tags at all.
        EXPECT_TRUE(std::adjacent_find(entries.begin(), entries.end()) == entries.end());
        for (const std::string& tag : entries)
            EXPECT_TRUE(tag >= "br_a" && tag <= "br_f") << tag;
    }
    EXPECT_EQ(sizes, (std::set<size_t>{2, 3, 4}));
}

struct RollCase {
    const char* note;
    int32_t check, bnumber, mode, min, max;
    const char* list;
    bool kept;    // the offer and the contracts stay
    // The expected brigade_con; 7 is the value planted before each row, so it stays 7 where
    // nothing is rolled.
    int32_t con;  // after a roll
    int32_t checkAfter;
};

// The rows that are due have a check at or below bnumber, and the one that is not due has a check
// above it. Mode 0 clears the offer but leaves the check. An empty roll (a negative count or an
// unknown list) still moves the check to bnumber plus one. At INT32_MAX the check stays INT32_MAX
// instead of going one past it.
TEST_F(BrigadeWndTest, TheOfferIsRolledOnlyWhenDueAndOnlyInBrigadeMode) {
    const std::vector<RollCase> cases = {
        {"due: a list of three caps at three", 0, 2, 1, 5, 9, "bw_three", false, 3, 3},
        {"due on the battle of the check", 4, 4, 1, 2, 2, "bw_three", false, 2, 5},
        {"not due: the offer and the contracts stay", 3, 2, 1, 2, 2, "bw_three", true, 7, 3},
        {"mode 0 clears the offer and leaves the check", 0, 2, 0, 2, 2, "bw_three", false, 0, 0},
        {"a negative count offers nothing", 0, 2, 1, -3, -1, "bw_three", false, 0, 3},
        {"no list offers nothing", 0, 2, 1, 2, 2, "bw_unknown", false, 0, 3},
        {"the last battle number holds the check", 0, INT32_MAX, 1, 1, 1, "bw_three", false, 1, INT32_MAX},
    };
    for (const RollCase& c : cases) {
        SCOPED_TRACE(c.note);
        set("brigade_check", c.check);
        set("bnumber", c.bnumber);
        set("brigade_mode", c.mode);
        set("brigade_min", c.min);
        set("brigade_max", c.max);
        set("brigade_con", 7);
        data().setVariableText("brigade_list", c.list, true);
        // An old offer and contract are planted so that each row shows whether the reset kept or
        // dropped them.
        offer({"br_b", "br_a"});
        data().eraseVariable("brigade_employ");
        data().setVariableInt("brigade_employ", 1, false);
        // A world-map start.
        window.reset(&game, &player);
        const std::vector<std::string> entries = BrigadeWnd::entryList(data());
        if (c.kept) {
            EXPECT_EQ(entries, (std::vector<std::string>{"br_a", "br_b"}));
            EXPECT_EQ(employed(), std::vector<int32_t>{1});
        } else {
            EXPECT_EQ(static_cast<int32_t>(entries.size()), c.con);
            EXPECT_TRUE(employed().empty());
        }
        EXPECT_EQ(get("brigade_con"), c.con);
        EXPECT_EQ(get("brigade_check"), c.checkAfter);
    }
}

// Bytes compare as unsigned: "Br_z" sorts before "br_a", and the tag that starts above the ASCII
// range sorts last. The duplicate contract 2 counts once in the set.
TEST_F(BrigadeWndTest, TheOfferIsSortedBytewiseAndTheContractsIndexIt) {
    offer({"br_c", "\x82\xa0", "br_a", "Br_z"});
    data().eraseVariable("brigade_employ");
    for (const int32_t i : {2, 0, 2})
        data().setVariableInt("brigade_employ", i, false);
    EXPECT_EQ(BrigadeWnd::entryList(data()), (std::vector<std::string>{"Br_z", "br_a", "br_c", "\x82\xa0"}));
    EXPECT_EQ(BrigadeWnd::employedSet(data()), (std::set<int32_t>{0, 2}));
}

// Kinds are listed in tag order (archer, bw_hero, soldier), not member order, each under its
// display name with its count. Each entry ends in a comma. An empty or unknown brigade gives an
// empty text.
TEST_F(BrigadeWndTest, TheMemberTextCountsEachKindInTagOrderAndEndsWithTheComma) {
    EXPECT_EQ(BrigadeWnd::memberText(data(), "br_a"), "弓兵 2人, 勇者 1人, 兵士 1人,");
    EXPECT_EQ(BrigadeWnd::memberText(data(), "br_b"), "兵士 3人,");
    EXPECT_EQ(BrigadeWnd::memberText(data(), "br_c"), "");
    EXPECT_EQ(BrigadeWnd::memberText(data(), "br_unknown"), "");
}

// With 300 money, br_a (300) and br_c (100) can be contracted and br_b (500) cannot. The stray
// indices 5 and −1 contract nothing shown. Boxes are 100 high on a 120 pitch, from x 8 to 384.
TEST_F(BrigadeWndTest, AContractPaysTheFeeAndMarksTheSortedIndex) {
    set("money", 300);
    offer({"br_c", "br_b", "br_a"});
    // Contracts from outside the offer are ignored.
    data().setVariableInt("brigade_employ", 5, false);
    data().setVariableInt("brigade_employ", -1, false);
    openGrown();
    ASSERT_EQ(window.listed, 3);
    struct Box {
        const char* tag;
        int32_t fee;
        bool contractible;
    };
    const std::array<Box, 3> before{{{"br_a", 300, true}, {"br_b", 500, false}, {"br_c", 100, true}}};
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(window.brigades[i].tag, before[i].tag);
        EXPECT_EQ(window.brigades[i].fee, before[i].fee);
        EXPECT_EQ(window.brigades[i].contractible, before[i].contractible) << i;
        EXPECT_EQ(wndtest::box(window.brigades[i].box), (std::array<int32_t, 4>{8, 120 * i + 4, 384, 120 * i + 104}));
    }
    // One the money does not reach is only taken.
    const Point dear = onBox(1);
    EXPECT_EQ(window.onPress(true, dear.x, dear.y), kMouseHandled);
    EXPECT_EQ(window.pressed, kNoneValue);

    // Paying 300 leaves 0, so br_c's 100 is now out of reach. Index 0 is appended after the stored
    // 5 and −1.
    click(0);
    EXPECT_EQ(get("money"), 0);
    EXPECT_EQ(employed(), (std::vector<int32_t>{5, -1, 0}));
    EXPECT_EQ(window.sounds, std::vector<std::string>{"decide1"});
    EXPECT_FALSE(window.brigades[0].contractible);
    EXPECT_FALSE(window.brigades[2].contractible);
    // A contracted brigade cannot be pressed again.
    const Point again = onBox(0);
    EXPECT_EQ(window.onPress(true, again.x, again.y), kMouseHandled);

    set("money", 1000);
    // The list is rebuilt by hand so that contractible follows the new money: click 2 pays 100,
    // leaving 900, and br_b's 500 now fits.
    window.buildList(true);
    click(2);
    EXPECT_EQ(get("money"), 900);
    EXPECT_EQ(BrigadeWnd::employedSet(data()), (std::set<int32_t>{-1, 0, 2, 5}));
    EXPECT_TRUE(window.brigades[1].contractible);

    // A fee that pays the player stops at the largest money.
    set("money", INT32_MAX);
    offer({"br_neg"});
    data().eraseVariable("brigade_employ");
    window.buildList(true);
    ASSERT_TRUE(window.brigades[0].contractible);
    click(0);
    EXPECT_EQ(get("money"), INT32_MAX);
}

// Sorted, br_a fits 300, br_b is too dear and br_c is index 2, already contracted. The name and
// members take the state colour, except that a contracted box draws no member text. The status is
// always yellow and so is the title band, which is checked at the client's top 32 rows. The test
// is skipped when the 14 or 16 px font is missing.
TEST_F(BrigadeWndTest, EachBoxIsDrawnInTheColourOfItsState) {
    if (!sharedFont(14, false) || !sharedFont(16, false))
        GTEST_SKIP() << "no font";
    set("money", 300);
    offer({"br_a", "br_b", "br_c"});
    data().setVariableInt("brigade_employ", 2, false);
    openGrown();
    const Rect& c = window.clientRect;
    EXPECT_GT(pixelsOf(window.windowPicture().bitmap, Rect{c.left, c.top, c.right, c.top + 32}, 0xFFFF00), 20);
    const auto name = [](int32_t i) { return Rect{24, 120 * i + 4, 200, 120 * i + 36}; };
    const auto status = [](int32_t i) { return Rect{250, 120 * i + 4, 368, 120 * i + 36}; };
    const auto members = [](int32_t i) { return Rect{34, 120 * i + 46, 358, 120 * i + 82}; };
    struct State {
        const char* note;
        uint32_t colour;
        bool withMembers;
    };
    const std::array<State, 3> states{{{"contractible", 0xFFFFFF, true},
                                       {"too dear", 0xFF8080, true},
                                       {"contracted", 0x00FFFF, false}}};
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(states[i].note);
        EXPECT_GT(pixelsOf(window.contentDC.bitmap, name(i), states[i].colour), 5);
        EXPECT_GT(pixelsOf(window.contentDC.bitmap, status(i), 0xFFFF00), 5);
        EXPECT_EQ(pixelsOf(window.contentDC.bitmap, members(i), states[i].colour) > 5, states[i].withMembers);
        // The member frame in grey.
        EXPECT_EQ(window.contentDC.bitmap.pixel(24, 120 * i + 60) & 0xFFFFFF, 0x808080u);
    }
    // The contracted box reads 契約済み, wider than the fee of the others.
    EXPECT_NE(pixelsOf(window.contentDC.bitmap, status(2), 0xFFFF00),
              pixelsOf(window.contentDC.bitmap, status(0), 0xFFFF00));
}

// Only the first 50 of 51 entries are listed: the content is 50 × 120 + 8 = 6008 high, and box 49
// ends at 5984 inside the content bitmap. Scrolling by INT32_MAX reaches the end so that box 49
// can be clicked.
TEST_F(BrigadeWndTest, FiftyOneOffersShowFiftyAndTheLastIsContractedAfterScrolling) {
    set("money", 100);
    data().eraseVariable("brigade_entry");
    for (int32_t i = 0; i < 51; ++i)
        data().setVariableText("brigade_entry", "br_c", false);
    openGrown();
    ASSERT_EQ(window.listed, 50);
    EXPECT_EQ(window.contentRect.bottom, 50 * 120 + 8);
    EXPECT_LE(window.brigades[49].box.bottom, window.contentDC.height());
    window.scrollBy(INT32_MAX);
    click(49);
    EXPECT_EQ(employed(), std::vector<int32_t>{49});
}

// The window grows over 8 steps from a 32 × 32, alpha-48 box at the click point toward a rectangle
// set one eighth of the spare screen width and height in from the top left. Twelve frames are more
// than the 8 opening steps, so the rectangle is final by then.
TEST_F(BrigadeWndTest, ItOpensAnEighthInFromTheTopLeftGrowingOutOfTheClick) {
    offer({"br_a"});
    window.open(Point{300, 500});
    EXPECT_EQ(window.sounds, std::vector<std::string>{"open"});
    EXPECT_TRUE(window.isOpen(true));
    EXPECT_EQ(listed(&window), 1);
    EXPECT_TRUE(window.fade.absolute);
    EXPECT_EQ(window.fade.anchor.x, 300);
    EXPECT_EQ(window.fade.anchor.y, 500);
    EXPECT_EQ(window.fade.startAlpha, 48);
    EXPECT_EQ(window.fade.startWidth, 32);
    EXPECT_EQ(window.fade.startHeight, 32);
    EXPECT_EQ(window.fade.openSteps, 8);
    EXPECT_EQ(window.fade.closeSteps, 8);
    const int32_t w = window.windowRect.right, h = window.windowRect.bottom;
    const std::array<int32_t, 4> placed{(screenWidth - w) / 8, (screenHeight - h) / 8, (screenWidth - w) / 8 + w,
                                        (screenHeight - h) / 8 + h};
    EXPECT_EQ(wndtest::box(window.finalRect), placed);
    EXPECT_EQ(window.headerHeight(), 40);
    EXPECT_EQ(window.contentRect.bottom, BrigadeWnd::kVisibleHeight);
    for (int i = 0; i < 12; ++i)
        window.act();
    EXPECT_EQ(wndtest::box(window.rect), placed);
    // Opened again while open: it only comes to the front.
    window.open(Point{0, 0});
    EXPECT_EQ(window.openingStep, kNoneValue);
    EXPECT_EQ(wndtest::box(window.rect), placed);
}

// Hovering a box flashes it once; the same point again changes nothing and is ignored. A point 2
// px across and 1 px down inside the content view lies above and left of the first box (which
// starts at x 8, y 4), so it clears the hover and hides the mark, as leaving the window does.
TEST_F(BrigadeWndTest, HoverFlashesTheBoxAndLeavingHidesIt) {
    offer({"br_a", "br_b"});
    openGrown();
    const Point first = onBox(0);
    EXPECT_EQ(window.onHover(first.x, first.y), kMouseHandled);
    EXPECT_EQ(window.hovered, 0);
    EXPECT_TRUE(inView(&buttonFlashMark));
    EXPECT_EQ(window.onHover(first.x, first.y), kMouseIgnored);
    const Point off{window.rect.left + window.contentViewRect.left + 2,
                    window.rect.top + window.contentViewRect.top + 1};
    EXPECT_EQ(window.onHover(off.x, off.y), kMouseIgnored);
    EXPECT_EQ(window.hovered, kNoneValue);
    EXPECT_FALSE(inView(&buttonFlashMark));
    window.onHover(onBox(1).x, onBox(1).y);
    EXPECT_EQ(window.hovered, 1);
    EXPECT_EQ(window.onLeave(), kMouseIgnored);
    EXPECT_EQ(window.hovered, kNoneValue);
}

} // namespace
