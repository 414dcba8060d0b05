// The scene commands: the stretched background and its release, the held fade, shakes and zoom,
// the view's targets and the back-scroll point, pictures at percent positions, sprites by count,
// their argument errors, and the game state's release of pictures and sprites at the stage end.
#include "flow/CommandWorld.h"

#include "battle/Block.h"
#include "battle/NewGameModel.h"
#include "battle/Unit.h"
#include "e2e/RunGame.h"
#include "flow/GameManager.h"
#include "engine/GameView.h"
#include "engine/GameWindow.h"
#include "base/Globals.h"
#include "engine/ImageAtlas.h"
#include "engine/TiledImage.h"
#include "engine/ui/FadeSheet.h"
#include "engine/ui/FrontView.h"
#include "flow/CommandDispatch.h"
#include "flow/Player.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "platform/Image.h"
#include "platform/PathResolver.h"
#include "scriptlang/ExpresElement.h"
#include "scriptlang/NoneValue.h"
#include "scriptlang/ScriptElement.h"
#include "world/Spot.h"
#include "world/SpotPath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// The world the command world is parsed from: three units and two spots, with no positions; SetUp
// places Keep and the hero on the map and leaves Moor and the exile off it.
const std::string kSceneWorld = R"(
unit u_hero {
 name = Hero
}
unit u_walker {
 name = Walker
}
unit u_exile {
 name = Exile
}
spot s_keep {
 name = Keep
}
spot s_moor {
 name = Moor
}
)";

// Frames without a window: a clock that never makes the loop wait, nothing drawn.
class SceneQuietHost : public FrameHost {
  public:
    // Each call moves the clock on by 1000, so every frame looks long overdue and the loop never
    // has to wait; sleep does nothing for the same reason.
    uint32_t now() override { return clock += 1000; }
    void sleep(uint32_t) override {}
    // Reporting no message means each frame runs with nothing from a window to handle.
    bool takeMessage(bool&) override { return false; }
    bool windowActive() override { return true; }
    void clear() override {}
    void draw() override {}
    void present() override {}
    // Starts at zero for each fixture; only now() moves it.
    uint32_t clock = 0;
};

using ScenePoint = std::pair<int32_t, int32_t>;

// The three opaque colours the test pictures are painted in; the background cases tell a picture's
// halves apart by them.
constexpr uint32_t kSceneBlue = 0xFF3060C0u;
constexpr uint32_t kSceneRed = 0xFFC03020u;
constexpr uint32_t kSceneGreen = 0xFF20A040u;

