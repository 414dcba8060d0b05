// The music commands: what each form gives the music manager, the world-music and played-person
// music flags they leave, the context lists of the world and the battle, and their argument errors.
#include "flow/CommandWorld.h"

#include "flow/GameManager.h"
#include "engine/MusicManager.h"
#include "flow/CommandDispatch.h"
#include "flow/Player.h"
#include "scriptlang/ScriptElement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Two world pieces, one battle piece and a world volume of 70. The expected playlists show each
// name gaining ".mid": w_field plays as w_field.mid.
const std::string kMusicListsWorld = R"(
context {
 world_bgm = w_field, w_hill
 battle_bgm = b_drums
 world_volume = 70
}
)";

// The bgm volume setting of the manager before every command.
constexpr int32_t kMusicSetting = -1500;

// A command world that also owns a game manager. The manager's music is initialised at
// kMusicSetting and is already playing the list old.mid. The event is pointed at that manager and
// at the player, so the commands under test reach both.
struct MusicCmdWorld : CommandWorld {
    explicit MusicCmdWorld(const std::string& records = kMusicListsWorld) : CommandWorld(records) {
        manager->music.init(kMusicSetting, false);
        // A playlist already running, so that a piece played alone can be seen to end it.
        manager->music.playList({"old.mid"});
        event().manager = manager.get();
        event().player = &player;
    }
    // The destructor clears the event's manager and player pointers before the members they point
    // at are destroyed.
    ~MusicCmdWorld() {
        event().player = nullptr;
        event().manager = nullptr;
    }
    MusicManager& music() { return manager->music; }
    // The playlist in name order: the manager shuffles it.
    std::string playlist() {
        // The sort makes the shuffled playlist comparable: {"w_hill.mid", "w_field.mid"} reads as
        // "w_field.mid, w_hill.mid".
        std::vector<std::string> names = music().playlist();
        std::sort(names.begin(), names.end());
        return gdtest::joined(names);
    }

    std::unique_ptr<GameManager> manager = std::make_unique<GameManager>();
    Player player;
};

// Every row starts from the same world with spotMusic set. Only the commands that start new music
// (playWorld, playBattle, playBGM and loopBGM with pieces) clear it. playBGM() follows the game
// mode: in mode 1 it plays the world list at the world volume and sets the world flag; in mode 2
// it plays the battle list at the manager's setting and clears the flag. The row loopBGM(l_one, 3,
// l_two) shows that the number 3 adds no piece.
TEST(MusicCommands, EachFormReachesTheManagerAndSetsTheFlags) {
    const int32_t worldVolume = volumeSettingToHundredthsDb(70);
    const struct {
        const char* lines;
        int32_t gameMode;
        bool worldBefore;      // the world-music flag before; the played person's music always plays
        bool worldAfter;
        bool spotMusicAfter;
        const char* playlist;  // in name order
        bool playlistMode;
        int32_t volume;
    } cases[] = {
        {"playWorld()", 2, false, true, false, "w_field.mid, w_hill.mid", true, worldVolume},
        {"playBattle()", 1, true, false, false, "b_drums.mid", true, kMusicSetting},
        {"playBGM()", 1, false, true, false, "w_field.mid, w_hill.mid", true, worldVolume},
        {"playBGM()", 2, true, false, false, "b_drums.mid", true, kMusicSetting},
        // A piece alone ends the playlist.
        {"playBGM(theme)", 1, true, false, false, "old.mid", false, kMusicSetting},
        {"loopBGM(l_one, 3, l_two)", 1, true, false, false, "l_one.mid, l_two.mid", true, kMusicSetting},
        {"loopBGM()", 1, true, true, true, "old.mid", true, kMusicSetting},
        {"stopBGM()", 1, true, true, true, "old.mid", false, kMusicSetting},
        {"volume(80)", 1, true, true, true, "old.mid", true, volumeSettingToHundredthsDb(80)},
        {"volume(-2000)", 1, false, false, true, "old.mid", true, -2000},
        {"playSE(hit)", 1, true, true, true, "old.mid", true, kMusicSetting},
        {"setWorldMusic()", 1, false, true, true, "old.mid", true, kMusicSetting},
        {"resetWorldMusic()", 1, true, false, true, "old.mid", true, kMusicSetting},
    };
    for (const auto& c : cases) {
        // A fresh world per row, so no row sees the flags or playlist left by another.
        MusicCmdWorld w;
        w.event().worldMusicFlag = c.worldBefore;
        w.player.spotMusic = true;
        EXPECT_EQ(w.run(c.lines, c.gameMode), "") << c.lines;
        EXPECT_EQ(w.event().worldMusicFlag, c.worldAfter) << c.lines;
        EXPECT_EQ(w.player.spotMusic, c.spotMusicAfter) << c.lines;
        EXPECT_EQ(w.playlist(), c.playlist) << c.lines;
        EXPECT_EQ(w.music().playlistMode(), c.playlistMode) << c.lines;
        EXPECT_EQ(w.music().getVolume(), c.volume) << c.lines;
    }
}

