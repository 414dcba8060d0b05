#pragma once
// A weapon picture drawn over its unit while it strikes: a blade sweeps, a bow tilts and fades, a
// gun recoils and fades, a spear thrusts out and back. It rides on the unit as a child sprite for
// one cycle. Every frame of every facing is computed at set-up, once for all weapons set up alike.
#include "engine/Device.h"
#include "base/ImageUV.h"
#include "engine/ui/NoDeletedObject.h"
#include "engine/ui/S_Chara.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

class Unit;

// Owned by its unit: clearing the grid leaves it alone.
class Weapon : public S_Chara, public NoDeletedObject {
  public:
    enum Kind : int32_t { kPlain = 0, kBow = 1, kGun = 2, kSpire = 3 };
    static constexpr int32_t kFacings = 8;
    static constexpr int32_t kMaxFrames = 40;
    static constexpr int32_t kCycleFrames = 30;
    static constexpr int32_t kGunCycleFrames = 40;
    using VertexTable = std::array<QuadVertex, size_t(kFacings) * kMaxFrames * 6>;

    Weapon() : S_Chara(nullptr, 0, 0, 0, 0) {}

    // Offsets are x, y of the grip point for the unit facing up, to its left side, down and to
    // its right side. A picture the atlas lacks leaves the weapon never shown.
    void setup(Unit* owner, const std::string& pictureName, const std::string& typeText, int32_t gripPercent,
               int32_t width, int32_t height, const std::array<int32_t, 8>& offsets);
    // Restarts a running swing from its first frame.
    void startSwing();
    void tick();
    void hide();

    int32_t cycleLength() const { return kind == kGun ? kGunCycleFrames : kCycleFrames; }
    bool hasPicture() const { return !picture.isEmpty(); }
    // Weapons set up alike share one table; counted for the tests of that sharing.
    static size_t sharedTableCount();

    int32_t buildQuad(std::span<QuadVertex, 6> out) override;
    // Just before its unit.
    int32_t depthKey() const override;
    // The view from behind (unit facing up) is drawn with the unit's own pass.
    int32_t drawPass() const override;

    int32_t kind = kPlain;
    // Up, left side, down, right side.
    int32_t handOffsets[4][2] = {};
    int32_t pictureWidth = 0, pictureHeight = 0;
    ImageUV picture;
    // The picture named with "_2" appended, shown while the unit faces up.
    ImageUV picture2;
    Unit* unit = nullptr;
    std::shared_ptr<const VertexTable> vertexTable;
    int32_t frame = 0;
    uint8_t visible = 0;
    uint8_t hideWhenDone = 0;
};
