// A dungeon explored in this process, headless on the fixed clock, from the world map: the dungeon
// window opened by 探索 of the hero menu for the hero's spot, B 1 階 and 決定, floors without
// monsters whose exit opens at once, the party sent onto it through the minimap, the next floors,
// the last one and the way back to the world map with "@dun_" raised, and a second visit; a floor
// whose time runs out; the same seed twice.
#include "battle/BattleHarness.h"
#include "battle/CorpsWnd.h"
#include "battle/DungeonFloor.h"
#include "battle/DungeonObjects.h"
#include "battle/MiniMapWnd.h"
#include "battle/NewGameStage.h"
#include "flow/GameManager.h"
#include "engine/ui/FrameWnd.h"
#include "flow/DialogWnd.h"
#include "flow/GameEvent.h"
#include "flow/Player.h"
#include "gamedata/GameData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "platform/Encoding.h"
#include "platform/Raster.h"
#include "worldui/DungeonWnd.h"
#include "worldui/HeroMenuWnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {
const char* const kDungeonRunScript = R"(
scenario dr_tale {
 name = 試しの地
 dungeon = on
}
field dr_floor {
 image = dr_floor
 color = 40, 60, 160
}
object dr_wall {
 type = wall
 image = dr_wall
 width = 64
 height = 64
}
object dr_in {
 type = start
 image = dr_in
 width = 48
 height = 32
}
object dr_out {
 type = goal
 image = dr_out
 width = 48
 height = 32
}
object dr_box {
 type = box
 image = dr_in
 width = 32
 height = 32
}
class dr_foot {
 image = soldier
 hp = 100
 attack = 10
 defense = 10
 speed = 10
 move = 300
}
dungeon dr_cave {
 name = 試しの洞
 max = 3
 home = 10, 10, 3
 limit = 400
 open = off
 floor = dr_floor
 wall = dr_wall
 start = dr_in
 goal = dr_out
 box = dr_box
 home@1 = 10, 10, 3, 4242
 open@1 = on
}
dungeon dr_slow {
 name = 遅い洞
 max = 2
 home = 10, 10, 3
 limit = 3
 floor = dr_floor
 wall = dr_wall
 start = dr_in
 goal = dr_out
 box = dr_box
}
power dr_home {
 name = 北の国
 master = dr_lord
 flag = blue
 member = dr_keep, dr_tower
}
unit dr_lord {
 name = ロード
 class = dr_foot
}
unit dr_hero {
 name = ヒーロー
 class = dr_foot
 actor = on
 member = dr_foot, dr_foot
}
spot dr_keep {
 name = 北の砦
 x = 200
 y = 200
 image = castle
 member = dr_lord, dr_hero
 dungeon = dr_cave
}
spot dr_tower {
 name = 北の塔
 x = 500
 y = 300
 image = castle
 dungeon = dr_slow
}
event world {
 if (laid == 0) {
  set(laid, 1)
  addSpot(dr_keep) addSpot(dr_tower)
  addPower(dr_home)
  changePlayer(dr_hero)
 }
 showSpot(dr_keep) showSpot(dr_tower)
}
)";

// The script with the lord and the hero at the spot; the other spot stays empty.
std::string dungeonRunScript(const std::string& heroSpot) {
    std::string script = kDungeonRunScript;
    if (heroSpot == "dr_keep")
        return script;
    const std::string members = " member = dr_lord, dr_hero\n";
    script.erase(script.find(members), members.size());
    const std::string tower = "spot " + heroSpot + " {\n";
    const size_t at = script.find("\n", script.find(" image = castle", script.find(tower))) + 1;
    script.insert(at, members);
    return script;
}

// The tiles' colours: the floor chip, the wall, the entrance and the exit; the floor and the wall
// as the field draws them, lit.
constexpr uint32_t kDungeonRunFloor = 0xFF2040A0u;
constexpr uint32_t kDungeonRunWall = 0xFF808080u;
constexpr uint32_t kDungeonRunEntrance = 0xFF00FFFFu;
constexpr uint32_t kDungeonRunExit = 0xFFFF00FFu;
constexpr uint32_t kDungeonRunLitFloor = 0xFF2244AAu;
constexpr uint32_t kDungeonRunLitWall = 0xFF888888u;

// The centre of a content rectangle of a window, on the screen.
Point dungeonRunOnScreen(const FrameWnd& window, const Rect& content) {
    return {window.rect.left + window.contentViewRect.left + (content.left + content.right) / 2,
            window.rect.top + window.contentViewRect.top - window.scrollOffset() + (content.top + content.bottom) / 2};
}