// A 1024 x 768 screen over a 4000 x 3000 map; a scenario folder of its own for the pictures; the
// spot Keep shown around (1500, 1200), the hero both a battle unit and a person standing in Keep.
class SceneCommandsTest : public ::testing::Test {
  protected:
    // Saves the screen size and scenario folder that TearDown puts back, then points the scenario
    // folder at this test's own temporary directory; the directory cache is forgotten so that
    // files written there later are found.
    void SetUp() override {
        savedScreen_ = {screenWidth, screenHeight};
        savedFolder_ = scenarioFolderHost;
        screenWidth = 1024;
        screenHeight = 768;
        scenarioFolderHost = dir_.path();
        plat::forgetDirectoryCache();
        // Resetting the block pool lets Block::handedOut start from zero, which the stage-end test
        // relies on.
        Block::resetPool();
        // The atlas record t_scene is 40 by 60, and its UVs run from left 0.25 to right 0.75, the
        // two values reverseChara is expected to swap.
        imageRects["t_scene"] = Rect{0, 0, 40, 60};
        imageUVs["t_scene"] = ImageUV{0.25f, 0.5f, 0.75f, 1.0f, 0.5f, 0.5f};

        // The window gets a model and a view of the screen's size, and the task is reset for a
        // stage before the event is wired to the manager, window and player.
        manager_.gameWindow.setUp(&manager_.task, std::make_unique<NewGameModel>(101),
                                  std::make_unique<GameView>(screenWidth, screenHeight), nullptr);
        manager_.task.resetForStage();
        GameEvent& event = w_.event();
        event.manager = &manager_;
        event.gameWindow = &manager_.gameWindow;
        // The map bounds; the stretched background takes its size from them, and the scroll and
        // locate cases assume a map this large.
        event.viewBounds = plat::Rect{0, 0, 4000, 3000};
        player_.gameWindow = &manager_.gameWindow;
        player_.gameEvent = &event;
        // The tests call resetView before each case, so a scroll that finds nothing leaves the
        // target at kNoneValue in both coordinates.
        player_.resetView();
        event.player = &player_;

        // The persons are created before buildRecords files the two spots, and the members lists
        // put the hero and walker in Keep and the exile in Moor.
        w_.data().createPerson("u_hero", false, false);
        w_.data().createPerson("u_walker", false, false);
        w_.data().createPerson("u_exile", false, false);
        gdtest::buildRecords(w_.data(), {"s_keep", "s_moor"}, {});
        w_.data().findSpot("s_keep")->members = {"u_hero", "u_walker"};
        w_.data().findSpot("s_moor")->members = {"u_exile"};
        // Only Keep gets a spot object, at (1500, 1200); Moor stays off the map, so lookups that
        // end at Moor find nothing to centre on.
        event.spotObjects["s_keep"] =
            std::make_unique<Spot>(nullptr, 1500, 1200, "", w_.data().findSpot("s_keep"));
        // The hero is both a person record and a battle unit centred on (2400, 1700), with the
        // unit name Hero, so the unit can be found by its key or by that name.
        hero_.record = w_.data().findPerson("u_hero");
        hero_.record->unitName = "Hero";
        placeUnit(hero_, 2400, 1700);
        event.battleUnits["u_hero"] = &hero_;
    }
    // battleUnits holds pointers to hero_ and to units local to a test, so the map is emptied
    // before anything else is torn down.
    void TearDown() override {
        GameEvent& event = w_.event();
        event.battleUnits.clear();
        // What a stage end does: the screen emptied, then the game state's share.
        manager_.gameWindow.clear();
        event.teardown();
        // A fadeout that was never followed by a fadein leaves its sheet in lingeringSheet; it is
        // taken off the task and deleted here.
        if (lingeringSheet) {
            manager_.task.removeActor(lingeringSheet, false);
            delete lingeringSheet;
        }
        manager_.task.deleteStageObjects();
        manager_.task.deleteActors();
        event.player = nullptr;
        event.manager = nullptr;
        event.gameWindow = nullptr;
        // The atlas record and the saved globals are put back so later tests see the screen and
        // folder they had before.
        imageRects.erase("t_scene");
        imageUVs.erase("t_scene");
        std::tie(screenWidth, screenHeight) = savedScreen_;
        scenarioFolderHost = savedFolder_;
        plat::forgetDirectoryCache();
    }

    // Gives the unit a 20 by 40 box centred on the point: (2400, 1700) gives left 2390, top 1680,
    // right 2410, bottom 1720.
    static void placeUnit(Unit& unit, int32_t x, int32_t y) {
        unit.left = x - 10;
        unit.top = y - 20;
        unit.right = x + 10;
        unit.bottom = y + 20;
    }
    // The left half of one colour, the right half of the other.
    void writePicture(const std::string& name, int32_t width, int32_t height, uint32_t left = kSceneBlue,
                      uint32_t right = kSceneBlue) {
        // Columns below width / 2 get the left colour: for width 10, columns 0 to 4 are left and 5
        // to 9 right; for width 3, only column 0 is left.
        plat::Bitmap b(width, height);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                b.row(y)[x] = x < width / 2 ? left : right;
        // The bitmap is encoded as PNG and written under image/, and the directory cache is
        // forgotten so the next lookup sees the new file.
        const std::vector<uint8_t> bytes = plat::encodePng(b);
        dir_.write("image/" + name, std::string(bytes.begin(), bytes.end()));
        plat::forgetDirectoryCache();
    }
    // Runs n frames of the task through the quiet host; with its clock jumping 1000 per call, no
    // frame waits.
    void frames(int32_t n) {
        for (int32_t i = 0; i < n; ++i)
            manager_.task.runFrame(host_);
    }
    GameView& view() { return *manager_.gameWindow.view(); }
    // The picture background's pixel at the point of the map; 0 outside its tiles.
    uint32_t backgroundPixel(int32_t x, int32_t y) {
        // A map point maps to tile column x / kTileSize and row y / kTileSize; tiles are stored
        // row by row with a stride of kMaxTiles, not of the used column count. Points left of or
        // above zero, past the grid, or on an empty tile give 0, which the cases use for no pixel.
        const TiledImage& tiles = view().pictureTiles();
        const int32_t column = x / kTileSize, row = y / kTileSize;
        if (x < 0 || y < 0 || column >= tiles.columns || row >= tiles.rows)
            return 0;
        const auto& tile = tiles.tiles[static_cast<size_t>(row) * kMaxTiles + column];
        if (!tile || !tile->texture)
            return 0;
        // The texel's offset within the tile is the point less the tile's origin.
        return tile->texture->shownTexel(x - column * kTileSize, y - row * kTileSize);
    }
    const std::vector<FrontView*>& shownViews() { return view().frontViews(); }
    // True only when the view appears exactly once in the front list, so a view listed twice also
    // counts as not shown.
    bool isShown(const FrontView* picture) {
        return std::count(shownViews().begin(), shownViews().end(), picture) == 1;
    }
    // The window rect's top-left, which locate moves at once.
    ScenePoint viewAt() const { return {manager_.gameWindow.rect().left, manager_.gameWindow.rect().top}; }
    ScenePoint scrollTarget() const { return {player_.scrollTargetX, player_.scrollTargetY}; }
    // The view's top-left that centres the map point.
    static ScenePoint centredOn(int32_t x, int32_t y) { return {x - screenWidth / 2, y - screenHeight / 2}; }
    // nullopt when the event holds no sprite of that name; otherwise its box as a Rect.
    std::optional<Rect> spriteRect(const std::string& name) {
        const auto it = w_.event().eventCharas.find(name);
        if (it == w_.event().eventCharas.end())
            return std::nullopt;
        return Rect{it->second->left, it->second->top, it->second->right, it->second->bottom};
    }

