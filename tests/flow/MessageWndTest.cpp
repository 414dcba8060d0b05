// The message window: its pause markers, its layout with a font of fixed widths, its pages and
// the name label's width.
#include "flow/MessageWnd.h"
#include "flow/GameManager.h"
#include "engine/ui/FrameWndFixture.h"
#include "flow/FixedWidthFont.h"
#include "flow/GameEvent.h"
#include "flow/NameLabelWnd.h"
#include "platform/Encoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Width limit 100: ten single-byte or five double-byte characters fill a line.
const Rect kMsgArea{0, 0, 124, 1000};

// Input text, the text expected after scanning, and the pause offsets ending with -1.
struct MsgMarkerCase {
    const char* name;
    std::string text;
    std::string scanned;
    std::vector<int32_t> marks;
};

// A '#' is removed and leaves a pause at its offset in the result, while '@' stays and pauses at
// its own offset; '$' stays without a pause. For "a#b#c@d" the pauses fall at 1 and 2 for the
// hashes and at 3 for the '@' in "abc@d". A lead byte takes the next byte as its trail, even a
// '#'.
TEST(MessageMarkers, HashesLeaveTheTextAndEveryPauseIsAnOffsetOfTheResult) {
    // 120 hashes leave an empty text with kMaxMessagePauses pauses, all at 0, then the -1.
    std::vector<int32_t> hundredHashes(kMaxMessagePauses, 0);
    hundredHashes.push_back(-1);
    // 120 at signs keep the whole text, and only the first kMaxMessagePauses get pauses, at 0, 1,
    // 2 and so on.
    std::vector<int32_t> hundredAts;
    for (int32_t k = 0; k < kMaxMessagePauses; ++k)
        hundredAts.push_back(k);
    hundredAts.push_back(-1);
    const std::vector<MsgMarkerCase> cases = {
        {"no marker", "Hello", "Hello", {-1}},
        {"a hash pauses mid-line", "Hello#World", "HelloWorld", {5, -1}},
        {"an at sign stays", "One@Two$Three", "One@Two$Three", {3, -1}},
        {"offsets after removed hashes", "a#b#c@d", "abc@d", {1, 2, 3, -1}},
        {"the ideographic space's trail byte is no at sign", "あ　い", "あ　い", {-1}},
        {"a lead byte takes a hash as its trail", "\x81#", "\x81#", {-1}},
        {"a lead byte last stays alone", "x\x81", "x\x81", {-1}},
        {"hashes beyond 99 go without a pause", std::string(120, '#'), "", hundredHashes},
        {"at signs beyond 99 only break", std::string(120, '@'), std::string(120, '@'), hundredAts},
    };
    for (const auto& c : cases) {
        const MessageMarks m = scanMessageMarkers(c.text);
        EXPECT_EQ(m.text, c.scanned) << c.name;
        EXPECT_EQ(m.marks, c.marks) << c.name;
    }
}

struct MsgLayoutRun {
    std::string text;
    int32_t x, y;
    // The defaulted comparison lets whole vectors of runs be compared by EXPECT_EQ.
    bool operator==(const MsgLayoutRun&) const = default;
};

// Lays out text with a fixed-width font and turns each run back into its substring of the input
// through the run's begin and end byte offsets. limit is how many bytes the current page shows,
// npos for all of it. The right edges of the laid lines are appended to rights when it is given.
std::vector<MsgLayoutRun> msgLayoutRuns(const std::string& text, size_t limit,
                                        std::vector<int32_t>* rights = nullptr) {
    const FixedWidthFont font(26, 20, 10);
    const MessageLayout laid = layoutMessageText(font, text, limit, kMsgArea);
    std::vector<MsgLayoutRun> runs;
    for (const MessageRun& r : laid.runs)
        runs.push_back({text.substr(r.begin, r.end - r.begin), r.x, r.y});
    if (rights)
        for (const Rect& r : laid.lines)
            rights->push_back(r.right);
    return runs;
}

