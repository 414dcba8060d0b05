// The troop windows played in this process on a new game's world map at 1024 x 768, headless on the
// fixed clock, by the mouse: 編成, a member's status, drags between troops (one that moves, one that
// would give a troop an eighth member, one onto the player), a level label, 転職, 解雇 and 決定,
// 雇用 with either button, 契約 and 出撃 and back. After each step the game is saved and the save
// read back with the dump tool; each step's screen is checked where its window stands. The program
// itself, run on the same world, goes through the main menu's 編成, 雇用, 契約 and 出撃. The bundled
// world sets up what these windows read at its start.
#include "battle/BattleHarness.h"
#include "battle/GrassMap.h"
#include "e2e/RunGame.h"
#include "flow/GameManager.h"
#include "base/Globals.h"
#include "engine/ImageManager.h"
#include "flow/DialogWnd.h"
#include "flow/GameEvent.h"
#include "flow/Player.h"
#include "gamedata/GameData.h"
#include "platform/Image.h"
#include "worldui/BrigadeWnd.h"
#include "worldui/CharaWnd.h"
#include "worldui/ClassChgWnd.h"
#include "worldui/MercenaryWnd.h"
#include "worldui/StatusWnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The player's own person alone, and two troops of footmen with three and four members; three
// entries to hire, a class change list of two, three brigades offered whole. The world is held so
// that no turn end closes the menu; a short scene at the start brings the world map back with the
// brigades' settings in place for the offer; the battle ends on its first tick.
const char* const kTroopRunScript = R"(
context {
 troop_hires = f_foot, tr_sell, f_bow
 troop_brigades = tr_red, tr_blue, tr_green
 troop_foes = f_foot
}
field grass {
 image = grass
 color = 60, 140, 60
}
race f_folk {
 name = 平原の民
}
class f_foot {
 name = 歩兵
 image = soldier
 race = f_folk
 level = 2
 hp = 40
 attack = 10
 defense = 8
 speed = 5
 move = 60
 exp = 100
 exp_mul = 120
 t_price = 30
 cost = 10
 price = 50
 fkey = f_foot
 change = f_guard*3, f_bow*5
 help = 槍を持った歩兵。
}
class f_guard {
 name = 衛兵
 image = knight
 race = f_folk
 hp = 60
 attack = 12
 defense = 14
 c_price = 120
 fkey = f_foot
 help = 城門を守る兵。
}
class f_bow {
 name = 弓兵
 image = archer
 race = f_folk
 hp = 35
 dext = 12
 price = 70
 c_price = 200
 help = 後ろから矢を射る兵。
}
unit t1_mina {
 name = ミナ
 class = f_foot
 race = f_folk
 level = 10
 initial = on
 player = on
}
unit t2_ash {
 name = アッシュ
 class = f_foot
 race = f_folk
 level = 4
 initial = on
 member = f_foot*3
}
unit t3_birch {
 name = バーチ
 class = f_foot
 race = f_folk
 level = 5
 initial = on
 member = f_foot*4
}
unit tr_sell {
 name = 流れの傭兵
 class = f_foot
 race = f_folk
 price = 80
}
unit tr_red {
 name = 赤牙団
 class = f_foot
 race = f_folk
 price = 300
 member = f_foot*2, f_bow
}
unit tr_blue {
 name = 青鷺団
 class = f_bow
 race = f_folk
 price = 200
 member = f_bow*2
}
unit tr_green {
 name = 緑風団
 class = f_foot
 race = f_folk
 price = 250
 member = f_foot*3
}
event world {
 if (laid == 0) {
  set(laid, 1)
  setGameClear()
  set(capacity, 3)
  set(money, 2000)
  set(training, 100)
  setud(mercenary, troop_hires)
  setud(brigade_list, troop_brigades)
  set(brigade_min, 3)
  set(brigade_max, 3)
  set(brigade_mode, 1)
  setud(def_army, troop_foes)
  set(def_min, 1)
  set(def_max, 1)
  event(tr_scene)
 }
}
event tr_scene {
 bcg = field.png
 wait(5)
}
event fight {
 add(bnumber, 1)
 battleEvent(fight_end)
}
event fight_end {
 if (isAtkDead() == 0 && isDefDead() == 0) {
  endBattle(0)
 }
}
)";

