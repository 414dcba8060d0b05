#include "battle/RouteFinder.h"

#include "battle/GameStage.h"
#include "scriptlang/NoneValue.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

constexpr Point kRouteFinderOctantSteps[8] = {{0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}};
constexpr int32_t kSearchOffsets[8] = {0, -1, 1, -2, 2, -3, 3, 4};
constexpr uint8_t kWorkFree = 0;
constexpr uint8_t kWorkTaken = 1;
constexpr uint8_t kWorkBlocked = 2;

// Three edges of a rectangle: the two it shares with a merge partner and the one they meet at.
struct RouteEdgeKey {
    int32_t a = 0;
    int32_t b = 0;
    int32_t c = 0;
    bool operator==(const RouteEdgeKey&) const = default;
};

struct RouteEdgeKeyHash {
    size_t operator()(const RouteEdgeKey& k) const {
        const uint64_t lo =
            (static_cast<uint64_t>(static_cast<uint32_t>(k.a)) << 32) | static_cast<uint32_t>(k.b);
        return std::hash<uint64_t>()(lo * 0x9E3779B97F4A7C15ull ^ static_cast<uint32_t>(k.c));
    }
};

using RouteEdgeMap = std::unordered_map<RouteEdgeKey, int32_t, RouteEdgeKeyHash>;

inline Point crossingCellOn(uint8_t side, const Rect& s, const Point& from) {
    if (side == 1 || side == 3) {
        int32_t y = s.top + (s.bottom - s.top) / 2;
        if (s.bottom - s.top >= 6)
            y = std::min(std::max(from.y, s.top + 2), s.bottom - 3);
        return {side == 1 ? s.right : s.left, y};
    }
    int32_t x = s.left + (s.right - s.left) / 2;
    if (s.right - s.left >= 6)
        x = std::min(std::max(from.x, s.left + 2), s.right - 3);
    return {x, side == 0 ? s.bottom : s.top};
}

Rect intersectRects(const Rect& a, const Rect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

} // namespace

// The links again as flat arrays by dense area index (the position in the area list), which the
// search walks; the areas' own lists stay the graph's record. The crossing cell toward `to` from a
// cell (x, y) is (min(max(x, xLow), xHigh), likewise y); a fixed coordinate has both bounds equal.
struct RouteSearchData {
    struct Edge {
        int32_t to = 0;
        int32_t xLow = 0;
        int32_t xHigh = 0;
        int32_t yLow = 0;
        int32_t yHigh = 0;
    };
    // Four links of one area lane by lane, for the four-lane search, in one cache line. A lane
    // left over leads to the `never` record, whose cost no step undercuts, so every area runs whole
    // blocks. The bounds are 16-bit, which holds every cell of a map up to kBlockSide cells a side;
    // the lanes left over have the widest bounds.
    struct alignas(64) Block {
        // xLow and yLow of each lane in turn; likewise the high bounds.
        int16_t low[8];
        int16_t high[8];
        // Where the record of the neighbour starts, in bytes (the neighbour's index is at / 16),
        // and where the lane writes it back: the same record, or the spare one for a lane left over.
        int32_t at[4];
        int32_t put[4];
    };
    static constexpr int32_t kBlockSide = 32000;
    // An area's cost and entry cell side by side, so that a step writes both with one store. An
    // area the last search did not reach holds an infinite cost.
    struct Record {
        double cost;
        int32_t entryX;
        int32_t entryY;
    };

    std::vector<int32_t> denseOfId;
    std::vector<int32_t> edgeStart;
    std::vector<Edge> edges;
    std::vector<int32_t> blockStart;
    // Where the four-lane search starts an area's blocks: at its end for an area with a single
    // neighbour, other than the start. Such an area was reached from that neighbour, and every
    // step costs more than 0.1, so the step back never undercuts the neighbour's cost: the
    // expansion would take no step.
    std::vector<int32_t> expandFrom;
    std::vector<Block> blocks;
    // The areas' records, then `never`'s, then `spare`'s, which takes the steps not taken.
    std::vector<Record> records;
    int32_t never = 0;
    int32_t spare = 0;
    // The blocks name records by 32-bit byte offsets and cells by 16-bit coordinates; a graph too
    // large for them is searched plainly.
    bool blocksMade = false;
    // Only grows during a search: what was pushed stays, the head moves over it.
    std::vector<int32_t> queue;
    std::vector<int32_t> chain;
    std::vector<Point> points;
    std::vector<bool> plain;
    bool searched = false;

    const Edge* edge(int32_t from, int32_t to) const {
        for (int32_t e = edgeStart[static_cast<size_t>(from)]; e < edgeStart[static_cast<size_t>(from) + 1];
             ++e) {
            if (edges[static_cast<size_t>(e)].to == to)
                return &edges[static_cast<size_t>(e)];
        }
        return nullptr;
    }
};

void RouteArea::link(RouteArea& other) {
    if (linkTo(other) != nullptr)
        return;
    Rect stretched{other.left, other.top, other.right, other.bottom};
    RouteLink made;
    if (left == other.right) {
        made.side = 1;
        stretched.right += 1;
    } else if (right == other.left) {
        made.side = 3;
        stretched.left -= 1;
    } else if (top == other.bottom) {
        made.side = 0;
        stretched.bottom += 1;
    } else {
        made.side = 2;
        stretched.top -= 1;
    }
    made.strip = intersectRects({left, top, right, bottom}, stretched);
    // The graph links in ascending ids, which appends; any other order still keeps the lists sorted.
    const auto at = std::lower_bound(neighbours.begin(), neighbours.end(), other.id,
                                     [](const RouteArea* a, int32_t id) { return a->id < id; });
    links.insert(links.begin() + (at - neighbours.begin()), made);
    neighbours.insert(at, &other);
    other.link(*this);
}

