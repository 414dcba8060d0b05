/*
 * Implements a battle commander's side. It owns troops, units and static objects, which
 * releaseUnits and the destructor delete, while clearUnits only forgets them. Target searches
 * measure distances between units' foot points, and collectUnitsInRect scans the spatial buckets
 * of the stage's model. Deployment has two forms: arrangeTroops spreads the computer-led troops
 * over free squares found by a random walk from the start point, and arrangeTroopsInLines sorts
 * every troop and sets them in a front and a rear line across the heading.
 */
#include "battle/Person.h"

#include "battle/NewGameModel.h"
#include "battle/NewGameStage.h"
#include "battle/Troop.h"
#include "battle/Unit.h"
#include "battle/BattleHost.h"
#include "engine/GameMngBase.h"
#include "engine/ui/CharaGeometry.h"
#include "base/Utility.h"
#include "gamedata/ContextSettings.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <unordered_set>

namespace {

// A unit step for each direction index. arrangeTroops scales it by kArrangeHalfSquare (200), so
// each next square, 400 wide, overlaps the previous one by half.
constexpr int32_t kDirectionSteps[8][2] = {{0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}};
// Troops spread out in squares of twice this.
constexpr int32_t kArrangeHalfSquare = 200;
// Once so many restarts found no free square, places overlapping units are taken.
constexpr int32_t kArrangeRestarts = 8;
// Line slots closer to the map edge than this send the troop to the start point.
constexpr int32_t kLineEdgeMargin = 64;

double unitDistance(const Unit& a, const Unit& b) { return distanceBetween(a.footX, a.footY, b.footX, b.footY); }

uint64_t pointKey(int32_t x, int32_t y) {
    // Both halves are taken as unsigned 32 bits, so negative coordinates still give distinct keys.
    // For example, (-1, 0) and (0, -1) fill different halves.
    return uint64_t{static_cast<uint32_t>(y)} << 32 | static_cast<uint32_t>(x);
}

Rect squareAround(int64_t x, int64_t y) {
    // Takes 64-bit centres so that x ± 200 cannot overflow, then clamps each edge into the int32
    // range.
    const auto clampTo = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    return {clampTo(x - kArrangeHalfSquare), clampTo(y - kArrangeHalfSquare), clampTo(x + kArrangeHalfSquare),
            clampTo(y + kArrangeHalfSquare)};
}

// The heading of a direction index, in single precision.
double headingOf(int32_t direction) {
    return static_cast<double>(static_cast<float>(direction) * static_cast<float>(kQuarterPi));
}

// Only the first member decides, and an empty troop is never player-led.
bool ledByPlayer(const Troop* troop) { return !troop->members.empty() && troop->members.front()->playerControlled; }

} // namespace

Person::Person(GameManager* manager, int32_t kind) : manager(manager), kind(kind) {}

// Deletes everything the side still holds, so lists that clearUnits already emptied delete
// nothing.
Person::~Person() { releaseUnits(); }

void Person::clearUnits() {
    troops.clear();
    units.clear();
    staticObjects.clear();
    // The lists are emptied without deleting their contents, so a later releaseUnits frees none of
    // what was listed here.
    livingUnits = 0;
}

void Person::setSide(PowerData* power, int32_t index, Person* against) {
    sidePower = power;
    sideIndex = static_cast<uint8_t>(index);
    opponent = against;
    commandState = kSideAssigned;
}

void Person::releaseUnits() {
    for (Unit* unit : units)
        delete unit;
    for (Unit* object : staticObjects)
        delete object;
    for (Troop* troop : troops)
        delete troop;
    units.clear();
    staticObjects.clear();
    troops.clear();
}

void Person::levelUpUnits() {
    for (Unit* unit : units) {
        if (unit)
            unit->applyLevelUps();
    }
}

bool Person::allUnitsDead() const {
    // Null entries count as dead, alongside units flagged dead.
    return std::all_of(units.begin(), units.end(), [](const Unit* unit) { return !unit || unit->dead; });
}

bool Person::allUnitsDead(const Person* commander) { return !commander || commander->allUnitsDead(); }

NewGameStage* Person::battleStage() const {
    if (fieldStage)
        return fieldStage;
    return manager ? &battleHost().stageOf(*manager) : nullptr;
}

