#pragma once
// The function window ("機能ウィンドウ"): save, load, back to the title, the powers and persons
// lists, and two sliders for the music and sound-effect levels.
#include "engine/ui/FadeWnd.h"
#include "scriptlang/NoneValue.h"

#include <cstdint>

class ToolWnd : public FadeWnd {
  public:
    // Items by index: buttons 4..8, the music knob 9 and the sound knob 10.
    static constexpr int32_t kFirstItem = 4;
    static constexpr int32_t kMusicKnob = 9;
    static constexpr int32_t kSoundKnob = 10;
    static constexpr int32_t kTrackLeft = 60;
    static constexpr int32_t kTrackWidth = 224;
    static constexpr int32_t kKnobWidth = 24;

    void setup();
    // Every stage start of the title and the world map.
    void reset(GameWindow* window, Player* player);
    // With present only an open window is drawn, then shown.
    void redraw(bool present);
    // Centred on the screen, else with its bottom-right corner at the screen's; a closed window
    // grows out of the anchor.
    void open(bool centred, const Point& anchor);
    using FadeWnd::open;
    // The save and load windows go with it.
    int32_t close(bool animate) override;

    int32_t onPress(bool left, int32_t x, int32_t y) override;
    int32_t onRelease(int32_t x, int32_t y) override;
    int32_t onHover(int32_t x, int32_t y) override;
    int32_t onLeave() override;

    // The slider arithmetic: a dragged knob's place held on the track, the level it stands for,
    // the knob's centre for a level and the shown percentage.
    static int32_t clampKnob(int64_t position);
    static double levelAt(int32_t position);
    static int32_t knobCentre(double level);
    static int32_t percent(double level);
    static const char* caption(int32_t item);
    // The item's content rectangle; knobs at their present place.
    Rect itemRect(int32_t item) const;
    // The level a slider shows: the dragged knob's, else the master level.
    double sliderLevel(int32_t knob) const;

    int32_t heldItem = kNoneValue;
    int32_t hoveredItem = kNoneValue;
    // Set up as 1 and 0; nothing reads them.
    uint8_t optionA = 0;
    uint8_t optionB = 0;
    int32_t musicKnob = kNoneValue;
    int32_t soundKnob = kNoneValue;
    int32_t musicGrab = 0;
    int32_t soundGrab = 0;

  private:
    // The first item under a screen point, in index order, or none.
    int32_t itemAt(int32_t x, int32_t y) const;
    void drawCaption();
    void carryOut(int32_t item, const Point& clickPoint);
};

extern ToolWnd toolWnd;
