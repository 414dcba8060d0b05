#pragma once
// The load window ("ロードウィンドウ"): the automatic save and the thirty numbered save files of the
// scenario folder with their one-line summaries. A click on a row that has a file loads it and
// fades to the world map; a file that fails to load is marked bad and the game stays as it was.
#include "engine/ui/FadeWnd.h"
#include "flow/SaveSlots.h"
#include "scriptlang/NoneValue.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class GameData;
class GameEvent;
class SaveWnd;

class LoadWnd : public FadeWnd {
  public:
    void setup();
    // Every title and world stage start: attached, nothing pressed, no usable rows.
    void reset(GameWindow* window, Player* player);
    // Centred on the screen, growing out of the click point; the save window goes.
    void open(const Point& clickPoint);
    using FadeWnd::open;
    // Reads every row's file again, draws it and marks the rows whose file is there; not shown.
    void refreshSlots();

    int32_t onPress(bool left, int32_t x, int32_t y) override;
    int32_t onRelease(int32_t x, int32_t y) override;
    int32_t onHover(int32_t x, int32_t y) override;
    int32_t onLeave() override;

    int32_t pressedRow = kNoneValue;
    int32_t hoveredRow = kNoneValue;
    std::array<Rect, kSlotRows> rows{};
    std::array<std::string, kSlotRows> rowNames;
    // A row's file was there at the last redraw and no load of it has failed since.
    std::array<bool, kSlotRows> usable{};
    // What each row showed at the last redraw, and in which colour.
    std::array<SaveSlotText, kSlotRows> shown;
    std::array<uint32_t, kSlotRows> shownColour{};
    // The window closed when this one opens; the save window.
    FadeWnd* partner = nullptr;

  protected:
    virtual void playSoundNamed(std::string_view name);

  private:
    GameData& data() const;
    GameEvent& event() const;
    // The first row under a screen point, usable ones only when asked, or none.
    int32_t rowAt(int32_t x, int32_t y, bool usableOnly) const;
    void loadFrom(int32_t row);
    void markBad(int32_t row);
    // Only the main menu's second instance, the war, status, mercenary and help windows and the
    // unit windows: the game behind them is about to be replaced.
    void closeWorldWindows();
};

// Each of the two windows closes the other when it opens.
void pairSlotWindows(SaveWnd& save, LoadWnd& load);

extern LoadWnd loadWnd;
