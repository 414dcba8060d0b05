// The files a fuzz target leaves in the folder it ran in (crash-*, leak-*, timeout-*) are kept out
// of the repository: git ignores them at the root and none is committed.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace {

struct RootGitRun {
    int status = -1;
    std::string output;
};

RootGitRun rootGit(const std::string& args) {
    RootGitRun run;
    const std::string command = "git -C '" + std::string(MARCHLANDS_SOURCE_DIR) + "' " + args + " 2>/dev/null";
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

bool rootIsARepository() {
    return rootGit("rev-parse --is-inside-work-tree").output == "true\n";
}

TEST(RepositoryRoot, FuzzerFindingsAtTheRootAreIgnored) {
    if (!rootIsARepository())
        GTEST_SKIP() << "the source folder is no git work tree";
    for (const char* name : {"crash-716924fde4846f9f5ca23764aeaf4fabe426cce0", "leak-0a1b2c", "timeout-ffee01"}) {
        const RootGitRun run = rootGit(std::string("check-ignore -q --no-index ") + name);
        EXPECT_EQ(run.status, 0) << name << " is not ignored";
    }
    // Only the root's: a fixture of that name elsewhere stays visible to git.
    EXPECT_EQ(rootGit("check-ignore -q --no-index tests/data/crash-seed").status, 1);
}

TEST(RepositoryRoot, NoFuzzerFindingIsCommitted) {
    if (!rootIsARepository())
        GTEST_SKIP() << "the source folder is no git work tree";
    const RootGitRun run = rootGit("ls-files -- ':(top,glob)crash-*' ':(top,glob)leak-*' ':(top,glob)timeout-*'");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "");
}

} // namespace
