// The main menu: its bar shares, its drawing, its buttons' press and release and what each does,
// and the help texts of its buttons.
#include "flow/MenuWnd.h"

#include "e2e/RunGame.h"
#include "flow/GameManager.h"
#include "engine/GameMouse.h"
#include "engine/ui/ButtonFlashMark.h"
#include "engine/ui/FrameWndFixture.h"
#include "engine/ui/SharedFonts.h"
#include "flow/DialogWnd.h"
#include "platform/PointerEvents.h"
#include "platform/Session.h"
#include "flow/GameEvent.h"
#include "flow/HelpWnd.h"
#include "flow/SaveWnd.h"
#include "gamedata/GameData.h"
#include "worldui/BrigadeWnd.h"
#include "worldui/CharaWnd.h"
#include "worldui/ClassChgWnd.h"
#include "worldui/MercenaryWnd.h"
#include "worldui/StatusWnd.h"
#include "platform/InputQueue.h"
#include "platform/Sys.h"
#include "worldui/WorldWindowLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

struct MenuBarCase {
    int32_t region, regionMax, width;
    int32_t blue, red;
};

// Each row feeds barWidths one region, max and width. Blue is region/max of the width and red is
// the rest, each rounded on its own: 7/10 of 328 is 229.6, giving 230, and 3/10 is 98.4, giving
// 98. The region is clamped into 0..max, and a max of zero or below gives 0 for both. In the last
// row, 2147483647 times 328 does not fit in 32 bits, yet full blue is expected.
TEST(MenuBar, EachShareIsRoundedAloneAndNoMaxDrawsNoBar) {
    const std::vector<MenuBarCase> cases = {
        {7, 10, 328, 230, 98}, // 229.6 and 98.4
        {0, 10, 328, 0, 328},  {10, 10, 328, 328, 0},
        {12, 10, 328, 328, 0}, // region above the max counts as the max
        {-3, 10, 328, 0, 328}, // and below 0 as 0
        {1, 2, 327, 164, 164}, // both 163.5 round up: the shares may overlap by a pixel
        {1, 3, 328, 109, 219}, {5, 0, 328, 0, 0},
        {5, -4, 328, 0, 0},    {2147483647, 2147483647, 328, 328, 0},
    };
    for (const auto& c : cases) {
        const MenuBarWidths w = MenuWnd::barWidths(c.region, c.regionMax, c.width);
        // The region and max are streamed so a failure names its row.
        EXPECT_EQ(w.blue, c.blue) << c.region << "/" << c.regionMax;
        EXPECT_EQ(w.red, c.red) << c.region << "/" << c.regionMax;
    }
}

// A solid picture of one colour.
void menuSolid(MemoryDC& dc, uint32_t colour) {
    // Only the colour matters: the tests count pixels of that colour on the menu's row 2, not the
    // picture's own 8 by 4 shape.
    createMemoryDC(dc, 8, 4);
    plat::fillRect(dc.bitmap, Rect{0, 0, 8, 4}, colour);
}

// Sets up the global help, dialog, menu, unit and save windows against the fixture's game and
// player. It keeps the globals the tests change (clock mode, game mode, scenario folder, battle
// counter) so TearDown can put them back.
class MenuWndTest : public wndtest::WndFixture {
  protected:
    void SetUp() override {
        WndFixture::SetUp();
        // The previous clock mode is kept so TearDown can restore it after the tests run with the
        // fixed clock.
        wasFixed_ = plat::fixedClock();
        plat::setFixedClock(true);
        // Fonts are created before any window is set up, and in TearDown they are deleted only
        // after every window is reset.
        createSharedFonts();
        helpWnd.setup();
        helpWnd.reset(&game, &player);
        dialogWnd.reset(&game, &player);
        menuWnd.setup();
        menuWnd.reset(&game, &player);
        resetUnitWindows(&game, &player);
        saveWnd.setup();
        saveWnd.reset(&game, &player);
        // Game mode and scenario folder are changed by the click tests and restored in TearDown.
        savedDifficulty_ = gameManager.gameData.gameMode;
        savedFolder_ = scenarioFolderHost;
        // Baseline for battles(), so that only preparations made during this test are counted.
        battles_ = gameManager.gameEvent.battlePreparations;
        // Cleared so openedWindows reports only what this test opened.
        worldWindowCloseLog.clear();
    }
    void TearDown() override {
        for (const char* v : {"region", "region_max", "money", "brigade_mode"})
            gameManager.gameData.eraseVariable(v);
        gameManager.gameData.gameMode = savedDifficulty_;
        scenarioFolderHost = savedFolder_;
        worldWindowCloseLog.clear();
        // Each window is closed before its game and player are cleared to nullptr.
        menuWnd.close(false);
        menuWnd.reset(nullptr, nullptr);
        closeUnitWindows();
        resetUnitWindows(nullptr, nullptr);
        saveWnd.close(false);
        saveWnd.reset(nullptr, nullptr);
        // Releases the bar pictures, including any that a test put in with menuSolid.
        releaseMemoryDC(menuWnd.blueBar);
        releaseMemoryDC(menuWnd.redBar);
        helpWnd.close(false);
        helpWnd.reset(nullptr, nullptr);
        dialogWnd.reset(nullptr, nullptr);
        deleteSharedFonts();
        plat::setFixedClock(wasFixed_);
        WndFixture::TearDown();
    }

