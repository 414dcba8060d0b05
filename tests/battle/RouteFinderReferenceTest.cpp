// The route finder's build against a literal one: full rescans, whole-rectangle tests, merges and
// links by looking through every area. Both must cut, merge, link and route alike.
#include "battle/RouteFinder.h"
#include "base/Utility.h"
#include "platform/Sys.h"
#include "scriptlang/NoneValue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// The eight single-cell steps, counterclockwise from straight up when y grows downward: index 0 is
// up, 2 is left, 4 is down and 6 is right.
constexpr Point kRefSteps[8] = {{0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}};
// Tries the asked direction first, then its two neighbours (one counterclockwise, one clockwise),
// widening outward, and the opposite direction last. For o = 6 the step indices come out as 6, 5,
// 7, 4, 0, 3, 1, 2.
constexpr int32_t kRefOffsets[8] = {0, -1, 1, -2, 2, -3, 3, 4};

// One edge between two areas: which side of the owning area it lies on, and the cells along that
// edge.
struct RefLink {
    // 0 is the owner's top, 1 its left, 2 its bottom and 3 its right, as chosen in RefArea::link.
    int side = 0;
    // A one-cell-thick band inside the owning area along the shared edge, with half-open bounds
    // like the areas'.
    Rect strip;
};

// A free rectangle of cells, with its links to the areas that share a positive length of edge with
// it.
struct RefArea {
    int32_t id = 0;
    // Set when a blocked cell lies directly beside any of the four edges. The map border and
    // diagonal corners do not count.
    bool touchesBlocked = false;
    // Cell bounds, half-open: columns left..right-1 and rows top..bottom-1.
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    std::vector<RefArea*> neighbours;
    // Keyed by the neighbour's id, so crossingCell can find the strip for any neighbour.
    std::map<int32_t, RefLink> links;
    // Where the last search entered this area. It is only rewritten when a search reaches the
    // area, so areas a search never touches keep the value from an earlier search.
    Point entryCell;

    // Records v as a neighbour and then asks v to record this area. Callers must pass an area that
    // abuts on some side, because the final else assumes v lies below.
    void link(RefArea& v) {
        for (const RefArea* n : neighbours) {
            // Already linked: this is also where the reciprocal call below stops, because the
            // neighbour is pushed before that call.
            if (n == &v)
                return;
        }
        RefLink made;
        Rect s{v.left, v.top, v.right, v.bottom};
        // Grows v by one cell across the shared edge, so that intersecting it with this area
        // leaves only the band on this side.
        if (left == v.right) {
            made.side = 1;
            s.right += 1;
        } else if (right == v.left) {
            made.side = 3;
            s.left -= 1;
        } else if (top == v.bottom) {
            made.side = 0;
            s.bottom += 1;
        } else {
            made.side = 2;
            s.top -= 1;
        }
        // Example: this area is columns 5..9 and rows 0..9, and v is columns 0..4 and rows 3..14.
        // Then side is 1, s.right becomes 6, and the strip is column 5, rows 3..9.
        made.strip = {std::max(left, s.left), std::max(top, s.top), std::min(right, s.right),
                      std::min(bottom, s.bottom)};
        links[v.id] = made;
        neighbours.push_back(&v);
        // Makes every link two-way, with v's own side and strip.
        v.link(*this);
    }

    // Picks the cell where a route toward neighbour u crosses the strip, kept near `from` along
    // the edge.
    Point crossingCell(const RefArea& u, const Point& from) const {
        const RefLink& k = links.at(u.id);
        const Rect& s = k.strip;
        if (k.side == 1 || k.side == 3) {
            int32_t y;
            // Strips shorter than six cells always use their middle. Rows 4..7 (bottom 8) give y =
            // 6.
            if (s.bottom - s.top < 6) {
                y = s.top + (s.bottom - s.top) / 2;
            } else {
                // Longer strips follow `from` but stay two cells off the top end and three off the
                // bottom end. With rows 0..19, a from.y of 1 becomes 2 and a from.y of 19 becomes
                // 17.
                y = from.y;
                if (y < s.top + 2)
                    y = s.top + 2;
                if (y > s.bottom - 3)
                    y = s.bottom - 3;
            }
            // The cross coordinate is the strip's right bound for side 1 and its left bound for
            // side 3; the horizontal case below uses bottom for side 0 and top for side 2.
            return {k.side == 1 ? s.right : s.left, y};
        }
        int32_t x;
        if (s.right - s.left < 6) {
            x = s.left + (s.right - s.left) / 2;
        } else {
            x = from.x;
            if (x < s.left + 2)
                x = s.left + 2;
            if (x > s.right - 3)
                x = s.right - 3;
        }
        return {x, k.side == 0 ? s.bottom : s.top};
    }
};

