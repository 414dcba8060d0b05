#pragma once
// What the world-map windows ask of the game flow above them: the tooltip, the detail window, the
// main menu, the tool and picture windows, the dialog, the player who opened a window and the
// game state. The flow implements it and sets it when the game state is built (GameEvent's
// constructor), before any window is opened; asked for before that, it stops the program with a
// message rather than doing nothing.
#include "platform/Raster.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class FrameWnd;
class UnitData;

class WorldUiHost {
  public:
    virtual ~WorldUiHost() = default;

    // --- the flow's own windows ---
    // An empty text closes the tooltip.
    virtual void showHelp(std::string_view text) = 0;
    virtual void showSkillHelp(std::string_view skillName, const UnitData* person) = 0;
    virtual void closeHelp(bool animate) = 0;
    virtual void openDetail(const UnitData& person, bool unitFirst) = 0;
    virtual bool isDetailOpen(bool flag) const = 0;
    virtual void closeDetail(bool animate) = 0;
    // The open main menu drawn anew, so that a change of money shows at once.
    virtual void redrawMainMenu() = 0;
    virtual plat::Rect mainMenuRestingRect() const = 0;
    // The second main menu is never opened, but the windows close it all the same.
    virtual void closeSecondMenu(bool animate) = 0;
    virtual void openTools(const plat::Point& at) = 0;
    virtual void showPicture(int32_t slot, const std::string& pictureName, int32_t x, int32_t y) = 0;
    virtual void closePicture() = 0;
    // The error box straight in the dialog window, for a window without a controller.
    virtual void showErrorBox(std::string_view text) = 0;
    // The dialog shows a question of the tag, or has one waiting.
    virtual bool isQuestionAsked(std::string_view tag) const = 0;
    // The colours of face pictures that show through, as the message window reads them.
    virtual std::vector<int32_t> faceColourKey() const = 0;

    // --- the window's controller: nothing (or none) for a window without one ---
    // Both cancel the controller's pointer work first.
    virtual void showDialog(const FrameWnd& window, std::string_view message, std::string_view tag, int32_t buttons,
                            int32_t frames, const char* sound) = 0;
    virtual void showError(const FrameWnd& window, std::string_view text) = 0;
    virtual void closeUnitWindows(const FrameWnd& window) = 0;
    virtual void closeWorldWindows(const FrameWnd& window) = 0;
    virtual FrameWnd* findWindowAt(const FrameWnd& window, int32_t x, int32_t y) const = 0;
    virtual void scrollTo(const FrameWnd& window, int32_t x, int32_t y) = 0;
    // Where the view's smooth scroll is heading; none when it is not scrolling.
    virtual std::optional<plat::Point> scrollTarget(const FrameWnd& window) const = 0;
    virtual bool isPowerTurnRunning(const FrameWnd& window) const = 0;

    // --- the game state of the window's controller ---
    virtual void hideSpotMarks(const FrameWnd& window) = 0;
    virtual void hideSpotMarksOfKind(const FrameWnd& window, int32_t kind) = 0;
    // A roaming person has raised a banner: the world windows close and the person's troop attacks
    // the spot it stands on.
    virtual void startBannerBattle(const FrameWnd& window, UnitData& person) = 0;
};

void setWorldUiHost(WorldUiHost* host);
WorldUiHost& worldUiHost();