// The map cell of the floor's exit in its map bytes; (-1, -1) when there is none.
Point dungeonRunExitCell(const std::vector<uint8_t>& bytes, const std::string& goal) {
    if (bytes.size() < 2)
        return {-1, -1};
    const int32_t columns = bytes[0], rows = bytes[1];
    size_t at = 2;
    for (int32_t cell = 0; cell < columns * rows && at < bytes.size(); ++cell) {
        for (bool more = true; more && at < bytes.size();) {
            const uint8_t kind = bytes[at++];
            std::string name;
            while (at < bytes.size() && bytes[at] != 0xFE && bytes[at] != 0xFF)
                name += static_cast<char>(bytes[at++]);
            more = at < bytes.size() && bytes[at++] == 0xFE;
            if (kind == 1 && name == goal)
                return {cell % columns, cell / columns};
        }
    }
    return {-1, -1};
}

// Pixels of the shot within a few steps of the colour. The field lights its tiles a little, so
// the tiles' colours are looked for as lit.
int64_t dungeonRunCount(const plat::Bitmap& shot, uint32_t colour) {
    int64_t n = 0;
    for (int32_t y = 0; y < shot.height(); ++y)
        for (int32_t x = 0; x < shot.width(); ++x) {
            const uint32_t p = shot.pixel(x, y);
            bool near = true;
            for (const int shift : {0, 8, 16})
                near = near && std::abs(int(p >> shift & 0xFF) - int(colour >> shift & 0xFF)) <= 6;
            n += near;
        }
    return n;
}

// The dialogs the run traced, in order, as the game's text.
std::vector<std::string> dungeonRunDialogs(const std::string& traces) {
    std::vector<std::string> texts;
    std::istringstream lines(traces);
    const std::string head = "dialog: ";
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(head, 0) == 0)
            texts.push_back(line.substr(head.size()));
    return texts;
}

// Whether the wanted notices appear in this order among the traced ones (each with its one button).
::testing::AssertionResult dungeonRunInOrder(const std::vector<std::string>& traced,
                                             const std::vector<std::string>& wanted) {
    size_t next = 0;
    for (const std::string& text : traced)
        if (next < wanted.size() && text == plat::cp932ToUtf8(wanted[next]) + " [" + plat::cp932ToUtf8("確認") + "]")
            ++next;
    if (next == wanted.size())
        return ::testing::AssertionSuccess();
    std::string all;
    for (const std::string& text : traced)
        all += "\n  " + text;
    return ::testing::AssertionFailure() << "missing " << plat::cp932ToUtf8(wanted[next]) << " among" << all;
}

// A dungeon visit driven by the mouse, on the fixed clock.
struct DungeonRun {
    battletest::BattleHarness harness{640, 480};
    // The floors the dungeon window offered last.
    int32_t offered = 0;
    // The screen once the minimap showed the cell the party was sent to.
    plat::Bitmap exitShot;

    GameManager& manager() { return harness.manager(); }
    GameEvent& event() { return harness.manager().gameEvent; }
    NewGameStage& stage() { return harness.stage(); }

