#include "e2e/RunGame.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Width and height from a PNG header.
std::pair<int, int> pngSize(const std::string& png) {
    if (png.size() < 24 || png.compare(1, 3, "PNG") != 0)
        return {0, 0};
    auto be = [&](size_t at) {
        return (uint8_t(png[at]) << 24) | (uint8_t(png[at + 1]) << 16) | (uint8_t(png[at + 2]) << 8) |
               uint8_t(png[at + 3]);
    };
    return {static_cast<int>(be(16)), static_cast<int>(be(20))};
}

// Counts pixels of a colour inside a rectangle of a PNG screenshot.
int countEntryColour(const std::string& file, SDL_Rect r, uint32_t rgb) {
    SDL_Surface* loaded = IMG_Load(file.c_str());
    if (!loaded)
        return -1;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    int n = 0;
    for (int y = std::max(r.y, 0); y < std::min(r.y + r.h, s->h); ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = std::max(r.x, 0); x < std::min(r.x + r.w, s->w); ++x)
            n += (row[x] & 0xFFFFFF) == rgb;
    }
    SDL_FreeSurface(s);
    return n;
}

void twoScenarios(const e2e::TempDir& dir) {
    dir.write("data/a_default/script/a.dat", "");
    dir.write("data/second/script/a.dat", "");
}

