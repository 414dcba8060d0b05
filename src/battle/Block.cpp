#include "battle/Block.h"

#include <memory>
#include <vector>

namespace {

struct Pool {
    std::vector<std::unique_ptr<Block>> blocks;
    int32_t used = 0;
};

// Never destroyed: the manager deletes the blocks at the end of the run, after other statics may
// be gone.
Pool& pool() {
    static Pool* p = new Pool;
    return *p;
}

} // namespace

void Block::createPool() {
    Pool& p = pool();
    if (!p.blocks.empty())
        return;
    p.blocks.reserve(kPoolSize);
    for (int32_t i = 0; i < kPoolSize; ++i)
        p.blocks.push_back(std::make_unique<Block>());
    p.used = 0;
}

void Block::deletePool() {
    Pool& p = pool();
    p.blocks.clear();
    p.blocks.shrink_to_fit();
    p.used = 0;
}

size_t Block::poolSize() {
    return pool().blocks.size();
}

Block* Block::take() {
    Pool& p = pool();
    if (p.used < 0 || static_cast<size_t>(p.used) >= p.blocks.size())
        return nullptr;
    return p.blocks[static_cast<size_t>(p.used++)].get();
}

int32_t Block::useCount() {
    return pool().used;
}

void Block::setUseCount(int32_t count) {
    pool().used = count;
}
