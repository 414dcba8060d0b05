/*
 * Groups battle units into troops and lays them out in formations. A troop keeps its members after
 * they die, so most methods filter for living ones, and spread, targeting and formation all work
 * from the living count and the first living member. computeFormation and placeInFormation both
 * pass members through layRows, which fills rows outward from the centre and turns each slot by
 * the heading through formationOffset. At deployment each slot goes to placeUnitNear, which
 * searches outward for a free point. Selection groups reuse the class but only flag units as
 * selected instead of claiming them.
 */
#include "battle/Troop.h"

#include "battle/BattleHost.h"
#include "battle/NewGameModel.h"
#include "battle/NewGameStage.h"
#include "battle/Person.h"
#include "battle/Unit.h"
#include "engine/ui/CharaGeometry.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <unordered_set>

namespace {

// Unit steps for the eight octants, indexed by direction; placeUnitNear scales each by 16 pixels.
constexpr int32_t kTroopSteps[8][2] = {{0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}};
// The search for a free point starts behind the facing and turns toward it.
constexpr int32_t kBehindFirst[8] = {0, -1, 1, -2, 2, -3, 3, 4};
// A point counts as free when isOccupied reports fewer than this; the same value is passed to it
// as its limit.
constexpr int32_t kFreePlaceLimit = 5;
// isGathered counts a member as near when it lies within this many spreads of the first living
// member.
constexpr int32_t kGatherRadii = 5;

// Members stay in the list after death, so nearly every loop filters with this.
bool alive(const Unit* unit) { return unit && !unit->dead; }

// The distance a member keeps from the next: radius x 2.1, rounded, in single precision.
int32_t spacingOf(const Unit* unit) {
    // The product is taken in double and narrowed to float before rounding: radius 10 gives 21.0 +
    // 0.5 = 21.5, truncated to 21, and radius 12 gives 25.7, truncated to 25.
    return static_cast<int32_t>(static_cast<float>(static_cast<float>(unit->radius * 2.1) + 0.5f));
}

// The automatic colour: no fixed index.
void updateCircleMarkOf(Unit* unit) {
    unit->updateCircleMark(kNoneValue);
}
// The player who commands the troop drops it from the selection.
void deselectTroopOf(Troop* troop) {
    if (Player* player = battleHost().playerOf(troop->commander))
        battleHost().deselectTroop(*player, troop);
}

// How members of one troop stand apart and how a shifted row starts.
struct RowRule {
    bool deploy = false;
    // Deployment spaces members by their full diameter; formations on the field use the rounded
    // spacingOf.
    int32_t step(const Unit* unit) const { return deploy ? saturate(int64_t{unit->radius} * 2) : spacingOf(unit); }
};

// Lays out the units in rows of `columns` around (x, y) facing the heading; `visit` gets each unit
// with its slot.
template <typename Visit>
void layRows(const std::vector<Unit*>& units, int32_t columns, int32_t shiftRadius, const RowRule& rule,
             int32_t x, int32_t y, double heading, Visit&& visit) {
    const size_t n = units.size();
    const size_t c = static_cast<size_t>(std::max(columns, 1));
    int32_t depth = 0;
    size_t next = 0;
    while (next < n) {
        const size_t left = n - next;
        // A short last row whose gap to the full width is odd starts with a pair straddling the
        // centre at plus and minus shiftRadius; any other row puts its first unit on the centre.
        bool toggle = left < c && (c - left) % 2 == 1;
        int32_t lateral = toggle ? shiftRadius : 0;
        int32_t rowStep = 0;
        for (size_t j = 0; j < c && next < n; ++j, ++next) {
            Unit* unit = units[next];
            const Point offset = formationOffset(lateral, depth, heading);
            visit(unit, Point{saturate(int64_t{x} + offset.x), saturate(int64_t{y} + offset.y)});
            const int32_t step = rule.step(unit);
            rowStep = std::max(rowStep, step);
            // Units alternate sides outward: from the centre the lateral goes 0, s, -s, 2s, and
            // from a straddling start r, -r, s + r, -(s + r). With 3 columns, 5 units of step 21
            // and shiftRadius 10, row one stands at 0, 21, -21 and row two, two units with a gap
            // of 1, at 10 and -10.
            lateral = toggle ? saturate(-int64_t{lateral}) : saturate(int64_t{step} - lateral);
            toggle = !toggle;
        }
        // The next row goes back by the widest step in this one.
        depth = saturate(int64_t{depth} + rowStep);
    }
}

// ceil(sqrt(n)): 5 units give 3 columns, 9 give 3, 10 give 4.
int32_t squareColumns(size_t n) { return static_cast<int32_t>(std::ceil(std::sqrt(static_cast<double>(n)))); }

// Packs y into the high and x into the low 32 bits, giving each point its own key for the visited
// set.
uint64_t troopPointKey(const Point& p) { return uint64_t{static_cast<uint32_t>(p.y)} << 32 | static_cast<uint32_t>(p.x); }

const UnitData& recordOf(const Unit* unit) {
    static const UnitData none;
    // A unit without a record sorts as a default-constructed UnitData.
    return unit->record ? *unit->record : none;
}

} // namespace

