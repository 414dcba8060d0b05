// The bundled war in the hard mode, where the computer powers deal their troops without zones,
// places every person where the planner of an earlier build placed them: the spots' members after
// many turns of two seeds are those recorded then (tests/data/dealing/).
#include "e2e/RunGame.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// Each spot's record line and its members line, from the dump's spots section.
std::string spotMembers(const std::string& dump) {
    const size_t begin = dump.find("\n[spots]");
    if (begin == std::string::npos)
        return std::string();
    const size_t end = dump.find("\n[", begin + 1);
    std::istringstream lines(dump.substr(begin + 1, end == std::string::npos ? std::string::npos : end - begin));
    std::string kept;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("  members = ", 0) == 0 || (!line.empty() && line[0] != ' ' && line[0] != '['))
            kept += line + "\n";
    }
    return kept;
}

TEST(DealingRun, TheBundledHardWarPlacesTroopsAsRecorded) {
    for (const int seed : {3, 4}) {
        const std::string name = "bundled_hard_seed" + std::to_string(seed) + ".txt";
        std::ifstream file(std::string(MARCHLANDS_SOURCE_DIR) + "/tests/data/dealing/" + name);
        std::stringstream recorded;
        recorded << file.rdbuf();
        e2e::TempDir work;
        e2e::RunResult r;
        const std::string dump = e2e::runBundledWatch(work, seed, 12000, r, 2);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        ASSERT_NE(dump.find("\n  gameMode = 2\n"), std::string::npos) << dump;
        const std::string members = "turn " + std::to_string(e2e::dumpNumber(dump, "[turn]", "turn")) + "\n" +
                                    spotMembers(dump);
        ASSERT_NE(members.find("members = "), std::string::npos) << dump;
        EXPECT_EQ(members, recorded.str()) << name;
    }
}

} // namespace
