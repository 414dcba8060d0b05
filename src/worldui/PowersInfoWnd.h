#pragma once
// The powers list: every power on the map with its flag, name, friendship with the player's power,
// strength, income, funds, territories and units. A left click on a column head sorts by it
// descending, a right click ascending; hovering a row rings the power's spots and shows its
// treaties; a click on a name scrolls the map to the power's capital.
#include "engine/ui/FadeWnd.h"
#include "scriptlang/NoneValue.h"
#include "worldui/InfoListKeys.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class GameData;
class PowerData;

class PowersInfoWnd : public FadeWnd {
  public:
    static constexpr int32_t kColumns = 7;
    static constexpr int32_t kMaxRows = 99;
    static constexpr int32_t kRowHeight = 24;
    static constexpr int32_t kWidth = 534;
    static constexpr int32_t kVisibleHeight = 320;
    static constexpr int32_t kHeaderHeight = 48;
    // Every row drawn fits the content picture.
    static constexpr int32_t kContentHeight = kRowHeight * kMaxRows + 16;
    // The hovered item over the window but on no head or row; rows hover as kRowItem + i.
    static constexpr int32_t kRowItem = 100;
    static constexpr int32_t kElsewhere = 1000;
    // The friendship key of the player's own power.
    static constexpr int64_t kOwnFriendshipKey = 200;

    struct Row {
        PowerData* power = nullptr;
        std::string id;
        ListSortKeys keys;
    };

    ~PowersInfoWnd() override;

    void setup();
    // Every title, selection and world stage start: attached, nothing pressed, hovered or listed.
    void reset(GameWindow* window, Player* player);
    // Listed by name and centred on the screen; an open list comes to the front.
    void open();
    using FadeWnd::open;
    // Collects, sorts and draws the rows; with present it does nothing unless the list is open.
    void buildList(int32_t column, bool descending, bool present);

    // Column i's x range in content coordinates, and its head in window coordinates.
    static Rect columnSpan(int32_t column);
    Rect headRect(int32_t column) const;
    // Row i's (from 0) name cell, its hit rectangle, in content coordinates.
    static Rect nameCell(int32_t row);
    // The sort key of a power for a column; reference is the player's side or none.
    static int64_t sortKey(GameData& data, const PowerData& power, const PowerData* reference, int32_t column);
    // The player's power; for a person played alone its power unless neutral; else none.
    static PowerData* referencePower(GameData& data);
    // The friendship of two powers as it is kept, none without both; nothing is created.
    static int32_t friendshipOf(const GameData& data, const PowerData* a, const PowerData* b);
    static bool allied(const GameData& data, const PowerData& a, const PowerData& b);

    int32_t onPress(bool left, int32_t x, int32_t y) override;
    int32_t onRelease(int32_t x, int32_t y) override;
    int32_t onHover(int32_t x, int32_t y) override;
    int32_t onLeave() override;

    // Row i's power, found again by id once records were destroyed; none when gone or not drawn.
    PowerData* rowPower(int32_t row);
    // Every collected power in the shown order; the first kMaxRows are drawn.
    std::vector<Row> rows;
    int32_t drawnRows = 0;
    int32_t pressed = kNoneValue;
    int32_t hovered = kNoneValue;
    bool pressedLeft = false;

  protected:
    virtual void playSoundNamed(std::string_view name);
    virtual void showHelp(std::string_view text);
    // The view's scroll toward a top-left map point.
    virtual void scrollMapTo(int32_t x, int32_t y);

  private:
    GameData& data() const;
    int32_t headAt(int32_t x, int32_t y) const;
    int32_t rowAt(int32_t x, int32_t y) const;
    void drawHeads();
    void drawRow(GameData& shown, int32_t index, const PowerData* reference);
    void drawHeadEdge(int32_t column, uint32_t edge);
    void markSpotsOf(PowerData& power);
    // The kept pointers are checked against the game data they came from.
    void refindRecords();

    GameData* rowsData_ = nullptr;
    uint64_t rowsGeneration_ = 0;
};

extern PowersInfoWnd powersInfoWnd;