const RouteLink* RouteArea::linkTo(const RouteArea& neighbour) const {
    const auto it = std::lower_bound(neighbours.begin(), neighbours.end(), neighbour.id,
                                     [](const RouteArea* a, int32_t id) { return a->id < id; });
    if (it == neighbours.end() || *it != &neighbour)
        return nullptr;
    return &links[static_cast<size_t>(it - neighbours.begin())];
}

Point RouteArea::crossingCell(const RouteArea& neighbour, const Point& from) const {
    const RouteLink* found = linkTo(neighbour);
    return found != nullptr ? crossingCellOn(found->side, found->strip, from) : from;
}

RouteFinder::RouteFinder() : search_(std::make_unique<RouteSearchData>()) {
    setVectorSearch(true);
}
RouteFinder::~RouteFinder() = default;

size_t RouteFinder::cellIndex(int32_t column, int32_t row) const {
    return static_cast<size_t>(row) * static_cast<size_t>(gridWidth_) + static_cast<size_t>(column);
}

bool RouteFinder::inside(int32_t column, int32_t row) const {
    return column >= 0 && row >= 0 && column < gridWidth_ && row < gridHeight_;
}

void RouteFinder::resetAreas(int32_t width, int32_t height) {
    routeCache_.clear();
    routeCacheOrder_.clear();
    areaList_.clear();
    areasById_.clear();
    gridWidth_ = std::max(width, 0);
    gridHeight_ = std::max(height, 0);
    if (gridWidth_ == 0 || gridHeight_ == 0)
        gridWidth_ = gridHeight_ = 0;
    halfWidth_ = gridWidth_ / 2 + gridWidth_ % 2;
    halfHeight_ = gridHeight_ / 2 + gridHeight_ % 2;
    const size_t cells = static_cast<size_t>(gridWidth_) * static_cast<size_t>(gridHeight_);
    blockedCells_.assign(cells, 0);
    halfBlockedCells_.assign(static_cast<size_t>(halfWidth_) * static_cast<size_t>(halfHeight_), 0);
    cellAreaIds_.assign(cells, kNoneValue);
    cellAreas_.assign(cells, nullptr);
    visitStamp_.assign(cells, 0);
    visitGeneration_ = 0;
    *search_ = RouteSearchData{};
}

void RouteFinder::markBlocked(int32_t row, int32_t column) {
    if (!inside(column, row))
        return;
    blockedCells_[cellIndex(column, row)] = 1;
    halfBlockedCells_[static_cast<size_t>(row / 2) * static_cast<size_t>(halfWidth_) +
                      static_cast<size_t>(column / 2)] = 1;
}

bool RouteFinder::isBlocked(int32_t column, int32_t row) const {
    return !inside(column, row) || blockedCells_[cellIndex(column, row)] != 0;
}

int32_t RouteFinder::cellAreaId(int32_t column, int32_t row) const {
    return inside(column, row) ? cellAreaIds_[cellIndex(column, row)] : kNoneValue;
}

RouteArea* RouteFinder::areaAt(int32_t column, int32_t row) const {
    return inside(column, row) ? cellAreas_[cellIndex(column, row)] : nullptr;
}

void RouteFinder::buildAreaGraph() {
    // Cached routes name the cut ids of the graph they were found on.
    routeCache_.clear();
    routeCacheOrder_.clear();
    areaList_.clear();
    areasById_.clear();
    std::fill(cellAreaIds_.begin(), cellAreaIds_.end(), kNoneValue);
    std::fill(cellAreas_.begin(), cellAreas_.end(), nullptr);
    cutAreas();
    mergeAreas(false);
    mergeAreas(true);
    linkAreas();
    makeSearchEdges();
}

// Every cell before the last cut one is taken, so the scan resumes there; a growing rectangle
// has only its new column or row to test.
void RouteFinder::cutAreas() {
    const int32_t w = gridWidth_;
    const int32_t h = gridHeight_;
    std::vector<uint8_t> work(blockedCells_.size());
    for (size_t i = 0; i < work.size(); ++i)
        work[i] = blockedCells_[i] != 0 ? kWorkBlocked : kWorkFree;
    const auto at = [&](int32_t column, int32_t row) { return work[cellIndex(column, row)]; };
    for (size_t p = 0; p < work.size(); ++p) {
        if (work[p] != kWorkFree)
            continue;
        const int32_t j = static_cast<int32_t>(p % static_cast<size_t>(w));
        const int32_t k = static_cast<int32_t>(p / static_cast<size_t>(w));
        int32_t m = j;
        int32_t l = k;
        for (bool toRight = true;; toRight = !toRight) {
            if (toRight) {
                if (++m > w)
                    break;
                bool hit = false;
                for (int32_t r = k; r < l && !hit; ++r)
                    hit = at(m - 1, r) != kWorkFree;
                if (hit)
                    break;
                continue;
            }
            if (++l > h) {
                --l;
                break;
            }
            bool hit = false;
            for (int32_t c = j; c < m && !hit; ++c)
                hit = at(c, l - 1) != kWorkFree;
            if (hit) {
                --l;
                break;
            }
        }
        --m;

        auto area = std::make_unique<RouteArea>();
        area->id = static_cast<int32_t>(areasById_.size());
        area->left = j;
        area->top = k;
        area->right = m;
        area->bottom = l;
        bool touches = false;
        for (int32_t c = j; c < m && !touches; ++c)
            touches = (k > 0 && isBlocked(c, k - 1)) || (l < h && isBlocked(c, l));
        for (int32_t r = k; r < l && !touches; ++r)
            touches = (j > 0 && isBlocked(j - 1, r)) || (m < w && isBlocked(m, r));
        area->touchesBlocked = touches;
        for (int32_t r = k; r < l; ++r) {
            for (int32_t c = j; c < m; ++c) {
                work[cellIndex(c, r)] = kWorkTaken;
                cellAreaIds_[cellIndex(c, r)] = area->id;
            }
        }
        areasById_.push_back(std::move(area));
    }
}

