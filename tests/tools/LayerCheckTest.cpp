// The include check over src/ run against the project's own layer order and against orders the
// tree breaks: it must pass on the first and name file, line and layer on the others.
#include "e2e/RunGame.h"

#include <gtest/gtest.h>

#include <string>

namespace {

e2e::RunResult runLayerCheck(const std::string& orderFile) {
    return e2e::runShell("bash '" + std::string(MARCHLANDS_SOURCE_DIR) + "/tools/check_layers.sh' '" + orderFile +
                         "' 2>&1");
}

TEST(LayerCheck, TheProjectsOrderHoldsForEveryInclude) {
    const e2e::RunResult run = runLayerCheck(std::string(MARCHLANDS_SOURCE_DIR) + "/tools/layers.txt");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(run.out, "");
}

TEST(LayerCheck, OrdersTheTreeBreaksFailNamingWhatBreaksThem) {
    struct Case {
        const char* name;
        const char* order;
        int status;
        const char* told; // a piece of the message
    };
    const Case cases[] = {
        // Upside down: every include of a lower folder now reaches up.
        {"reversed", "flow\nbattle\nworldui\nworld\nengine\ngamedata\nscriptlang\nbase\nplatform\n", 1,
         "of the higher layer platform"},
        // The script language put above the game data it is included by.
        {"scriptlang high", "platform\nbase\ngamedata engine world worldui battle flow\nscriptlang\n", 1,
         "includes scriptlang/"},
        {"a folder left out", "platform\nbase\nscriptlang\ngamedata\nengine world battle flow\n", 1,
         "in no layer"},
        {"a folder named twice", "platform\nplatform\n", 2, "named twice"},
    };
    e2e::TempDir work;
    for (const Case& c : cases) {
        const e2e::RunResult run = runLayerCheck(work.write("order.txt", c.order));
        EXPECT_EQ(run.exitCode, c.status) << c.name << "\n" << run.out;
        EXPECT_NE(run.out.find(c.told), std::string::npos) << c.name << "\n" << run.out;
        if (c.status == 1) { // each fault names the file and line: "src/folder/File.ext:LINE: ..."
            EXPECT_NE(run.out.find(".h:"), std::string::npos) << c.name << "\n" << run.out;
        }
    }
}

// Two layers' libraries built here: the lower one calls a function of the higher and reads a global
// the higher defines. The call is refused, the global is not; the other way up both pass.
TEST(LinkLayerCheck, ACallIntoAHigherLayersLibraryIsRefusedAGlobalIsNot) {
    e2e::TempDir work;
    const std::string dir = work.path();
    work.write("low.cpp", "extern int highCounter;\nint highValue();\n"
                          "int lowValue() { return highValue() + highCounter; }\n");
    work.write("high.cpp", "int highCounter = 2;\nint highValue() { return 1; }\n");
    const e2e::RunResult built =
        e2e::runShell("cd '" + dir + "' && c++ -c low.cpp high.cpp && ar rcs libmarchlands_low.a low.o && "
                   "ar rcs libmarchlands_top_a.a high.o 2>&1");
    ASSERT_EQ(built.exitCode, 0) << built.out;
    const std::string check = "bash '" + std::string(MARCHLANDS_SOURCE_DIR) + "/tools/check_link_layers.sh' '" + dir + "' '";

    const e2e::RunResult upward = e2e::runShell(check + work.write("up.txt", "low\ntop/a\n") + "' 2>&1");
    EXPECT_EQ(upward.exitCode, 1) << upward.out;
    EXPECT_NE(upward.out.find("libmarchlands_low.a calls highValue(), defined above it in libmarchlands_top_a.a"),
              std::string::npos)
        << upward.out;
    EXPECT_EQ(upward.out.find("highCounter"), std::string::npos) << upward.out;

    const e2e::RunResult downward = e2e::runShell(check + work.write("down.txt", "top/a\nlow\n") + "' 2>&1");
    EXPECT_EQ(downward.exitCode, 0) << downward.out;
    EXPECT_EQ(downward.out, "");

    const e2e::RunResult missing = e2e::runShell(check + work.write("missing.txt", "low\nabsent\n") + "' 2>&1");
    EXPECT_EQ(missing.exitCode, 2) << missing.out;
    EXPECT_NE(missing.out.find("libmarchlands_absent.a: no such library"), std::string::npos) << missing.out;
}

} // namespace
