// The whole run headless: start-up with the loading screen, the stage loop until the window
// closes, and the ends that a failed load and Escape make.
#include "e2e/RunGame.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A screenshot's pixels as 0xRRGGBB, row by row; empty when it cannot be read.
struct Shot {
    // Row-major, width * height entries; all three stay at their defaults when the picture could
    // not be read.
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    // Coordinates must lie inside width x height; nothing here checks them, so an empty Shot must
    // not be read.
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    // Pixels that are not black inside the rectangle.
    int lit(int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += at(x, y) != 0;
        return n;
    }
};

Shot readShot(const std::string& file) {
    Shot shot;
    SDL_Surface* loaded = IMG_Load(file.c_str());
    if (!loaded)
        return shot;
    // Converting to ARGB8888 gives every pixel one 32-bit word whatever format the file had, with
    // alpha in the top byte.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    // The loaded surface is freed whether or not the conversion worked; only s is used from here
    // on.
    SDL_FreeSurface(loaded);
    if (!s)
        return shot;
    shot.width = s->w;
    shot.height = s->h;
    for (int y = 0; y < s->h; ++y) {
        // Rows are stepped by pitch rather than width * 4, because pitch can include padding at
        // the end of each row.
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x)
            shot.pixels.push_back(row[x] & 0xFFFFFF);
    }
    SDL_FreeSurface(s);
    return shot;
}

// Every run over the bundled scenario gets the same data folder and seed 5, so two identical calls
// should behave identically.
std::vector<std::string> bundled(std::vector<std::string> more) {
    std::vector<std::string> args = {"--data", MARCHLANDS_DATA_DIR, "--seed", "5"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

TEST(GameRun, TheBundledScenarioShowsTheLoadingScreenThenRunsItsFrames) {
    e2e::TempDir work;
    const std::string at = work.path() + "/";
    const auto r = e2e::runGame(
        work.path(), bundled({"--frames", "200", "--screenshot", "0:" + at + "load.png", "--screenshot",
                              "1:" + at + "first.png", "--screenshot", "199:" + at + "last.png"}));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err.find("message:"), std::string::npos) << r.err;

    // The 400 x 300 loading picture pixel for pixel in the middle of a 1024 x 768 screen.
    const Shot load = readShot(at + "load.png");
    ASSERT_EQ(load.width, 1024);
    ASSERT_EQ(load.height, 768);
    // 312 = (1024 - 400) / 2 and 234 = (768 - 300) / 2: the picture is centred, and the count
    // equals its area only if every one of its pixels is non-black.
    EXPECT_EQ(load.lit(312, 234, 712, 534), 400 * 300);
    EXPECT_EQ(load.lit(0, 0, 1024, 768), 400 * 300) << "black around it";

    // Then the stage loop's black screen, and the title's picture, stretched over the screen.
    const Shot first = readShot(at + "first.png");
    ASSERT_EQ(first.width, 1024);
    EXPECT_EQ(first.lit(0, 0, 1024, 768), 0);
    const Shot last = readShot(at + "last.png");
    ASSERT_EQ(last.width, 1024);
    // More than 1024 * 768 * 9 / 10 = 707,788 lit pixels: the title picture fills almost the whole
    // screen.
    EXPECT_GT(last.lit(0, 0, 1024, 768), 1024 * 768 * 9 / 10);
}

TEST(GameRun, RunsRepeatExactly) {
    e2e::TempDir work;
    const std::string at = work.path() + "/";
    const auto first = e2e::runGame(work.path(), bundled({"--frames", "30", "--screenshot", "0:" + at + "a.png"}));
    const auto second = e2e::runGame(work.path(), bundled({"--frames", "30", "--screenshot", "0:" + at + "b.png"}));
    EXPECT_EQ(first.exitCode, 0);
    EXPECT_EQ(second.exitCode, 0);
    // Same folder, seed and frame count: the traces must match byte for byte, and so must the PNG
    // files of frame 0.
    EXPECT_EQ(first.err, second.err);
    const std::string a = e2e::readFile(at + "a.png");
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, e2e::readFile(at + "b.png"));
}

