/*
 * Tests the sound-effect manager against captured audio. It checks how volumes combine, how peak
 * amplitude follows volume, how copy counts limit overlapping plays, that failed loads are
 * remembered, and that an inactive window or a missing device plays nothing. The fixture points
 * the data globals at a temporary folder holding one-second WAV files of constant level 8000, one
 * in the default folder and one in the scenario folder. It saves and restores those globals and
 * the window flag. start passes the count and volume tables to init and then requires createDevice
 * to succeed.
 */
#include "engine/SoundManager.h"

#include "e2e/RunGame.h"
#include "base/Globals.h"
#include "platform/AudioFixtures.h"
#include "platform/PathResolver.h"
#include "platform/Sfx.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using namespace audiotest;

class SoundManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = {dataRoot, scenarioFolder, scenarioFolderHost};
        savedActive_ = windowActive;
        dataRoot = dir_.path();
        scenarioFolder = "mine/";
        scenarioFolderHost = dir_.path() + "/mine";
        // Sounds play only while this flag is set.
        windowActive = true;
        // A constant level of 8000 (about a quarter of full scale) for a second.
        dir_.write("a_default/sound/hit.wav", wav(level(8000, 44100), 44100));
        dir_.write("mine/sound/step.wav", wav(level(8000, 44100), 44100));
        dir_.write("a_default/sound/adpcm.wav", wav(level(8000, 100), 22050, 1, 2));
        plat::forgetDirectoryCache();
        ASSERT_TRUE(plat::openAudioCapture());
    }
    void TearDown() override {
        plat::closeAudio();
        dataRoot = saved_[0];
        scenarioFolder = saved_[1];
        scenarioFolderHost = saved_[2];
        windowActive = savedActive_;
        plat::forgetDirectoryCache();
    }
    void start(SoundManager& s, SoundManager::Table counts, SoundManager::Table volumes) {
        s.init(counts, volumes);
        ASSERT_TRUE(s.createDevice());
    }

    e2e::TempDir dir_;
    std::array<std::string, 3> saved_;
    bool savedActive_ = false;
};

TEST_F(SoundManagerTest, VolumesAddTheNameToTheBaseAndTheMasterLevel) {
    struct Case {
        int32_t base;
        int32_t item;
        double master;
        int32_t hit;
        int32_t other;
    };
    // Volume is the default base plus the name's own entry plus the master offset, in hundredths
    // of a decibel, capped at 0 and floored at -10000. Master 0.5 adds nothing, 1.0 adds 1000, and
    // 0.0 gives the floor. step has no entry of its own, so it gets the base alone.
    const Case cases[] = {
        {-2500, 500, 0.5, -2000, -2500},
        {-2500, 3000, 0.5, 0, -2500}, // capped at full
        {-2500, 500, 0.0, -10000, -10000},
        {-2500, 500, 1.0, -1000, -1500}, // level 1 is 10 dB over the neutral 0.5
        {-9000, -2000, 0.5, -10000, -9000},
    };
    for (const Case& c : cases) {
        SoundManager s;
        start(s, {{"default", 5}}, {{"default", c.base}, {"hit", c.item}});
        const auto* loaded = s.load("hit");
        ASSERT_TRUE(loaded);
        s.setMasterVolume(c.master);
        EXPECT_EQ(s.volumeOf("hit"), c.hit) << c.item << " " << c.master;
        EXPECT_EQ(s.volumeOf("step"), c.other);
        // Every loaded copy of the sound carries the computed volume.
        for (const auto& b : *loaded)
            EXPECT_EQ(b->volume(), c.hit);
    }
}

TEST_F(SoundManagerTest, EffectPeakFollowsItsVolume) {
    SoundManager s;
    start(s, {{"default", 5}}, {{"default", 0}, {"hit", -600}});
    s.play("step");
    EXPECT_NEAR(peak(pull(2000)), 8000, 2);
    // A full second is drained so that the earlier sound has ended before the next measurement.
    pull(44100);
    s.play("hit");
    // 8000 × 10^(-600/2000) ≈ 8000 × 0.5012 = 4009.
    EXPECT_NEAR(peak(pull(2000)), 4009, 2); // -6 dB halves the amplitude
    pull(44100);
    s.setMasterVolume(0.0);
    s.play("step");
    EXPECT_EQ(peak(pull(2000)), 0);
}

TEST_F(SoundManagerTest, CopyCountLimitsOverlappingPlays) {
    SoundManager s;
    start(s, {{"default", 5}}, {{"default", -2000}}); // 800 a copy
    for (int i = 0; i < 6; ++i)
        s.play("hit");
    // Each copy peaks at 8000 × 10^(-2000/2000) = 800. Only five copies exist, so the sixth play
    // starts nothing and the peak is the five-copy sum of 4000.
    EXPECT_NEAR(peak(pull(1000)), 5 * 800, 5);
    const auto* list = s.load("hit");
    ASSERT_EQ(list->size(), 5u);
    for (const auto& b : *list)
        EXPECT_TRUE(b->isPlaying());
    // Once they have ended, a copy is free again and starts from the beginning.
    pull(44100);
    s.play("hit");
    EXPECT_NEAR(peak(pull(1000)), 800, 2);

    // A name's own count wins over the default; zero still loads one copy; a huge count is bounded.
    SoundManager other;
    start(other, {{"default", 1000000000}, {"step", 0}}, {{"default", -2000}});
    EXPECT_EQ(other.load("step")->size(), 1u);
    EXPECT_EQ(other.load("hit")->size(), static_cast<size_t>(kMaxSoundCopies));
}

TEST_F(SoundManagerTest, MissingOrInvalidFilesAreRememberedAndNeverRetried) {
    SoundManager s;
    start(s, {{"default", 5}}, {{"default", 0}});
    // A missing file, a WAV the loader rejects and a path climbing out of the sound folder all
    // stay silent and load nothing.
    for (const char* name : {"none", "adpcm", "../mine/sound/step"}) {
        s.play(name);
        EXPECT_EQ(peak(pull(1000)), 0) << name;
        EXPECT_FALSE(s.load(name)) << name;
    }
    dir_.write("a_default/sound/none.wav", wav(level(8000, 1000), 44100));
    plat::forgetDirectoryCache();
    // The file now exists, yet the earlier failure is kept, so nothing plays.
    s.play("none");
    EXPECT_EQ(peak(pull(1000)), 0);
}

TEST_F(SoundManagerTest, InactiveWindowLeavesNoTrace) {
    SoundManager s;
    start(s, {{"default", 5}}, {{"default", 0}});
    windowActive = false;
    s.play("hit");
    EXPECT_EQ(peak(pull(1000)), 0);
    windowActive = true;
    s.play("hit");
    // A peak of a single copy shows that the play made while inactive queued nothing.
    EXPECT_NEAR(peak(pull(1000)), 8000, 2);
}

TEST_F(SoundManagerTest, WithoutDeviceNothingPlays) {
    // The device is closed before init, so no device is created for the manager.
    plat::closeAudio();
    SoundManager s;
    s.init({{"default", 5}}, {{"default", 0}});
    EXPECT_FALSE(s.hasDevice());
    s.play("hit");
    // Capture is reopened only to read back the output, which shows nothing was queued.
    ASSERT_TRUE(plat::openAudioCapture());
    EXPECT_EQ(peak(pull(1000)), 0);
}

} // namespace
