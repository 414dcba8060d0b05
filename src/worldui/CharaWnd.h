#pragma once
// The troop formation window: every troop of the player as one row, the leader and up to seven
// members with their levels. A left click shows a unit's status, a right drag moves units between
// troops, the "F" and "B" boxes put a troop in the front or rear line, and a click on a level
// label trains the unit for money.
#include "engine/ui/FadeWnd.h"
#include "engine/ui/FrontView.h"
#include "scriptlang/NoneValue.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class GameData;
class Player;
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
    static constexpr int32_t kHeaderHeight = 32;
    // hoverKey values besides a cell index.
    static constexpr int32_t kLevelHoverBase = 1000;
    static constexpr int32_t kElsewhereHover = 9999;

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

    // Content rectangles of row r, column k.
    static Rect cellRect(int32_t row, int32_t column);
    static Rect levelRect(int32_t row, int32_t column);
    static Rect frontBoxRect(int32_t row);
    static Rect rearBoxRect(int32_t row);
    static std::string headerText(int64_t troops, int64_t capacity);

    int32_t close(bool animate) override;
    int32_t onPress(bool left, int32_t x, int32_t y) override;
    int32_t onRelease(int32_t x, int32_t y) override;
    int32_t onHover(int32_t x, int32_t y) override;
    int32_t onLeave() override;
    void act() override;

    // The unit moves of a drag: the highlight under the mouse, and the drop (x, y on screen).
    // The member index is the dragged unit's place in the source leader's list, none for a leader.
    void drawDropTarget(const UnitData& dragged, int32_t x, int32_t y);
    void dropUnit(UnitData* sourceLeader, UnitData& dragged, int32_t memberIndex, int32_t x, int32_t y);

    // Cells and rows laid out by the last build.
    int32_t cellCount = 0;
    int32_t rows = 0;
    std::array<UnitData*, kMaxCells> cellUnits{};
    // The id of each cell's unit, to find it again after records were destroyed.
    std::array<std::string, kMaxCells> cellIds{};
    std::array<Rect, kMaxCells> cellRects{};
    std::array<Rect, kMaxCells> levelRects{};
    std::array<bool, kMaxCells> trainable{};
    std::array<Rect, kMaxBoxes> lineRects{};
    int32_t dragCell = kNoneValue;
    int32_t levelPressCell = kNoneValue;
    int32_t markedCell = kNoneValue;
    int32_t dropTargetCell = kNoneValue;
    int32_t hoverKey = kNoneValue;
    int32_t dragIsRow = 0;
    bool levelPressLeft = false;
    bool pressHeld = false;
    // The picture that follows the mouse during a drag.
    FrontView dragView;
    // The header text in the title bar, the last one drawn.
    Rect headerRect;
    std::string shownHeader;
    // The header last written to the headless trace: once per opening and change.
    std::string tracedHeader;

  protected:
    virtual void playSoundNamed(std::string_view name);
    virtual void showHelp(std::string_view text);
    // The status windows this one drives.
    virtual void showStatus(UnitData& unit);
    virtual void closeStatus();
    // The unit the open status window shows, none when closed.
    virtual UnitData* statusPerson();
    virtual void showTempStatus(const UnitData& unit);

  private:
    // After records were destroyed the rows are built again; a drag or level press ends.
    void syncRecords();
    uint64_t seenGeneration = 0;
    // The windows closed with this one may close it in turn.
    bool closingNow = false;
    // The filled cell whose picture holds the content point, or none; the same for level labels.
    int32_t filledCellAt(const Point& p) const;
    int32_t levelCellAt(const Point& p) const;
    // Any laid-out cell whose picture holds the content point, or none.
    int32_t anyCellAt(const Point& p) const;
    void drawLineBoxes(int32_t row, bool front);
    void drawCell(int32_t cell, int64_t money, int32_t limit);
    void invertLevel(int32_t cell);
    void drawLevelEdge(int32_t cell, uint32_t edge);
    void moveDragPicture(int32_t x, int32_t y);
    void removeDragPicture();
    void closeHoverWindows();
    void hideFlashMark();
    FrameWnd* windowAt(int32_t x, int32_t y) const;
    void refuse(std::string_view text);
    // U takes row r: the other leaders from r on move one back.
    void insertAtRow(UnitData& unit, int32_t row);
    void drawHighlight(const Rect& frame);
};

extern CharaWnd charaWnd;
