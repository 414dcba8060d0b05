#pragma once
// The human side's controller and battle commander. For now what the engine reads and calls: the
// pause request, the spot-music flag and the dialog and window operations; the player's input
// handling, its windows and its commands join it later.
#include "battle/BattleStandIn.h"
#include "engine/ui/Actionable.h"
#include "engine/ui/NoDeletedObject.h"

#include <cstdint>
#include <string>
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
    // Stand-ins until the message, dialog, choice and map-view operations: each returns at once and
    // leaves the runner free.
    void showMessage(std::string_view person, std::string_view speaker, std::string_view text);
    void endMessage(bool restoreAll);
    void showQuestion(std::string_view tag, std::string_view text);
    void showFaceDialog(std::string_view face, std::string_view text, std::string_view tag, int32_t frames,
                        const char* sound);
    void showChoice(std::string_view variable, const std::vector<std::string>& options);
    bool isViewMoving() const { return false; }
    void jumpTo(int32_t, int32_t) {}
    void clearSelection() {}
    void closeWorldWindows() {}
    // Stand-in until the world-map main menu joins: it will redraw the menu's power name, money,
    // territory and buttons when the menu is open; until then it only counts the requests.
    void redrawMainMenu() { ++mainMenuRedraws; }
    int32_t mainMenuRedraws = 0;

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
