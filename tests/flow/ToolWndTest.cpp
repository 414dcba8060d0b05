// The function window: its slider arithmetic, its items' press and release, and a scene in which
// the player drags both knobs, finds the buttons dead on the title and asks for the title.
#include "flow/ToolWnd.h"

#include "e2e/RunGame.h"
#include "flow/GameManager.h"
#include "engine/GameMouse.h"
#include "engine/ui/ButtonFlashMark.h"
#include "engine/ui/FrameWndFixture.h"
#include "engine/ui/SharedFonts.h"
#include "flow/DialogWnd.h"
#include "flow/GameEvent.h"
#include "flow/LoadWnd.h"
#include "flow/SaveWnd.h"
#include "platform/Gfx.h"
#include "platform/HeadlessScene.h"
#include "platform/InputQueue.h"
#include "platform/Session.h"
#include "platform/Sys.h"
#include "platform/Window.h"
#include "worldui/PersonsInfoWnd.h"
#include "worldui/PowersInfoWnd.h"
#include "worldui/WorldWindowLog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// clampKnob holds a knob position to 60 through 283, even for an input as large as 2^40.
TEST(ToolSlider, KnobPlaceLevelAndPercent) {
    struct ClampCase {
        int64_t position;
        int32_t held;
    };
    for (const ClampCase c : {ClampCase{-5000, 60}, ClampCase{59, 60}, ClampCase{60, 60}, ClampCase{172, 172},
                              ClampCase{283, 283}, ClampCase{284, 283}, ClampCase{int64_t(1) << 40, 283}})
        EXPECT_EQ(ToolWnd::clampKnob(c.position), c.held) << c.position;

    struct LevelCase {
        double level;
        int32_t centre;
        int32_t percent;
    };
    // knobCentre is 60 plus the rounded level times 224, clamped at 0 below; percent does not
    // round up, since 223/224 gives 99.55 and shows 99.
    const std::vector<LevelCase> levels = {
        {0.0, 60, 0},           {-0.5, 60, 0},  {0.5, 172, 50},
        {1.0, 284, 100},        {0.3, 127, 30}, // 60 + rnd(67.2)
        {0.0022, 60, 0},                        // rnd(0.49)
        {0.0023, 61, 0},                        // rnd(0.515)
        {223.0 / 224, 283, 99},
    };
    for (const auto& c : levels) {
        EXPECT_EQ(ToolWnd::knobCentre(c.level), c.centre) << c.level;
        EXPECT_EQ(ToolWnd::percent(c.level), c.percent) << c.level;
    }
    // A dragged knob stands where it was held, and at most 99 shows while dragging.
    for (int32_t p = 60; p <= 283; ++p) {
        ASSERT_EQ(ToolWnd::knobCentre(ToolWnd::levelAt(p)), p);
        ASSERT_LE(ToolWnd::percent(ToolWnd::levelAt(p)), 99);
    }
}

class ToolWndTest : public wndtest::WndFixture {
  protected:
    // The clock is fixed for the test and its former setting is restored in TearDown.
    void SetUp() override {
        WndFixture::SetUp();
        wasFixed_ = plat::fixedClock();
        plat::setFixedClock(true);
        createSharedFonts();
        dialogWnd.reset(&game, &player);
        toolWnd.setup();
        toolWnd.reset(&game, &player);
        powersInfoWnd.setup();
        powersInfoWnd.reset(&game, &player);
        personsInfoWnd.setup();
        personsInfoWnd.reset(&game, &player);
        saveWnd.setup();
        saveWnd.reset(&game, &player);
        loadWnd.setup();
        loadWnd.reset(&game, &player);
        // The game mode and both master volumes are saved because tests change them on the shared
        // gameManager.
        savedMode_ = gameManager.gameEvent.gameMode;
        savedMusic_ = gameManager.music.getMasterVolume();
        savedSound_ = gameManager.sound.getMasterVolume();
        worldWindowCloseLog.clear();
    }
    void TearDown() override {
        gameManager.gameEvent.gameMode = savedMode_;
        gameManager.music.setMasterVolume(savedMusic_);
        gameManager.sound.setMasterVolume(savedSound_);
        worldWindowCloseLog.clear();
        // Windows are closed without animation and detached so the next test starts with them
        // unattached.
        toolWnd.close(false);
        toolWnd.reset(nullptr, nullptr);
        for (FadeWnd* list : {static_cast<FadeWnd*>(&powersInfoWnd), static_cast<FadeWnd*>(&personsInfoWnd),
                              static_cast<FadeWnd*>(&saveWnd), static_cast<FadeWnd*>(&loadWnd)}) {
            list->close(false);
            list->attach(nullptr, nullptr);
        }
        dialogWnd.reset(nullptr, nullptr);
        deleteSharedFonts();
        plat::setFixedClock(wasFixed_);
        WndFixture::TearDown();
    }

