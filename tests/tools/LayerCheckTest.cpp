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

LayerCheckRun runLayerCheck(const std::string& orderFile) {
    const std::string command =
        "bash '" + std::string(MARCHLANDS_SOURCE_DIR) + "/tools/check_layers.sh' '" + orderFile + "' 2>&1";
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
        {"reversed", "flow\nbattle\nworldui\nworld\nengine\ngamedata\nscriptlang\nengine/base\nplatform\n", 1,
         "of the higher layer platform"},
        // The script language put above the game data it is included by.
        {"scriptlang high", "platform\nengine/base\ngamedata engine world worldui battle flow\nscriptlang\n", 1,
         "includes scriptlang/"},
        {"a folder left out", "platform\nengine/base\nscriptlang\ngamedata\nengine world battle flow\n", 1,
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

} // namespace
