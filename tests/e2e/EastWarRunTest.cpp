// The bundled second scenario, 東の辺境, played to its end from the title: the eastern march on EASY
// contracts the brigades that offer themselves before each sortie (its own troops are only ミレル's
// and トビン's), drives the wolves from their den, fights the raiders while its pact with the clan
// holds, then takes the mine and the clan's hall, and the clan's fall ends the war.
#include "e2e/RunGame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kTurnEnd = 900, kBattle = 2800, kContract = 160;
constexpr int kShotBefore = 1090, kFrames = 1100 + kTurnEnd + 4 * (kContract + kBattle) + 3 * kTurnEnd + 900;
constexpr int kShotAfter = kFrames - 10;

// EASY, the prologue, the second scenario and its text, the powers list closed, 石門砦's flag, 決定
// and the question; the opening; the first turn ended at once; then in each of the next four turns
// 契約 with both offered brigades taken, 出撃 (the opening caption, the fast speed, the battle's pages
// and end captions) and the turn's end.
std::string eastInput() {
    e2e::InputScript in;
    in.title(0, 1);
    in.click(280, 779, 198);
    in.click(325, 640, 300);
    in.click(350, 600, 541);
    in.at(400, "click left 462 451");
    in.throughOpening(440, 1000);
    int from = 1100;
    in.endTurn(from, kTurnEnd);
    from += kTurnEnd;
    for (int turn = 2; turn <= 5; ++turn) {
        in.click(from, 850, 719);
        in.click(from + 40, 285, 140);
        in.click(from + 80, 285, 258);
        in.click(from + 120, 490, 43);
        from += kContract;
        in.sortie(from, kBattle);
        from += kBattle;
        in.endTurn(from, kTurnEnd);
        from += kTurnEnd;
    }
    return in.text();
}

// Pixels of a box in the blue of the march's flag.
int eastBlue(const plat::Bitmap& shot, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint32_t p = shot.pixel(x, y);
            const int r = (p >> 16) & 0xFF, b = p & 0xFF;
            n += r < 90 && b > 110 && b - r > 50;
        }
    return n;
}

TEST(EastWarRun, TheMarchPlayedOnEasyWithBrigadesTakesEverySpotAndWinsTheWar) {
    e2e::TempDir work;
    const e2e::BundledRun run = e2e::playBundled(work, eastInput(), kFrames, {.shots = {kShotBefore, kShotAfter}});
    ASSERT_FALSE(run.data.empty());
    const std::string& err = run.r.err;
    ASSERT_EQ(run.r.exitCode, 0) << err;
    const auto count = [&err](const char8_t* line) { return e2e::count(err, e2e::utf8(line)); };
    EXPECT_EQ(err.find("message:"), std::string::npos) << err;
    EXPECT_EQ(count(u8"勢力：  東辺境伯領\\n"), 1u) << err;

    // Each sortie fields both contracted brigades and is won: the wolves, the raiders (the pact
    // still holds), the mine, the hall.
    EXPECT_EQ(count(u8"brigade: 2 offered, 2 contracted\n"), 4u) << err;
    EXPECT_EQ(count(u8"caption: （東辺境伯領の勝利）\n"), 4u) << err;
    EXPECT_EQ(count(u8"の敗北）"), 0u) << err;
    // The clan's last spot taken: its fall, its lord's fate, then the ending's notices and the
    // celebration.
    const size_t fall = err.find(e2e::utf8(u8"dialog: 岩窟の氏族のマスターが失われた為\\n全ての領地は消滅します"));
    ASSERT_NE(fall, std::string::npos) << err;
    const size_t fallen = err.find(e2e::utf8(u8"dialog: 岩窟の氏族が滅亡しました"), fall);
    ASSERT_NE(fallen, std::string::npos) << err;
    const size_t won = err.find(e2e::utf8(u8"dialog: 東辺境伯領は大陸を制覇しました！ [確認]"), fallen);
    ASSERT_NE(won, std::string::npos) << err;
    EXPECT_NE(err.find(e2e::utf8(u8"dialog: エドリクは大陸の覇者として歴史に名を残しました！！ [確認]"), won),
              std::string::npos)
        << err;
    EXPECT_EQ(count(u8"caption: Congratulation\n"), 1u) << err;
    EXPECT_EQ(count(u8"ゲームオーバー"), 0u) << err;

    // The automatic save holds the cleared game: every spot the march's.
    const std::string& dump = run.autoSave;
    ASSERT_FALSE(dump.empty());
    EXPECT_EQ(e2e::dumpNumber(dump, "[turn]", "stopped"), 1) << dump;
    EXPECT_EQ(e2e::dumpNumber(dump, "[turn]", "gameClear"), 1) << dump;
    EXPECT_EQ(e2e::dumpRecordField(e2e::dumpRecord(dump, "p_eastmarch"), "spots"),
              "[\"s_cragholt\", \"s_deepmine\", \"s_millbrook\", \"s_stonegate\", \"s_wolfden\"]")
        << dump;
    const std::vector<std::string> clan = e2e::dumpRecord(dump, "p_cragholt");
    EXPECT_EQ(e2e::dumpRecordField(clan, "spots"), "[]") << dump;
    EXPECT_EQ(e2e::dumpRecordField(clan, "active"), "0") << dump;

    // On the map the march's blue flag now waves over the den, the mine and the hall as over its
    // castle.
    ASSERT_TRUE(run.shotErrors.empty()) << run.shotErrors;
    const std::map<int, plat::Bitmap>& shots = run.shots;
    struct Box {
        int x0, y0, x1, y1;
        bool blueBefore;
    };
    const Box boxes[] = {
        {716, 462, 746, 494, false}, // 狼の巣
        {874, 342, 904, 374, false}, // 深き坑道
        {814, 182, 844, 214, false}, // 岩窟の館
        {636, 262, 666, 294, true},  // 石門砦
    };
    for (const Box& b : boxes) {
        if (b.blueBefore)
            EXPECT_GT(eastBlue(shots.at(kShotBefore), b.x0, b.y0, b.x1, b.y1), 100) << b.x0;
        else
            EXPECT_LT(eastBlue(shots.at(kShotBefore), b.x0, b.y0, b.x1, b.y1), 20) << b.x0;
        EXPECT_GT(eastBlue(shots.at(kShotAfter), b.x0, b.y0, b.x1, b.y1), 100) << b.x0;
    }
}

} // namespace