// Of the at most two partners (one on each side) the lower id merges first, as a look-through
// of all areas in id order would find it.
void RouteFinder::mergeAreas(bool vertical) {
    // Horizontal: rows (top, bottom) shared, met at left/right; vertical: columns shared.
    const auto span = [vertical](const RouteArea& a) {
        return vertical ? std::pair{a.left, a.right} : std::pair{a.top, a.bottom};
    };
    const auto nearEdge = [vertical](const RouteArea& a) { return vertical ? a.top : a.left; };
    const auto farEdge = [vertical](const RouteArea& a) { return vertical ? a.bottom : a.right; };
    RouteEdgeMap byNear;
    RouteEdgeMap byFar;
    byNear.reserve(2 * areasById_.size());
    byFar.reserve(2 * areasById_.size());
    const auto enter = [&](const RouteArea& a) {
        const auto [s0, s1] = span(a);
        byNear[{s0, s1, nearEdge(a)}] = a.id;
        byFar[{s0, s1, farEdge(a)}] = a.id;
    };
    const auto leave = [&](const RouteArea& a) {
        const auto [s0, s1] = span(a);
        byNear.erase({s0, s1, nearEdge(a)});
        byFar.erase({s0, s1, farEdge(a)});
    };
    for (const auto& area : areasById_) {
        if (area)
            enter(*area);
    }
    for (size_t id = 0; id < areasById_.size(); ++id) {
        RouteArea* r = areasById_[id].get();
        if (r == nullptr)
            continue;
        for (;;) {
            const auto [s0, s1] = span(*r);
            int32_t partner = -1;
            if (const auto after = byNear.find({s0, s1, farEdge(*r)}); after != byNear.end())
                partner = after->second;
            if (const auto before = byFar.find({s0, s1, nearEdge(*r)}); before != byFar.end())
                partner = partner < 0 ? before->second : std::min(partner, before->second);
            if (partner < 0)
                break;
            RouteArea& z = *areasById_[static_cast<size_t>(partner)];
            leave(*r);
            leave(z);
            if (vertical) {
                r->top = std::min(r->top, z.top);
                r->bottom = std::max(r->bottom, z.bottom);
            } else {
                r->left = std::min(r->left, z.left);
                r->right = std::max(r->right, z.right);
            }
            r->touchesBlocked = r->touchesBlocked || z.touchesBlocked;
            areasById_[static_cast<size_t>(partner)].reset();
            enter(*r);
        }
    }
}

// Neighbours are the areas of the cells just outside the four sides (corners left out), linked
// in ascending id order of both ends, which keeps every neighbour list in id order.
void RouteFinder::linkAreas() {
    for (const auto& area : areasById_) {
        if (!area)
            continue;
        areaList_.push_back(area.get());
        for (int32_t r = area->top; r < area->bottom; ++r) {
            for (int32_t c = area->left; c < area->right; ++c)
                cellAreas_[cellIndex(c, r)] = area.get();
        }
    }
    std::vector<RouteArea*> found;
    for (RouteArea* r : areaList_) {
        found.clear();
        const auto take = [&](int32_t column, int32_t row) {
            RouteArea* v = areaAt(column, row);
            if (v != nullptr && v->id > r->id)
                found.push_back(v);
        };
        for (int32_t c = r->left; c < r->right; ++c) {
            take(c, r->top - 1);
            take(c, r->bottom);
        }
        for (int32_t row = r->top; row < r->bottom; ++row) {
            take(r->left - 1, row);
            take(r->right, row);
        }
        std::sort(found.begin(), found.end(),
                  [](const RouteArea* a, const RouteArea* b) { return a->id < b->id; });
        found.erase(std::unique(found.begin(), found.end()), found.end());
        for (RouteArea* v : found)
            r->link(*v);
    }
}

int32_t RouteFinder::octantBetween(const Point& from, const Point& to) {
    const double dx = static_cast<double>(to.x) - from.x;
    const double dy = static_cast<double>(to.y) - from.y;
    return static_cast<int32_t>(std::trunc((std::atan2(dx, dy) + kPi + kEighthPi) / kQuarterPi)) & 7;
}