    // Declared first, so built first and destroyed last, after every other member.
    e2e::TempDir dir_;
    GameManager manager_;
    // Parsed from kSceneWorld; w_.run executes script lines and returns the error text, which the
    // cases expect to be empty on success.
    CommandWorld w_{kSceneWorld};
    Player player_;
    Unit hero_;
    SceneQuietHost host_;

  private:
    // Screen size and folder saved in SetUp and restored in TearDown.
    ScenePoint savedScreen_;
    std::string savedFolder_;
};

// A call built by hand, so that the group's own result can be seen: digits (with a sign) make
// numbers, anything else words.
ScriptFunc sceneCall(const char* name, const std::vector<std::string>& arguments) {
    // Builds the call directly rather than from script text. An argument made only of digits and
    // minus signs becomes a number through atoi, so "-33" gives -33; anything else, such as
    // "bg.png" or "s_keep", becomes a string.
    ScriptFunc call(name);
    for (const std::string& argument : arguments) {
        if (argument.find_first_not_of("-0123456789") == std::string::npos)
            call.arguments.push_back(std::make_unique<ExpresNum>(std::atoi(argument.c_str())));
        else
            call.arguments.push_back(std::make_unique<ExpresString>(argument));
    }
    return call;
}

// Each command is called once through interpretCommand1 and the result is whether it stops the
// runner: among these cases only chgbcg, fadeout and fadein do. The bounds are shrunk to 300 by
// 200 so setbcg's stretched picture stays small.
TEST_F(SceneCommandsTest, TheBackgroundChangeAndTheFadesStopTheRunner) {
    writePicture("bg.png", 8, 8);
    w_.event().viewBounds = plat::Rect{0, 0, 300, 200};
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        bool stops;
    } cases[] = {
        {"setbcg", {"bg.png"}, false},
        {"chgbcg", {}, true},
        {"fadeout", {}, true},
        {"fadein", {}, true},
        {"shake", {}, false},
        {"zoom", {"60"}, false},
        {"scroll", {"s_keep"}, false},
        {"scroll2", {"100", "100"}, false},
        {"backScroll", {}, false},
        {"locate", {"100", "100"}, false},
        {"showImage", {"bg.png", "0", "0"}, false},
        {"hideImage", {"bg.png"}, false},
        {"showChara", {"t_scene", "0", "0"}, false},
        {"reverseChara", {"t_scene"}, false},
        {"hideChara", {"t_scene"}, false},
    };
    // The command name is streamed with each failure so the failing case is named.
    for (const auto& c : cases)
        EXPECT_EQ(interpretCommand1(w_.event(), sceneCall(c.name, c.arguments)), c.stops) << c.name;
}

