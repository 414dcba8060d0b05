#pragma once
// The hiring window: the units and classes of the "mercenary" list with their pictures and
// prices. A left click hires one person, a right click hires on into one troop while the money
// and the troop last. Hired persons join the employer's troop, a fitting troop, or head a new one.
#include "engine/ui/FadeWnd.h"
#include "scriptlang/NoneValue.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class BoxButtons;
class GameData;
class Player;
class UnitData;

class MercenaryWnd : public FadeWnd {
  public:
    static constexpr int32_t kMaxEntries = 50;
    static constexpr int32_t kRowHeight = 80;
    static constexpr int32_t kWidth = 280;
    static constexpr int32_t kVisibleHeight = 320;
    static constexpr int32_t kHeaderHeight = 40;
    static constexpr int32_t kTitleHeight = 32;
    // Every entry the table holds fits the content picture.
    static constexpr int32_t kContentHeight = kMaxEntries * kRowHeight + 8;
    // The hovered index while the mouse is over the window but on no entry.
    static constexpr int32_t kWindowHovered = 1000;

    struct Entry {
        std::string tag;
        Rect box;
        int32_t price = 0;
        bool affordable = false;
    };

    ~MercenaryWnd() override;

    void setup();
    void reset(GameWindow* window, Player* player);
    // Beside the formation window (opened with it when closed); the employer may be none.
    void open(UnitData* employer, const Point& clickPoint);
    using FadeWnd::open;
    // With redraw it does nothing unless the window is open, and presents at the end.
    void buildList(bool redraw);

    int32_t close(bool animate) override;
    int32_t onPress(bool left, int32_t x, int32_t y) override;
    int32_t onRelease(int32_t x, int32_t y) override;
    int32_t onHover(int32_t x, int32_t y) override;
    int32_t onLeave() override;

    // Entry i's picture box, its hit rectangle, in content coordinates.
    static Rect pictureBox(int32_t index);
    // A tag that names neither a unit nor a class would make an empty person: it is never hired.
    static bool isHireable(const GameData& data, std::string_view tag);
    // The employer, found again by its id once records were destroyed; none when gone.
    UnitData* employer();

    std::array<Entry, kMaxEntries> entries{};
    int32_t entryCount = 0;
    int32_t pressed = kNoneValue;
    int32_t hovered = kNoneValue;
    bool pressedLeft = false;
    // Empty without an employer.
    std::string employerId;

  protected:
    virtual void playSoundNamed(std::string_view name);
    virtual void showHelp(std::string_view text);

  private:
    BoxButtons boxes();
    void drawEntry(int32_t index, int64_t money);
    // Hires from entry i, one person or (without left) a batch into one troop; the persons paid for.
    int32_t hire(int32_t index, bool left);
    void closeTempStatus();

    UnitData* employer_ = nullptr;
    uint64_t employerGeneration_ = 0;
};

// The second instance is built and reset but never laid out nor opened.
extern MercenaryWnd mercenaryWnd, spotMercenaryWnd;
