#pragma once
// The window that shows one power to a player choosing what to play in a new game: its name,
// flag, master, description and figures, with the buttons to choose it or cancel. The person list
// stands at its left; closing either closes the other.
#include "engine/ui/FadeWnd.h"
#include "scriptlang/NoneValue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class GameData;
class PersonSelectWnd;
class PowerData;

class PowerSelectWnd : public FadeWnd {
  public:
    static constexpr int32_t kWidth = 420;
    static constexpr int32_t kHeight = 360;
    // The hovered button while the pointer rests off the buttons and the help text is shown.
    static constexpr int32_t kHelpShown = 1000;
    static const Rect kButtonRects[2];

    void setup();
    // At the start of the selection stage.
    void reset(GameWindow* window, Player* player);
    // The neutral power shows nothing; another power than the shown one reopens the window.
    void open(PowerData& power);
    void drawPower();
    // Whether the power may be chosen in the running scenario.
    static bool canChoose(const PowerData& power);
    // What the "power_select" answer reads: none while the shown power cannot be chosen.
    PowerData* shownPower() const { return power; }

    int32_t close(bool animate) override;
    int32_t onPress(bool left, int32_t x, int32_t y) override;
    int32_t onRelease(int32_t x, int32_t y) override;
    int32_t onHover(int32_t x, int32_t y) override;
    int32_t onLeave() override;

    PersonSelectWnd* personList = nullptr;
    PowerData* power = nullptr;
    int32_t pressedButton = kNoneValue;
    int32_t hoveredButton = kNoneValue;

  protected:
    // The outside effects of the handlers, one place each.
    virtual void playSoundNamed(std::string_view name);
    virtual void showHelp(std::string_view text);

  private:
    int32_t buttonAt(int32_t x, int32_t y) const;
    void drawButtonEdge(int32_t button, uint32_t edge);
};

// The two selection windows know each other; the registry of windows pairs its instances once.
void pairSelectionWindows(PowerSelectWnd& powers, PersonSelectWnd& persons);

// The centre of the power's capital spot on the world map (a map point); none without a capital.
std::optional<Point> capitalCentre(const PowerData& power);
// The question's first line for the difficulty: empty outside 0..3.
std::string selectionModeLine(int32_t difficulty);
// The text of a selection question: mode line, scenario, then the label and the chosen name.
std::string selectionQuestion(GameData& data, std::string_view label, std::string_view chosenName);
// Moves a window to a new top-left corner, also where an animation running on it will end.
void placeWindow(FadeWnd& window, int32_t left, int32_t top);