void Person::nearestUnit(NearestUnit& out, const Unit* from) const {
    // Works in two passes. If the closest living mobile unit lies within its own escapeRange, it
    // is both answers and static objects are never looked at. Otherwise static objects compete
    // too, and nearestMobile keeps the closest mobile unit, or falls back to the overall nearest
    // when no mobile unit lived. from must not be null, and it is skipped as a candidate.
    out = NearestUnit{};
    Unit* best = nullptr;
    double bestDistance = 2147483647.0;
    const auto consider = [&](Unit* unit) {
        if (!unit || unit->dead || unit == from)
            return;
        const double d = unitDistance(*unit, *from);
        if (d < bestDistance) {
            bestDistance = d;
            best = unit;
        }
    };
    for (Unit* unit : units)
        consider(unit);
    Unit* mobile = best;
    if (best && bestDistance <= best->escapeRange) {
        out.nearest = out.nearestMobile = best;
        out.distance = bestDistance;
        return;
    }
    for (Unit* object : staticObjects)
        consider(object);
    out.nearest = best;
    out.distance = bestDistance;
    out.nearestMobile = mobile ? mobile : best;
}

const std::vector<UnitDistance>& Person::collectUnitsByDistance(const Unit* from) const {
    // Kept between calls so that clear leaves its capacity, and repeated searches do not
    // reallocate.
    static std::vector<UnitDistance> found;
    found.clear();
    for (Unit* unit : units) {
        if (!unit || unit->dead || (!unit->troop && !unitElementHeal))
            continue;
        found.push_back({unit, unitDistance(*unit, *from)});
    }
    return found;
}

Unit* Person::collectUnitsInRect(const GameModel* grid, const Rect& rect, std::vector<Unit*>* out) {
    const auto* index = dynamic_cast<const NewGameModel*>(grid);
    if (!index)
        return nullptr;
    const int64_t cell = NewGameModel::bucketSize;
    const int64_t mask = NewGameModel::bucketMask;
    const int64_t count = index->bucketCount;
    // Cells outside the grid are filed under its edge, so the scan is held to the grid and visits
    // each cell once.
    const auto cellRange = [&](int64_t low, int64_t high) {
        // Rounds each edge down with the mask, then widens by one bucket before and two after.
        // This catches units filed in a neighbouring bucket whose sprite reaches into the
        // rectangle. For example, with 64-cell buckets and a shift of 6, left 130 and right 140
        // give buckets 1 up to 4, exclusive. end is kept above first, so at least one bucket is
        // scanned.
        const int64_t first = std::clamp<int64_t>(((low & mask) - cell) >> NewGameModel::bucketShift, 0, count - 1);
        const int64_t end = std::clamp<int64_t>(((high & mask) + 2 * cell) >> NewGameModel::bucketShift, 0, count);
        return std::pair{first, std::max(end, first + 1)};
    };
    const auto [c0, c1] = cellRange(rect.left, rect.right);
    const auto [r0, r1] = cellRange(rect.top, rect.bottom);
    for (int64_t r = r0; r < r1; ++r) {
        for (int64_t c = c0; c < c1; ++c) {
            for (const NewGameModel::Entry& entry : index->bucketAt(static_cast<int32_t>(c * cell),
                                                                    static_cast<int32_t>(r * cell))) {
                Unit* unit = entry.unit;
                // Overlap is strict: a sprite that only touches the rectangle's edge does not
                // count.
                if (!unit || !(unit->left < rect.right && unit->right > rect.left && unit->top < rect.bottom &&
                               unit->bottom > rect.top))
                    continue;
                if (!out)
                    return unit;
                out->push_back(unit);
            }
        }
    }
    return nullptr;
}

