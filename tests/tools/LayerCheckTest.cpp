// The include check over src/ run against the project's own layer order and against orders the
// tree breaks: it must pass on the first and name file, line and layer on the others.
#include "e2e/RunGame.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace {

struct LayerCheckRun {
    int status = -1;
    std::string output;
};

LayerCheckRun runCommand(const std::string& command) {
    LayerCheckRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.output.append(buffer, n);
    const int raw = pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

LayerCheckRun runLayerCheck(const std::string& orderFile) {
    return runCommand("bash '" + std::string(MARCHLANDS_SOURCE_DIR) + "/tools/check_layers.sh' '" + orderFile +
                      "' 2>&1");
}

TEST(LayerCheck, TheProjectsOrderHoldsForEveryInclude) {
    const LayerCheckRun run = runLayerCheck(std::string(MARCHLANDS_SOURCE_DIR) + "/tools/layers.txt");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "");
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
        const LayerCheckRun run = runLayerCheck(work.write("order.txt", c.order));
        EXPECT_EQ(run.status, c.status) << c.name << "\n" << run.output;
        EXPECT_NE(run.output.find(c.told), std::string::npos) << c.name << "\n" << run.output;
        if (c.status == 1) { // each fault names the file and line: "src/folder/File.ext:LINE: ..."
            EXPECT_NE(run.output.find(".h:"), std::string::npos) << c.name << "\n" << run.output;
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
    const LayerCheckRun built =
        runCommand("cd '" + dir + "' && c++ -c low.cpp high.cpp && ar rcs libmarchlands_low.a low.o && "
                   "ar rcs libmarchlands_top_a.a high.o 2>&1");
    ASSERT_EQ(built.status, 0) << built.output;
    const std::string check = "bash '" + std::string(MARCHLANDS_SOURCE_DIR) + "/tools/check_link_layers.sh' '" + dir + "' '";

    const LayerCheckRun upward = runCommand(check + work.write("up.txt", "low\ntop/a\n") + "' 2>&1");
    EXPECT_EQ(upward.status, 1) << upward.output;
    EXPECT_NE(upward.output.find("libmarchlands_low.a calls highValue(), defined above it in libmarchlands_top_a.a"),
              std::string::npos)
        << upward.output;
    EXPECT_EQ(upward.output.find("highCounter"), std::string::npos) << upward.output;

    const LayerCheckRun downward = runCommand(check + work.write("down.txt", "top/a\nlow\n") + "' 2>&1");
    EXPECT_EQ(downward.status, 0) << downward.output;
    EXPECT_EQ(downward.output, "");

    const LayerCheckRun missing = runCommand(check + work.write("missing.txt", "low\nabsent\n") + "' 2>&1");
    EXPECT_EQ(missing.status, 2) << missing.output;
    EXPECT_NE(missing.output.find("libmarchlands_absent.a: no such library"), std::string::npos) << missing.output;
}

} // namespace
