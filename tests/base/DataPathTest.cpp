#include "base/DataPath.h"
#include "base/Globals.h"
#include "e2e/RunGame.h"
#include "platform/Sys.h"

#include <gtest/gtest.h>

namespace {

TEST(Envelope, FixedVectorFromSeedOne) {
    // The generator's first draws from seed 1 are 41, 18467, 6334, 26500, 19169 ...
    plat::srand15(1);
    const auto out = scrambled("AB");
    ASSERT_EQ(out.size(), 34u);
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 9),
              (std::vector<uint8_t>{1, 2, 3, 4, 8, 71, 29, 98, 73}));
    // Content starts at file offset 32, whose key index is 32 mod 28 = 4.
    EXPECT_EQ(out[32], uint8_t('A' + 73));
    EXPECT_EQ(out[33], uint8_t('B' + out[4 + 5]));
    for (size_t i = 4; i < 32; ++i) {
        EXPECT_GE(out[i], 8);
        EXPECT_LE(out[i], 119);
    }
}

TEST(Envelope, RoundTripsAnyContentAndPrefixes) {
    plat::srand15(7);
    std::string content;
    for (int i = 0; i < 3000; ++i)
        content += static_cast<char>(i * 37 + 11);
    auto a = scrambled(content);
    auto b = scrambled(content);
    EXPECT_NE(a, b);
    // A prefix holding the header unscrambles to the matching prefix of the content.
    std::vector<uint8_t> prefix(a.begin(), a.begin() + 1024);
    unscramble(prefix);
    EXPECT_EQ(std::string(prefix.begin(), prefix.end()), content.substr(0, 992));
    unscramble(a);
    unscramble(b);
    EXPECT_EQ(std::string(a.begin(), a.end()), content);
    EXPECT_EQ(std::string(b.begin(), b.end()), content);
}

TEST(Envelope, EdgeLengths) {
    // Exactly the header: only the header is written, and it reads back as empty content.
    std::vector<uint8_t> header(32, 0xEE);
    scrambleDataFile(header.data(), header.size());
    EXPECT_EQ(header[0], 1);
    EXPECT_EQ(unscrambleDataFile(header.data(), header.size()), 0u);

    // A signed buffer shorter than the header has no content and nothing outside is touched.
    std::vector<uint8_t> shortSigned = {1, 2, 3, 4, 9, 9, 9};
    EXPECT_EQ(unscrambleDataFile(shortSigned.data(), shortSigned.size()), 0u);

    // Plain buffers stay as they are, short ones included.
    for (std::vector<uint8_t> plain : {std::vector<uint8_t>{}, std::vector<uint8_t>{1, 2, 3},
                                       std::vector<uint8_t>{'a', 'b', 'c', 'd', 'e'}}) {
        const auto before = plain;
        EXPECT_EQ(unscrambleDataFile(plain.data(), plain.size()), before.size());
        EXPECT_EQ(plain, before);
    }
}

class ResolveDataPath : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = {dataRoot, scenarioFolder, scenarioFolderHost};
        dataRoot = dir_.path();
        scenarioFolder = "mine/";
        scenarioFolderHost = dir_.path() + "/mine";
        dir_.write("a_default/sound/both.wav", "default");
        dir_.write("mine/sound/both.wav", "mine");
        dir_.write("a_default/sound/only.wav", "default");
        dir_.write("mine/Face/Hero.PNG", "face");
        dir_.write("mine/picture/\xE5\x9C\xB0\xE5\x9B\xB3.png", "map"); // 地図 in UTF-8 on disk
        dir_.write("secret.txt", "outside");
    }
    void TearDown() override {
        dataRoot = saved_[0];
        scenarioFolder = saved_[1];
        scenarioFolderHost = saved_[2];
    }
    std::string at(const std::string& rel) const { return dir_.path() + "/" + rel; }

    e2e::TempDir dir_;
    std::array<std::string, 3> saved_;
};

TEST_F(ResolveDataPath, ChoosesFolderByPresence) {
    EXPECT_EQ(resolveDataPath("sound/both.wav"), at("mine/sound/both.wav"));
    EXPECT_EQ(resolveDataPath("sound/only.wav"), at("a_default/sound/only.wav"));
    EXPECT_EQ(resolveDataPath("sound/none.wav"), at("a_default/sound/none.wav"));
}

TEST_F(ResolveDataPath, MatchesCaseSeparatorsAndJapaneseNames) {
    EXPECT_EQ(resolveDataPath("face\\hero.png"), at("mine/Face/Hero.PNG"));
    EXPECT_EQ(resolveDataPath("FACE/HERO.png"), at("mine/Face/Hero.PNG"));
    EXPECT_EQ(resolveDataPath("picture/地図.png"), at("mine/picture/\xE5\x9C\xB0\xE5\x9B\xB3.png"));
}

TEST_F(ResolveDataPath, RefusesPathsThatLeaveTheFolder) {
    for (const char* bad : {"../secret.txt", "sound/../../secret.txt", "/etc/passwd", "\\etc\\passwd",
                            "sound//both.wav", "sound/*.wav", "sound/?oth.wav", "", "c:/x", "."}) {
        EXPECT_EQ(resolveDataPath(bad), "") << bad;
    }
}

TEST_F(ResolveDataPath, RawCp932NamesOnDiskAndTrailBytesThatLookLikeSeparators) {
    // 表 is 0x95 0x5C in CP932: its trail byte is a backslash and must not split the path.
    dir_.write("mine/picture/\x95\x5C.png", "raw");
    EXPECT_EQ(resolveDataPath("picture/表.png"), at("mine/picture/\x95\x5C.png"));
}

} // namespace
