#pragma once
// The long description of a person's unit or class, from the scenario's detail texts, beside the
// status window that is open.
#include "engine/ui/FadeWnd.h"

#include <cstdint>
#include <optional>
#include <string>

class GameData;
class UnitData;

class DetailWnd : public FadeWnd {
  public:
    static constexpr int32_t kWidth = 480;
    static constexpr int32_t kMinHeight = 128;
    static constexpr int32_t kMaxHeight = 480;

    void setup();
    // Every stage start: attached, above the map windows.
    void reset(GameWindow* window, Player* player);
    // Without unitFirst, or without a unit block of the person's unit, the class describes it.
    void openFor(const UnitData& person, bool unitFirst);
    void fill(const UnitData& person, bool unitFirst);
    // The same against given game data; the result is the key of the detail text shown.
    std::string fill(const UnitData& person, bool unitFirst, GameData& data);
    // The content height for a measured text height.
    static int32_t contentHeight(int64_t textHeight);
    // The top-left corner: below the anchor window, else at the top-right of the screen; pushed
    // back inside the screen.
    static Point place(const std::optional<Rect>& anchor, int32_t width, int32_t height);
    // The rectangle the window is placed under: the hover status window (where it ends its
    // opening), else the status window, else the hiring window, the first of them that is open.
    static std::optional<Rect> anchorRect();
};


extern DetailWnd detailWnd;