// At heading 0 the result is (lateral, depth); at kPi it is (-lateral, -depth), since cos is -1
// and the tiny single-precision sin term is dropped by truncation.
Point formationOffset(int32_t lateral, int32_t depth, double heading) {
    const float angle = static_cast<float>(heading);
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float l = static_cast<float>(lateral);
    const float d = static_cast<float>(depth);
    const float x = l * c + d * s;
    const float y = l * s - d * c;
    const auto toInt = [](float v) {
        // Truncates toward zero and clamps into int32 before the cast, so huge offsets saturate.
        return static_cast<int32_t>(std::clamp<double>(std::trunc(static_cast<double>(v)), INT32_MIN, INT32_MAX));
    };
    return {toInt(x), toInt(-y)};
}

Troop::Troop(GameManager* owner, Person* commander)
    : owner(owner), commander(commander), battleSerial(nextBattleSerial()) {
    if (commander)
        commander->troops.push_back(this);
}

Unit* Troop::firstLivingMember() const {
    const auto found = std::find_if(members.begin(), members.end(), alive);
    return found == members.end() ? nullptr : *found;
}

void Troop::addUnit(Unit* unit) {
    if (!unit)
        return;
    // A selection group only borrows units: it flags them selected and skips duplicates, but
    // leaves unit->troop alone; an ordinary troop claims the unit.
    if (selectionGroup) {
        if (std::find(members.begin(), members.end(), unit) != members.end())
            return;
        unit->selected = 1;
    } else {
        unit->troop = this;
    }
    members.push_back(unit);
    // Spread depends on the living members, so every membership change recomputes it.
    updateSpread();
}

void Troop::removeUnit(Unit* unit) {
    // Ordinary troops keep their members, dead or not.
    if (!selectionGroup)
        return;
    const auto found = std::find(members.begin(), members.end(), unit);
    if (found != members.end()) {
        (*found)->selected = 0;
        members.erase(found);
    }
    updateSpread();
}

void Troop::clearSelection() {
    if (!selectionGroup)
        return;
    for (Unit* unit : members) {
        unit->selected = 0;
        if (alive(unit))
            updateCircleMarkOf(unit);
    }
    members.clear();
    updateSpread();
}

void Troop::onMemberLost() {
    updateSpread();
    if (selectionGroup) {
        for (auto it = members.begin(); it != members.end();) {
            if ((*it)->dead) {
                (*it)->selected = 0;
                it = members.erase(it);
            } else {
                ++it;
            }
        }
        // An emptied selection is dropped from the commanding player's selection; otherwise only
        // the windows are redrawn.
        if (members.empty())
            deselectTroopOf(this);
        else
            battleHost().refreshSelectionWindows();
        return;
    }
    // The front member stays even when dead, so it still tells whether the troop is
    // player-controlled; map-placed troops never count as player-led here.
    const bool playerLed = !members.empty() && members.front()->playerControlled && !mapPlaced;
    if (hasLivingMember()) {
        if (playerLed)
            battleHost().refreshSelectionWindows();
        return;
    }
    wipedOut = 1;
    if (playerLed)
        deselectTroopOf(this);
}

void Troop::setTarget(Unit* newTarget, int32_t delay) {
    // Player-controlled troops not placed from the map take no automatic targets.
    if (!members.empty() && members.front()->playerControlled && !mapPlaced)
        return;
    target = newTarget;
    if (!newTarget) {
        for (Unit* unit : members)
            if (alive(unit))
                unit->clearRoute(true);
        return;
    }
    const Unit* first = firstLivingMember();
    if (!first)
        return;
    double newHeading = heading;
    // If the first living member already stands on the target's cell there is no direction, so the
    // old heading is kept.
    if (first->indexX != newTarget->indexX || first->indexY != newTarget->indexY)
        newHeading = angleBetween(newTarget->indexX, newTarget->indexY, first->indexX, first->indexY);
    // inPlace is set when the troop targets its own first living member.
    orderMembersTo(newTarget->indexX, newTarget->indexY, delay, newTarget == first, newHeading);
}

