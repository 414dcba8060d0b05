// The bundled war played to its end from the title, with clicks and keys at the places the windows
// stand: アーデント王国 on EASY sorties in its second and third turns against the spots that burn on
// the map, takes them and brings 虚ろの公国 down to the ending and its celebration; 虚ろの公国 on
// HARD, left to defend its one spot, falls and the game is over.
#include "e2e/RunGame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kWinFrames = 9800, kShotBefore = 1100, kShotAfter = 9790;
constexpr int kLoseFrames = 10000;

// EASY, the king's flag, 決定 and the question; the opening story, by frame 1145.
e2e::InputScript kingsGame() {
    e2e::InputScript in;
    in.title(0);
    in.click(300, 120, 340);
    in.click(345, 600, 541);
    in.at(400, "click left 462 451");
    in.kingsOpening();
    return in;
}

// The king's game: the first turn ended at once (no spot is taken in the first turn) and the duchy's
// raid held; then in each of the next two turns a sortie (出撃, the opening caption, the fast speed,
// the battle's pages and end captions) and the turn's end.
std::string winInput() {
    e2e::InputScript in = kingsGame();
    int from = 1145;
    for (int turn = 0; turn < 3; ++turn) {
        if (turn > 0) {
            in.sortie(from, 3300);
            from += 3300;
        }
        // At each turn's end the duchy raids the king's spots, once after the first turn and twice
        // after the second; his troops hold them without orders before the next sortie.
        const int wait = turn == 0 ? 1500 : 2100;
        in.endTurn(from, wait);
        from += wait;
    }
    return in.text();
}

// The duchy on HARD; then notices answered and turns ended, no sortie: the computer's raids come to
// the swamp.
std::string loseInput() {
    e2e::InputScript in;
    in.hardDuchy();
    in.answer(500, kLoseFrames, true);
    return in.text();
}

// The king's game: a sortie in the first turn, the turn's end, then two sorties in the second turn.
std::string noStakeInput() {
    e2e::InputScript in = kingsGame();
    in.sortie(1145, 3300);
    in.endTurn(4445, 2100);
    in.sortie(6545, 3300);
    in.sortie(9845, 3300);
    return in.text();
}

// Pixels of a box in the blue of the king's flag.
int warBlue(const plat::Bitmap& shot, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint32_t p = shot.pixel(x, y);
            const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            n += r < 90 && g < 140 && b > 150;
        }
    return n;
}