    // The new game's world stage under way, the hero played alone at the spot; the game knows its
    // scenario, whose "dungeon" switch gives the hero menu its 探索.
    bool start(uint32_t seed, const std::string& heroSpot = "dr_keep") {
        harness.writeTileAtlas({kDungeonRunFloor, kDungeonRunWall, kDungeonRunEntrance, kDungeonRunExit},
                               {{"dr_floor", 0}, {"dr_wall", 1}, {"dr_in", 2}, {"dr_out", 3}});
        if (!harness.startUpInWorld(dungeonRunScript(heroSpot), seed))
            return false;
        // A new game started here has no scenario name: the panel is reset again as a world stage
        // of the named scenario resets it.
        manager().gameData.scenarioName = "dr_tale";
        heroMenuWnd.reset(event().gameWindow, event().player);
        // Only the screenshots are drawn: the frames go many times faster.
        harness.setDrawing(false);
        harness.moveMouse(320, 240);
        harness.runStages(60);
        return event().stage == 1 && event().gameMode == 1;
    }
    // Frames until the condition holds, at most the count.
    bool until(int32_t frames, const std::function<bool()>& condition) {
        return harness.runStages(frames, condition);
    }
    void clickAt(plat::MouseButton button, const Point& p) {
        // A moving view swallows the frame's input.
        until(200, [&] { return !event().player->isViewMoving(); });
        // The press is taken in the first frame, the release at the pointer in the second.
        harness.click(button, p.x, p.y);
        harness.runStages(2);
    }
    // The shown dialog's first button clicked once it takes clicks; false when none came.
    bool answerDialog(int32_t frames = 300) {
        // A notice takes clicks after its first frames; a question at once.
        const auto ready = [] {
            return dialogWnd.isOpen(true) && !dialogWnd.isAnimating() &&
                   (dialogWnd.buttonCount == 2 || dialogWnd.frameCounter >= 30);
        };
        if (!until(frames, ready))
            return false;
        clickAt(plat::MouseButton::Left, dungeonRunOnScreen(dialogWnd, dialogWnd.shownLayout.buttonRects[0]));
        return true;
    }
    // The hero menu's button, pressed once the panel has come to rest.
    void pressHeroButton(int32_t button) {
        until(60, [] { return heroMenuWnd.isOpen(false) && !heroMenuWnd.isAnimating(); });
        clickAt(plat::MouseButton::Left, dungeonRunOnScreen(heroMenuWnd, heroMenuWnd.buttons[size_t(button)]));
    }
    // 探索 of the hero menu at the hero's spot opens the spot's dungeon window; its floor k (from
    // 1) clicked and the question answered with 決定.
    bool enter(const std::string& spot, int32_t floor) {
        const UnitData* hero = manager().gameData.playerPerson;
        if (!hero || hero->getSpot() != manager().gameData.findSpot(spot))
            return false;
        pressHeroButton(HeroMenuWnd::kExplore);
        return chooseFloor(floor);
    }
    // The spot's dungeon window opened straight, as 探索 would open it on a later turn; the troop
    // has acted this turn, so the button itself refuses.
    bool enterAgain(const std::string& spot, int32_t floor) {
        const SpotData* record = manager().gameData.findSpot(spot);
        if (!record)
            return false;
        dungeonWnd.open(spot, record->getValue("dungeon").text);
        return chooseFloor(floor);
    }
    // The dungeon window's floor k (from 1) clicked and the question answered with 決定.
    bool chooseFloor(int32_t floor) {
        until(30, [] { return dungeonWnd.isOpen(false) && !dungeonWnd.isAnimating(); });
        if (!dungeonWnd.isOpen(false))
            return false;
        offered = dungeonWnd.floors;
        if (floor < 1 || floor > dungeonWnd.floors)
            return false;
        clickAt(plat::MouseButton::Left, dungeonRunOnScreen(dungeonWnd, dungeonWnd.buttons[size_t(floor - 1)]));
        return answerDialog() && untilBattle();
    }
    // The floor's battle under way: the opening caption, which waits for a click, clicked away.
    bool untilBattle(int32_t frames = 600) {
        GameEvent& e = event();
        for (int32_t tries = 0; tries < 4; ++tries) {
            if (until(frames, [&] { return e.inBattle || (e.messageWait && manager().task.isModal()); }) &&
                e.inBattle)
                break;
            if (!e.messageWait)
                return false;
            clickAt(plat::MouseButton::Left, Point{320, 240});
        }
        // The view comes to rest on the party.
        until(200, [&] { return !e.player->isViewMoving(); });
        return e.inBattle && e.stage == 2;
    }
    // Where a map cell's centre lies on the minimap, on the screen.
    Point onMiniMap(const Point& cell) {
        const Point display = stage().mapToDisplay(cell.x * 32 + 16, cell.y * 32 + 16);
        const Rect content{int32_t(display.x * miniMapWnd.displayScaleX + 0.5),
                           int32_t(display.y * miniMapWnd.displayScaleY + 0.5), 0, 0};
        return dungeonRunOnScreen(miniMapWnd, Rect{content.left, content.top, content.left, content.top});
    }
    // The party selected by the corps strip's first button and sent to the cell by a right click
    // on the minimap; true once a party unit stands on the open exit.
    bool sendPartyTo(const Point& cell, int32_t frames = 1500) {
        // A notice takes the mouse from the other windows while it shows.
        until(200, [] { return !dialogWnd.isBusy(); });
        // A left click on the minimap centres the view there unless it falls in the view's frame:
        // the view goes to the map's far corner first, then to the cell, where the open exit is drawn.
        const int32_t rows = event().dungeonFloorMap.size() > 1 ? event().dungeonFloorMap[1] : 1;
        clickAt(plat::MouseButton::Left, onMiniMap(Point{0, rows - 1}));
        clickAt(plat::MouseButton::Left, onMiniMap(cell));
        until(200, [&] { return !event().player->isViewMoving(); });
        exitShot = harness.screenshot();
        clickAt(plat::MouseButton::Left, dungeonRunOnScreen(corpsWnd, corpsWnd.buttonRects[0]));
        if (event().player->troopSelection.empty())
            return false;
        clickAt(plat::MouseButton::Right, onMiniMap(cell));
        return until(frames, [&] { return event().floorCleared; });
    }
    // The notices clicked away until the world map is back.
    bool untilWorldMap(int32_t frames = 1500) {
        for (int32_t tries = 0; tries < 6 && !(event().stage == 1 && event().gameMode == 1); ++tries)
            if (!answerDialog(200))
                break;
        return until(frames, [&] { return event().stage == 1 && event().gameMode == 1 && !dialogWnd.isBusy(); }) ||
               (event().stage == 1 && event().gameMode == 1);
    }
    int32_t variable(const std::string& name) {
        const ScriptVar* v = manager().gameData.peekVariable(name);
        return v ? v->value : 0;
    }
};

