// Single-person play of the bundled scenario from the title, headless at 1024 x 768, by mouse
// clicks at the places the windows stand: EASY, 辺境の七王国, a click off the spots of the selection
// map and the roamer ヒルド of the old watchtower, the opening story answered, then the hero menu's
// 探索, 古塚's B 1 階 and 決定. On the floor ヒルド stands as the party: the corps strip's first button
// selects her and a right click on the minimap sends her to the open exit; the floor is cleared and
// the next one begins. There the troop window's 退却 and its 決定 withdraw her: she walks back to
// the entrance, the floor fails and the world map comes back with her hero menu, whose 行動終了
// ends the turn. The next turn she explores again and withdraws from the first floor. No
// battle-end caption shows on a floor. Each step is checked in the trace and on its screenshot,
// and the automatic save holds the second turn.
#include "e2e/RunGame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// Screen points at 1024 x 768.
// The title's EASY; the prologue's text; the first scenario of the list; the selection map's
// notice; off the spots; the first row of the persons list (ヒルド); 決定 of the new game's question.
const char* const kHeroDungeonToTheWorld =
    "20 move 512 481\n30 click left 512 481\n"
    "120 click left 512 350\n180 move 334 273\n185 click left 334 273\n260 click left 512 404\n"
    "280 move 600 600\n300 click left 600 600\n360 move 172 234\n365 click left 172 234\n"
    "420 click left 462 451\n";

// The opening story: two message pages, the screen text, the choice's first row, a third page, the
// question's 決定 and the notice's 確認.
const char* const kHeroDungeonStory =
    "720 click left 512 650\n800 click left 512 650\n880 click left 512 650\n960 click left 512 650\n"
    "1040 click left 512 650\n1120 click left 512 360\n1300 move 512 262\n1305 click left 512 262\n"
    "1400 click left 512 650\n1480 click left 512 650\n1560 click left 512 650\n"
    "1640 move 462 408\n1645 click left 462 408\n1720 move 512 438\n1725 click left 512 438\n";

// The hero menu's 探索; the dungeon window's B 1 階; 決定 of its two-line question; the floor's
// opening caption clicked away; the corps strip's first button; a right click on the minimap at
// the open exit; the notice of the next floor's 確認.
const char* const kHeroDungeonFirstFloor =
    "2100 move 792 732\n2105 click left 792 732\n2200 move 512 228\n2205 click left 512 228\n"
    "2300 move 462 418\n2305 click left 462 418\n2720 click left 320 240\n"
    "2800 move 36 731\n2805 click left 36 731\n2820 move 879 672\n2825 click right 879 672\n"
    "4500 click left 512 438\n";

// On the next floor: its caption clicked away, her button, the troop window's 退却 and 決定 of its
// question; the failed floor's notice's 確認; the hero menu's 行動終了 and 決定 of its question.
const char* const kHeroDungeonWithdrawal =
    "4600 click left 320 240\n4660 move 36 731\n4665 click left 36 731\n4700 move 299 478\n"
    "4705 click left 299 478\n4760 move 462 408\n4765 click left 462 408\n5420 click left 512 414\n"
    "5800 move 792 700\n5805 click left 792 700\n5900 move 462 408\n5905 click left 462 408\n";

// The second turn: 探索, B 1 階, 決定, and on the floor the same withdrawal and turn end.
const char* const kHeroDungeonSecondTurn =
    "6500 move 792 732\n6505 click left 792 732\n6600 move 512 228\n6605 click left 512 228\n"
    "6700 move 462 418\n6705 click left 462 418\n"
    "7120 click left 320 240\n7200 move 36 731\n7205 click left 36 731\n7240 move 299 478\n"
    "7245 click left 299 478\n7300 move 462 408\n7305 click left 462 408\n7960 click left 512 414\n"
    "8300 move 792 700\n8305 click left 792 700\n8400 move 462 408\n8405 click left 462 408\n";

struct HeroDungeonRun : e2e::BundledRun {
    e2e::TempDir work;

    void play(const std::string& input, int frames, const std::vector<int>& shotFrames) {
        static_cast<e2e::BundledRun&>(*this) = e2e::playBundled(work, input, frames, {.shots = shotFrames});
    }
    // Where the line was traced at or after from; npos when it was not.
    size_t at(const char8_t* line, size_t from = 0) const {
        return from == std::string::npos ? from : r.err.find(e2e::utf8(line), from);
    }
};

