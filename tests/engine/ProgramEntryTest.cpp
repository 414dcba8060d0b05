/*
 * Tests the program's start-up steps: splitting the command line into words, reading leading
 * numbers, and choosing the screen size and mode. It also covers finding scenario folders, reading
 * the debug paper that picks a folder and sets switches, and scrambling plain scripts under the
 * encode switch. The last checks are the exit status when no window can be made and the text given
 * for a failed run. The EntryFolders fixture points the data root at a temporary folder and clears
 * the folder, debug and music globals before and after each test; several tests call SetUp again
 * to reset them between cases.
 */
#include "engine/ProgramEntry.h"
#include "base/DataPath.h"
#include "base/Globals.h"
#include "e2e/RunGame.h"
#include "engine/GameRun.h"
#include "platform/Session.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <stdexcept>

namespace {

TEST(CommandLine, SplitsAtSpacesAndResetsTheFirstFour) {
    CommandWords w;
    // Words 3 and 4 are preset to show which entries a split resets.
    w[3] = "old";
    w[4] = "kept";
    splitCommandLine("", w);
    // An empty line yields the defaults w, 800 and 600, with word 3 emptied.
    EXPECT_EQ(w[0], "w");
    EXPECT_EQ(w[1], "800");
    EXPECT_EQ(w[2], "600");
    EXPECT_EQ(w[3], "");
    EXPECT_EQ(w[4], "kept"); // only the first four are reset
    // Runs of spaces, leading ones too, are skipped rather than giving empty words.
    splitCommandLine("  s   500 2000 old", w);
    EXPECT_EQ(w[0], "s");
    EXPECT_EQ(w[1], "500");
    EXPECT_EQ(w[2], "2000");
    EXPECT_EQ(w[3], "old");
    splitCommandLine("1 2 3 4 5 6 7 8 9 10 11 12", w);
    // At least ten words are kept.
    EXPECT_EQ(w[9], "10");
    splitCommandLine("a\tb", w); // only the space separates
    EXPECT_EQ(w[0], "a\tb");
}

TEST(CommandLine, LeadingNumbers) {
    const struct {
        const char* text;
        int32_t value;
    } cases[] = {{"800", 800}, {"  42px", 42}, {"-7", -7}, {"+9", 9}, {"abc", 0}, {"", 0},
                 {"99999999999", INT32_MAX}, {"-99999999999", INT32_MIN}};
    // Leading spaces are skipped and a sign is taken, then digits are read up to the first other
    // character. Text with no digits gives 0, and values past the 32-bit range saturate to its
    // limits.
    for (const auto& c : cases)
        EXPECT_EQ(leadingNumber(c.text), c.value) << c.text;
}

TEST(CommandLine, ScreenSizeRules) {
    const struct {
        const char* line;
        int32_t deskW, deskH;
        int32_t w, h;
        bool windowed;
    } cases[] = {
        {"", 1920, 1080, 1024, 768, true},
        {"w 640 480", 1280, 960, 1024, 768, true},
        {"s 500 2000", 1920, 1080, 640, 1200, true},
        {"s 3000 100", 1920, 1080, 1600, 480, true},
        {"f", 1920, 1080, 1280, 1024, false},
        {"f", 1024, 768, 1024, 768, false},
        {"", 1024, 768, 960, 720, true},
        {"w 700 500", 800, 600, 700, 500, true},
        {"w x y", 800, 600, 640, 480, true},
    };
    // Each case pairs a command line and a desktop size with the expected screen. "f" chooses full
    // screen, and the non-numeric sizes in "w x y" give 640 × 480 on an 800 × 600 desktop.
    for (const auto& c : cases) {
        CommandWords w;
        splitCommandLine(c.line, w);
        const ScreenChoice s = chooseScreen(w, c.deskW, c.deskH);
        EXPECT_EQ(s.width, c.w) << c.line << " on " << c.deskW;
        EXPECT_EQ(s.height, c.h) << c.line << " on " << c.deskW;
        EXPECT_EQ(s.windowed, c.windowed) << c.line;
    }
    CommandWords w;
    splitCommandLine("w 800 600 old", w);
    // A fourth word "old" turns on the compatibility choice.
    EXPECT_TRUE(chooseScreen(w, 800, 600).compatibility);
}

class EntryFolders : public ::testing::Test {
protected:
    // Each global the debug paper can set is reset here, and again in TearDown, so every case
    // starts from the same state.
    void SetUp() override {
        savedRoot_ = dataRoot;
        dataRoot = dir_.path();
        scenarioFolder.clear();
        scenarioFolderHost.clear();
        debugMode = false;
        musicOff = false;
        debugSwitches.clear();
    }
    void TearDown() override {
        dataRoot = savedRoot_;
        scenarioFolder.clear();
        scenarioFolderHost.clear();
        debugMode = false;
        musicOff = false;
        debugSwitches.clear();
    }
    e2e::TempDir dir_;
    std::string savedRoot_;
};

TEST_F(EntryFolders, ListsOnlyScenarioFoldersInByteOrder) {
    dir_.write("zeta/script/a.dat", "");
    dir_.write("a_default/script/a.dat", "");
    dir_.write("Beta/script2/a.dat", "");
    dir_.write("a_system/script/a.dat", "");
    dir_.write("empty/picture/x.png", "");
    dir_.write("file.txt", "");
    // Folders holding script or script2 are listed, while a_system, a folder with only pictures
    // and a plain file are left out. Byte order puts the capital B before lower-case names.
    const auto list = findScenarioFolders();
    std::vector<std::string> names;
    for (const auto& e : list)
        names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Beta", "a_default", "zeta"}));
}

TEST_F(EntryFolders, DebugPaperChoosesFolderAndSwitches) {
    dir_.write("other/script/a.dat", "");
    // The first line names a folder, and carriage returns before line feeds are dropped. musicoff
    // sets its own flag, and the other lines become switches.
    dir_.write("debug_paper.txt", "other\r\nmusicoff\nx\nlogging\nlast-without-line-feed");
    readDebugPaper();
    EXPECT_TRUE(debugMode);
    // A chosen folder turns on debug mode and is stored with a trailing slash.
    EXPECT_EQ(scenarioFolder, "other/");
    EXPECT_TRUE(musicOff);
    // A line needs two characters before its line feed; the unterminated last line is ignored.
    EXPECT_EQ(debugSwitches, (std::set<std::string>{"logging"}));
}

TEST_F(EntryFolders, DebugPaperIgnoresFolderLinesThatAreNoPlainFolder) {
    dir_.write("other/script/a.dat", "");
    // Parent steps, absolute paths, missing folders and backslash paths are refused, and a lone
    // line without a line feed is not read at all.
    for (const char* paper : {"../other\n", "/tmp\n", "nothere\n", "other\\..\\other\n", "other"}) {
        SetUp();
        dir_.write("debug_paper.txt", paper);
        readDebugPaper();
        EXPECT_FALSE(debugMode) << paper;
        EXPECT_EQ(scenarioFolder, "") << paper;
    }
}

TEST_F(EntryFolders, OnlyTheFirstConsideredLineOfTheDebugPaperNamesTheFolder) {
    dir_.write("other/script/a.dat", "");
    const struct {
        const char* paper;
        const char* folder;
        bool debug;
        bool musicOff;
        std::set<std::string> switches;
    } cases[] = {
        // A first line that names no folder chooses nothing; the lines after it stay switches.
        {"nosuch\nmusicoff\n", "", false, true, {}},
        {"nosuch\nother\n", "", false, false, {"other"}},
        {"other\nmusicoff\nnosuch\n", "other/", true, true, {"nosuch"}},
        // A line of one character is not considered: the next one is the first.
        {"x\nother\nmusicoff\n", "other/", true, true, {}},
    };
    // Folder naming is tried once, on the first line of two or more characters. Later lines, even
    // a folder name, become switches, and musicoff is never added to the switch set.
    for (const auto& c : cases) {
        SetUp();
        dir_.write("debug_paper.txt", c.paper);
        readDebugPaper();
        EXPECT_EQ(scenarioFolder, c.folder) << c.paper;
        EXPECT_EQ(debugMode, c.debug) << c.paper;
        EXPECT_EQ(musicOff, c.musicOff) << c.paper;
        EXPECT_EQ(debugSwitches, c.switches) << c.paper;
    }
}

TEST_F(EntryFolders, EncodeScramblesPlainScriptsOnce) {
    dir_.write("other/script/a.dat", "unit hero { name = x }\n");
    dir_.write("other/script/b.DAT", "context { }\n");
    dir_.write("other/script/c.txt", "left alone");
    // A file that already starts with the four-byte mark that encoding writes counts as scrambled.
    const std::string signedFile = std::string("\x01\x02\x03\x04", 4) + std::string(40, 'k');
    dir_.write("other/script/d.dat", signedFile);
    // The encode switch scrambles the chosen folder's scripts while the paper is read.
    dir_.write("debug_paper.txt", "other\nencode\n");
    readDebugPaper();
    auto a = e2e::readFile(dir_.path() + "/other/script/a.dat");
    // Scrambling adds 32 bytes to the 23-byte text, and the result begins with the mark;
    // unscramble restores the text.
    ASSERT_EQ(a.size(), 32u + 23u);
    EXPECT_EQ(a.substr(0, 4), "\x01\x02\x03\x04");
    std::vector<uint8_t> bytes(a.begin(), a.end());
    unscramble(bytes);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "unit hero { name = x }\n");
    // The .DAT extension matches regardless of case, while the .txt file and the already marked
    // file stay as they were.
    EXPECT_EQ(e2e::readFile(dir_.path() + "/other/script/b.DAT").size(), 32u + 12u);
    EXPECT_EQ(e2e::readFile(dir_.path() + "/other/script/c.txt"), "left alone");
    EXPECT_EQ(e2e::readFile(dir_.path() + "/other/script/d.dat"), signedFile);
    // A second run leaves every file as it is.
    const std::string before = e2e::readFile(dir_.path() + "/other/script/a.dat");
    // SetUp clears the folder choice, so reading the paper again chooses and encodes the same
    // folder anew.
    SetUp();
    readDebugPaper();
    EXPECT_EQ(e2e::readFile(dir_.path() + "/other/script/a.dat"), before);
}

