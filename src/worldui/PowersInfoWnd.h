#pragma once
// The powers list: every power on the map with its flag, name, friendship with the player's power,
// strength, income, funds, territories and units. A left click on a column head sorts by it
// descending, a right click ascending; hovering a row rings the power's spots and shows its
// treaties; a click on a name scrolls the map to the power's capital.
#include "worldui/InfoListKeys.h"
#include "worldui/InfoListWnd.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class GameData;
class Player;
class PowerData;

class PowersInfoWnd : public InfoListWnd {
  public:
    static constexpr int32_t kColumns = 7;
    static constexpr int32_t kMaxRows = 99;
    static constexpr int32_t kRowHeight = 24;
    static constexpr int32_t kWidth = 534;
    static constexpr int32_t kVisibleHeight = 320;
    // Every row drawn fits the content picture.
    static constexpr int32_t kContentHeight = kRowHeight * kMaxRows + 16;
    // The friendship key of the player's own power.
    static constexpr int64_t kOwnFriendshipKey = 200;

    struct Row {
        PowerData* power = nullptr;
        std::string id;
        ListSortKeys keys;
    };

    PowersInfoWnd();
    ~PowersInfoWnd() override;

    void setup();
    // Every title, selection and world stage start: attached, nothing pressed, hovered or listed.
    void reset(GameWindow* window, Player* player);
    // Listed by name and centred on the screen; an open list comes to the front.
    void open();
    using FadeWnd::open;
    // Collects, sorts and draws the rows; with present it does nothing unless the list is open.
    void buildList(int32_t column, bool descending, bool present);

    // Column i's x range in content coordinates.
    static Rect columnSpan(int32_t column);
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
    int32_t onHover(int32_t x, int32_t y) override;
    int32_t onLeave() override;

    // Row i's power, found again by id once records were destroyed; none when gone or not drawn.
    PowerData* rowPower(int32_t row);
    // Every collected power in the shown order; the first kMaxRows are drawn.
    std::vector<Row> rows;

  protected:
    // The view's scroll toward a top-left map point.
    virtual void scrollMapTo(int32_t x, int32_t y);
    void sortByHead(int32_t column, bool descending) override;
    void clearRowHover() override;
    void refindRows(GameData& shown, bool sameData) override;
    std::string_view caption(int32_t column) const override;

  private:
    void drawRow(GameData& shown, int32_t index, const PowerData* reference);
};

extern PowersInfoWnd powersInfoWnd;
