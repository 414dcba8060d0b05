#pragma once
// The class change window: the classes a person may change to, each a button with its required
// level and price; an affordable reached class is paid and applied.
#include "engine/ui/FadeWnd.h"
#include "scriptlang/NoneValue.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class GameData;
class Player;
class UnitData;

class ClassChgWnd : public FadeWnd {
  public:
    static constexpr int32_t kMaxRows = 50;
    static constexpr int32_t kRowHeight = 76;
    static constexpr int32_t kWidth = 280;
    // Every row the tables hold fits the content picture.
    static constexpr int32_t kContentHeight = kMaxRows * kRowHeight + 8;

    ~ClassChgWnd() override;

    void setup();
    void reset(GameWindow* window, Player* player);
    // Beside the status window; the point is where the player clicked.
    void open(UnitData& person, const Point& clickPoint);
    using FadeWnd::open;
    void buildList();

    int32_t onPress(bool left, int32_t x, int32_t y) override;
    int32_t onRelease(int32_t x, int32_t y) override;
    int32_t onHover(int32_t x, int32_t y) override;
    int32_t onLeave() override;
    void act() override;

    // Row r's class button and requirement line, in content coordinates.
    static Rect buttonRect(int32_t row);
    static Rect requirementRect(int32_t row);
    // The person whose class changes, found again after records were destroyed; none when gone.
    UnitData* shownPerson();

    std::string personId;
    int32_t pressedButton = kNoneValue;
    int32_t hoverRow = kNoneValue;
    int32_t rowCount = 0;
    std::array<std::string, kMaxRows> classKeys{};
    std::array<Rect, kMaxRows> rowRects{};
    std::array<int32_t, kMaxRows> prices{};
    std::array<int32_t, kMaxRows> levels{};
    std::array<bool, kMaxRows> rowEnabled{};
    Rect headerRect;

  protected:
    virtual void playSoundNamed(std::string_view name);
    virtual void showHelp(std::string_view text);

  private:
    // The first row whose button holds the screen point; enabled rows only when asked.
    int32_t rowAt(int32_t x, int32_t y, bool enabledOnly) const;
    void drawRowEdge(int32_t row, uint32_t edge);

    UnitData* person_ = nullptr;
    GameData* shownData_ = nullptr;
    uint64_t generation_ = 0;
};

extern ClassChgWnd classChgWnd;
