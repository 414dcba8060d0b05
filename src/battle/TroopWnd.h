#pragma once
// The window through which the player orders the selected troops: the order modes, the army and
// troop formations, stop, the skill modes and the grid of the selection's skills, where a skill is
// chosen or blocked. It sits above the corps strip while anything is selected.
#include "engine/ui/FrameWnd.h"
#include "scriptlang/NoneValue.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

class SkillData;
class Unit;

class TroopWnd : public FrameWnd {
  public:
    static constexpr int32_t kWidth = 324;
    static constexpr int32_t kHeaderHeight = 56;
    static constexpr int32_t kVisibleHeight = 160;
    // Tall enough for every icon cell when all are limited-use (four a row): relayouts never grow
    // the surfaces made at set-up.
    static constexpr int32_t kContentSurfaceHeight = 1760;
    static constexpr int32_t kMaxButtons = 200;
    static constexpr int32_t kHeaderButtons = 14;
    static constexpr int32_t kMaxIcons = kMaxButtons - kHeaderButtons;
    static constexpr int32_t kIconMargin = 12;

    enum Button : int32_t {
        kClear = 0,
        kRetreat = 1,
        kAuto = 2,
        kManual = 3,
        kFixed = 4,
        kArmyLine = 5,
        kArmyDense = 6,
        kStop = 7,
        kSquare = 8,
        kLine = 9,
        kStandard = 10,
        kShoot = 11,
        kSword = 12,
        kForbid = 13,
    };

    // What the window needs of the corps strip, which is built apart from it.
    struct Links {
        // The strip is open or hidden: the player commands this battle.
        bool (*commandsBattle)() = nullptr;
        // The strip's screen top, where this window's bottom edge goes.
        int32_t (*stripTop)() = nullptr;
        // After the selection was cleared: the strip's rows, this window and the life bars redrawn.
        void (*selectionChanged)() = nullptr;
    };
    static Links links;

    void setup();
    void reset(GameWindow* window, Player* player);
    void refresh();
    void draw(bool onlyIfOpen);

    int32_t onPress(bool left, int32_t x, int32_t y) override;
    int32_t onRelease(int32_t x, int32_t y) override;
    int32_t onHover(int32_t x, int32_t y) override;
    int32_t onLeave() override;

    // The selection's skills in grid order: limited-use first, then those acting on all, then by
    // kind, then those without a magic cost; equal ones keep their first-seen order.
    static void sortSkills(std::vector<const SkillData*>& skills);
    // The icon cells from the content's top-left margin, in skill order, at most kMaxIcons; the
    // content height the cells need is returned through the second argument.
    static std::vector<Rect> layoutIcons(std::span<const SkillData* const> skills, int32_t& contentHeight);
    static Rect headerButtonRect(const Rect& client, int32_t button);
    static const char* buttonLabel(int32_t button);
    static const char* helpText(int32_t button);
    // The mode skill of buttons 10 to 13.
    static const SkillData* modeSkill(int32_t button);

    // Entries below kHeaderButtons in window coordinates, the others in content coordinates.
    int32_t buttonAt(int32_t x, int32_t y) const;

    int32_t pressedButton = kNoneValue;
    int32_t hoveredButton = kNoneValue;
    bool retreatArmed = false;
    int32_t buttonCount = 0;
    std::array<Rect, kMaxButtons> buttonRects{};
    std::array<const SkillData*, kMaxButtons> buttonSkills{};

  private:
    // The living members of the selected troops, in selection and member order.
    std::vector<Unit*> selectedLivingUnits() const;
    void drawHeaderButton(int32_t button, bool pressed);
    // The frame colour of a header button: yellow, yellow-green or green when marked, else none.
    void reframe(int32_t button, uint32_t colour);
    void drawButtonAt(int32_t button, bool pressed);
    int32_t pressModeSkillOrIcon(bool left, int32_t button);
    void dropHelp();
    bool battleRunning() const;
};

extern TroopWnd troopWnd;
