// Notices and questions of a new game's world event at 1024 x 768, headless, in a small scenario
// beside the bundled one (its skins, faces and sounds): the click guard, Enter, the answers written
// into the question's variable, the face notice and the game-clear notice.
#include "e2e/RunGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::string kDlgRunHero =
    "unit hero_x {\n name = ハル\n face = hero.png\n initial = on\n player = on\n}\n";

struct DialogRunCase {
    const char* name;
    std::string steps;
    std::string input;
    int frames;
    std::vector<std::string> dumped; // lines the dumped automatic save holds
    std::vector<std::string> traced; // expected on standard error, UTF-8
    std::vector<std::string> absent; // not on standard error
};

std::string runDialogScenario(const e2e::TempDir& work, const DialogRunCase& c, e2e::RunResult& r,
                              const std::vector<std::string>& extraArgs = {}) {
    return e2e::runWorldEvent(work, kDlgRunHero + "event world {\n if (done == 0) {\n  set(done, 1)\n" + c.steps +
                                        " }\n}\n",
                              c.input, c.frames, r, extraArgs);
}

std::string dlgRunVar(const std::string& name, int value) {
    return "  \"" + name + "\" = \"\", " + std::to_string(value) + "\n";
}

// The notice at (334,326)-(690,442) with "確認" at (472..552, 392..416); the question at
// (330,322)-(694,446) with "決定" at (422..502, 396..420) and "取消" at (522..602, 396..420).
const std::string kDlgRunSteps =
    "  dialog(テスト)\n  select(q,本当に？)\n  dialog(&q&)\n  set(b, 1)\n  save()\n";

TEST(DialogRun, NoticesCloseByClickAfterTheGuardOrByEnterAndQuestionsWriteTheirAnswer) {
    const std::string notice = e2e::utf8(u8"dialog: テスト [確認]\n");
    const std::string question = e2e::utf8(u8"dialog: 本当に？ [決定|取消]\n");
    const std::vector<DialogRunCase> cases = {
        {"a click in the first 25 frames is ignored",
         kDlgRunSteps,
         "10 click left 512 404\n",
         60,
         {},
         {notice},
         {question}},
        {"a later click closes the notice",
         kDlgRunSteps,
         "40 click left 512 404\n",
         80,
         {},
         {notice, question},
         {}},
        {"Enter closes it at once", kDlgRunSteps, "10 key Return\n", 40, {}, {notice, question}, {}},
        {"cancel writes 0",
         kDlgRunSteps,
         "10 key Return\n30 click left 562 408\n50 key Return\n",
         90,
         {dlgRunVar("q", 0), dlgRunVar("b", 1)},
         {question, e2e::utf8(u8"dialog: 0 [確認]\n")},
         {}},
        {"decide writes 1",
         kDlgRunSteps,
         "10 key Return\n30 click left 462 408\n50 key Return\n",
         90,
         {dlgRunVar("q", 1), dlgRunVar("b", 1)},
         {question, e2e::utf8(u8"dialog: 1 [確認]\n")},
         {}},
        {"a press on one button released on the other answers nothing",
         kDlgRunSteps,
         "10 key Return\n30 down left 462 408\n35 move 562 408\n40 up left 562 408\n60 key Return\n",
         90,
         {},
         {question},
         {"dialog: 0", "dialog: 1"}},
        // Its answer ends the script and leaves the game-clear notice of its own.
        {"the game-clear notice is answered and the script ends",
         "  exit()\n  set(c, 1)\n  save()\n",
         "10 key Return\n",
         40,
         {},
         {e2e::utf8(u8"dialog: $―完― [確認]\n"),
          e2e::utf8(u8"dialog: ゲームをクリアしました\\n右クリックすると機能ウィンドウが出ます [確認]\n")},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        e2e::TempDir work;
        e2e::RunResult r;
        const std::string dump = runDialogScenario(work, c, r);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        for (const std::string& t : c.traced)
            EXPECT_NE(r.err.find(t), std::string::npos) << t << "\n" << r.err;
        for (const std::string& t : c.absent)
            EXPECT_EQ(r.err.find(t), std::string::npos) << t << "\n" << r.err;
        for (const std::string& line : c.dumped)
            EXPECT_NE(dump.find(line), std::string::npos) << line << "\n" << dump;
        if (c.dumped.empty()) {
            EXPECT_EQ(dump.find(dlgRunVar("b", 1)), std::string::npos) << dump;
        }
    }
}

uint32_t dlgRunPixel(const plat::Bitmap& shot, int32_t x, int32_t y) {
    return shot.row(y)[x] & 0xFFFFFF;
}

// The outermost lit pixels of the row and the column through the screen centre: the window on a
// black map.
std::array<int32_t, 4> dlgRunLitBox(const plat::Bitmap& shot) {
    std::array<int32_t, 4> box = {shot.width(), shot.height(), 0, 0};
    for (int32_t x = 0; x < shot.width(); ++x)
        if (dlgRunPixel(shot, x, 404) != 0) {
            box[0] = std::min(box[0], x);
            box[2] = std::max(box[2], x + 1);
        }
    for (int32_t y = 0; y < shot.height(); ++y)
        if (dlgRunPixel(shot, 512, y) != 0) {
            box[1] = std::min(box[1], y);
            box[3] = std::max(box[3], y + 1);
        }
    return box;
}

TEST(DialogRun, WindowsAreCentredAndTheFaceNoticeShowsTheFace) {
    const DialogRunCase c = {"screens",
                             "  dialog(テスト)\n  select(q,本当に？)\n  dialog(hero_x,テスト)\n  exit()\n",
                             "20 key Return\n40 click left 462 408\n60 key Return\n",
                             90,
                             {},
                             {},
                             {}};
    e2e::TempDir work;
    e2e::RunResult r;
    // The first shot waits for the world stage's fade-in to end.
    runDialogScenario(work, c, r,
                      {"--screenshot", "18:notice.png", "--screenshot", "35:question.png", "--screenshot",
                       "55:face.png", "--screenshot", "80:exit.png"});
    EXPECT_NE(r.err.find(e2e::utf8(u8"dialog: テスト [確認]\ndialog: 本当に？ [決定|取消]\n"
                                   u8"dialog: テスト [確認]\ndialog: $―完― [確認]\n")),
              std::string::npos)
        << r.err;
    const struct {
        const char* file;
        std::array<int32_t, 4> box;
    } shots[] = {
        {"notice.png", {334, 326, 690, 442}},
        {"question.png", {330, 322, 694, 446}},
        {"face.png", {332, 291, 692, 477}},
        // Two lines: 22 pixels higher than one.
        {"exit.png", {334, 315, 690, 453}},
    };
    for (const auto& s : shots) {
        SCOPED_TRACE(s.file);
        plat::Bitmap shot;
        std::string error;
        ASSERT_TRUE(e2e::decodeFile(work.path() + "/" + s.file, shot, error)) << error;
        EXPECT_EQ(dlgRunLitBox(shot), s.box);
        if (std::string(s.file) == "notice.png") {
            // The button's raised edge: white at its top-left, dark at its bottom-right.
            EXPECT_EQ(dlgRunPixel(shot, 472, 404), 0xDFDFDFu);
            EXPECT_EQ(dlgRunPixel(shot, 480, 392), 0xDFDFDFu);
            EXPECT_EQ(dlgRunPixel(shot, 551, 404), 0u);
        }
        if (std::string(s.file) == "face.png") {
            // The face inside its etched frame differs from the plain window beside the text.
            EXPECT_NE(dlgRunPixel(shot, 404, 363), dlgRunPixel(shot, 600, 440));
        }
    }
}

} // namespace
