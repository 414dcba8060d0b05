// Choices (option i centred at (512, 262 + 40 i)) and a speaker's picture in a new game's world event at 1024
// x 768, headless, in a small scenario beside the bundled one. The event saves after each step, so the dump
// shows the answers.
#include "e2e/RunGame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The played person, who speaks with a 200 x 300 picture.
const std::string kChoiceRunHero =
    "unit hero_x {\n name = ハル\n help = 旅人\n face = hero.png\n picture = tall.bmp\n"
    " initial = on\n player = on\n}\n";

// A 24-bit bottom-up BMP of one grey colour (no black, so nothing of it is transparent).
std::string choiceRunBmp(int32_t w, int32_t h) {
    // Each BMP row is padded to a multiple of four bytes: a width of 200 gives 600 bytes as they
    // are, while 201 would give (603 + 3) / 4 * 4 = 604.
    const int32_t stride = (w * 3 + 3) / 4 * 4;
    // The 54 bytes are the 14-byte file header plus the 40-byte info header, so the 200 x 300
    // picture takes 54 + 600 * 300 = 180054 bytes.
    const uint32_t size = 54 + uint32_t(stride) * h;
    std::string b(size, '\0');
    // Writes v little-endian, lowest byte first, as BMP headers store their numbers.
    auto put32 = [&b](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    // The bytes not set stay zero, so compression is none and the padding at each row's end stays
    // zero.
    b[0] = 'B';
    b[1] = 'M';
    put32(2, size);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(w));
    // A positive height makes the rows bottom-up.
    put32(22, static_cast<uint32_t>(h));
    b[26] = 1;
    b[28] = 24;
    // Only the w * 3 colour bytes of a row are filled, each with 0x80, so every pixel is the same
    // mid grey.
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w * 3; ++x)
            b[54 + size_t(y) * stride + x] = static_cast<char>(0x80);
    return b;
}

// One headless run: the scenario script it builds, the input it plays, and what the dump and
// standard error must and must not show.
struct ChoiceRunCase {
    const char* name;
    std::string head;  // script before the event: context settings
    std::string steps; // the event's body, run once
    std::string input;
    int frames;
    std::string shot;                 // "" or "N:file.png"
    std::vector<std::string> dumped;  // lines the dumped save must hold
    std::vector<std::string> missing; // lines it must not hold
    std::string trace;                // expected on standard error, UTF-8
};

// Writes the 200 x 300 picture the hero's unit names, then wraps the steps in a world event
// guarded by "done", so they run only on the event's first pass; returns the dumped save.
std::string runChoiceScenario(const e2e::TempDir& work, const ChoiceRunCase& c, e2e::RunResult& r) {
    work.write("data/mine/picture/tall.bmp", choiceRunBmp(200, 300));
    std::vector<std::string> extra;
    // With no shot, no screenshot argument is passed at all.
    if (!c.shot.empty())
        extra = {"--screenshot", c.shot};
    return e2e::runWorldEvent(work,
                              c.head + kChoiceRunHero + "event world {\n if (done == 0) {\n" + "  set(done, 1)\n" +
                                  c.steps + " }\n}\n",
                              c.input, c.frames, r, extra);
}

// A variable's dump line: its name, an empty text and its number, e.g. choiceRunVar("c", 2) gives
// "c" = "", 2.
std::string choiceRunVar(const std::string& name, int value) {
    return "  \"" + name + "\" = \"\", " + std::to_string(value) + "\n";
}

// Option i sits at y = 262 + 40 i: y 342 is option 2, 262 is option 0, and 282 lies between
// options 0 and 1. A click that chooses nothing leaves the script waiting, so "a" is never set.
TEST(ChoiceRun, AClickOnAnOptionWritesItsIndexAndTheScriptGoesOn) {
    const std::string steps = "  choice(c, 赤, 緑, 青)\n  set(a, 1)\n  save()\n";
    const std::string trace = e2e::utf8(u8"choice: 赤 / 緑 / 青\n");
    const std::vector<ChoiceRunCase> cases = {
        {"the third option",
         "",
         steps,
         "60 click left 512 342\n",
         120,
         "",
         {choiceRunVar("c", 2), choiceRunVar("a", 1)},
         {},
         trace},
        {"the first option",
         "",
         steps,
         "60 click left 512 262\n",
         120,
         "",
         {choiceRunVar("c", 0), choiceRunVar("a", 1)},
         {},
         trace},
        {"pressed on one, released on another",
         "",
         steps,
         "60 down left 512 262\n62 move 512 302\n64 up left 512 302\n",
         120,
         "",
         {},
         {choiceRunVar("a", 1)},
         trace},
        {"a click between options",
         "",
         steps,
         "60 click left 512 282\n",
         120,
         "",
         {},
         {choiceRunVar("a", 1)},
         trace},
        {"a name in an option shows its value",
         "",
         "  set(n, 7)\n  choice(c, 数&n&, 他)\n  set(a, 1)\n  save()\n",
         "60 click left 512 262\n",
         120,
         "",
         {choiceRunVar("c", 0), choiceRunVar("a", 1)},
         {},
         e2e::utf8(u8"choice: 数7 / 他\n")},
    };
    // Each case gets a fresh directory, so no save from an earlier case is seen.
    for (const auto& c : cases) {
        e2e::TempDir work;
        e2e::RunResult r;
        const std::string dump = runChoiceScenario(work, c, r);
        EXPECT_EQ(r.exitCode, 0) << c.name << "\n" << r.err;
        EXPECT_NE(r.err.find(c.trace), std::string::npos) << c.name << "\n" << r.err;
        for (const std::string& line : c.dumped)
            EXPECT_NE(dump.find(line), std::string::npos) << c.name << ": " << line << "\n" << dump;
        for (const std::string& line : c.missing)
            EXPECT_EQ(dump.find(line), std::string::npos) << c.name << ": " << line << "\n" << dump;
    }
}