TEST(HeroDungeonRun, ARoamerExploresTheBarrowWithHerTroopOfOne) {
    HeroDungeonRun run;
    run.play(std::string(kHeroDungeonToTheWorld) + kHeroDungeonStory + kHeroDungeonFirstFloor +
                 kHeroDungeonWithdrawal + kHeroDungeonSecondTurn,
             8480,
             {2090, 2190, 3190, 4490, 4750, 5790, 5890, 6490});
    ASSERT_EQ(run.r.exitCode, 0) << run.r.err;

    // The person chosen alone, the world map with her hero menu at the watchtower.
    const size_t chosen = run.at(u8"人物：  ヒルド\\n\\nこれでよろしいですか？ [決定|取消]\n");
    ASSERT_NE(chosen, std::string::npos) << run.r.err;
    const size_t world = run.at(u8"stage: 1\n", chosen);
    const size_t menu = run.at(u8"heromenu: ヒルド 放浪中 浪人 400\n", world);
    ASSERT_NE(menu, std::string::npos) << run.r.err;

    // 探索: the dungeon window with its first floor, the question, the floor.
    const size_t listed = run.at(u8"dungeon: 古塚: B 1 階\n", menu);
    const size_t asked = run.at(u8"dialog: 古塚 B 1 階$を探索しますか？ [決定|取消]\n", listed);
    const size_t entered = run.at(u8"dungeon: d_barrow floor 1\nstage: 2\n", asked);
    ASSERT_NE(entered, std::string::npos) << run.r.err;

    // Sent to the exit, she clears the floor and the party goes on.
    const size_t second = run.at(u8"dungeon: d_barrow floor 2\n", entered);
    const size_t cleared = run.at(u8"dialog: 1階をクリアしました [確認]\n", second);
    const size_t onward = run.at(u8"dialog: 次のフロアへ進みます [確認]\nstage: 2\n", cleared);
    ASSERT_NE(onward, std::string::npos) << run.r.err;
    EXPECT_EQ(run.at(u8"全ユニットが撤収しました"), run.at(u8"全ユニットが撤収しました", onward)) << run.r.err;
    EXPECT_EQ(run.at(u8"探索に失敗しました"), run.at(u8"探索に失敗しました", onward)) << run.r.err;

    // Twice: withdrawn, she is gone from the floor, which fails; the world map comes back with her
    // hero menu, and its 行動終了 asks to end the turn. The second time the window lists both floors.
    size_t from = onward;
    for (const char8_t* const listed : {u8"", u8"dungeon: 古塚: B 1 階 / B 2 階\n"}) {
        SCOPED_TRACE(from == onward ? "first turn" : "second turn");
        if (*listed) {
            from = run.at(u8"dialog: 古塚 B 1 階$を探索しますか？ [決定|取消]\ndungeon: d_barrow floor 1\nstage: 2\n",
                          run.at(listed, from));
            ASSERT_NE(from, std::string::npos) << run.r.err;
        }
        const size_t asked = run.at(u8"dialog: 選択部隊を退却させますか？ [決定|取消]\n", from);
        const size_t withdrawn = run.at(u8"dialog: 全ユニットが撤収しました [確認]\n"
                                        u8"dialog: 探索に失敗しました$古塚から脱出します [確認]\n"
                                        u8"stage: 1\nheromenu: ヒルド 放浪中 浪人 400\n",
                                        asked);
        from = run.at(u8"dialog: プレイヤーのターンを終了します [決定|取消]\n", withdrawn);
        ASSERT_NE(from, std::string::npos) << run.r.err;
    }

    // No battle-end caption or reward shows on a floor.
    EXPECT_EQ(run.at(u8"caption: "), std::string::npos) << run.r.err;

    // The hero menu at the bottom right; the dungeon window in the middle.
    EXPECT_GT(e2e::litPixels(run.shot(2090), 742, 506, 1024, 768), 282 * 262 * 9 / 10);
    EXPECT_GT(e2e::litPixels(run.shot(2190), 350, 160, 670, 600), 320 * 440 * 9 / 10);
    // On the floor the corps strip has her button beside its three fixed ones, and the life
    // window a row for her: the party stands on the floor.
    const plat::Bitmap& floor = run.shot(3190);
    EXPECT_GT(e2e::litPixels(floor, 92, 714, 124, 748), 32 * 34 * 3 / 4);
    EXPECT_GT(e2e::litPixels(floor, 876, 12, 910, 40), 34 * 28 * 3 / 4);
    // The next floor's notice with her face in the middle of the screen.
    EXPECT_GT(e2e::litPixels(run.shot(4490), 356, 316, 452, 410), 96 * 94 * 9 / 10);
    // The withdrawal's question and the turn end's in the middle of the screen; the hero menu back
    // after the floor and at the start of the next turn.
    EXPECT_GT(e2e::litPixels(run.shot(4750), 340, 330, 680, 430), 340 * 100 * 9 / 10);
    EXPECT_GT(e2e::litPixels(run.shot(5890), 340, 330, 680, 430), 340 * 100 * 9 / 10);
    for (int frame : {5790, 6490}) {
        SCOPED_TRACE(frame);
        EXPECT_GT(e2e::litPixels(run.shot(frame), 742, 506, 1024, 768), 282 * 262 * 9 / 10);
    }

    // The automatic save was made at the start of the second turn (counted from 0).
    const e2e::RunResult dump = e2e::runSavedump(run.work.path(), {"data/a_default/auto.sav"});
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    EXPECT_EQ(e2e::dumpNumber(dump.out, "[turn]", "turn"), 1) << dump.out.substr(0, 400);
}

} // namespace
