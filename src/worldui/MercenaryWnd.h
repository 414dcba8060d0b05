#pragma once
// The hiring window: the units and classes of the "mercenary" list with their pictures and
// prices. A left click hires one person, a right click hires on into one troop while the money
// and the troop last. Hired persons join the employer's troop, a fitting troop, or head a new one.
#include "engine/ui/FadeWnd.h"
#include "scriptlang/NoneValue.h"

#include <cstdint>

class UnitData;

class MercenaryWnd : public FadeWnd {
  public:
    static constexpr int32_t kMaxEntries = 50;
    static constexpr int32_t kRowHeight = 80;
    static constexpr int32_t kWidth = 280;
    // Every entry the table holds fits the content picture.
    static constexpr int32_t kContentHeight = kMaxEntries * kRowHeight + 8;

    ~MercenaryWnd() override;

    void setup();
    void reset(GameWindow* window, Player* player);
    // Beside the formation window (opened with it when closed); the employer may be none.
    void open(UnitData* employer, const Point& clickPoint);
    using FadeWnd::open;
    // With redraw it does nothing unless the window is open, and presents at the end.
    void buildList(bool redraw);

    int32_t close(bool animate) override;
    int32_t onPress(bool left, int32_t x, int32_t y) override;
    int32_t onRelease(int32_t x, int32_t y) override;
    int32_t onHover(int32_t x, int32_t y) override;
    int32_t onLeave() override;
};

// The second instance is built and reset but never laid out nor opened.
extern MercenaryWnd mercenaryWnd, spotMercenaryWnd;