// The literal build and route, over the same blocked cells as the finder it is compared with.
class RefRouteFinder {
  public:
    // The steps must run in this order: cut covers every free cell, the two merge passes (side by
    // side first, then stacked) join rectangles, and link connects the survivors and fills
    // cellAreas_.
    RefRouteFinder(int32_t w, int32_t h, const std::vector<uint8_t>& blocked)
        : w_(w), h_(h), blocked_(blocked) {
        // Blocked cells keep kNoneValue in ids_ and nullptr in cellAreas_, because cut and link
        // only write free cells.
        ids_.assign(blocked.size(), kNoneValue);
        cellAreas_.assign(blocked.size(), nullptr);
        cut();
        merge(false);
        merge(true);
        link();
    }

    // Survivors in creation order; merged-away slots are null and skipped. This is the order the
    // graph comparison pairs with the finder's areas.
    std::vector<RefArea*> live() const {
        std::vector<RefArea*> out;
        for (const auto& a : areas_) {
            if (a)
                out.push_back(a.get());
        }
        return out;
    }
    // The id cut gave the cell. Merging does not rewrite ids_, so after a merge this can differ
    // from areaAt(c, r)->id. Both functions need 0 <= c < w and 0 <= r < h.
    int32_t id(int32_t c, int32_t r) const { return ids_[r * w_ + c]; }
    RefArea* areaAt(int32_t c, int32_t r) const { return cellAreas_[r * w_ + c]; }

    // Breadth-first search over all cells, blocked or not, from the clamped cell to the first cell
    // that has an area. Note that the arguments are row first, then column.
    std::optional<Point> nearest(int32_t row, int32_t column, int32_t o) const {
        if (live().empty())
            return std::nullopt;
        column = std::clamp(column, 0, w_ - 1);
        row = std::clamp(row, 0, h_ - 1);
        std::vector<bool> queued(blocked_.size(), false);
        std::deque<Point> queue{{column, row}};
        queued[row * w_ + column] = true;
        while (!queue.empty()) {
            const Point p = queue.front();
            queue.pop_front();
            // A cell with an area is free, so the first one dequeued is the nearest free cell by
            // step count.
            if (areaAt(p.x, p.y) != nullptr)
                return p;
            // Queueing neighbours in kRefOffsets order breaks ties at equal depth in favour of
            // direction o.
            for (const int32_t off : kRefOffsets) {
                // Adding 8 keeps the index non-negative for the negative offsets.
                const Point d = kRefSteps[(o + off + 8) % 8];
                const Point n{p.x + d.x, p.y + d.y};
                if (n.x < 0 || n.y < 0 || n.x >= w_ || n.y >= h_ || queued[n.y * w_ + n.x])
                    continue;
                queued[n.y * w_ + n.x] = true;
                queue.push_back(n);
            }
        }
        return std::nullopt;
    }

    // The cache with the same rules; the straight walk is the finder's (no fast variant of it).
    const Route& findRoute(const RouteFinder& finder, int32_t option, bool player, const Point& from,
                           const Point& to) {
        if (live().empty())
            return empty_;
        // Display points become cells by integer division, which truncates toward zero: x = -20
        // gives column 0 and x = -40 gives -1. s itself is not clamped; only the nearest searches
        // clamp.
        const Point s{from.x / 32, from.y / 32};
        const Point g{to.x / 32, to.y / 32};
        const int32_t o = RouteFinder::octantBetween(s, g);
        const auto s1 = nearest(s.y, s.x, o);
        // The goal side searches toward the start, in the opposite octant: o + 4, taken modulo 8.
        const auto g1 = nearest(g.y, g.x, (o - 4) & 7);
        // Starting and ending in the same area needs no route, so the shared empty route is
        // returned.
        if (!s1 || !g1 || areaAt(s1->x, s1->y) == areaAt(g1->x, g1->y))
            return empty_;
        // The straight-walk test is the finder's own, so both finders give up here on the same
        // queries.
        if (finder.canWalkStraight(s, g, player))
            return empty_;
        // Cached by the cut-time ids of the two nearest cells, not by merged area ids.
        const std::pair<int32_t, int32_t> key{id(s1->x, s1->y), id(g1->x, g1->y)};
        const auto hit = cache_.find(key);
        if (hit != cache_.end()) {
            // Recency is only refreshed once the cache holds more than 8000 routes; below that,
            // hits leave the order untouched.
            if (cache_.size() > 8000 && order_.front() != key) {
                order_.remove(key);
                order_.push_front(key);
            }
            return hit->second;
        }
        // The search starts from the unclamped start cell s, so a start far off the map gives a
        // long first step.
        cache_[key] = search(*areaAt(s1->x, s1->y), *areaAt(g1->x, g1->y), s, option);
        order_.push_front(key);
        // Newest entries are at the front. When the list reaches 8192 the oldest is dropped,
        // leaving 8191. It can never be the key just added.
        if (order_.size() >= 8192) {
            cache_.erase(order_.back());
            order_.pop_back();
        }
        // The reference stays good until this key is evicted, because std::map does not move its
        // elements.
        return cache_[key];
    }