// Screen points: the main menu's buttons; the formation window's content starts at (80, 190), a
// cell of row r and column k is 48 pixels square at (104 + 48k, 190 + 72r) with its level label
// under it; the status window's content starts at (628, 16), the class window's at (316, 56), the
// hiring window's at (528, 198), the brigade window's at (90, 85).
constexpr Point kTroopRunSortie{670, 720}, kTroopRunFormation{730, 720}, kTroopRunHire{790, 720},
    kTroopRunContract{850, 720};

Point troopRunCell(int32_t row, int32_t column) {
    return {128 + 48 * column, 214 + 72 * row};
}
Point troopRunLevel(int32_t row, int32_t column) {
    return {128 + 48 * column, 250 + 72 * row};
}
constexpr Point kTroopRunDismiss{678, 414}, kTroopRunChange{868, 414};
constexpr Point kTroopRunClassRow0{452, 76};
Point troopRunHireEntry(int32_t i) {
    return {556, 234 + 80 * i};
}
// The second box of the sorted offer (index 1).
constexpr Point kTroopRunBox2{286, 259};

// "(left,top)-(right,bottom)"
std::string troopRunRect(const Rect& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

// Pixels of the box whose three channels are all above 235: white text.
int64_t troopRunWhite(const plat::Bitmap& shot, const Rect& r) {
    int64_t n = 0;
    for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x) {
            const uint32_t p = shot.pixel(x, y);
            n += (p >> 16 & 0xFF) > 235 && (p >> 8 & 0xFF) > 235 && (p & 0xFF) > 235;
        }
    return n;
}

// Pixels of the box that are not black: the world map here has no picture, so only windows light it.
int64_t troopRunLit(const plat::Bitmap& shot, const Rect& r) {
    int64_t n = 0;
    for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x)
            n += (shot.pixel(x, y) & 0xFFFFFF) != 0;
    return n;
}

int64_t troopRunArea(const Rect& r) {
    return int64_t{r.right - r.left} * (r.bottom - r.top);
}

// A window stands on its rectangle: lit all along inside its four edges, dark just outside the
// edges given as free.
::testing::AssertionResult troopRunWindowAt(const plat::Bitmap& shot, const Rect& r, bool leftFree,
                                            bool rightFree, bool topFree, bool bottomFree) {
    const Rect inside[] = {{r.left, r.top + 20, r.left + 2, r.bottom - 20},
                           {r.right - 2, r.top + 20, r.right, r.bottom - 20},
                           {r.left + 20, r.top, r.right - 20, r.top + 2},
                           {r.left + 20, r.bottom - 2, r.right - 20, r.bottom}};
    const Rect outside[] = {{r.left - 3, r.top + 20, r.left - 1, r.bottom - 20},
                            {r.right + 1, r.top + 20, r.right + 3, r.bottom - 20},
                            {r.left + 20, r.top - 3, r.right - 20, r.top - 1},
                            {r.left + 20, r.bottom + 1, r.right - 20, r.bottom + 3}};
    const bool free[] = {leftFree, rightFree, topFree, bottomFree};
    for (int i = 0; i < 4; ++i) {
        const int64_t lit = troopRunLit(shot, inside[i]);
        if (lit * 10 < troopRunArea(inside[i]) * 9)
            return ::testing::AssertionFailure() << "edge " << i << " of the window is dark: " << lit;
        if (free[i] && outside[i].top >= 0 && outside[i].left >= 0 && outside[i].bottom <= shot.height() &&
            outside[i].right <= shot.width() && troopRunLit(shot, outside[i]) * 10 > troopRunArea(outside[i]))
            return ::testing::AssertionFailure() << "lit beyond edge " << i;
    }
    return ::testing::AssertionSuccess();
}

// Everything the run writes to standard error, kept whatever way the test ends, and shown when it
// failed.
struct TroopRunTraces {
    TroopRunTraces() { ::testing::internal::CaptureStderr(); }
    ~TroopRunTraces() {
        take();
        if (::testing::Test::HasFailure())
            std::fputs(text.c_str(), stdout);
    }
    const std::string& take() {
        if (!taken) {
            text = ::testing::internal::GetCapturedStderr();
            taken = true;
        }
        return text;
    }
    std::string text;
    bool taken = false;
};

// The window skins the program reads at its start, given back after the run.
struct TroopRunSkins {
    ~TroopRunSkins() { releaseImages(); }
};