struct MsgLayoutCase {
    const char* name;
    std::string text;
    size_t limit;
    std::vector<MsgLayoutRun> runs;
    std::vector<int32_t> rights;
};

// In these rows a line's right edge is its text width plus 40: "Hello" is 5 × 10 + 40 = 90 and
// "あいうえお" is 5 × 20 + 40 = 140. Lines step down by 48. The hanging full stop sits at x 100, beyond
// the limit, without widening its line or wrapping. In "a\n\nb" the empty line is taken back, so
// "b" lands at 48, not 96. A lone lead byte counts as one single-byte width: "ab\x82" gives 30 +
// 40 = 70.
TEST(MessageLayout, LinesBreakAtMarkersAndWidthAndAFullStopHangs) {
    const size_t all = std::string::npos;
    const std::vector<MsgLayoutCase> cases = {
        {"one line", "Hello", all, {{"Hello", 0, 0}}, {90}},
        {"at sign and dollar break, neither drawn",
         "One@Two$Three",
         all,
         {{"One", 0, 0}, {"Two", 0, 48}, {"Three", 0, 96}},
         {70, 70, 90}},
        {"the page ends at its pause", "One@Two$Three", 3, {{"One", 0, 0}}, {70}},
        {"a pause mid-line keeps the line", "HelloWorld", 5, {{"Hello", 0, 0}}, {90}},
        {"full at the width limit", "abcdefghijklm", all, {{"abcdefghij", 0, 0}, {"klm", 0, 48}}, {140, 70}},
        {"a full stop hangs at the full line",
         "abcdefghij。k",
         all,
         {{"abcdefghij", 0, 0}, {"。", 100, 0}, {"k", 0, 48}},
         {140, 50}},
        {"a full stop after a break is not drawn", "abc\n。d", all, {{"abc", 0, 0}, {"d", 0, 48}}, {70, 50}},
        {"a full stop inside a line is a character", "ab。c", all, {{"ab。c", 0, 0}}, {90}},
        {"double-byte characters", "あいうえおか", all, {{"あいうえお", 0, 0}, {"か", 0, 48}}, {140, 60}},
        {"the ideographic space breaks nothing", "あ　い", all, {{"あ　い", 0, 0}}, {100}},
        {"an empty line is taken back", "a\n\nb", all, {{"a", 0, 0}, {"b", 0, 48}}, {50, 50}},
        {"a lead byte last is drawn alone", "ab\x82", all, {{"ab\x82", 0, 0}}, {70}},
        {"a zero byte ends the text", std::string("ab\0cd", 5), all, {{"ab", 0, 0}}, {60}},
    };
    for (const auto& c : cases) {
        std::vector<int32_t> rights;
        EXPECT_EQ(msgLayoutRuns(c.text, c.limit, &rights), c.runs) << c.name;
        EXPECT_EQ(rights, c.rights) << c.name;
    }
}

TEST(MessageLayout, AtMostTwentyLinesAreLaidOut) {
    std::string text;
    // 30 line breaks ask for more lines than the layout keeps.
    for (int k = 0; k < 30; ++k)
        text += "x\n";
    const FixedWidthFont font(26, 20, 10);
    const MessageLayout laid = layoutMessageText(font, text, text.size(), kMsgArea);
    EXPECT_EQ(laid.lines.size(), size_t(kMaxMessageLines));
    EXPECT_EQ(laid.runs.back().y, 19 * kMessageLinePitch);
}

TEST(MessageLayout, AnAreaNarrowerThanACharacterStillEnds) {
    const FixedWidthFont font(26, 20, 10);
    // A 10-pixel area leaves no room under the width limit, yet each character still gets a line
    // of its own. The third lands at 96, and the layout ends after three runs.
    const MessageLayout laid = layoutMessageText(font, "abc", 3, Rect{0, 0, 10, 100});
    ASSERT_EQ(laid.runs.size(), 3u);
    EXPECT_EQ(laid.runs[2].y, 96);
}

struct MsgLabelCase {
    int32_t label, help;
    bool hasHelp;
    int32_t width;
};

