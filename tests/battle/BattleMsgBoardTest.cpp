// Speech boards: the text's lines and wrapping, the face's side, the board's growth, stay and
// shrink or fade over its acts, the pause, and the pointer over the face holding it.
#include "battle/BattleHarness.h"
#include "battle/BattleMarkers.h"
#include "battle/BattleMsgBoard.h"
#include "battle/BattleOrders.h"
#include "battle/GrassMap.h"
#include "battle/UnitField.h"
#include "flow/GameManager.h"
#include "engine/GameTask.h"
#include "base/Utility.h"
#include "flow/GameEvent.h"
#include "flow/Player.h"
#include "gamedata/GameData.h"
#include "gamedata/UnitData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The speaker's retreat text holds a "$", the boards' line separator, and the retreat test reads
// it back unchanged.
const char* const kBoardWorld = R"(
class bmClass
{
	image = sol
}
unit bmSpeaker
{
	class = bmClass
	retreat = Fall_back$now
}
)";

const char* const kBoardPictures[] = {"sol"};

// Eight pixels a byte: the wrapping rule, not a font, is under test.
int32_t boardEightPerByte(std::string_view s) {
    // At 8 px a byte a 24-px width holds 3 bytes, and the wrapping cases below are worked from
    // that.
    return static_cast<int32_t>(8 * s.size());
}

} // namespace

TEST(BoardText, LinesBreakOutsideDoubleByteCharactersAndWrapAtTheWidth) {
    const struct {
        const char* what;
        std::string text;
        int32_t width;
        std::vector<std::string> lines;
    } cases[] = {
        {"both separators", "abc$def\nghi", 1000, {"abc", "def", "ghi"}},
        {"empty lines kept", "a$$b", 1000, {"a", "", "b"}},
        {"empty text is one empty line", "", 1000, {""}},
        {"a dollar after a lead byte is its trail", "\x81$x", 1000, {"\x81$x"}},
        {"a newline after a lead byte is its trail", "\x81\nx", 1000, {"\x81\nx"}},
        {"a lead byte that ends the text stands alone", "ab\x81", 1000, {"ab\x81"}},
        {"half-width katakana are single bytes", "\xB1$\xB2", 1000, {"\xB1", "\xB2"}},
        {"the character that reaches the width stays", "abcdefgh", 24, {"abc", "def", "gh"}},
        {"just under the width takes one more", "abcdefgh", 25, {"abcd", "efgh"}},
        {"a double-byte character is never cut", "\x82\xA0\x82\xA0\x82\xA0", 24,
         {"\x82\xA0\x82\xA0", "\x82\xA0"}},
        {"no width still takes a character a line", "abc", 0, {"a", "b", "c"}},
    };
    for (const auto& c : cases) {
        // A line takes characters while its width so far is below the limit, so the one that
        // reaches or passes it ends the line: at 24, "abc" makes 24 and ends; at 25, "abc" is 24,
        // so "d" joins (32). A double-byte character counts 16 px and moves as one.
        const std::vector<std::string_view> got = splitBoardText(c.text, c.width, boardEightPerByte);
        EXPECT_EQ(std::vector<std::string>(got.begin(), got.end()), c.lines) << c.what;
    }
}

class BattleMsgBoardTest : public UnitFieldTest {
  protected:
    BattleMsgBoardTest() : UnitFieldTest(kBoardWorld, kBoardPictures) {}

    void SetUp() override {
        UnitFieldTest::SetUp();
        // A view 1280 wide leaves more than 400 px right of the speaker at x 300, so the face
        // stays on the left unless a test narrows the view.
        world->event.viewBounds = Rect{0, 0, 1280, 1280};
        board.createSurface();
        board.prepareForBattle(&window);
        speaker = buildUnit("bmSpeaker");
        speaker->placeOnField(300, 600, 0, 0);
    }
    void TearDown() override {
        // Hiding the board here means no test leaves a board shown when the field is torn down.
        board.hide();
        UnitFieldTest::TearDown();
    }
    void actTimes(int32_t n) {
        for (int32_t i = 0; i < n; ++i)
            board.act();
    }

    BattleMsgBoard board;
    Unit* speaker = nullptr;
};

