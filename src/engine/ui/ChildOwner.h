#pragma once
// A sprite that carries child sprites at offsets from its top-left corner; the game window moves
// them along. Links come from one pool shared by every owner, which only grows.
#include "engine/ui/Chara.h"

#include <cstddef>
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

    // Puts the child at the owner's top-left plus the offset, size kept, and shows it in the
    // owner's window (the child's own when the owner has none).
    ChildLink* attachChild(Chara* child, int32_t dx, int32_t dy);
    // Frees the first link to the child and hides the child; the last link takes the freed
    // place. Nothing for a child that is not attached.
    void detachChild(Chara* child);
    bool isAttached(const Chara* child) const;

    // The first free link in pool order, else a new one.
    static ChildLink* acquireLink();
    // Marks every link of the pool free (end of every stage); the owners' lists are left as they
    // are, since their units go with the stage.
    static void releaseAllLinks();
    // Deletes every link of the pool (end of the run).
    static void deleteLinkPool();
    static size_t linkPoolSize();
    static size_t linksInUse();

    // In attachment order, but a detach moves the last link into the freed place.
    std::vector<ChildLink*> links;
};
