/*
 * Builds the route segments of the map graph, each a textured quad between the centres of two
 * nodes. A SpotPath keeps its two ends as neighbours, a bounding box, and six vertices of a fixed
 * half-width, made once in the constructor. showOnMap adds the segment to each end's neighbour
 * list and files it on the window; removeFromMap undoes both, and restoreOnMap files it again
 * after a stage end. linkSpotObjects finds or makes the segment for two spot names in the shared
 * map, under a key that does not depend on their order, and shows it.
 */
#include "world/SpotPath.h"

#include "engine/GameWindow.h"
#include "engine/ImageAtlas.h"
#include "engine/ui/CharaGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

struct NodePoint {
    int32_t x;
    int32_t y;
};

// A null node counts as the origin.
NodePoint spotPathCentreOf(const SpotElm* node) {
    if (!node)
        return {0, 0};
    return {halfwayBetween(node->left, node->right), halfwayBetween(node->top, node->bottom)};
}

// kMinBoxSide keeps a level or upright segment from having a box of no size: (10, 50)–(90, 50)
// gives width 80 and height kMinBoxSide.
Rect segmentBox(NodePoint a, NodePoint b) {
    const int32_t left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    const int32_t w = std::max(SpotPath::kMinBoxSide, spanBetween(a.x, b.x));
    const int32_t h = std::max(SpotPath::kMinBoxSide, spanBetween(a.y, b.y));
    return Rect{left, top, saturate(int64_t(left) + w), saturate(int64_t(top) + h)};
}

} // namespace

SpotPath::SpotPath(GameWindow* owner, SpotElm* first, SpotElm* second, std::string pathName,
                   std::string_view pictureName, int32_t alpha, double halfWidth)
    : SpotElm(owner, 0, 0, 0, 0, std::move(pathName)) {
    // The ends are listed at once, but the ends list the segment only from showOnMap on.
    neighbours.push_back(first);
    neighbours.push_back(second);
    const NodePoint a = spotPathCentreOf(first), b = spotPathCentreOf(second);
    startX = a.x;
    startY = a.y;
    endX = b.x;
    endY = b.y;
    const Rect box = segmentBox(a, b);
    place(owner, box.left, box.top, spanBetween(box.left, box.right), spanBetween(box.top, box.bottom));
    picture = getImageUV(std::string(pictureName));

    const double dx = double(endX) - startX, dy = double(endY) - startY;
    // phi is measured from the y axis, so (cos phi, −sin phi) is perpendicular to (dx, dy). A
    // level segment with dx = 10 and dy = 0 gives phi = π/2 and an offset of (0, −halfWidth),
    // straight up and down.
    const double phi = std::atan2(dx, dy);
    const double nx = halfWidth * std::cos(phi), ny = -halfWidth * std::sin(phi);
    // The alpha, clamped to 0..255, goes in the top byte over white.
    const uint32_t colour = static_cast<uint32_t>(std::clamp(alpha, 0, 255)) << 24 | kWhite;
    const auto vertex = [&](double x, double y, double sign, float u, float v) {
        return QuadVertex{
            static_cast<float>(x + sign * nx), static_cast<float>(y + sign * ny), 0.0f, colour, u, v};
    };
    const QuadVertex startTop = vertex(startX, startY, 1, picture.left, picture.top);
    const QuadVertex endTop = vertex(endX, endY, 1, picture.right, picture.top);
    const QuadVertex startBottom = vertex(startX, startY, -1, picture.left, picture.bottom);
    const QuadVertex endBottom = vertex(endX, endY, -1, picture.right, picture.bottom);
    // Two triangles that share the edge between endTop and startBottom.
    vertices = {startTop, endTop, startBottom, endTop, startBottom, endBottom};
}

SpotPath::~SpotPath() {
    // The grid must not keep a sprite that is gone.
    if (onGrid_ && owner)
        owner->removeChara(this, false);
}

int32_t SpotPath::buildQuad(std::span<QuadVertex, 6> out) {
    std::copy(vertices.begin(), vertices.end(), out.begin());
    return 6;
}

void SpotPath::showOnMap() {
    if (shown)
        return;
    for (SpotElm* node : neighbours) {
        // Adds the segment only where the node does not list it yet, so each end lists it once.
        if (node &&
            std::find(node->neighbours.begin(), node->neighbours.end(), this) == node->neighbours.end())
            node->neighbours.push_back(this);
    }
    shown = true;
    if (owner && !onGrid_)
        owner->addChara(this);
    onGrid_ = true;
}

void SpotPath::removeFromMap() {
    // Runs even when the segment is not shown, and removes only the first entry that matches.
    for (SpotElm* node : neighbours) {
        if (!node)
            continue;
        const auto at = std::find(node->neighbours.begin(), node->neighbours.end(), this);
        if (at != node->neighbours.end())
            node->neighbours.erase(at);
    }
    shown = false;
    if (onGrid_ && owner)
        owner->removeChara(this, false);
    onGrid_ = false;
}

// Removal comes before the shown check, so a hidden segment also ends up unfiled.
void SpotPath::restoreOnMap() {
    // Taken off first, so a second call files nothing twice.
    if (owner)
        owner->removeChara(this, false);
    onGrid_ = false;
    if (!shown)
        return;
    if (owner)
        owner->addChara(this);
    onGrid_ = true;
}

SpotEscapePath::SpotEscapePath(GameWindow* owner, SpotElm* first, SpotElm* second, std::string pathName,
                               std::string_view pictureName, int32_t alpha)
    : SpotPath(owner, first, second, std::move(pathName), pictureName, alpha, kHalfWidth) {}

bool isSpotPath(const SpotElm* object) {
    return dynamic_cast<const SpotPath*>(object) != nullptr;
}

bool isSpotEscapePath(const SpotElm* object) {
    return object && object->isEscape();
}

// The larger name goes first, so ("a", "b") and ("b", "a") both give "b+a".
std::string routeKey(std::string_view a, std::string_view b) {
    const bool aFirst = b < a;
    std::string key(aFirst ? a : b);
    key += '+';
    key += aFirst ? b : a;
    return key;
}

SpotPath* linkSpotObjects(SpotObjectMap& objects, GameWindow* owner, std::string_view a, std::string_view b,
                          std::string_view pictureName, int32_t alpha, bool escape) {
    const auto first = objects.find(a);
    const auto second = objects.find(b);
    // If either spot name is missing from the map, nothing is made and the result is null.
    if (first == objects.end() || second == objects.end())
        return nullptr;
    std::string key = routeKey(a, b);
    auto found = objects.find(key);
    // An existing segment is reused as it is; the escape flag, picture and alpha of a later call
    // are ignored.
    if (found == objects.end()) {
        SpotElm* from = first->second.get();
        SpotElm* to = second->second.get();
        std::unique_ptr<SpotElm> made;
        if (escape)
            made = std::make_unique<SpotEscapePath>(owner, from, to, key, pictureName, alpha);
        else
            made = std::make_unique<SpotPath>(owner, from, to, key, pictureName, alpha, SpotPath::kHalfWidth);
        found = objects.emplace(std::move(key), std::move(made)).first;
    }
    // If the entry under the key is not a path, the result is null and nothing is shown.
    auto* path = dynamic_cast<SpotPath*>(found->second.get());
    if (path)
        path->showOnMap();
    return path;
}
