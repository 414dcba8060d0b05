#pragma once
// The world map's main menu at the bottom right: the battle's two powers with a two-colour bar of
// the territory held, the money, and six buttons (sortie, formation, hiring, contract, save, end).
#include "engine/MemoryDC.h"
#include "engine/ui/FadeWnd.h"
#include "scriptlang/NoneValue.h"

#include <cstdint>
#include <string>

// The blue share from the left and the red share from the right of a bar, each rounded alone.
struct MenuBarWidths {
    int32_t blue = 0;
    int32_t red = 0;
};

class GameData;

class MenuWnd : public FadeWnd {
  public:
    static constexpr int32_t kButtonCount = 6;
    static constexpr Rect kBarRect{16, 0, 344, 48};
    static constexpr Rect kMoneyRect{0, 48, 360, 96};

    MenuWnd() = default;
    ~MenuWnd() override;

    void setup();
    // Every stage start of the world map.
    void reset(GameWindow* window, Player* player);
    // With present only an open menu is drawn, then shown (to the front when asked); without it
    // the content is drawn whether open or not.
    void redraw(bool present, bool toFront);
    // An open menu drawn again when the values it shows have changed since it was drawn.
    void refreshIfChanged();
    // Opens at the bottom right of the screen, or brings an open menu to the front.
    void open();
    using FadeWnd::open;

    int32_t onPress(bool left, int32_t x, int32_t y) override;
    int32_t onRelease(int32_t x, int32_t y) override;
    int32_t onHover(int32_t x, int32_t y) override;
    int32_t onLeave() override;

    // A region clamped to 0..max; a max of 0 or less draws no bar.
    static MenuBarWidths barWidths(int32_t region, int32_t regionMax, int32_t barWidth);
    static Rect buttonRect(int32_t button);
    static const char* caption(int32_t button);
    static const char* helpText(int32_t button);

    int32_t pressedButton = kNoneValue;
    int32_t hoveredButton = kNoneValue;
    // A press that began off the buttons: held onto one it presses nothing.
    bool pressedOff = false;
    MemoryDC blueBar;
    MemoryDC redBar;

  private:
    // What the menu shows, as last drawn.
    struct Shown {
        int32_t region = 0;
        int32_t regionMax = 0;
        int32_t money = 0;
        std::string attacker;
        std::string defender;
        bool operator==(const Shown&) const = default;
    };
    Shown shown;
    Shown current();

    // The button under a screen point, or none.
    int32_t buttonAt(int32_t x, int32_t y) const;
    void drawButtonEdge(int32_t button, uint32_t edge);
    void drawBar(const MemoryDC& picture, int32_t left, int32_t width);
    void carryOut(int32_t button, const Point& clickPoint);
};

extern MenuWnd menuWnd;
// Never opened; the world map's closing operations close it all the same.
extern MenuWnd menuWnd2;
