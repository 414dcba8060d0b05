#pragma once
// The brigade window: the mercenary brigades offering a contract for the next battle, rolled when
// the world map is entered after a battle. A click contracts a brigade for its fee; the next
// battle deploys it and its end erases the contract.
#include "engine/ui/FadeWnd.h"
#include "scriptlang/NoneValue.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class GameData;

class BrigadeWnd : public FadeWnd {
  public:
    static constexpr int32_t kMaxEntries = 50;
    static constexpr int32_t kRowHeight = 120;
    static constexpr int32_t kWidth = 400;

    ~BrigadeWnd() override;

    void setup();
    // Every world-map stage start: attached, then the offer is rolled when one is due.
    void reset(GameWindow* window, Player* player);
    // The offer of "brigade_entry", "brigade_con" and "brigade_check", rolled with rand15.
    static void rollOffer(GameData& data);
    // The offered tags sorted bytewise; the contracted indices into that list.
    static std::vector<std::string> entryList(GameData& data);
    static std::set<int32_t> employedSet(GameData& data);

    void open(const Point& clickPoint);
    using FadeWnd::open;
    // With redraw it does nothing unless the window is open, and presents at the end.
    void buildList(bool redraw);

    int32_t onPress(bool left, int32_t x, int32_t y) override;
    int32_t onRelease(int32_t x, int32_t y) override;
    int32_t onHover(int32_t x, int32_t y) override;
    int32_t onLeave() override;
};

extern BrigadeWnd brigadeWnd;