  private:
    // Covers every free cell with rectangles. Each pass takes the first free cell in row-major
    // order and grows a rectangle from it until growing fails.
    void cut() {
        // 2 marks blocked, 0 free and not yet covered, 1 covered.
        std::vector<uint8_t> work(blocked_.size());
        for (size_t i = 0; i < work.size(); ++i)
            work[i] = blocked_[i] ? 2 : 0;
        for (;;) {
            int32_t j = -1, k = -1;
            for (int32_t r = 0; r < h_ && j < 0; ++r) {
                for (int32_t c = 0; c < w_; ++c) {
                    if (work[r * w_ + c] == 0) {
                        j = c;
                        k = r;
                        break;
                    }
                }
            }
            if (j < 0)
                return;
            int32_t m = j, l = k;
            bool right = true;
            // Growth alternates: widen by one column, then deepen by one row, and so on. Each step
            // checks the whole new rectangle.
            for (;;) {
                bool down = false;
                if (right) {
                    ++m;
                    // m may reach w (one past the last column) and still be checked; only w + 1
                    // stops the growth.
                    if (m > w_)
                        break;
                } else {
                    ++l;
                    down = true;
                    if (l > h_) {
                        --l;
                        break;
                    }
                }
                bool taken = false;
                // The first widening checks no rows, because l still equals k, so it always
                // succeeds.
                for (int32_t r = k; r < l; ++r) {
                    for (int32_t c = j; c < m; ++c)
                        taken = taken || work[r * w_ + c] != 0;
                }
                if (taken) {
                    if (down)
                        --l;
                    break;
                }
                right = !right;
            }
            // m is stepped back whichever step failed. On w = 3, h = 1 with all cells free,
            // widening reaches m = 2, deepening fails at l = 2 and is undone to l = 1, and m
            // becomes 1. So cut makes three 1x1 areas, which merge(false) then joins.
            --m;
            auto a = std::make_unique<RefArea>();
            a->id = static_cast<int32_t>(areas_.size());
            a->left = j;
            a->top = k;
            a->right = m;
            a->bottom = l;
            const auto blockedAt = [&](int32_t c, int32_t r) { return blocked_[r * w_ + c] != 0; };
            // Checks the row above, the row below, the column to the left and the column to the
            // right of the finished rectangle, against the original blocked cells.
            bool t = false;
            for (int32_t c = j; c < m; ++c)
                t = t || (k > 0 && blockedAt(c, k - 1)) || (l < h_ && blockedAt(c, l));
            for (int32_t r = k; r < l; ++r)
                t = t || (j > 0 && blockedAt(j - 1, r)) || (m < w_ && blockedAt(m, r));
            a->touchesBlocked = t;
            // Every covered cell gets the new id, so the outer scan moves on. Each pass covers at
            // least one cell, so the loop ends.
            for (int32_t r = k; r < l; ++r) {
                for (int32_t c = j; c < m; ++c) {
                    work[r * w_ + c] = 1;
                    ids_[r * w_ + c] = a->id;
                }
            }
            areas_.push_back(std::move(a));
        }
    }

    // Joins two areas that abut and have the same span across the join: equal top and bottom for
    // side-by-side areas, or equal left and right when vertical.
    void merge(bool vertical) {
        for (size_t i = 0; i < areas_.size(); ++i) {
            RefArea* r = areas_[i].get();
            if (r == nullptr)
                continue;
            // After each absorption the scan restarts from the first area, so r keeps growing
            // until no area fits beside it.
            for (bool again = true; again;) {
                again = false;
                for (size_t k = 0; k < areas_.size(); ++k) {
                    RefArea* z = areas_[k].get();
                    if (z == nullptr || z == r)
                        continue;
                    const bool can = vertical ? z->left == r->left && z->right == r->right &&
                                                    (r->bottom == z->top || z->bottom == r->top)
                                              : z->top == r->top && z->bottom == r->bottom &&
                                                    (r->right == z->left || z->right == r->left);
                    if (!can)
                        continue;
                    // r grows to cover z on whichever side z lay, and keeps its own id.
                    if (vertical) {
                        if (r->bottom == z->top)
                            r->bottom = z->bottom;
                        else
                            r->top = z->top;
                    } else {
                        if (r->right == z->left)
                            r->right = z->right;
                        else
                            r->left = z->left;
                    }
                    r->touchesBlocked = r->touchesBlocked || z->touchesBlocked;
                    // The absorbed slot is emptied rather than erased, so indices and ids of the
                    // other areas stay put.
                    areas_[k].reset();
                    again = true;
                    break;
                }
            }
        }
    }

