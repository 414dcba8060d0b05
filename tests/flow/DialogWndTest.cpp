// The dialog window: its queue (countdown, display time, tags, answers, the click guard) and its
// layout with a font of fixed widths.
#include "flow/DialogWnd.h"
#include "flow/GameManager.h"
#include "engine/ui/ButtonFlashMark.h"
#include "engine/ui/FrameWndFixture.h"
#include "engine/ui/Sheet.h"
#include "flow/FixedWidthFont.h"
#include "gamedata/GameData.h"
#include "platform/Encoding.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Each case gives the text, button and face counts passed to layoutDialog and the expected client
// size and rectangles. none stands for a face or button that the case does not draw.
struct DlgLayoutCase {
    const char* name;
    std::string text;
    int32_t buttons;
    int32_t faces;
    int32_t width, height;
    Rect text_;
    bool centred;
    Rect face0, face1;
    Rect button0, button1;
};

// The values follow from the expected rectangles. Without a face, the 300-wide text has 12 on each
// side, 324 in all, and the 80-wide button sits at (324 - 80) / 2 = 122. A second text line adds
// 22 to the height and moves the button down 22. A face is 96 square at 8, and the text starts 12
// past its right edge at 116. For a question, two 80-wide buttons with a gap of 20 span 180, so
// the first starts at (332 - 180) / 2 = 76.
TEST(DialogLayout, NoticesCentreBesideTheirFacesAndQuestionsStandAlone) {
    const Rect none{};
    const std::vector<DlgLayoutCase> cases = {
        {"notice without face: at least 300 wide",
         "abc",
         1,
         0,
         324,
         84,
         {12, 12, 312, 38},
         true,
         none,
         none,
         {122, 50, 202, 74},
         none},
        {"two lines",
         "ab\ncd",
         1,
         0,
         324,
         106,
         {12, 12, 312, 60},
         true,
         none,
         none,
         {122, 72, 202, 96},
         none},
        {"one face: 200 wide and 96 high at least",
         "abc",
         1,
         1,
         328,
         154,
         {116, 20, 316, 116},
         true,
         {8, 8, 104, 104},
         none,
         {124, 120, 204, 144},
         none},
        {"two faces",
         "abc",
         1,
         2,
         432,
         154,
         {116, 20, 316, 116},
         true,
         {8, 8, 104, 104},
         {328, 8, 424, 104},
         {176, 120, 256, 144},
         none},
        {"a wide text under one face is cut at 350",
         std::string(40, 'x'),
         1,
         1,
         474,
         154,
         {116, 20, 462, 116},
         true,
         {8, 8, 104, 104},
         none,
         {197, 120, 277, 144},
         none},
        {"question: faces are not drawn",
         "abc",
         2,
         1,
         332,
         92,
         {16, 16, 316, 42},
         false,
         none,
         none,
         {76, 58, 156, 82},
         {176, 58, 256, 82}},
    };
    // All cases share one font, so the widths and heights depend only on the text and the counts.
    const FixedWidthFont font(16, 12, 10);
    TextDC dc;
    dc.font = &font;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DialogLayout l = layoutDialog(dc, c.text, c.buttons, c.faces);
        EXPECT_EQ(l.clientWidth, c.width);
        EXPECT_EQ(l.clientHeight, c.height);
        EXPECT_EQ(wndtest::box(l.textRect), wndtest::box(c.text_));
        EXPECT_EQ(l.centred, c.centred);
        // Faces are laid out only for one-button notices; a question reports none.
        EXPECT_EQ(l.faceCount, c.buttons == 1 ? c.faces : 0);
        if (l.faceCount > 0) {
            EXPECT_EQ(wndtest::box(l.faceRects[0]), wndtest::box(c.face0));
        }
        if (l.faceCount > 1) {
            EXPECT_EQ(wndtest::box(l.faceRects[1]), wndtest::box(c.face1));
        }
        // Every layout has a first button, so it is always checked; the second only for questions.
        EXPECT_EQ(wndtest::box(l.buttonRects[0]), wndtest::box(c.button0));
        if (c.buttons == 2) {
            EXPECT_EQ(wndtest::box(l.buttonRects[1]), wndtest::box(c.button1));
        }
    }
}