// Each case runs as script text; the expected error is the command name followed by the dispatch's
// count or kind text, and an empty string means the lines ran without error.
TEST_F(SceneCommandsTest, ArgumentsOfTheWrongCountOrKindGiveTheDispatchTexts) {
    const struct {
        const char* lines;
        std::string error;
    } cases[] = {
        {"setbcg()", "setbcg" + cmdtest::kArgumentCountText},
        {"setbcg(3)", "setbcg" + cmdtest::kArgumentKindText},
        {"shake(x)", "shake" + cmdtest::kArgumentKindText},
        {"shake(5, x)", "shake" + cmdtest::kArgumentKindText},
        {"zoom()", "zoom" + cmdtest::kArgumentCountText},
        {"zoom(x)", "zoom" + cmdtest::kArgumentKindText},
        // One argument is a name, two are numbers.
        {"scroll()", "scroll" + cmdtest::kArgumentCountText},
        {"scroll(5)", "scroll" + cmdtest::kArgumentKindText},
        {"scroll2(s_keep, 5)", "scroll2" + cmdtest::kArgumentKindText},
        {"locate(5)", "locate" + cmdtest::kArgumentKindText},
        {"locate(5, 6, 7)", "locate" + cmdtest::kArgumentKindText},
        {"locate()", "locate" + cmdtest::kArgumentCountText},
        {"showImage(a.png, 1)", "showImage" + cmdtest::kArgumentCountText},
        {"showImage(a.png, x, 1)", "showImage" + cmdtest::kArgumentKindText},
        {"showImage(a.png, 1, 2, x)", "showImage" + cmdtest::kArgumentKindText},
        {"hideImage(3)", "hideImage" + cmdtest::kArgumentKindText},
        {"showChara(t_scene, 1)", "showChara" + cmdtest::kArgumentCountText},
        {"showChara(t_scene, 1, 2, 3, x)", "showChara" + cmdtest::kArgumentKindText},
        // Sizes that an existing sprite ignores must still be numbers.
        {"showChara(t_scene, 1, 2)\nshowChara(t_scene, 1, 2, x)", "showChara" + cmdtest::kArgumentKindText},
        {"hideChara()", "hideChara" + cmdtest::kArgumentCountText},
        {"reverseChara(7)", "reverseChara" + cmdtest::kArgumentKindText},
        // Names and files that find nothing are no error.
        {"hideChara(none)\nreverseChara(none)\nhideImage(none)\nscroll(none)\nlocate(none)\nsetbcg(none.png)",
         ""},
    };
    // The lines are streamed with each failure, since several cases share a command.
    for (const auto& c : cases)
        EXPECT_EQ(w_.run(c.lines), c.error) << c.lines;
}

// The picture is stretched to the bounds' width and height, right minus left and bottom minus top:
// the 10 by 6 picture becomes 700 by 300, or 600 by 200 for bounds from -100 to 500 and 50 to 250,
// with its blue half at the left edge and red at the right. Zero-width bounds give no background
// at all.
TEST_F(SceneCommandsTest, TheBackgroundIsStretchedToTheMapAndAnUnreadableFileKeepsIt) {
    writePicture("bg.png", 10, 6, kSceneBlue, kSceneRed);
    writePicture("other.png", 3, 3, kSceneGreen, kSceneGreen);
    const struct {
        const char* lines;
        plat::Rect bounds;
        int32_t width, height;          // of the picture background; 0 none
        uint32_t leftPixel, rightPixel; // at the top-left and the top-right corner of the map
    } cases[] = {
        {"setbcg(bg.png)", {0, 0, 700, 300}, 700, 300, kSceneBlue, kSceneRed},
        {"setbcg(bg.png)", {-100, 50, 500, 250}, 600, 200, kSceneBlue, kSceneRed},
        {"setbcg(bg.png)\nsetbcg(other.png)", {0, 0, 700, 300}, 700, 300, kSceneGreen, kSceneGreen},
        {"setbcg(bg.png)\nsetbcg(missing.png)", {0, 0, 700, 300}, 700, 300, kSceneBlue, kSceneRed},
        // Refused names count as missing files.
        {"setbcg(bg.png)\nsetbcg(../image/other.png)", {0, 0, 700, 300}, 700, 300, kSceneBlue, kSceneRed},
        {"setbcg(bg.png)\nsetbcg(*.png)", {0, 0, 700, 300}, 700, 300, kSceneBlue, kSceneRed},
        // A map wider than a picture can be gets the widest picture.
        {"setbcg(bg.png)", {0, 0, 20000, 40}, plat::kMaxImageSide, 40, kSceneBlue, 0},
        {"setbcg(bg.png)", {0, 0, 0, 300}, 0, 0, 0, 0},
        {"setbcg(bg.png)\nchgbcg()", {0, 0, 700, 300}, 0, 0, 0, 0},
    };
    // Releasing first keeps one case's background from carrying into the next, so a failed setbcg
    // is judged only against the bg.png loaded in its own lines.
    for (const auto& c : cases) {
        view().releasePictureBackground();
        w_.event().viewBounds = c.bounds;
        EXPECT_EQ(w_.run(c.lines), "") << c.lines;
        EXPECT_EQ(view().pictureTiles().width, c.width) << c.lines;
        EXPECT_EQ(view().pictureTiles().height, c.height) << c.lines;
        EXPECT_EQ(backgroundPixel(0, 0), c.leftPixel) << c.lines;
        // c.width - 1 is the right-most column; for width 0 it is -1, which backgroundPixel
        // answers with 0.
        EXPECT_EQ(backgroundPixel(c.width - 1, 0), c.rightPixel) << c.lines;
    }
}