TEST(GameRun, EscapeAndTheCloseBoxEndTheRun) {
    const struct {
        const char* input;
    } cases[] = {{"10 keydown Escape\n"}, {"10 key Escape\n"}, {"10 quit\n"}};
    for (const auto& c : cases) {
        e2e::TempDir work;
        const std::string at = work.path() + "/";
        work.write("input.txt", c.input);
        const auto r = e2e::runGame(work.path(), bundled({"--frames", "500", "--input", "input.txt", "--screenshot",
                                                          "9:" + at + "before.png", "--screenshot",
                                                          "30:" + at + "after.png"}));
        EXPECT_EQ(r.exitCode, 0) << c.input << r.err;
        EXPECT_FALSE(e2e::readFile(at + "before.png").empty()) << c.input;
        // The shot at frame 9 is written but the one at frame 30 is not, so each input ended the
        // run between them, still with exit code 0.
        EXPECT_TRUE(e2e::readFile(at + "after.png").empty()) << c.input;
    }
}

TEST(GameRun, AScenarioThatFailsToLoadSaysSoAndEnds) {
    e2e::TempDir work;
    const std::string at = work.path() + "/";
    // The second "unit knight" defines the same name again; this must fail the load with exit code
    // 1.
    work.write("data/mine/script/a.dat", "unit knight {\n name = a\n}\nunit knight {\n}\n");
    const auto r = e2e::runGame(work.path(), {"--data", "data", "--frames", "100", "--screenshot",
                                              "1:" + at + "later.png"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find(e2e::utf8(u8"message: スクリプトテキストに構文エラーがあります")), std::string::npos)
        << r.err;
    // The first and last "message:" are the same position, and the check above ensures there is
    // one, so exactly one box was shown.
    EXPECT_EQ(r.err.find("message:"), r.err.rfind("message:")) << "one box only: " << r.err;
    EXPECT_TRUE(e2e::readFile(at + "later.png").empty()) << "no stage ran";
}

TEST(GameRun, PicturesAndAtlasesThatFailToDecodeAreNamedWithTheReason) {
    e2e::TempDir work;
    work.write("data/mine/script/a.dat", "unit knight {\n name = a\n}\n");
    work.write("data/a_system/load.png", "not a picture at all");
    // A PNG signature and header, then the file ends.
    work.write("data/mine/image/wnd0.png",
               std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10\x08\x06\0\0\0", 29));
    // Five bytes, fewer than the 12-byte header the trace line names.
    work.write("data/mine/image/imagedata.dat", "short");
    work.write("data/mine/image/image.dat", "BM and nothing more");
    const auto r = e2e::runGame(work.path(), {"--data", "data", "--frames", "3"});
    // Every faulty file is reported, yet the run still ends with exit code 0.
    EXPECT_EQ(r.exitCode, 0) << r.err;
    for (const char* line :
         {"marchlands: data/a_system/load.png: not a PNG, JPEG, BMP or TGA picture\n",
          "marchlands: data/mine/image/wnd0.png: damaged PNG picture: ",
          "marchlands: data/mine/image/imagedata.dat: atlas table shorter than its 12-byte header\n",
          "marchlands: data/mine/image/image.dat: not a BMP picture\n"})
        EXPECT_NE(r.err.find(line), std::string::npos) << line << " in\n" << r.err;
    // Pictures that are not there at all are the scenario's choice: nothing is said of them.
    EXPECT_EQ(r.err.find("wnd1.png"), std::string::npos) << r.err;
}

TEST(GameRun, WithoutALoadingPictureTheStartUpGoesOnOverBlack) {
    e2e::TempDir work;
    const std::string at = work.path() + "/";
    work.write("data/mine/script/a.dat", "unit knight {\n name = a\n}\n");
    const auto r = e2e::runGame(work.path(), {"--data", "data", "--frames", "5", "--screenshot", "0:" + at + "load.png",
                                              "--screenshot", "4:" + at + "stage.png"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err.find("message:"), std::string::npos) << r.err;
    // With no data/a_system/load.png written, frame 0 is entirely black, yet the stage is still
    // running by frame 4.
    EXPECT_EQ(readShot(at + "load.png").lit(0, 0, 1024, 768), 0);
    EXPECT_EQ(readShot(at + "stage.png").width, 1024);
}

} // namespace