    // Looks at every ordered pair of survivors. For each abutting side, it grows v one cell toward
    // r and tests whether that overlaps r.
    void link() {
        const std::vector<RefArea*> all = live();
        for (RefArea* r : all) {
            for (RefArea* v : all) {
                if (v == r)
                    continue;
                Rect s{v->left, v->top, v->right, v->bottom};
                // The first matching side wins, in the same order RefArea::link uses to pick its
                // side.
                if (v->right == r->left)
                    s.right += 1;
                else if (v->left == r->right)
                    s.left -= 1;
                else if (v->bottom == r->top)
                    s.bottom += 1;
                else if (v->top == r->bottom)
                    s.top -= 1;
                else
                    continue;
                // The test is strict, so areas that meet only at a corner are not linked. Because
                // link is two-way and idempotent, the reversed pair later adds nothing. A
                // neighbour list's order comes from the order in which these calls first reach
                // each area.
                if (r->left < s.right && s.left < r->right && r->top < s.bottom && s.top < r->bottom)
                    r->link(*v);
            }
        }
        // Done after merging, so each cell points at its surviving area.
        for (RefArea* a : all) {
            for (int32_t r = a->top; r < a->bottom; ++r) {
                for (int32_t c = a->left; c < a->right; ++c)
                    cellAreas_[r * w_ + c] = a;
            }
        }
    }

  public:
    // The literal area search; the costs it gave stay readable until the next one.
    Route search(RefArea& a, RefArea& z, const Point& c0, int32_t option) {
        // Label-correcting search over areas, using a FIFO queue instead of a priority queue.
        // Areas can be queued again whenever their cost drops.
        cost_.clear();
        std::map<const RefArea*, double>& cost = cost_;
        std::deque<RefArea*> queue{&a};
        a.entryCell = c0;
        cost[&a] = 0;
        // Costs at or above best are pruned. It starts at the int32 maximum, so nothing is pruned
        // until the goal is reached.
        double best = 2147483647.0;
        bool found = false;
        while (!queue.empty()) {
            RefArea* m = queue.front();
            queue.pop_front();
            // Also drops stale queue entries whose area was reached more cheaply after being
            // queued.
            if (cost[m] >= best)
                continue;
            if (m == &z) {
                found = true;
                // Option 1 stops at the first time the goal is dequeued. Other options record its
                // cost as best and keep looking for something cheaper.
                if (option == 1)
                    break;
                best = cost[m];
                continue;
            }
            for (RefArea* n : m->neighbours) {
                const Point p = m->crossingCell(*n, m->entryCell);
                const double dx = m->entryCell.x - p.x, dy = m->entryCell.y - p.y;
                // Each step costs the straight distance in cells from the area's entry cell to its
                // crossing cell, plus 0.1. That keeps every step positive, so the walk back always
                // moves to a strictly cheaper area.
                const double l = cost[m] + std::sqrt(dx * dx + dy * dy) + 0.1;
                if (l < best && (cost.count(n) == 0 || l < cost[n])) {
                    cost[n] = l;
                    // The neighbour's entry cell is the crossing cell on m's side of the shared
                    // edge.
                    n->entryCell = p;
                    queue.push_back(n);
                }
            }
        }
        if (!found)
            return {};
        // Walks back from the goal. At each area it takes the cheapest neighbour that is cheaper
        // than the current one, and gives up with an empty route if none is.
        std::vector<RefArea*> chain{&z};
        while (chain.back() != &a) {
            RefArea* at = chain.back();
            RefArea* next = nullptr;
            for (RefArea* n : at->neighbours) {
                if (cost.count(n) != 0 && cost[n] < cost[at] && (next == nullptr || cost[n] < cost[next]))
                    next = n;
            }
            if (next == nullptr)
                return {};
            chain.push_back(next);
        }
        std::reverse(chain.begin(), chain.end());
        std::vector<Point> pts;
        std::vector<bool> plain;
        Point c = c0;
        // Clamps a cell onto the map and returns the display point at its centre. Cell (2, 0)
        // becomes (80, 16).
        const auto onMap = [&](Point p) {
            p.x = std::clamp(p.x, 0, w_ - 1);
            p.y = std::clamp(p.y, 0, h_ - 1);
            return Point{32 * p.x + 16, 32 * p.y + 16};
        };
        for (size_t i = 0; i + 1 < chain.size(); ++i) {
            // Both crossings of a link use the same c, which is where the previous link was
            // entered.
            const Point p1 = chain[i]->crossingCell(*chain[i + 1], c);
            const Point p2 = chain[i + 1]->crossingCell(*chain[i], c);
            pts.push_back(onMap(p1));
            pts.push_back(onMap(p2));
            // A link is plain when neither of its areas touches a blocked cell. Both of its points
            // get the flag.
            const bool pl = !chain[i]->touchesBlocked && !chain[i + 1]->touchesBlocked;
            plain.push_back(pl);
            plain.push_back(pl);
            c = p2;
        }
        Route out;
        for (size_t i = 0; i < pts.size(); ++i) {
            out.push_back(pts[i]);
            // Consecutive points belong either to one link or to two links that share an area, so
            // fill is skipped only when both are plain.
            if (i + 1 == pts.size() || (plain[i] && plain[i + 1]))
                continue;
            const double dx = pts[i + 1].x - pts[i].x, dy = pts[i + 1].y - pts[i].y;
            const int32_t d = static_cast<int32_t>(std::sqrt(dx * dx + dy * dy));
            // Adds a point roughly every 64 display units. A 192-unit straight segment gives n =
            // 3, with points at +64 and +128. Segments under 128 units get no points, so dividing
            // by n = 0 never happens.
            const int32_t n = d / 64;
            double x = pts[i].x, y = pts[i].y;
            for (int32_t k = 0; k < n - 1; ++k) {
                x += dx / n;
                y += dy / n;
                // Rounds half up. The coordinates are at least 16, so truncating x + 0.5 rounds
                // them correctly.
                out.push_back(
                    {static_cast<int32_t>(std::trunc(x + 0.5)), static_cast<int32_t>(std::trunc(y + 0.5))});
            }
        }
        return out;
    }