TEST_F(BattleMsgBoardTest, GrowsStaysShrinksAndHidesOnTheEightySecondAct) {
    // The 50-act stay sets the steps below: full size from act 16 through act 66 (16 + 50), then
    // 25 x 5 smaller an act from act 67, down to 25 x 5 at act 81.
    ASSERT_EQ(board.msgTime(), 50);
    board.show(speaker, "hello", 7);
    EXPECT_EQ(board.depth, 7);
    EXPECT_EQ(board.displayCounter, 0);
    // Just shown, the board is a sixteenth of its 400 x 80 full size; act 1 keeps that, and from
    // act 2 it grows 25 x 5 an act.
    EXPECT_EQ(board.width(), 25);
    EXPECT_EQ(board.height(), 5);
    const struct {
        int32_t act;
        int32_t w, h;
    } steps[] = {{1, 25, 5}, {2, 50, 10}, {16, 400, 80}, {17, 400, 80}, {66, 400, 80},
                 {67, 375, 75}, {80, 50, 10}, {81, 25, 5}};
    int32_t done = 0;
    for (const auto& s : steps) {
        actTimes(s.act - done);
        done = s.act;
        ASSERT_EQ(board.displayCounter, s.act);
        EXPECT_EQ(board.width(), s.w) << "act " << s.act;
        EXPECT_EQ(board.height(), s.h) << "act " << s.act;
        // It stands 8 px above the unit, on its left edge.
        EXPECT_EQ(board.left, speaker->left) << "act " << s.act;
        EXPECT_EQ(board.bottom, speaker->top - 8) << "act " << s.act;
        EXPECT_EQ(board.alpha(), 255);
    }
    // Act 82 ends the board, so a board with this stay is shown for 81 acts.
    board.act();
    EXPECT_EQ(board.displayCounter, kNoneValue);
    EXPECT_EQ(board.unit, nullptr);
    const auto& overlays = window.view()->frontOverlays();
    EXPECT_EQ(std::count(overlays.begin(), overlays.end(), &board), 0);
}

// A board the title never prepared takes its picture and texture when it first speaks, the same
// as one made beforehand.
TEST_F(BattleMsgBoardTest, ABoardMadeAtItsFirstWordsShowsThemAsAPreparedOne) {
    BattleMsgBoard fresh;
    fresh.prepareForBattle(&window);
    EXPECT_EQ(fresh.boardTexture(), nullptr);
    EXPECT_TRUE(fresh.picture().bitmap.empty());
    // The unprepared board speaks first and then the prepared one, with the same text, so their
    // pictures can be compared pixel for pixel.
    fresh.show(speaker, "hello", 3);
    board.show(speaker, "hello", 3);
    ASSERT_NE(fresh.boardTexture(), nullptr);
    ASSERT_NE(fresh.boardTexture()->texture, nullptr);
    ASSERT_FALSE(fresh.picture().bitmap.empty());
    const plat::Bitmap& a = fresh.picture().bitmap;
    const plat::Bitmap& b = board.picture().bitmap;
    ASSERT_EQ(a.width(), b.width());
    ASSERT_EQ(a.height(), b.height());
    // All width x height pixels are compared, so the picture made at the first show matches the
    // prepared board's in content, not only in size.
    EXPECT_TRUE(std::equal(a.data(), a.data() + size_t(a.width()) * a.height(), b.data()));
    EXPECT_EQ(fresh.boardTexture()->textureWidth, board.boardTexture()->textureWidth);
    fresh.hide();
}

TEST_F(BattleMsgBoardTest, ADeadUnitsBoardFadesAtFullSize) {
    board.show(speaker, "farewell", 0);
    actTimes(60);
    // The unit dies during the stay, which turns the ending from shrinking into fading at full
    // size.
    speaker->dead = 1;
    const struct {
        int32_t act;
        int32_t alpha;
    } steps[] = {{65, 255}, {66, 255}, {67, 255}, {70, 231}, {81, 143}};
    int32_t done = 60;
    for (const auto& s : steps) {
        actTimes(s.act - done);
        done = s.act;
        // The alpha is worked from the counter before the act.
        EXPECT_EQ(board.alpha(), s.act - 1 < 66 ? 255 : 383 + 8 * (50 - (s.act - 1))) << s.act;
        EXPECT_EQ(board.alpha(), s.alpha) << s.act;
        EXPECT_EQ(board.width(), 400) << s.act;
    }
    // The 82nd act still ends the board, as it does a shrinking one.
    board.act();
    EXPECT_EQ(board.displayCounter, kNoneValue);
}