// DlgQueued holds the arguments of one showDialog call, with frames as the display time.
struct DlgQueued {
    std::string variable;
    std::string text;
    std::string tag;
    int32_t buttons;
    int32_t frames;
};

// DlgQueueCase holds the entries to queue, the ops to replay, and the window's expected state
// afterwards.
struct DlgQueueCase {
    const char* name;
    std::vector<DlgQueued> entries;
    // "act N", "click B", "press B", "release B", "confirm", "take TAG" ("take" alone: empty tag).
    std::vector<std::string> ops;
    bool open;
    size_t queued;
    std::string shown; // the front text while open
    int32_t answer;
    std::string tag;
    int32_t variable; // kNoneValue: the variable does not exist
    bool busy;
    bool flashed = false; // the button flash mark is on show at the end
};

class DialogQueueTest : public wndtest::WndFixture {
  protected:
    // v is erased so that a value left by another test cannot satisfy a variable check.
    void SetUp() override {
        WndFixture::SetUp();
        w.setup();
        w.reset(&game, &player);
        gameManager.gameData.eraseVariable("v");
    }
    void TearDown() override {
        gameManager.gameData.eraseVariable("v");
        w.close(false);
        WndFixture::TearDown();
    }
    // The point lies 8 pixels inside the button's top-left corner, in screen terms: the layout's
    // rectangle plus the window's origin and its content view's offset.
    Point buttonPoint(int32_t b) const {
        const Rect& r = w.shownLayout.buttonRects[b];
        return Point{w.rect.left + w.contentViewRect.left + r.left + 8,
                     w.rect.top + w.contentViewRect.top + r.top + 8};
    }
    // Verbs other than those tested below, such as "wait", do nothing here; the test loop handles
    // "wait" itself.
    void run(const std::vector<std::string>& ops) {
        for (const std::string& op : ops) {
            std::istringstream in(op);
            std::string verb, arg;
            in >> verb >> arg;
            // Each act is one frame of the window.
            if (verb == "act") {
                for (int32_t k = std::stoi(arg); k > 0; --k)
                    w.act();
            } else if (verb == "click") {
                const Point p = buttonPoint(std::stoi(arg));
                w.onPress(true, p.x, p.y);
                w.onRelease(p.x, p.y);
            } else if (verb == "press") {
                const Point p = buttonPoint(std::stoi(arg));
                w.onPress(true, p.x, p.y);
            } else if (verb == "release") {
                const Point p = buttonPoint(std::stoi(arg));
                w.onRelease(p.x, p.y);
            } else if (verb == "hover") {
                const Point p = buttonPoint(std::stoi(arg));
                w.onHover(p.x, p.y);
            } else if (verb == "confirm") {
                w.confirmNotice();
            } else if (verb == "take") {
                w.takeDialogAnswer(arg);
            }
        }
    }

    DialogWnd w;
};