    // The cost the last search gave this area, or nullopt if that search never reached it.
    std::optional<double> searchedCost(const RefArea& area) const {
        const auto it = cost_.find(&area);
        return it == cost_.end() ? std::nullopt : std::optional<double>(it->second);
    }

  private:
    // Filled by search and kept until the next search clears it.
    std::map<const RefArea*, double> cost_;
    int32_t w_, h_;
    std::vector<uint8_t> blocked_;
    std::vector<int32_t> ids_;
    std::vector<RefArea*> cellAreas_;
    std::vector<std::unique_ptr<RefArea>> areas_;
    std::map<std::pair<int32_t, int32_t>, Route> cache_;
    // Keys from most recently used to least.
    std::list<std::pair<int32_t, int32_t>> order_;
    // Returned by reference for every answer that has no route.
    const Route empty_;
};

// Random maps: scattered cells, or walls with gaps and blobs, at several densities.
std::vector<uint8_t> refRandomMap(int32_t w, int32_t h, int32_t kind) {
    // Kind 0 scatters blocked cells at a density drawn once per map. Any other kind draws walls
    // and blobs.
    std::vector<uint8_t> cells(static_cast<size_t>(w) * h, 0);
    if (kind == 0) {
        const int32_t percent = randomInt(0, 60);
        for (auto& c : cells)
            c = randomInt(0, 100) < percent ? 1 : 0;
        return cells;
    }
    const int32_t walls = randomInt(1, 8);
    for (int32_t i = 0; i < walls; ++i) {
        const bool vertical = randomInt(0, 2) == 0;
        const int32_t at = randomInt(0, vertical ? w : h);
        for (int32_t k = 0; k < (vertical ? h : w); ++k) {
            // Cells where randomInt(0, 10) returns 0 stay open as gaps in the wall.
            if (randomInt(0, 10) != 0)
                cells[vertical ? k * w + at : at * w + k] = 1;
        }
    }
    const int32_t blobs = randomInt(0, 6);
    for (int32_t i = 0; i < blobs; ++i) {
        const int32_t x0 = randomInt(0, w), y0 = randomInt(0, h), bw = randomInt(1, 6), bh = randomInt(1, 6);
        // Blobs are clipped at the right and bottom edges of the map.
        for (int32_t y = y0; y < std::min(h, y0 + bh); ++y) {
            for (int32_t x = x0; x < std::min(w, x0 + bw); ++x)
                cells[y * w + x] = 1;
        }
    }
    return cells;
}

// Requires the finder's areas in the same order as ref.live(), with equal ids, bounds, flags,
// neighbour order and links. It then requires equal cut ids and owning areas for every cell.
void expectRefGraphEqual(const RouteFinder& fast, const RefRouteFinder& ref, int32_t w, int32_t h) {
    const std::vector<RefArea*> refAreas = ref.live();
    // The ASSERT macros here return only from this helper, so the caller must check
    // HasFatalFailure itself.
    ASSERT_EQ(fast.areas().size(), refAreas.size());
    for (size_t i = 0; i < refAreas.size(); ++i) {
        const RouteArea& a = *fast.areas()[i];
        const RefArea& b = *refAreas[i];
        ASSERT_EQ(a.id, b.id);
        ASSERT_EQ(a.left, b.left);
        ASSERT_EQ(a.top, b.top);
        ASSERT_EQ(a.right, b.right);
        ASSERT_EQ(a.bottom, b.bottom);
        ASSERT_EQ(a.touchesBlocked, b.touchesBlocked) << a.id;
        ASSERT_EQ(a.neighbours.size(), b.neighbours.size()) << a.id;
        for (size_t k = 0; k < a.neighbours.size(); ++k) {
            ASSERT_EQ(a.neighbours[k]->id, b.neighbours[k]->id) << a.id;
            const RefLink& l = b.links.at(b.neighbours[k]->id);
            ASSERT_EQ(a.links[k].side, l.side);
            ASSERT_EQ(a.links[k].strip.left, l.strip.left);
            ASSERT_EQ(a.links[k].strip.top, l.strip.top);
            ASSERT_EQ(a.links[k].strip.right, l.strip.right);
            ASSERT_EQ(a.links[k].strip.bottom, l.strip.bottom);
        }
    }
    for (int32_t r = 0; r < h; ++r) {
        for (int32_t c = 0; c < w; ++c) {
            ASSERT_EQ(fast.cellAreaId(c, r), ref.id(c, r)) << c << "," << r;
            const RefArea* b = ref.areaAt(c, r);
            const RouteArea* a = fast.areaAt(c, r);
            ASSERT_EQ(a == nullptr, b == nullptr);
            if (a != nullptr) {
                ASSERT_EQ(a->id, b->id);
            }
        }
    }
}