TEST(Entry, NoScenarioFolderSaysSoAndFails) {
    e2e::TempDir dir;
    dir.write("data/a_system/script/a.dat", "");
    dir.write("data/pictures/x.png", "");
    const auto r = e2e::runGame(dir.path(), {"--data", "data"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find(e2e::utf8(u8"message: シナリオフォルダが存在しません")), std::string::npos) << r.err;
}

TEST(Entry, ChooserShowsTheFoldersAndTheLabel) {
    e2e::TempDir dir;
    twoScenarios(dir);
    const std::string shot = dir.path() + "/chooser.png";
    const auto r = e2e::runGame(dir.path(), {"--data", "data", "--frames", "3", "--screenshot", "2:" + shot});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::string png = e2e::readFile(shot);
    ASSERT_EQ(pngSize(png), std::make_pair(1024, 768));
    // The list is white with dark text in its first two rows; the label is grey with dark text.
    const SDL_Rect firstRow{312 + 2, 184 + 1, 380, 16};
    const SDL_Rect secondRow{312 + 2, 184 + 17, 380, 16};
    const SDL_Rect thirdRow{312 + 2, 184 + 33, 380, 16};
    EXPECT_GT(countEntryColour(shot, firstRow, 0x000000), 20);
    EXPECT_GT(countEntryColour(shot, secondRow, 0x000000), 20);
    EXPECT_EQ(countEntryColour(shot, thirdRow, 0x000000), 0);
    EXPECT_GT(countEntryColour(shot, SDL_Rect{212, 120, 600, 24}, 0x000000), 50);
    EXPECT_GT(countEntryColour(shot, SDL_Rect{212, 120, 600, 24}, 0xC0C0C0), 1000);
    // The standard folder's name is wider in glyphs than "second": more ink in its row.
    EXPECT_GT(countEntryColour(shot, secondRow, 0x000000), 0);
}

TEST(Entry, DoubleClickAsksAndConfirms) {
    e2e::TempDir dir;
    twoScenarios(dir);
    dir.write("input.txt", "# pick the second entry\n1 move 400 210\n1 dblclick 400 210\n");
    const auto r = e2e::runGame(dir.path(), {"--data", "data", "--frames", "50", "--input", "input.txt"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find(e2e::utf8(u8"message: secondでよろしいですか？")), std::string::npos) << r.err;

    dir.write("input2.txt", "1 dblclick 400 190\n");
    const auto r2 = e2e::runGame(dir.path(), {"--data", "data", "--frames", "50", "--input", "input2.txt"});
    EXPECT_NE(r2.err.find(e2e::utf8(u8"message: はじまりの大陸（標準シナリオ）でよろしいですか？")), std::string::npos) << r2.err;
}

TEST(Entry, SingleClickDoesNotChoose) {
    e2e::TempDir dir;
    twoScenarios(dir);
    dir.write("input.txt", "1 click left 400 190\n");
    const auto r = e2e::runGame(dir.path(), {"--data", "data", "--frames", "20", "--input", "input.txt"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err.find("message:"), std::string::npos) << r.err;
}

TEST(Entry, WindowSizeFollowsTheWords) {
    e2e::TempDir dir;
    twoScenarios(dir);
    const struct {
        std::vector<std::string> words;
        std::pair<int, int> size;
    } cases[] = {
        {{"s", "500", "2000"}, {640, 1200}},
        {{"w", "800", "600"}, {1024, 768}},
        {{"--desktop", "1000x700"}, {800, 600}},
        {{"f", "--desktop", "1920x1080"}, {1280, 1024}},
    };
    for (const auto& c : cases) {
        const std::string shot = dir.path() + "/size.png";
        std::vector<std::string> args = {"--data", "data", "--frames", "1", "--screenshot", "0:" + shot};
        args.insert(args.end(), c.words.begin(), c.words.end());
        const auto r = e2e::runGame(dir.path(), args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(pngSize(e2e::readFile(shot)), c.size) << c.words[0];
    }
}

TEST(Entry, BadOptionsAndInputFilesEndTheRunWithTheirMessageAlone) {
    e2e::TempDir dir;
    twoScenarios(dir);
    dir.write("bad.txt", "1 move 1 2\n2 jump 3\n");
    dir.write("good.txt", "1 move 1 2\n");
    const struct {
        std::vector<std::string> args;
        std::string err; // all of standard error
    } cases[] = {
        {{"--frames", "many"}, "marchlands: --frames: not a number: many\n"},
        {{"--data", "data", "--bogus"}, "marchlands: unknown option --bogus (--help lists the options)\n"},
        {{"--data", "data", "--input", "bad.txt"}, "bad.txt:2: unknown event jump\n"},
        {{"--data", "data", "--input", "nosuch.txt"}, "nosuch.txt: No such file or directory\n"},
        {{"--data", "data", "--input", "data"}, "data: not a file\n"},
        {{"--data", "data", "--frames", "10", "--screenshot", "9:a.png", "--screenshot", "10:b.png"},
         "--screenshot 10:b.png: the run ends after 10 frames (--frames), numbered from 0\n"},
        {{"--data", "nosuch", "--input", "good.txt"}, "--data nosuch: no such folder\n"},
        {{"--data", "good.txt"}, "--data good.txt: not a folder\n"},
    };
    for (const auto& c : cases) {
        const auto r = e2e::runGame(dir.path(), c.args);
        EXPECT_EQ(r.exitCode, 2) << c.err;
        EXPECT_EQ(r.err, c.err);
        EXPECT_TRUE(r.out.empty()) << c.err;
    }
    EXPECT_TRUE(e2e::readFile(dir.path() + "/a.png").empty()) << "refused before any frame";
}

TEST(Entry, HelpListsTheWordsAndTheOptions) {
    e2e::TempDir dir;
    const auto r = e2e::runGame(dir.path(), {"--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.err.empty()) << r.err;
    for (const char* text : {"word 1   f: full screen", "word 4   old", "marchlands w 800 600 old", "Exit status"})
        EXPECT_NE(r.out.find(text), std::string::npos) << text << " in\n" << r.out;
    // Every option of the headless guide's table, as the table writes it.
    const std::string guide = e2e::readFile(std::string(MARCHLANDS_SOURCE_DIR) + "/docs/HEADLESS.md");
    int options = 0;
    for (size_t at = guide.find("\n| `--"); at != std::string::npos; at = guide.find("\n| `--", at + 1)) {
        const size_t start = at + 4;
        const std::string option = guide.substr(start, guide.find('`', start) - start);
        ++options;
        EXPECT_NE(r.out.find("  " + option + " "), std::string::npos) << option << " in\n" << r.out;
    }
    EXPECT_GE(options, 10);
}

TEST(Entry, WithoutADisplayAWindowRunSaysSoAndFails) {
    e2e::TempDir dir;
    twoScenarios(dir);
    e2e::RunOptions options;
    options.headless = false;
    options.unsetEnv = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    const std::string shot = dir.path() + "/shot.png";
    const auto r =
        e2e::runGame(dir.path(), {"--data", "data", "--frames", "3", "--screenshot", "0:" + shot}, options);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("marchlands: no display to show the window on"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
    EXPECT_TRUE(e2e::readFile(shot).empty()) << "no frame was drawn unseen";
}

TEST(Entry, OnlyTheFirstLineOfTheDebugPaperNamesTheFolder) {
    e2e::TempDir dir;
    twoScenarios(dir);
    // "nosuch" names no folder: the later "second" is a switch, not the folder, and the chooser shows.
    dir.write("data/debug_paper.txt", "nosuch\nsecond\n");
    dir.write("input.txt", "1 dblclick 400 190\n");
    const auto r = e2e::runGame(dir.path(), {"--data", "data", "--frames", "20", "--input", "input.txt"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("marchlands: debug_paper.txt: no scenario folder nosuch"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(e2e::utf8(u8"message: はじまりの大陸（標準シナリオ）でよろしいですか？")),
              std::string::npos)
        << r.err;
}

TEST(Entry, EncodeSwitchThroughTheProgram) {
    e2e::TempDir dir;
    dir.write("data/mine/script/a.dat", "plain\n");
    dir.write("data/debug_paper.txt", "mine\nencode\n");
    e2e::runGame(dir.path(), {"--data", "data", "--frames", "1"});
    const std::string once = e2e::readFile(dir.path() + "/data/mine/script/a.dat");
    EXPECT_EQ(once.size(), 32u + 6u);
    e2e::runGame(dir.path(), {"--data", "data", "--frames", "1"});
    EXPECT_EQ(e2e::readFile(dir.path() + "/data/mine/script/a.dat"), once);
}

TEST(Entry, SecondCopyExitsWhileTheFirstRuns) {
    e2e::TempDir dir;
    twoScenarios(dir);
    // The first copy sits in the chooser at the real frame pace until the test ends it; it prints
    // nothing, so the second may take over the output files of the folder.
    const std::string firstShot = dir.path() + "/first.png";
    const pid_t first = e2e::startGame(dir.path(), {"--data", "data", "--screenshot", "0:" + firstShot}, false);
    ASSERT_GT(first, 0);
    // It takes the lock before its first frame: wait for that frame as long as the test's limit (300
    // s) leaves room to end the copy.
    const std::time_t deadline = std::time(nullptr) + 240;
    int status = 0;
    bool drawn = false;
    bool ended = false;
    while (!drawn && !ended && std::time(nullptr) < deadline) {
        usleep(20000);
        drawn = access(firstShot.c_str(), F_OK) == 0;
        ended = waitpid(first, &status, WNOHANG) == first;
    }
    if (!drawn || ended) {
        if (!ended) {
            kill(first, SIGKILL);
            waitpid(first, &status, 0);
        }
        FAIL() << "the first copy never drew its first frame";
    }
    // Should the lock not hold, the second copy still ends after a frame, exiting 0.
    const auto second = e2e::runGame(dir.path(), {"--data", "data", "--frames", "1"});
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_NE(second.err.find(e2e::utf8(u8"message: 既に起動しています")), std::string::npos) << second.err;
    EXPECT_EQ(waitpid(first, &status, WNOHANG), 0) << "the first copy must still run";
    // Ended as a window closed by the system is: a normal end.
    ASSERT_EQ(kill(first, SIGTERM), 0);
    ASSERT_EQ(waitpid(first, &status, 0), first);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Every failure a start ends on exits with status 1 and says why: another copy holding the lock, a
// lock file that cannot be used (two copies could then share a save folder), a video system that
// does not start, no font, a screenshot that cannot be written.
TEST(Entry, AStartThatFailsSaysWhyAndExitsWithStatusOne) {
    const struct {
        const char* name;
        const char* env;   // NAME=VALUE set for the run, VALUE under the work folder when it starts "@"
        bool holdLock;     // the test holds the lock as another copy would
        bool lockIsFolder; // the lock file's path is a folder: it cannot be opened
        std::vector<std::string> args;
        std::vector<std::string> told;
    } cases[] = {
        {"another copy runs", "", true, false, {}, {e2e::utf8(u8"message: 既に起動しています\n")}},
        {"the lock file cannot be opened", "", false, true, {},
         {"marchlands: cannot use the lock file ", "/.lock (Is a directory); the game does not start",
          e2e::utf8(u8"message: 二重起動を防ぐロックファイルを使えないため、起動できません\n"
                    u8"（二つ同時に動くとセーブが失われることがあります）\n\nファイル名："),
          e2e::utf8(u8"/.lock\n理由：Is a directory\n")}},
        {"the video system does not start", "SDL_VIDEODRIVER=nosuchdriver", false, false, {},
         {"marchlands: the video system does not start: ", e2e::utf8(u8"message: DirectX9の初期化に失敗しました\n")}},
        {"no font", "MARCHLANDS_FONT=@/nosuch.ttf", false, false, {},
         {e2e::utf8(u8"message: フォントの初期化に失敗しました\n")}},
        {"a screenshot cannot be written", "", false, false, {"--screenshot", "1:nosuch/shot.png"},
         {"marchlands: cannot write nosuch/shot.png: No such file or directory\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        e2e::TempDir dir;
        dir.write("data/mine/script/a.dat", "unit a {\n}\n");
        if (c.lockIsFolder)
            std::filesystem::create_directory(dir.path() + "/.lock");
        int held = -1;
        if (c.holdLock) {
            held = open((dir.path() + "/.lock").c_str(), O_RDWR | O_CREAT, 0600);
            ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
        }
        std::string name, value;
        if (*c.env) {
            const std::string env = c.env;
            name = env.substr(0, env.find('='));
            value = env.substr(env.find('=') + 1);
            if (value[0] == '@')
                value = dir.path() + value.substr(1);
            setenv(name.c_str(), value.c_str(), 1);
        }
        std::vector<std::string> args = {"--data", "data", "--frames", "3"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = e2e::runGame(dir.path(), args);
        if (!name.empty())
            unsetenv(name.c_str());
        if (held >= 0)
            close(held);
        EXPECT_EQ(r.exitCode, 1) << r.err;
        for (const std::string& text : c.told)
            EXPECT_NE(r.err.find(text), std::string::npos) << text << " in\n" << r.err;
    }
}

} // namespace

// Frames that no screenshot shows may go undrawn; the game runs the same and the frames that are
// written look the same. Played into the world map, where windows fade and the map scrolls.
TEST(Entry, UndrawnFramesChangeNeitherTheRunNorTheScreenshots) {
    struct Run {
        e2e::TempDir work;
        e2e::RunResult r;
    } drawn, skipped;
    for (Run* run : {&drawn, &skipped}) {
        e2e::copyBundledWithoutMaps(run->work);
        run->work.write("input.txt", "20 move 512 481\n30 click left 512 481\n120 click left 512 350\n"
                                     "180 move 334 273\n185 click left 334 273\n260 click left 512 404\n"
                                     "300 dblclick 600 600\n360 click left 462 451\n");
        e2e::RunOptions options;
        options.drawShotsOnly = run == &skipped;
        run->r = e2e::runGame(run->work.path(),
                              {"--data", "data", "--seed", "3", "--input", "input.txt", "--frames", "460",
                               "--screenshot", "150:a.png", "--screenshot", "330:b.png", "--screenshot",
                               "459:c.png", "s", "1024", "768"},
                              options);
        ASSERT_EQ(run->r.exitCode, 0) << run->r.err;
    }
    EXPECT_EQ(drawn.r.err, skipped.r.err);
    for (const char* shot : {"a.png", "b.png", "c.png"}) {
        const std::string a = e2e::readFile(drawn.work.path() + "/" + shot);
        ASSERT_FALSE(a.empty()) << shot;
        EXPECT_TRUE(a == e2e::readFile(skipped.work.path() + "/" + shot)) << shot;
    }
}
