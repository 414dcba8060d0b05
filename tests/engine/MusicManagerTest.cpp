/*
 * Tests the music manager against captured audio output. It covers the conversions between linear
 * levels and hundredths of a decibel, the fade arithmetic on the two tracks, cross-fades heard as
 * tones, playlists, MP3 looping, and silence when music is off. The fixture points the data
 * globals at a temporary folder of generated MIDI and MP3 files, opens a capture device and fixes
 * the clock, then restores everything in TearDown. Tests drive the manager through update calls,
 * often via step, which pulls one update's worth of samples before advancing the frame counter by
 * four. MIDI tests skip themselves when no synthesizer can open a file.
 */
#include "engine/MusicManager.h"

#include "e2e/RunGame.h"
#include "base/Globals.h"
#include "platform/AudioFixtures.h"
#include "platform/Music.h"
#include "platform/PathResolver.h"
#include "platform/Sys.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using namespace audiotest;

// One update covers four frames of 40 ms.
constexpr size_t kUpdateFrames = 7056;

TEST(MusicVolume, Conversions) {
    struct Lin {
        double level;
        int32_t db;
    };
    // The cases fit 1000 × log2(level) cut toward zero. Levels of 1.0 and above give 0, and 0.01,
    // zero or negative levels give the floor -9600. For example, log2(0.8) ≈ -0.3219 gives -321,
    // and 0.0101, just above the floor, gives -6629.
    for (const Lin c : {Lin{0.5, -1000}, Lin{1.0, 0}, Lin{3.0, 0}, Lin{0.8, -321}, Lin{0.01, -9600},
                        Lin{0.0101, -6629}, Lin{0.0, -9600}, Lin{-1.0, -9600}})
        EXPECT_EQ(linearToHundredthsDb(c.level), c.db) << c.level;
    struct Db {
        int32_t db;
        double level;
    };
    // The reverse fits 10^(db/3322), with positive values capped at 1 and -8600 or lower giving
    // silence. For example, -2322 gives 10^-0.699 ≈ 0.2, and -8599 is the last value still heard,
    // at 0.00258.
    for (const Db c : {Db{0, 1.0}, Db{500, 1.0}, Db{-1000, 0.500008}, Db{-2322, 0.2}, Db{-8599, 0.00258},
                       Db{-8600, 0.0}, Db{-9600, 0.0}, Db{-20000, 0.0}})
        EXPECT_NEAR(hundredthsDbToLinear(c.db), c.level, 1e-4) << c.db;
    // A positive setting acts as a percentage level, so 80 gives the same -321 as level 0.8. A
    // negative setting passes through as hundredths of a decibel, and 0 gives full volume.
    EXPECT_EQ(volumeSettingToHundredthsDb(80), -321);
    EXPECT_EQ(volumeSettingToHundredthsDb(100), 0);
    EXPECT_EQ(volumeSettingToHundredthsDb(-1500), -1500);
    EXPECT_EQ(volumeSettingToHundredthsDb(0), 0);
}

class MusicManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The data globals are saved here and put back in TearDown, since the manager finds its
        // files through them.
        saved_ = {dataRoot, scenarioFolder, scenarioFolderHost};
        dataRoot = dir_.path();
        scenarioFolder = "a_default/";
        scenarioFolderHost = dir_.path() + "/a_default";
        // Held organ notes: A3 for "low", E4 for "high"; short pieces for playlists.
        dir_.write("a_default/bgm/low.mid", midi({{0, 19000, 57}}, 19200));
        dir_.write("a_default/bgm/high.mid", midi({{0, 19000, 64}}, 19200));
        for (const char* n : {"a", "b", "c"})
            dir_.write(std::string("a_default/bgm/") + n + ".mid", midi({{0, 100, 60}}, 240));
        dir_.write("a_default/bgm/tone.mp3", mpegTone(30));
        dir_.write("a_system/reset.mid", midi({}, 96));
        // Files were just written, so cached listings are dropped for the new files to be found.
        plat::forgetDirectoryCache();
        // Output goes to a capture buffer, so pull can read back the mixed samples and tests can
        // measure what was heard.
        ASSERT_TRUE(plat::openAudioCapture());
        plat::setFixedClock(true); // the reset piece's pause passes at once
    }
    void TearDown() override {
        plat::setFixedClock(false);
        plat::closeAudio();
        dataRoot = saved_[0];
        scenarioFolder = saved_[1];
        scenarioFolderHost = saved_[2];
        // The cache is dropped again so that later tests do not see listings of this temporary
        // folder.
        plat::forgetDirectoryCache();
    }
    // Opening a real MIDI file shows whether a synthesizer is usable; the MIDI tests skip without
    // one.
    bool synthAvailable() {
        plat::MusicVoice probe;
        return probe.openMidi(dir_.path() + "/a_default/bgm/a.mid", 0, 0);
    }
    // Pulls one update's worth of sound and runs the update.
    std::vector<int16_t> step(MusicManager& m) {
        // Sound is pulled before the update, so the samples reflect the state left by the previous
        // update.
        auto s = pull(kUpdateFrames);
        // Four frames per update matches kUpdateFrames, and the MP3 test relies on this step to
        // land on multiples of 32.
        frame_ += 4;
        m.update(frame_);
        return s;
    }

    e2e::TempDir dir_;
    std::array<std::string, 3> saved_;
    int32_t frame_ = 0;
};

TEST_F(MusicManagerTest, FadeArithmetic) {
    if (!synthAvailable())
        GTEST_SKIP() << "no soundfont";
    MusicManager m;
    // A master offset of -1000 with music on gives two tracks. Level -1000 converts to 0.500008,
    // which sets the fade steps checked below.
    m.init(-1000, true);
    ASSERT_EQ(m.trackCount(), 2);
    m.play("low.mid", 0, true, kNoneValue, false);
    MusicTrack& a = m.track(0);
    MusicTrack& b = m.track(1);
    EXPECT_EQ(a.volume, -1000);
    EXPECT_EQ(a.fadeStep, 0);
    m.play("high.mid", 0, true, kNoneValue, true);
    EXPECT_EQ(b.name, "high.mid");
    // Both fades span 30 updates. The old track falls from 0.500008 toward silence and the new one
    // climbs from 0.2 to 0.500008, so each step is that distance divided by 30.
    EXPECT_NEAR(a.fadeStep, -0.500008 / 30, 1e-6);
    EXPECT_NEAR(b.fadeStep, (0.500008 - 0.2) / 30, 1e-6);
    EXPECT_EQ(b.volume, -2321); // the fade starts at level 0.2
    // The fade-out ends when the level falls below 0.2: after 19 updates.
    for (int i = 0; i < 18; ++i)
        m.update(1);
    // After 18 steps the level is 0.500008 - 18 × 0.0166669 ≈ 0.2000, not yet below 0.2. The 19th
    // step takes it to about 0.1833 and frees the track.
    EXPECT_TRUE(m.isActive(&a));
    m.update(1);
    EXPECT_FALSE(m.isActive(&a));
    EXPECT_EQ(a.name, "");
    // The fade-in reaches its target after 30 updates.
    for (int i = 19; i < 29; ++i)
        m.update(1);
    // 19 + 10 = 29 updates have run, one short of the fade's length.
    EXPECT_GT(b.fadeStep, 0);
    m.update(1);
    m.update(1);
    EXPECT_EQ(b.fadeStep, 0);
    EXPECT_EQ(b.volume, -1000);

    // A target at or below the fade's starting level is set at once, and the piece stays.
    m.play("low.mid", 0, true, -3000, true);
    // Track 0 was freed by the finished fade-out, so the new piece takes it. Since -3000 lies
    // below -2321, the level-0.2 starting point, no fade is set up.
    EXPECT_EQ(a.name, "low.mid");
    EXPECT_EQ(a.fadeStep, 0);
    EXPECT_EQ(a.volume, -3000);
    for (int i = 0; i < 40; ++i)
        m.update(1);
    EXPECT_TRUE(m.isActive(&a));
    // Meanwhile the high piece on track 1 faded out fully within the 40 updates.
    EXPECT_FALSE(m.isActive(&b));
    EXPECT_EQ(a.volume, -3000);
}

