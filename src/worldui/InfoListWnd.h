#pragma once
// What the powers list and the persons list share: a table of rows under a row of column heads
// that sort it (left descending, right ascending), opened centred on the screen, whose rows keep
// their records' ids to find them again once records were destroyed.
#include "engine/ui/FadeWnd.h"
#include "scriptlang/NoneValue.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

class GameData;
class Player;
class SpotData;

class InfoListWnd : public FadeWnd {
  public:
    static constexpr int32_t kHeaderHeight = 48;
    // The hovered item over the window but on no head or row; rows hover as kRowItem + i.
    static constexpr int32_t kRowItem = 100;
    static constexpr int32_t kElsewhere = 1000;

    // A list's measures; spans are its columns' x ranges in content coordinates.
    struct Table {
        const char* name;
        int32_t width;
        int32_t contentHeight;
        int32_t visibleHeight;
        int32_t rowHeight;
        int32_t maxRows;
        int32_t columns;
        const int32_t (*spans)[2];
    };

    explicit InfoListWnd(const Table& table) : table_(table) {}
    ~InfoListWnd() override;

    // Column i's head in window coordinates.
    Rect headRect(int32_t column) const;
    // The cell of a column in a row (from 0), in content coordinates.
    static Rect tableCell(const Table& table, int32_t column, int32_t row);

    int32_t onRelease(int32_t x, int32_t y) override;
    int32_t onLeave() override;

    int32_t drawnRows = 0;
    int32_t pressed = kNoneValue;
    int32_t hovered = kNoneValue;
    bool pressedLeft = false;

  protected:
    virtual void playSoundNamed(std::string_view name);
    virtual void showHelp(std::string_view text);
    // A head released on itself: sorted by its column and drawn again.
    virtual void sortByHead(int32_t column, bool descending) = 0;
    // Takes away what a hovered row showed beside the list.
    virtual void clearRowHover() = 0;
    // The rows' records looked up again by id in the shown data; none when the data is another.
    virtual void refindRows(GameData& shown, bool sameData) = 0;
    virtual std::string_view caption(int32_t column) const = 0;

    void setUpTable();
    // Attached, nothing pressed or hovered, no rows drawn, the head and cell texts set.
    void resetTable(GameWindow* window, Player* player);
    // Centred on the screen, fading in unless open already.
    void openCentred();
    // The content made as tall as the drawn part of collected rows; an opening keeps its course.
    void fitRows(size_t collected);
    // The content cleared and the heads drawn again.
    void clearTable();
    Rect cell(int32_t column, int32_t row) const { return tableCell(table_, column, row); }
    static uint32_t rowColour(int32_t row);
    void frameRow(int32_t row);
    void flashRow(int32_t row, int32_t right);

    int32_t headAt(int32_t x, int32_t y) const;
    // The drawn row whose name cell holds the point, or none.
    int32_t rowAt(int32_t x, int32_t y) const;
    // A press on a head: captured and the head sunk; kMouseIgnored off the heads.
    int32_t pressHead(bool left, int32_t x, int32_t y);
    // True over a head; a newly hovered head explains the sorts.
    bool hoverHead(int32_t x, int32_t y);
    static void ringSpot(const SpotData& spot, int32_t kind, uint32_t colour);

    // The data the rows came from, to tell when their pointers must be looked up again.
    void noteRecords(GameData& shown);
    void refindRecords();
    bool rowsCameFrom(const GameData& shown) const { return rowsData_ == &shown; }

  private:
    void drawHeads();
    void drawHeadEdge(int32_t column, uint32_t edge);

    const Table table_;
    GameData* rowsData_ = nullptr;
    uint64_t rowsGeneration_ = 0;
};
