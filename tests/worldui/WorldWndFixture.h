#pragma once
// The base of the world windows' tests: a small world loaded from script text as the player's,
// the shared fonts and the dialog window around the window under test, and helpers that open it,
// point into its content and count the pixels it drew.
#include "engine/ui/ButtonFlashMark.h"
#include "engine/ui/FrameWndFixture.h"
#include "engine/ui/SharedFonts.h"
#include "flow/DetailWnd.h"
#include "flow/DialogWnd.h"
#include "flow/HelpWnd.h"
#include "flow/Player.h"
#include "gamedata/GameData.h"
#include "gamedata/GameDataTestUtil.h"
#include "platform/Raster.h"
#include "worldui/CharaWnd.h"
#include "worldui/ClassChgWnd.h"
#include "worldui/MercenaryWnd.h"
#include "worldui/StatusWnd.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace worldwndtest {

// The pixels of one colour within r (alpha ignored), r cut to the picture.
inline int32_t pixelsOf(const plat::Bitmap& b, const Rect& r, uint32_t colour) {
    int32_t n = 0;
    for (int32_t y = r.top; y < r.bottom && y < b.height(); ++y)
        for (int32_t x = r.left; x < r.right && x < b.width(); ++x)
            n += (b.pixel(x, y) & 0xFFFFFF) == colour;
    return n;
}

// The window with its sounds recorded instead of played.
template <class Wnd> class Recorded : public Wnd {
  public:
    std::vector<std::string> sounds;

  protected:
    void playSoundNamed(std::string_view name) override { sounds.emplace_back(name); }
};

// The same with its help texts recorded instead of shown.
template <class Wnd> class RecordedWithHelp : public Recorded<Wnd> {
  public:
    std::vector<std::string> helps;

  protected:
    void showHelp(std::string_view text) override { helps.emplace_back(text); }
};

// Wnd records its sounds in `sounds`.
template <class Wnd> class WorldWndFixture : public wndtest::WndFixture {
  protected:
    void SetUp() override {
        WndFixture::SetUp();
        createSharedFonts();
        world = gdtest::load(worldText());
        player.gameData = world->data.get();
        player.gameEvent = &world->event;
        dialogWnd.reset(&game, &player);
        setUpOthers();
        window.setup();
        window.reset(&game, &player);
    }
    void TearDown() override {
        window.close(false);
        tearDownOthers();
        dialogWnd.queue.clear();
        dialogWnd.reset(nullptr, nullptr);
        buttonFlashMark.hide(&game);
        deleteSharedFonts();
        WndFixture::TearDown();
    }

    virtual std::string worldText() const = 0;
    // The world and the other windows the window under test needs, made before it is set up and
    // let go after it is closed.
    virtual void setUpOthers() {}
    virtual void tearDownOthers() {}

    GameData& data() { return *world->data; }
    // The window's opening run to its end, and its sounds so far forgotten.
    void finishOpening() {
        for (int i = 0; i < 12; ++i)
            window.act();
        window.sounds.clear();
    }
    // A screen point inside a content rectangle, the content scrolled as it is.
    Point at(const Rect& r) const {
        return Point{window.rect.left + window.contentViewRect.left + r.left + 8,
                     window.rect.top + window.contentViewRect.top + r.top + 8 - window.scrollOffset()};
    }
    void clickAt(const Point& p, bool left = true) {
        window.onPress(left, p.x, p.y);
        window.onRelease(p.x, p.y);
    }

    std::unique_ptr<gdtest::World> world;
    Wnd window;
};

// A unit window's test: the status, hover status, class change, formation, hiring, detail and
// help windows that it opens or closes are reset on the player too.
template <class Wnd> class UnitWndFixture : public WorldWndFixture<Wnd> {
  protected:
    void setUpOthers() override {
        resetGlobals(&this->game, &this->player);
        helpWnd.setup();
        helpWnd.reset(&this->game, &this->player);
    }
    void tearDownOthers() override {
        this->window.reset(nullptr, nullptr);
        for (FadeWnd* w : globals())
            w->close(false);
        resetGlobals(nullptr, nullptr);
        helpWnd.close(false);
        helpWnd.reset(nullptr, nullptr);
    }
    // The windows this one opens or closes, laid out once.
    static std::vector<FadeWnd*> globals() {
        static const bool laidOut = [] {
            statusWnd.setup();
            tempStatusWnd.setup();
            classChgWnd.setup();
            charaWnd.setup();
            mercenaryWnd.setup();
            detailWnd.setup();
            return true;
        }();
        (void)laidOut;
        return {&statusWnd, &tempStatusWnd, &classChgWnd, &charaWnd, &mercenaryWnd, &detailWnd};
    }
    static void resetGlobals(GameWindow* window, Player* controller) {
        globals();
        statusWnd.reset(window, controller);
        tempStatusWnd.reset(window, controller);
        classChgWnd.reset(window, controller);
        charaWnd.reset(window, controller);
        mercenaryWnd.reset(window, controller);
        detailWnd.reset(window, controller);
    }
};

} // namespace worldwndtest