TEST(DungeonRun, ThreeFloorsThroughTheWindowAndTheMinimapThenTheWorldMap) {
    ::testing::internal::CaptureStderr();
    std::vector<uint8_t> firstVisit, secondVisit;
    std::vector<Point> exits;
    plat::Bitmap floorShot, exitShot, worldShot;
    bool acted = false;
    int32_t cleared = -1, floorsOffered = -1;
    {
        DungeonRun run;
        ASSERT_TRUE(run.start(5));
        GameEvent& e = run.event();
        ASSERT_TRUE(run.enter("dr_keep", 1));
        acted = run.manager().gameData.playerPerson->troopHasActed();
        firstVisit = e.dungeonFloorMap;
        floorShot = run.harness.screenshot();
        // The first floor has its own seed: the test makes the same map and finds its exit there.
        DungeonFloor floor;
        floor.read(run.manager().gameData, "dr_cave", 0);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(floor.generateMap(run.manager().gameData, bytes));
        EXPECT_EQ(bytes, e.dungeonFloorMap);
        for (int32_t k = 1; k <= 3; ++k) {
            SCOPED_TRACE(k);
            ASSERT_EQ(e.currentDungeonFloor.floorIndex, k - 1);
            ASSERT_NE(run.stage().dungeonExit, nullptr);
            const Point exit = dungeonRunExitCell(k == 1 ? bytes : e.dungeonFloorMap, "dr_out");
            ASSERT_GE(exit.x, 0);
            exits.push_back(exit);
            // No monster holds the exit shut.
            ASSERT_TRUE(run.until(100, [&] { return run.stage().dungeonExit->open; }));
            ASSERT_TRUE(run.sendPartyTo(exit));
            if (k == 1)
                exitShot = run.exitShot;
            if (k < 3) {
                ASSERT_TRUE(run.answerDialog());
                ASSERT_TRUE(run.answerDialog());
                ASSERT_TRUE(run.untilBattle());
            }
        }
        ASSERT_TRUE(run.untilWorldMap());
        worldShot = run.harness.screenshot();
        cleared = run.variable("@dun_dr_cave");

        // 探索 again in this turn is refused; the window itself offers every floor, and the seeded
        // first floor is the same map.
        run.pressHeroButton(HeroMenuWnd::kExplore);
        ASSERT_TRUE(run.answerDialog());
        ASSERT_TRUE(run.enterAgain("dr_keep", 1));
        floorsOffered = run.offered;
        secondVisit = e.dungeonFloorMap;
    }
    const std::vector<std::string> dialogs = dungeonRunDialogs(::testing::internal::GetCapturedStderr());
    EXPECT_TRUE(acted);
    EXPECT_EQ(cleared, 3);
    EXPECT_EQ(floorsOffered, 3);
    EXPECT_EQ(secondVisit, firstVisit);
    ASSERT_EQ(exits.size(), 3u);
    EXPECT_TRUE(dungeonRunInOrder(dialogs, {"1階をクリアしました", "次のフロアへ進みます", "出口が開きました",
                                            "2階をクリアしました", "次のフロアへ進みます", "出口が開きました",
                                            "3階をクリアしました", "試しの洞の全フロアを踏破しました$帰還します",
                                            "すでに行動済みです"}));
    // The first floor's exit stands open from the start: only the later two open with the notice.
    const std::string exitOpens = plat::cp932ToUtf8("出口が開きました") + " [" + plat::cp932ToUtf8("確認") + "]";
    EXPECT_EQ(std::count(dialogs.begin(), dialogs.end(), exitOpens), 2);
    // The floor's chip fills the field; the exit shows under the party that reached it; the world
    // map shows no floor.
    EXPECT_GT(dungeonRunCount(floorShot, kDungeonRunLitFloor), 50000);
    EXPECT_GT(dungeonRunCount(floorShot, kDungeonRunLitWall), 50000);
    EXPECT_GT(dungeonRunCount(exitShot, kDungeonRunExit), 200);
    EXPECT_LT(dungeonRunCount(worldShot, kDungeonRunLitFloor), 1000);
    EXPECT_LT(dungeonRunCount(worldShot, kDungeonRunLitWall), 1000);
}

