#pragma once
// The troop formation window: every troop of the player as one row, the leader and up to seven
// members with their levels. A left click shows a unit's status, a right drag moves units between
// troops, the "F" and "B" boxes put a troop in the front or rear line, and a click on a level
// label trains the unit for money.
#include "engine/ui/FadeWnd.h"
#include "scriptlang/NoneValue.h"

#include <array>
#include <cstdint>
#include <string>

class GameData;
class UnitData;

class CharaWnd : public FadeWnd {
  public:
    static constexpr int32_t kMaxRows = 25;
    static constexpr int32_t kColumns = 8;
    static constexpr int32_t kMaxCells = kMaxRows * kColumns;
    static constexpr int32_t kMaxBoxes = kMaxRows * 2;
    static constexpr int32_t kMaxMembers = kColumns - 1;
    static constexpr int32_t kRowHeight = 72;
    static constexpr int32_t kClientWidth = 416;
    // Every row the tables hold fits the content picture.
    static constexpr int32_t kContentHeight = kMaxRows * kRowHeight + 4;

    ~CharaWnd() override;

    void setup();
    // Every stage start: attached, nothing marked, pressed, dragged or hovered.
    void reset(GameWindow* window, Player* player);
    // Opens or raises the window; the point is where the player clicked.
    void open(const Point& clickPoint);
    using FadeWnd::open;
    // With redraw it does nothing unless the window is open, and presents at the end.
    void buildMemberList(bool redraw);
    // Up to `levels` paid training passes, within the training limit and the money.
    void trainUnit(UnitData& unit, int32_t levels);
    // The status window closed: the marked level label is drawn plain again.
    void clearMark();
    // A running drag ends without a drop: its picture leaves the view.
    void cancelDrag();

    // Rows laid out: min(25, max(capacity, troops)), a negative capacity counting as 0.
    static int32_t rowCount(int64_t capacity, int64_t troops);
    // (int)(training × 0.01 × the played person's level + 0.5); 0 without a played person.
    static int32_t trainingLimit(GameData& data);
    // The unit's level cap: "level_max", else the context's unit_level_max.
    static int32_t levelCap(const UnitData& unit);
    // Not the played person, below the limit and the cap, and its t_price affordable.
    static bool isTrainable(const UnitData& unit, int32_t limit, int64_t money);
    // The training rule without its drawing: up to `levels` passes, each paid with t_price from
    // "money" while the unit stays trainable; a pass that raises no level ends it unpaid. The
    // number of passes paid.
    static int32_t applyTraining(GameData& data, UnitData& unit, int32_t levels);

    int32_t close(bool animate) override;
    int32_t onPress(bool left, int32_t x, int32_t y) override;
    int32_t onRelease(int32_t x, int32_t y) override;
    int32_t onHover(int32_t x, int32_t y) override;
    int32_t onLeave() override;

    // The unit moves of a drag: the highlight under the mouse, and the drop (x, y on screen).
    // The member index is the dragged unit's place in the source leader's list, none for a leader.
    void drawDropTarget(const UnitData& dragged, int32_t x, int32_t y);
    void dropUnit(UnitData* sourceLeader, UnitData& dragged, int32_t memberIndex, int32_t x, int32_t y);
};

extern CharaWnd charaWnd;