void Troop::orderMembersTo(int32_t x, int32_t y, int32_t delay, bool inPlace, double newHeading) {
    // computeFormation stores the heading and yields one slot per living member, so every living
    // member gets an order; each receives the shared point (x, y) with the same delay, not its
    // slot.
    const size_t slots = computeFormation(x, y, newHeading).size();
    size_t used = 0;
    for (Unit* unit : members) {
        if (used == slots)
            break;
        if (!alive(unit))
            continue;
        ++used;
        unit->setPendingOrder({x, y}, delay, inPlace);
    }
}

void Troop::moveInFormation(int32_t x, int32_t y, double newHeading) {
    if (!hasLivingMember())
        return;
    // A copy: the shared slots are not to be trusted across the members' own planning.
    const std::vector<Point> slots = computeFormation(x, y, newHeading);
    size_t k = 0;
    for (Unit* unit : members) {
        if (alive(unit) && k < slots.size()) {
            // The k-th living member takes the k-th slot, matching the order computeFormation laid
            // them in.
            unit->orderMove(slots[k].x, slots[k].y);
            ++k;
        }
    }
}

void Troop::changeFormation(int32_t newFormation) {
    formation = newFormation;
    // Re-lays the troop around its first living member's foot point with the current heading; with
    // no living member only the formation is stored.
    if (const Unit* first = firstLivingMember())
        moveInFormation(first->footX, first->footY, heading);
}

void Troop::orderRetreat() {
    for (Unit* unit : members)
        if (alive(unit))
            unit->startRetreat(true);
}

void Troop::eraseAll() {
    // Every member is told to die, then onMemberLost runs once for the whole troop.
    for (Unit* unit : members)
        unit->die();
    onMemberLost();
}

void Troop::setMembersGoal(int32_t x, int32_t y) {
    for (Unit* unit : members)
        if (alive(unit))
            unit->shotPoint = {x, y};
}

void Troop::clearMembersGoal() {
    for (Unit* unit : members)
        if (alive(unit))
            unit->shotPoint = Unit::kNonePoint;
}

void Troop::setHighlighted(bool flag) {
    // Living members' circle marks are redrawn so the new flag shows.
    highlighted = flag ? 1 : 0;
    for (Unit* unit : members)
        if (alive(unit))
            updateCircleMarkOf(unit);
}

bool Troop::isGathered(double ratio) const {
    const Unit* first = firstLivingMember();
    if (!first)
        return true;
    // With spread 63 the reach is 315; if 3 of 4 counted members lie within it, 0.75 meets a ratio
    // of 0.7.
    const double reach = static_cast<double>(kGatherRadii) * spread;
    int32_t total = 0, near = 0;
    for (const Unit* unit : members) {
        if (unit == first || !alive(unit) || unit->escaping)
            continue;
        ++total;
        if (distanceBetween(first->indexX, first->indexY, unit->indexX, unit->indexY) <= reach)
            ++near;
    }
    // A troop whose only living member is the first, or whose others all escape, counts as
    // gathered.
    return total == 0 || static_cast<double>(near) / total >= ratio;
}

bool Troop::anyMemberEscaping() const {
    return std::any_of(members.begin(), members.end(), [](const Unit* u) { return alive(u) && u->escaping; });
}

bool Troop::canAnyMemberAct() const {
    return std::any_of(members.begin(), members.end(), [](const Unit* u) {
        return alive(u) && !u->escaping && !u->inAilment(Unit::kParalysis) && !u->inAilment(Unit::kConfusion) &&
               !u->inAilment(Unit::kStone);
    });
}

bool Troop::compareLeaderPriority(const Troop* a, const Troop* b) {
    if (a->members.empty() || b->members.empty())
        return !a->members.empty() && b->members.empty();
    return recordOf(a->members.front()).sortPriority < recordOf(b->members.front()).sortPriority;
}

bool Troop::compareForArrangement(const Troop* a, const Troop* b) {
    if (a->members.empty() || b->members.empty())
        return !a->members.empty() && b->members.empty();
    const Unit* ua = a->members.front();
    const Unit* ub = b->members.front();
    const UnitData& ra = recordOf(ua);
    const UnitData& rb = recordOf(ub);
    // Front-line records come first, then units with cavalryRange 0, then lower sortPriority.
    if (ra.frontLine != rb.frontLine)
        return ra.frontLine;
    if ((ua->cavalryRange == 0) != (ub->cavalryRange == 0))
        return ua->cavalryRange == 0;
    return ra.sortPriority < rb.sortPriority;
}