// Lit means any non-black colour, with the top (alpha) byte ignored.
bool choiceRunLit(const plat::Bitmap& shot, int32_t x, int32_t y) {
    return (shot.row(y)[x] & 0xFFFFFF) != 0;
}

struct ChoiceRunEdge {
    int32_t x, y;
    bool lit;
};

struct ChoiceRunShotCase {
    const char* name;
    ChoiceRunCase run;
    std::vector<ChoiceRunEdge> edges;
};

// Each edge pairs a lit pixel just inside with an unlit one just outside, which pins a border
// exactly: the left edge is 296 and the right edge is exclusive at 728. The picture's corners
// follow from its size: 928 - 200 = 728 and 536 - 300 = 236, and on the bottom floor 768 - 300 =
// 468.
TEST(ChoiceRun, TheChoiceIsCentredAndTheSpeakersPictureStandsOnTheMessageWindow) {
    const std::vector<ChoiceRunShotCase> cases = {
        // Skin 3 frames it; the whole window is centred.
        {"the choice window: (296,218)-(728,550)",
         {"choice", "", "  choice(c, 赤, 緑, 青)\n  save()\n", "", 60, "50:shot.png", {}, {}, ""},
         {{296, 300, true},
          {295, 300, false},
          {727, 300, true},
          {728, 300, false},
          {400, 218, true},
          {400, 217, false},
          {400, 549, true},
          {400, 550, false}}},
        {"the picture's bottom-right corner at the message window's top-right: (728,236)-(928,536)",
         {"talk", "", "  talk(hero_x, こんにちは)\n  save()\n", "", 100, "90:shot.png", {}, {}, ""},
         {{728, 300, true},
          {727, 300, false},
          {927, 300, true},
          {928, 300, false},
          {800, 236, true},
          {800, 235, false}}},
        {"picture_floor bottom: (728,468)-(928,768)",
         {"talk on the floor",
          "context {\n picture_floor = bottom\n}\n",
          "  talk(hero_x, こんにちは)\n  save()\n",
          "",
          100,
          "90:shot.png",
          {},
          {},
          ""},
         {{728, 500, true}, {727, 500, false}, {800, 468, true}, {800, 467, false}}},
    };
    for (const auto& c : cases) {
        e2e::TempDir work;
        e2e::RunResult r;
        runChoiceScenario(work, c.run, r);
        EXPECT_EQ(r.exitCode, 0) << c.name << "\n" << r.err;
        plat::Bitmap shot;
        std::string error;
        ASSERT_TRUE(e2e::decodeFile(work.path() + "/shot.png", shot, error)) << c.name << ": " << error;
        for (const auto& e : c.edges)
            EXPECT_EQ(choiceRunLit(shot, e.x, e.y), e.lit) << c.name << " at " << e.x << "," << e.y;
    }
}

// The click at frame 60 ends the first talk, and the shot is taken four frames later, at 64.
TEST(ChoiceRun, TwoTalksOfOnePersonKeepThePictureOpen) {
    const ChoiceRunCase c = {"two talks",
                             "",
                             "  talk(hero_x, 一)\n  talk(hero_x, 二)\n  save()\n",
                             "60 click left 500 650\n",
                             100,
                             "64:shot.png",
                             {},
                             {},
                             e2e::utf8(u8"msg: 一\nname: ハル\nmsg: 二\n")};
    e2e::TempDir work;
    e2e::RunResult r;
    runChoiceScenario(work, c, r);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find(c.trace), std::string::npos) << r.err;
    plat::Bitmap shot;
    std::string error;
    ASSERT_TRUE(e2e::decodeFile(work.path() + "/shot.png", shot, error)) << error;
    // A re-opened picture would still be zooming in from its centre a few frames later.
    EXPECT_TRUE(choiceRunLit(shot, 728, 236));
    EXPECT_FALSE(choiceRunLit(shot, 727, 236));
}

} // namespace
