/*
 * Checks the plat file helpers against real files in a temporary folder: reads capped by a byte
 * limit, writes that replace a file whole or not at all, and the system's reason text in a failed
 * write's error. It also checks that leftover temporaries of interrupted writes are removed by
 * exact name.
 */
#include "e2e/RunGame.h"
#include "platform/Files.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <sys/stat.h>

namespace {

TEST(Files, ReadsAreBoundedAndNeverBlockOnSpecialFiles) {
    e2e::TempDir dir;
    const std::string file = dir.write("a.bin", "0123456789");
    // The file holds 10 bytes, so a limit of 10 passes and a limit of 9 fails, with the file's
    // name in the message.
    EXPECT_EQ(plat::readWholeFile(file, 10)->size(), 10u);
    plat::FileError error;
    EXPECT_FALSE(plat::readWholeFile(file, 9, &error));
    EXPECT_NE(error.message.find("a.bin"), std::string::npos);
    // A prefix read stops at the limit instead of failing on a longer file.
    EXPECT_EQ(plat::readFilePrefix(file, 4)->size(), 4u);
    EXPECT_FALSE(plat::readWholeFile(dir.path(), 100)); // a folder
    EXPECT_FALSE(plat::readWholeFile(dir.path() + "/missing", 100));
    const std::string fifo = dir.path() + "/pipe";
    // A reading open of a named pipe normally waits for a writer, so this case would hang if
    // special files were not refused.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(plat::readWholeFile(fifo, 100)); // returns at once, no writer needed
}

TEST(Files, AtomicWriteReplacesWholeOrLeavesTheOldFile) {
    e2e::TempDir dir;
    const std::string file = dir.write("save.sav", "old contents");
    ASSERT_TRUE(plat::writeFileAtomic(file, "new", 3));
    EXPECT_EQ(e2e::readFile(file), "new");
    EXPECT_FALSE(plat::writeFileAtomic(dir.path() + "/no/such/folder/x.sav", "x", 1));
    // A target that cannot be replaced (a folder) keeps what it had, and no temporary is left.
    dir.write("taken/inside.txt", "kept");
    EXPECT_FALSE(plat::writeFileAtomic(dir.path() + "/taken", "x", 1));
    EXPECT_EQ(e2e::readFile(dir.path() + "/taken/inside.txt"), "kept");
    // Only save.sav and the folder taken remain, so the failed writes left no temporary behind.
    EXPECT_EQ(plat::listDirectory(dir.path()).size(), 2u);
}

// The reason is the system's own, alone and after the path.
TEST(Files, AFailedWriteGivesItsReason) {
    e2e::TempDir dir;
    dir.write("taken/inside.txt", "kept");
    dir.write("plain", "a file");
    struct Case {
        std::string path;
        std::string reason;
    };
    const Case cases[] = {
        {dir.path() + "/taken", "Is a directory"},
        {dir.path() + "/plain/under.sav", "Not a directory"},
        {dir.path() + "/no/such/x.sav", "No such file or directory"},
    };
    for (const Case& c : cases) {
        plat::FileError error;
        EXPECT_FALSE(plat::writeFileAtomic(c.path, "x", 1, &error));
        EXPECT_EQ(error.reason, c.reason) << c.path;
        // The message is the path, a colon and a space, then the reason.
        EXPECT_EQ(error.message, c.path + ": " + c.reason);
    }
}

// What a write cut off by a kill leaves is removed by name: only the temporary files of that target,
// or of the targets with that ending.
TEST(Files, LeftoversOfCutOffWritesAreRemovedByName) {
    e2e::TempDir dir;
    const std::vector<std::string> all = {
        "auto.sav",           "auto.sav.tmpAb12Cd", "auto.sav.tmp12345",   "save1.sav.tmpQQQQQQ",
        "notes.txt.tmpAAAAAA", "save1.sav",         "auto.sav.tmpAb12C-", ".sav.tmpAAAAAA",
    };
    for (const std::string& name : all)
        dir.write(name, "x");
    dir.write("save2.sav.tmpBBBBBB/inside", "a folder stays");
    const auto names = [&] {
        std::vector<std::string> out;
        for (const plat::DirEntry& e : plat::listDirectory(dir.path()))
            out.push_back(e.name);
        return out;
    };
    // Only auto.sav.tmpAb12Cd goes: its tail after .tmp is six letters or digits. A five-character
    // tail, a tail with a dash, and other targets' temporaries all stay.
    plat::removeWriteLeftovers(dir.path() + "/auto.sav");
    // The expected names are sorted, so this also checks listDirectory's order.
    EXPECT_EQ(names(), (std::vector<std::string>{".sav.tmpAAAAAA", "auto.sav", "auto.sav.tmp12345",
                                                 "auto.sav.tmpAb12C-", "notes.txt.tmpAAAAAA", "save1.sav",
                                                 "save1.sav.tmpQQQQQQ", "save2.sav.tmpBBBBBB"}));
    // The ending form removes save1.sav.tmpQQQQQQ but keeps .sav.tmpAAAAAA, which has nothing
    // before the ending, and the folder named like a temporary.
    plat::removeWriteLeftoversIn(dir.path(), ".sav");
    EXPECT_EQ(names(), (std::vector<std::string>{".sav.tmpAAAAAA", "auto.sav", "auto.sav.tmp12345",
                                                 "auto.sav.tmpAb12C-", "notes.txt.tmpAAAAAA", "save1.sav",
                                                 "save2.sav.tmpBBBBBB"}));
}

} // namespace
