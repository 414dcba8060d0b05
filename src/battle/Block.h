#pragma once
// A static sprite of the battle map: map objects, dungeon objects and the pictures event scripts
// show. Blocks come from one pool made at start-up and handed out in order; the pool's counter goes
// back to 0 at every stage end, so the next battle reuses the same blocks from the first.
#include "engine/Device.h"
#include "base/ImageUV.h"
#include "engine/Picture.h"
#include "engine/ui/NoDeletedObject.h"
#include "engine/ui/S_Chara.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

class GameWindow;
class NewGameStage;
struct MapObjectDef;

class Block : public S_Chara, public NoDeletedObject {
  public:
    static constexpr int32_t kPoolSize = 5000;

    Block() : S_Chara(nullptr, 0, 0, 0, 0) {}

    // Copies the quad cached when the block was placed or moved.
    int32_t buildQuad(std::span<QuadVertex, 6> out) override;
    CharaImage getImage() const override { return {&picture, nullptr}; }
    // The anchor's y; a floor object sorts above the height of its picture.
    int32_t depthKey() const override;

    static void createPool();
    static void deletePool();
    // The next block; past the end of the pool a new one is appended.
    static Block* acquire();
    // Every block free again; nothing is deleted.
    static void resetPool();
    static size_t poolSize();
    static int32_t handedOut();

    // A map object of the definition at display point (x, y); none, with the block given back,
    // for a non-blocking object without a picture.
    static Block* spawnForObject(const MapObjectDef& definition, GameWindow* window, int32_t x, int32_t y);
    // Raised by the ground altitude under the anchor; the stage is the manager's unless given.
    static void liftToTerrain(Block* block, NewGameStage* stage = nullptr);
    // An event picture whose bottom edge is centred at (x, y); the caller shows it.
    static Block* showChara(GameWindow* window, int32_t x, int32_t y, int32_t width, int32_t height,
                            const std::string& pictureName);
    // Size kept; the caller takes the block off the grid before and files it again after.
    static void placeAt(Block* block, int32_t left, int32_t top);
    // Mirrored left to right.
    static void reverseImage(Block* block);

    // After any change of the rectangle, picture, alpha or colour.
    void rebuildQuad();

    std::array<QuadVertex, 6> quad{};
    int32_t quadVertices = 0;
    ImageUV picture;
    // Map pixels; the spatial index files a blocking block here.
    int32_t anchorX = 0;
    int32_t anchorY = 0;
    int32_t radius = 0;
    Rect collisionBox;
    bool floor = false;
    // Read by the spatial index: set on every placed map object; `coll` on the object types coll,
    // wall and wall2; `wall` on wall and wall2; `wall2` on wall2 alone.
    bool indexed = false;
    bool coll = false;
    bool wall = false;
    bool wall2 = false;
};