TEST_F(BattleMsgBoardTest, ThePauseHoldsTheCounterOnlyWhileTheBoardStays) {
    board.show(speaker, "wait", 0);
    task.setPaused(true);
    // Of the 20 acts, only 17 advance the counter; the rest are held by the pause.
    actTimes(20);
    EXPECT_EQ(board.displayCounter, 17) << "growing goes on while paused, up to the first full act";
    // The speaker moves 30 px right while the counter is held, so the check below shows the
    // position still tracks the unit.
    window.placeChara(speaker, speaker->left + 30, speaker->top);
    actTimes(10);
    EXPECT_EQ(board.displayCounter, 17);
    EXPECT_EQ(board.left, speaker->left) << "it still follows the unit";
    task.setPaused(false);
    // Unpaused, 49 acts bring 17 to 66, the last count of the stay (16 + 50).
    actTimes(49);
    EXPECT_EQ(board.displayCounter, 66);
    task.setPaused(true);
    board.act();
    EXPECT_EQ(board.displayCounter, 67) << "shrinking goes on while paused";
    task.setPaused(false);
}

TEST_F(BattleMsgBoardTest, TheFaceGoesRightNearTheViewsRightEdge) {
    const struct {
        int32_t viewRight;
        bool faceLeft;
    } cases[] = {{speaker->left + 401, true}, {speaker->left + 400, false}};
    for (const auto& c : cases) {
        world->event.viewBounds.right = c.viewRight;
        board.show(speaker, "side", 0);
        EXPECT_EQ(board.faceLeft, c.faceLeft) << c.viewRight;
        // After 20 acts the board is full size, so its edges are where it settles.
        actTimes(20);
        if (c.faceLeft)
            EXPECT_EQ(board.left, speaker->left);
        else
            EXPECT_EQ(board.right, speaker->right);
    }
}

TEST_F(BattleMsgBoardTest, TheSameUnitRestartsItsBoard) {
    board.show(speaker, "one", 0);
    actTimes(30);
    // Speaking again for the same unit mid-stay restarts the counter and replaces the text, and
    // the board is still only once among the overlays.
    board.show(speaker, "two", 40);
    EXPECT_EQ(board.displayCounter, 0);
    EXPECT_EQ(board.text, "two");
    const auto& overlays = window.view()->frontOverlays();
    EXPECT_EQ(std::count(overlays.begin(), overlays.end(), &board), 1);
}

TEST_F(BattleMsgBoardTest, ThePointerOverTheFaceHoldsTheBoard) {
    const struct {
        const char* what;
        int32_t counter;
        bool paused;
        int32_t dx, dy; // from the board's top-left
        int32_t after;
    } cases[] = {
        {"grown and over the face", 40, false, 10, 10, 66},
        {"still growing", 20, false, 10, 10, 20},
        {"still growing but paused", 20, true, 10, 10, 66},
        {"never lowered", 70, false, 10, 10, 70},
        {"right of the face", 40, false, 80, 10, 40},
        {"below the face", 40, false, 10, 80, 40},
    };
    board.show(speaker, "hold", 0);
    // 16 acts grow the board to full size, so its top and left are those of the whole board.
    actTimes(16);
    for (const auto& c : cases) {
        board.displayCounter = c.counter;
        // Over the face, the grown case and the paused growing case are set to 66, the last count
        // of the stay; 20 unpaused, 70 (already past 66), and points 80 px right of or below the
        // top-left are left as they were.
        board.holdOnHover(board.left + c.dx, board.top + c.dy, c.paused);
        EXPECT_EQ(board.displayCounter, c.after) << c.what;
    }
}

TEST_F(BattleMsgBoardTest, ARetreatShowsThePersonsTextOnABoard) {
    for (BattleMsgBoard& b : world->event.msgBoards)
        b.prepareForBattle(&window);
    // The unit reaches the boards through its game event, so that is set before the retreat.
    speaker->gameEvent = &world->event;
    speaker->startRetreat(true);
    EXPECT_EQ(world->event.msgBoards[0].unit, speaker);
    EXPECT_EQ(world->event.msgBoards[0].text, "Fall_back$now");
    for (BattleMsgBoard& b : world->event.msgBoards)
        b.hide();
}

