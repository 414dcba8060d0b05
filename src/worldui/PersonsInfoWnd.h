#pragma once
// The persons list: the masters and talents of the world with their rank, level, race, class,
// power, place, loyalty or superior and strength. A left click on a column head sorts by it
// descending, a right click ascending, the sort before breaking ties; hovering a row shows the
// person and rings its spot. In watching play, when the scenario allows it, a click on a person
// offers to play on as that person.
#include "worldui/InfoListKeys.h"
#include "worldui/InfoListWnd.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class GameData;
class Player;
class PowerData;
class SpotData;
class UnitData;

class PersonsInfoWnd : public InfoListWnd {
  public:
    static constexpr int32_t kColumns = 9;
    static constexpr int32_t kMaxRows = 300;
    static constexpr int32_t kRowHeight = 20;
    static constexpr int32_t kWidth = 720;
    static constexpr int32_t kVisibleHeight = 400;
    static constexpr int32_t kContentHeight = 6032;

    // A collected person with what the list shows and sorts by; the records' own fields stay
    // untouched.
    struct Row {
        UnitData* person = nullptr;
        PowerData* power = nullptr;
        SpotData* spot = nullptr;
        UnitData* leader = nullptr;
        std::string id, powerId, spotId, leaderId;
        int32_t strength = 0;
        // The kana key of the unit's "name", read once at collection.
        int64_t nameKey = 0;
        ListSortKeys keys;
    };

    PersonsInfoWnd();
    ~PersonsInfoWnd() override;

    void setup();
    // Every title and world stage start: attached, nothing pressed, hovered or listed.
    void reset(GameWindow* window, Player* player);
    // Collected again, listed by name descending and centred on the screen.
    void open();
    using FadeWnd::open;
    // With rebuild the persons are collected again; always sorted and drawn. With present it does
    // nothing unless the list is open.
    void buildList(bool rebuild, int32_t column, bool descending, bool present);

    static Rect nameCell(int32_t row);
    // The rank text and the texts and keys of the cells that read no script value.
    static std::string rankText(const UnitData& person, const UnitData* leader);
    static int64_t rankKey(const UnitData& person, const UnitData* leader);
    static int64_t superiorKey(const UnitData& person, const UnitData* leader);

    int32_t onPress(bool left, int32_t x, int32_t y) override;
    int32_t onHover(int32_t x, int32_t y) override;

    // The replay answered yes: the chosen person becomes the player's (its power too for a
    // master). False, and nothing changes, when the person is gone.
    bool adoptReplayPerson(GameData& data);

    // Row i's person, found again by id once records were destroyed; none when gone or not drawn.
    UnitData* rowPerson(int32_t row);
    // The shown row i (from 0) of all collected, drawn or not.
    const Row& shownRow(int32_t i) const { return rows[static_cast<size_t>(order[static_cast<size_t>(i)])]; }
    // The collected persons in collection order, and their indices in the shown order.
    std::vector<Row> rows;
    std::vector<int32_t> order;
    // The person the replay question asks about.
    std::string replayPersonId;
    std::string raceCaption;

  protected:
    virtual void showTempStatus(const UnitData& person);
    virtual void closeTempStatus();
    void sortByHead(int32_t column, bool descending) override;
    void clearRowHover() override;
    void refindRows(GameData& shown, bool sameData) override;
    std::string_view caption(int32_t column) const override;

  private:
    void collect(GameData& shown);
    void addRow(UnitData& person, PowerData* power, SpotData* spot, UnitData* leader);
    void computeKeys(GameData& shown, int32_t column);
    void sortRows(bool descending);
    void drawRow(GameData& shown, int32_t index);
    // True when the press offered the replay.
    bool offerReplay(int32_t x, int32_t y);
};

extern PersonsInfoWnd personsInfoWnd;