    // The loop is capped at 40 steps so that an animation that never ends cannot hang the test.
    void openFully(bool centred) {
        toolWnd.open(centred, Point{5, 5});
        for (int i = 0; i < 40 && toolWnd.isAnimating(); ++i)
            toolWnd.act();
    }
    // The screen point of a content point.
    static Point toolPoint(int32_t cx, int32_t cy) {
        // A content point is offset first by the content view inside the window, then by the
        // window's place on the screen.
        return Point{toolWnd.rect.left + toolWnd.contentViewRect.left + cx,
                     toolWnd.rect.top + toolWnd.contentViewRect.top + cy};
    }
    static Point toolItemPoint(int32_t item) {
        const Rect r = toolWnd.itemRect(item);
        return toolPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }

  private:
    bool wasFixed_ = false;
    int32_t savedMode_ = 0;
    double savedMusic_ = 0.5, savedSound_ = 0.5;
};

TEST_F(ToolWndTest, OpensCentredOrAtTheBottomRightAndTakesTheSaveAndLoadWindowsAlongWhenItCloses) {
    openFully(true);
    // A centred window sits at the middle of the screen in both directions.
    EXPECT_EQ(toolWnd.rect.left, (screenWidth - (toolWnd.rect.right - toolWnd.rect.left)) / 2);
    EXPECT_EQ(toolWnd.rect.top, (screenHeight - (toolWnd.rect.bottom - toolWnd.rect.top)) / 2);
    // soundAllowed is false right after open, because the sound "open" was just played.
    EXPECT_FALSE(gameManager.soundAllowed("open", nullptr)) << "the sound \"open\" was just played";
    openFully(false);
    EXPECT_EQ(toolWnd.rect.right, screenWidth);
    EXPECT_EQ(toolWnd.rect.bottom, screenHeight);
    saveWnd.open(Point{5, 5});
    EXPECT_TRUE(saveWnd.isOpen(true));
    // Closing with animation returns 1 and also closes the open save window.
    EXPECT_EQ(toolWnd.close(true), 1);
    EXPECT_FALSE(saveWnd.isOpen(true)) << "closing with its own animation";
    EXPECT_FALSE(loadWnd.isOpen(false));
}

// Opened by a right click near the lower edge, the function window zooms out of the click wholly on
// the screen to its place at the bottom right.
TEST_F(ToolWndTest, OpenedNearTheLowerEdgeItStaysOnTheScreen) {
    // The opening point lies just above the screen's bottom edge.
    toolWnd.open(false, Point{300, screenHeight - 2});
    for (int i = 0; i < 40; ++i) {
        const Rect& r = toolWnd.rect;
        EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= screenWidth && r.bottom <= screenHeight)
            << i << ": " << r.left << "," << r.top << "-" << r.right << "," << r.bottom;
        if (!toolWnd.isAnimating())
            break;
        // Each frame's rectangle is checked before the next step, so every frame of the zoom must
        // stay on the screen.
        toolWnd.act();
    }
    EXPECT_EQ(toolWnd.rect.right, screenWidth);
    EXPECT_EQ(toolWnd.rect.bottom, screenHeight);
}

struct ToolClickCase {
    const char* name;
    int32_t mode;    // the game mode: 1 is the world map
    int32_t pressAt; // an item, or 0 for a point off every item
    bool left;
    int32_t releaseAt;
    int32_t pressResult, releaseResult;
    std::vector<std::string> windows;
    size_t dialogs;
    // The window the button opens, if any.
    const FrameWnd* list = nullptr;
};

