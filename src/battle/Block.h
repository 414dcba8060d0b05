#pragma once
// A battle-map block: a static map sprite handed out by one pool that is filled once at start-up,
// freed as a whole at every stage end and deleted at the end of the run. For now the pool alone;
// the battle map gives blocks their pictures.
#include "engine/ui/S_Chara.h"

#include <cstddef>
#include <cstdint>

class Block : public S_Chara {
  public:
    static constexpr int32_t kPoolSize = 5000;

    Block() : S_Chara(nullptr, 0, 0, 32, 32) {}

    // Start-up: the pool's blocks; a second call adds none.
    static void createPool();
    static void deletePool();
    static size_t poolSize();
    // The next free block; none when all are handed out.
    static Block* take();
    // Blocks handed out since the last reset; 0 frees them all.
    static int32_t useCount();
    static void setUseCount(int32_t count);
};
