// The files a fuzz target leaves in the folder it ran in (crash-*, leak-*, timeout-*) are kept out
// of the repository: git ignores them at the root and none is committed.
#include "e2e/RunGame.h"

#include <gtest/gtest.h>

#include <string>

namespace {

e2e::RunResult rootGit(const std::string& args) {
    return e2e::runShell("git -C '" + std::string(MARCHLANDS_SOURCE_DIR) + "' " + args + " 2>/dev/null");
}

bool rootIsARepository() {
    return rootGit("rev-parse --is-inside-work-tree").out == "true\n";
}

TEST(RepositoryRoot, FuzzerFindingsAtTheRootAreIgnored) {
    if (!rootIsARepository())
        GTEST_SKIP() << "the source folder is no git work tree";
    for (const char* name : {"crash-716924fde4846f9f5ca23764aeaf4fabe426cce0", "leak-0a1b2c", "timeout-ffee01"}) {
        const e2e::RunResult run = rootGit(std::string("check-ignore -q --no-index ") + name);
        EXPECT_EQ(run.exitCode, 0) << name << " is not ignored";
    }
    // Only the root's: a fixture of that name elsewhere stays visible to git.
    EXPECT_EQ(rootGit("check-ignore -q --no-index tests/data/crash-seed").exitCode, 1);
}

TEST(RepositoryRoot, NoFuzzerFindingIsCommitted) {
    if (!rootIsARepository())
        GTEST_SKIP() << "the source folder is no git work tree";
    const e2e::RunResult run = rootGit("ls-files -- ':(top,glob)crash-*' ':(top,glob)leak-*' ':(top,glob)timeout-*'");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "");
}

} // namespace