TEST_F(EntryFolders, EncodePrefersScript2) {
    dir_.write("other/script/a.dat", "plain one\n");
    dir_.write("other/script2/a.dat", "plain two\n");
    dir_.write("debug_paper.txt", "other\nencode\n");
    readDebugPaper();
    // When script2 exists only it is scrambled: 10 bytes plus 32 gives 42, and script keeps its
    // plain text.
    EXPECT_EQ(e2e::readFile(dir_.path() + "/other/script/a.dat"), "plain one\n");
    EXPECT_EQ(e2e::readFile(dir_.path() + "/other/script2/a.dat").size(), 42u);
}

// A window that cannot be made ends the start with status 1 and its message. Here the window
// cannot take its scripted input (a file gone since the options were checked), which ends its making
// as a refused window or renderer would.
TEST_F(EntryFolders, AWindowThatCannotBeMadeEndsTheStartWithStatusOne) {
    dir_.write("mine/script/a.dat", "unit a {\n}\n");
    // The session is saved so that the headless setting with a missing input file can be undone
    // afterwards.
    const plat::SessionOptions saved = plat::session();
    plat::SessionOptions headless;
    headless.headless = true;
    headless.inputFile = dir_.path() + "/gone.txt";
    plat::setSession(headless);
    const char* lock = std::getenv("MARCHLANDS_LOCK");
    const std::string savedLock = lock ? lock : "";
    // The lock path is moved into the temporary folder, then restored or removed right after the
    // call, before any check runs.
    setenv("MARCHLANDS_LOCK", (dir_.path() + "/.lock").c_str(), 1);
    // Standard error is captured because the failure message is written there.
    testing::internal::CaptureStderr();
    const int32_t result = programMain("");
    const std::string told = testing::internal::GetCapturedStderr();
    if (lock)
        setenv("MARCHLANDS_LOCK", savedLock.c_str(), 1);
    else
        unsetenv("MARCHLANDS_LOCK");
    plat::setSession(saved);
    EXPECT_EQ(result, 1);
    EXPECT_NE(told.find(e2e::utf8(u8"message: ウィンドウの初期化に失敗しました\n")), std::string::npos) << told;
    // No window remains after the failed start.
    EXPECT_EQ(mainWindow(), nullptr);
}

} // namespace

namespace {

// A start or a run that ran out of memory says so in words; any other failure keeps its own text.
TEST(GameRunFailure, MemoryThatCannotBeHadIsToldInWords) {
    // A bad_alloc maps to the fixed out-of-memory text, while other exceptions give their what()
    // text unchanged.
    EXPECT_EQ(failureText(std::bad_alloc()), kOutOfMemoryText);
    EXPECT_EQ(failureText(std::runtime_error("フォントがありません")), "フォントがありません");
}

} // namespace