// The view is put in world-map mode first; chgbcg with no picture background loaded must leave
// that mode as it was.
TEST_F(SceneCommandsTest, TheWorldMapStaysWhenTheEmptyPictureBackgroundIsReleased) {
    view().resetForStage(&manager_.gameWindow, GameView::kWorldMap, nullptr, nullptr);
    EXPECT_EQ(w_.run("chgbcg()"), "");
    EXPECT_EQ(view().backgroundMode(), GameView::kWorldMap);
}

// fadeout holds its black sheet in lingeringSheet; after 20 frames its skin is fully opaque and on
// screen, and the stage number has not changed.
TEST_F(SceneCommandsTest, AHeldFadeOutStaysBlackUntilTheFadeIn) {
    EXPECT_EQ(w_.run("fadeout()"), "");
    FadeSheet* black = lingeringSheet;
    ASSERT_NE(black, nullptr);
    frames(20);
    EXPECT_EQ(black->skin->alpha, 255);
    EXPECT_TRUE(isShown(black->skin.get()));
    EXPECT_EQ(manager_.gameEvent.stage, 0) << "no stage change";
    // A second fade-out keeps the one black sheet, so that the fade-in leaves nothing behind.
    EXPECT_EQ(w_.run("fadeout()"), "");
    EXPECT_EQ(lingeringSheet, black);
    frames(20);
    // After the second fadeout only the one sheet's skin is on the screen.
    EXPECT_EQ(shownViews().size(), 1u);
    EXPECT_EQ(w_.run("fadein()"), "");
    frames(20);
    // The fadein runs the held sheet out: after 20 frames the pointer is cleared and nothing is
    // left on the screen.
    EXPECT_EQ(lingeringSheet, nullptr);
    EXPECT_TRUE(shownViews().empty());
}

// clearLists empties the view's lists as a stage end does while lingeringSheet still points at the
// sheet, so the second fadeout must put a sheet back on screen instead of taking the old one as
// shown.
TEST_F(SceneCommandsTest, AFadeOutAfterAStageEndDarkensTheNewScreen) {
    EXPECT_EQ(w_.run("fadeout()"), "");
    frames(20);
    // The stage end takes the black sheet off the screen; the pointer to it stays.
    view().clearLists();
    ASSERT_NE(lingeringSheet, nullptr);
    EXPECT_EQ(w_.run("fadeout()"), "");
    ASSERT_NE(lingeringSheet, nullptr);
    frames(20);
    EXPECT_TRUE(isShown(lingeringSheet->skin.get()));
    EXPECT_EQ(lingeringSheet->skin->alpha, 255);
}

// Each case resets the view and the zoom target first. shake with no argument gives 50 frames, a
// second argument leaves the frame count alone, and zoom sets the target exactly as given.
TEST_F(SceneCommandsTest, ShakeAndZoomTakeTheirValuesAndDefaults) {
    const struct {
        const char* lines;
        int32_t shakeFrames;
        int32_t zoomTarget;
    } cases[] = {
        {"shake()", 50, 0},
        {"shake(12)", 12, 0},
        {"shake(30, 2)", 30, 0},
        // The zoom target is not held to the range of the wheel.
        {"zoom(250)", 0, 250},
        {"zoom(-40)", 0, -40},
    };
    for (const auto& c : cases) {
        view().resetForStage(&manager_.gameWindow, GameView::kNoBackground, nullptr, nullptr);
        player_.zoomTarget = 0;
        EXPECT_EQ(w_.run(c.lines), "") << c.lines;
        EXPECT_EQ(view().shakeFramesLeft(), c.shakeFrames) << c.lines;
        EXPECT_EQ(player_.zoomTarget, c.zoomTarget) << c.lines;
    }
}

