#pragma once
// The dungeon window: one button per floor the player may enter, from the first floor to one
// below the deepest cleared so far, within the dungeon's "max". A click asks whether to explore
// the floor; the "dungeon" answer enters it by the tag and floor index kept here.
#include "engine/ui/FadeWnd.h"
#include "scriptlang/NoneValue.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class BoxButtons;
class GameData;
class Player;

class DungeonWnd : public FadeWnd {
  public:
    static constexpr int32_t kWidth = 300;
    static constexpr int32_t kVisibleHeight = 400;
    static constexpr int32_t kHeaderHeight = 32;
    static constexpr int32_t kRowHeight = 32;
    static constexpr int32_t kMaxFloors = 200;
    // The surface holds every row of the deepest list, so that no floor is ever cut off.
    static constexpr int32_t kContentHeight = (kMaxFloors + 1) * kRowHeight;
    // The notice of an exploration with no played person to make the party of.
    static constexpr std::string_view kNoExplorerText = "探索する人物がいません";

    ~DungeonWnd() override;

    void setup();
    // Every stage start: attached, nothing pressed or hovered, no floors.
    void reset(GameWindow* window, Player* player);
    // Centred on the screen, growing out of the spot; an open window starts again.
    void open(std::string_view spotName, std::string_view tag);
    using FadeWnd::open;
    // The buttons of the floors the dungeon offers now, and its name in the title band.
    void buildFloorList();

    // Floors 1 .. cleared + 1, at most "max" and kMaxFloors; none when that is below 1.
    static int32_t floorCount(int64_t cleared, int64_t max);
    static int32_t floorCount(GameData& data, std::string_view tag);
    // Floor k's button (k from 1), in content coordinates.
    static Rect buttonRect(int32_t floor);
    static std::string buttonCaption(int32_t floor);
    // The question for a floor index (from 0).
    static std::string question(std::string_view dungeonName, int32_t floorIndex);

    int32_t onPress(bool left, int32_t x, int32_t y) override;
    int32_t onRelease(int32_t x, int32_t y) override;
    int32_t onHover(int32_t x, int32_t y) override;
    int32_t onLeave() override;

    // Button indices from 0, or none.
    int32_t pressed = kNoneValue;
    int32_t hovered = kNoneValue;
    // The dungeon shown, and the floor index (from 0) of the last question: what the answer enters.
    std::string dungeonTag;
    int32_t floorIndex = 0;
    int32_t floors = 0;
    std::array<Rect, kMaxFloors> buttons{};

  protected:
    virtual void playSoundNamed(std::string_view name);

  private:
    // The floor buttons press as boxes.
    BoxButtons boxes();
    // No button hovered, its flash gone.
    void clearHover();
};

extern DungeonWnd dungeonWnd;
