#pragma once
// The troop of the played person in single-person play: the person and its first seven members
// side by side with picture, level, an acted mark and the front/back toggle. A left click shows a
// unit's status, a right drag moves a member to another place in the troop order.
#include "engine/ui/FadeWnd.h"
#include "engine/ui/FrontView.h"
#include "scriptlang/NoneValue.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class GameData;
class Player;
class UnitData;

class HeroMemberWnd : public FadeWnd {
  public:
    static constexpr int32_t kSlots = 8;
    static constexpr int32_t kClientWidth = 464;
    static constexpr int32_t kContentHeight = 80;
    static constexpr int32_t kHeaderHeight = 30;
    // The hovered slot while the mouse is over the window but on no slot.
    static constexpr int32_t kWindowHovered = 1000;

    ~HeroMemberWnd() override;

    void setup();
    // Every world stage start: attached, nothing selected, hovered or dragged.
    void reset(GameWindow* window, Player* player);
    // Centred on the screen, growing out of the point.
    void open(const Point& clickPoint);
    using FadeWnd::open;
    // With present it does nothing unless the window is open, and presents at the end.
    void draw(bool present);

    // Content rectangles of slot i: the whole slot, its picture part, its level label, F and B.
    static Rect slotRect(int32_t slot);
    static Rect pictureRect(int32_t slot);
    static Rect levelRect(int32_t slot);
    static Rect frontRect(int32_t slot);
    static Rect backRect(int32_t slot);
    // The member order after member d (slot 1..7) was dropped on slot t.
    static void dropMember(std::vector<std::string>& members, int32_t dragged, int32_t target);

    int32_t close(bool animate) override;
    int32_t onPress(bool left, int32_t x, int32_t y) override;
    int32_t onRelease(int32_t x, int32_t y) override;
    int32_t onHover(int32_t x, int32_t y) override;
    int32_t onLeave() override;
    void act() override;

    std::array<UnitData*, kSlots> slotPersons{};
    std::array<std::string, kSlots> slotIds{};
    int32_t draggedSlot = kNoneValue;
    int32_t dropSlot = kNoneValue;
    int32_t selectedSlot = kNoneValue;
    bool selectionHeld = false;
    int32_t hoveredSlot = kNoneValue;
    FrontView dragView;
    Rect titleBand;
    Rect titleText;

  protected:
    virtual void playSoundNamed(std::string_view name);
    virtual void showHelp(std::string_view text);
    virtual void showStatus(UnitData& unit);
    virtual void closeStatus();
    // The unit the open status window shows; none when closed.
    virtual UnitData* statusPerson();
    virtual void showTempStatus(const UnitData& unit);
    // The temporary status, detail and picture windows.
    virtual void closeHoverWindows();

  private:
    // After records were destroyed the slots are built again and a drag ends.
    void syncRecords();
    uint64_t seenGeneration = 0;
    int32_t filledPictureAt(const Point& p) const;
    int32_t slotAt(const Point& p) const;
    void drawToggles(int32_t slot, bool front);
    void drawSlot(int32_t slot);
    void removeDragPicture();
    void hideFlashMark();
};

extern HeroMemberWnd heroMemberWnd;