// The cases trace frames. A 3-frame notice opens on the first act, is still open after act 3 and
// closes on act 4. A guarded 250-frame notice ignores a click 24 acts after it was queued but
// takes one 26 acts after it. A question writes 1 for the first button and 0 for the second to its
// variable, while answer becomes 1 or 2.
TEST_F(DialogQueueTest, EntriesShowOneAtATimeAndAnswersReachTheirAskers) {
    const DlgQueued notice{"", "n", "", 1, 3};
    const DlgQueued second{"", "second", "", 1, 3};
    const DlgQueued question{"v", "q", "v", 2, 50};
    const DlgQueued guarded{"", "g", "", 1, 250};
    const std::vector<DlgQueueCase> cases = {
        {"queued: shown at the next frame", {notice}, {}, false, 1, "", 0, "", kNoneValue, true},
        {"countdown 0 shows it", {notice}, {"act 1"}, true, 1, "n", 0, "", kNoneValue, true},
        {"a notice stays its display time", {notice}, {"act 3"}, true, 1, "n", 0, "", kNoneValue, true},
        {"and then closes by itself", {notice}, {"act 4"}, false, 0, "", 0, "", kNoneValue, false},
        {"display time 0 closes one frame after opening",
         {{"", "z", "", 1, 0}},
         {"act 2"},
         false,
         0,
         "",
         0,
         "",
         kNoneValue,
         false},
        {"an untagged notice with a variable leaves it when its time runs out",
         {{"v", "n", "", 1, 2}},
         {"act 3"},
         false,
         0,
         "",
         0,
         "",
         kNoneValue,
         false},
        {"a click on the notice sets its variable to 1",
         {{"v", "n", "", 1, 50}},
         {"act 1", "click 0"},
         false,
         0,
         "",
         1,
         "",
         1,
         false},
        {"a tagged notice that times out answers 1 and holds the queue",
         {{"", "t", "t", 1, 2}, second},
         {"act 3", "act 10"},
         false,
         1,
         "",
         1,
         "t",
         kNoneValue,
         true},
        {"once its answer is taken the next shows two frames later",
         {{"", "t", "t", 1, 2}, second},
         {"act 3", "take", "act 1"},
         false,
         1,
         "",
         1,
         "",
         kNoneValue,
         true},
        {"... and is shown",
         {{"", "t", "t", 1, 2}, second},
         {"act 3", "take", "act 2"},
         true,
         1,
         "second",
         0,
         "",
         kNoneValue,
         true},
        {"two entries: the second two frames after the first closes",
         {notice, second},
         {"act 4", "act 1"},
         false,
         1,
         "",
         0,
         "",
         kNoneValue,
         true},
        {"... then it shows",
         {notice, second},
         {"act 4", "act 2"},
         true,
         1,
         "second",
         0,
         "",
         kNoneValue,
         true},
        {"decide writes 1 and keeps the tag",
         {question},
         {"act 1", "click 0"},
         false,
         0,
         "",
         1,
         "v",
         1,
         true},
        {"cancel writes 0", {question}, {"act 1", "click 1"}, false, 0, "", 2, "v", 0, true},
        {"a question does not close by time",
         {question},
         {"act 200"},
         true,
         1,
         "q",
         0,
         "v",
         kNoneValue,
         true},
        {"an untaken tag holds every later entry",
         {question, second},
         {"act 1", "click 0", "act 50"},
         false,
         1,
         "",
         1,
         "v",
         1,
         true},
        {"a wrong tag is not taken",
         {question, second},
         {"act 1", "click 0", "take other", "act 50"},
         false,
         1,
         "",
         1,
         "v",
         1,
         true},
        {"the right tag is",
         {question, second},
         {"act 1", "click 0", "take v", "act 2"},
         true,
         1,
         "second",
         0,
         "",
         1,
         true},
        {"a long notice ignores clicks in its first 25 frames",
         {guarded},
         {"act 1", "click 0", "act 23", "click 0"},
         true,
         1,
         "g",
         0,
         "",
         kNoneValue,
         true},
        {"and takes them from then on",
         {guarded},
         {"act 26", "click 0"},
         false,
         0,
         "",
         1,
         "",
         kNoneValue,
         false},
        {"a long question is not guarded",
         {{"v", "q", "v", 2, 250}},
         {"act 1", "click 1"},
         false,
         0,
         "",
         2,
         "v",
         0,
         true},
        {"confirm skips the guard", {guarded}, {"act 1", "confirm"}, false, 0, "", 1, "", kNoneValue, false},
        {"confirm leaves a question alone",
         {question},
         {"act 1", "confirm"},
         true,
         1,
         "q",
         0,
         "v",
         kNoneValue,
         true},
        {"a press released on the other button answers nothing",
         {question},
         {"act 1", "press 0", "release 1"},
         true,
         1,
         "q",
         0,
         "v",
         kNoneValue,
         true},
        {"the next press after it answers",
         {question},
         {"act 1", "press 0", "release 1", "click 1"},
         false,
         0,
         "",
         2,
         "v",
         0,
         true},
        {"the pointer resting on the button flashes it again on the next entry",
         {notice, second},
         {"act 1", "hover 0", "act 4", "act 2", "hover 0"},
         true,
         1,
         "second",
         0,
         "",
         kNoneValue,
         true,
         true},
        {"a message wait holds the window",
         {notice},
         {"wait", "act 5"},
         false,
         1,
         "",
         0,
         "",
         kNoneValue,
         true},
    };
    // Each case closes and resets the window and erases v, so no queue, answer or variable carries
    // over.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        w.close(false);
        w.reset(&game, &player);
        gameManager.gameData.eraseVariable("v");
        for (const DlgQueued& e : c.entries)
            w.showDialog(e.variable, e.text, e.tag, e.buttons, e.frames, "", "");
        // Queuing alone makes the task modal, before any frame has run.
        EXPECT_TRUE(task.isModal());
        // Only a case whose first op is "wait" sets the event's message wait, and it is cleared
        // after the ops so later cases do not inherit it.
        const bool wait = !c.ops.empty() && c.ops.front() == "wait";
        gameManager.gameEvent.messageWait = wait;
        run(c.ops);
        gameManager.gameEvent.messageWait = false;
        EXPECT_EQ(w.isOpen(true), c.open);
        EXPECT_EQ(w.queue.size(), c.queued);
        // The front text is only compared while an entry is shown.
        if (c.open && !w.queue.empty()) {
            EXPECT_EQ(w.queue.front().text, c.shown);
        }
        EXPECT_EQ(w.answer, c.answer);
        EXPECT_EQ(w.currentTag, c.tag);
        const bool exists = gameManager.gameData.variableExists("v");
        // A missing v is mapped to kNoneValue so that one column covers both existence and value.
        EXPECT_EQ(exists ? gameManager.gameData.getVariable("v").value : kNoneValue, c.variable);
        EXPECT_EQ(w.isBusy(), c.busy);
        // Checks whether the button flash mark is in view at the end of the case.
        EXPECT_EQ(inView(&buttonFlashMark), c.flashed);
    }
}

