#pragma once
// The human side's controller and battle commander. For now what the engine reads and calls: the
// pause request, the spot-music flag and the dialog and window operations; the player's input
// handling, its windows and its commands join it later.
#include "battle/BattleStandIn.h"
#include "engine/ui/Actionable.h"
#include "engine/ui/NoDeletedObject.h"

#include <cstdint>
#include <string_view>
#include <vector>

class FrameWnd;

class Player : public Person, public Actionable, public NoDeletedObject {
  public:
    bool actsWhilePaused() const override { return true; }
    bool actsDuringSheet() const override { return true; }

    // A notice or a question in the dialog window; none as the sound is the default sound.
    void showDialog(std::string_view message, std::string_view tag, int32_t buttons, int32_t frames,
                    const char* sound);
    void clearSelection() {}
    void closeWorldWindows() {}

    // Set by the player's input handling when the player asks to toggle the pause.
    bool pauseRequested = false;
    // The music of the player's spot has been started.
    bool spotMusic = false;

    // The open windows, front-most first: higher layer first, then higher order number; stable.
    // Appends the window (an older entry of it is dropped) and sorts again.
    void addOpenWindow(FrameWnd* window);
    void removeOpenWindow(FrameWnd* window);
    bool isWindowOpen(const FrameWnd* window) const;
    void sortOpenWindows();
    // Moves the window to a new top-left point, at least half of it on screen, and brings it to
    // the front.
    void moveWindow(FrameWnd* window, int32_t x, int32_t y);
    std::vector<FrameWnd*> openWindows;
};
