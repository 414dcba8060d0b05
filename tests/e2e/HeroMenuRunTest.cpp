// Single-person play and watching play at 1024 x 768, headless, by the mouse: a rank-0 talent of the
// western realm is played alone at a keep with a dungeon and acts through the hero menu at the
// bottom right, one command a run: hiring refused, the troop reordered and saved, both lists sorted,
// marking and scrolling, the dungeon of a loaded game, roaming, watching with the hero's faint
// panel, and a paused watcher declining or taking the replay of a listed person. Each step is shot;
// the saves are read back with the dump tool.
#include "e2e/RunGame.h"
#include "platform/Image.h"
#include "platform/Raster.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// The hero, a talent of the lowest rank, serves the western lord at the keep, which has a dungeon,
// with a footman, an archer and a page who is his retainer; the east holds a mill with a talent and
// its capital far to the right on a world map twice the screen's width, its left half green and its
// right half blue. The scenario's "dungeon" switch counts only when the game knows its scenario,
// which a save loaded at the title does.
const std::string kHeroRunWorld = R"(
context {
 npm_play = on
 init_background = hm_map.png
}
scenario hm_tale {
 name = 英雄の試し
 dungeon = on
}
field hm_floor {
 image = hm_floor
 color = 40, 60, 160
}
object hm_wall {
 type = wall
 image = hm_wall
 width = 64
 height = 64
}
object hm_in {
 type = start
 image = hm_in
 width = 48
 height = 32
}
object hm_out {
 type = goal
 image = hm_out
 width = 48
 height = 32
}
object hm_box {
 type = box
 image = hm_in
 width = 32
 height = 32
}
dungeon hm_cave {
 name = 英雄の洞
 max = 2
 home = 10, 10, 3
 limit = 400
 floor = hm_floor
 wall = hm_wall
 start = hm_in
 goal = hm_out
 box = hm_box
 home@1 = 10, 10, 3, 4242
 open@1 = on
}
class hm_foot {
 name = 歩兵
 image = soldier
 hp = 100
 attack = 10
 defense = 10
 speed = 10
 move = 300
}
class hm_bow {
 name = 弓兵
 image = archer
 hp = 80
 attack = 12
 defense = 6
 speed = 10
 move = 300
}
class hm_guard {
 name = 衛兵
 image = knight
 hp = 120
 attack = 8
 defense = 14
 speed = 8
 move = 300
}
power p_home {
 name = 西の国
 master = u_lord
 member = s_keep
}
power p_east {
 name = 東の国
 master = u_east
 member = s_east, s_mill
}
unit u_lord {
 name = ロード
 class = hm_guard
}
unit u_east {
 name = イース
 class = hm_guard
}
unit u_hero {
 name = ヒーロー
 class = hm_foot
 talent = on
 member = hm_foot, hm_bow, u_page
}
unit u_page {
 name = ペイジ
 class = hm_bow
 talent = on
}
unit u_rival {
 name = ライバル
 class = hm_foot
 talent = on
}
spot s_keep {
 name = 西の砦
 x = 200
 y = 90
 image = castle
 member = u_lord, u_hero
 dungeon = hm_cave
}
spot s_mill {
 name = 東の水車
 x = 600
 y = 90
 image = castle
 member = u_rival
}
spot s_east {
 name = 東の町
 x = 1700
 y = 90
 image = castle
 member = u_east
}
)";

std::string heroRunScript(const std::string& opening) {
    return kHeroRunWorld + R"(
event world {
 if (laid == 0) {
  set(laid, 1)
  addSpot(s_keep) addSpot(s_mill) addSpot(s_east)
  addPower(p_home) addPower(p_east)
  )" + opening +
           R"(
 }
 showSpot(s_keep) showSpot(s_mill) showSpot(s_east)
 linkSpot(s_keep, s_mill) linkSpot(s_mill, s_east)
}
)";
}

// The world map: left half green, right half blue.
constexpr uint32_t kHeroRunWest = 0x204020, kHeroRunEast = 0x202060;

