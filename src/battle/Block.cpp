/*
 * Hands out battle-map sprites from one pool and sets each up as a map object or an event picture.
 * The pool is a vector of owned blocks with a counter. Acquire returns the block at the counter
 * and grows the vector when it runs out, resetPool rewinds the counter without deleting anything,
 * and deletePool frees every block. Each setter that changes a block's rectangle or picture ends
 * with rebuildQuad, which caches the six vertices that buildQuad later copies out for drawing.
 */
#include "battle/Block.h"

#include "battle/FieldData.h"
#include "battle/NewGameStage.h"
#include "battle/BattleHost.h"
#include "engine/GameMngBase.h"
#include "base/Globals.h"
#include "engine/ImageAtlas.h"
#include "base/Utility.h"
#include "engine/ui/CharaGeometry.h"
#include "gamedata/ContextSettings.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Blocks below next are handed out; next is the index the following acquire returns.
struct BlockPool {
    std::vector<std::unique_ptr<Block>> blocks;
    size_t next = 0;
};

// Never destroyed: the manager deletes the blocks at the end of the run, after other statics may
// be gone.
BlockPool& blockPool() {
    static auto* p = new BlockPool;
    return *p;
}

} // namespace

int32_t Block::buildQuad(std::span<QuadVertex, 6> out) {
    // A cache that did not build to six vertices yields nothing, so the block draws nothing.
    if (quadVertices != 6)
        return 0;
    std::copy(quad.begin(), quad.end(), out.begin());
    return 6;
}

int32_t Block::depthKey() const {
    if (!floor)
        return anchorY;
    // A floor object sorts one pixel above its picture's top: anchorY 200 with a 48-high picture
    // gives 151, lower than any standing sprite anchored at the same point.
    return saturate(int64_t(anchorY) - height() - 1);
}

void Block::rebuildQuad() {
    // The vertex count is kept so buildQuad can tell whether the cache holds a full quad.
    quadVertices = Chara::buildQuad(std::span<QuadVertex, 6>(quad));
}

void Block::createPool() {
    BlockPool& p = blockPool();
    // A second call keeps the existing pool and its counter as they are.
    if (!p.blocks.empty())
        return;
    p.blocks.reserve(kPoolSize);
    for (int32_t i = 0; i < kPoolSize; ++i)
        p.blocks.push_back(std::make_unique<Block>());
    p.next = 0;
}

void Block::deletePool() {
    BlockPool& p = blockPool();
    p.blocks.clear();
    // The vector's own storage is released too; a later acquire starts again with a single new
    // block.
    p.blocks.shrink_to_fit();
    p.next = 0;
}

Block* Block::acquire() {
    BlockPool& p = blockPool();
    // Past the preallocated blocks the pool grows by one, and the new block stays for the rest of
    // the run and is reused after every reset.
    if (p.next >= p.blocks.size())
        p.blocks.push_back(std::make_unique<Block>());
    return p.blocks[p.next++].get();
}

void Block::resetPool() {
    // Blocks keep their old fields; each spawn function overwrites the ones it sets.
    blockPool().next = 0;
}

size_t Block::poolSize() {
    return blockPool().blocks.size();
}

int32_t Block::handedOut() {
    return static_cast<int32_t>(blockPool().next);
}