    // The windows the menu opens, laid out once for every test.
    static std::vector<FadeWnd*> unitWindows() {
        // The static local's initialiser runs the six setups once per process, on the first call
        // from any test. Later calls only return the list.
        static const bool laidOut = [] {
            charaWnd.setup();
            mercenaryWnd.setup();
            brigadeWnd.setup();
            statusWnd.setup();
            tempStatusWnd.setup();
            classChgWnd.setup();
            return true;
        }();
        (void)laidOut;
        return {&charaWnd, &mercenaryWnd, &brigadeWnd, &statusWnd, &tempStatusWnd, &classChgWnd};
    }
    static void resetUnitWindows(GameWindow* window, Player* controller) {
        // Called first so the windows are laid out before they are reset. Passing nullptr detaches
        // them again in TearDown.
        unitWindows();
        charaWnd.reset(window, controller);
        mercenaryWnd.reset(window, controller);
        brigadeWnd.reset(window, controller);
        statusWnd.reset(window, controller);
        tempStatusWnd.reset(window, controller);
        classChgWnd.reset(window, controller);
    }
    static void closeUnitWindows() {
        for (FadeWnd* w : unitWindows())
            w->close(false);
    }
    // The war and diplomacy windows' log, then the unit windows that stand open.
    static std::vector<std::string> openedWindows() {
        // The save window is checked here though it is not a unit window. The fixed order (chara,
        // mercenary, brigade, save) is the order the expected lists use.
        std::vector<std::string> opened = worldWindowCloseLog;
        const std::pair<const char*, FadeWnd*> named[] = {
            {"charaWnd", &charaWnd},
            {"mercenaryWnd", &mercenaryWnd},
            {"brigadeWnd", &brigadeWnd},
            {"saveWnd", &saveWnd}};
        for (const auto& [name, window] : named)
            if (window->isOpen(false))
                opened.push_back(std::string(name) + " open");
        return opened;
    }

    void openFully() {
        menuWnd.open();
        // Acts until the opening animation ends. The bound of 40 frames keeps an animation that
        // never stops from hanging the test.
        for (int i = 0; i < 40 && menuWnd.isAnimating(); ++i)
            menuWnd.act();
    }
    // A screen point inside a button, or on the money line for -1.
    Point menuPoint(int32_t button) const {
        // The point is the window origin, plus the content view origin, plus the button's
        // top-left, plus 8 on each axis. The hover test relies on that 8 when it finds the flash
        // mark at p minus 8. kMoneyRect is not a button, so -1 gives a point off the buttons.
        const Rect r = button < 0 ? MenuWnd::kMoneyRect : MenuWnd::buttonRect(button);
        return Point{menuWnd.rect.left + menuWnd.contentViewRect.left + r.left + 8,
                     menuWnd.rect.top + menuWnd.contentViewRect.top + r.top + 8};
    }
    // The sound was played since the clock last moved on: the repeat guard refuses it.
    static bool menuPlayed(const char* sound) { return !gameManager.soundAllowed(sound, nullptr); }
    // Counts the preparations since the baseline in battles_.
    int32_t battles() const { return gameManager.gameEvent.battlePreparations - battles_; }

