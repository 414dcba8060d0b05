#include "battle/Block.h"

#include "engine/ImageAtlas.h"
#include "engine/ui/CharaGeometry.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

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
    if (quadVertices != 6)
        return 0;
    std::copy(quad.begin(), quad.end(), out.begin());
    return 6;
}

int32_t Block::depthKey() const {
    if (!floor)
        return anchorY;
    return saturate(int64_t(anchorY) - height() - 1);
}

void Block::rebuildQuad() {
    quadVertices = Chara::buildQuad(std::span<QuadVertex, 6>(quad));
}

void Block::createPool() {
    BlockPool& p = blockPool();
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
    p.blocks.shrink_to_fit();
    p.next = 0;
}

Block* Block::acquire() {
    BlockPool& p = blockPool();
    if (p.next >= p.blocks.size())
        p.blocks.push_back(std::make_unique<Block>());
    return p.blocks[p.next++].get();
}

void Block::resetPool() {
    blockPool().next = 0;
}

size_t Block::poolSize() {
    return blockPool().blocks.size();
}

int32_t Block::handedOut() {
    return static_cast<int32_t>(blockPool().next);
}

Block* Block::showChara(GameWindow* window, int32_t x, int32_t y, int32_t width, int32_t height,
                        const std::string& pictureName) {
    Block* block = acquire();
    block->place(window, saturate(int64_t(x) - width / 2), saturate(int64_t(y) - height), width, height);
    block->picture = getImageUV(pictureName);
    block->anchorX = x;
    block->anchorY = y;
    block->depth = block->bottom;
    block->radius = 0;
    block->collisionBox = Rect{block->left, block->top, block->right, block->bottom};
    block->floor = false;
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
    std::swap(block->picture.left, block->picture.right);
    block->picture.width = block->picture.right - block->picture.left;
    block->rebuildQuad();
}