TEST_F(SceneCommandsTest, ANameIsASpotObjectThenABattleUnitThenThePersonsSpot) {
    // A unit keyed like the spot, and a person with a unit, show that the first found wins.
    Unit decoy;
    placeUnit(decoy, 3000, 2500);
    w_.event().battleUnits["s_keep"] = &decoy;
    const struct {
        const char* name;
        std::optional<ScenePoint> centre;
    } cases[] = {
        {"s_keep", ScenePoint{1500, 1200}},
        {"u_hero", ScenePoint{2400, 1700}},
        {"Hero", ScenePoint{2400, 1700}}, // the unit's name
        {"u_walker", ScenePoint{1500, 1200}},
        // The spot of this person is not on the map; nor is anything of these names.
        {"u_exile", std::nullopt},
        {"s_moor", std::nullopt},
        {"nobody", std::nullopt},
    };
    // The cases show the order: the spot object s_keep wins over the decoy unit under the same
    // key, a unit's key or unit name gives the unit's centre, and a person without a unit gives
    // their spot's centre.
    for (const auto& c : cases) {
        player_.resetView();
        EXPECT_EQ(w_.run(std::string("scroll2(") + c.name + ")"), "") << c.name;
        const ScenePoint none{kNoneValue, kNoneValue};
        EXPECT_EQ(scrollTarget(), c.centre ? centredOn(c.centre->first, c.centre->second) : none) << c.name;
    }
    // The decoy is a local, so its pointer leaves the event before it goes out of scope.
    w_.event().battleUnits.erase("s_keep");
}

TEST_F(SceneCommandsTest, ARouteKeyCentresTheViewOnTheRoute) {
    // Keep at (1500, 1200) and Moor at (2500, 2000): the route between them lies around the
    // halfway point, whichever way round its key names them.
    GameEvent& event = w_.event();
    event.spotObjects["s_moor"] = std::make_unique<Spot>(nullptr, 2500, 2000, "", w_.data().findSpot("s_moor"));
    // linkSpotObjects returns the route, and the event must then find that same route under
    // routeKey.
    const SpotPath* route = linkSpotObjects(event.spotObjects, nullptr, "s_keep", "s_moor", "", 255, false);
    ASSERT_NE(route, nullptr);
    ASSERT_EQ(event.findMapObject(routeKey("s_keep", "s_moor")), route);
    // The centre of the route's box; with the two spots at (1500, 1200) and (2500, 2000) it lies
    // near (2000, 1600), within 40 either way.
    const ScenePoint middle{(route->left + route->right) / 2, (route->top + route->bottom) / 2};
    EXPECT_NEAR(middle.first, 2000, 40);
    EXPECT_NEAR(middle.second, 1600, 40);
    const std::string key = routeKey("s_keep", "s_moor");
    const struct {
        std::string lines;
        bool jumps; // locate moves the view at once, scroll smoothly
    } cases[] = {
        {"scroll(" + key + ")", false},
        {"scroll2(" + key + ")", false},
        {"locate(" + key + ")", true},
    };
    // locate is checked against the window's top-left, the two scrolls against the player's
    // target.
    for (const auto& c : cases) {
        player_.resetView();
        EXPECT_EQ(w_.run(c.lines), "") << c.lines;
        const ScenePoint at = c.jumps ? viewAt() : scrollTarget();
        EXPECT_EQ(at, centredOn(middle.first, middle.second)) << c.lines;
    }
    // A route found under its key is no spot.
    EXPECT_EQ(event.findSpotObject(key), nullptr);
    // The route was filed among the spot objects under its key, so it and Moor's spot are removed
    // here.
    event.spotObjects.erase(key);
    event.spotObjects.erase("s_moor");
}