    int32_t battles_ = 0;

  private:
    bool wasFixed_ = false;
    int32_t savedDifficulty_ = 0;
    std::string savedFolder_;
};

// With region 7 of 10 the blue share is 230 pixels and the red share 98. The red run starts at x
// 246, so it ends at 344 and is drawn from the right-hand end. Row 2 lies inside the 4-pixel-high
// pictures.
TEST_F(MenuWndTest, OpensAtTheBottomRightWithTheBarsDrawnFromBothEnds) {
    menuSolid(menuWnd.blueBar, 0xFF0000FF);
    menuSolid(menuWnd.redBar, 0xFFFF0000);
    GameData& data = gameManager.gameData;
    data.setVariableInt("region", 7, true);
    data.setVariableInt("region_max", 10, true);
    openFully();
    // An 8-pixel margin separates the window from the screen's bottom-right corner.
    EXPECT_EQ(menuWnd.rect.right, screenWidth - 8);
    EXPECT_EQ(menuWnd.rect.bottom, screenHeight - 8);
    int32_t blue = 0, red = 0, firstRed = 0;
    for (int32_t x = 0; x < menuWnd.contentDC.width(); ++x) {
        // The alpha byte is masked off so only the colour is compared.
        const uint32_t p = menuWnd.contentDC.bitmap.pixel(x, 2) & 0xFFFFFF;
        blue += p == 0x0000FF;
        // The post-increment is zero only for the first red pixel, so firstRed keeps the leftmost
        // one.
        if (p == 0xFF0000 && red++ == 0)
            firstRed = x;
    }
    EXPECT_EQ(blue, 230);
    EXPECT_EQ(red, 98);
    EXPECT_EQ(firstRed, 344 - 98);

    // No territory to share: neither picture is drawn.
    data.setVariableInt("region_max", 0, true);
    menuWnd.redraw(true, false);
    for (int32_t x = 0; x < menuWnd.contentDC.width(); ++x)
        ASSERT_EQ(menuWnd.contentDC.bitmap.pixel(x, 2) & 0xFFFFFF, plat::kTextKeyColour) << x;
}

// The menu is closed and acted for one frame, then opened again. It must come back to the same
// rectangle and be counted once by listed, not twice.
TEST_F(MenuWndTest, AMenuStillClosingOpensAgainInItsPlace) {
    openFully();
    const Rect full = menuWnd.rect;
    menuWnd.close(true);
    menuWnd.act();
    ASSERT_FALSE(menuWnd.isOpen(true));
    openFully();
    EXPECT_TRUE(menuWnd.isOpen(true));
    EXPECT_EQ(wndtest::box(menuWnd.rect), wndtest::box(full));
    EXPECT_EQ(listed(&menuWnd), 1);
}

TEST_F(MenuWndTest, MoneyIsYellowAndADebtLightRed) {
    struct MoneyCase {
        int32_t money;
        uint32_t colour;
    };
    // Zero is still shown in yellow; only a negative amount turns light red.
    for (const MoneyCase c : {MoneyCase{120, 0xFFFF00}, MoneyCase{0, 0xFFFF00}, MoneyCase{-5, 0xFF8080}}) {
        gameManager.gameData.setVariableInt("money", c.money, true);
        menuWnd.redraw(false, false);
        int32_t yellow = 0, debt = 0;
        const Rect& r = MenuWnd::kMoneyRect;
        // Only pixels inside the money rectangle are counted, so the bars and buttons cannot add
        // colour.
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x) {
                const uint32_t p = menuWnd.contentDC.bitmap.pixel(x, y) & 0xFFFFFF;
                yellow += p == 0xFFFF00;
                debt += p == 0xFF8080;
            }
        // The expected colour must appear and the other must be absent.
        EXPECT_GT(c.colour == 0xFFFF00 ? yellow : debt, 0) << c.money;
        EXPECT_EQ(c.colour == 0xFFFF00 ? debt : yellow, 0) << c.money;
    }
}

// One queued dialog as "tag|buttons|frames|sound|text".
std::vector<std::string> menuQueue() {
    // The fields are joined in the same order as the expected strings in the click tests.
    std::vector<std::string> out;
    for (const DialogEntry& e : dialogWnd.queue)
        out.push_back(e.tag + "|" + std::to_string(e.buttons) + "|" + std::to_string(e.frames) + "|" +
                      e.sound + "|" + e.text);
    return out;
}

