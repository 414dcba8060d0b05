#pragma once
// The save window ("セーブウィンドウ"): thirty numbered save files of the scenario folder, each with
// its one-line summary, and the automatic save's label above them. A click on a row writes the
// running game into that row's file.
#include "engine/ui/FadeWnd.h"
#include "flow/SaveSlots.h"
#include "scriptlang/NoneValue.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class GameData;

class SaveWnd : public FadeWnd {
  public:
    void setup();
    // Every title and world stage start: attached, nothing pressed, fresh rows.
    void reset(GameWindow* window, Player* player);
    // Centred on the screen, growing out of the click point; the load window goes.
    void open(const Point& clickPoint);
    using FadeWnd::open;
    // Reads every row's file again and draws it; with onlyIfOpen only an open window, then shown.
    void refreshSlots(bool onlyIfOpen);

    int32_t onPress(bool left, int32_t x, int32_t y) override;
    int32_t onRelease(int32_t x, int32_t y) override;
    int32_t onHover(int32_t x, int32_t y) override;
    int32_t onLeave() override;

    int32_t pressedRow = kNoneValue;
    int32_t hoveredRow = kNoneValue;
    std::array<Rect, kSlotRows> rows{};
    std::array<std::string, kSlotRows> rowNames;
    // What each row showed at the last redraw: its texts, or "no save" alone.
    std::array<SaveSlotText, kSlotRows> shown;
    // The window closed when this one opens; the load window.
    FadeWnd* partner = nullptr;

  protected:
    virtual void playSoundNamed(std::string_view name);

  private:
    GameData& data() const;
    // The first of rows 1 to 30 under a screen point, or none.
    int32_t rowAt(int32_t x, int32_t y) const;
    void saveInto(int32_t row);
};

extern SaveWnd saveWnd;
