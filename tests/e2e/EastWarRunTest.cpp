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

class EastInput {
public:
    void at(int frame, const std::string& event) { events_.emplace(frame, event); }
    void click(int frame, int x, int y) {
        const std::string point = std::to_string(x) + " " + std::to_string(y);
        at(frame - 5, "move " + point);
        at(frame, "click left " + point);
    }
    // The turn window, 決定, then Enter and the notice's 決定 (its place moves with its lines).
    void endTurn(int from, int frames) {
        click(from, 960, 16);
        click(from + 50, 462, 408);
        for (int frame = from + 90, k = 0; frame < from + frames - 30; frame += 30, ++k) {
            at(frame, "key Return");
            if (k % 2 == 0)
                click(frame + 15, 462, k % 4 == 0 ? 418 : 408);
        }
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

constexpr int kTurnEnd = 900, kBattle = 2800, kContract = 160;
constexpr int kShotBefore = 1090, kFrames = 1100 + kTurnEnd + 4 * (kContract + kBattle) + 3 * kTurnEnd + 900;
constexpr int kShotAfter = kFrames - 10;

// EASY, the prologue, the second scenario and its text, the powers list closed, 石門砦's flag, 決定
// and the question; the opening; the first turn ended at once; then in each of the next four turns
// 契約 with both offered brigades taken, 出撃 (the opening caption, the fast speed, the battle's pages
// and end captions) and the turn's end.
std::string eastInput() {
    EastInput in;
    in.click(30, 512, 481);
    in.at(120, "click left 512 350");
    in.click(185, 334, 321);
    in.at(260, "click left 512 404");
    in.click(280, 779, 198);
    in.click(325, 640, 300);
    in.click(350, 600, 541);
    in.at(400, "click left 462 451");
    for (int frame = 440; frame < 1000; frame += 40) {
        in.at(frame, "click left 512 650");
        in.at(frame + 20, "click left 512 360");
    }
    in.at(1000, "key Return");
    int from = 1100;
    in.endTurn(from, kTurnEnd);
    from += kTurnEnd;
    for (int turn = 2; turn <= 5; ++turn) {
        in.click(from, 850, 719);
        in.click(from + 40, 285, 140);
        in.click(from + 80, 285, 258);
        in.click(from + 120, 490, 43);
        from += kContract;
        in.click(from, 670, 718);
        in.click(from + 255, 512, 300);
        in.at(from + 305, "key Z");
        for (int frame = from + 345; frame < from + kBattle; frame += 40) {
            in.click(frame, 512, 700);
            in.at(frame + 20, "key Return");
        }
        from += kBattle;
        in.endTurn(from, kTurnEnd);
        from += kTurnEnd;
    }
    return in.text();
}

size_t eastCount(const std::string& text, const std::string& line) {
    size_t n = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
        ++n;
    return n;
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
    const std::string data = e2e::copyBundled(work);
    ASSERT_FALSE(data.empty());
    work.write("input.txt", eastInput());
    std::vector<std::string> args = {"--data", "data", "--seed", "3", "--input", "input.txt", "--frames",
                                     std::to_string(kFrames)};
    for (int frame : {kShotBefore, kShotAfter}) {
        args.push_back("--screenshot");
        args.push_back(std::to_string(frame) + ":shot" + std::to_string(frame) + ".png");
    }
    for (const char* word : {"s", "1024", "768"})
        args.push_back(word);
    const e2e::RunResult r = e2e::runGame(work.path(), args);
    const std::string& err = r.err;
    ASSERT_EQ(r.exitCode, 0) << err;
    const auto count = [&err](const char8_t* line) { return eastCount(err, e2e::utf8(line)); };
    EXPECT_EQ(err.find("message:"), std::string::npos) << err;
    EXPECT_EQ(count(u8"勢力：  東辺境伯領\\n"), 1u) << err;

    // Each sortie fields both contracted brigades and is won: the wolves, the raiders (the pact
    // still holds), the mine, the hall.
    EXPECT_EQ(count(u8"brigade: 2 offered, 2 contracted\n"), 3u) << err;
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
    const std::string save = data + "/a_default/auto.sav";
    ASSERT_FALSE(e2e::readFile(save).empty());
    const std::string dump = e2e::runSavedump(work.path(), {save}).out;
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
    std::map<int, plat::Bitmap> shots;
    for (int frame : {kShotBefore, kShotAfter}) {
        std::string error;
        ASSERT_TRUE(e2e::decodeFile(work.path() + "/shot" + std::to_string(frame) + ".png", shots[frame], error))
            << error;
    }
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
            EXPECT_GT(eastBlue(shots[kShotBefore], b.x0, b.y0, b.x1, b.y1), 100) << b.x0;
        else
            EXPECT_LT(eastBlue(shots[kShotBefore], b.x0, b.y0, b.x1, b.y1), 20) << b.x0;
        EXPECT_GT(eastBlue(shots[kShotAfter], b.x0, b.y0, b.x1, b.y1), 100) << b.x0;
    }
}

} // namespace
