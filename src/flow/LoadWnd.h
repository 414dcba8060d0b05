#pragma once
// The load window ("ロードウィンドウ"): the automatic save and the thirty numbered save files of the
// scenario folder with their one-line summaries. A click on a row that has a file loads it and
// fades to the world map; a file that fails to load is marked bad and the game stays as it was.
#include "flow/SaveSlots.h"

#include <array>
#include <cstdint>
#include <string>

class GameEvent;
class SaveWnd;

class LoadWnd : public SlotListWnd {
  public:
    LoadWnd() : SlotListWnd(0) {}
    void setup();
    // Every title and world stage start: attached, nothing pressed, no usable rows.
    void reset(GameWindow* window, Player* player);
    // Reads every row's file again, draws it and marks the rows whose file is there; not shown.
    void refreshSlots();

    // A row's file was there at the last redraw and no load of it has failed since.
    std::array<bool, kSlotRows> usable{};
    // The colour each row showed in at the last redraw.
    std::array<uint32_t, kSlotRows> shownColour{};

  protected:
    void readRows() override;
    bool pressable(int32_t row) const override;
    // On the title the whole window takes the pointer; on the world map only its rows.
    int32_t hoverOutside() const override;
    void choose(int32_t row) override;

  private:
    GameEvent& event() const;
    void markBad(int32_t row, const std::string& reason);
    // Only the main menu's second instance, the war, status, mercenary and help windows and the
    // unit windows: the game behind them is about to be replaced.
    void closeWorldWindows();
};

// Each of the two windows closes the other when it opens.
void pairSlotWindows(SaveWnd& save, LoadWnd& load);

extern LoadWnd loadWnd;