// The fast build over the same cells as the literal one.
void refBuildFast(RouteFinder& fast, int32_t w, int32_t h, const std::vector<uint8_t>& cells) {
    // markBlocked takes the row first, like nearestAreaCell.
    fast.resetAreas(w, h);
    for (int32_t r = 0; r < h; ++r) {
        for (int32_t c = 0; c < w; ++c) {
            if (cells[r * w + c])
                fast.markBlocked(r, c);
        }
    }
    fast.buildAreaGraph();
}

TEST(RouteFinderReference, FastBuildAndRoutesEqualTheLiteralBuild) {
    // A fixed seed makes every map and query repeat from run to run.
    plat::srand15(20261214);
    size_t nonEmptyRoutes = 0;
    for (int32_t map = 0; map < 160; ++map) {
        const int32_t w = randomInt(1, 72);
        const int32_t h = randomInt(1, 72);
        const std::vector<uint8_t> cells = refRandomMap(w, h, map % 2);
        SCOPED_TRACE("map " + std::to_string(map) + " " + std::to_string(w) + "x" + std::to_string(h));
        // The map kind alternates each map and the search kind every two maps: map 0 is scattered
        // with vector search, map 1 walled with vector, map 2 scattered plain, map 3 walled plain.
        RouteFinder fast;
        // Both kinds of search, on both kinds of map.
        fast.setVectorSearch((map / 2) % 2 == 0);
        refBuildFast(fast, w, h, cells);
        RefRouteFinder ref(w, h, cells);
        expectRefGraphEqual(fast, ref, w, h);
        // Stops the test at the first graph mismatch; later queries would only repeat it.
        if (HasFatalFailure())
            return;
        for (int32_t q = 0; q < 60; ++q) {
            // Points a little outside the map too: they are clamped to their nearest cells.
            const Point from{randomInt(-40, 32 * w + 40), randomInt(-40, 32 * h + 40)};
            // Division truncates toward zero, so -40 maps to cell -1 but -20 maps to cell 0.
            const Point to{randomInt(-40, 32 * w + 40), randomInt(-40, 32 * h + 40)};
            const int32_t option = randomInt(0, 2);
            const bool player = randomInt(0, 2) == 0;
            const int32_t o = randomInt(0, 8);
            const auto n1 = fast.nearestAreaCell(from.y / 32, from.x / 32, o);
            const auto n2 = ref.nearest(from.y / 32, from.x / 32, o);
            ASSERT_EQ(n1.has_value(), n2.has_value());
            if (n1) {
                ASSERT_EQ(n1->x, n2->x);
                ASSERT_EQ(n1->y, n2->y);
            }
            const Route& a = fast.findRoute(option, player, from, to);
            // ref is handed the finder for its octant and straight-walk checks, so these routes
            // compare only the cutting, linking, search and cache.
            const Route& b = ref.findRoute(fast, option, player, from, to);
            ASSERT_EQ(a.size(), b.size()) << "query " << q;
            for (size_t i = 0; i < a.size(); ++i) {
                ASSERT_EQ(a[i].x, b[i].x) << "query " << q << " point " << i;
                ASSERT_EQ(a[i].y, b[i].y) << "query " << q << " point " << i;
            }
            nonEmptyRoutes += a.empty() ? 0 : 1;
        }
    }
    // The maps must exercise the search, not only its early answers.
    EXPECT_GT(nonEmptyRoutes, 500u);
}

} // namespace