// A left press on a button returns 4 and a release over the same button returns 1; off the world
// map a button takes the press with 1 and does nothing on release, while a knob is held there as
// on the world map.
TEST_F(ToolWndTest, ButtonsActOnReleaseOverThemselvesAndOnlyOnTheWorldMap) {
    const std::vector<ToolClickCase> cases = {
        {"セーブ", 1, 4, true, 4, 4, 1, {}, 0, &saveWnd},
        {"ロード", 1, 5, true, 5, 4, 1, {}, 0, &loadWnd},
        {"タイトルに戻る", 1, 6, true, 6, 4, 1, {}, 1},
        {"勢力一覧", 1, 7, true, 7, 4, 1, {}, 0, &powersInfoWnd},
        {"人材一覧", 1, 8, true, 8, 4, 1, {}, 0, &personsInfoWnd},
        {"a press dragged onto another button does nothing", 1, 4, true, 5, 4, 1, {}, 0},
        {"a right press is taken and nothing is held", 1, 4, false, 4, 1, 0, {}, 0},
        {"a press off every item is not taken", 1, 0, true, 4, 0, 0, {}, 0},
        {"on the title a button swallows the press", 0, 4, true, 4, 1, 0, {}, 0},
        {"in a battle too", 2, 6, true, 6, 1, 0, {}, 0},
        {"on the title a knob is still held", 0, ToolWnd::kMusicKnob, true, ToolWnd::kMusicKnob, 4, 1, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gameManager.gameEvent.gameMode = c.mode;
        // Reset in every case, so the dialog queued by the title button in one case is not counted
        // in the next.
        dialogWnd.reset(&game, &player);
        openFully(true);
        worldWindowCloseLog.clear();
        // Content point 150,100 lies off every item.
        const Point press = c.pressAt == 0 ? toolPoint(150, 100) : toolItemPoint(c.pressAt);
        const Point release = toolItemPoint(c.releaseAt);
        EXPECT_EQ(toolWnd.onPress(c.left, press.x, press.y), c.pressResult);
        EXPECT_EQ(toolWnd.onRelease(release.x, release.y), c.releaseResult);
        // Every release ends with no held item, whether or not anything was pressed.
        EXPECT_EQ(toolWnd.heldItem, kNoneValue);
        EXPECT_EQ(worldWindowCloseLog, c.windows);
        EXPECT_EQ(dialogWnd.queue.size(), c.dialogs);
        EXPECT_EQ(powersInfoWnd.isOpen(true), c.list == &powersInfoWnd);
        EXPECT_EQ(personsInfoWnd.isOpen(true), c.list == &personsInfoWnd);
        EXPECT_EQ(saveWnd.isOpen(true), c.list == &saveWnd);
        EXPECT_EQ(loadWnd.isOpen(true), c.list == &loadWnd);
        // Closed without animation so the next case starts with all lists closed.
        powersInfoWnd.close(false);
        personsInfoWnd.close(false);
        saveWnd.close(false);
        loadWnd.close(false);
    }
}

TEST_F(ToolWndTest, HoverFlashesTheItemUnderThePointerOnce) {
    openFully(true);
    const Point save = toolItemPoint(4);
    // The first hover over an item shows the flash mark; another point on the same item is
    // ignored.
    EXPECT_EQ(toolWnd.onHover(save.x, save.y), kMouseHandled);
    EXPECT_TRUE(inView(&buttonFlashMark));
    EXPECT_EQ(toolWnd.onHover(save.x + 1, save.y), kMouseIgnored) << "the same item";
    const Point off = toolPoint(150, 100);
    EXPECT_EQ(toolWnd.onHover(off.x, off.y), kMouseIgnored);
    EXPECT_FALSE(inView(&buttonFlashMark));
    toolWnd.onHover(save.x, save.y);
    // Leaving the window hides the flash and reports the event as ignored.
    EXPECT_EQ(toolWnd.onLeave(), kMouseIgnored);
    EXPECT_FALSE(inView(&buttonFlashMark));
}

// The scene: the player's own dispatch over mouse events, as in a running game, drawn headless.
class ToolSceneTest : public ToolWndTest {
  protected:
    void SetUp() override {
        // The headless scene is opened before the base setup and closed after the base teardown,
        // so it outlives every window.
        scene_.open(screenWidth, screenHeight);
        ToolWndTest::SetUp();
        windowActive = true;
        mouse_ = std::make_unique<NewGameMouse>(screenWidth, screenHeight, &queue_);
        scenePlayer_.gameWindow = &game;
        scenePlayer_.gameEvent = &gameManager.gameEvent;
        scenePlayer_.mouse = mouse_.get();
        // The tool and dialog windows are attached to the scene's player, whose dispatch the
        // frames drive.
        toolWnd.reset(&game, &scenePlayer_);
        dialogWnd.reset(&game, &scenePlayer_);
    }
    void TearDown() override {
        toolWnd.close(false);
        toolWnd.reset(nullptr, nullptr);
        windowActive = false;
        ToolWndTest::TearDown();
        scene_.close();
    }

    // The screen as the frame draws it.
    plat::Bitmap toolShot(const std::string& path) {
        // The next frame's shot is written to the path when endFrame runs and is read back from
        // the file.
        scene_.shootNextFrame(path);
        plat::gfx::clear(0xFF000000);
        game.draw();
        scene_.window().endFrame();
        plat::Bitmap b;
        std::string error;
        EXPECT_TRUE(e2e::decodeFile(path, b, error)) << error;
        return b;
    }
    // Pixels that differ between two shots inside a content rectangle of the window.
    static int toolChanged(const plat::Bitmap& a, const plat::Bitmap& b, const Rect& content) {
        // The content rectangle is moved to screen coordinates, and then each pixel inside it is
        // compared.
        const Point p = toolPoint(content.left, content.top);
        int n = 0;
        for (int32_t y = p.y; y < p.y + content.bottom - content.top; ++y)
            for (int32_t x = p.x; x < p.x + content.right - content.left; ++x)
                n += a.pixel(x, y) != b.pixel(x, y);
        return n;
    }

    // One frame with these events: the mouse read, then the player's dispatch.
    void toolFrame(std::initializer_list<plat::Event> events) {
        for (plat::Event e : events) {
            // Each event is stamped 40 ms after the one before it, starting after 1000.
            e.timeMs = clock_ += 40;
            queue_.push(e);
        }
        mouse_->poll();
        scenePlayer_.readPointer();
        scenePlayer_.dispatchMouse();
    }
    static plat::Event move(const Point& p) {
        plat::Event e;
        e.type = plat::EventType::MouseMove;
        e.x = p.x;
        e.y = p.y;
        return e;
    }
    static plat::Event button(plat::EventType type, const Point& p) {
        plat::Event e = move(p);
        e.type = type;
        return e;
    }
    void click(const Point& p) {
        toolFrame({move(p), button(plat::EventType::MouseDown, p)});
        toolFrame({button(plat::EventType::MouseUp, p)});
    }
    int32_t shownPercent(int32_t knob) const { return ToolWnd::percent(toolWnd.sliderLevel(knob)); }

    // The queue is declared before the mouse that reads it, so it is destroyed after that mouse.
    plat::InputQueue queue_;
    std::unique_ptr<NewGameMouse> mouse_;
    Player scenePlayer_;
    uint32_t clock_ = 1000;
    scenetest::HeadlessScene scene_;
    e2e::TempDir shots_;
};

TEST_F(ToolSceneTest, KnobsFollowTheDragButtonsWaitForTheWorldMapAndTheTitleIsAsked) {
    using plat::EventType;
    GameManager& m = gameManager;
    // Mode 0 is the title, where buttons swallow presses but knobs still work.
    m.gameEvent.gameMode = 0;
    // Level 0.5 puts both knobs at 172.
    m.music.setMasterVolume(0.5);
    m.sound.setMasterVolume(0.5);
    openFully(true);
    ASSERT_TRUE(scenePlayer_.isWindowOpen(&toolWnd));
    const plat::Bitmap before = toolShot(shots_.path() + "/before.png");

    // The music knob, grabbed 4 pixels right of its centre: the level follows the drag.
    const Point musicKnob = toolPoint(172 + 4, 220);
    // A grab 4 pixels right of the centre keeps that offset: a move to 204 puts the knob at 200,
    // which is a level of 140/224.
    toolFrame({move(musicKnob), button(EventType::MouseDown, musicKnob)});
    EXPECT_EQ(scenePlayer_.capturedWindow, &toolWnd);
    toolFrame({move(toolPoint(204, 220))});
    EXPECT_EQ(toolWnd.musicKnob, 200);
    EXPECT_DOUBLE_EQ(m.music.getMasterVolume(), 140.0 / 224);
    // 2 minus the offset is -2, which clamps to 60 and gives level 0.
    toolFrame({move(toolPoint(2, 250))});
    EXPECT_EQ(toolWnd.musicKnob, 60) << "held at the track's left end";
    EXPECT_DOUBLE_EQ(m.music.getMasterVolume(), 0.0);
    EXPECT_EQ(shownPercent(ToolWnd::kMusicKnob), 0);
    // Off the client area the knob stays.
    toolFrame({move(Point{toolWnd.rect.right + 40, toolWnd.rect.top + 10})});
    EXPECT_EQ(toolWnd.musicKnob, 60);
    toolFrame({button(EventType::MouseUp, Point{toolWnd.rect.right + 40, toolWnd.rect.top + 10})});
    EXPECT_EQ(scenePlayer_.capturedWindow, nullptr);
    // After release no music knob is held, and the music level stays at 0.
    EXPECT_EQ(toolWnd.musicKnob, kNoneValue);
    EXPECT_DOUBLE_EQ(m.music.getMasterVolume(), 0.0);
    EXPECT_EQ(shownPercent(ToolWnd::kMusicKnob), 0);
    // On screen the music knob has left the middle for the left end; the sound knob stays.
    const plat::Bitmap after = toolShot(shots_.path() + "/after.png");
    // The regions around 172 and 60 change because the music knob moved; the sound track's row
    // must not change.
    EXPECT_GT(toolChanged(before, after, Rect{160, 212, 184, 228}), 0);
    EXPECT_GT(toolChanged(before, after, Rect{48, 212, 72, 228}), 0);
    EXPECT_EQ(toolChanged(before, after, Rect{48, 236, 284, 252}), 0);

    // The sound knob changes the level only when it is let go.
    const Point soundKnob = toolPoint(172, 244);
    toolFrame({move(soundKnob), button(EventType::MouseDown, soundKnob)});
    // 296 clamps to 283, so 99 shows while the sound level stays 0.5 until release.
    toolFrame({move(toolPoint(296, 244))});
    EXPECT_EQ(toolWnd.soundKnob, 283) << "held at the track's right end";
    EXPECT_EQ(shownPercent(ToolWnd::kSoundKnob), 99);
    EXPECT_DOUBLE_EQ(m.sound.getMasterVolume(), 0.5);
    toolFrame({button(EventType::MouseUp, toolPoint(296, 244))});
    // 283 minus 60 is 223, so the release sets the sound level to 223/224.
    EXPECT_DOUBLE_EQ(m.sound.getMasterVolume(), 223.0 / 224);
    EXPECT_EQ(toolWnd.soundKnob, kNoneValue);

    // On the title the buttons swallow the press: nothing opens, nothing is asked.
    worldWindowCloseLog.clear();
    // Items 4 to 8 are clicked on the title; none opens a window or queues a dialog, and the tool
    // window stays open.
    for (int32_t item = 4; item <= 8; ++item)
        click(toolItemPoint(item));
    EXPECT_TRUE(worldWindowCloseLog.empty());
    EXPECT_FALSE(saveWnd.isOpen(false));
    EXPECT_FALSE(loadWnd.isOpen(false));
    EXPECT_TRUE(dialogWnd.queue.empty());
    EXPECT_TRUE(scenePlayer_.isWindowOpen(&toolWnd));

    // On the world map タイトルに戻る asks.
    m.gameEvent.gameMode = 1;
    // On the world map item 6 queues one dialog with two buttons and the tag "title".
    click(toolItemPoint(6));
    ASSERT_EQ(dialogWnd.queue.size(), 1u);
    EXPECT_EQ(dialogWnd.queue.front().tag, "title");
    EXPECT_EQ(dialogWnd.queue.front().buttons, 2);
    EXPECT_EQ(dialogWnd.queue.front().text, "ゲームを終了してタイトル画面に戻りますか？");
}

} // namespace