bool RouteFinder::canWalkStraight(const Point& from, const Point& to, bool fullResolution) const {
    Point at = from;
    Point goal = to;
    double limit = 45.0;
    int32_t steps = 30;
    int32_t width = gridWidth_;
    int32_t height = gridHeight_;
    const std::vector<uint8_t>* cells = &blockedCells_;
    if (!fullResolution) {
        at = {at.x >> 1, at.y >> 1};
        goal = {goal.x >> 1, goal.y >> 1};
        limit = 15.0;
        steps = 10;
        width = halfWidth_;
        height = halfHeight_;
        cells = &halfBlockedCells_;
    }
    const double dx = static_cast<double>(goal.x) - at.x;
    const double dy = static_cast<double>(goal.y) - at.y;
    if (std::sqrt(dx * dx + dy * dy) > limit)
        return false;
    for (int32_t step = 0;; ++step) {
        if (at.x == goal.x && at.y == goal.y)
            return true;
        if (step == steps)
            return false;
        const Point d = kRouteFinderOctantSteps[octantBetween(at, goal)];
        at = {at.x + d.x, at.y + d.y};
        if (at.x < 0 || at.y < 0 || at.x >= width || at.y >= height)
            return false;
        if ((*cells)[static_cast<size_t>(at.y) * static_cast<size_t>(width) + static_cast<size_t>(at.x)] != 0)
            return false;
    }
}

std::optional<Point> RouteFinder::nearestAreaCell(int32_t row, int32_t column, int32_t octant) {
    if (areaList_.empty())
        return std::nullopt;
    column = std::clamp(column, 0, gridWidth_ - 1);
    row = std::clamp(row, 0, gridHeight_ - 1);
    // The search's first answer, and nearly always the answer.
    if (cellAreas_[cellIndex(column, row)] != nullptr)
        return Point{column, row};
    if (++visitGeneration_ == 0) {
        std::fill(visitStamp_.begin(), visitStamp_.end(), 0);
        visitGeneration_ = 1;
    }
    std::vector<Point>& queue = nearQueue_;
    queue.assign(1, Point{column, row});
    visitStamp_[cellIndex(column, row)] = visitGeneration_;
    for (size_t head = 0; head < queue.size(); ++head) {
        const Point cell = queue[head];
        if (cellAreas_[cellIndex(cell.x, cell.y)] != nullptr)
            return cell;
        for (const int32_t offset : kSearchOffsets) {
            const Point d = kRouteFinderOctantSteps[(octant + offset) & 7];
            const Point next{cell.x + d.x, cell.y + d.y};
            if (!inside(next.x, next.y) || visitStamp_[cellIndex(next.x, next.y)] == visitGeneration_)
                continue;
            visitStamp_[cellIndex(next.x, next.y)] = visitGeneration_;
            queue.push_back(next);
        }
    }
    return std::nullopt;
}

Point RouteFinder::toMap(const Point& display) const {
    return stage_ != nullptr ? stage_->displayToMap(display.x, display.y) : display;
}

Point RouteFinder::toDisplay(int32_t x, int32_t y) const {
    return stage_ != nullptr ? stage_->mapToDisplay(x, y) : Point{x, y};
}

Point RouteFinder::clampCell(Point cell) const {
    cell.x = std::clamp(cell.x, 0, std::max(gridWidth_ - 1, 0));
    cell.y = std::clamp(cell.y, 0, std::max(gridHeight_ - 1, 0));
    return cell;
}

// Both cut ids whole: a narrower key made distant pairs share a route.
uint64_t RouteFinder::routeKey(int32_t startCutId, int32_t goalCutId) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(startCutId)) << 32) |
           static_cast<uint32_t>(goalCutId);
}

bool RouteFinder::hasCachedRoute(int32_t startCutId, int32_t goalCutId) const {
    return routeCache_.count(routeKey(startCutId, goalCutId)) != 0;
}

const Route& RouteFinder::findRoute(int32_t routeOption, bool playerControlled, const Point& from,
                                    const Point& to) {
    if (areaList_.empty())
        return emptyRoute_;
    const Point fromMap = toMap(from);
    const Point toMapPoint = toMap(to);
    const Point s{fromMap.x / kCellPixels, fromMap.y / kCellPixels};
    const Point g{toMapPoint.x / kCellPixels, toMapPoint.y / kCellPixels};
    const int32_t o = octantBetween(s, g);
    const std::optional<Point> startCell = nearestAreaCell(s.y, s.x, o);
    const std::optional<Point> goalCell = nearestAreaCell(g.y, g.x, (o - 4) & 7);
    if (!startCell || !goalCell)
        return emptyRoute_;
    RouteArea* startArea = areaAt(startCell->x, startCell->y);
    RouteArea* goalArea = areaAt(goalCell->x, goalCell->y);
    if (startArea == goalArea)
        return emptyRoute_;
    if (canWalkStraight(s, g, playerControlled))
        return emptyRoute_;

    const uint64_t key =
        routeKey(cellAreaId(startCell->x, startCell->y), cellAreaId(goalCell->x, goalCell->y));
    if (const auto hit = routeCache_.find(key); hit != routeCache_.end()) {
        if (routeCache_.size() > kCacheRecencyFrom && hit->second.order != routeCacheOrder_.begin())
            routeCacheOrder_.splice(routeCacheOrder_.begin(), routeCacheOrder_, hit->second.order);
        return hit->second.route;
    }
    Route route = searchAreas(*startArea, *goalArea, s, routeOption);
    routeCacheOrder_.push_front(key);
    CachedRoute& entry = routeCache_[key];
    entry.route = std::move(route);
    entry.order = routeCacheOrder_.begin();
    if (routeCacheOrder_.size() >= kCacheLimit) {
        routeCache_.erase(routeCacheOrder_.back());
        routeCacheOrder_.pop_back();
    }
    return entry.route;
}