// After one act the notice is centred. When the free margin is odd, for example a 325-wide window
// on a 640-wide screen, left plus right is 640 - 1 = 639.
TEST_F(DialogQueueTest, AnOpenEntryIsCentredAndTakenAnswersAreReportedOnce) {
    w.showDialog("", "n", "", 1, 50, "", "");
    w.act();
    EXPECT_EQ(w.rect.left + w.rect.right, screenWidth - (screenWidth - rectWidth(w.rect)) % 2);
    EXPECT_EQ(w.rect.top + w.rect.bottom, screenHeight - (screenHeight - rectHeight(w.rect)) % 2);
    EXPECT_EQ(player.openWindows.front(), &w);
    // Layer 20 is the value the shown notice is expected to report.
    EXPECT_EQ(w.layer, 20);
    w.close(false);
    w.reset(&game, &player);
    w.showDialog("v", "q", "v", 2, 50, "", "");
    w.act();
    const Point p = buttonPoint(0);
    // A press with false is ignored, the first true press captures, a second press while captured
    // is handled, the first release is handled and answers, and a second release is ignored.
    EXPECT_EQ(w.onPress(false, p.x, p.y), kMouseIgnored);
    EXPECT_EQ(w.onPress(true, p.x, p.y), kMouseCapture);
    EXPECT_EQ(w.onPress(true, p.x, p.y), kMouseHandled);
    EXPECT_EQ(w.onRelease(p.x, p.y), kMouseHandled);
    EXPECT_EQ(w.onRelease(p.x, p.y), kMouseIgnored);
    EXPECT_TRUE(w.hasPendingAnswer());
    EXPECT_EQ(w.lastDialogAnswer(), 1);
    // The wrong tag takes nothing, the right tag takes the answer once, and a second take fails.
    EXPECT_FALSE(w.takeDialogAnswer("w"));
    EXPECT_TRUE(w.takeDialogAnswer("v"));
    EXPECT_FALSE(w.takeDialogAnswer("v"));
    // The value stays for the asker to read.
    EXPECT_EQ(w.lastDialogAnswer(), 1);
    EXPECT_FALSE(w.isBusy());
}

