/*
 * Keeps one pool of child links for the whole program. Attaching reuses the first free link or
 * appends a new one, and the owner keeps the pointer.
 */
#include "battle/ChildOwner.h"

#include <memory>

namespace {

std::vector<std::unique_ptr<ChildLink>>& linkPool() {
    static std::vector<std::unique_ptr<ChildLink>> pool;
    return pool;
}

} // namespace

ChildLink* ChildOwner::attachChild(Chara* child, int32_t dx, int32_t dy) {
    ChildLink* link = nullptr;
    for (auto& candidate : linkPool())
        if (!candidate->inUse) {
            link = candidate.get();
            break;
        }
    // A reused link is overwritten entirely, offsets included.
    if (!link)
        link = linkPool().emplace_back(std::make_unique<ChildLink>()).get();
    *link = ChildLink{true, child, dx, dy};
    links.push_back(link);
    return link;
}

void ChildOwner::releaseAllLinks() {
    // Owners' lists still hold released links, so a later attach may hand the same link to another
    // owner.
    for (auto& link : linkPool())
        link->inUse = false;
}

void ChildOwner::deleteLinkPool() {
    linkPool().clear();
}

size_t ChildOwner::linkPoolSize() {
    return linkPool().size();
}