TEST(WarEndingsRun, APowerPlayedOnEasyTakesTheMarkedSpotsAndWinsTheWar) {
    e2e::TempDir work;
    const e2e::BundledRun run = e2e::playBundled(work, winInput(), kWinFrames, {.shots = {kShotBefore, kShotAfter}});
    ASSERT_FALSE(run.data.empty());
    const std::string& err = run.r.err;
    ASSERT_EQ(run.r.exitCode, 0) << err;
    const auto count = [&err](const char8_t* line) { return e2e::count(err, e2e::utf8(line)); };
    EXPECT_EQ(err.find("message:"), std::string::npos) << err;

    // Each sortie is the king's battle against the holder of the marked spot, and won: the tower's
    // remnants first, then the swamp's duchy.
    EXPECT_GE(count(u8"caption: （アーデント王国の勝利）\n"), 2u) << err;
    EXPECT_EQ(count(u8"辺境の守備隊"), 0u) << err;
    // The duchy's last spot taken: its fall, its lord's fate, then the ending's notices and the
    // celebration.
    const size_t fall = err.find(e2e::utf8(u8"dialog: 虚ろの公国のマスターが失われた為\\n全ての領地は消滅します"));
    ASSERT_NE(fall, std::string::npos) << err;
    const size_t fallen = err.find(e2e::utf8(u8"dialog: 虚ろの公国が滅亡しました"), fall);
    ASSERT_NE(fallen, std::string::npos) << err;
    // With the duchy gone the king and the forest queen swear their alliance for ever, so the
    // forest realm is left standing as the king's ally.
    const size_t pact = err.find(e2e::utf8(u8"dialog: アーデント王国とヴェルダンス森国は、末永い盟を結びました"), fallen);
    ASSERT_NE(pact, std::string::npos) << err;
    const size_t won = err.find(e2e::utf8(u8"dialog: アーデント王国は敵対勢力を全て倒しました！ [確認]"), pact);
    ASSERT_NE(won, std::string::npos) << err;
    EXPECT_NE(err.find(e2e::utf8(u8"dialog: アルドリクは大陸の覇者として歴史に名を残しました！！ [確認]"), won),
              std::string::npos)
        << err;
    EXPECT_EQ(count(u8"caption: Congratulation\n"), 1u) << err;
    EXPECT_EQ(count(u8"ゲームオーバー"), 0u) << err;
    // Each sortie had a spot at stake.
    EXPECT_EQ(count(u8"拠点は動きません"), 0u) << err;

    // The automatic save holds the cleared game: every spot the king's or his permanent ally's.
    ASSERT_FALSE(run.autoSave.empty()) << err;
    EXPECT_EQ(e2e::dumpNumber(run.autoSave, "[turn]", "stopped"), 1) << run.autoSave;
    EXPECT_EQ(e2e::dumpNumber(run.autoSave, "[turn]", "gameClear"), 1) << run.autoSave;
    EXPECT_EQ(e2e::dumpRecordField(e2e::dumpRecord(run.autoSave, "p_ardent"), "spots"),
              "[\"s_ashford\", \"s_bellmoor\", \"s_greyfen\", \"s_oldwatch\"]")
        << run.autoSave;
    EXPECT_EQ(e2e::dumpRecordField(e2e::dumpRecord(run.autoSave, "p_verdance"), "spots"), "[\"s_thornwick\"]")
        << run.autoSave;
    const std::vector<std::string> duchy = e2e::dumpRecord(run.autoSave, "p_hollow");
    EXPECT_EQ(e2e::dumpRecordField(duchy, "spots"), "[]") << run.autoSave;
    EXPECT_EQ(e2e::dumpRecordField(duchy, "active"), "0") << run.autoSave;

    // On the map the king's blue flag now waves over the tower and the swamp as over his castle.
    ASSERT_TRUE(run.shotErrors.empty()) << run.shotErrors;
    const std::map<int, plat::Bitmap>& shots = run.shots;
    EXPECT_LT(warBlue(shots.at(kShotBefore), 232, 440, 268, 472), 5);
    EXPECT_GT(warBlue(shots.at(kShotAfter), 232, 440, 268, 472), 20);
    EXPECT_LT(warBlue(shots.at(kShotBefore), 372, 420, 408, 452), 5);
    EXPECT_GT(warBlue(shots.at(kShotAfter), 372, 420, 408, 452), 20);
    EXPECT_GT(warBlue(shots.at(kShotBefore), 112, 300, 148, 332), 20);
    EXPECT_GT(warBlue(shots.at(kShotAfter), 112, 300, 148, 332), 20);
}