// The width is the label, plus the help and a 16-pixel gap when there is help, plus 64, capped at
// 480. So 100 gives 164, 100 and 50 give 230, and 400 and 100 would give 580 but are capped; 420
// alone would give 484.
TEST(NameLabel, WidthHoldsLabelAndHelpUpToTheCap) {
    const std::vector<MsgLabelCase> cases = {
        {0, 0, false, 64},     // neither a person nor a unit: an empty label
        {100, 0, false, 164},  // the label alone
        {100, 50, true, 230},  // label, help and the gap between them
        {400, 100, true, 480}, // capped
        {420, 0, false, 480},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nameLabelWidth(c.label, c.help, c.hasHelp), c.width) << c.label << " " << c.help;
}

class MessagePagingTest : public wndtest::WndFixture {
  protected:
    // messageWait stands for a script waiting on the message, which the last page's click must
    // clear; TearDown clears it in case a test did not.
    void SetUp() override {
        WndFixture::SetUp();
        w.setup();
        w.reset(&game, &player);
        gameManager.gameEvent.messageWait = true;
    }
    void TearDown() override {
        gameManager.gameEvent.messageWait = false;
        // Off the frame loop's lists before the window goes.
        w.close(false);
        WndFixture::TearDown();
    }
    void settle() {
        // Runs the window's animation to its end, bounded at 200 frames.
        for (int k = 0; k < 200 && w.isAnimating(); ++k)
            w.act();
    }
    // A left click at the centre of the text.
    void click() {
        // The centre of the window rectangle lies inside the text area.
        const int32_t x = w.rect.left + static_cast<int32_t>(rectWidth(w.rect) / 2);
        const int32_t y = w.rect.top + static_cast<int32_t>(rectHeight(w.rect) / 2);
        EXPECT_EQ(w.onPress(true, x, y), kMouseCapture);
        EXPECT_EQ(w.onRelease(x, y), kMouseHandled);
    }

    MessageWnd w;
};

TEST_F(MessagePagingTest, EachClickShowsTheNextPageAndTheLastEndsTheWait) {
    // The '#' after "One" and the '@' give two pauses, so the text has three pages: 0, 1 and 2.
    w.setMessage("One#Two@Three", std::nullopt);
    settle();
    EXPECT_EQ(w.markCount, 2);
    EXPECT_EQ(w.page, 0);
    // At the bottom centre of the screen.
    EXPECT_EQ(w.rect.left + w.rect.right, screenWidth);
    EXPECT_EQ(w.rect.bottom, screenHeight);
    click();
    EXPECT_EQ(w.page, 1);
    click();
    EXPECT_EQ(w.page, 2);
    EXPECT_TRUE(gameManager.gameEvent.messageWait);
    click();
    // The click on the last page ends the wait and the message, but the window stays open.
    EXPECT_FALSE(gameManager.gameEvent.messageWait);
    EXPECT_FALSE(w.messageActive);
    EXPECT_TRUE(w.isOpen(false));
    // Further clicks change nothing.
    click();
    EXPECT_EQ(w.page, 3);
}

TEST_F(MessagePagingTest, APressOffTheContentOrWithTheRightButtonDoesNothing) {
    w.setMessage("Hello#World", std::nullopt);
    settle();
    // A right-button press is not taken even inside the window.
    EXPECT_EQ(w.onPress(false, w.rect.left + 400, w.rect.top + 100), kMouseIgnored);
    EXPECT_EQ(w.onRelease(w.rect.left + 400, w.rect.top + 100), kMouseIgnored);
    // The frame around the content.
    EXPECT_EQ(w.onPress(true, w.rect.left + 4, w.rect.top + 4), kMouseCapture);
    EXPECT_EQ(w.onRelease(w.rect.left + 4, w.rect.top + 4), kMouseHandled);
    EXPECT_EQ(w.page, 0);
}

