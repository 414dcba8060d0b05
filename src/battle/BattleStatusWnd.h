#pragma once
// The read-only inspector of one battle unit: while a battle is paused, the unit under the pointer
// slides in at the screen's top-right corner with its picture, face, names, parameters, skill icons,
// resistances and remaining heal capacity.
#include "engine/ui/FadeWnd.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class Unit;

// What the window writes for a unit, composed apart from the drawing.
struct BattleStatusTexts {
    static constexpr int32_t kStatRows = 13;

    std::string name;
    // "  (" + race + suffix + ")", or empty.
    std::string race;
    std::string levelClass;
    std::string sex;
    uint32_t sexColour = 0;
    std::string exp;
    std::array<std::string, kStatRows> values;
    uint32_t moraleColour = 0;
    std::string heal;
};

// One resistance line and where it goes.
struct BattleStatusResistance {
    std::string text;
    uint32_t colour = 0;
    Rect rect;
};

class BattleStatusWnd : public FadeWnd {
  public:
    static constexpr int32_t kWidth = 380;
    static constexpr int32_t kHeight = 420;
    // Above this many battle skills the icon cells are 20 high on 22-pixel rows.
    static constexpr size_t kTallIconLimit = 28;
    // From this many shown resistances on, the small font and the narrow columns.
    static constexpr size_t kSmallResistanceCount = 9;

    // An item of the unit's side's power in the current battle.
    using PowerText = std::function<std::string(std::string_view item)>;

    void setup();
    // Every battle: attached, closed, no unit, the content cleared.
    void reset(GameWindow* window, Player* player);
    // Nothing when the unit is already shown; otherwise slides in afresh with it.
    void showUnit(Unit* unit);
    int32_t close(bool animate) override;
    void drawStatus();

    const Unit* shownUnit() const { return shown_; }

    static const char* const kStatLabels[BattleStatusTexts::kStatRows];
    static BattleStatusTexts composeTexts(const Unit& unit, const PowerText& power);
    // Levels outside 0..10 read as the nearest end.
    static const char* resistanceText(int32_t level);
    static uint32_t resistanceColour(int32_t level);
    // The lines of every entry whose level is not 5, in key order; small tells the 12-pixel font.
    static std::vector<BattleStatusResistance> resistanceLines(const Unit& unit, bool& small);
    // The cells of count icons; tall lists get the short cells.
    static std::vector<Rect> iconCells(size_t count, bool shortCells);

  protected:
    virtual void playSoundNamed(std::string_view name);

  private:
    static PowerText powerOf(const Unit& unit);
    void drawPictures(const Unit& unit, const PowerText& power);
    void drawTexts(const BattleStatusTexts& texts);
    void drawIcons(const Unit& unit);
    void drawResistances(const Unit& unit);

    Unit* shown_ = nullptr;
};

extern BattleStatusWnd battleStatusWnd;
