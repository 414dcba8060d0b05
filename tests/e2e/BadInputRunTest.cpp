// Faults met while playing: a script error ends the run with status 1 and leaves nothing behind
// (the sanitizer build checks for leaks).
#include "e2e/RunGame.h"

#include <gtest/gtest.h>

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

} // namespace