namespace {

// The context lists name the unit kinds that the attack and defence variables pick below; only the
// hero has a retreat text, which is how the test finds it among the units.
const char* const kBoardHarnessScript = "context {\n"
                                        " bmFoes = bmSoldier\n"
                                        " bmOurs = bmHero\n"
                                        "}\n"
                                        "field grass {\n image = grass\n}\n"
                                        "class bmSoldier {\n image = soldier\n hp = 60\n move = 100\n"
                                        "}\n"
                                        "unit bmHero {\n class = bmSoldier\n retreat = Fall_back_to_the_hill$Now\n}\n";

// Near-white pixels, the board's text, in the map rectangle's screen rectangle.
int32_t boardWhitePixels(const plat::Bitmap& shot, const GameView& view, const Rect& map) {
    // The map rectangle's corners are turned into screen points and clipped to the shot; a pixel
    // counts when its red, green and blue bytes all have their top three bits set, at least 0xE0
    // each.
    const Point a = view.worldToScreen(map.left, map.top), b = view.worldToScreen(map.right, map.bottom);
    int32_t n = 0;
    for (int32_t y = std::max(a.y, 0); y < std::min(b.y, shot.height()); ++y)
        for (int32_t x = std::max(a.x, 0); x < std::min(b.x, shot.width()); ++x)
            n += (shot.data()[size_t(y) * shot.width() + x] & 0xE0E0E0) == 0xE0E0E0 ? 1 : 0;
    return n;
}

} // namespace

TEST(BattleMsgBoardScene, ARetreatingUnitsBoardIsDrawnAboveItAndKeepsItsScreenSizeWhenZoomed) {
    battletest::BattleHarness harness;
    harness.write("stage/field.map", battletest::grassMapBytes(30));
    ASSERT_TRUE(harness.startUp(kBoardHarnessScript));
    GameData& data = harness.manager().gameData;
    data.setVariableText("atk_army", "bmOurs", true);
    // Two a side, so that one retreating leaves the battle going.
    data.setVariableInt("atk_min", 2, true);
    data.setVariableInt("atk_max", 2, true);
    data.setVariableText("def_army", "bmFoes", true);
    data.setVariableInt("def_min", 2, true);
    data.setVariableInt("def_max", 2, true);
    harness.setMapBattle("field");
    harness.startBattleStage();
    battletest::beginFighting(harness);
    // At least 40 frames run, then more while a modal task holds the battle, up to 200 in all.
    for (int32_t i = 0; i < 200 && (i < 40 || harness.manager().task.isModal()); ++i)
        harness.runFrames(1);
    ASSERT_FALSE(harness.manager().task.isModal());
    const std::vector<Unit*> units = harness.units();
    ASSERT_FALSE(units.empty());
    Unit* u = nullptr;
    // The first unit whose record has a retreat text is the hero.
    for (Unit* candidate : units)
        if (!u && candidate->record && !candidate->record->getUnitValue("retreat").text.empty())
            u = candidate;
    ASSERT_NE(u, nullptr) << "the hero stands on the field";
    GameEvent& event = harness.manager().gameEvent;
    GameView& view = *harness.manager().gameWindow.view();
    event.player->jumpTo(u->left - 120, u->top - 240);
    harness.runFrames(1);
    // The rectangle a 400 x 80 board takes, its bottom 8 px above the unit.
    const Rect above{u->left, u->top - 88, u->left + 400, u->top - 8};
    // The white count before the retreat is the baseline, so the later check measures what the
    // board adds.
    const int32_t before = boardWhitePixels(harness.screenshot(), view, above);

    u->startRetreat(true);
    BattleMsgBoard* board = nullptr;
    for (BattleMsgBoard& b : event.msgBoards)
        board = b.unit == u ? &b : board;
    ASSERT_NE(board, nullptr);
    EXPECT_TRUE(board->faceLeft);
    // With its move at zero the unit stays put, so the board's place can be checked against the
    // unit's top.
    u->move = 0;
    harness.runFrames(20);
    // Shown during a frame, it joins the actors on the next.
    EXPECT_EQ(board->displayCounter, 19);
    EXPECT_EQ(board->bottom, u->top - 8);
    const Rect shown{board->left, board->top, board->right, board->bottom};
    EXPECT_GT(boardWhitePixels(harness.screenshot(), view, shown), before + 40) << "the text is drawn";

    // At 1.5 times the base camera distance, the board stops drawing from its texture; its world
    // rectangle widens with the visible width so that it still spans 400 screen px.
    view.setCameraDistance(cameraBaseDistance * 1.5f);
    harness.runFrames(1);
    EXPECT_EQ(board->getImage().texture, nullptr) << "zoomed, the board draws itself";
    const Rect& visible = view.visibleRect();
    const Rect zoomed = board->zoomedRect();
    // For example, a visible width of 960 gives round(400 x 960 / 640) = 600 world px.
    EXPECT_EQ(zoomed.right - zoomed.left, roundToInt(400.0 * (visible.right - visible.left) / 640));
    EXPECT_EQ(zoomed.bottom, board->bottom);
    EXPECT_EQ(zoomed.left, board->left);
    const Point zl = view.worldToScreen(zoomed.left, zoomed.bottom);
    const Point zr = view.worldToScreen(zoomed.right, zoomed.bottom);
    EXPECT_NEAR(zr.x - zl.x, 400, 2) << "the same width on the screen";
    EXPECT_GT(boardWhitePixels(harness.screenshot(), view, zoomed), 40);
}