// The new game's world map under way in this process, the mouse at hand, and the save dumped.
struct TroopRun {
    TroopRunSkins skins;
    battletest::BattleHarness harness{1024, 768};

    GameManager& manager() { return harness.manager(); }
    GameEvent& event() { return harness.manager().gameEvent; }
    GameData& data() { return harness.manager().gameData; }

    bool start() {
        harness.write("stage/Test1.map", battletest::grassMapBytes(30));
        // The windows choose their frames by the skins when they are set up.
        loadSystemImages();
        if (!harness.startUpInWorld(kTroopRunScript, 3, 0))
            return false;
        harness.moveMouse(300, 60);
        // The scene and back.
        bool away = false;
        harness.runStages(400, [&] {
            away = away || event().stage != 1;
            return away && event().stage == 1 && event().gameMode == 1 && !manager().task.isModal();
        });
        harness.runStages(20);
        return away && event().stage == 1 && event().gameMode == 1;
    }
    bool until(int32_t frames, const std::function<bool()>& condition) {
        return harness.runStages(frames, condition);
    }
    // Lets the windows' fades finish.
    void settle() { harness.runStages(24); }
    void click(plat::MouseButton button, const Point& p) {
        harness.click(button, p.x, p.y);
        harness.runStages(3);
    }
    void left(const Point& p) { click(plat::MouseButton::Left, p); }
    // A right press on the source, the pointer carried to the target over some frames, and the
    // release there.
    void drag(const Point& from, const Point& to) {
        harness.press(plat::MouseButton::Right, from.x, from.y);
        harness.runStages(3);
        for (int32_t step = 1; step <= 4; ++step) {
            harness.moveMouse(from.x + (to.x - from.x) * step / 4, from.y + (to.y - from.y) * step / 4);
            harness.runStages(2);
        }
        harness.click(plat::MouseButton::Right, to.x, to.y);
        harness.runStages(3);
    }
    // The notice or question on screen answered with its first button; false when none came.
    bool answer() {
        const auto ready = [] {
            return dialogWnd.isOpen(true) && !dialogWnd.isAnimating() &&
                   (dialogWnd.buttonCount == 2 || dialogWnd.frameCounter >= 30);
        };
        if (!until(300, ready))
            return false;
        const Rect& b = dialogWnd.shownLayout.buttonRects[0];
        left(Point{dialogWnd.rect.left + dialogWnd.contentViewRect.left + (b.left + b.right) / 2,
                   dialogWnd.rect.top + dialogWnd.contentViewRect.top - dialogWnd.scrollOffset() +
                       (b.top + b.bottom) / 2});
        return until(100, [] { return !dialogWnd.isBusy(); }) || !dialogWnd.isBusy();
    }
    // The screen now, kept under the step's name when MARCHLANDS_KEEP_SCREENSHOTS names a folder.
    plat::Bitmap shot(const std::string& name) {
        plat::Bitmap picture = harness.screenshot();
        if (const char* keep = std::getenv("MARCHLANDS_KEEP_SCREENSHOTS")) {
            const std::vector<uint8_t> png = plat::encodePng(picture);
            e2e::TempDir scratch;
            const std::string made = scratch.write("troop_" + name + ".png", std::string(png.begin(), png.end()));
            std::filesystem::copy_file(made, std::filesystem::path(keep) / ("troop_" + name + ".png"),
                                       std::filesystem::copy_options::overwrite_existing);
        }
        return picture;
    }
    // Saved as the script's save() does, and read back by the dump tool.
    std::string save() {
        EXPECT_TRUE(data().autoSave());
        const std::string path = scenarioFolderHost + "/auto.sav";
        const e2e::RunResult r = e2e::runSavedump(scenarioFolderHost, {path});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r.out;
    }
};

// The dump's variable: its number, or its text when asked; the entries of a list in order.
std::vector<std::string> troopRunVariable(const std::string& dump, const std::string& name, bool text) {
    std::vector<std::string> values;
    std::istringstream lines(dump);
    const std::string head = "  \"" + name + "\" = \"";
    bool inVariables = false;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line[0] == '[')
            inVariables = line == "[variables]";
        if (!inVariables || line.rfind(head, 0) != 0)
            continue;
        const size_t close = line.find("\", ", head.size());
        if (close == std::string::npos)
            continue;
        values.push_back(text ? line.substr(head.size(), close - head.size()) : line.substr(close + 3));
    }
    return values;
}

