// The game state's own services: construction, the notice log, the script clear and the teardown.
#include "flow/GameEvent.h"
#include "scriptlang/ScriptTokenizer.h"

#include <gtest/gtest.h>

namespace {

// A default-built state starts with mode and stage at 0 and holds kNoneValue in waitCounter,
// meaning no wait is pending; with no script frame pushed, isBusy reports false.
TEST(GameEventState, StartsOnTheTitleWithNoWaitRunning) {
    const GameEvent event;
    EXPECT_EQ(event.gameMode, 0);
    EXPECT_EQ(event.stage, 0);
    EXPECT_EQ(event.waitCounter, kNoneValue);
    EXPECT_FALSE(event.isBusy());
}

TEST(GameEventState, EachNoticeAddsFourEntries) {
    GameEvent event;
    // Each call appends its four arguments in order, with the number turned into text; empty
    // strings are kept as entries, so the log always grows in groups of four.
    event.logNotice("a", -5, "decide2", "");
    event.logNotice("b", 25, "", "face");
    EXPECT_EQ(event.noticeLog, (std::vector<std::string>{"a", "-5", "decide2", "", "b", "25", "", "face"}));
}

TEST(GameEventState, ClearScriptForgetsScriptsAndVariablesButNotTheWait) {
    GameEvent event;
    event.pushFrame(ScriptElements{}, 1, ScriptFrame::kBlock);
    event.setStringVar("v", {"x"});
    event.worldMusicFlag = true;
    event.waitCounter = 7;
    // teardown runs first to show that it keeps the pushed frame and the variable. Only
    // clearScript then drops the frames, the variables and the music flag, and the wait counter of
    // 7 survives both calls.
    event.teardown();
    EXPECT_TRUE(event.isBusy()) << "a stage's end leaves the scripts running";
    EXPECT_EQ(event.stringVarValue("@v"), "x");
    event.clearScript();
    EXPECT_FALSE(event.isBusy());
    EXPECT_TRUE(event.stringVarList("v").empty());
    EXPECT_FALSE(event.worldMusicFlag);
    EXPECT_EQ(event.waitCounter, 7);
}

} // namespace
