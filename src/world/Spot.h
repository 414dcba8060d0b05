#pragma once
// The world-map objects of spots: the graph node shared with the route segments, and the spot
// sprite with its name plate, flag, ring, war fire and zone glow.
#include "base/ImageUV.h"
#include "engine/Picture.h"
#include "engine/ui/NoDeletedObject.h"
#include "engine/ui/S_Chara.h"
#include "world/SpotBloom.h"
#include "world/SpotFire.h"
#include "world/SpotFlag.h"
#include "world/SpotLabel.h"
#include "world/SpotMark.h"

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class SpotData;

// A node of the world-map graph. A spot's neighbours are the shown route segments that end at it,
// in the order they were shown; a segment's are its two end nodes.
class SpotElm : public S_Chara {
  public:
    SpotElm(GameWindow* owner, int32_t x, int32_t y, int32_t width, int32_t height, std::string name);

    virtual void showOnMap() = 0;
    virtual void removeFromMap() = 0;
    bool isShown() const { return shown; }
    void clearShown() { shown = false; }
    // After a stage end cleared the frame loop, view lists and grid: a shown object is put back on
    // screen; rings and fires now count as hidden.
    virtual void restoreOnMap() = 0;
    // Escape routes carry no search over the map.
    virtual bool isEscape() const { return false; }

    std::vector<SpotElm*> neighbours;
    std::string name;
    bool shown = false;
};

class Spot : public SpotElm, public NoDeletedObject {
  public:
    static constexpr int32_t kSide = 32;

    // (x, y) is the centre; the picture is looked up in the atlases by name; record may be null.
    Spot(GameWindow* owner, int32_t x, int32_t y, std::string_view pictureName, SpotData* record);
    ~Spot() override;
    Spot(const Spot&) = delete;
    Spot& operator=(const Spot&) = delete;

    CharaImage getImage() const override { return {&picture, nullptr}; }
    // Under the sprites of the grid, over the route segments.
    int32_t drawPass() const override { return -1; }

    void showOnMap() override;
    void removeFromMap() override;
    void restoreOnMap() override;
    // Empty without a record.
    std::string displayName() const;
    void setPicture(std::string_view pictureName);
    // Only a shown spot is marked.
    void showMark(int32_t kind);
    // A shown spot's glow takes the colour (0xRRGGBB) and comes on screen.
    void setZoneColor(uint32_t colour);
    int32_t centreX() const;
    int32_t centreY() const;
    // False for the shared placeholder that stands for a spot the map does not show: its record is
    // empty.
    bool isOnMap() const;

    SpotData* record = nullptr;
    ImageUV picture;
    SpotLabel label;
    SpotFlag flag;
    SpotMark mark;
    SpotFire fire;
    SpotBloom bloom;

  private:
    Spot(GameWindow* owner, const Rect& box, std::string_view pictureName, SpotData* record);

    bool onScreen_ = false;
};

// Spot objects in name order, so that walks over a result repeat.
struct SpotNameLess {
    bool operator()(const Spot* a, const Spot* b) const { return a->name < b->name; }
};
using SpotSet = std::set<Spot*, SpotNameLess>;

// Gives the game data the calls it makes into spot objects; the game's start-up calls it
// (GameManager's constructor), and so does every program that asks records after their map
// objects without a manager.
void installMapObjectHooks();