void RouteFinder::makeSearchEdges() {
    RouteSearchData& d = *search_;
    d = RouteSearchData{};
    const int32_t areas = static_cast<int32_t>(areaList_.size());
    d.never = areas;
    d.spare = areas + 1;
    d.denseOfId.assign(areasById_.size(), -1);
    for (int32_t i = 0; i < areas; ++i)
        d.denseOfId[static_cast<size_t>(areaList_[static_cast<size_t>(i)]->id)] = i;
    d.edgeStart.assign(1, 0);
    d.blockStart.assign(1, 0);
    size_t edges = 0, blocks = 0;
    for (const RouteArea* area : areaList_) {
        edges += area->neighbours.size();
        blocks += (area->neighbours.size() + 3) / 4;
    }
    d.edges.reserve(edges);
    d.edgeStart.reserve(static_cast<size_t>(areas) + 1);
    d.blockStart.reserve(static_cast<size_t>(areas) + 1);
    d.expandFrom.reserve(static_cast<size_t>(areas));
    static_assert(sizeof(RouteSearchData::Record) == 16, "a lane's neighbour is at / 16");
    d.blocksMade =
        (static_cast<int64_t>(areas) + 2) * static_cast<int64_t>(sizeof(RouteSearchData::Record)) <=
            std::numeric_limits<int32_t>::max() &&
        gridWidth_ <= RouteSearchData::kBlockSide && gridHeight_ <= RouteSearchData::kBlockSide;
    if (d.blocksMade)
        d.blocks.reserve(blocks);
    for (const RouteArea* area : areaList_) {
        for (size_t k = 0; k < area->neighbours.size(); ++k) {
            const Rect& s = area->links[k].strip;
            RouteSearchData::Edge edge;
            edge.to = d.denseOfId[static_cast<size_t>(area->neighbours[k]->id)];
            // The bounds of crossingCellOn for each side.
            if (area->links[k].side == 1 || area->links[k].side == 3) {
                edge.xLow = edge.xHigh = area->links[k].side == 1 ? s.right : s.left;
                edge.yLow = edge.yHigh = s.top + (s.bottom - s.top) / 2;
                if (s.bottom - s.top >= 6) {
                    edge.yLow = s.top + 2;
                    edge.yHigh = s.bottom - 3;
                }
            } else {
                edge.yLow = edge.yHigh = area->links[k].side == 0 ? s.bottom : s.top;
                edge.xLow = edge.xHigh = s.left + (s.right - s.left) / 2;
                if (s.right - s.left >= 6) {
                    edge.xLow = s.left + 2;
                    edge.xHigh = s.right - 3;
                }
            }
            d.edges.push_back(edge);
            if (!d.blocksMade)
                continue;
            if (k % 4 == 0) {
                // Lanes left over read `never` and write to `spare`; their step has length 0.
                RouteSearchData::Block block{};
                std::fill(std::begin(block.low), std::end(block.low), std::numeric_limits<int16_t>::min());
                std::fill(std::begin(block.high), std::end(block.high), std::numeric_limits<int16_t>::max());
                std::fill(std::begin(block.at), std::end(block.at),
                          d.never * static_cast<int32_t>(sizeof(RouteSearchData::Record)));
                std::fill(std::begin(block.put), std::end(block.put),
                          d.spare * static_cast<int32_t>(sizeof(RouteSearchData::Record)));
                d.blocks.push_back(block);
            }
            RouteSearchData::Block& block = d.blocks.back();
            // Crossing cells lie within one cell of the map.
            block.low[2 * (k % 4)] = static_cast<int16_t>(edge.xLow);
            block.high[2 * (k % 4)] = static_cast<int16_t>(edge.xHigh);
            block.low[2 * (k % 4) + 1] = static_cast<int16_t>(edge.yLow);
            block.high[2 * (k % 4) + 1] = static_cast<int16_t>(edge.yHigh);
            block.at[k % 4] = edge.to * static_cast<int32_t>(sizeof(RouteSearchData::Record));
            block.put[k % 4] = block.at[k % 4];
        }
        d.edgeStart.push_back(static_cast<int32_t>(d.edges.size()));
        d.expandFrom.push_back(area->neighbours.size() == 1 ? static_cast<int32_t>(d.blocks.size())
                                                             : d.blockStart.back());
        d.blockStart.push_back(static_cast<int32_t>(d.blocks.size()));
    }
    constexpr double kUnreached = std::numeric_limits<double>::infinity();
    d.records.assign(static_cast<size_t>(areas) + 2, {kUnreached, 0, 0});
    d.records[static_cast<size_t>(d.never)].cost = -kUnreached;
}