namespace {

// Display points far off the map: the start cell stays where it was asked, so the first steps of
// the search are long ones.
TEST(RouteFinderReference, RoutesFromFarOffTheMapEqualTheLiteralSearch) {
    // At 2000000 display units off the map, the start cell is 62500 cells away, so the first
    // step's cost dwarfs the rest.
    plat::srand15(105);
    const Point farPoints[] = {{-2000000, 500}, {500, -2000000}, {60000000, 60000000}, {-60000000, 700},
                               {900, 60000000}};
    size_t nonEmptyRoutes = 0;
    for (int32_t map = 0; map < 24; ++map) {
        const int32_t w = randomInt(20, 90);
        const int32_t h = randomInt(20, 90);
        const std::vector<uint8_t> cells = refRandomMap(w, h, map % 2);
        SCOPED_TRACE("map " + std::to_string(map) + " " + std::to_string(w) + "x" + std::to_string(h));
        RouteFinder fast;
        refBuildFast(fast, w, h, cells);
        RefRouteFinder ref(w, h, cells);
        for (const Point& from : farPoints) {
            // Goals stay on the map, so only the start differs from the first test.
            const Point to{randomInt(0, 32 * w), randomInt(0, 32 * h)};
            const int32_t option = randomInt(0, 2);
            const Route& a = fast.findRoute(option, false, from, to);
            const Route& b = ref.findRoute(fast, option, false, from, to);
            ASSERT_EQ(a.size(), b.size()) << from.x << "," << from.y;
            for (size_t i = 0; i < a.size(); ++i) {
                ASSERT_EQ(a[i].x, b[i].x) << from.x << "," << from.y << " point " << i;
                ASSERT_EQ(a[i].y, b[i].y) << from.x << "," << from.y << " point " << i;
            }
            nonEmptyRoutes += a.empty() ? 0 : 1;
        }
    }
    EXPECT_GT(nonEmptyRoutes, 30u);
}

} // namespace

namespace {

// The search itself, asked directly: every area's cost must be the same double, and every entry
// cell the same, including those the search left from earlier ones. Both kinds of search, from
// start cells on the map and far off it, toward goals in any area.
TEST(RouteFinderReference, SearchCostsAndEntryCellsEqualTheLiteralSearch) {
    // Unlike the tests above, this one bypasses findRoute and its cache and calls the area search
    // directly.
    plat::srand15(1058);
    size_t found = 0;
    for (int32_t map = 0; map < 48; ++map) {
        const int32_t w = randomInt(1, 72);
        const int32_t h = randomInt(1, 72);
        const std::vector<uint8_t> cells = refRandomMap(w, h, map % 2);
        const bool vector = (map / 2) % 2 == 0;
        SCOPED_TRACE("map " + std::to_string(map) + " " + std::to_string(w) + "x" + std::to_string(h) +
                     (vector ? " four lanes" : " plain"));
        RouteFinder fast;
        fast.setVectorSearch(vector);
        refBuildFast(fast, w, h, cells);
        RefRouteFinder ref(w, h, cells);
        const std::vector<RefArea*> refAreas = ref.live();
        ASSERT_EQ(fast.areas().size(), refAreas.size());
        if (refAreas.empty())
            continue;
        for (int32_t q = 0; q < 40; ++q) {
            const size_t i = randomBelow(refAreas.size());
            const size_t j = randomBelow(refAreas.size());
            // Start cells are up to one cell off the map, and every eighth query starts far away.
            Point c0{randomInt(-1, w + 1), randomInt(-1, h + 1)};
            if (q % 8 == 0)
                c0 = {randomInt(-2000000, 2000000), randomInt(-2000000, 2000000)};
            const int32_t option = randomInt(0, 2);
            // These are copied rather than held by reference, because each finder clears its costs
            // at its next search.
            const Route a = fast.searchAreas(*fast.areas()[i], *fast.areas()[j], c0, option);
            const Route b = ref.search(*refAreas[i], *refAreas[j], c0, option);
            ASSERT_EQ(a.size(), b.size()) << "query " << q;
            for (size_t k = 0; k < a.size(); ++k) {
                ASSERT_EQ(a[k].x, b[k].x) << "query " << q << " point " << k;
                ASSERT_EQ(a[k].y, b[k].y) << "query " << q << " point " << k;
            }
            // Every area is checked, including ones this search did not reach. Their entry cells
            // come from earlier queries on the same map, so a difference left over from any
            // earlier search shows up here.
            for (size_t k = 0; k < refAreas.size(); ++k) {
                const std::optional<double> fastCost = fast.searchedCost(*fast.areas()[k]);
                const std::optional<double> refCost = ref.searchedCost(*refAreas[k]);
                ASSERT_EQ(fastCost.has_value(), refCost.has_value()) << "query " << q << " area " << k;
                if (fastCost) {
                    ASSERT_EQ(*fastCost, *refCost) << "query " << q << " area " << k;
                }
                const Point fastEntry = fast.searchedEntry(*fast.areas()[k]);
                ASSERT_EQ(fastEntry.x, refAreas[k]->entryCell.x) << "query " << q << " area " << k;
                ASSERT_EQ(fastEntry.y, refAreas[k]->entryCell.y) << "query " << q << " area " << k;
            }
            found += a.empty() ? 0 : 1;
        }
    }
    // Most searches must find their goal and walk back, not stop early.
    EXPECT_GT(found, 600u);
}

} // namespace