// scroll only sets a target, so the view stays where locate put it; a third argument to scroll
// leaves the target unchanged.
TEST_F(SceneCommandsTest, ScrollKeepsWhereItStartedForBackScrollAndLocateJumps) {
    const struct {
        const char* lines;
        ScenePoint at;                    // the view after the lines, before any smooth scroll
        std::optional<ScenePoint> target; // the smooth scroll's target
    } cases[] = {
        {"locate(1000, 900)", centredOn(1000, 900), std::nullopt},
        // Three arguments are a name to locate.
        {"locate(s_keep, 1, 2)", centredOn(1500, 1200), std::nullopt},
        {"locate(1000, 900)\nscroll(2500, 2000)", centredOn(1000, 900), centredOn(2500, 2000)},
        {"locate(1000, 900)\nscroll(2500, 2000, 7)", centredOn(1000, 900), centredOn(2500, 2000)},
        {"locate(1000, 900)\nscroll(u_hero)", centredOn(1000, 900), centredOn(2400, 1700)},
    };
    for (const auto& c : cases) {
        player_.resetView();
        EXPECT_EQ(w_.run(c.lines), "") << c.lines;
        EXPECT_EQ(viewAt(), c.at) << c.lines;
        const ScenePoint none{kNoneValue, kNoneValue};
        EXPECT_EQ(scrollTarget(), c.target.value_or(none)) << c.lines;
    }

    // backScroll goes back to where the last scroll began: scroll2 and a scroll that found
    // nothing keep the point.
    player_.resetView();
    EXPECT_EQ(w_.run("locate(1200, 1000)\nscroll(s_keep)"), "");
    player_.resetView();
    EXPECT_EQ(w_.run("locate(3000, 2500)\nscroll2(u_hero)\nscroll(nobody)\nbackScroll()"), "");
    EXPECT_EQ(scrollTarget(), centredOn(1200, 1000));
}