// pressResult and releaseResult are the return values of onPress and onRelease. windows and
// dialogs are compared with openedWindows and menuQueue. gobattle and open say whether those
// sounds were played.
struct MenuClickCase {
    const char* name;
    int32_t pressAt; // a button, or -1 for the money line
    bool left;
    int32_t releaseAt;
    int32_t difficulty;
    int32_t brigadeMode;
    int32_t pressResult, releaseResult;
    std::vector<std::string> windows;
    std::vector<std::string> dialogs;
    int32_t battles;
    bool gobattle, open;
};

TEST_F(MenuWndTest, EachButtonActsOnReleaseOverItself) {
    // The tagless notices and the tagged question differ in their button count: 1 against 2.
    const std::string noBrigade = "|1|50|error1|一傭兵の身分なのでまだ出来ません";
    const std::string hardSave = "|1|50|error1|ハードモードでは自動セーブ以外出来ません";
    const std::string toTitle = "title|2|50|decide11|タイトル画面に戻りますか？";
    const std::string saved = "|1|50|decide11|ハードモードなので自動セーブされました";
    // A press on a button returns 4 and a completed release 1, even when the release lands on
    // another button and nothing happens. Game mode 1 opens the save window; modes 2 and 3 both
    // refuse to save. In mode 2 the end button queues the save notice ahead of the question.
    const std::vector<MenuClickCase> cases = {
        {"出撃 prepares the battle", 0, true, 0, 0, 0, 4, 1, {}, {}, 1, true, false},
        {"a press dragged onto another button does nothing", 0, true, 1, 0, 0, 4, 1, {}, {}, 0, false, false},
        {"a press off the buttons is not taken", -1, true, 0, 0, 0, 0, 0, {}, {}, 0, false, false},
        {"編成 with the right button", 1, false, 1, 0, 0, 4, 1, {"charaWnd open"}, {}, 0, false, true},
        {"雇用 opens the troop window beside it", 2, true, 2, 0, 0, 4, 1, {"charaWnd open", "mercenaryWnd open"}, {}, 0,
         false, true},
        {"契約 as a single mercenary", 3, true, 3, 0, 0, 4, 1, {}, {noBrigade}, 0, false, true},
        {"契約 with a brigade", 3, true, 3, 0, 1, 4, 1, {"brigadeWnd open"}, {}, 0, false, true},
        {"保存", 4, true, 4, 1, 0, 4, 1, {"saveWnd open"}, {}, 0, false, true},
        {"保存 in hard mode", 4, true, 4, 2, 0, 4, 1, {}, {hardSave}, 0, false, true},
        {"保存 in luna mode", 4, true, 4, 3, 0, 4, 1, {}, {hardSave}, 0, false, true},
        {"終了 asks", 5, true, 5, 1, 0, 4, 1, {}, {toTitle}, 0, false, false},
        {"終了 in hard mode saves first", 5, true, 5, 2, 0, 4, 1, {}, {saved, toTitle}, 0, false, false},
    };
    // The temporary folder takes the automatic save written by the hard-mode end case.
    e2e::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        worldWindowCloseLog.clear();
        // The dialog queue and the battle baseline are reset per case so each case is judged
        // alone.
        dialogWnd.reset(&game, &player);
        battles_ = gameManager.gameEvent.battlePreparations;
        gameManager.gameData.gameMode = c.difficulty;
        gameManager.gameData.setVariableInt("brigade_mode", c.brigadeMode, true);
        scenarioFolderHost = dir.path();
        // The wait moves the clock on, so the repeat guard forgets the last case's sounds and
        // menuPlayed reflects only this case.
        plat::sleepMs(1000);
        openFully();
        const Point press = menuPoint(c.pressAt), release = menuPoint(c.releaseAt);
        EXPECT_EQ(menuWnd.onPress(c.left, press.x, press.y), c.pressResult);
        EXPECT_EQ(menuWnd.onRelease(release.x, release.y), c.releaseResult);
        // The pressed button is cleared after every release, whether it acted or not.
        EXPECT_EQ(menuWnd.pressedButton, kNoneValue);
        EXPECT_EQ(openedWindows(), c.windows);
        // Opened windows are closed so the next case starts from an empty list. The save window is
        // not in unitWindows and needs its own close.
        closeUnitWindows();
        saveWnd.close(false);
        EXPECT_EQ(menuQueue(), c.dialogs);
        EXPECT_EQ(battles(), c.battles);
        EXPECT_EQ(menuPlayed("gobattle"), c.gobattle);
        EXPECT_EQ(menuPlayed("open"), c.open);
        // A release with nothing pressed is not taken.
        EXPECT_EQ(menuWnd.onRelease(release.x, release.y), kMouseIgnored);
    }
}

