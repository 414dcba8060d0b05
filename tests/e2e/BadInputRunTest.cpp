// Faults of the scenario and of the save folder met while playing: a script error ends the run with
// status 1 and leaves nothing behind (the sanitizer build checks for leaks), an automatic save that
// cannot be written is told at once, and what a killed save left is cleaned up.
#include "e2e/RunGame.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// A script error in the world event's first frame, and one after its fade-in has finished and
// waits for the stage's end.
TEST(BadInputRun, AScriptErrorEndsTheRunWithStatusOneInAnyFrame) {
    for (const char* body : {"  noSuchCommand()\n", "  wait(60)\n  noSuchCommand()\n"}) {
        e2e::TempDir work;
        e2e::RunResult r;
        e2e::runWorldEvent(work, std::string("event world {\n") + body + "}\n", "", 200, r);
        EXPECT_EQ(r.exitCode, 1) << body << r.err;
        EXPECT_NE(r.err.find(e2e::utf8(u8"message: noSuchCommand：関数名が間違ってます")), std::string::npos)
            << r.err;
    }
}

// auto.sav is a folder: the save fails, the player is told the file and the reason, the folder
// stays as it was and the game goes on to its last frame.
TEST(BadInputRun, AnAutomaticSaveThatCannotBeWrittenIsToldAtOnce) {
    e2e::TempDir work;
    work.write("data/mine/auto.sav/keep.txt", "kept");
    e2e::RunResult r;
    e2e::runWorldEvent(work, "event world {\n  save()\n}\n", "", 40, r);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find(e2e::utf8(
                  u8"message: 自動セーブに失敗しました\n\nファイル名：auto.sav\n理由：Is a directory\n")),
              std::string::npos)
        << r.err;
    EXPECT_EQ(e2e::readFile(work.path() + "/data/mine/auto.sav/keep.txt"), "kept");
}

// A save killed part way left its temporary file: gone at the next start, never read as a save;
// another file of a like name stays.
TEST(BadInputRun, TheTemporaryFileOfAKilledSaveGoesAtTheNextStart) {
    e2e::TempDir work;
    const std::string left = work.write("data/mine/auto.sav.tmpK9x2Qa", std::string(4096, 'x'));
    const std::string other = work.write("data/mine/notes.txt.tmpK9x2Qa", "mine");
    e2e::RunResult r;
    e2e::runWorldEvent(work, "event world {\n}\n", "", 10, r);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(std::filesystem::exists(left));
    EXPECT_EQ(e2e::readFile(other), "mine");
}

} // namespace