TEST_F(MusicManagerTest, CrossFadeSoundsBothPieces) {
    if (!synthAvailable())
        GTEST_SKIP() << "no soundfont";
    MusicManager m;
    m.init(0, true);
    // keyHz gives the pitch of a MIDI key number, matching keys 57 and 64 written in SetUp.
    const double low = keyHz(57), high = keyHz(64);
    m.play("low.mid", 0, true, kNoneValue, false);
    // One step first lets the synthesizer start sounding before anything is measured.
    step(m);
    const auto before = step(m);
    EXPECT_GT(tone(before, low), 0.01);
    EXPECT_LT(tone(before, high), tone(before, low) / 4);
    m.play("high.mid", 0, true, kNoneValue, true);
    for (int i = 0; i < 8; ++i)
        step(m);
    // Nine steps into a 30-update fade, both notes must still be clearly heard.
    const auto during = step(m);
    EXPECT_GT(tone(during, low), tone(before, low) / 10);
    EXPECT_GT(tone(during, high), tone(before, low) / 10);
    for (int i = 0; i < 30; ++i)
        step(m);
    // Thirty more steps pass the end of both fades, leaving only the high note.
    const auto after = step(m);
    EXPECT_GT(tone(after, high), 0.01);
    EXPECT_LT(tone(after, low), tone(after, high) / 4);
}

TEST_F(MusicManagerTest, ThirdPieceWhileBothFadeCutsTheOlderTrack) {
    if (!synthAvailable())
        GTEST_SKIP() << "no soundfont";
    MusicManager m;
    m.init(0, true);
    m.play("low.mid", 0, true, kNoneValue, false);
    m.play("high.mid", 0, true, kNoneValue, true);
    m.update(1);
    // At this point track 0 is fading out and track 1 is fading in when the third piece comes.
    m.play("a.mid", 0, true, kNoneValue, true);
    // The fading-in piece was stopped at once, and the new one took the old piece's track.
    EXPECT_EQ(m.track(0).name, "a.mid");
    EXPECT_GT(m.track(0).fadeStep, 0);
    EXPECT_EQ(m.track(1).name, "");
    EXPECT_FALSE(m.isActive(&m.track(1)));

    // A name of four characters only fades the music out.
    m.play("stop", 0, false, kNoneValue, true);
    // Track 0, which was fading in a.mid, now fades out, and no track receives a new piece.
    EXPECT_LT(m.track(0).fadeStep, 0);
    EXPECT_EQ(m.track(1).name, "");
}

TEST_F(MusicManagerTest, NoFadePieceStopsAtOnceThroughTheResetPiece) {
    if (!synthAvailable())
        GTEST_SKIP() << "no soundfont";
    MusicManager m;
    m.init(0, true);
    // The cases show that the match ignores case and the extension but needs a name that has one,
    // since plain "low" does not match.
    m.addNoFadeName("LOW");
    EXPECT_TRUE(m.isNoFade("low.mid"));
    EXPECT_TRUE(m.isNoFade("Low.MID"));
    EXPECT_FALSE(m.isNoFade("low"));
    m.play("Low.mid", 0, true, kNoneValue, false);
    m.play("high.mid", 0, true, kNoneValue, true);
    // Nothing fades out: the first track was free at once and took the new piece.
    EXPECT_EQ(m.track(0).name, "high.mid");
    EXPECT_FALSE(m.isActive(&m.track(1)));
    // Forty updates would end any 30-update fade, so an active track 0 afterwards shows the new
    // piece was never faded out.
    for (int i = 0; i < 40; ++i)
        m.update(1);
    EXPECT_TRUE(m.isActive(&m.track(0)));
}