std::string heroRunMap() {
    plat::Bitmap map(2048, 768);
    for (int32_t y = 0; y < map.height(); ++y)
        for (int32_t x = 0; x < map.width(); ++x)
            map.setPixel(x, y, 0xFF000000u | (x < 1024 ? kHeroRunWest : kHeroRunEast));
    const std::vector<uint8_t> png = plat::encodePng(map);
    return std::string(png.begin(), png.end());
}

// Screen points at 1024 x 768. The hero menu stands at (742, 506)-(1024, 768) with its content from
// (758, 522): its buttons' centres.
constexpr plat::Point kHeroRunTurnEnd{792, 701}, kHeroRunTroop{852, 701}, kHeroRunRoam{912, 701},
    kHeroRunHire{972, 701}, kHeroRunTools{972, 732}, kHeroRunWatch{912, 732}, kHeroRunExplore{792, 732};
// A question's 決定 for one line and for two, a notice's 確認 for one line and for two.
constexpr plat::Point kHeroRunYes{462, 408}, kHeroRunYes2{462, 418}, kHeroRunOk{512, 403}, kHeroRunOk2{512, 413};
// The function window, centred: 勢力一覧, 人材一覧, セーブ; the save window's row 5.
constexpr plat::Point kHeroRunPowers{512, 280}, kHeroRunPersons{512, 307}, kHeroRunSave{444, 411},
    kHeroRunSaveRow5{505, 445};
// The member window at (264, 313)-(760, 455), content from (280, 359): slot k's picture and its F box.
plat::Point heroRunSlot(int32_t k) {
    return {324 + 56 * k, 387};
}
plat::Point heroRunFront(int32_t k) {
    return {296 + 56 * k, 383};
}
// The persons list from (136, 144): the heads of 身分 and 所属勢力, row k's name (from 1).
constexpr plat::Point kHeroRunRankHead{302, 176}, kHeroRunPowerHead{592, 176};
plat::Point heroRunPersonRow(int32_t k) {
    return {212, 197 + 20 * k};
}
// The powers list at (229, 184)-(795, 584): row k's name (from 1).
plat::Point heroRunPowerRow(int32_t k) {
    return {325, 235 + 24 * k};
}

// Input lines: the pointer moved onto the point, then a click five frames later.
std::string heroRunClick(int frame, const plat::Point& p, const char* button = "left") {
    const std::string at = std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
    return std::to_string(frame) + " move " + at + std::to_string(frame + 5) + " click " + button + " " + at;
}

// Whether the lines appear in the trace in this order.
::testing::AssertionResult heroRunInOrder(const std::string& traced, const std::vector<std::string>& lines) {
    size_t at = 0;
    for (const std::string& line : lines) {
        const size_t found = traced.find(line, at);
        if (found == std::string::npos)
            return ::testing::AssertionFailure() << "missing after byte " << at << ": " << line << "\n" << traced;
        at = found + line.size();
    }
    return ::testing::AssertionSuccess();
}

// Pixels of the box within a few steps of the colour.
int heroRunNear(const plat::Bitmap& shot, uint32_t colour, int x0, int y0, int x1, int y1, int slack = 24) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint32_t p = shot.pixel(x, y);
            bool near = true;
            for (const int shift : {0, 8, 16})
                near = near && std::abs(int(p >> shift & 0xFF) - int(colour >> shift & 0xFF)) <= slack;
            n += near;
        }
    return n;
}

// Pixels of the box tinted as a spot's mark glows over the map: pink (red well over green and blue,
// blue over green) or red (red well over both, blue not over green).
int heroRunTinted(const plat::Bitmap& shot, bool pink, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint32_t p = shot.pixel(x, y);
            const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
            n += pink ? r > g + 60 && r > b + 30 && b > g + 30 : r > g + 60 && r > b + 60 && b < g + 20;
        }
    return n;
}

