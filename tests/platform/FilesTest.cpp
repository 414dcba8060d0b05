#include "e2e/RunGame.h"
#include "platform/Files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

TEST(Files, ReadsAreBoundedAndNeverBlockOnSpecialFiles) {
    e2e::TempDir dir;
    const std::string file = dir.write("a.bin", "0123456789");
    EXPECT_EQ(plat::readWholeFile(file, 10)->size(), 10u);
    plat::FileError error;
    EXPECT_FALSE(plat::readWholeFile(file, 9, &error));
    EXPECT_NE(error.message.find("a.bin"), std::string::npos);
    EXPECT_EQ(plat::readFilePrefix(file, 4)->size(), 4u);
    EXPECT_FALSE(plat::readWholeFile(dir.path(), 100)); // a folder
    EXPECT_FALSE(plat::readWholeFile(dir.path() + "/missing", 100));
    const std::string fifo = dir.path() + "/pipe";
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
    EXPECT_EQ(plat::listDirectory(dir.path()).size(), 2u);
}

} // namespace
