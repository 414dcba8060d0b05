#pragma once
// A sprite that carries child sprites at offsets from its top-left corner; the game window moves
// them along. Links come from one pool shared by every owner.
#include "engine/ui/Chara.h"

#include <cstdint>
#include <vector>

struct ChildLink {
    bool inUse = false;
    Chara* child = nullptr;
    int32_t dx = 0;
    int32_t dy = 0;
};

class ChildOwner : public Chara {
  public:
    using Chara::Chara;

    bool hasChildren() const override { return true; }

    // Takes a free link of the pool for the child at that offset.
    ChildLink* attachChild(Chara* child, int32_t dx, int32_t dy);

    // Marks every link of the pool free (end of every stage).
    static void releaseAllLinks();
    // Deletes every link of the pool (end of the run).
    static void deleteLinkPool();
    static size_t linkPoolSize();

    std::vector<ChildLink*> links;
};