// The piece name comes out lower-cased: March is looked up as march.mid. Only the call with a
// second argument is marked.
TEST(MusicCommands, ASecondArgumentMarksThePieceToStopWithoutFading) {
    MusicCmdWorld w;
    EXPECT_EQ(w.run("playBGM(Calm)\nplayBGM(March, x)"), "");
    EXPECT_FALSE(w.music().isNoFade("calm.mid"));
    EXPECT_TRUE(w.music().isNoFade("march.mid"));
}

// The empty record text gives no context lists. All three commands, in both modes and from both
// flag values (twelve runs), leave the flag, spotMusic and the old playlist as they were.
TEST(MusicCommands, EmptyContextListsChangeNothing) {
    for (const char* lines : {"playWorld()", "playBattle()", "playBGM()"}) {
        for (const int32_t mode : {1, 2}) {
            for (const bool before : {false, true}) {
                MusicCmdWorld w("");
                w.event().worldMusicFlag = before;
                w.player.spotMusic = true;
                EXPECT_EQ(w.run(lines, mode), "") << lines;
                EXPECT_EQ(w.event().worldMusicFlag, before) << lines << " " << mode;
                EXPECT_TRUE(w.player.spotMusic) << lines << " " << mode;
                EXPECT_EQ(w.playlist(), "old.mid") << lines;
                EXPECT_TRUE(w.music().playlistMode()) << lines;
            }
        }
    }
}

// With no manager on the event, only the world flag answers. In the second run setWorldMusic sets
// the flag and the later loopBGM(a, b) clears it again, so the last command decides.
TEST(MusicCommands, WithoutAnAudioOwnerOnlyTheFlagsChange) {
    CommandWorld w(kMusicListsWorld);
    ASSERT_EQ(w.event().manager, nullptr);
    EXPECT_EQ(w.run("playWorld()\nplaySE(hit)\nvolume(50)\nstopBGM()"), "");
    EXPECT_TRUE(w.event().worldMusicFlag);
    EXPECT_EQ(w.run("playBGM(theme, x)\nsetWorldMusic()\nloopBGM(a, b)"), "");
    EXPECT_FALSE(w.event().worldMusicFlag);
}

// Each error is the command's name followed by one of two shared suffixes, one for a wrong
// argument count and one for a wrong argument kind. loopBGM takes numbers without complaint.
TEST(MusicCommands, ArgumentErrorsAndResults) {
    const std::string& count = cmdtest::kArgumentCountText;
    const std::string& kind = cmdtest::kArgumentKindText;
    const struct {
        const char* lines;
        std::string error;
    } cases[] = {
        {"playSE()", "playSE" + count},
        {"playSE(1)", "playSE" + kind},
        {"playBGM(1)", "playBGM" + kind},
        {"playBGM(theme, 1)", "playBGM" + kind},
        {"volume()", "volume" + count},
        {"volume(loud)", "volume" + kind},
        {"loopBGM(1, 2)", ""},
    };
    for (const auto& c : cases) {
        MusicCmdWorld w;
        // The flag starts true so that a faulty call which touched it would show.
        w.event().worldMusicFlag = true;
        EXPECT_EQ(w.run(c.lines), c.error) << c.lines;
        // A faulty call changes nothing.
        if (!c.error.empty()) {
            EXPECT_TRUE(w.event().worldMusicFlag) << c.lines;
        }
    }
    // None of them ends the runner's pass.
    MusicCmdWorld w;
    // Each name is called directly as a function without arguments, outside the script runner.
    for (const char* name : {"playBGM", "stopBGM", "loopBGM", "playWorld", "playBattle", "setWorldMusic",
                             "resetWorldMusic"})
        EXPECT_FALSE(interpretCommand1(w.event(), ScriptFunc(name))) << name;
}

} // namespace