// With no player power or person set, the window turns the page by itself after 151 frames. A held
// press stops that for as long as it is held, and its release on the last page ends the wait.
TEST_F(MessagePagingTest, AWatchedGamePagesByItselfAfter151FramesUnlessAPressIsHeld) {
    ASSERT_EQ(gameManager.gameData.playerPower, nullptr);
    ASSERT_EQ(gameManager.gameData.playerPerson, nullptr);
    w.setMessage("a#b", std::nullopt);
    settle();
    for (int k = 0; k < 151; ++k)
        w.act();
    EXPECT_EQ(w.page, 1);
    EXPECT_EQ(w.onPress(true, w.rect.left + 400, w.rect.top + 100), kMouseCapture);
    for (int k = 0; k < 400; ++k)
        w.act();
    EXPECT_EQ(w.page, 1);
    EXPECT_TRUE(gameManager.gameEvent.messageWait);
    w.onRelease(w.rect.left + 400, w.rect.top + 100);
    EXPECT_FALSE(gameManager.gameEvent.messageWait);
}

class NameLabelPlacementTest : public wndtest::WndFixture {
  protected:
    void SetUp() override {
        WndFixture::SetUp();
        // Both windows are set up and the message is opened before each test, so the label always
        // has a message to place itself against.
        message.setup();
        message.reset(&game, &player);
        label.setup();
        label.reset(&game, &player);
        message.setMessage("Hello", std::nullopt);
    }
    void TearDown() override {
        gameManager.gameEvent.messageWait = false;
        label.close(false);
        message.close(false);
        WndFixture::TearDown();
    }

    MessageWnd message;
    NameLabelWnd label;
};

TEST_F(NameLabelPlacementTest, AnUnknownNameIsAnEmptyLabelOverTheMessagesTopRightCorner) {
    // An unknown name gives an empty label of width 64, the same as nameLabelWidth(0, 0, false).
    label.setName("nobody_here", message);
    ASSERT_TRUE(label.isOpen(true));
    for (int k = 0; k < 20 && label.isAnimating(); ++k)
        label.act();
    EXPECT_EQ(rectWidth(label.contentRect), 64);
    // The label is placed against the message's final rectangle, 12 in from its right edge and
    // with its bottom 24 below its top, while the message may still be opening.
    EXPECT_EQ(label.rect.right, message.finalRect.right - 12);
    EXPECT_EQ(label.rect.bottom, message.finalRect.top + 24);
    // The same name again brings it to the front without a new opening.
    label.setName("nobody_here", message);
    EXPECT_FALSE(label.isAnimating());
    EXPECT_TRUE(label.isOpen(true));
    // Another name opens it afresh.
    label.setName("somebody_else", message);
    EXPECT_TRUE(label.isAnimating());
}

TEST_F(NameLabelPlacementTest, ANewNameDuringTheOpeningFadeEndsAtTheMessagesCorner) {
    for (int k = 0; k < 20 && message.isAnimating(); ++k)
        message.act();
    // The message is opened fully first, so its rectangle is final before it is moved.
    const Rect home = message.rect;
    // Frames the first label fades in before the next name comes: done, half way, not at all.
    for (const int frames : {20, 2, 0}) {
        // Put back each round, because the previous round moved it.
        message.rect = home;
        label.setName("first_name", message);
        for (int k = 0; k < frames && label.isAnimating(); ++k)
            label.act();
        // The message window stands elsewhere for the next speaker.
        message.rect = Rect{home.left - 100, home.top - 50, home.right - 100, home.bottom - 50};
        // The label must follow the message's current rectangle, whatever state the first fade was
        // in.
        label.setName("second_name", message);
        for (int k = 0; k < 20 && label.isAnimating(); ++k)
            label.act();
        EXPECT_EQ(label.rect.right, message.rect.right - 12) << frames;
        EXPECT_EQ(label.rect.bottom, message.rect.top + 24) << frames;
        // The full width is reached, so an interrupted fade leaves no part-sized label.
        EXPECT_EQ(rectWidth(label.rect), rectWidth(label.windowRect)) << frames;
        // Closed so the next round opens it from scratch.
        label.close(false);
    }
}

} // namespace
