/*
 * Checks the scripted-input parser by feeding it small scripts and comparing the frame and kind of
 * each event it returns, or the error text it reports. A helper reduces the parsed list to strings
 * such as "10 keydown", so each case is just a script and its expected order. The cases pin down
 * when a plain key press releases, when a click brings the pointer to its point a frame early, and
 * how a bad line is reported by file and line.
 */
#include "platform/ScriptedInput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// "FRAME kind" for each event, as the window delivers them.
std::vector<std::string> scriptedOrder(const std::string& text) {
    plat::ScriptError error;
    const auto events = plat::parseScriptedInput(text, "input.txt", error);
    // A failed parse logs its message here and then falls through to an empty list, which fails
    // the caller's comparison with the script shown.
    EXPECT_TRUE(events) << error.message;
    std::vector<std::string> out;
    if (!events)
        return out;
    for (const auto& e : *events) {
        std::string kind;
        switch (e.event.type) {
        case plat::EventType::KeyDown:
            kind = "keydown";
            break;
        case plat::EventType::KeyUp:
            kind = "keyup";
            break;
        case plat::EventType::MouseDown:
            kind = "down";
            break;
        case plat::EventType::MouseUp:
            kind = "up";
            break;
        case plat::EventType::MouseMove:
            kind = "move";
            break;
        // Any event type outside the five above becomes "other", so an unexpected event still
        // appears in the compared list.
        default:
            kind = "other";
            break;
        }
        // Frame first, then kind: a mouse move in frame 10 gives "10 move".
        out.push_back(std::to_string(e.frame) + " " + kind);
    }
    return out;
}

TEST(ScriptedInput, KeyReleasesInTheNextFrameBeforeThatFramesOwnLines) {
    const struct {
        const char* text;
        std::vector<std::string> order;
    } cases[] = {
        {"10 key Escape\n", {"10 keydown", "11 keyup"}},
        {"10 key A\n10 move 1 2\n11 key B\n",
         {"10 keydown", "10 move", "11 keyup", "11 keydown", "12 keyup"}},
        {"3 keydown Return\n5 keyup Return\n", {"3 keydown", "5 keyup"}},
        // Key names with a space are written with "_".
        {"3 keydown Left_Ctrl\n4 keyup Left_Shift\n", {"3 keydown", "4 keyup"}},
        // A click's press and release stay in one frame: its pressed state outlives the release.
        {"4 click left 1 2\n", {"3 move", "4 down", "4 up"}},
    };
    // Each script is parsed on its own, and its text is printed on failure to show which case
    // broke.
    for (const auto& c : cases)
        EXPECT_EQ(scriptedOrder(c.text), c.order) << c.text;
}

// The pointer comes to a click's point a frame before the press, as a hand brings it there, unless
// it is there already, the script moves it in that frame, or a button is held.
TEST(ScriptedInput, ClicksBringThePointerToTheirPointAFrameEarly) {
    const struct {
        const char* text;
        std::vector<std::string> order;
    } cases[] = {
        {"4 click right 1 2\n", {"3 move", "4 down", "4 up"}},
        {"6 dblclick 1 2\n", {"5 move", "6 down", "6 up", "6 down", "6 up"}},
        {"0 click left 1 2\n", {"0 down", "0 up"}},
        {"2 move 1 2\n6 click left 1 2\n", {"2 move", "6 down", "6 up"}},
        {"2 click left 1 2\n6 click left 1 2\n", {"1 move", "2 down", "2 up", "6 down", "6 up"}},
        {"2 move 5 5\n3 click left 1 2\n", {"2 move", "3 down", "3 up"}},
        {"2 move 5 5\n4 click left 1 2\n", {"2 move", "3 move", "4 down", "4 up"}},
        {"2 down left 5 5\n6 click right 1 2\n", {"2 down", "6 down", "6 up"}},
        {"2 down left 5 5\n4 up left 5 5\n6 click left 1 2\n", {"2 down", "4 up", "5 move", "6 down", "6 up"}},
        {"5 key A\n6 click left 1 2\n", {"5 keydown", "5 move", "6 keyup", "6 down", "6 up"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scriptedOrder(c.text), c.order) << c.text;
    plat::ScriptError error;
    // Frame 7 leaves room for the early move, so the first event is that move rather than the
    // press.
    const auto events = plat::parseScriptedInput("7 click left 30 40\n", "input.txt", error);
    ASSERT_TRUE(events);
    // The early move lands on the click's point, 30,40 as written in the script.
    EXPECT_EQ(events->front().event.x, 30);
    EXPECT_EQ(events->front().event.y, 40);
}

TEST(ScriptedInput, MalformedLinesNameTheFileAndLine) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"1 move 1 2\n2 jump 3\n", "input.txt:2: unknown event jump"},
        {"# a comment\n\n3 key NoSuchKey\n", "input.txt:3: key wants a key name"},
        {"5 move 1 2\n4 move 1 2\n", "input.txt:2: frame numbers must not go backwards"},
    };
    for (const auto& c : cases) {
        plat::ScriptError error;
        EXPECT_FALSE(plat::parseScriptedInput(c.text, "input.txt", error)) << c.text;
        EXPECT_EQ(error.message, c.message);
    }
}

} // namespace