// Each case pairs a call on the player with the single DialogEntry it is expected to queue.
struct DlgOperationCase {
    const char* name;
    std::function<void(Player&)> call;
    DialogEntry queued;
};

class DialogOperationTest : public wndtest::WndFixture {
  protected:
    // dlg_n is set to 7 for the cases whose text names it.
    void SetUp() override {
        WndFixture::SetUp();
        dialogWnd.reset(&game, &player);
        gameManager.gameData.setVariableInt("dlg_n", 7, true);
    }
    // The global window must not keep this fixture's game window.
    void TearDown() override {
        gameManager.gameData.eraseVariable("dlg_n");
        // Closing and then resetting with nulls keeps the global window from pointing at this
        // fixture's game and player.
        dialogWnd.close(false);
        dialogWnd.reset(nullptr, nullptr);
        WndFixture::TearDown();
    }
};

// showDialog expands &dlg_n& to 7 when it queues, and a button count of 5 is stored as 2.
// showConfirmDialog keeps &dlg_n& as written, fills both faces with placeholders and gives three
// empty power names. When no sound is given, each caller has its own default: decide11, decide12
// or error1.
TEST_F(DialogOperationTest, EachOperationQueuesItsEntry) {
    const std::vector<DlgOperationCase> cases = {
        {"a notice, its names expanded at once, the default sound",
         [](Player& p) { p.showDialog("n=&dlg_n&", "", 1, 30, nullptr); },
         {"", 1, "n=7", 30, "decide11", "", "", "", {}}},
        {"a tagged question with its sound",
         [](Player& p) { p.showDialog("q", "title", 2, 50, "decide3"); },
         {"title", 2, "q", 50, "decide3", "", "", "", {}}},
        {"button counts are one or two",
         [](Player& p) { p.showDialog("q", "", 5, 50, ""); },
         {"", 2, "q", 50, "", "", "", "", {}}},
        {"a face notice",
         [](Player& p) { p.showFaceDialog("f", "", 1, "hero", 40, "decide2"); },
         {"", 1, "f", 40, "decide2", "", "hero", "", {}}},
        {"an error notice", [](Player& p) { p.showError("e"); }, {"", 1, "e", 50, "error1", "", "", "", {}}},
        {"the select question: the name is tag and variable",
         [](Player& p) { p.showQuestion("ans", "s"); },
         {"ans", 2, "s", 50, "decide11", "ans", "", "", {}}},
        {"a pact of powers without masters: the text as given, two placeholder faces",
         [](Player&) { dialogWnd.showConfirmDialog(nullptr, "&dlg_n&", nullptr, nullptr, 31); },
         {"", 1, "&dlg_n&", 31, "decide12", "", "________", "________", {"", "", ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Resetting empties the queue, so each case sees exactly its own entry.
        dialogWnd.reset(&game, &player);
        c.call(player);
        ASSERT_EQ(dialogWnd.queue.size(), 1u);
        const DialogEntry& e = dialogWnd.queue.front();
        EXPECT_EQ(e.tag, c.queued.tag);
        EXPECT_EQ(e.buttons, c.queued.buttons);
        EXPECT_EQ(e.text, c.queued.text);
        EXPECT_EQ(e.frames, c.queued.frames);
        EXPECT_EQ(e.sound, c.queued.sound);
        EXPECT_EQ(e.variable, c.queued.variable);
        EXPECT_EQ(e.firstFace, c.queued.firstFace);
        EXPECT_EQ(e.secondFace, c.queued.secondFace);
        EXPECT_EQ(e.powers, c.queued.powers);
        // A countdown of 0 means the entry is shown on the next frame.
        EXPECT_EQ(dialogWnd.countdown, 0);
        EXPECT_TRUE(isDialogBusy());
        // Later changes to the named value leave the queued text alone.
        gameManager.gameData.setVariableInt("dlg_n", 8, true);
        EXPECT_EQ(e.text, c.queued.text);
        gameManager.gameData.setVariableInt("dlg_n", 7, true);
    }
    // After reset with an empty queue, the dialog no longer counts as busy.
    dialogWnd.reset(&game, &player);
    EXPECT_FALSE(isDialogBusy());
}

} // namespace
