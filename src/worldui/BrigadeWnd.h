#pragma once
// The brigade window: the mercenary brigades offering a contract for the next battle, rolled when
// the world map is entered after a battle. A click contracts a brigade for its fee; the next
// battle deploys it and its end erases the contract.
#include "engine/MemoryDC.h"
#include "engine/ui/FadeWnd.h"
#include "scriptlang/NoneValue.h"

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class BoxButtons;
class GameData;
class Player;

class BrigadeWnd : public FadeWnd {
  public:
    static constexpr int32_t kMaxEntries = 50;
    static constexpr int32_t kRowHeight = 120;
    static constexpr int32_t kWidth = 400;
    static constexpr int32_t kVisibleHeight = 460;
    static constexpr int32_t kHeaderHeight = 40;
    static constexpr int32_t kTitleHeight = 32;
    // Every box the table holds fits the content picture.
    static constexpr int32_t kContentHeight = kMaxEntries * kRowHeight + 8;

    struct Brigade {
        std::string tag;
        Rect box;
        int32_t fee = 0;
        bool contractible = false;
    };

    ~BrigadeWnd() override;

    void setup();
    // Every world-map stage start: attached, then the offer is rolled when one is due.
    void reset(GameWindow* window, Player* player);
    // The offer of "brigade_entry", "brigade_con" and "brigade_check", rolled with rand15.
    static void rollOffer(GameData& data);
    // The offered tags sorted bytewise; the contracted indices into that list.
    static std::vector<std::string> entryList(GameData& data);
    static std::set<int32_t> employedSet(GameData& data);
    // How many brigades a roll offers: min + trunc(r / 32768 × (max − min)), in 64 bits.
    static int64_t offerCount(int32_t min, int32_t max, int32_t r);
    // The member text of a brigade: each member kind's name and count, in tag order.
    static std::string memberText(GameData& data, std::string_view tag);
    // Brigade i's box, in content coordinates.
    static Rect boxRect(int32_t index);

    void open(const Point& clickPoint);
    using FadeWnd::open;
    // With redraw it does nothing unless the window is open, and presents at the end.
    void buildList(bool redraw);

    int32_t onPress(bool left, int32_t x, int32_t y) override;
    int32_t onRelease(int32_t x, int32_t y) override;
    int32_t onHover(int32_t x, int32_t y) override;
    int32_t onLeave() override;

    std::array<Brigade, kMaxEntries> brigades{};
    int32_t listed = 0;
    int32_t pressed = kNoneValue;
    int32_t hovered = kNoneValue;
    // The box background; empty when the picture could not be read.
    MemoryDC boxPicture;

  protected:
    virtual void playSoundNamed(std::string_view name);

  private:
    BoxButtons boxes();
    void drawBrigade(int32_t index, bool contracted, int64_t money);
};

extern BrigadeWnd brigadeWnd;
