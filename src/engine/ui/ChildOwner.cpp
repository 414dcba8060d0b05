/*
 * Hands child links to carrying sprites from a function-local static pool. acquireLink reuses the
 * first free entry or appends one. attachChild fills it, positions the child and shows it in a
 * window, and detachChild frees the link and hides the child. Freed links stay in the pool, so
 * linkPoolSize counts every link ever created while linksInUse counts only the taken ones.
 */
#include "engine/ui/ChildOwner.h"

#include "engine/GameWindow.h"
#include "engine/ui/CharaGeometry.h"

#include <memory>

namespace {

std::vector<std::unique_ptr<ChildLink>>& linkPool() {
    static std::vector<std::unique_ptr<ChildLink>> pool;
    return pool;
}

} // namespace

ChildLink* ChildOwner::acquireLink() {
    for (auto& candidate : linkPool())
        if (!candidate->inUse)
            return candidate.get();
    // Each link sits behind a unique_ptr, so pointers already handed out stay valid when the
    // vector grows; deleteLinkPool is what destroys them.
    return linkPool().emplace_back(std::make_unique<ChildLink>()).get();
}

ChildLink* ChildOwner::attachChild(Chara* child, int32_t dx, int32_t dy) {
    if (!child)
        return nullptr;
    ChildLink* link = acquireLink();
    *link = ChildLink{true, child, dx, dy};
    links.push_back(link);
    // Not yet in the grid, so the rectangle moves without telling it.
    const int32_t w = child->width(), h = child->height();
    // With the owner at (100, 40) and offset (8, -4), a 16 x 16 child ends at (108, 36, 124, 52).
    child->left = saturate(int64_t(left) + dx);
    child->top = saturate(int64_t(top) + dy);
    child->right = saturate(int64_t(child->left) + w);
    child->bottom = saturate(int64_t(child->top) + h);
    if (GameWindow* window = owner ? owner : child->owner)
        window->addChara(child);
    return link;
}

void ChildOwner::detachChild(Chara* child) {
    for (size_t k = 0; k < links.size(); ++k) {
        ChildLink* link = links[k];
        if (!link || link->child != child)
            continue;
        link->inUse = false;
        link->child = nullptr;
        links[k] = links.back();
        links.pop_back();
        if (GameWindow* window = owner ? owner : child->owner)
            window->removeChara(child, false);
        return;
    }
}

bool ChildOwner::isAttached(const Chara* child) const {
    for (const ChildLink* link : links)
        if (link && link->inUse && link->child == child)
            return true;
    return false;
}

void ChildOwner::releaseAllLinks() {
    for (auto& link : linkPool())
        link->inUse = false;
}

void ChildOwner::deleteLinkPool() {
    linkPool().clear();
}

size_t ChildOwner::linkPoolSize() {
    return linkPool().size();
}

size_t ChildOwner::linksInUse() {
    size_t count = 0;
    for (const auto& link : linkPool())
        count += link->inUse ? 1 : 0;
    return count;
}