Block* Block::spawnForObject(const MapObjectDef& definition, GameWindow* window, int32_t x, int32_t y) {
    // Objects stand on the lower edge of their cell: half a cell flat, half a diamond in the
    // quarter view.
    const int32_t lift = quotaView ? static_cast<int32_t>(0.75 * cellHalfDiagonal + 0.5) : 16;
    const int32_t w = definition.width, h = definition.height;
    Block* block = acquire();
    // The picture is centred on x and its bottom edge lies lift pixels below y. For x 100, y 300,
    // a 64×48 picture and the flat lift 16, left is 68 and top is 268, so the bottom is 316.
    block->place(window, saturate(int64_t(x) - w / 2), saturate(int64_t(y) + lift - h), w, h);
    block->indexed = true;
    block->coll = block->wall = block->wall2 = false;
    // An alpha of 0 in the definition means fully opaque.
    block->setAlpha(definition.alpha != 0 ? definition.alpha : 255);
    block->depth = block->bottom;
    block->anchorX = x;
    block->anchorY = y;
    block->radius = definition.radius;
    block->collisionBox = Rect{block->left, block->top, block->right, block->bottom};
    block->floor = false;
    // Wall2 falls into wall and wall into coll, which gives the cumulative flags. Floor objects
    // and any other type block nothing.
    switch (definition.type) {
    case kFloorObject:
        block->floor = true;
        break;
    case kWall2Object:
        block->wall2 = true;
        [[fallthrough]];
    case kWallObject:
        block->wall = true;
        [[fallthrough]];
    case kCollObject:
        block->coll = true;
        break;
    default:
        break;
    }
    const std::vector<std::string>& members = definition.members;
    // With members listed, one of them is picked at random and its image replaces the definition's
    // own.
    const std::string& name =
        members.empty() ? definition.image : members[static_cast<size_t>(randomInt(0, int64_t(members.size())))];
    block->picture = getImageUV(name);
    // The block is given back by stepping the counter down, which works because it was the last
    // one acquired.
    if (!block->coll && block->picture.isEmpty()) {
        --blockPool().next;
        return nullptr;
    }
    block->rebuildQuad();
    return block;
}

void Block::liftToTerrain(Block* block, NewGameStage* stage) {
    if (!block)
        return;
    if (!stage)
        stage = &battleHost().runningStage();
    // Without cells the block stays exactly as placed, collision box included.
    if (!stage->hasCells())
        return;
    const FieldData* ground = stage->cellAt(block->anchorX, block->anchorY);
    // Outside the cells the altitude counts as 0, but the collision box below is still reshaped.
    const int32_t altitude = ground ? ground->altitude : 0;
    block->top = saturate(int64_t(block->top) - altitude);
    block->bottom = saturate(int64_t(block->bottom) - altitude);
    block->rebuildQuad();
    // The collision box becomes a square around the picture's centre. A 64×96 block gives a
    // half-side of max(4, 32 − 16) = 16, a 32-pixel square. Any short side below 42 ends at the
    // minimum of 4.
    const int32_t side = std::max(4, std::min(block->width(), block->height()) / 2 - 16);
    const int32_t cx = halfwayBetween(block->left, block->right), cy = halfwayBetween(block->top, block->bottom);
    block->collisionBox = Rect{saturate(int64_t(cx) - side), saturate(int64_t(cy) - side),
                               saturate(int64_t(cx) + side), saturate(int64_t(cy) + side)};
}

Block* Block::showChara(GameWindow* window, int32_t x, int32_t y, int32_t width, int32_t height,
                        const std::string& pictureName) {
    Block* block = acquire();
    // Unlike map objects there is no lift: the bottom edge sits exactly at y.
    block->place(window, saturate(int64_t(x) - width / 2), saturate(int64_t(y) - height), width, height);
    block->picture = getImageUV(pictureName);
    block->anchorX = x;
    block->anchorY = y;
    block->depth = block->bottom;
    block->radius = 0;
    block->collisionBox = Rect{block->left, block->top, block->right, block->bottom};
    block->floor = false;
    // Event pictures never block and are not filed in the spatial index.
    block->indexed = block->coll = block->wall = block->wall2 = false;
    block->rebuildQuad();
    return block;
}

void Block::placeAt(Block* block, int32_t left, int32_t top) {
    if (!block)
        return;
    const int32_t w = block->width(), h = block->height();
    block->left = left;
    block->top = top;
    block->right = saturate(int64_t(left) + w);
    block->bottom = saturate(int64_t(top) + h);
    block->rebuildQuad();
}

void Block::reverseImage(Block* block) {
    if (!block)
        return;
    // Swapping the texture edges mirrors the picture, and width turns negative while mirrored. A
    // second call restores the original.
    std::swap(block->picture.left, block->picture.right);
    block->picture.width = block->picture.right - block->picture.left;
    block->rebuildQuad();
}
