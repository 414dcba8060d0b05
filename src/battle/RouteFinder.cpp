#include "battle/RouteFinder.h"

#include "battle/GameStage.h"
#include "scriptlang/NoneValue.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <limits>

namespace {

constexpr Point kOctantSteps[8] = {{0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}};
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

RouteFinder::RouteFinder() = default;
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
    denseOfId_.clear();
    edgeStart_.clear();
    edges_.clear();
    searchCost_.clear();
    searchEntry_.clear();
    searchExpanded_.clear();
    searched_ = false;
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

void RouteFinder::makeSearchEdges() {
    denseOfId_.assign(areasById_.size(), -1);
    for (size_t i = 0; i < areaList_.size(); ++i)
        denseOfId_[static_cast<size_t>(areaList_[i]->id)] = static_cast<int32_t>(i);
    edgeStart_.assign(1, 0);
    edges_.clear();
    for (const RouteArea* area : areaList_) {
        for (size_t k = 0; k < area->neighbours.size(); ++k) {
            const Rect& s = area->links[k].strip;
            SearchEdge edge;
            edge.to = denseOfId_[static_cast<size_t>(area->neighbours[k]->id)];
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
            edges_.push_back(edge);
        }
        edgeStart_.push_back(static_cast<int32_t>(edges_.size()));
    }
    searchCost_.assign(areaList_.size() + 1, std::numeric_limits<double>::infinity());
    searchEntry_.assign(areaList_.size() + 1, Point{});
    searchExpanded_.assign(areaList_.size() + 1, 0);
    searched_ = false;
}

const RouteFinder::SearchEdge* RouteFinder::searchEdge(int32_t from, int32_t to) const {
    for (int32_t e = edgeStart_[static_cast<size_t>(from)]; e < edgeStart_[static_cast<size_t>(from) + 1];
         ++e) {
        if (edges_[static_cast<size_t>(e)].to == to)
            return &edges_[static_cast<size_t>(e)];
    }
    return nullptr;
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
        const Point d = kOctantSteps[octantBetween(at, goal)];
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
    if (++visitGeneration_ == 0) {
        std::fill(visitStamp_.begin(), visitStamp_.end(), 0);
        visitGeneration_ = 1;
    }
    std::deque<Point> queue{{column, row}};
    visitStamp_[cellIndex(column, row)] = visitGeneration_;
    while (!queue.empty()) {
        const Point cell = queue.front();
        queue.pop_front();
        if (cellAreas_[cellIndex(cell.x, cell.y)] != nullptr)
            return cell;
        for (const int32_t offset : kSearchOffsets) {
            const Point d = kOctantSteps[(octant + offset) & 7];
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

std::optional<double> RouteFinder::searchedCost(const RouteArea& area) const {
    const size_t id = static_cast<size_t>(area.id);
    if (!searched_ || id >= denseOfId_.size() || denseOfId_[id] < 0)
        return std::nullopt;
    const double cost = searchCost_[static_cast<size_t>(denseOfId_[id])];
    if (cost == std::numeric_limits<double>::infinity())
        return std::nullopt;
    return cost;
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

// Not Dijkstra: a first-in first-out queue that re-queues an area whenever its cost falls, pruned
// by the cheapest arrival at the goal so far.
Route RouteFinder::searchAreas(RouteArea& start, RouteArea& goal, const Point& startCell,
                               int32_t routeOption) {
    const size_t startId = static_cast<size_t>(start.id);
    const size_t goalId = static_cast<size_t>(goal.id);
    if (startId >= denseOfId_.size() || goalId >= denseOfId_.size() || denseOfId_[startId] < 0 ||
        denseOfId_[goalId] < 0 || areaList_[static_cast<size_t>(denseOfId_[startId])] != &start ||
        areaList_[static_cast<size_t>(denseOfId_[goalId])] != &goal)
        return {};
    const int32_t a = denseOfId_[startId];
    const int32_t z = denseOfId_[goalId];
    constexpr double kUnreached = std::numeric_limits<double>::infinity();
    std::fill(searchCost_.begin(), searchCost_.end() - 1, kUnreached);
    searched_ = true;
    double* cost = searchCost_.data();
    Point* entries = searchEntry_.data();
    uint8_t* expanded = searchExpanded_.data();
    const SearchEdge* edges = edges_.data();
    const int32_t* edgeStart = edgeStart_.data();
    const int32_t spare = static_cast<int32_t>(areaList_.size());

    // The queue only grows: `tail` counts what was pushed, and it has room for every
    // neighbour of the area taken before that area's neighbours are looked at.
    if (queue_.size() < 64)
        queue_.resize(64);
    queue_[0] = a;
    size_t tail = 1;
    cost[a] = 0.0;
    entries[a] = startCell;
    expanded[a] = 0;
    double best = 2147483647.0;
    bool found = false;
    for (size_t head = 0; head < tail; ++head) {
        const int32_t m = queue_[head];
        const double mCost = cost[m];
        if (mCost >= best)
            continue;
        if (m == z) {
            found = true;
            if (routeOption == 1)
                break;
            best = mCost;
            continue;
        }
        // An area queued again and taken again unchanged would find every neighbour already at
        // or below what it offers.
        if (expanded[m] != 0)
            continue;
        expanded[m] = 1;
        // Every step costs at least 0.1 more, and rounding keeps that order.
        if (mCost + 0.1 >= best)
            continue;
        const int32_t firstEdge = edgeStart[m];
        const int32_t endEdge = edgeStart[m + 1];
        if (queue_.size() < tail + static_cast<size_t>(endEdge - firstEdge))
            queue_.resize(2 * queue_.size() + static_cast<size_t>(endEdge - firstEdge));
        int32_t* queue = queue_.data();
        const Point entry = entries[m];
        for (int32_t e = firstEdge; e < endEdge; ++e) {
            const SearchEdge& edge = edges[e];
            // By value, so that the clamps compile to conditional moves rather than jumps.
            int32_t px = entry.x > edge.xLow ? entry.x : edge.xLow;
            px = px < edge.xHigh ? px : edge.xHigh;
            int32_t py = entry.y > edge.yLow ? entry.y : edge.yLow;
            py = py < edge.yHigh ? py : edge.yHigh;
            const Point p{px, py};
            // A cell named by a display point lies within 2^27 of the map: exact as int and double.
            const double dx = static_cast<double>(entry.x - p.x);
            const double dy = static_cast<double>(entry.y - p.y);
            const double reached = mCost + std::sqrt(dx * dx + dy * dy) + 0.1;
            const int32_t n = edge.to;
            // Without branches on the data: the steps taken are as random as the map. A step not
            // taken is written to a spare slot past the areas' own.
            const bool take = reached < std::min(cost[n], best);
            const int32_t w = take ? n : spare;
            cost[w] = reached;
            entries[w] = p;
            expanded[w] = 0;
            queue[tail] = n;
            tail += take ? 1 : 0;
        }
    }
    // Every area given a cost was queued.
    for (size_t i = 0; i < tail; ++i)
        areaList_[static_cast<size_t>(queue_[i])]->entryCell = entries[queue_[i]];
    if (!found)
        return {};

    // Back along falling costs, not along the order of arrival.
    std::vector<int32_t>& chain = chain_;
    chain.assign(1, z);
    while (chain.back() != a) {
        const int32_t at = chain.back();
        int32_t next = -1;
        for (int32_t e = edgeStart[at]; e < edgeStart[at + 1]; ++e) {
            const int32_t n = edges[e].to;
            if (cost[n] < cost[at] && (next < 0 || cost[n] < cost[next]))
                next = n;
        }
        if (next < 0)
            return {};
        chain.push_back(next);
    }
    std::reverse(chain.begin(), chain.end());

    std::vector<Point> points;
    std::vector<bool> plain;
    Point c = startCell;
    for (size_t i = 0; i + 1 < chain.size(); ++i) {
        const SearchEdge* toU = searchEdge(chain[i], chain[i + 1]);
        const SearchEdge* toQ = searchEdge(chain[i + 1], chain[i]);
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