void Person::arrangeTroops(int32_t x, int32_t y, int32_t direction, int32_t) {
    std::vector<Troop*> placing;
    for (Troop* troop : troops)
        if (!troop->members.empty() && !ledByPlayer(troop))
            placing.push_back(troop);
    if (placing.empty())
        return;
    // Shuffling makes which troop gets the squares nearest the start point random on each
    // deployment.
    randomShuffle(placing);
    // Normalises any direction into 0..7, even a negative one: -1 gives ((-1 % 8) + 8) % 8 = 7.
    const int32_t facing = ((direction % 8) + 8) % 8;
    const double heading = headingOf(facing);
    // The seven other directions. The walk never steps in the facing direction itself.
    std::vector<int32_t> others;
    for (int32_t e = 0; e < 8; ++e)
        if (e != facing)
            others.push_back(e);

    NewGameStage* stage = battleStage();
    const GameModel* grid = stage ? stage->model() : nullptr;
    const auto overhangOf = [&](const Rect& r) { return stage ? stage->overhang(r) : 0; };

    // Each popped point queues at most one new point, because of the break below, so the queue
    // forms a single random chain. When it runs dry, the walk restarts from the start point with
    // only that point visited.
    std::deque<Point> queue{{x, y}};
    std::unordered_set<uint64_t> visited{pointKey(x, y)};
    int32_t restarts = 0;
    bool placedThisPass = false;
    size_t next = 0;
    while (next < placing.size()) {
        if (queue.empty()) {
            // A start point with no square wholly on the map would restart for ever.
            if (restarts >= kArrangeRestarts && !placedThisPass) {
                // Every troop not yet placed stands on the start point itself.
                for (; next < placing.size(); ++next)
                    placing[next]->placeInFormation(x, y, heading);
                return;
            }
            ++restarts;
            placedThisPass = false;
            queue.push_back({x, y});
            visited = {pointKey(x, y)};
        }
        const Point p = queue.front();
        queue.pop_front();
        const Rect square = squareAround(p.x, p.y);
        // A square is taken only when it lies wholly on the map. Until kArrangeRestarts restarts
        // have passed, it must also hold no unit; after that, overlapping units are allowed.
        if (overhangOf(square) == 0 &&
            (restarts >= kArrangeRestarts || !collectUnitsInRect(grid, square, nullptr))) {
            placing[next]->placeInFormation(p.x, p.y, heading);
            placedThisPass = true;
            if (++next == placing.size())
                return;
        }
        // The first shuffled direction whose square is on the map and not yet visited is queued.
        // If there is none, the chain ends here.
        randomShuffle(others);
        for (const int32_t e : others) {
            const int64_t qx = int64_t{p.x} + kArrangeHalfSquare * kDirectionSteps[e][0];
            const int64_t qy = int64_t{p.y} + kArrangeHalfSquare * kDirectionSteps[e][1];
            // Skips a neighbour whose centre would fall outside int32 rather than wrapping it.
            if (qx < INT32_MIN || qx > INT32_MAX || qy < INT32_MIN || qy > INT32_MAX)
                continue;
            const Point q{static_cast<int32_t>(qx), static_cast<int32_t>(qy)};
            if (overhangOf(squareAround(q.x, q.y)) > 0 || visited.count(pointKey(q.x, q.y)))
                continue;
            queue.push_back(q);
            visited.insert(pointKey(q.x, q.y));
            break;
        }
    }
}

void Person::arrangeTroopsInLines(int32_t x, int32_t y, int32_t direction) {
    if (troops.empty())
        return;
    // A stable sort keeps the list order among troops that compare equal, and the side's own troop
    // list is left in that sorted order.
    std::stable_sort(troops.begin(), troops.end(), Troop::compareForArrangement);
    const double heading = headingOf(((direction % 8) + 8) % 8);
    NewGameStage* stage = battleStage();
    const int32_t n = static_cast<int32_t>(troops.size());
    int32_t lateral = 0, depth = 0, widest = 0;
    bool alternate = false, rearBegun = false;
    for (int32_t i = 0; i < n; ++i) {
        Troop* troop = troops[static_cast<size_t>(i)];
        const Unit* first = troop->members.empty() ? nullptr : troop->members.front();
        // A troop with no members, or whose first member has no record, counts as front line.
        const bool frontLine = !first || !first->record || first->record->frontLine;
        if (!rearBegun && !frontLine) {
            rearBegun = true;
            // The first rear troop restarts the alternation. With an even number of troops left,
            // lateral starts at half the widest front troop's spread, so the pairs straddle the
            // centre, for example 50, -50, 150, -150. With an odd number, it starts at the centre.
            if ((n - i) % 2 == 0) {
                lateral = (widest != 0 ? widest : troop->spread) / 2;
                alternate = true;
            } else {
                lateral = 0;
                alternate = false;
            }
            if (i > 0)
                depth = static_cast<int32_t>(static_cast<float>(static_cast<float>(widest * 1.2) + 0.5f));
        }
        const Point offset = formationOffset(lateral, depth, heading);
        Point target{saturate(int64_t{x} + offset.x), saturate(int64_t{y} + offset.y)};
        // A slot within kLineEdgeMargin of the display's edge, or off it, sends the troop to the
        // start point instead.
        if (stage && !stage->containsDisplayPoint(target, kLineEdgeMargin))
            target = {x, y};
        troop->placeInFormation(target.x, target.y, heading);
        widest = std::max(widest, troop->spread);
        // The sign flips on alternate troops and moves one spread outward in between. With every
        // spread 100 and starting at 0, the slots are 0, 100, -100, 200 and -200.
        lateral = alternate ? -lateral : saturate(int64_t{troop->spread} - lateral);
        alternate = !alternate;
    }
}