int64_t troopRunNumber(const std::string& dump, const std::string& name) {
    const std::vector<std::string> values = troopRunVariable(dump, name, false);
    return values.size() == 1 ? std::strtoll(values[0].c_str(), nullptr, 10) : -1;
}

std::string troopRunField(const std::string& dump, const std::string& id, const std::string& field) {
    return e2e::dumpRecordField(e2e::dumpRecord(dump, id), field);
}

// "[\"a\", \"b\"]" from the ids.
std::string troopRunList(const std::vector<std::string>& ids) {
    std::string out = "[";
    for (const std::string& id : ids)
        out += (out.size() > 1 ? ", \"" : "\"") + id + "\"";
    return out + "]";
}

TEST(TroopWindowsRun, FormationStatusMovesTrainingClassDismissalHiresAndAContractedBattle) {
    const Rect formationRect{64, 142, 512, 626}, statusRect{612, 0, 1024, 452}, hireRect{512, 142, 824, 534},
        classRect{300, 0, 612, 372};
    const std::vector<std::string> ash = {"f_foot", "f_foot+1", "f_foot+2"};
    const std::vector<std::string> birch = {"f_foot+3", "f_foot+4", "f_foot+5", "f_foot+6"};
    TroopRunTraces traces;
    TroopRun run;
    ASSERT_TRUE(run.start());
    // Three offered whole, sorted by their tags; nothing contracted yet.
    EXPECT_EQ(BrigadeWnd::entryList(run.data()), (std::vector<std::string>{"tr_blue", "tr_green", "tr_red"}));

    // 編成: the three troops in rows, renumbered 0, 1, 2 in the persons' order.
    run.left(kTroopRunFormation);
    run.settle();
    ASSERT_TRUE(charaWnd.isOpen(true));
    EXPECT_EQ(troopRunRect(charaWnd.rect), troopRunRect(formationRect));
    {
        const plat::Bitmap shot = run.shot("1_formation");
        EXPECT_TRUE(troopRunWindowAt(shot, formationRect, true, true, true, true));
        // "lv 10" under the player's picture in row 0; nothing under the empty cell beside it.
        EXPECT_GT(troopRunWhite(shot, Rect{104, 238, 152, 262}), 10);
        EXPECT_EQ(troopRunWhite(shot, Rect{154, 240, 198, 260}), 0);
        const std::string dump = run.save();
        EXPECT_EQ(troopRunField(dump, "t1_mina", "sortPriority"), "0") << dump;
        EXPECT_EQ(troopRunField(dump, "t2_ash", "sortPriority"), "1");
        EXPECT_EQ(troopRunField(dump, "t3_birch", "sortPriority"), "2");
        EXPECT_EQ(troopRunField(dump, "t1_mina", "troopMembers"), "[]");
        EXPECT_EQ(troopRunField(dump, "t2_ash", "troopMembers"), troopRunList(ash));
        EXPECT_EQ(troopRunField(dump, "t3_birch", "troopMembers"), troopRunList(birch));
        EXPECT_EQ(troopRunNumber(dump, "money"), 2000);
    }

    // A member's status beside it at the top right.
    run.left(troopRunCell(1, 1));
    run.settle();
    ASSERT_TRUE(statusWnd.isOpen(true));
    EXPECT_EQ(statusWnd.personId, "f_foot");
    EXPECT_EQ(troopRunRect(statusWnd.rect), troopRunRect(statusRect));
    {
        const plat::Bitmap shot = run.shot("2_status");
        EXPECT_TRUE(troopRunWindowAt(shot, statusRect, true, false, false, true));
        EXPECT_EQ(troopRunField(run.save(), "f_foot", "level"), "2");
    }

    // A member of the four dragged onto an empty cell of the three: four and three.
    run.drag(troopRunCell(2, 1), troopRunCell(1, 4));
    run.settle();
    {
        run.shot("3_moved");
        const std::string dump = run.save();
        EXPECT_EQ(troopRunField(dump, "t2_ash", "troopMembers"),
                  troopRunList({"f_foot", "f_foot+1", "f_foot+2", "f_foot+3"}))
            << dump;
        EXPECT_EQ(troopRunField(dump, "t3_birch", "troopMembers"),
                  troopRunList({"f_foot+4", "f_foot+5", "f_foot+6"}));
    }
    // The troop of three onto an empty member cell of the four: eight would be too many.
    run.drag(troopRunCell(2, 0), troopRunCell(1, 5));
    ASSERT_TRUE(run.until(60, [] { return dialogWnd.isOpen(true); }));
    run.settle();
    run.shot("4_full");
    ASSERT_TRUE(run.answer());
    // A member onto the player's own cell.
    run.drag(troopRunCell(1, 2), troopRunCell(0, 0));
    ASSERT_TRUE(run.until(60, [] { return dialogWnd.isOpen(true); }));
    run.settle();
    run.shot("5_player");
    ASSERT_TRUE(run.answer());
    {
        const std::string dump = run.save();
        EXPECT_EQ(troopRunField(dump, "t1_mina", "troopMembers"), "[]") << dump;
        EXPECT_EQ(troopRunField(dump, "t2_ash", "troopMembers"),
                  troopRunList({"f_foot", "f_foot+1", "f_foot+2", "f_foot+3"}));
        EXPECT_EQ(troopRunField(dump, "t3_birch", "troopMembers"),
                  troopRunList({"f_foot+4", "f_foot+5", "f_foot+6"}));
        EXPECT_EQ(troopRunField(dump, "t3_birch", "isLeader"), "1");
    }

    // A left click on the member's level label: one level for its t_price.
    run.left(troopRunLevel(1, 1));
    run.settle();
    {
        run.shot("6_trained");
        const std::string dump = run.save();
        EXPECT_EQ(troopRunField(dump, "f_foot", "level"), "3") << dump;
        EXPECT_EQ(troopRunNumber(dump, "money"), 1970);
    }

    // 転職 from its status: the class it has now reached, paid.
    run.left(troopRunCell(1, 1));
    run.settle();
    ASSERT_EQ(statusWnd.personId, "f_foot");
    run.left(kTroopRunChange);
    run.settle();
    ASSERT_TRUE(classChgWnd.isOpen(true));
    EXPECT_EQ(troopRunRect(classChgWnd.rect), troopRunRect(classRect));
    {
        const plat::Bitmap shot = run.shot("7_classes");
        // The formation window lies under its left and bottom edges, the status window beside its right.
        EXPECT_TRUE(troopRunWindowAt(shot, classRect, false, false, false, false));
    }
    run.left(kTroopRunClassRow0);
    run.settle();
    EXPECT_FALSE(classChgWnd.isOpen(true));
    {
        run.shot("8_changed");
        const std::string dump = run.save();
        EXPECT_EQ(troopRunField(dump, "f_foot", "className"), "\"f_guard\"") << dump;
        EXPECT_EQ(troopRunField(dump, "f_foot", "level"), "3");
        EXPECT_EQ(troopRunNumber(dump, "money"), 1850);
    }

    // 解雇 of the troop of three and 決定: four persons gone, two troops left.
    run.left(troopRunCell(2, 0));
    run.settle();
    ASSERT_EQ(statusWnd.personId, "t3_birch");
    run.left(kTroopRunDismiss);
    ASSERT_TRUE(run.until(60, [] { return dialogWnd.isOpen(true); }));
    run.settle();
    run.shot("9_dismiss");
    ASSERT_TRUE(run.answer());
    run.settle();
    {
        run.shot("10_dismissed");
        const std::string dump = run.save();
        for (const char* gone : {"t3_birch", "f_foot+4", "f_foot+5", "f_foot+6"})
            EXPECT_TRUE(e2e::dumpRecord(dump, gone).empty()) << gone;
        EXPECT_FALSE(e2e::dumpRecord(dump, "t2_ash").empty());
        EXPECT_EQ(troopRunField(dump, "t2_ash", "sortPriority"), "1");
        EXPECT_FALSE(statusWnd.isOpen(true));
    }

    // 雇用: one footman by a left click joins the first troop of its class, the player's; a right
    // click on the sellsword fills that troop to seven.
    run.left(kTroopRunHire);
    run.settle();
    ASSERT_TRUE(mercenaryWnd.isOpen(true));
    EXPECT_EQ(troopRunRect(mercenaryWnd.rect), troopRunRect(hireRect));
    {
        const plat::Bitmap shot = run.shot("11_hiring");
        EXPECT_TRUE(troopRunWindowAt(shot, hireRect, false, true, true, true));
    }
    run.left(troopRunHireEntry(0));
    run.settle();
    std::string hired;
    {
        run.shot("12_hired");
        const std::string dump = run.save();
        EXPECT_EQ(troopRunNumber(dump, "money"), 1800) << dump;
        const std::string members = troopRunField(dump, "t1_mina", "troopMembers");
        EXPECT_EQ(std::count(members.begin(), members.end(), ','), 0) << members;
        EXPECT_NE(members, "[]");
        hired = members;
    }
    run.click(plat::MouseButton::Right, troopRunHireEntry(1));
    run.settle();
    {
        run.shot("13_batch");
        const std::string dump = run.save();
        EXPECT_EQ(troopRunNumber(dump, "money"), 1800 - 6 * 80) << dump;
        EXPECT_EQ(troopRunField(dump, "t1_mina", "troopMembers"),
                  hired.substr(0, hired.size() - 1) +
                      ", \"tr_sell\", \"tr_sell+1\", \"tr_sell+2\", \"tr_sell+3\", \"tr_sell+4\", \"tr_sell+5\"]");
        EXPECT_EQ(troopRunField(dump, "tr_sell+5", "isActor"), "1");
    }

    // 契約: the second box of the sorted offer.
    run.left(kTroopRunContract);
    run.settle();
    ASSERT_TRUE(brigadeWnd.isOpen(true));
    EXPECT_EQ(brigadeWnd.rect.left, 74);
    EXPECT_EQ(brigadeWnd.rect.top, 29);
    EXPECT_FALSE(charaWnd.isOpen(true));
    run.left(kTroopRunBox2);
    run.settle();
    {
        const plat::Bitmap shot = run.shot("14_contract");
        // The hovered box's temporary status stands against its right edge.
        EXPECT_TRUE(troopRunWindowAt(shot, brigadeWnd.rect, true, false, true, true));
        const std::string dump = run.save();
        EXPECT_EQ(troopRunVariable(dump, "brigade_employ", false), std::vector<std::string>{"1"}) << dump;
        EXPECT_EQ(troopRunNumber(dump, "money"), 1320 - 250);
    }

    // 出撃 and back: the contract held for that battle only, and a new offer.
    run.left(kTroopRunSortie);
    bool fought = false;
    for (int32_t tries = 0; tries < 40; ++tries) {
        run.until(40, [&] {
            fought = fought || run.event().stage == 2;
            return fought && run.event().stage == 1 && run.event().gameMode == 1;
        });
        if (fought && run.event().stage == 1 && run.event().gameMode == 1)
            break;
        run.left(Point{512, 500});
    }
    ASSERT_TRUE(fought);
    ASSERT_EQ(run.event().stage, 1);
    run.settle();
    {
        run.shot("15_back");
        const std::string dump = run.save();
        EXPECT_TRUE(troopRunVariable(dump, "brigade_employ", false).empty()) << dump;
        EXPECT_EQ(troopRunVariable(dump, "brigade_entry", true).size(), 3u);
        EXPECT_EQ(troopRunNumber(dump, "bnumber"), 1);
        EXPECT_TRUE(e2e::dumpRecord(dump, "tr_green").empty());
        EXPECT_FALSE(e2e::dumpRecord(dump, "tr_sell+5").empty());
    }

    const std::string& said = traces.take();
    const size_t full = said.find(e2e::utf8(u8"dialog: 追加先部隊の定員を越えてしまいます [確認]\n"));
    const size_t player = said.find(e2e::utf8(u8"dialog: プレイヤーは動かせません [確認]\n"));
    const size_t ask =
        said.find(e2e::utf8(u8"dialog: 部隊のメンバーも全て解雇されます。\\nバーチを解雇しますか？ [決定|取消]\n"));
    EXPECT_NE(full, std::string::npos);
    EXPECT_NE(player, std::string::npos);
    EXPECT_NE(ask, std::string::npos);
    EXPECT_LT(full, player);
    EXPECT_LT(player, ask);
}

