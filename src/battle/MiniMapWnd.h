#pragma once
// Stand-in until the minimap window: it keeps the units' dots in placement order at their scaled
// points and draws nothing.
#include <cstdint>
#include <vector>

class Dot;

class MiniMapWnd {
  public:
    // The dot's rectangle is centred on the display point times the scales.
    void placeDot(Dot* mark, int32_t x, int32_t y);
    void removeDot(Dot* mark);
    bool hasDot(const Dot* mark) const;
    // Every dot off the minimap (a new battle map).
    void clearDots() { dots.clear(); }
    // Only remembers that it was asked to open.
    void show() { shown = true; }

    double displayScaleX = 1.0;
    double displayScaleY = 1.0;
    std::vector<Dot*> dots;
    bool shown = false;
};

extern MiniMapWnd miniMapWnd;
