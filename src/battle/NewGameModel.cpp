/*
 * A square grid of buckets over the battlefield, each holding entries for the units and collidable
 * blocks filed in it, answers the battle's spatial questions. These are how far a unit would
 * overlap others at a point, which enemy is within hand reach, what a missile's picture touches,
 * where the nearest free spot is, whether friends block the way ahead, and which units lie in a
 * rectangle. Units are filed by their indexX/indexY and refiled through moveUnit, while blocks are
 * filed once by their anchor. attachStage empties every bucket, so objects are inserted after it.
 * Rectangle queries share walkRect, whose visit stamps let each bucket be seen once per walk.
 */
#include "battle/NewGameModel.h"

#include "battle/Block.h"
#include "battle/NewGameStage.h"
#include "battle/Person.h"
#include "battle/Unit.h"
#include "base/Utility.h"
#include "gamedata/GameData.h"
#include "gamedata/SkillData.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <numbers>
#include <unordered_set>

namespace {

// One bucket step per octant: octant 0 is up (y falls), and each next octant turns one step to the
// left, ending at up-right.
constexpr int32_t kOctantSteps[8][2] = {{0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}};
// The free-point search turns to o - 1 first, the enemy search to o + 1.
constexpr int32_t kOctantSearch[8] = {0, -1, 1, -2, 2, -3, 3, 4};
// Both search orders list each of the eight turns once and try the opposite octant (k = 4) last.
constexpr int32_t kFacingSearch[8] = {0, 1, -1, 2, -2, 3, -3, 4};
// Rectangle walks reach this far past the grid: one bucket plus what the ground may shift.
constexpr int64_t kWalkMargin = NewGameModel::bucketSize + 256;
constexpr float kPiF = std::numbers::pi_v<float>;
constexpr float kHalfPiF = kPiF / 2;

// Wraps negative turns too: octant 0 with k = -3 gives (-3 % 8 + 8) % 8 = 5.
int32_t octantAfter(int32_t octant, int32_t k) { return ((octant + k) % 8 + 8) % 8; }

// Distances are rounded in single precision, as the rest of the battle's arithmetic.
int64_t roundedDistance(int64_t dx, int64_t dy) {
    // Adding 0.5 before truncating rounds to nearest: dx = 3, dy = 4 gives 5.0 + 0.5, so 5.
    return static_cast<int64_t>(std::sqrt(static_cast<float>(dx * dx + dy * dy)) + 0.5f);
}

bool overlapsStrictly(const Rect& a, const Rect& b) {
    // Rectangles that only share an edge (a.right == b.left) do not overlap.
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

Rect spriteRect(const Chara& c) { return {c.left, c.top, c.right, c.bottom}; }

// The camp a unit's attack seeks: the other camp, or its own for a confused unit that misses.
std::optional<int32_t> campSought(const Unit& unit) {
    // A unit without a side seeks no camp, so every query built on this finds nothing for it.
    if (!unit.side)
        return std::nullopt;
    int32_t camp = 1 - unit.side->camp();
    if (unit.inAilment(Unit::kConfusion)) {
        // The miss chance is a percentage from the game context, 50 when there is no game data; it
        // is rolled anew on each call.
        const int32_t miss = unit.gameData ? unit.gameData->getContextInt("unit_confusion_miss", 50) : 50;
        if (randomInt(0, 100) < miss)
            camp = 1 - camp;
    }
    return camp;
}

// A unit without a side belongs to no camp.
bool inCamp(const Unit& unit, int32_t camp) { return unit.side && unit.side->camp() == camp; }

} // namespace

// The base gets the count as given, but this grid keeps at least one bucket per row. Stamps start
// at 0, and walkRect raises the generation before its first use, so no bucket counts as visited
// yet.
NewGameModel::NewGameModel(int32_t bucketCount)
    : GameModel(bucketCount), bucketCount(std::max(bucketCount, 1)),
      buckets_(static_cast<size_t>(this->bucketCount) * static_cast<size_t>(this->bucketCount)) {
    // Each bucket takes its room when its first object arrives: most of the grid stays empty.
    visitStamp_.assign(buckets_.size(), 0);
}

// Every bucket is emptied, so units and blocks must be inserted again after a stage is attached;
// the route finder is given the same stage.
void NewGameModel::attachStage(bool flat, NewGameStage* battleStage) {
    flatStage = flat;
    stage = battleStage;
    routes.setStage(battleStage);
    for (Bucket& bucket : buckets_)
        bucket.clear();
}

// Coordinates are clamped, so a point left of or above the grid falls into row or column 0 and one
// past its end falls into the last, making the edge buckets also hold everything off the grid.
int32_t NewGameModel::bucketIndex(int32_t x, int32_t y) const {
    const int32_t row = std::min(std::max(y, 0) >> bucketShift, bucketCount - 1);
    const int32_t column = std::min(std::max(x, 0) >> bucketShift, bucketCount - 1);
    return row * bucketCount + column;
}

const NewGameModel::Bucket& NewGameModel::bucketAt(int32_t x, int32_t y) const {
    return buckets_[static_cast<size_t>(bucketIndex(x, y))];
}

// A bucket's room is reserved the first time it is written to, removals included.
NewGameModel::Bucket& NewGameModel::mutableBucketAt(int32_t x, int32_t y) {
    Bucket& bucket = buckets_[static_cast<size_t>(bucketIndex(x, y))];
    if (bucket.capacity() == 0)
        bucket.reserve(kCellRoom);
    return bucket;
}

// Units are filed under their index position with their battle serial. Blocks are filed only when
// they have coll, under their anchor, with a fresh serial at each insertion. Any other Chara is
// ignored.
void NewGameModel::insertUnit(Chara* object) {
    if (auto* unit = dynamic_cast<Unit*>(object)) {
        mutableBucketAt(unit->indexX, unit->indexY).push_back({unit, unit, nullptr, unit->battleSerial});
        return;
    }
    auto* block = dynamic_cast<Block*>(object);
    if (!block || !block->coll)
        return;
    mutableBucketAt(block->anchorX, block->anchorY).push_back({block, nullptr, block, nextBattleSerial()});
}

// Files without removing, so the unit must not already be in a bucket; moveUnit removes it first.
void NewGameModel::insertAt(int32_t x, int32_t y, Unit* unit) {
    unit->indexX = x;
    unit->indexY = y;
    mutableBucketAt(x, y).push_back({unit, unit, nullptr, unit->battleSerial});
}

// Searches only the bucket of the unit's current indexX/indexY, so those must still be the values
// it was filed under. Only the first matching entry is erased.
void NewGameModel::removeUnit(Unit* unit) {
    Bucket& bucket = mutableBucketAt(unit->indexX, unit->indexY);
    const auto found = std::find_if(bucket.begin(), bucket.end(), [unit](const Entry& e) { return e.unit == unit; });
    if (found != bucket.end())
        bucket.erase(found);
}

// When the masked coordinates match, the entry stays in its bucket and only the index position
// changes; otherwise the unit is taken out and filed at the new point.
void NewGameModel::moveUnit(int32_t x, int32_t y, Unit* unit) {
    if ((x & bucketMask) == (unit->indexX & bucketMask) && (y & bucketMask) == (unit->indexY & bucketMask)) {
        unit->indexX = x;
        unit->indexY = y;
        return;
    }
    removeUnit(unit);
    insertAt(x, y, unit);
}

// Returns the largest overlap in pixels at (x, y), starting from the stage's overhang over the
// unit's square, and stops as soon as it reaches limit. A static, engaged or other-side unit, or a
// pair both in order mode 2, is kept off by the full radius. Other friends use the smaller
// collision radius, so they can pack closer. For example, radius 16 against 16 at distance 20
// overlaps by 12.
int32_t NewGameModel::isOccupied(const Unit* unit, int32_t x, int32_t y, int32_t limit) const {
    const int32_t d = unit->radius;
    const int32_t e = unit->collisionRadius();
    int64_t result = stage ? stage->overhang({x - d, y - d, x + d, y + d}) : 0;
    if (result >= limit)
        return static_cast<int32_t>(result);
    // Only the 3×3 buckets around the point are read, so a reach longer than one bucket can miss
    // objects. At the grid's edge, clamping reads the same bucket more than once, which cannot
    // change a maximum.
    for (int32_t j = -1; j <= 1; ++j) {
        for (int32_t i = -1; i <= 1; ++i) {
            const int64_t px = int64_t{x} + i * bucketSize;
            const int64_t py = int64_t{y} + j * bucketSize;
            const Bucket& bucket = bucketAt(static_cast<int32_t>(std::clamp<int64_t>(px, INT32_MIN, INT32_MAX)),
                                            static_cast<int32_t>(std::clamp<int64_t>(py, INT32_MIN, INT32_MAX)));
            for (const Entry& entry : bucket) {
                int64_t reach = 0;
                int64_t ox = 0;
                int64_t oy = 0;
                if (entry.unit) {
                    const Unit* o = entry.unit;
                    if (o == unit)
                        continue;
                    const bool full = o->isStatic || o->adjacentEnemy || o->side != unit->side ||
                                      (unit->orderMode == 2 && o->orderMode == 2);
                    reach = int64_t{full ? d : e} + o->radius;
                    ox = o->indexX;
                    oy = o->indexY;
                } else {
                    reach = int64_t{d} + entry.block->radius;
                    ox = entry.block->anchorX;
                    oy = entry.block->anchorY;
                }
                const int64_t overlap = reach - roundedDistance(ox - x, oy - y);
                result = std::max(result, overlap);
                if (result >= limit)
                    return static_cast<int32_t>(std::min<int64_t>(result, INT32_MAX));
            }
        }
    }
    return static_cast<int32_t>(std::clamp<int64_t>(result, INT32_MIN, INT32_MAX));
}

// Returns the first unit of the sought camp whose feet are closer than hand range (the unit's
// radius while escaping) plus both radii. With radius 16, hand range 24 and a 16-radius enemy,
// that is under 56. The unit's own bucket is searched first, then the neighbours in facing order,
// so an enemy ahead is found before a nearer one behind.
Unit* NewGameModel::pickAdjacentEnemy(const Unit* unit) const {
    const std::optional<int32_t> camp = campSought(*unit);
    if (!camp)
        return nullptr;
    const int32_t fx = unit->footX;
    const int32_t fy = unit->footY;
    const int64_t d = unit->radius;
    const int64_t e = unit->escaping ? unit->radius : unit->handRange;
    const auto search = [&](const Bucket& bucket) -> Unit* {
        for (const Entry& entry : bucket) {
            Unit* o = entry.unit;
            if (!o || o == unit || !inCamp(*o, *camp))
                continue;
            if (roundedDistance(int64_t{o->footX} - fx, int64_t{o->footY} - fy) < e + o->radius + d)
                return o;
        }
        return nullptr;
    };
    if (Unit* found = search(bucketAt(fx, fy)))
        return found;
    for (const int32_t k : kFacingSearch) {
        const int32_t octant = octantAfter(unit->facing, k);
        const int64_t px = int64_t{fx} + kOctantSteps[octant][0] * bucketSize;
        const int64_t py = int64_t{fy} + kOctantSteps[octant][1] * bucketSize;
        const Bucket& bucket = bucketAt(static_cast<int32_t>(std::clamp<int64_t>(px, INT32_MIN, INT32_MAX)),
                                        static_cast<int32_t>(std::clamp<int64_t>(py, INT32_MIN, INT32_MAX)));
        if (Unit* found = search(bucket))
            return found;
    }
    return nullptr;
}

// A d360 picture is long and rotated, so its rectangle is replaced by a row of squares along its
// long axis; sides under 32 count as 32, and a ratio under 2 keeps the rectangle. For example, a
// 200×40 rectangle at (0, 0) with zero angle gives k = 5 and s = 40. The end point is then (0,
// 20), and steps of (40, 0) centre five 40-pixel squares at x = 20, 60, 100, 140 and 180.
std::vector<Rect> NewGameModel::missileQueryRects(const SkillData* skill, const Rect& rect, double drawAngle) {
    if (!skill || !skill->d360)
        return {rect};
    const int64_t width = std::abs(int64_t{rect.right} - rect.left);
    const int64_t height = std::abs(int64_t{rect.bottom} - rect.top);
    const int64_t w = std::max<int64_t>(width, 32);
    const int64_t h = std::max<int64_t>(height, 32);
    const int64_t longSide = std::max(w, h);
    const int64_t shortSide = std::min(w, h);
    const int64_t k = longSide / shortSide;
    if (k < 2)
        return {rect};
    const int64_t n = std::min<int64_t>(k, 100);
    const int64_t s = longSide / k;
    const int64_t cx = rect.left + (int64_t{rect.right} - rect.left) / 2;
    const int64_t cy = rect.top + (int64_t{rect.bottom} - rect.top) / 2;
    float a = static_cast<float>(drawAngle) + static_cast<float>(skill->d360Adj) + kHalfPiF;
    // A wider-than-tall picture's long axis lies a further quarter turn round.
    if (w > h)
        a += kHalfPiF;
    const float half = static_cast<float>(longSide) / 2;
    const int64_t endX = cx + static_cast<int64_t>(std::cos(a) * half);
    // The sine is subtracted because screen y grows downward.
    const int64_t endY = cy - static_cast<int64_t>(std::sin(a) * half);
    const float side = static_cast<float>(s);
    const int64_t stepX = static_cast<int64_t>(std::cos(a + kPiF) * side);
    const int64_t stepY = -static_cast<int64_t>(std::sin(a + kPiF) * side);
    const auto clamp32 = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    std::vector<Rect> squares;
    squares.reserve(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) {
        const int64_t x = endX + stepX / 2 + i * stepX;
        const int64_t y = endY + stepY / 2 + i * stepY;
        squares.push_back({clamp32(x - s / 2), clamp32(y - s / 2), clamp32(x + s / 2), clamp32(y + s / 2)});
    }
    return squares;
}

// Samples one point per bucket width from one bucket before the rectangle to one after, limited to
// the grid plus the margin. Each sample is moved to the stage's ground point before it picks a
// bucket. A visit that returns true ends the walk, which then returns true. The stamps are shared,
// so a walk started inside a visit would change the generation and let the outer walk see its
// buckets again.
template <typename Visit> bool NewGameModel::walkRect(const Rect& rect, Visit&& visit) const {
    // Every bucket at most once per walk: a bucket seen again holds the same objects.
    if (++visitGeneration_ == 0) {
        std::fill(visitStamp_.begin(), visitStamp_.end(), 0);
        visitGeneration_ = 1;
    }
    const int64_t lo = -kWalkMargin;
    const int64_t hi = int64_t{bucketCount} * bucketSize + kWalkMargin;
    const auto firstSample = [lo](int64_t from) {
        // A start below the margin moves up by whole buckets, to the first sample at or above it,
        // keeping its place in the sampling pattern.
        return from < lo ? from + (lo - from + bucketSize - 1) / bucketSize * bucketSize : from;
    };
    const int64_t y1 = std::min(int64_t{rect.bottom} + bucketSize, hi);
    const int64_t x1 = std::min(int64_t{rect.right} + bucketSize, hi);
    for (int64_t y = firstSample(int64_t{rect.top} - bucketSize); y <= y1; y += bucketSize) {
        for (int64_t x = firstSample(int64_t{rect.left} - bucketSize); x <= x1; x += bucketSize) {
            Point p{static_cast<int32_t>(x), static_cast<int32_t>(y)};
            if (stage)
                p = stage->groundPointAt(p.x, p.y, true);
            const int32_t index = bucketIndex(p.x, p.y);
            if (visitStamp_[static_cast<size_t>(index)] == visitGeneration_)
                continue;
            visitStamp_[static_cast<size_t>(index)] = visitGeneration_;
            if (visit(buckets_[static_cast<size_t>(index)]))
                return true;
        }
    }
    return false;
}

namespace {

// Units other than the attacker that are in the sought camp are hit when their hit rectangle
// overlaps. Blocks are hit only for a moving skill, only if they are walls, and wall2 blocks only
// for side index 1.
struct MissileRule {
    const Unit* attacker = nullptr;
    int32_t camp = 0;
    bool blocksHit = false;
    bool wall2Hit = false;