// The program itself at 1024 x 768 with the same world, by its input file: the main menu's 編成
// and 雇用 open their windows at their places, a footman is hired, 契約 takes the third brigade and
// 出撃 fights with it; the battle's end saves with the contract gone.
TEST(TroopWindowsRun, TheMainMenuOpensTheWindowsContractsAndSorties) {
    e2e::TempDir work;
    work.write("data/mine/stage/Test1.map", battletest::grassMapBytes(30));
    std::string input = "100 click left 730 720\n140 click left 790 720\n180 click left 556 234\n"
                        "200 click left 850 720\n240 click left 286 259\n250 move 300 700\n270 click left 670 720\n";
    for (int frame = 400; frame <= 1100; frame += 40)
        input += std::to_string(frame) + " click left 512 500\n";
    e2e::RunResult r;
    const std::string dump =
        e2e::runWorldEvent(work, kTroopRunScript, input, 1200,
                           r, {"--screenshot", "130:formation.png", "--screenshot", "170:hiring.png",
                               "--screenshot", "230:brigades.png", "--screenshot", "262:contracted.png"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto shot = [&](const char* name) {
        plat::Bitmap picture;
        std::string error;
        EXPECT_TRUE(e2e::decodeFile(work.path() + "/" + name, picture, error)) << error;
        return picture;
    };
    EXPECT_TRUE(troopRunWindowAt(shot("formation.png"), Rect{64, 142, 512, 626}, true, true, true, true));
    EXPECT_TRUE(troopRunWindowAt(shot("hiring.png"), Rect{512, 142, 824, 534}, false, true, true, true));
    // The help window stands above the brigade window's top edge.
    EXPECT_TRUE(troopRunWindowAt(shot("brigades.png"), Rect{74, 29, 506, 561}, true, true, false, true));
    // Once the pointer has left, the contracted box shows its name and state in cyan.
    const plat::Bitmap contracted = shot("contracted.png");
    int64_t cyan = 0;
    for (int32_t y = 209; y < 241; ++y)
        for (int32_t x = 98; x < 474; ++x) {
            const uint32_t p = contracted.pixel(x, y);
            cyan += (p >> 16 & 0xFF) < 120 && (p >> 8 & 0xFF) > 200 && (p & 0xFF) > 200;
        }
    EXPECT_GT(cyan, 20);

    EXPECT_NE(r.err.find("brigade: 3 offered, 1 contracted\n"), std::string::npos) << r.err;
    const size_t battle = r.err.find("stage: 2\n", r.err.find("brigade: 3 offered, 1 contracted\n"));
    ASSERT_NE(battle, std::string::npos) << r.err;
    EXPECT_NE(r.err.find("stage: 1\n", battle), std::string::npos) << r.err;
    ASSERT_FALSE(dump.empty()) << r.err;
    // The hire and the contract were paid; the brigade fought and left; the contract is gone.
    EXPECT_EQ(troopRunNumber(dump, "money"), 2000 - 50 - 250) << dump;
    EXPECT_EQ(troopRunNumber(dump, "@cln_tr_green"), 1);
    EXPECT_TRUE(e2e::dumpRecord(dump, "tr_green").empty());
    EXPECT_TRUE(troopRunVariable(dump, "brigade_employ", false).empty());
    EXPECT_EQ(troopRunField(dump, "t1_mina", "troopMembers"), "[\"f_foot+7\"]");
}

// The bundled world's start sets what the troop windows read, saves, and leaves its actors in their
// troops, Vald with his status skill. Money and brigades belong to its eastern marches alone.
TEST(TroopWindowsRun, TheBundledWorldStartsWithItsTroopWindowsSetUp) {
    e2e::TempDir work;
    const std::string data = e2e::copyBundledWithoutMaps(work);
    work.write("data/debug_paper.txt", "a_default\n");
    const e2e::RunResult r = e2e::runGame(
        work.path(), {"--data", "data", "--seed", "3", "--new-game", "0", "--frames", "40", "s", "1024", "768"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const e2e::RunResult dumped = e2e::runSavedump(work.path(), {data + "/a_default/auto.sav"});
    ASSERT_EQ(dumped.exitCode, 0) << dumped.err;
    const std::string& dump = dumped.out;
    EXPECT_EQ(troopRunNumber(dump, "capacity"), 4) << dump;
    EXPECT_EQ(troopRunNumber(dump, "training"), 100);
    EXPECT_EQ(troopRunVariable(dump, "mercenary", true), std::vector<std::string>{"hire_list"});
    EXPECT_TRUE(troopRunVariable(dump, "brigade_mode", false).empty());
    EXPECT_EQ(troopRunField(dump, "u_vald", "isActor"), "1") << dump;
    EXPECT_EQ(troopRunField(dump, "u_vald", "isLeader"), "1");
    EXPECT_NE(troopRunField(dump, "u_vald", "skills").find("\"sk_rally\""), std::string::npos);
}

} // namespace
