#pragma once
// The choice of a scenario for a new game: a list of buttons at the left of the screen centre and,
// right of it, a panel that describes the scenario under the pointer. A click starts the scenario
// and fades to the selection stage.
#include "engine/ui/FadeWnd.h"
#include "scriptlang/NoneValue.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class GameData;

class ScenarioTextWnd : public FadeWnd {
  public:
    static constexpr int32_t kWidth = 360;
    static constexpr int32_t kVisibleHeight = 460;
    static constexpr int32_t kLineHeight = 24;

    void setup();
    // Every stage start that shows the list: attached, its fonts and colours chosen.
    void reset(GameWindow* window, Player* player);
    // The name as the title, the text below it; the panel opens right of the screen centre.
    void showScenario(std::string_view shownName, std::string_view text);
    // The thumb back at the top, the window presented in front.
    void scrollToTop();

    // The top 32 pixels of the header, in the window picture.
    Rect titleRect;
};

class ScenarioSelectWnd : public FadeWnd {
  public:
    static constexpr int32_t kMaxRows = 50;
    static constexpr int32_t kWidth = 260;
    static constexpr int32_t kVisibleHeight = 300;

    // The panel that shows the hovered scenario's description.
    explicit ScenarioSelectWnd(ScenarioTextWnd& panel) : textPanel(&panel) {}

    void setup();
    // Every stage start that shows the list: attached, nothing pressed or hovered, no rows.
    void reset(GameWindow* window, Player* player);
    using FadeWnd::open;
    // The rows built afresh; the list opens left of the screen centre, sliding in from the left.
    void open();
    void buildList();
    // The tags of the enabled scenarios in the order their rows take, before the cut at kMaxRows.
    static std::vector<std::string> listScenarios(const GameData& data);
    // Row k's button in content coordinates.
    static Rect rowRect(int32_t row);
    // The row whose button holds the content point, else none.
    int32_t rowAt(int32_t x, int32_t y) const;

    int32_t onPress(bool left, int32_t x, int32_t y) override;
    int32_t onRelease(int32_t x, int32_t y) override;
    int32_t onHover(int32_t x, int32_t y) override;
    int32_t onLeave() override;

    ScenarioTextWnd* textPanel;
    int32_t pressedRow = kNoneValue;
    int32_t hoveredRow = kNoneValue;
    int32_t rowCount = 0;
    std::array<std::string, kMaxRows> rowTags;
    // The top 32 pixels of the header, in the window picture.
    Rect titleRect;
};

extern ScenarioSelectWnd scenarioSelectWnd;
extern ScenarioTextWnd scenarioTextWnd;