// Pixels of the box that are not the plain world map: windows' skins and text. The skins are dark,
// so a window is told by its colour, not by its brightness.
int heroRunWindow(const plat::Bitmap& shot, int x0, int y0, int x1, int y1) {
    return (x1 - x0) * (y1 - y0) - heroRunNear(shot, kHeroRunWest, x0, y0, x1, y1, 12) -
           heroRunNear(shot, kHeroRunEast, x0, y0, x1, y1, 12);
}

// Pixels of the box that differ between two pictures.
int heroRunChanged(const plat::Bitmap& a, const plat::Bitmap& b, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

struct HeroRun {
    e2e::TempDir work;
    e2e::RunResult r;
    std::string dump;
    // A new game of the fixture whose world event runs the opening, played by the input.
    void play(const std::string& opening, const std::string& input, int frames,
              const std::vector<std::string>& shots = {}) {
        work.write("data/mine/image/hm_map.png", heroRunMap());
        std::vector<std::string> extra;
        for (const std::string& shot : shots)
            extra.insert(extra.end(), {"--screenshot", shot});
        dump = e2e::runWorldEvent(work, heroRunScript(opening), input, frames, r, extra);
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    // The same folder's game started again at the title, played by the input.
    void playFromTitle(const std::string& input, int frames, const std::vector<std::string>& shots = {}) {
        work.write("input.txt", input);
        std::vector<std::string> args = {"--data", "data",    "--seed",   "3",
                                         "--input", "input.txt", "--frames", std::to_string(frames)};
        for (const std::string& shot : shots)
            args.insert(args.end(), {"--screenshot", shot});
        args.insert(args.end(), {"s", "1024", "768"});
        r = e2e::runGame(work.path(), args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    std::string savedDump(const std::string& file) {
        const std::string save = work.path() + "/data/mine/" + file;
        return e2e::readFile(save).empty() ? std::string() : e2e::runSavedump(work.path(), {save}).out;
    }
    plat::Bitmap shot(const std::string& name) {
        plat::Bitmap picture;
        std::string error;
        EXPECT_TRUE(e2e::decodeFile(work.path() + "/" + name, picture, error)) << error;
        return picture;
    }
    size_t count(const char8_t* line) const { return e2e::count(r.err, e2e::utf8(line)); }
};

const char* const kHeroRunAlone = "changePlayer(u_hero)";

std::vector<std::string> heroRunLines(std::initializer_list<const char8_t*> lines) {
    std::vector<std::string> out;
    for (const char8_t* line : lines)
        out.push_back(e2e::utf8(line));
    return out;
}

TEST(HeroMenuRun, ARankZeroTalentIsRefusedRetainers) {
    HeroRun run;
    run.play(kHeroRunAlone, heroRunClick(100, kHeroRunHire), 200,
             {"90:menu.png", "150:refused.png"});
    EXPECT_TRUE(heroRunInOrder(run.r.err, heroRunLines({u8"heromenu: ヒーロー 西の国 一般 序列 1/1位 0\n",
                                                         u8"help: 陪臣を雇用します\n",
                                                         u8"dialog: 陪臣雇用は「上士」以上の身分でのみ可能です [確認]\n"})));
    EXPECT_EQ(run.count(u8"merce:"), 0u) << run.r.err;
    // The panel at the bottom right with its skin; the map elsewhere; the notice in the middle.
    const plat::Bitmap menu = run.shot("menu.png");
    EXPECT_GT(heroRunWindow(menu, 758, 522, 1008, 752), 20000);
    EXPECT_EQ(heroRunWindow(menu, 0, 300, 700, 700), 0);
    EXPECT_GT(heroRunWindow(run.shot("refused.png"), 340, 330, 680, 430), 20000);
}

TEST(HeroMenuRun, TheTroopWindowReordersByARightDragAndTheSaveKeepsIt) {
    HeroRun run;
    // 状態; slot 1 (the footman) dragged with the right button over slot 2 onto slot 3 (the page);
    // the F box of slot 2 (the archer); then 機能, セーブ and the save window's row 5.
    const plat::Point from = heroRunSlot(1), over = heroRunSlot(2), onto = heroRunSlot(3);
    const std::string drag = "140 move " + std::to_string(from.x) + " " + std::to_string(from.y) +
                             "\n150 down right " + std::to_string(from.x) + " " + std::to_string(from.y) +
                             "\n153 move " + std::to_string(over.x) + " " + std::to_string(over.y) + "\n158 move " +
                             std::to_string(onto.x) + " " + std::to_string(onto.y) + "\n160 move " +
                             std::to_string(onto.x) + " " + std::to_string(onto.y + 3) + "\n165 up right " +
                             std::to_string(onto.x) + " " + std::to_string(onto.y + 3) + "\n";
    run.play(kHeroRunAlone,
             heroRunClick(100, kHeroRunTroop) + drag + heroRunClick(180, heroRunFront(2)) + "200 move 100 600\n" +
                 heroRunClick(220, kHeroRunTools) + heroRunClick(260, kHeroRunSave) +
                 heroRunClick(300, kHeroRunSaveRow5),
             360, {"130:troop.png", "162:dragging.png", "195:front.png", "350:saved.png"});
    EXPECT_TRUE(heroRunInOrder(run.r.err, heroRunLines({u8"heromember: ヒーローの部隊: u_hero B hm_foot B hm_bow B u_page B\n",
                                                         u8"heromember: ヒーローの部隊: u_hero B u_page B hm_bow B hm_foot B\n",
                                                         u8"save: save5.sav\n"})));
    // The turn's start saved the troop as the scenario gave it; row 5 holds it reordered, the archer
    // in the front line.
    EXPECT_EQ(e2e::dumpRecordField(e2e::dumpRecord(run.dump, "u_hero"), "troopMembers"),
              "[\"hm_foot\", \"hm_bow\", \"u_page\"]")
        << run.dump;
    const std::string saved = run.savedDump("save5.sav");
    EXPECT_EQ(e2e::dumpRecordField(e2e::dumpRecord(saved, "u_hero"), "troopMembers"),
              "[\"u_page\", \"hm_bow\", \"hm_foot\"]")
        << saved;
    EXPECT_EQ(e2e::dumpRecordField(e2e::dumpRecord(run.dump, "hm_bow"), "frontLine"), "0");
    EXPECT_EQ(e2e::dumpRecordField(e2e::dumpRecord(saved, "hm_bow"), "frontLine"), "1");
    // The member window's skin in the middle of the screen, over the dark map.
    EXPECT_GT(heroRunWindow(run.shot("troop.png"), 280, 330, 600, 450), 20000);
    EXPECT_EQ(heroRunWindow(run.shot("troop.png"), 0, 470, 700, 760), 0);
    // While the drag runs, the slot under the pointer is framed in cyan.
    EXPECT_GT(heroRunNear(run.shot("dragging.png"), 0x00FFFF, 472, 367, 512, 419, 8), 100);
    EXPECT_EQ(heroRunNear(run.shot("front.png"), 0x00FFFF, 472, 367, 512, 419, 8), 0);
}

TEST(HeroMenuRun, TheFunctionButtonOpensBothListsThatSortMarkAndScroll) {
    HeroRun run;
    // 機能, 人材一覧, 身分 descending, 所属勢力 ascending, the pointer on row 4; 機能, 勢力一覧, the
    // pointer on 東の国 and a click on its name.
    const plat::Point rival = heroRunPersonRow(4), east = heroRunPowerRow(2);
    run.play(kHeroRunAlone,
             heroRunClick(100, kHeroRunTools) + heroRunClick(140, kHeroRunPersons) +
                 heroRunClick(180, kHeroRunRankHead) + heroRunClick(220, kHeroRunPowerHead, "right") + "260 move " +
                 std::to_string(rival.x) + " " + std::to_string(rival.y) + "\n" + heroRunClick(300, kHeroRunTools) +
                 heroRunClick(340, kHeroRunPowers) + "380 move " + std::to_string(east.x) + " " +
                 std::to_string(east.y) + "\n" + heroRunClick(400, east),
             500, {"90:start.png", "290:persons.png", "395:powers.png", "490:scrolled.png"});
    // Opened by name (descending kana); by rank, masters first and the retainer last, ties in the
    // previous order; by power ascending, each power's persons in rank order.
    EXPECT_TRUE(heroRunInOrder(run.r.err, heroRunLines({u8"personinfo: 5 u_east u_hero u_page u_rival u_lord\n",
                                                         u8"personinfo: 5 u_east u_lord u_hero u_rival u_page\n",
                                                         u8"personinfo: 5 u_page u_hero u_lord u_rival u_east\n",
                                                         u8"powerinfo: p_home p_east\n"})));
    // The hovered person's spot, the mill, is ringed in pink above the list; the keep (below the
    // hero's red-clad figure) is not.
    const plat::Bitmap persons = run.shot("persons.png");
    EXPECT_GT(heroRunTinted(persons, true, 480, 0, 720, 128), 500);
    EXPECT_EQ(heroRunTinted(persons, true, 80, 66, 320, 128), 0);
    // The hovered power's spots ringed in red, the mill among them (below the castles' red roofs).
    const plat::Bitmap powers = run.shot("powers.png");
    EXPECT_GT(heroRunTinted(powers, false, 480, 0, 720, 180), 500);
    EXPECT_EQ(heroRunTinted(powers, false, 80, 125, 320, 180), 0);
    EXPECT_GT(heroRunTinted(powers, false, 480, 125, 720, 180), 50);
    // The click on the name scrolled the map to the eastern capital: the corner shows the blue half.
    EXPECT_GT(heroRunNear(run.shot("start.png"), kHeroRunWest, 0, 650, 200, 768, 4), 20000);
    const plat::Bitmap scrolled = run.shot("scrolled.png");
    EXPECT_GT(heroRunNear(scrolled, kHeroRunEast, 0, 650, 200, 768, 4), 20000);
    EXPECT_EQ(heroRunNear(scrolled, kHeroRunWest, 0, 650, 200, 768, 4), 0);
}

TEST(HeroMenuRun, ExploringEntersTheSpotsDungeonOnceTheScenarioAllowsIt) {
    HeroRun run;
    // A new game does not know its scenario: no 探索, and a click where it would stand does nothing.
    run.play(std::string(kHeroRunAlone) + " setud(@scenario, hm_tale)", heroRunClick(100, kHeroRunExplore), 160);
    EXPECT_NE(run.dump.find("\"@scenario\" = \"hm_tale\""), std::string::npos) << run.dump;
    EXPECT_EQ(run.count(u8"dungeon:"), 0u) << run.r.err;
    EXPECT_EQ(run.count(u8"dialog:"), 0u) << run.r.err;
    // Its save loaded by 続き at the title, the hero menu has 探索: the dungeon window, B 1 階, 決定.
    run.playFromTitle("20 move 512 631\n30 click left 512 631\n" + heroRunClick(80, {505, 265}) +
                          heroRunClick(250, kHeroRunExplore) + heroRunClick(290, {512, 228}) +
                          heroRunClick(330, kHeroRunYes2),
                      460, {"240:loaded.png", "320:dungeon.png", "450:floor.png"});
    EXPECT_TRUE(heroRunInOrder(run.r.err, heroRunLines({u8"load: auto.sav\n",
                                                         u8"heromenu: ヒーロー 西の国 一般 序列 1/1位 0\n",
                                                         u8"help: この地を探索します\n",
                                                         u8"dungeon: 英雄の洞: B 1 階\n",
                                                         u8"dialog: 英雄の洞 B 1 階$を探索しますか？ [決定|取消]\n",
                                                         u8"dungeon: hm_cave floor 1\n",
                                                         u8"stage: 2\n"})));
    // The dungeon window's skin in the middle; the floor's field once entered.
    EXPECT_GT(heroRunWindow(run.shot("dungeon.png"), 360, 170, 660, 600), 100000);
    EXPECT_GT(heroRunNear(run.shot("floor.png"), 0x2040A0, 760, 640, 1000, 760, 12), 2000);
}

TEST(HeroMenuRun, RoamingLeavesThePowerAndTheTurnIsSpent) {
    HeroRun run;
    // 放浪, 決定, the notices, then 旗上げ where 放浪 stood.
    run.play(kHeroRunAlone,
             heroRunClick(100, kHeroRunRoam) + heroRunClick(140, kHeroRunYes) + heroRunClick(200, kHeroRunOk) +
                 heroRunClick(250, kHeroRunOk) + heroRunClick(290, kHeroRunRoam),
             360, {"190:roamed.png", "340:acted.png"});
    EXPECT_TRUE(heroRunInOrder(run.r.err, heroRunLines({u8"help: 所属陣営を離れて放浪します\n",
                                                         u8"dialog: 西の国の陣営を離れて野に下りますか？ [決定|取消]\n",
                                                         u8"dialog: ヒーローは放浪しました [確認]\n",
                                                         u8"heromenu: ヒーロー 放浪中 浪人 0\n",
                                                         u8"help: 中立領地で独立勢力を興します\n",
                                                         u8"dialog: すでに行動済みです [確認]\n"})));
    EXPECT_EQ(run.count(u8"dialog: この地で旗上げしますか？"), 0u) << run.r.err;
    // The panel stays at the bottom right through it.
    EXPECT_GT(heroRunWindow(run.shot("acted.png"), 758, 522, 1008, 752), 20000);
}

TEST(HeroMenuRun, WatchingShowsTheHeroFaintlyWithItsRetainers) {
    HeroRun run;
    // A truce both ways keeps battles off the watched screen.
    run.play(std::string(kHeroRunAlone) + " setTruce(p_home, p_east, 20) setTruce(p_east, p_home, 20)",
             heroRunClick(100, kHeroRunWatch) + heroRunClick(140, kHeroRunYes2) + heroRunClick(200, kHeroRunOk2) +
                 "240 move 300 400\n",
             340, {"90:alone.png", "330:watching.png"});
    EXPECT_TRUE(heroRunInOrder(
        run.r.err,
        heroRunLines({u8"dialog: 静観してヒーローの今後を見守りますか？\\nヒーローがクリアするとエンディングが見れます [決定|取消]\n",
                      u8"dialog: 静観中はスペースキーか中央クリックを押し続ける事で\\nポーズできます [確認]\n",
                      u8"heromenu: ヒーロー 西の国 一般 序列 1/1位 0 陪臣：ペイジ\n"})));
    EXPECT_EQ(e2e::dumpRecordField(e2e::dumpRecord(run.dump, "u_hero"), "isPlayerPerson"), "0") << run.dump;
    EXPECT_NE(run.dump.find("\"@hero\" = \"u_hero\""), std::string::npos) << run.dump;
    // The panel's skin fades to alpha 48; "ヒーローを静観" under the turn.
    const plat::Bitmap alone = run.shot("alone.png"), watching = run.shot("watching.png");
    EXPECT_GT(heroRunWindow(alone, 760, 525, 1005, 610), 10000);
    EXPECT_LT(heroRunWindow(watching, 760, 525, 1005, 610) * 3, heroRunWindow(alone, 760, 525, 1005, 610));
    EXPECT_EQ(heroRunNear(alone, 0xFFFFFF, 896, 34, 1024, 64, 8), 0);
    EXPECT_GT(heroRunNear(watching, 0xFFFFFF, 896, 34, 1024, 64, 8), 20);
}

// Watching play paused by Space with the pointer on the map: the pause's notice confirmed, the function
// window by a right click at the bottom right, its 人材一覧, the rival's row (4) clicked: the replay offer.
constexpr plat::Point kHeroRunPausedOk{512, 425}, kHeroRunCornerPersons{859, 532}, kHeroRunNo{562, 408};
std::string heroRunReplayOffer() {
    return "20 key space\n" + heroRunClick(60, kHeroRunPausedOk) + heroRunClick(90, {400, 500}, "right") +
           heroRunClick(130, kHeroRunCornerPersons) + heroRunClick(170, heroRunPersonRow(4));
}

TEST(HeroMenuRun, APausedWatcherDeclinesOrTakesTheReplayOfAListedPerson) {
    const std::string watched = "setud(@hero, u_hero) setTruce(p_home, p_east, 20) setTruce(p_east, p_home, 20)";
    const std::vector<std::string> offered = heroRunLines(
        {u8"dialog: ポーズしました\\nスペースキーか中央クリックで解除できます\\n右クリックすると機能ウィンドウが出ます [確認]\n",
         u8"personinfo: 5 u_east u_hero u_page u_rival u_lord\n", u8"dialog: ライバルで再プレイしますか？ [決定|取消]\n"});

    // 取消: still paused and watched; Space with the pointer back on the map lets the turns go on.
    HeroRun declined;
    declined.play(watched, heroRunReplayOffer() + heroRunClick(210, kHeroRunNo) + "240 move 60 700\n250 key space\n",
                  360, {"200:offer.png", "240:declined.png", "350:watching.png"});
    std::vector<std::string> lines = offered;
    lines.push_back(e2e::utf8(u8"heromenu: ヒーロー 西の国 一般 序列 1/1位 0 陪臣：ペイジ\n"));
    EXPECT_TRUE(heroRunInOrder(declined.r.err, lines));
    EXPECT_EQ(declined.count(u8"heromenu: ライバル"), 0u) << declined.r.err;
    // The paused world saved nothing; the turns after it did, still watching the hero with nobody played.
    EXPECT_GT(e2e::dumpNumber(declined.dump, "[turn]", "turn"), 1) << declined.dump;
    EXPECT_NE(declined.dump.find("\"@hero\" = \"u_hero\""), std::string::npos) << declined.dump;
    EXPECT_EQ(declined.dump.find("isPlayerPerson = 1"), std::string::npos) << declined.dump;
    // The question over the list, gone once declined; "ヒーローを静観" under the turn.
    EXPECT_GT(heroRunChanged(declined.shot("offer.png"), declined.shot("declined.png"), 330, 320, 695, 445), 1000);
    EXPECT_GT(heroRunNear(declined.shot("watching.png"), 0xFFFFFF, 896, 34, 1024, 64, 8), 20);

    // 決定: the rival is played from its turn on, the hero forgotten.
    HeroRun taken;
    taken.play(watched, heroRunReplayOffer() + heroRunClick(210, kHeroRunYes), 330, {"320:playing.png"});
    lines = offered;
    lines.push_back(e2e::utf8(u8"heromenu: ライバル 東の国 一般 序列 1/1位 0\n"));
    EXPECT_TRUE(heroRunInOrder(taken.r.err, lines));
    EXPECT_EQ(e2e::dumpRecordField(e2e::dumpRecord(taken.dump, "u_rival"), "isPlayerPerson"), "1") << taken.dump;
    EXPECT_EQ(e2e::dumpRecordField(e2e::dumpRecord(taken.dump, "u_hero"), "isPlayerPerson"), "0") << taken.dump;
    EXPECT_EQ(taken.dump.find("\"@hero\" = \"u_hero\""), std::string::npos) << taken.dump;
    // The rival's menu at full strength, no watching line under the turn.
    const plat::Bitmap playing = taken.shot("playing.png");
    EXPECT_GT(heroRunWindow(playing, 760, 525, 1005, 610), 10000);
    EXPECT_EQ(heroRunNear(playing, 0xFFFFFF, 896, 34, 1024, 64, 8), 0);
}

} // namespace
