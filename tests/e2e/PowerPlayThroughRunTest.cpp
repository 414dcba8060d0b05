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
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kPowerPlayFrames = 18600;

// Frames of the screenshots the run checks.
constexpr int kShotFirstMenu = 1140;
constexpr int kShotTrained = 4740;
constexpr int kShotSecondTurn = 9650;
constexpr int kShotLoaded = 13890;
constexpr int kShotThirdTurn = 15980;

class PowerPlayInput {
public:
    void at(int frame, const std::string& event) { events_.emplace(frame, event); }
    void click(int frame, int x, int y, const char* button = "left") {
        const std::string point = std::to_string(x) + " " + std::to_string(y);
        at(frame - 5, "move " + point);
        at(frame, std::string("click ") + button + " " + point);
    }
    // 出撃 on the main menu; the opening caption's click; the fast speed; then a click on the
    // message window's place and Enter every 40 frames, which turn the battle's pages and pass its
    // end captions. The length leaves room for a battle that the clock ends.
    void battle(int from, int length) {
        click(from, 670, 718);
        raid(from, length);
    }
    // The same for a battle that a computer power's raid opens, with no 出撃.
    void raid(int from, int length) {
        click(from + 255, 512, 300);
        at(from + 305, "key Z");
        for (int frame = from + 345; frame < from + length; frame += 40) {
            click(frame, 512, 700);
            at(frame + 20, "key Return");
        }
    }
    // The turn window's click, the question's 決定, then Enter for the notices that follow.
    void endTurn(int from, int length) {
        click(from, 960, 16);
        click(from + 50, 462, 408);
        for (int frame = from + 90; frame < from + length; frame += 30)
            at(frame, "key Return");
    }
    std::string text() const {
        std::string out;
        for (const auto& [frame, event] : events_)
            out += std::to_string(frame) + " " + event + "\n";
        return out;
    }

private:
    std::multimap<int, std::string> events_;
};

std::string powerPlayInput() {
    PowerPlayInput in;
    // The title's EASY, the prologue, the first scenario, the selection notice, the king's flag,
    // the power window's 決定 and its question; then the opening story: two messages, ブラン's pages,
    // the screen text, the first road, ブラン's pages, the question's 決定 and the notice.
    in.click(30, 512, 481);
    in.at(120, "click left 512 350");
    in.click(185, 334, 273);
    in.at(260, "click left 512 404");
    in.click(300, 120, 340);
    in.click(345, 600, 541);
    in.at(400, "click left 462 451");
    for (int frame : {440, 480, 520, 560, 600, 820, 860})
        in.at(frame, "click left 512 650");
    in.at(700, "click left 512 360");
    in.click(765, 512, 262);
    in.click(925, 462, 408);
    in.click(1005, 512, 438);

    // Turn 1: a battle; 雇用 and two bowmen, closed; 編成 and a spearman's level label, closed; a
    // second battle; the turn's end, with the forest realm's envoy welcomed; the raid.
    in.battle(1145, 3300);
    in.click(4450, 790, 719);
    in.click(4500, 555, 313);
    in.click(4520, 555, 313);
    in.click(4600, 808, 156);
    in.click(4650, 730, 719);
    in.click(4700, 223, 249);
    in.click(4750, 496, 156);
    in.battle(4800, 3300);
    in.endTurn(8100, 0);
    for (int frame = 8190; frame < 8500; frame += 30)
        in.at(frame, "key Return");
    in.click(8300, 462, 418);
    in.raid(8500, 1000);

    // Turn 2: a battle; 保存 on row 1, closed; another bowman hired; the function window's ロード
    // and row 1 bring the saved moment back; the turn's end and the raid.
    in.battle(9700, 3700);
    in.click(13400, 910, 718);
    in.click(13450, 505, 301);
    in.click(13500, 711, 226);
    in.click(13550, 790, 719);
    in.click(13600, 555, 313);
    in.click(13650, 808, 156);
    in.click(13700, 300, 650, "right");
    in.click(13750, 925, 635);
    in.click(13800, 505, 301);
    in.endTurn(13900, 400);
    in.click(14200, 462, 418);
    in.raid(14400, 1300);

    // Turn 3: ended at once, and the raid.
    in.endTurn(16000, 400);
    in.click(16300, 462, 418);
    in.raid(16500, 1600);
    return in.text();
}

size_t powerPlayCount(const std::string& text, const std::string& line) {
    size_t n = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
        ++n;
    return n;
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
    const std::string data = e2e::copyBundled(work);
    ASSERT_FALSE(data.empty());
    work.write("input.txt", powerPlayInput());
    std::vector<std::string> args = {"--data", "data", "--seed", "3", "--input", "input.txt", "--frames",
                                     std::to_string(kPowerPlayFrames)};
    for (int frame : {kShotFirstMenu, kShotTrained, kShotSecondTurn, kShotLoaded, kShotThirdTurn}) {
        args.push_back("--screenshot");
        args.push_back(std::to_string(frame) + ":shot" + std::to_string(frame) + ".png");
    }
    for (const char* word : {"s", "1024", "768"})
        args.push_back(word);
    const e2e::RunResult r = e2e::runGame(work.path(), args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string& err = r.err;
    const auto count = [&err](const char8_t* line) { return powerPlayCount(err, e2e::utf8(line)); };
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
    const std::string automatic = e2e::runSavedump(work.path(), {data + "/a_default/auto.sav"}).out;
    EXPECT_EQ(e2e::dumpNumber(automatic, "[turn]", "turn"), 3) << automatic;
    EXPECT_GE(e2e::dumpNumber(automatic, "[turn]", "phase"), 2) << automatic;

    // What the player saw: "turn 1" over the main menu, the formation window with the trained
    // label, "turn 2", the loaded moment with "turn 2" and the main menu, "turn 3".
    std::map<int, plat::Bitmap> shots;
    for (int frame : {kShotFirstMenu, kShotTrained, kShotSecondTurn, kShotLoaded, kShotThirdTurn}) {
        std::string error;
        ASSERT_TRUE(e2e::decodeFile(work.path() + "/shot" + std::to_string(frame) + ".png", shots[frame], error))
            << error;
        EXPECT_GT(powerPlayWhite(shots[frame], 896, 0, 1024, 32), 30) << frame;
    }
    // The turn number: the same within a turn and after the load, another after each turn's end.
    EXPECT_TRUE(powerPlaySame(shots[kShotFirstMenu], shots[kShotTrained], 896, 0, 1024, 32));
    EXPECT_FALSE(powerPlaySame(shots[kShotFirstMenu], shots[kShotSecondTurn], 896, 0, 1024, 32));
    EXPECT_TRUE(powerPlaySame(shots[kShotSecondTurn], shots[kShotLoaded], 896, 0, 1024, 32));
    EXPECT_FALSE(powerPlaySame(shots[kShotSecondTurn], shots[kShotThirdTurn], 896, 0, 1024, 32));
    // The main menu stands at the bottom right with its buttons after the load as at the first turn.
    EXPECT_TRUE(powerPlaySame(shots[kShotFirstMenu], shots[kShotLoaded], 640, 700, 1000, 736));
    // The formation window's frame at the top left over the map.
    EXPECT_FALSE(powerPlaySame(shots[kShotFirstMenu], shots[kShotTrained], 70, 150, 500, 320));
}

} // namespace