// In game mode 2, releasing the end button writes auto.sav into the scenario folder before the
// question is asked.
TEST_F(MenuWndTest, TheEndInHardModeWritesTheAutomaticSaveOrSaysItFailed) {
    gameManager.gameData.gameMode = 2;
    openFully();
    const Point p = menuPoint(5);
    e2e::TempDir dir;
    scenarioFolderHost = dir.path();
    menuWnd.onPress(true, p.x, p.y);
    menuWnd.onRelease(p.x, p.y);
    EXPECT_TRUE(std::filesystem::exists(dir.path() + "/auto.sav"));

    // A save that cannot be written is never announced as done: a notice names the file and the
    // reason at once, and the question still comes.
    dialogWnd.reset(&game, &player);
    // Two missing levels make the write fail with "No such file or directory".
    scenarioFolderHost = dir.path() + "/missing/deeper";
    const plat::SessionOptions saved = plat::session();
    plat::SessionOptions headless = saved;
    headless.headless = true;
    // In a headless session the notice is written to stderr, where CaptureStderr catches it. The
    // session is put back before the checks so a failed expectation cannot leave it headless.
    plat::setSession(headless);
    testing::internal::CaptureStderr();
    menuWnd.onPress(true, p.x, p.y);
    menuWnd.onRelease(p.x, p.y);
    const std::string told = testing::internal::GetCapturedStderr();
    plat::setSession(saved);
    EXPECT_EQ(told, e2e::utf8(u8"message: 自動セーブに失敗しました\n\nファイル名：auto.sav\n理由：No such file or directory\n"));
    // Only the question is queued: the success notice seen in the click test is absent.
    EXPECT_EQ(menuQueue(), (std::vector<std::string>{"title|2|50|decide11|タイトル画面に戻りますか？"}));
}

// The help window's content as a list of pixels.
std::vector<uint32_t> menuHelpPixels() {
    // Whole pixels, alpha included, in row order, so comparisons are exact.
    const plat::Bitmap& b = helpWnd.contentDC.bitmap;
    std::vector<uint32_t> out;
    for (int32_t y = 0; y < b.height(); ++y)
        for (int32_t x = 0; x < b.width(); ++x)
            out.push_back(b.pixel(x, y));
    return out;
}

// Hovering each button must open the help window with that button's text and move the flash mark
// onto it. Hovering the money line, or leaving, closes both.
TEST_F(MenuWndTest, HoveringAButtonShowsItsHelpAndFlashesIt) {
    const char* const helps[] = {
        "戦場に出撃します", "部隊を編成します",
        "傭兵を雇用します", "他の傭兵団と契約して戦場に出撃させます",
        "セーブします",     "タイトル画面に戻ります（ハードモードなら自動セーブします）",
    };
    openFully();
    for (int32_t b = 0; b < MenuWnd::kButtonCount; ++b) {
        SCOPED_TRACE(b);
        const Point p = menuPoint(b);
        EXPECT_EQ(menuWnd.onHover(p.x, p.y), kMouseHandled);
        ASSERT_TRUE(helpWnd.isOpen(false));
        const std::vector<uint32_t> shown = menuHelpPixels();
        // Redrawing the expected text and finding identical pixels proves the right help was
        // shown, without depending on what the font draws.
        helpWnd.showText(helps[b]);
        EXPECT_EQ(shown, menuHelpPixels());
        EXPECT_TRUE(inView(&buttonFlashMark));
        // menuPoint adds 8 to the button's corner, so subtracting 8 gives the button's top-left.
        EXPECT_EQ(buttonFlashMark.rect.left, p.x - 8);
        EXPECT_EQ(buttonFlashMark.rect.top, p.y - 8);
    }
    const Point off = menuPoint(-1);
    EXPECT_EQ(menuWnd.onHover(off.x, off.y), kMouseHandled);
    EXPECT_FALSE(helpWnd.isOpen(false));
    EXPECT_FALSE(inView(&buttonFlashMark));
    // Leaving from a button does the same.
    menuWnd.onHover(menuPoint(0).x, menuPoint(0).y);
    // Leaving returns kMouseIgnored yet still closes the help and hides the mark.
    EXPECT_EQ(menuWnd.onLeave(), kMouseIgnored);
    EXPECT_FALSE(helpWnd.isOpen(false));
    EXPECT_FALSE(inView(&buttonFlashMark));
}