void Troop::updateSpread() {
    spread = 0;
    int64_t n = 0, sum = 0;
    for (const Unit* unit : members) {
        if (!alive(unit))
            continue;
        ++n;
        sum += spacingOf(unit);
    }
    if (n > 0)
        spread = saturate(int64_t{squareColumns(static_cast<size_t>(n))} * (sum / n));
}

const std::vector<Point>& Troop::computeFormation(int32_t x, int32_t y, double newHeading) {
    // One shared buffer: callers must copy it before anything else calls computeFormation.
    static std::vector<Point> slots;
    heading = newHeading;
    slots.clear();
    std::vector<Unit*> living;
    for (Unit* unit : members)
        if (alive(unit))
            living.push_back(unit);
    if (living.empty())
        return slots;
    const int32_t n = static_cast<int32_t>(living.size());
    // Line formations are at most kLineColumns wide; square ones take ceil(sqrt(n)) columns, so 10
    // living members stand 4, 4, 2.
    const int32_t columns = formation == kLine ? std::min(n, kLineColumns) : squareColumns(living.size());
    // The straddle offset uses the front member's radius even when that member is dead.
    layRows(living, columns, members.front()->radius, RowRule{false}, x, y, newHeading,
            [](Unit*, const Point& slot) { slots.push_back(slot); });
    return slots;
}

void Troop::placeInFormation(int32_t x, int32_t y, double newHeading) {
    heading = newHeading;
    if (members.empty())
        return;
    // Every member is placed here, dead or not, so columns come from the full count.
    const int32_t n = static_cast<int32_t>(std::min<size_t>(members.size(), INT32_MAX));
    const int32_t columns = formation == kLine ? std::min(n, kLineColumns) : squareColumns(members.size());
    const float turned = (static_cast<float>(newHeading) + static_cast<float>(kEighthPi)) / static_cast<float>(kQuarterPi);
    // Adds kEighthPi, divides by kQuarterPi and truncates; masking with 7 wraps negatives, so a
    // quotient truncated to -1 becomes octant 7.
    const int32_t octant = static_cast<int32_t>(std::clamp<double>(std::trunc(turned), INT32_MIN, INT32_MAX)) & 7;
    // A copy, so the loop is unaffected if placing a unit changes the member list.
    const std::vector<Unit*> placing = members;
    layRows(placing, columns, members.front()->radius, RowRule{true}, x, y, newHeading,
            [&](Unit* unit, const Point& slot) { placeUnitNear(unit, octant, slot, {x, y}); });
}

void placeUnitNear(Unit* unit, int32_t octant, const Point& start, const Point& fallback) {
    // Without its own stage a unit uses its side's battle stage; with neither, every point counts
    // as on stage and free.
    NewGameStage* stage = unit->stage ? unit->stage : (unit->side ? unit->side->battleStage() : nullptr);
    const NewGameModel* index = stage ? stage->model() : nullptr;
    const auto onStage = [stage](const Point& p) { return !stage || stage->containsDisplayPoint(p, 0); };
    const int32_t o = ((octant % 8) + 8) % 8;
    // An off-stage start falls back to the troop's centre point, which is not itself checked.
    const Point first = onStage(start) ? start : fallback;
    std::deque<Point> queue{first};
    std::unordered_set<uint64_t> visited{troopPointKey(first)};
    // Breadth-first, so the first free point found is among the fewest 16-pixel steps from the
    // start; at most kPlaceSearchLimit points are examined.
    for (int32_t taken = 0; !queue.empty() && taken < kPlaceSearchLimit; ++taken) {
        const Point q = queue.front();
        queue.pop_front();
        if (!index || index->isOccupied(unit, q.x, q.y, kFreePlaceLimit) < kFreePlaceLimit) {
            unit->placeOnField(q.x, q.y, o, 0);
            return;
        }
        for (const int32_t k : kBehindFirst) {
            // Starts opposite the facing and sweeps toward it: for octant 2 the directions tried
            // are 6, 5, 7, 4, 0, 3, 1, 2.
            const int32_t d = ((o - 4 + k) % 8 + 8) % 8;
            const int64_t nx = int64_t{q.x} + 16 * kTroopSteps[d][0];
            const int64_t ny = int64_t{q.y} + 16 * kTroopSteps[d][1];
            if (nx < INT32_MIN || nx > INT32_MAX || ny < INT32_MIN || ny > INT32_MAX)
                continue;
            const Point next{static_cast<int32_t>(nx), static_cast<int32_t>(ny)};
            // Points off the stage or already queued are skipped.
            if (onStage(next) && visited.insert(troopPointKey(next)).second)
                queue.push_back(next);
        }
    }
    // The search ran dry or hit its limit, so the unit is marked dead instead of placed.
    unit->markDead();
}
