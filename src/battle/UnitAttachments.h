#pragma once
// The member sprites a battle unit owns and shows or hides as its state changes. Each keeps a
// pointer to its unit; the unit creates them with itself and deletes them with itself, so none of
// them is ever deleted by the grid or the actor list.
#include "base/ImageUV.h"
#include "engine/ui/Chara.h"
#include "engine/ui/NoDeletedObject.h"
#include "engine/ui/S_Chara.h"

#include <array>
#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <vector>

class GameWindow;
class Troop;
class Unit;

// The coloured circle under the unit.
class CircleMark : public S_Chara, public NoDeletedObject {
  public:
    static constexpr int32_t kColourCount = 8;

    CircleMark() : S_Chara(nullptr, 0, 0, 0, 0) {}

    using Chara::setColour;

    void init(GameWindow* window, Unit* owner);
    // 0..7; callers check the range.
    void setColour(int32_t index);
    // Steps the blink counter; odd counts show the highlight colour of indices 0, 1, 2 and 5.
    void blink(int32_t delta);

    CharaImage getImage() const override { return {&picture, nullptr}; }
    // Just below the unit.
    int32_t depthKey() const override;

    Unit* unit = nullptr;
    ImageUV picture;
    int32_t colourIndex = 0;
    int32_t blinkCounter = 0;
};

// The unit's life in 5 % steps, in the colours of its side.
class LifeBar : public S_Chara, public NoDeletedObject {
  public:
    static constexpr int32_t kFullStep = 20;

    LifeBar() : S_Chara(nullptr, 0, 0, 0, 0) {}

    void init(GameWindow* window, Unit* owner);

    CharaImage getImage() const override;
    int32_t drawPass() const override { return 3; }

    // The bar pictures are kept for the run; a test that loads another atlas forgets them.
    static void forgetPictures();

    Unit* unit = nullptr;
    int32_t fillStep = kFullStep;
    // 0 the attackers' colours, 1 the defenders', 2 a static object's.
    int32_t pictureSet = 0;
};

// "hl_ply", "hl_gene" or "hl_cap" just above the unit.
class HeadLabel : public S_Chara, public NoDeletedObject {
  public:
    HeadLabel() : S_Chara(nullptr, 0, 0, 0, 0) {}

    // Takes the picture and its size and rides on the unit, centred above it.
    void show(const std::string& pictureName, Unit* owner);

    CharaImage getImage() const override { return {&picture, nullptr}; }
    int32_t drawPass() const override { return 3; }

    Unit* unit = nullptr;
    ImageUV picture;
};

// One of the unit's eight flashes of hits and skills.
class UnitFlash : public Chara, public NoDeletedObject {
  public:
    static constexpr int32_t kMaxPictures = 20;
    static constexpr int32_t kFramesPerPicture = 6;

    UnitFlash() : Chara(nullptr, 0, 0, 0, 0) {}

    void init(Unit* owner);
    // Restarts the flash with count pictures, each shown for 6 frames; without pictures it only
    // stops.
    void show(int32_t level, const ImageUV* pictures, int32_t count);

    void act() override;
    CharaImage getImage() const override;
    int32_t drawPass() const override { return 2; }

    Unit* unit = nullptr;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    uint8_t shown = 0;
    int32_t counter = 0;
    int32_t length = 0;
    int32_t pictureCount = 0;
    std::array<ImageUV, kMaxPictures> pictures{};
};

// The icon of the lowest ailment present, rising and fading in a 41-frame cycle.
class SickFlash : public Chara, public NoDeletedObject {
  public:
    // Icon kinds, in order of precedence.
    enum Kind { kStone, kParalysis, kConfusion, kSilence, kIllusion, kPoison, kFear, kKindCount };
    static constexpr int32_t kCycleFrames = 41;

    SickFlash();

    void init(Unit* owner) { unit = owner; }
    // Kinds outside 0..6 are ignored.
    void addAilment(int32_t kind);
    void removeAilment(int32_t kind);
    bool isShown() const;

    void act() override;
    CharaImage getImage() const override { return {&picture, nullptr}; }
    int32_t drawPass() const override { return 3; }

    Unit* unit = nullptr;
    std::set<int32_t> kinds;
    // The none value while hidden.
    int32_t counter;
    ImageUV picture;

  private:
    // Shows the lowest kind present.
    void showLowest();
};

// The retreat messages over a retreating unit, one every 65 frames after a random wait.
class RetreatVoice : public Chara, public NoDeletedObject {
  public:
    static constexpr int32_t kShowFrames = 64;

    RetreatVoice() : Chara(nullptr, 0, 0, 0, 0) {}

    void init(Unit* owner);
    // Waits 1..64 frames before the first message; acts only.
    void start();
    void hide();

    void act() override;
    CharaImage getImage() const override { return {&picture, nullptr}; }
    int32_t drawPass() const override { return 3; }

    Unit* unit = nullptr;
    int32_t counter = 0;
    ImageUV picture;
};

// The body of a dead unit: it tips over its bottom edge for 37 frames, then lies on the field.
class Corpse : public Chara, public NoDeletedObject {
  public:
    static constexpr int32_t kFallEnd = 180;

    Corpse() : Chara(nullptr, 0, 0, 0, 0) {}

    // The picture is one of the unit's, chosen by the unit.
    void show(Unit* owner, const ImageUV& unitPicture);

    void act() override;
    int32_t buildQuad(std::span<QuadVertex, 6> out) override;
    int32_t depthKey() const override { return pivotDepth; }
    int32_t drawPass() const override { return falling ? 0 : -1; }

    Unit* unit = nullptr;
    std::array<QuadVertex, 6> quad{};
    ImageUV corners;
    int32_t pivotDepth = 0;
    uint8_t mirror = 0;
    double tilt = 0.0;
    int32_t progress = 0;
    // Raised the game state's falling-body counter while it falls.
    uint8_t counted = 0;
    bool falling = false;

  private:
    // The body's corners turned for the current progress.
    void turnQuad();
};

// The mark at the end of the unit's ordered route, turned to the heading of the order.
class DestinationMark : public S_Chara, public NoDeletedObject {
  public:
    static constexpr int32_t kSize = 20;

    DestinationMark() : S_Chara(nullptr, 0, 0, 0, 0) {}

    void init(GameWindow* window, Unit* owner);
    void showAt(int32_t x, int32_t y);

    int32_t buildQuad(std::span<QuadVertex, 6> out) override;
    CharaImage getImage() const override;
    int32_t depthKey() const override { return markDepth; }

    Unit* unit = nullptr;
    // 1 "o_dest2N", 0 "o_dest1N".
    uint8_t pictureStyle = 1;
    double heading = 0.0;
    int32_t markDepth = 0;
};

// The unit on the minimap; the minimap places it.
class Dot : public S_Chara, public NoDeletedObject {
  public:
    Dot() : S_Chara(nullptr, 0, 0, 2, 2) {}

    void init(GameWindow* window, Unit* owner);
    // None for the view marker.
    virtual Unit* ownerUnit() const { return unit; }

    Unit* unit = nullptr;
};

// In the selection group or in a selected troop of the player who commands the unit.
bool inPlayerSelection(const Unit& unit);
// The heading of the commanding player's last move order and its formation mode (0 every troop to
// one point); pi and 0 for a unit that no player commands.
double playerOrderHeading(const Unit& unit);
int32_t playerOrderMode(const Unit& unit);