// The player's own dispatch over mouse events: a held button is reported every frame.
class MenuDispatchTest : public MenuWndTest {
  protected:
    // Gives the menu, dialog and help windows a player of the test's own, whose mouse reads from
    // queue_, so events pass through that player's dispatch rather than direct calls. windowActive
    // is set here and cleared in TearDown.
    void SetUp() override {
        MenuWndTest::SetUp();
        windowActive = true;
        mouse_ = std::make_unique<NewGameMouse>(screenWidth, screenHeight, &queue_);
        menuPlayer_.gameWindow = &game;
        menuPlayer_.gameEvent = &gameManager.gameEvent;
        menuPlayer_.mouse = mouse_.get();
        menuWnd.reset(&game, &menuPlayer_);
        dialogWnd.reset(&game, &menuPlayer_);
        helpWnd.reset(&game, &menuPlayer_);
    }
    void TearDown() override {
        menuWnd.close(false);
        windowActive = false;
        MenuWndTest::TearDown();
    }
    // One frame: the pointer moved to the point, the left button pressed (1), released (-1) or kept.
    void menuFrame(const Point& p, int pressChange) {
        // Each frame's events are stamped 40 ms after the last. Polling fills the mouse from the
        // queue, readPointer takes its state into the player, and only then does dispatchMouse
        // deliver it.
        ptrtest::pushMoveAndPress(queue_, p.x, p.y, pressChange, clock_ += 40);
        mouse_->poll();
        menuPlayer_.readPointer();
        menuPlayer_.dispatchMouse();
    }

    plat::InputQueue queue_;
    std::unique_ptr<NewGameMouse> mouse_;
    Player menuPlayer_;
    uint32_t clock_ = 1000;
};

// A button acts only when the press and the release both fall on it, wherever the pointer wanders
// in between. Every case ends with the pressed button cleared and no window holding the capture.
TEST_F(MenuDispatchTest, APressActsOnlyWhereItBeganAndEnded) {
    struct MenuDragCase {
        const char* name;
        int32_t from, over, to; // buttons, -1 the money line
        int32_t battles;
        std::vector<std::string> windows;
    };
    const std::vector<MenuDragCase> cases = {
        {"a press on the background dragged onto 出撃 does nothing", -1, 0, 0, 0, {}},
        {"a press on 出撃 dragged onto 編成 does nothing", 0, 1, 1, 0, {}},
        {"a press on 編成 dragged away and back acts", 1, 0, 1, 0, {"charaWnd open"}},
        {"a click on 出撃 prepares the battle", 0, 0, 0, 1, {}},
    };
    openFully();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        battles_ = gameManager.gameEvent.battlePreparations;
        worldWindowCloseLog.clear();
        // The first frame only moves the pointer, so the press in the next frame starts over that
        // point.
        menuFrame(menuPoint(c.from), 0);
        menuFrame(menuPoint(c.from), 1);
        menuFrame(menuPoint(c.over), 0);
        menuFrame(menuPoint(c.over), 0);
        menuFrame(menuPoint(c.to), -1);
        menuFrame(menuPoint(c.to), 0);
        EXPECT_EQ(battles(), c.battles);
        EXPECT_EQ(openedWindows(), c.windows);
        closeUnitWindows();
        EXPECT_EQ(menuWnd.pressedButton, kNoneValue);
        EXPECT_EQ(menuPlayer_.capturedWindow, nullptr);
    }
}

} // namespace
