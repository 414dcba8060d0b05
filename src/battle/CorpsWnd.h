#pragma once
// The strip of picture buttons at the screen's bottom-left through which the player picks troops
// in a battle it commands: select all, the front line, the rear line, then one button per own troop
// (or per unit of the player's own troop in unit mode). Its first button also switches the minimap,
// the life-level window and the pinning of the all-units life window, through the panel links
// that BattleWindowLinks points at them.
#include "engine/ui/FrameWnd.h"
#include "scriptlang/NoneValue.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class Troop;
class Unit;

// What the strip asks of the neighbouring battle panels. An empty link does nothing and a query
// answers false.
struct CorpsPanelLinks {
    std::function<bool()> miniMapOpen;
    // The minimap together with the life-level window.
    std::function<void()> showMiniMap;
    std::function<void()> closeMiniMap;
    std::function<bool()> lifeWindowOpen;
    std::function<bool()> lifeWindowPinned;
    std::function<void(bool)> setLifeWindowPinned;
    std::function<void()> showLifeWindow;
    std::function<void()> closeLifeWindow;
    std::function<void()> updateLifeBars;
    std::function<void()> refreshTroopWnd;
};

class CorpsWnd : public FrameWnd {
  public:
    static constexpr int32_t kTableSize = 50;
    static constexpr int32_t kMaxButtons = 27;
    static constexpr int32_t kFixedButtons = 3;
    static constexpr int32_t kPitch = 36;
    static constexpr int32_t kHeight = 40;
    // Wide enough for every button, so that those past the screen's edge are drawn as well.
    static constexpr int32_t kContentWidth = kPitch * kMaxButtons - 32;

    // Press kinds: what the release finishes.
    enum PressKind : int32_t {
        kNoPress = 0,
        kAllLeft = 1,
        kAllRight = 2,
        kFrontLine = 3,
        kRearLine = 4,
    };

    void setup();
    void reset(GameWindow* window, Player* player);
    // Chooses the mode, fills the button tables, sizes the strip and draws its buttons.
    void buildList();
    // Opens at the bottom-left corner, or comes to the front when open.
    void show();
    // The selection frames and the crosses of the wiped out; old frames are painted over.
    void drawRows(bool present);

    int32_t onPress(bool left, int32_t x, int32_t y) override;
    int32_t onRelease(int32_t x, int32_t y) override;
    int32_t onHover(int32_t x, int32_t y) override;
    int32_t onLeave() override;

    // Shared with the group window: on a dungeon floor, and in single-person play when the player
    // does not command this side, the player's single units are commanded instead of troops.
    static bool commandsTroops(const Player& player);
    // The controller's troops led by a player-controlled unit and not placed with the map.
    static std::vector<Troop*> ownTroops(const Player& player);
    static Rect buttonRectOf(int32_t index);
    static const char* helpText(int32_t index);

    // The button under a content point, or kNoneValue.
    int32_t buttonAt(const Point& content) const;

    std::array<Rect, kTableSize> buttonRects{};
    std::array<Troop*, kTableSize> buttonTroops{};
    std::array<Unit*, kTableSize> buttonUnits{};
    uint8_t troopMode = 1;
    int32_t buttonCount = kFixedButtons;
    int32_t pressedButton = kNoneValue;
    int32_t hoveredButton = kNoneValue;
    int32_t pressKind = kNoPress;
    uint32_t penColour = 0xFF0000;
    CorpsPanelLinks links;

  private:
    void drawFixedButton(int32_t index, uint32_t edge);
    void drawPicture(int32_t index, const Unit* unit);
    void drawDoubleFrame(int32_t index, uint32_t colour);
    void drawCross(int32_t index);
    int32_t buttonOfTroop(const Troop* troop) const;
    int32_t buttonOfUnit(const Unit* unit) const;
    int32_t pressLine(int32_t index);
    int32_t pressTroop(bool left, int32_t index);
    int32_t pressUnit(bool left, int32_t index);
    void dropHover();
    bool lifePinned() const;
};

extern CorpsWnd corpsWnd;