TEST_F(MusicManagerTest, PlaylistFollowsTheShuffleAndWraps) {
    if (!synthAvailable())
        GTEST_SKIP() << "no soundfont";
    MusicManager m;
    m.init(0, true);
    // A fixed seed makes the shuffle repeatable; with seed 7 the order is a, c, b.
    plat::srand15(7);
    m.playList({"a.mid", "b.mid", "c.mid"});
    ASSERT_EQ(m.playlist(), (std::vector<std::string>{"a.mid", "c.mid", "b.mid"}));
    EXPECT_TRUE(m.playlistMode());
    // Position 1 means the first entry is already playing and the next one is up.
    EXPECT_EQ(m.playlistPos(), 1);
    std::vector<std::string> heard;
    // The current piece is the one on an active track that is not fading out.
    auto current = [&]() -> std::string {
        for (int i = 0; i < 2; ++i)
            if (m.isActive(&m.track(i)) && m.track(i).fadeStep >= 0)
                return m.track(i).name;
        return "";
    };
    heard.push_back(current());
    // The 400 steps bound the wait. Five pieces heard show one full round plus the start of the
    // next, in the same order, with no new shuffle on wrapping.
    for (int i = 0; i < 400 && heard.size() < 5; ++i) {
        step(m);
        const std::string now = current();
        if (!now.empty() && now != heard.back())
            heard.push_back(now);
    }
    EXPECT_EQ(heard, (std::vector<std::string>{"a.mid", "c.mid", "b.mid", "a.mid", "c.mid"}));
    // A direct play leaves playlist mode.
    m.play("low.mid", 0, true, kNoneValue, false);
    EXPECT_FALSE(m.playlistMode());
}

TEST_F(MusicManagerTest, Mp3IsLoopedByTheManager) {
    // No synthesizer check is needed here, since only MP3 data is played.
    MusicManager m;
    m.init(0, true);
    m.play("tone.mp3", 0, true, kNoneValue, false);
    MusicTrack& t = m.track(0);
    EXPECT_TRUE(t.isMp3);
    EXPECT_GT(peak(step(m)), 1000);
    step(m); // 30 frames of 384 samples are over in two updates
    // 30 × 384 = 11520 samples, which is fewer than the 2 × 7056 = 14112 samples pulled.
    EXPECT_TRUE(t.hasFinished());
    // A finished looping MP3 is rewound only on an update whose frame number is a multiple of 32.
    // Stepping until the frame is 28 makes the next step land on one.
    while (frame_ % 32 != 28)
        step(m);
    EXPECT_TRUE(t.hasFinished());
    step(m); // the 32nd frame rewinds it
    EXPECT_FALSE(t.hasFinished());
    // The rewound piece sounds again.
    EXPECT_GT(peak(pull(4000)), 1000);

    // Without the loop flag it stays at its end.
    m.play("tone.mp3", 0, false, kNoneValue, false);
    for (int i = 0; i < 20; ++i)
        step(m);
    EXPECT_TRUE(m.track(0).hasFinished());
    // A piece left at its end gives silence.
    EXPECT_EQ(peak(pull(4000)), 0);
}

TEST_F(MusicManagerTest, MusicOffAndMasterLevelZeroAreSilent) {
    MusicManager off;
    // With music off no tracks are made, so play and update do nothing.
    off.init(0, false);
    EXPECT_EQ(off.trackCount(), 0);
    off.play("tone.mp3", 0, true, kNoneValue, false);
    off.update(32);
    EXPECT_EQ(peak(pull(8000)), 0);

    MusicManager m;
    m.init(0, true);
    m.play("tone.mp3", 0, true, kNoneValue, false);
    EXPECT_GT(peak(pull(4000)), 1000);
    // Master level 0 maps to an offset of -10000, below the track floor, so the track is pinned at
    // -9600 and silenced.
    m.setMasterVolume(0.0);
    EXPECT_EQ(m.getMasterOffset(), -10000);
    EXPECT_EQ(m.track(0).volume, -9600);
    EXPECT_EQ(peak(pull(4000)), 0);
}

} // namespace
