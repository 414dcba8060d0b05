#pragma once
// The unit status window: one person whole, with the effects of passive skills, the skill icons
// and the attributes, and the buttons 雇用, 解雇, 転職 and 訓練. The temporary status window shows
// the same picture for a hovered unit, without buttons, and lets the mouse pass through.
#include "engine/ui/FadeWnd.h"
#include "scriptlang/NoneValue.h"

#include <cstdint>
#include <optional>
#include <string>

class GameData;
class UnitData;

class StatusWnd : public FadeWnd {
  public:
    static constexpr int32_t kMaxSkillIcons = 100;
    static constexpr int32_t kWidth = 380;
    static constexpr int32_t kHeight = 420;

    ~StatusWnd() override;

    void setup();
    // Every stage start: attached, no person, nothing pressed or hovered.
    void reset(GameWindow* window, Player* player);
    void open(UnitData& person);
    using FadeWnd::open;
    // With redraw it does nothing unless the window is open, and presents at the end.
    void drawStats(bool redraw);
    void drawSkills();
    // Training from the 訓練 button.
    void trainUnit(int32_t levels);
    // The "dispose" question answered 決定: the person it named is destroyed, a leader with its
    // members.
    void dismissPerson();
    // Only "extract_vassal" asks for it and nothing gives its price: it changes nothing.
    void promoteToDirectVassal();
    // The person shown, found again after records were destroyed; none when gone or none shown.
    UnitData* shownPerson();

    int32_t close(bool animate) override;
    int32_t onPress(bool left, int32_t x, int32_t y) override;
    int32_t onRelease(int32_t x, int32_t y) override;
    int32_t onHover(int32_t x, int32_t y) override;
    int32_t onLeave() override;

    // The id of the person shown, empty when none: the record is found again by it.
    std::string personId;
};

class TempStatusWnd : public StatusWnd {
  public:
    // Shows a person with the top-left corner at (x, y); no alpha keeps the configured skin alpha.
    // The person may be a temporary record that dies right after the call.
    void showPerson(std::optional<int32_t> skinAlpha, int32_t x, int32_t y, const UnitData& person);

    int32_t close(bool animate) override;
    int32_t onHover(int32_t x, int32_t y) override;
    bool acceptsMouse() const override { return false; }
};

extern StatusWnd statusWnd;
extern TempStatusWnd tempStatusWnd;