namespace {

// The four-lane search against the plain one on maps of battle size and on maps as wide as the
// search's packed cells allow and one beyond: over many random pairs, the same routes, and every
// area the same cost and entry cell after each search.
TEST(RouteFinderReference, FourLaneSearchEqualsThePlainOneOnLargeMaps) {
    struct MapCase {
        int32_t w;
        int32_t h;
        int32_t queries;
    };
    // The large square cases get 25 and 12 clumps of woods respectively (w * h / 1600).
    const MapCase cases[] = {{200, 200, 300}, {160, 120, 300}, {32000, 3, 60}, {32001, 3, 60}};
    plat::srand15(5402);
    size_t found = 0;
    for (const MapCase& m : cases) {
        SCOPED_TRACE(std::to_string(m.w) + "x" + std::to_string(m.h));
        std::vector<uint8_t> cells(static_cast<size_t>(m.w) * m.h, 0);
        if (m.h > 3) {
            // Woods: round clumps with ragged rims, which leave dead ends and narrow passages.
            for (int32_t wood = 0; wood < m.w * m.h / 1600; ++wood) {
                // Each clump is a disc of radius 2 to 9, clipped to the map. About nine in ten of
                // its cells are blocked, which leaves the rim ragged.
                const int32_t cx = randomInt(0, m.w), cy = randomInt(0, m.h), r = randomInt(2, 9);
                for (int32_t y = std::max(cy - r, 0); y <= std::min(cy + r, m.h - 1); ++y) {
                    for (int32_t x = std::max(cx - r, 0); x <= std::min(cx + r, m.w - 1); ++x) {
                        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r && randomInt(0, 100) < 90)
                            cells[static_cast<size_t>(y) * m.w + x] = 1;
                    }
                }
            }
        } else {
            // A long strip with walls across it and a gap in each.
            for (int32_t x = 50; x < m.w; x += randomInt(50, 400)) {
                // One open row per wall keeps the strip passable end to end through single-cell
                // gaps.
                const int32_t gap = randomInt(0, m.h);
                for (int32_t y = 0; y < m.h; ++y)
                    cells[static_cast<size_t>(y) * m.w + x] = y == gap ? 0 : 1;
            }
        }
        // Two finders built from the same cells, differing only in search kind.
        RouteFinder lanes;
        RouteFinder plain;
        lanes.setVectorSearch(true);
        plain.setVectorSearch(false);
        refBuildFast(lanes, m.w, m.h, cells);
        refBuildFast(plain, m.w, m.h, cells);
        const std::vector<RouteArea*>& areas = lanes.areas();
        ASSERT_EQ(areas.size(), plain.areas().size());
        for (int32_t q = 0; q < m.queries; ++q) {
            const size_t i = randomBelow(areas.size());
            const size_t j = randomBelow(areas.size());
            const RouteArea& a = *areas[i];
            // Starts inside area i's rectangle, and every tenth query starts far off the map.
            Point c0{randomInt(a.left, a.right), randomInt(a.top, a.bottom)};
            if (q % 10 == 0)
                c0 = {randomInt(-2000000, 2000000), randomInt(-2000000, 2000000)};
            const int32_t option = randomInt(0, 2);
            const Route r1 = lanes.searchAreas(*areas[i], *areas[j], c0, option);
            const Route r2 = plain.searchAreas(*plain.areas()[i], *plain.areas()[j], c0, option);
            ASSERT_EQ(r1.size(), r2.size()) << "query " << q;
            for (size_t k = 0; k < r1.size(); ++k) {
                ASSERT_EQ(r1[k].x, r2[k].x) << "query " << q << " point " << k;
                ASSERT_EQ(r1[k].y, r2[k].y) << "query " << q << " point " << k;
            }
            // Both finders must leave every area with the same cost and entry cell, not only the
            // same route.
            for (size_t k = 0; k < areas.size(); ++k) {
                const std::optional<double> c1 = lanes.searchedCost(*areas[k]);
                const std::optional<double> c2 = plain.searchedCost(*plain.areas()[k]);
                ASSERT_EQ(c1.has_value(), c2.has_value()) << "query " << q << " area " << k;
                if (c1) {
                    ASSERT_EQ(*c1, *c2) << "query " << q << " area " << k;
                }
                const Point e1 = lanes.searchedEntry(*areas[k]);
                const Point e2 = plain.searchedEntry(*plain.areas()[k]);
                ASSERT_EQ(e1.x, e2.x) << "query " << q << " area " << k;
                ASSERT_EQ(e1.y, e2.y) << "query " << q << " area " << k;
            }
            found += r1.empty() ? 0 : 1;
        }
    }
    EXPECT_GT(found, 500u);
}

} // namespace
