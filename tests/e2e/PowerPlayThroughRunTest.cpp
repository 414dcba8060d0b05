// The bundled scenario played as a player plays it, from the title, with clicks and keys alone:
// アーデント王国 on EASY through three turns. The first turn fights two battles from the main menu,
// hires two bowmen and trains a spearman; the second fights one more, saves, hires again and loads
// the save back; the third is ended at once; each turn is ended through the turn window, and after
// each the swamp duchy raids one of the king's spots and is beaten off. The game keeps the turn
// going after every way back to the world map, and the automatic save of the fourth turn's start
// closes the run.
#include "e2e/RunGame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

namespace {

constexpr int kPowerPlayFrames = 20600;

// Frames of the screenshots the run checks.
constexpr int kShotFirstMenu = 1140;
constexpr int kShotTrained = 4740;
constexpr int kShotSecondTurn = 10250;
constexpr int kShotLoaded = 14490;
constexpr int kShotThirdTurn = 16980;

// Each turn's end answered by Enter alone, unlike the shared endTurn.
class PowerPlayInput : public e2e::InputScript {
public:
    // The turn window's click, the question's 決定, then Enter for the notices that follow.
    void endTurnByEnter(int from, int length) {
        click(from, 960, 16);
        click(from + 50, 462, 408);
        for (int frame = from + 90; frame < from + length; frame += 30)
            at(frame, "key Return");
    }
};

std::string powerPlayInput() {
    PowerPlayInput in;
    // The title's EASY, the prologue, the first scenario, the selection notice, the king's flag,
    // the power window's 決定 and its question; then the opening story: two messages, ブラン's pages,
    // the screen text, the first road, ブラン's pages, the question's 決定 and the notice.
    in.title(0);
    in.click(300, 120, 340);
    in.click(345, 600, 541);
    in.at(400, "click left 462 451");
    in.kingsOpening();

    // Turn 1: a battle; 雇用 and two bowmen, closed; 編成 and a spearman's level label, closed; a
    // second battle; the turn's end, with the forest realm's envoy welcomed; the raid.
    in.sortie(1145, 3300);
    in.click(4450, 790, 719);
    in.click(4500, 555, 313);
    in.click(4520, 555, 313);
    in.click(4600, 808, 156);
    in.click(4650, 730, 719);
    in.click(4700, 223, 249);
    in.click(4750, 496, 156);
    in.sortie(4800, 3300);
    in.endTurnByEnter(8100, 0);
    for (int frame = 8190; frame < 8500; frame += 30)
        in.at(frame, "key Return");
    in.click(8300, 462, 418);
    in.fight(8500, 1600);

    // Turn 2: a battle; 保存 on row 1, closed; another bowman hired; the function window's ロード
    // and row 1 bring the saved moment back; the turn's end and the raid.
    in.sortie(10300, 3700);
    in.click(14000, 910, 718);
    in.click(14050, 505, 301);
    in.click(14100, 711, 226);
    in.click(14150, 790, 719);
    in.click(14200, 555, 313);
    in.click(14250, 808, 156);
    in.click(14300, 300, 650, "right");
    in.click(14350, 925, 635);
    in.click(14400, 505, 301);
    in.endTurnByEnter(14500, 400);
    in.click(14800, 462, 418);
    in.fight(15000, 1700);

    // Turn 3: ended at once, and the raid.
    in.endTurnByEnter(17000, 400);
    in.click(17300, 462, 418);
    in.fight(17500, 2500);
    return in.text();
}

// Pixels drawn white in a rectangle: the turn window's "turn N".
int powerPlayWhite(const plat::Bitmap& shot, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += (shot.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
    return n;
}

// Whether two shots agree on every pixel of a rectangle.
bool powerPlaySame(const plat::Bitmap& a, const plat::Bitmap& b, int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if ((a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF))
                return false;
    return true;
}

TEST(PowerPlayThroughRun, ThreeTurnsWithBattlesHiresTrainingAndALoadEachEndedThroughTheTurnWindow) {
    e2e::TempDir work;
    const e2e::BundledRun run =
        e2e::playBundled(work, powerPlayInput(), kPowerPlayFrames,
                         {.shots = {kShotFirstMenu, kShotTrained, kShotSecondTurn, kShotLoaded, kShotThirdTurn}});
    const std::string& data = run.data;
    ASSERT_FALSE(data.empty());
    const e2e::RunResult& r = run.r;
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string& err = r.err;
    const auto count = [&err](const char8_t* line) { return e2e::count(err, e2e::utf8(line)); };
    EXPECT_EQ(err.find("message:"), std::string::npos) << err;
    EXPECT_EQ(err.find("marchlands:"), std::string::npos) << err;

    // The king's power is played.
    EXPECT_EQ(count(u8"勢力：  アーデント王国\\n"), 1u) << err;

    // Three battles from the main menu and three raids, each ended and followed by the world map.
    EXPECT_EQ(count(u8"help: 戦場に出撃します\n"), 3u) << err;
    EXPECT_EQ(count(u8"caption: 戦闘終了\n"), 6u) << err;
    EXPECT_EQ(count(u8"stage: 2\n"), 6u) << err;
    for (size_t at = err.find("\nstage: 2\n"); at != std::string::npos; at = err.find("\nstage: 2\n", at + 1)) {
        const size_t over = err.find(e2e::utf8(u8"caption: 戦闘終了\n"), at);
        ASSERT_NE(over, std::string::npos) << err;
        EXPECT_NE(err.find("\nstage: 1\n", over), std::string::npos) << err;
    }

    // The hires and the training.
    EXPECT_EQ(count(u8"hire: m_bowman leads a troop\n"), 1u) << err;
    EXPECT_EQ(count(u8"hire: m_bowman+1 joins m_bowman\n"), 1u) << err;
    EXPECT_EQ(count(u8"help: 「訓練」してレベルをあげます。"), 1u) << err;

    // The save on row 1 and the load back: the world map, not a refusal.
    EXPECT_EQ(count(u8"save: save1.sav\n"), 1u) << err;
    const size_t loaded = err.find("\nload: save1.sav\n");
    ASSERT_NE(loaded, std::string::npos) << err;
    EXPECT_NE(err.find("\nstage: 1\n", loaded), std::string::npos) << err;
    EXPECT_EQ(count(u8"このデータは不正です"), 0u) << err;

    // Each of the two turns ended through the turn window's question, each followed by the
    // salaries of the turn's end.
    EXPECT_EQ(count(u8"dialog: プレイヤーのターンを終了します [決定|取消]\n"), 3u) << err;
    EXPECT_EQ(count(u8"の維持費を支払いました [確認]\n"), 3u) << err;

    // The save made in the middle of the second turn, in the king's phase.
    const std::string saved = e2e::runSavedump(work.path(), {data + "/a_default/save1.sav"}).out;
    EXPECT_EQ(e2e::dumpNumber(saved, "[turn]", "turn"), 1) << saved;
    const int64_t kingsPhase = e2e::dumpNumber(saved, "[turn]", "phase");
    EXPECT_GE(kingsPhase, 2) << saved;
    // The automatic save of the fourth turn's start (turns count from 0), in the king's phase again.
    const std::string& automatic = run.autoSave;
    EXPECT_EQ(e2e::dumpNumber(automatic, "[turn]", "turn"), 3) << automatic;
    EXPECT_GE(e2e::dumpNumber(automatic, "[turn]", "phase"), 2) << automatic;

    // What the player saw: "turn 1" over the main menu, the formation window with the trained
    // label, "turn 2", the loaded moment with "turn 2" and the main menu, "turn 3".
    ASSERT_TRUE(run.shotErrors.empty()) << run.shotErrors;
    const std::map<int, plat::Bitmap>& shots = run.shots;
    for (const auto& [frame, shot] : shots)
        EXPECT_GT(powerPlayWhite(shot, 896, 0, 1024, 32), 30) << frame;
    // The turn number: the same within a turn and after the load, another after each turn's end.
    EXPECT_TRUE(powerPlaySame(shots.at(kShotFirstMenu), shots.at(kShotTrained), 896, 0, 1024, 32));
    EXPECT_FALSE(powerPlaySame(shots.at(kShotFirstMenu), shots.at(kShotSecondTurn), 896, 0, 1024, 32));
    EXPECT_TRUE(powerPlaySame(shots.at(kShotSecondTurn), shots.at(kShotLoaded), 896, 0, 1024, 32));
    EXPECT_FALSE(powerPlaySame(shots.at(kShotSecondTurn), shots.at(kShotThirdTurn), 896, 0, 1024, 32));
    // The main menu stands at the bottom right with its buttons after the load as at the first turn.
    EXPECT_TRUE(powerPlaySame(shots.at(kShotFirstMenu), shots.at(kShotLoaded), 640, 700, 1000, 736));
    // The formation window's frame at the top left over the map.
    EXPECT_FALSE(powerPlaySame(shots.at(kShotFirstMenu), shots.at(kShotTrained), 70, 150, 500, 320));
}

} // namespace
