#pragma once
// The save window ("セーブウィンドウ"): thirty numbered save files of the scenario folder, each with
// its one-line summary, and the automatic save's label above them. A click on a row writes the
// running game into that row's file.
#include "flow/SaveSlots.h"

#include <string_view>

class SaveWnd : public SlotListWnd {
  public:
    // The automatic save's label is no row to save into.
    SaveWnd() : SlotListWnd(1) {}
    void setup();
    // Every title and world stage start: attached, nothing pressed, fresh rows.
    void reset(GameWindow* window, Player* player);
    // Reads every row's file again and draws it; with onlyIfOpen only an open window, then shown.
    void refreshSlots(bool onlyIfOpen);

  protected:
    void readRows() override;
    void choose(int32_t row) override;
};

extern SaveWnd saveWnd;
