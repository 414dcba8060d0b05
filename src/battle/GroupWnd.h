#pragma once
// The row of six buttons above the minimap that selects the player's troops in bulk: all, the
// front line, the rear line, and three groups the player stores with a right press and recalls
// with a left one. The groups hold person ids, so they outlive the battle they were stored in;
// they last for the run and are not saved.
#include "engine/ui/FrameWnd.h"
#include "scriptlang/NoneValue.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class BattleState;
class GameData;

// The minimap's screen rectangle, which the group and life-level windows sit against. Until the
// battle windows are linked it is an empty rectangle in the screen's bottom-right corner.
using ScreenRectSource = Rect (*)();
extern ScreenRectSource miniMapScreenRect;

class GroupWnd : public FrameWnd {
  public:
    static constexpr int32_t kButtonCount = 6;
    // Buttons from this one on hold stored groups.
    static constexpr int32_t kFirstStored = 3;
    static constexpr int32_t kWidth = 196;
    static constexpr int32_t kHeight = 24;

    void setup();
    // Every battle's start; the stored groups stay.
    void reset(GameWindow* window, Player* player);
    // Opens flush with the screen's right edge on top of the minimap, or comes to the front.
    void show();
    // With present only an open window is drawn, then shown.
    void draw(bool present);

    int32_t onPress(bool left, int32_t x, int32_t y) override;
    int32_t onRelease(int32_t x, int32_t y) override;
    int32_t onHover(int32_t x, int32_t y) override;
    int32_t onLeave() override;

    // The help text of a button for its current stored group.
    std::string helpText(int32_t button) const;
    // The button of a content point, or kNoneValue.
    static int32_t buttonAt(const Point& content);
    static Rect buttonRect(int32_t button);

    int32_t pressedButton = kNoneValue;
    bool pressLeft = true;
    int32_t hoveredButton = kNoneValue;
    std::array<std::vector<std::string>, kButtonCount> storedGroups;

  private:
    BattleState* event() const;
    // As every window's, but the game state's world goes before the manager's.
    GameData& data() const;
    void drawButtonEdge(int32_t button, uint32_t edge);
    // The stored persons' troops or units become the selection; the count of those selected.
    int32_t recall(int32_t button);
    void store(int32_t button);
};

extern GroupWnd groupWnd;