namespace {

bool processorHasAvx2() {
#if defined(__x86_64__) || defined(__i386__)
    static const bool has = __builtin_cpu_supports("avx2") != 0;
    return has;
#else
    return false;
#endif
}

enum class PopAction { expand, skip, stop };

// The goal and the pruning, alike in both searches: `best` and `found` follow the goal. An area
// taken again with the cost and entry it was expanded with is expanded again: it takes no step,
// as every neighbour already holds what it offers or less, and telling such an area apart costs
// more than the steps it runs.
inline PopAction takeFromQueue(const RouteSearchData::Record* records, int32_t m, int32_t goal,
                               int32_t routeOption, double& best, bool& found) {
    const double cost = records[m].cost;
    if (m == goal) {
        if (cost < best) {
            found = true;
            if (routeOption == 1)
                return PopAction::stop;
            best = cost;
        }
        return PopAction::skip;
    }
    // Every step costs at least 0.1 more, and rounding keeps that order; so this also skips an
    // area whose own cost is not below the best.
    return cost + 0.1 < best ? PopAction::expand : PopAction::skip;
}

// Room for every lane the area about to be expanded could push; rarely needed.
__attribute__((noinline)) int32_t* growQueue(RouteSearchData& d, size_t needed, size_t& room) {
    d.queue.resize(2 * needed);
    room = d.queue.size();
    return d.queue.data();
}

// Answers whether the goal was reached.
bool searchPlain(RouteSearchData& d, int32_t goal, int32_t routeOption) {
    RouteSearchData::Record* records = d.records.data();
    const RouteSearchData::Edge* edges = d.edges.data();
    const int32_t* edgeStart = d.edgeStart.data();
    const int32_t spare = d.spare;
    double best = 2147483647.0;
    bool found = false;
    size_t tail = 1;
    int32_t* queue = d.queue.data();
    size_t room = d.queue.size();
    for (size_t head = 0; head < tail; ++head) {
        const int32_t m = queue[head];
        const PopAction action = takeFromQueue(records, m, goal, routeOption, best, found);
        if (action == PopAction::stop)
            break;
        if (action == PopAction::skip)
            continue;
        const int32_t firstEdge = edgeStart[m];
        const int32_t endEdge = edgeStart[m + 1];
        if (tail + static_cast<size_t>(endEdge - firstEdge) > room)
            queue = growQueue(d, tail + static_cast<size_t>(endEdge - firstEdge), room);
        const RouteSearchData::Record from = records[m];
        for (int32_t e = firstEdge; e < endEdge; ++e) {
            const RouteSearchData::Edge& edge = edges[e];
            const int32_t px = std::min(std::max(from.entryX, edge.xLow), edge.xHigh);
            const int32_t py = std::min(std::max(from.entryY, edge.yLow), edge.yHigh);
            // A cell named by a display point lies within 2^27 of the map: exact as int and double.
            const double dx = static_cast<double>(from.entryX - px);
            const double dy = static_cast<double>(from.entryY - py);
            const double reached = from.cost + std::sqrt(dx * dx + dy * dy) + 0.1;
            const int32_t n = edge.to;
            // A step not taken is written to the spare record.
            const bool take = reached < std::min(records[n].cost, best);
            records[take ? n : spare] = {reached, px, py};
            queue[tail] = n;
            tail += take ? 1 : 0;
        }
    }
    return found;
}

#if defined(__x86_64__)

// For each mask of lanes taken: the byte shuffle that moves the taken lanes' areas to the front,
// in lane order, and how many there are.
struct LanePacks {
    uint8_t shuffle[16][16] = {};
    int32_t count[16] = {};
};

constexpr LanePacks makeLanePacks() {
    LanePacks packs;
    for (int32_t mask = 0; mask < 16; ++mask) {
        int32_t at = 0;
        for (int32_t lane = 0; lane < 4; ++lane) {
            if ((mask >> lane & 1) == 0)
                continue;
            for (int32_t byte = 0; byte < 4; ++byte)
                packs.shuffle[mask][4 * at + byte] = static_cast<uint8_t>(4 * lane + byte);
            ++at;
        }
        for (int32_t byte = 4 * at; byte < 16; ++byte)
            packs.shuffle[mask][byte] = 0x80;
        packs.count[mask] = at;
    }
    return packs;
}

alignas(16) constexpr LanePacks kLanePacks = makeLanePacks();

// A step with |dx| and |dy| at most this long is exact in 16 bits and its squared length in 32;
// an entry saturated to 16 bits lies more than this from every bound, so its steps are never short.
constexpr int16_t kShortStep = 700;

// The plain search's steps four at a time: the same operations in the same order on each lane
// (exact conversions, correctly rounded square roots, no fused multiply-add), so the same costs.
// The steps taken are as random as the map, so nothing branches on them: every lane writes its
// record back, changed where taken, and the areas taken are packed onto the queue.
__attribute__((target("avx2"))) bool searchFourLanes(RouteSearchData& d, int32_t goal, int32_t routeOption) {
    RouteSearchData::Record* records = d.records.data();
    char* recordBytes = reinterpret_cast<char*>(records);
    const RouteSearchData::Block* blocks = d.blocks.data();
    const int32_t* blockStart = d.blockStart.data();
    const int32_t* expandFrom = d.expandFrom.data();
    const __m256d tenth = _mm256_set1_pd(0.1);
    const __m128i shortest = _mm_set1_epi16(kShortStep);
    const __m128i xsThenYs = _mm_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, 2, 3, 6, 7, 10, 11, 14, 15);
    double best = 2147483647.0;
    bool found = false;
    size_t tail = 1;
    int32_t* queue = d.queue.data();
    size_t room = d.queue.size();
    for (size_t head = 0; head < tail; ++head) {
        const int32_t m = queue[head];
        const PopAction action = takeFromQueue(records, m, goal, routeOption, best, found);
        if (action == PopAction::stop)
            break;
        if (action == PopAction::skip)
            continue;
        const int32_t firstBlock = expandFrom[m];
        const int32_t endBlock = blockStart[m + 1];
        if (tail + 4 * static_cast<size_t>(endBlock - firstBlock) > room)
            queue = growQueue(d, tail + 4 * static_cast<size_t>(endBlock - firstBlock), room);
        // Every step of the expansion waits for the area's record, often just written back by
        // the expansion before: it is read straight into the registers that use it.
        const __m256d cost = _mm256_broadcast_sd(&records[m].cost);
        const __m256d limit = _mm256_set1_pd(best);
        int64_t entry = 0;
        std::memcpy(&entry, &records[m].entryX, sizeof entry);
        // (x, y) in each 32-bit pair.
        const __m128i exy32 = _mm_set1_epi64x(entry);
        // The entry saturated to 16 bits clamps to the same cell, as every bound lies within them.
        const __m128i exy = _mm_packs_epi32(exy32, exy32);
        for (int32_t b = firstBlock; b < endBlock; ++b) {
            const RouteSearchData::Block& block = blocks[b];
            const auto lanes = [](const void* v) {
                return _mm_load_si128(reinterpret_cast<const __m128i*>(v));
            };
            // (x, y) of each lane in turn.
            const __m128i pxy = _mm_min_epi16(_mm_max_epi16(exy, lanes(block.low)), lanes(block.high));
            // The steps in 16 bits, saturated: a step beyond them (from a start cell far off the map)
            // comes out long, and is worked out whole below.
            const __m128i along = _mm_abs_epi16(_mm_subs_epi16(exy, pxy));
            __m256d distance;
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_max_epu16(along, shortest), shortest)) == 0xFFFF) {
                // dx * dx + dy * dy exactly, so the same root as the plain search's.
                distance = _mm256_sqrt_pd(_mm256_cvtepi32_pd(_mm_madd_epi16(along, along)));
            } else {
                const __m128i xy = _mm_shuffle_epi8(pxy, xsThenYs);
                const __m128i px = _mm_cvtepi16_epi32(xy);
                const __m128i py = _mm_cvtepi16_epi32(_mm_unpackhi_epi64(xy, xy));
                const __m256d x = _mm256_cvtepi32_pd(_mm_sub_epi32(_mm_shuffle_epi32(exy32, 0x00), px));
                const __m256d y = _mm256_cvtepi32_pd(_mm_sub_epi32(_mm_shuffle_epi32(exy32, 0x55), py));
                distance = _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(x, x), _mm256_mul_pd(y, y)));
            }
            const __m256d reached = _mm256_add_pd(_mm256_add_pd(cost, distance), tenth);
            // Records in pairs, lanes 0 and 2 in one register and 1 and 3 in the other, so that
            // in-lane unpacking lines up costs, records and masks without crossing halves.
            const auto record = [recordBytes](int32_t at) {
                return _mm_loadu_pd(reinterpret_cast<const double*>(recordBytes + at));
            };
            const __m256d old02 = _mm256_set_m128d(record(block.at[2]), record(block.at[0]));
            const __m256d old13 = _mm256_set_m128d(record(block.at[3]), record(block.at[1]));
            const __m256d held = _mm256_unpacklo_pd(old02, old13);
            // Below both the cost held and the best arrival; no cost is ever NaN.
            const __m256d taken = _mm256_cmp_pd(reached, _mm256_min_pd(held, limit), _CMP_LT_OQ);
            // Every lane writes its record back, changed where taken: a store to a known place,
            // which a later look-up can take over, rather than a store that may not happen.
            // (x, y) of lanes 0 and 1 in the low half, of lanes 2 and 3 in the high half.
            const __m256d cells = _mm256_castsi256_pd(_mm256_cvtepi16_epi32(pxy));
            const __m256d made02 =
                _mm256_blendv_pd(old02, _mm256_unpacklo_pd(reached, cells), _mm256_unpacklo_pd(taken, taken));
            const __m256d made13 =
                _mm256_blendv_pd(old13, _mm256_unpackhi_pd(reached, cells), _mm256_unpackhi_pd(taken, taken));
            const auto put = [recordBytes](int32_t at, __m128d made) {
                _mm_storeu_pd(reinterpret_cast<double*>(recordBytes + at), made);
            };
            put(block.put[0], _mm256_castpd256_pd128(made02));
            put(block.put[1], _mm256_castpd256_pd128(made13));
            put(block.put[2], _mm256_extractf128_pd(made02, 1));
            put(block.put[3], _mm256_extractf128_pd(made13, 1));
            const int mask = _mm256_movemask_pd(taken);
            const __m128i packed =
                _mm_shuffle_epi8(_mm_srli_epi32(lanes(block.at), 4),
                                 _mm_load_si128(reinterpret_cast<const __m128i*>(kLanePacks.shuffle[mask])));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(queue + tail), packed);
            tail += static_cast<size_t>(kLanePacks.count[mask]);
        }
    }
    return found;
}

