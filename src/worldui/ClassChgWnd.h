#pragma once
// The class change window: the classes a person may change to, each a button with its required
// level and price; an affordable reached class is paid and applied.
#include "engine/ui/FadeWnd.h"
#include "scriptlang/NoneValue.h"

#include <cstdint>

class UnitData;

class ClassChgWnd : public FadeWnd {
  public:
    static constexpr int32_t kMaxRows = 50;
    static constexpr int32_t kRowHeight = 76;
    static constexpr int32_t kWidth = 280;
    // Every row the tables hold fits the content picture.
    static constexpr int32_t kContentHeight = kMaxRows * kRowHeight + 8;

    ~ClassChgWnd() override;

    void setup();
    void reset(GameWindow* window, Player* player);
    // Beside the status window; the point is where the player clicked.
    void open(UnitData& person, const Point& clickPoint);
    using FadeWnd::open;
    void buildList();

    int32_t onPress(bool left, int32_t x, int32_t y) override;
    int32_t onRelease(int32_t x, int32_t y) override;
    int32_t onHover(int32_t x, int32_t y) override;
    int32_t onLeave() override;
};

extern ClassChgWnd classChgWnd;