TEST(BattleMarkersScene, TheDragRectangleIsDrawnAsAYellowOutline) {
    battletest::BattleHarness harness;
    harness.write("stage/field.map", battletest::grassMapBytes(30));
    ASSERT_TRUE(harness.startUp(kBoardHarnessScript));
    harness.setMapBattle("field");
    harness.startBattleStage();
    harness.runFrames(40);
    SelectedRect dragRect;
    dragRect.owner = &harness.manager().gameWindow;
    GameView& view = *harness.manager().gameWindow.view();
    const Point origin = view.cameraPosition();
    // The corners come bottom-right first; the rectangle is 200 x 100 world px, set 100 px right
    // of and 100 px below the camera position.
    dragRect.setCorners(origin.x + 300, origin.y + 200, origin.x + 100, origin.y + 100);
    harness.runFrames(1);
    const plat::Bitmap shot = harness.screenshot();
    // Alpha is forced to opaque so that the pixels compare on their colour bytes alone.
    const auto at = [&](int32_t x, int32_t y) { return shot.data()[size_t(y) * shot.width() + x] | 0xFF000000u; };
    const Rect r = dragRect.screenRect();
    // Pixels on the left edge and the bottom edge are yellow and the centre is not, so only the
    // outline is drawn.
    EXPECT_EQ(at(r.left, (r.top + r.bottom) / 2), 0xFFFFFF00u);
    EXPECT_EQ(at((r.left + r.right) / 2, r.bottom), 0xFFFFFF00u);
    EXPECT_NE(at((r.left + r.right) / 2, (r.top + r.bottom) / 2), 0xFFFFFF00u);
    dragRect.hide();

    // The battle's rays are drawn for one frame, fading in toward their end.
    AttackRays& rays = harness.manager().gameEvent.attackRays;
    const auto& overlays = view.frontOverlays();
    ASSERT_EQ(std::count(overlays.begin(), overlays.end(), &rays), 1);
    rays.addSegment({origin.x + 400, origin.y + 300}, {origin.x + 600, origin.y + 300},
                    static_cast<int32_t>(0xFFFF00FFu));
    // The screenshot draws the frame itself.
    const plat::Bitmap rayShot = harness.screenshot();
    EXPECT_TRUE(rays.points.empty());
    // Two pixels short of its end the magenta ray is near full colour, with red and blue both
    // above 0xE0.
    const Point end = view.worldToScreen(origin.x + 598, origin.y + 300);
    const uint32_t nearEnd = rayShot.data()[size_t(end.y) * rayShot.width() + end.x];
    EXPECT_GT((nearEnd >> 16) & 0xFF, 0xE0u);
    EXPECT_GT(nearEnd & 0xFF, 0xE0u);
}