// The cleared game's automatic save loaded from the title's CONTINUE: the war is over, so no main menu
// stands and 出撃's place starts no battle; the notices say so and how to go on.
TEST(WarEndingsRun, AClearedGameLoadedAgainShowsItsWarIsOverAndStartsNoBattle) {
    e2e::TempDir work;
    const e2e::BundledRun won = e2e::playBundled(work, winInput(), kWinFrames);
    ASSERT_EQ(won.r.exitCode, 0) << won.r.err;
    ASSERT_EQ(e2e::dumpNumber(won.autoSave, "[turn]", "stopped"), 1) << won.autoSave;

    work.write("load.txt", "25 move 512 631\n30 click left 512 631\n145 move 505 265\n150 click left 505 265\n"
                           "395 move 670 718\n400 click left 670 718\n");
    const e2e::RunResult r = e2e::runGame(work.path(), {"--data", "data", "--seed", "3", "--input", "load.txt",
                                                        "--frames", "700", "--screenshot", "390:loaded.png",
                                                        "s", "1024", "768"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const size_t loaded = r.err.find("load: auto.sav\nstage: 1\n");
    ASSERT_NE(loaded, std::string::npos) << r.err;
    const size_t over = r.err.find(e2e::utf8(u8"dialog: 大陸の戦乱が終わりました [確認]\n"), loaded);
    ASSERT_NE(over, std::string::npos) << r.err;
    EXPECT_NE(r.err.find(e2e::utf8(u8"dialog: ゲームをクリアしました\\n右クリックすると機能ウィンドウが出ます [確認]\n"),
                         over),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("stage: 2"), std::string::npos) << r.err;
    plat::Bitmap shot;
    std::string error;
    ASSERT_TRUE(e2e::decodeFile(work.path() + "/loaded.png", shot, error)) << error;
    // The menu's money line, 8 pixels from the right and bottom edges, shows nothing yellow.
    int yellow = 0;
    for (int y = 672; y < 720; ++y)
        for (int x = 656; x < 1016; ++x) {
            const uint32_t p = shot.pixel(x, y);
            yellow += (p >> 16 & 0xFF) > 220 && (p >> 8 & 0xFF) > 220 && (p & 0xFF) < 80;
        }
    EXPECT_EQ(yellow, 0);
}

// A sortie of the first turn, and a second sortie in a turn, take no spot: each battle says so as it
// begins. The first sortie of the second turn, with a spot at stake, says nothing.
TEST(WarEndingsRun, ASortieWithNoSpotAtStakeSaysSoAsItBegins) {
    e2e::TempDir work;
    const e2e::BundledRun run = e2e::playBundled(work, noStakeInput(), 13145);
    const std::string& err = run.r.err;
    ASSERT_EQ(run.r.exitCode, 0) << err;
    const std::string first = e2e::utf8(u8"dialog: この戦いでは拠点は動きません$（拠点を懸けた出撃は二ターン目から） [確認]\n");
    const std::string again = e2e::utf8(u8"dialog: この戦いでは拠点は動きません$（拠点を懸けた出撃は一ターンに一度） [確認]\n");
    const size_t one = err.find(first);
    ASSERT_NE(one, std::string::npos) << err;
    EXPECT_EQ(err.rfind("stage: 2\n", one), err.rfind("stage: ", one)) << err;
    EXPECT_EQ(e2e::count(err, first), 1u) << err;
    // The second turn: the tower's battle, won, takes it; the swamp's battle after it takes nothing.
    const size_t two = err.find(again, one);
    ASSERT_NE(two, std::string::npos) << err;
    EXPECT_GE(e2e::count(err.substr(one, two - one), e2e::utf8(u8"caption: （アーデント王国の勝利）\n")), 2u) << err;
    EXPECT_EQ(e2e::count(err, again), 1u) << err;
    EXPECT_EQ(e2e::dumpRecordField(e2e::dumpRecord(run.autoSave, "p_ardent"), "spots"),
              "[\"s_ashford\", \"s_bellmoor\", \"s_oldwatch\"]")
        << run.autoSave;
    EXPECT_EQ(e2e::count(err, e2e::utf8(u8"拠点は動きません")), 2u) << err;
}

TEST(WarEndingsRun, APowerThatLosesItsLastSpotFallsAndTheGameIsOver) {
    e2e::TempDir work;
    const e2e::BundledRun run = e2e::playBundled(work, loseInput(), kLoseFrames);
    ASSERT_FALSE(run.data.empty());
    const std::string& err = run.r.err;
    ASSERT_EQ(run.r.exitCode, 0) << err;
    const auto count = [&err](const char8_t* line) { return e2e::count(err, e2e::utf8(line)); };
    EXPECT_EQ(err.find("message:"), std::string::npos) << err;
    EXPECT_EQ(count(u8"勢力：  虚ろの公国\\n"), 1u) << err;
    // The raid on the swamp is the duchy's defence, lost; the duchy falls with its lord, and the game
    // is over: the title comes back.
    const size_t lost = err.find(e2e::utf8(u8"caption: （虚ろの公国の敗北）\n"));
    ASSERT_NE(lost, std::string::npos) << err;
    const size_t fallen = err.find(e2e::utf8(u8"dialog: 虚ろの公国が滅亡しました"), lost);
    ASSERT_NE(fallen, std::string::npos) << err;
    const size_t over =
        err.find(e2e::utf8(u8"dialog: プレイヤーの担当ユニットが死亡しました\\nゲームオーバーです [確認]"), fallen);
    ASSERT_NE(over, std::string::npos) << err;
    EXPECT_NE(err.find("\nstage: 0\n", over), std::string::npos) << err;
    EXPECT_EQ(count(u8"Congratulation"), 0u) << err;
    EXPECT_EQ(count(u8"ゲームオーバーです"), 1u) << err;
}

} // namespace