#else

bool searchFourLanes(RouteSearchData& d, int32_t goal, int32_t routeOption) {
    return searchPlain(d, goal, routeOption);
}

#endif

} // namespace

void RouteFinder::setVectorSearch(bool on) {
    vectorSearch_ = on && processorHasAvx2();
}

std::optional<double> RouteFinder::searchedCost(const RouteArea& area) const {
    const RouteSearchData& d = *search_;
    const size_t id = static_cast<size_t>(area.id);
    if (!d.searched || id >= d.denseOfId.size() || d.denseOfId[id] < 0)
        return std::nullopt;
    const double cost = d.records[static_cast<size_t>(d.denseOfId[id])].cost;
    if (cost == std::numeric_limits<double>::infinity())
        return std::nullopt;
    return cost;
}

// A record's entry changes only where a search reaches the area.
Point RouteFinder::searchedEntry(const RouteArea& area) const {
    const RouteSearchData& d = *search_;
    const size_t id = static_cast<size_t>(area.id);
    if (id >= d.denseOfId.size() || d.denseOfId[id] < 0)
        return {};
    const RouteSearchData::Record& record = d.records[static_cast<size_t>(d.denseOfId[id])];
    return {record.entryX, record.entryY};
}

// Not Dijkstra: a first-in first-out queue that re-queues an area whenever its cost falls, pruned
// by the cheapest arrival at the goal so far.
Route RouteFinder::searchAreas(RouteArea& start, RouteArea& goal, const Point& startCell,
                               int32_t routeOption) {
    RouteSearchData& d = *search_;
    const size_t startId = static_cast<size_t>(start.id);
    const size_t goalId = static_cast<size_t>(goal.id);
    if (startId >= d.denseOfId.size() || goalId >= d.denseOfId.size() || d.denseOfId[startId] < 0 ||
        d.denseOfId[goalId] < 0 || areaList_[static_cast<size_t>(d.denseOfId[startId])] != &start ||
        areaList_[static_cast<size_t>(d.denseOfId[goalId])] != &goal)
        return {};
    const int32_t a = d.denseOfId[startId];
    const int32_t z = d.denseOfId[goalId];
    const size_t areas = areaList_.size();
    for (size_t i = 0; i < areas; ++i)
        d.records[i].cost = std::numeric_limits<double>::infinity();
    d.searched = true;
    d.records[static_cast<size_t>(a)] = {0.0, startCell.x, startCell.y};
    if (d.queue.empty())
        d.queue.resize(64);
    d.queue[0] = a;
    bool found = false;
    if (vectorSearch_ && d.blocksMade) {
        // The start is expanded whole.
        const int32_t skipFrom = d.expandFrom[static_cast<size_t>(a)];
        d.expandFrom[static_cast<size_t>(a)] = d.blockStart[static_cast<size_t>(a)];
        found = searchFourLanes(d, z, routeOption);
        d.expandFrom[static_cast<size_t>(a)] = skipFrom;
    } else {
        found = searchPlain(d, z, routeOption);
    }
    const RouteSearchData::Record* records = d.records.data();
    if (!found)
        return {};

    // Back along falling costs, not along the order of arrival.
    std::vector<int32_t>& chain = d.chain;
    chain.assign(1, z);
    while (chain.back() != a) {
        const int32_t at = chain.back();
        int32_t next = -1;
        for (int32_t e = d.edgeStart[static_cast<size_t>(at)]; e < d.edgeStart[static_cast<size_t>(at) + 1];
             ++e) {
            const int32_t n = d.edges[static_cast<size_t>(e)].to;
            if (records[n].cost < records[at].cost && (next < 0 || records[n].cost < records[next].cost))
                next = n;
        }
        if (next < 0)
            return {};
        chain.push_back(next);
    }
    std::reverse(chain.begin(), chain.end());

    std::vector<Point>& points = d.points;
    std::vector<bool>& plain = d.plain;
    points.clear();
    plain.clear();
    Point c = startCell;
    for (size_t i = 0; i + 1 < chain.size(); ++i) {
        const RouteSearchData::Edge* toU = d.edge(chain[i], chain[i + 1]);
        const RouteSearchData::Edge* toQ = d.edge(chain[i + 1], chain[i]);
        const Point p1{std::min(std::max(c.x, toU->xLow), toU->xHigh),
                       std::min(std::max(c.y, toU->yLow), toU->yHigh)};
        const Point p2{std::min(std::max(c.x, toQ->xLow), toQ->xHigh),
                       std::min(std::max(c.y, toQ->yLow), toQ->yHigh)};
        const bool bothPlain = !areaList_[static_cast<size_t>(chain[i])]->touchesBlocked &&
                               !areaList_[static_cast<size_t>(chain[i + 1])]->touchesBlocked;
        // A crossing cell may lie one beyond a one-cell-thick area at the map's edge; the
        // waypoint stays on the map while the walk goes on from the cell as computed.
        for (const Point& p : {clampCell(p1), clampCell(p2)}) {
            points.push_back(
                toDisplay(kCellPixels * p.x + kCellPixels / 2, kCellPixels * p.y + kCellPixels / 2));
            plain.push_back(bothPlain);
        }
        c = p2;
    }
    return fillRoute(points, plain);
}

Route RouteFinder::fillRoute(const std::vector<Point>& points, const std::vector<bool>& plain) const {
    Route route;
    route.reserve(2 * points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        route.push_back(points[i]);
        if (i + 1 == points.size() || (plain[i] && plain[i + 1]))
            continue;
        const Point& a = points[i];
        const Point& b = points[i + 1];
        const double dx = static_cast<double>(b.x) - a.x;
        const double dy = static_cast<double>(b.y) - a.y;
        const int64_t steps = static_cast<int64_t>(std::sqrt(dx * dx + dy * dy)) / 64;
        double x = a.x;
        double y = a.y;
        for (int64_t k = 1; k < steps; ++k) {
            x += dx / static_cast<double>(steps);
            y += dy / static_cast<double>(steps);
            route.push_back(
                {static_cast<int32_t>(std::trunc(x + 0.5)), static_cast<int32_t>(std::trunc(y + 0.5))});
        }
    }
    return route;
}