// A non-negative coordinate is a screen pixel for the picture's top-left; a negative one is a
// percent of the screen, so -50 gives 512 and 384 on 1024 by 768, and -100 gives 768, the bottom
// edge. The rect then spans the 40 by 30 picture, and an optional fourth argument sets the layer,
// 0 otherwise.
TEST_F(SceneCommandsTest, PicturesLieAtPointsOrScreenPercentsAndHideByFileName) {
    writePicture("crest.png", 40, 30);
    const struct {
        const char* lines;
        Rect rect;
        int32_t layer;
    } cases[] = {
        {"showImage(crest.png, 10, 20)", {10, 20, 50, 50}, 0},
        {"showImage(crest.png, -50, -50, 4)", {512, 384, 552, 414}, 4},
        // 33 percent of 1024 and of 768: 337.92 and 253.44.
        {"showImage(crest.png, -33, -33)", {338, 253, 378, 283}, 0},
        {"showImage(crest.png, 0, -100)", {0, 768, 40, 798}, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(w_.run(c.lines), "") << c.lines;
        ASSERT_EQ(w_.event().eventImages.count("crest.png"), 1u) << c.lines;
        const FrontView* picture = w_.event().eventImages.find("crest.png")->second.get();
        EXPECT_TRUE(isShown(picture)) << c.lines;
        EXPECT_EQ(picture->rect.left, c.rect.left) << c.lines;
        EXPECT_EQ(picture->rect.top, c.rect.top) << c.lines;
        EXPECT_EQ(picture->rect.right, c.rect.right) << c.lines;
        EXPECT_EQ(picture->rect.bottom, c.rect.bottom) << c.lines;
        EXPECT_EQ(picture->layer, c.layer) << c.lines;
        ASSERT_NE(picture->texture, nullptr);
        EXPECT_NE(picture->texture->texture, nullptr) << c.lines;
        // Each case hides the picture again, so the next starts with no picture under that name.
        EXPECT_EQ(w_.run("hideImage(crest.png)"), "");
        EXPECT_TRUE(w_.event().eventImages.empty()) << c.lines;
        EXPECT_TRUE(shownViews().empty()) << c.lines;
    }
}

// Two showImage calls of crest.png keep two entries under one name, while the missing and the
// refused file add none, so three pictures are shown; one hideImage of crest.png then removes
// both.
TEST_F(SceneCommandsTest, PicturesOfOneNameGoTogetherAndUnreadableFilesShowNothing) {
    writePicture("crest.png", 40, 30);
    writePicture("flag.png", 8, 8);
    EXPECT_EQ(w_.run("showImage(crest.png, 0, 0)\nshowImage(crest.png, 100, 100)\nshowImage(flag.png, 5, 5)\n"
                     "showImage(missing.png, 0, 0)\nshowImage(../image/flag.png, 0, 0)"),
              "");
    EXPECT_EQ(w_.event().eventImages.size(), 3u);
    EXPECT_EQ(shownViews().size(), 3u);
    EXPECT_EQ(w_.run("hideImage(crest.png)"), "");
    ASSERT_EQ(w_.event().eventImages.size(), 1u);
    // The one picture left is flag.png's, and it is the only view on screen.
    EXPECT_EQ(w_.event().eventImages.begin()->first, "flag.png");
    ASSERT_EQ(shownViews().size(), 1u);
    EXPECT_EQ(shownViews().front(), w_.event().eventImages.begin()->second.get());
}

// Three arguments take the atlas record's 40 by 60 size, five give width and height; four or six
// arguments, an unknown name, or a zero or negative size make no sprite. Showing an existing name
// moves it to the new point and keeps its old size, so the second call gives (100, 200) to (130,
// 216).
TEST_F(SceneCommandsTest, ANewSpriteNeedsThreeOrFiveArgumentsAndAnExistingOneMovesWithItsSize) {
    const struct {
        const char* lines;
        std::optional<Rect> rect;
    } cases[] = {
        // The atlas record's size, top-left at the point.
        {"showChara(t_scene, 10, 20)", Rect{10, 20, 50, 80}},
        {"showChara(t_scene, 10, 20, 30, 16)", Rect{10, 20, 40, 36}},
        {"showChara(t_scene, 10, 20, 30)", std::nullopt},
        {"showChara(t_scene, 10, 20, 30, 16, 5)", std::nullopt},
        {"showChara(unknown, 10, 20)", std::nullopt},
        {"showChara(t_scene, 10, 20, 0, 16)", std::nullopt},
        {"showChara(t_scene, 10, 20, 30, -4)", std::nullopt},
        // A size no picture can have is held to the largest one.
        {"showChara(t_scene, 0, 0, 2000000000, 16)", Rect{0, 0, plat::kMaxImageSide, 16}},
        {"showChara(t_scene, 10, 20, 30, 16)\nshowChara(t_scene, 100, 200, 5, 5)", Rect{100, 200, 130, 216}},
        {"showChara(t_scene, 10, 20)\nshowChara(t_scene, -7, 8, 1)", Rect{-7, 8, 33, 68}},
        {"showChara(t_scene, 10, 20)\nhideChara(t_scene)", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(w_.run(c.lines), "") << c.lines;
        const std::optional<Rect> rect = spriteRect("t_scene");
        ASSERT_EQ(rect.has_value(), c.rect.has_value()) << c.lines;
        if (rect) {
            EXPECT_EQ(rect->left, c.rect->left) << c.lines;
            EXPECT_EQ(rect->top, c.rect->top) << c.lines;
            EXPECT_EQ(rect->right, c.rect->right) << c.lines;
            EXPECT_EQ(rect->bottom, c.rect->bottom) << c.lines;
            // The grid files it where it now stands.
            const auto& found = manager_.gameWindow.model()->query(*rect, {});
            bool filed = false;
            for (const auto& bucket : found)
                filed =
                    filed || std::count(bucket.begin(), bucket.end(), w_.event().eventCharas["t_scene"]) > 0;
            EXPECT_TRUE(filed) << c.lines;
        }
        // Each case hides the sprite again, so the next starts with none.
        EXPECT_EQ(w_.run("hideChara(t_scene)"), "");
        EXPECT_TRUE(w_.event().eventCharas.empty()) << c.lines;
    }
}

// reverseChara swaps the picture's left and right, the 0.25 and 0.75 from the atlas record; a
// second call swaps them back.
TEST_F(SceneCommandsTest, ReverseCharaMirrorsTheSpritesPicture) {
    EXPECT_EQ(w_.run("showChara(t_scene, 10, 20)\nreverseChara(t_scene)"), "");
    const Block* block = w_.event().eventCharas.at("t_scene");
    EXPECT_FLOAT_EQ(block->picture.left, 0.75f);
    EXPECT_FLOAT_EQ(block->picture.right, 0.25f);
    EXPECT_EQ(w_.run("reverseChara(t_scene)"), "");
    EXPECT_FLOAT_EQ(block->picture.left, 0.25f);
}

// The same order as TearDown: the window is cleared, then teardown empties the pictures and
// sprites and returns the sprite's block to the pool.
TEST_F(SceneCommandsTest, TheStageEndReleasesThePicturesAndTheSprites) {
    writePicture("crest.png", 40, 30);
    EXPECT_EQ(w_.run("showImage(crest.png, 0, 0)\nshowChara(t_scene, 10, 20)"), "");
    manager_.gameWindow.clear();
    w_.event().teardown();
    EXPECT_TRUE(w_.event().eventImages.empty());
    EXPECT_TRUE(w_.event().eventCharas.empty());
    // The pool hands the sprite's block out again.
    EXPECT_EQ(Block::handedOut(), 0);
}

} // namespace
