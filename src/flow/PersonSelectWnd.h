#pragma once
// The list of persons a player may play alone in a new game: the masters and talents of one power,
// beside that power's window, or the roaming persons of the world for the neutral power. A click on
// a person's picture asks whether to play that person.
#include "engine/ui/FadeWnd.h"
#include "scriptlang/NoneValue.h"

#include <cstdint>
#include <string_view>
#include <vector>

class PowerData;
class PowerSelectWnd;
class UnitData;

struct PersonRow {
    UnitData* person = nullptr;
    Rect cell;
    bool choosable = false;
};

class PersonSelectWnd : public FadeWnd {
  public:
    static constexpr int32_t kWidth = 260;
    static constexpr int32_t kVisibleHeight = 360;
    static constexpr int32_t kTitleHeight = 30;
    static constexpr int32_t kRowHeight = 40;
    static constexpr int32_t kMaxRows = 200;
    // The hovered row while the pointer rests off the rows and the general help text is shown.
    static constexpr int32_t kHelpShown = 1000;

    void setup();
    // At the start of the selection stage.
    void reset(GameWindow* window, Player* player);
    void open(PowerData& power);
    void buildList();
    // The persons that get a row, in row order, at most kMaxRows.
    static std::vector<UnitData*> listPersons(PowerData& power);
    // The talent rule: no person of this list may be chosen.
    static bool listForbidden(const PowerData& power);
    // What the "person_select" answer reads: the person of the last released row.
    UnitData* chosenPerson() const { return chosen; }

    int32_t close(bool animate) override;
    int32_t onPress(bool left, int32_t x, int32_t y) override;
    int32_t onRelease(int32_t x, int32_t y) override;
    int32_t onHover(int32_t x, int32_t y) override;
    int32_t onLeave() override;

    PowerSelectWnd* powerWindow = nullptr;
    PowerData* listedPower = nullptr;
    UnitData* chosen = nullptr;
    std::vector<PersonRow> rows;
    int32_t rowCount = 0;
    int32_t pressedRow = kNoneValue;
    int32_t hoveredRow = kNoneValue;
    bool forbidden = false;
    // The list title's place in the window picture.
    Rect titleRect;

  protected:
    // The outside effects of the handlers, one place each.
    virtual void playSoundNamed(std::string_view name);
    virtual void showHelp(std::string_view text);

  private:
    int32_t rowAt(int32_t x, int32_t y) const;
    // A master may be chosen only beside a power that may be.
    bool masterBlocked(const UnitData& person) const;
    void drawRowEdge(int32_t row, uint32_t edge);
    void drawRow(int32_t k);
    void closeHoverWindows();
};