// The clock runs out on a floor the party never leaves: the visit fails back to the world map,
// the floor not counted.
TEST(DungeonRun, AFloorWhoseTimeRunsOutFailsBackToTheWorldMap) {
    ::testing::internal::CaptureStderr();
    int32_t cleared = -1;
    bool home = false, acted = false;
    {
        DungeonRun run;
        ASSERT_TRUE(run.start(5, "dr_tower"));
        ASSERT_TRUE(run.enter("dr_tower", 1));
        acted = run.manager().gameData.playerPerson->troopHasActed();
        EXPECT_EQ(run.event().currentDungeonFloor.timeLimit, 3);
        home = run.untilWorldMap();
        cleared = run.variable("@dun_dr_slow");
    }
    const std::vector<std::string> dialogs = dungeonRunDialogs(::testing::internal::GetCapturedStderr());
    EXPECT_TRUE(home);
    EXPECT_TRUE(acted);
    EXPECT_EQ(cleared, 0);
    EXPECT_TRUE(dungeonRunInOrder(dialogs, {"時間切れです", "探索に失敗しました$遅い洞から脱出します"}));
}

// What one seeded run shows: the first floor entered, its exit, the second floor entered.
struct DungeonRunShots {
    std::vector<plat::Bitmap> shots;
    std::vector<uint8_t> firstFloor;
    std::vector<uint8_t> secondFloor;
};

DungeonRunShots dungeonRunShots(uint32_t seed) {
    DungeonRunShots out;
    DungeonRun run;
    EXPECT_TRUE(run.start(seed));
    if (!run.enter("dr_keep", 1))
        return out;
    out.firstFloor = run.event().dungeonFloorMap;
    out.shots.push_back(run.harness.screenshot());
    const Point exit = dungeonRunExitCell(run.event().dungeonFloorMap, "dr_out");
    EXPECT_TRUE(run.sendPartyTo(exit));
    out.shots.push_back(run.exitShot);
    EXPECT_TRUE(run.answerDialog());
    EXPECT_TRUE(run.answerDialog());
    EXPECT_TRUE(run.untilBattle());
    out.secondFloor = run.event().dungeonFloorMap;
    out.shots.push_back(run.harness.screenshot());
    return out;
}

// The same seed twice gives the same pictures; another seed another second floor, while the
// first floor, which has its own seed, stays the same map.
TEST(DungeonRun, TheSameSeedGivesTheSameScreens) {
    const DungeonRunShots a = dungeonRunShots(5);
    const DungeonRunShots b = dungeonRunShots(5);
    const DungeonRunShots c = dungeonRunShots(6);
    ASSERT_EQ(a.shots.size(), 3u);
    ASSERT_EQ(b.shots.size(), 3u);
    for (size_t i = 0; i < a.shots.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(a.shots[i].width(), b.shots[i].width());
        int64_t differing = 0;
        for (int32_t y = 0; y < a.shots[i].height(); ++y)
            for (int32_t x = 0; x < a.shots[i].width(); ++x)
                differing += a.shots[i].pixel(x, y) != b.shots[i].pixel(x, y);
        EXPECT_EQ(differing, 0);
    }
    EXPECT_EQ(a.firstFloor, b.firstFloor);
    EXPECT_EQ(a.secondFloor, b.secondFloor);
    EXPECT_EQ(c.firstFloor, a.firstFloor);
    EXPECT_NE(c.secondFloor, a.secondFloor);
    EXPECT_FALSE(c.secondFloor.empty());
}

} // namespace
