// What the stages fall back on in a scenario that brings little of its own, run headless beside
// the bundled folders: the title without its picture or with a larger one, the prologue without
// pre pictures, a game without `scenario` structures, a scene of its own size and an empty scene.
#include "e2e/RunGame.h"
#include "platform/Image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Red to the right, green downwards: a pixel tells where in the picture it is.
std::string fallbackPicture(int w, int h) {
    plat::Bitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.setPixel(x, y, 0xFF000000u | uint32_t(x * 255 / w) << 16 | uint32_t(y * 255 / h) << 8 | 0x40);
    const std::vector<uint8_t> png = plat::encodePng(b);
    return std::string(png.begin(), png.end());
}

struct FallbackRun {
    e2e::TempDir work;
    e2e::RunResult r;
    // The debug scenario "mine" beside the built bundled folders, played from its title.
    void play(const std::string& script, const std::vector<std::pair<std::string, std::string>>& files,
              const std::string& input, int frames, const std::vector<std::string>& shots) {
        work.write("data/debug_paper.txt", "mine\n");
        work.write("data/mine/script/events.dat", script);
        for (const auto& [name, bytes] : files)
            work.write("data/mine/" + name, bytes);
        // The system folder is copied: the game refuses system paths that lead out of its data folder.
        fs::create_directory_symlink(fs::path(MARCHLANDS_DATA_DIR) / "a_default", fs::path(work.path()) / "data" / "a_default");
        fs::copy(fs::path(MARCHLANDS_DATA_DIR) / "a_system", fs::path(work.path()) / "data" / "a_system",
                 fs::copy_options::recursive);
        work.write("input.txt", input);
        std::vector<std::string> args = {"--data", "data",      "--seed",   "3",
                                         "--input", "input.txt", "--frames", std::to_string(frames)};
        for (const std::string& shot : shots)
            args.insert(args.end(), {"--screenshot", shot});
        args.insert(args.end(), {"s", "1024", "768"});
        r = e2e::runGame(work.path(), args);
    }
    uint32_t pixel(const std::string& shot, int x, int y) {
        plat::Bitmap b;
        std::string error;
        EXPECT_TRUE(e2e::decodeFile(work.path() + "/" + shot, b, error)) << error;
        return b.width() > x && b.height() > y ? b.pixel(x, y) & 0xFFFFFF : 0xDEAD;
    }
    bool traced(const std::string& utf8) const { return r.err.find(utf8) != std::string::npos; }
};

// The run ended normally and no script error was shown.
void fallbackRanClean(const FallbackRun& run, const char* what) {
    EXPECT_EQ(run.r.exitCode, 0) << what << "\n" << run.r.err;
    EXPECT_FALSE(run.traced("message:")) << what << "\n" << run.r.err;
}

// The normal button, hovered first; then the prologue text closed with a click.
const std::string kFallbackToPrologue = "20 move 512 531\n30 click left 512 531\n";
const std::string kFallbackPrologueClosed = kFallbackToPrologue + "120 click left 512 384\n";

TEST(StageFallbackRun, TitleAndPrologueTakeWhatTheyFind) {
    const std::string prologue = "detail {\n prologue = はじめに;\n}\n";
    // The standard folder's title picture is never taken: the title has none.
    {
        FallbackRun run;
        run.play(prologue, {}, "", 70, {"60:title.png"});
        fallbackRanClean(run, "no title picture");
        EXPECT_EQ(run.pixel("title.png", 100, 100), 0u) << "no picture of its own";
        EXPECT_NE(run.pixel("title.png", 512, 481), 0u) << "the standard folder's buttons";
    }
    // A picture larger than the screen is kept at its size from the top-left corner.
    {
        FallbackRun run;
        run.play(prologue, {{"image/title.png", fallbackPicture(2048, 1536)}}, "", 70, {"60:title.png"});
        fallbackRanClean(run, "a larger title picture");
        const uint32_t p = run.pixel("title.png", 1000, 100);
        EXPECT_NEAR(int(p >> 16 & 0xFF), 1000 * 255 / 2048, 2) << std::hex << p;
        EXPECT_NEAR(int(p >> 8 & 0xFF), 100 * 255 / 1536, 2) << std::hex << p;
    }
    // Without pre pictures of its own the prologue shows the standard folder's; without a
    // scenario structure its text leads straight to the world map.
    {
        FallbackRun run;
        run.play(prologue + "event world {\n}\n", {}, kFallbackPrologueClosed, 200, {"100:prologue.png"});
        fallbackRanClean(run, "no pre pictures, no scenario");
        EXPECT_NE(run.pixel("prologue.png", 100, 100), 0u);
        EXPECT_TRUE(run.traced(e2e::utf8(u8"stext: はじめに\n"))) << run.r.err;
        EXPECT_FALSE(run.traced("scenario: ")) << run.r.err;
        EXPECT_TRUE(run.traced(e2e::utf8(u8"stage: 4\nstext: はじめに\nstage: 1\n"))) << run.r.err;
    }
}

TEST(StageFallbackRun, ScenesKeepTheirSizeAndAnEmptyOneReturnsAtOnce) {
    // The picture is half the scene's size: stretched to the scene, not to the screen.
    const std::string scenes = "event big {\n bcg = wide.png\n w = 1600\n h = 1000\n wait(100)\n}\n"
                               "event empty {\n bcg = nothing_here.png\n}\n";
    const struct {
        const char* name;
        const char* call;
        bool shown; // the scene stands at frame 200
    } cases[] = {
        {"a scene of its own size", "event(big)", true},
        {"a scene without picture or steps", "event(empty)", false},
    };
    for (const auto& c : cases) {
        FallbackRun run;
        run.play(scenes + "event world {\n if (seen == 0) {\n  set(seen, 1)\n  " + c.call + "\n }\n}\n",
                 {{"image/wide.png", fallbackPicture(800, 500)}}, kFallbackPrologueClosed, 320,
                 {"200:scene.png"});
        fallbackRanClean(run, c.name);
        EXPECT_TRUE(run.traced("stage: 1\nstage: 2\nstage: 1\n")) << c.name << "\n" << run.r.err;
        if (!c.shown)
            continue;
        // The top-left 1024 x 768 of 1600 x 1000: a screen-sized scene would show nearly all of it.
        const uint32_t right = run.pixel("scene.png", 1000, 100);
        const uint32_t low = run.pixel("scene.png", 100, 700);
        EXPECT_NEAR(int(right >> 16 & 0xFF), 1000 * 255 / 1600, 3) << std::hex << right;
        EXPECT_NEAR(int(low >> 8 & 0xFF), 700 * 255 / 1000, 3) << std::hex << low;
    }
}

} // namespace