    bool hits(const NewGameModel::Entry& entry, const Rect& query) const {
        if (entry.unit) {
            const Unit* o = entry.unit;
            return o != attacker && inCamp(*o, camp) && overlapsStrictly(o->hitRect(), query);
        }
        const Block* block = entry.block;
        if (!blocksHit || !block->wall || (block->wall2 && !wall2Hit))
            return false;
        return overlapsStrictly(block->collisionBox, query);
    }
};

// The camp, confusion roll included, is decided once per query and holds for every square of it.
std::optional<MissileRule> missileRule(const Unit* attacker, const SkillData* skill) {
    if (!attacker)
        return std::nullopt;
    const std::optional<int32_t> camp = campSought(*attacker);
    if (!camp)
        return std::nullopt;
    MissileRule rule;
    rule.attacker = attacker;
    rule.camp = *camp;
    rule.blocksHit = skill && skill->speed != 0.0;
    // The side is never null here, since campSought returned a camp.
    rule.wall2Hit = attacker->side->sideIndex == 1;
    return rule;
}

} // namespace

// Returns the first match in order of the squares from the picture's end, and within a square in
// bucket walk order.
Chara* NewGameModel::findMissileTarget(const Unit* attacker, const SkillData* skill, const Rect& rect,
                                       double drawAngle) const {
    const std::optional<MissileRule> rule = missileRule(attacker, skill);
    if (!rule)
        return nullptr;
    Chara* found = nullptr;
    for (const Rect& query : missileQueryRects(skill, rect, drawAngle)) {
        const bool hit = walkRect(query, [&](const Bucket& bucket) {
            for (const Entry& entry : bucket) {
                if (rule->hits(entry, query)) {
                    found = entry.object;
                    return true;
                }
            }
            return false;
        });
        if (hit)
            return found;
    }
    return nullptr;
}

// The result lives in one static vector that the next call clears, so copy it before querying
// again. An object met in several squares or buckets is kept once, by serial, and the list comes
// out in serial order.
const std::vector<Chara*>& NewGameModel::findMissileTargets(const Unit* attacker, const SkillData* skill,
                                                            const Rect& rect, double drawAngle) const {
    static std::vector<Chara*> targets;
    targets.clear();
    const std::optional<MissileRule> rule = missileRule(attacker, skill);
    if (!rule)
        return targets;
    std::vector<const Entry*> hits;
    for (const Rect& query : missileQueryRects(skill, rect, drawAngle)) {
        walkRect(query, [&](const Bucket& bucket) {
            for (const Entry& entry : bucket) {
                if (rule->hits(entry, query))
                    hits.push_back(&entry);
            }
            return false;
        });
    }
    // Equal serials end up side by side, so comparing neighbours removes the repeats.
    std::sort(hits.begin(), hits.end(), [](const Entry* a, const Entry* b) { return a->serial < b->serial; });
    for (size_t i = 0; i < hits.size(); ++i) {
        if (i == 0 || hits[i]->serial != hits[i - 1]->serial)
            targets.push_back(hits[i]->object);
    }
    return targets;
}

// A breadth-first search over a 16-pixel lattice, grown around the given octant. It returns the
// first point whose overlap is under kFreeLimit, and gives up after kFreeSearchLimit points or
// when the start lies off the map. Points outside int32 or not shown by the stage are never
// queued.
std::optional<Point> NewGameModel::nearestFreeCell(const Unit* unit, int32_t x, int32_t y, int32_t octant) const {
    const auto insideMap = [this](int64_t px, int64_t py) {
        if (px < INT32_MIN || px > INT32_MAX || py < INT32_MIN || py > INT32_MAX)
            return false;
        return !stage || stage->containsDisplayPoint({static_cast<int32_t>(px), static_cast<int32_t>(py)}, 0);
    };
    if (!insideMap(x, y))
        return std::nullopt;
    const auto key = [](int32_t px, int32_t py) {
        // Packs y into the high half and x into the low half, so each lattice point has one key.
        return uint64_t{static_cast<uint32_t>(py)} << 32 | static_cast<uint32_t>(px);
    };
    std::deque<Point> queue{{x, y}};
    std::unordered_set<uint64_t> marked{key(x, y)};
    for (int32_t taken = 0; !queue.empty() && taken < kFreeSearchLimit; ++taken) {
        const Point p = queue.front();
        queue.pop_front();
        if (isOccupied(unit, p.x, p.y, kFreeLimit) < kFreeLimit)
            return p;
        for (const int32_t k : kOctantSearch) {
            const int32_t o = octantAfter(octant, k);
            const int64_t qx = int64_t{p.x} + 16 * kOctantSteps[o][0];
            const int64_t qy = int64_t{p.y} + 16 * kOctantSteps[o][1];
            if (!insideMap(qx, qy))
                continue;
            const Point q{static_cast<int32_t>(qx), static_cast<int32_t>(qy)};
            if (marked.insert(key(q.x, q.y)).second)
                queue.push_back(q);
        }
    }
    return std::nullopt;
}

// Probes one point, or two for a player-controlled unit, at radius + 32 and radius + 96 pixels
// along angle plus a quarter turn. Only same-side units of another troop block, when the probe
// falls inside their radius (plus 8 for the player); blocks, enemies and the unit's own troop
// never do.
bool NewGameModel::blockedAhead(const Unit* unit, double angle) const {
    const int32_t fx = unit->footX;
    const int32_t fy = unit->footY;
    const int32_t r = unit->radius;
    const int32_t extra = unit->playerControlled ? 8 : 0;
    const int32_t probes = unit->playerControlled ? 2 : 1;
    const float a = static_cast<float>(angle) + kHalfPiF;
    for (int32_t k = 0; k < probes; ++k) {
        const float distance = static_cast<float>(r + 32 + 64 * k);
        const int64_t px = fx + static_cast<int64_t>(0.5f + distance * std::cos(a));
        const int64_t py = fy - static_cast<int64_t>(0.5f + distance * std::sin(a));
        // Each probe also reads the neighbours toward the nearer bucket edges: a point in a
        // bucket's low half reads the bucket before it.
        const int64_t sideX = (px & (bucketSize - 1)) < bucketSize / 2 ? -bucketSize : bucketSize;
        const int64_t sideY = (py & (bucketSize - 1)) < bucketSize / 2 ? -bucketSize : bucketSize;
        const int64_t points[4][2] = {{px, py}, {px + sideX, py}, {px, py + sideY}, {px + sideX, py + sideY}};
        for (const auto& point : points) {
            const Bucket& bucket = bucketAt(static_cast<int32_t>(std::clamp<int64_t>(point[0], INT32_MIN, INT32_MAX)),
                                            static_cast<int32_t>(std::clamp<int64_t>(point[1], INT32_MIN, INT32_MAX)));
            for (const Entry& entry : bucket) {
                const Unit* o = entry.unit;
                if (!o || o->side != unit->side || o->troop == unit->troop)
                    continue;
                if (roundedDistance(o->footX - px, o->footY - py) < int64_t{o->radius} + extra)
                    return true;
            }
        }
    }
    return false;
}

// Without out, returns the first live, non-static unit of a kind in kindMask whose sprite overlaps
// rect; with out, appends every such unit and returns nullptr. Each bucket is visited once per
// walk, so a unit filed once is listed once.
Unit* NewGameModel::unitsInRect(const Rect& rect, int32_t kindMask, const Unit* excluded,
                                std::vector<Unit*>* out) const {
    Unit* found = nullptr;
    walkRect(rect, [&](const Bucket& bucket) {
        for (const Entry& entry : bucket) {
            Unit* o = entry.unit;
            if (!o || o->isStatic || o == excluded || o->dead || !o->side || !(o->side->kind & kindMask))
                continue;
            if (!overlapsStrictly(spriteRect(*o), rect))
                continue;
            if (!out) {
                found = o;
                return true;
            }
            out->push_back(o);
        }
        return false;
    });
    return found;
}

// The unit only tells the route finder whether it is player-controlled; no unit counts as not.
const Route& NewGameModel::findRoute(int32_t routeOption, const Unit* unit, const Point& from, const Point& to) {
    return routes.findRoute(routeOption, unit != nullptr && unit->playerControlled != 0, from, to);
}
