// The player's battle selection of troops and single units, its move orders and the finds under
// the pointer.
#include "flow/BattleSelection.h"

#include "battle/CorpsWnd.h"
#include "battle/DungeonObjects.h"
#include "battle/LifeWnd.h"
#include "battle/NewGameStage.h"
#include "battle/Troop.h"
#include "battle/TroopWnd.h"
#include "battle/Unit.h"
#include "battle/UnitAttachments.h"
#include "engine/GameModel.h"
#include "base/Utility.h"
#include "engine/ui/CharaGeometry.h"
#include "flow/Player.h"
#include "gamedata/UnitData.h"
#include "world/SpotSearch.h"

#include <algorithm>
#include <vector>

namespace {

// An arrow shorter than this puts every troop into the first rank.
constexpr int32_t kShortArrow = 96;
// The reference point of the rank sort lies this far along the rank, from the map's origin.
constexpr int32_t kRankReach = 10000;
// Rows of the grid walk past the rectangle's last cell.
constexpr int64_t kCellsAfter = 2;

// Gives null for a null or empty troop, or for a null first member.
const UnitData* leaderRecord(const Troop* troop) {
    return troop && !troop->members.empty() && troop->members.front() ? troop->members.front()->record
                                                                      : nullptr;
}

bool ledByPlayerUnit(const Troop* troop) {
    return troop && !troop->members.empty() && troop->members.front() &&
           troop->members.front()->playerControlled;
}

// Front line first, then the lower sort priority; no record sorts last.
bool recordsFrontFirst(const UnitData* a, const UnitData* b) {
    // Both null compares false, so such troops keep their relative order in stable sorts.
    if (!a || !b)
        return a && !b;
    if (a->frontLine != b->frontLine)
        return a->frontLine;
    return a->sortPriority < b->sortPriority;
}

Point rectCentre(const Chara& sprite) {
    return {saturate((int64_t{sprite.left} + sprite.right) / 2),
            saturate((int64_t{sprite.top} + sprite.bottom) / 2)};
}

// atan2(dx, dy) + pi from the unit's rectangle centre toward the point.
double headingFrom(const Unit& unit, int32_t x, int32_t y) {
    const Point c = rectCentre(unit);
    return angleBetween(x, y, c.x, c.y);
}

// The formation offset (u, v) on the map: (u cos h - v sin h, -(u sin h + v cos h)).
Point rotated(int32_t u, int32_t v, double heading) {
    // v is negated before the shared offset helper, so positive v reaches the helper as negative.
    return formationOffset(u, saturate(-int64_t{v}), heading);
}

Point shifted(const Point& p, const Point& d) {
    return {saturate(int64_t{p.x} + d.x), saturate(int64_t{p.y} + d.y)};
}

// The average formation width of the rank, integer division; 0 for an empty rank.
int32_t rankSpacing(const std::vector<Troop*>& rank) {
    // Example: spreads 30 and 50 give 40; spreads 30 and 51 also give 40.
    if (rank.empty())
        return 0;
    int64_t sum = 0;
    for (const Troop* troop : rank)
        sum += troop->spread;
    return saturate(sum / static_cast<int64_t>(rank.size()));
}

// Lateral offsets from spacing x (n div 2), less half a spacing for an even count, down by one
// spacing a troop; every troop of a dense rank stands on the rank's centre.
void orderRank(std::vector<Troop*>& rank, const Point& point, int32_t depth, double heading, bool line) {
    // Troops whose leader is nearest the reference point, far along the rank at this depth, take
    // the first slots.
    if (rank.empty())
        return;
    const Point reference = rotated(kRankReach, saturate(-int64_t{depth}), heading);
    std::stable_sort(rank.begin(), rank.end(), CompareTroopsByDistance{reference});
    const int64_t n = static_cast<int64_t>(rank.size());
    const int64_t spacing = rankSpacing(rank);
    // Example with spacing 40: three troops get 40, 0 and -40, and four troops get 60, 20, -20 and
    // -60. A rank that is not a line puts every troop at lateral 0.
    int64_t lateral = spacing * (n / 2) - (n % 2 == 0 ? spacing / 2 : 0);
    for (Troop* troop : rank) {
        const Point slot =
            shifted(point, rotated(line ? saturate(lateral) : 0, saturate(-int64_t{depth}), heading));
        troop->moveInFormation(slot.x, slot.y, heading);
        lateral -= spacing;
    }
}

} // namespace

// Sets up the unit group as an empty troop commanded by this player, facing the half turn, in
// square formation. It also drops the troop selection, sets the army formation to line and ends
// any heading drag.
void Player::resetBattleSelection() {
    troopSelection.clear();
    Troop& group = unitSelectionTroop;
    group.owner = owner;
    group.commander = this;
    group.members.clear();
    group.target = nullptr;
    group.wipedOut = 0;
    group.selectionGroup = 1;
    group.highlighted = 0;
    group.heading = kPi;
    group.spread = 0;
    group.formation = Troop::kSquare;
    group.mapPlaced = 0;
    group.leader = nullptr;
    group.distanceMap.clear();
    armyFormation = 1;
    headingDrag = false;
}

void Player::releaseUnits() {
    troopSelection.clear();
    unitSelectionTroop.members.clear();
    unitSelectionTroop.spread = 0;
    // The life panel's rows point at the units about to go.
    allLifeWnd.release();
    Enemy::releaseUnits();
}

bool Player::isSelectableUnit(const Unit* unit) const {
    return unit && unit->side == this && unit->playerControlled && !unit->dead && unit->troop &&
           !unit->escaping;
}

// Drops only the troop selection, along with the troops' highlights and goals. The single-unit
// group is cleared by refreshUnitSelection.
void Player::prepareBattleSelection() {
    for (Troop* troop : troopSelection) {
        troop->setHighlighted(false);
        troop->clearMembersGoal();
    }
    troopSelection.clear();
    lockOnFlag.hide();
}

void Player::refreshUnitSelection() {
    unitSelectionTroop.setHighlighted(false);
    unitSelectionTroop.clearMembersGoal();
    unitSelectionTroop.clearSelection();
    lockOnFlag.hide();
}

// Kind 0 takes every eligible troop, kind 1 only front-line leaders, and kind 2 only the others.
// list::sort is stable, so equal troops keep their order in troops.
void Player::selectAllTroops(int32_t kind) {
    prepareBattleSelection();
    refreshUnitSelection();
    for (Troop* troop : troops) {
        if (!troop || troop == &unitSelectionTroop || troop->wipedOut || troop->mapPlaced ||
            !ledByPlayerUnit(troop))
            continue;
        const UnitData* record = leaderRecord(troop);
        const bool front = record && record->frontLine;
        if ((kind == 1 && !front) || (kind == 2 && front))
            continue;
        troopSelection.push_back(troop);
        troop->setHighlighted(true);
    }
    troopSelection.sort(
        [](const Troop* a, const Troop* b) { return recordsFrontFirst(leaderRecord(a), leaderRecord(b)); });
    refreshBattleSelectionWindows();
}

void Player::selectUnitsByHealth(double threshold, bool below) {
    prepareBattleSelection();
    refreshUnitSelection();
    for (Unit* unit : units) {
        if (!isSelectableUnit(unit))
            continue;
        // A unit whose maxHp is zero counts as ratio 0. The comparison is inclusive: 30/100 with
        // threshold 0.3 is taken in either direction.
        const double ratio = unit->maxHp > 0 ? static_cast<double>(unit->hp) / unit->maxHp : 0.0;
        if (below ? ratio <= threshold : ratio >= threshold)
            addUnitToSelection(unit);
    }
    std::stable_sort(unitSelectionTroop.members.begin(), unitSelectionTroop.members.end(),
                     compareUnitsFrontFirst);
    refreshBattleSelectionWindows();
}

void Player::selectTroop(Troop* troop) {
    // A wiped-out troop is never deselected by its members' deaths again, so it stays out.
    if (!troop || troop == &unitSelectionTroop || troop->wipedOut || isTroopSelected(troop))
        return;
    // Placed after every troop it does not go before: the order a stable sort would give, without
    // sorting the whole list for each of a rectangle's troops.
    const UnitData* record = leaderRecord(troop);
    // The troop is inserted before the first troop it sorts ahead of, or at the end if there is
    // none.
    const auto at = std::find_if(troopSelection.begin(), troopSelection.end(),
                                 [record](const Troop* t) { return recordsFrontFirst(record, leaderRecord(t)); });
    troopSelection.insert(at, troop);
    troop->setHighlighted(true);
}

void Player::unselectTroop(Troop* troop) {
    if (!troop || troop == &unitSelectionTroop || troopSelection.empty())
        return;
    troopSelection.remove(troop);
    troop->setHighlighted(false);
    troop->clearMembersGoal();
    lockOnFlag.hide();
}

// For the unit group itself, only the emptiness check runs. The arrow goes once nothing at all is
// selected.
void Player::deselectTroop(Troop* troop) {
    if (troop != &unitSelectionTroop)
        troopSelection.remove(troop);
    if (troopSelection.empty() && unitSelectionTroop.members.empty()) {
        headingDrag = false;
        routeArrow.hide();
    }
    refreshBattleSelectionWindows();
}

bool Player::isTroopSelected(const Troop* troop) const {
    return std::find(troopSelection.begin(), troopSelection.end(), troop) != troopSelection.end();
}

void Player::addUnitToSelection(Unit* unit) {
    unitSelectionTroop.addUnit(unit);
    unitSelectionTroop.setHighlighted(true);
}

void Player::removeUnitFromSelection(Unit* unit) {
    unitSelectionTroop.removeUnit(unit);
    if (unit) {
        unit->updateCircleMark(kNoneValue);
        unit->shotPoint = Unit::kNonePoint;
    }
    lockOnFlag.hide();
}

// With units picked, this returns one shared static list holding the unit group. Each call
// reassigns that list, so a reference kept from an earlier call changes too.
const std::list<Troop*>& Player::selectedTroops() {
    static std::list<Troop*> group;
    if (unitSelectionTroop.members.empty())
        return troopSelection;
    group.assign(1, &unitSelectionTroop);
    return group;
}

// Faces the target from the first living member's centre. Returns false when there is nothing
// selected or no living member to face from.
bool Player::orderSelectionTo(int32_t x, int32_t y) {
    if (!unitSelectionTroop.members.empty()) {
        const Unit* first = unitSelectionTroop.firstLivingMember();
        if (!first)
            return false;
        const double heading = headingFrom(*first, x, y);
        unitSelectionTroop.heading = heading;
        unitSelectionTroop.moveInFormation(x, y, heading);
        return true;
    }
    if (troopSelection.empty())
        return false;
    headingDrag = false;
    const Unit* first = troopSelection.front()->firstLivingMember();
    if (!first)
        return false;
    orderTroopsTo(x, y, headingFrom(*first, x, y));
    return true;
}

void Player::orderTroopsTo(int32_t x, int32_t y, double heading) {
    if (troopSelection.empty())
        return;
    Point point{x, y};
    if (NewGameStage* stage = battleStage())
        point = stage->groundPointAt(x, y, true);
    // Formation 0 sends every troop to the same point, with no ranks.
    if (armyFormation == 0) {
        for (Troop* troop : troopSelection)
            if (troop != &unitSelectionTroop)
                troop->moveInFormation(point.x, point.y, heading);
        return;
    }
    unitSelectionTroop.heading = heading;
    // An arrow shorter than kShortArrow puts everyone in the front rank. Otherwise only front-line
    // leaders go to the front rank. The rear rank stands one arrow length behind, so an arrow of
    // 150 puts it 150 back, or at depth 0 when the front rank is empty.
    const int32_t arrow = roundToInt(routeArrow.length);
    const bool shortArrow = arrow < kShortArrow;
    std::vector<Troop*> front, rear;
    for (Troop* troop : troopSelection) {
        // Troops with no member able to act get no order.
        if (troop == &unitSelectionTroop || !troop->canAnyMemberAct())
            continue;
        const UnitData* record = leaderRecord(troop);
        if (shortArrow || (record && record->frontLine))
            front.push_back(troop);
        else
            rear.push_back(troop);
    }
    // Only formation 1 spreads a rank sideways. Any other nonzero formation puts every troop of a
    // rank on its centre.
    const bool line = armyFormation == 1;
    orderRank(front, point, 0, heading, line);
    orderRank(rear, point, front.empty() ? 0 : arrow, heading, line);
}

void refreshBattleSelectionWindows() {
    corpsWnd.drawRows(true);
    troopWnd.refresh();
    if (allLifeWnd.isOpen(false))
        allLifeWnd.updateBars();
}

bool compareUnitsFrontFirst(const Unit* a, const Unit* b) {
    return recordsFrontFirst(a ? a->record : nullptr, b ? b->record : nullptr);
}

bool compareSpritesTopFirst(const Chara* a, const Chara* b) {
    // True means a is drawn above b. Sorting with this puts the topmost sprite first.
    if (a->drawPass() != b->drawPass())
        return a->drawPass() > b->drawPass();
    if (a->depthKey() != b->depthKey())
        return a->depthKey() > b->depthKey();
    return a->serial > b->serial;
}

bool CompareTroopsByDistance::operator()(const Troop* a, const Troop* b) const {
    const Unit* la = a && !a->members.empty() ? a->members.front() : nullptr;
    const Unit* lb = b && !b->members.empty() ? b->members.front() : nullptr;
    // A troop with a leader sorts before one without.
    if (!la || !lb)
        return la && !lb;
    const Point ca = rectCentre(*la), cb = rectCentre(*lb);
    return pointDistance(ca, reference) < pointDistance(cb, reference);
}

LifeBar* findLifeBarInRect(GameModel& grid, const Rect& rect) {
    // The search walks kCellsAfter rows of the grid past the rectangle and returns the first life
    // bar it finds, or null.
    return static_cast<LifeBar*>(findFirstChara(grid, rect, kCellsAfter, [](const Chara& sprite) {
        return dynamic_cast<const LifeBar*>(&sprite) != nullptr;
    }));
}

DItem* findDItemInRect(GameModel& grid, const Rect& rect) {
    return static_cast<DItem*>(findFirstChara(grid, rect, kCellsAfter, [](const Chara& sprite) {
        return dynamic_cast<const DItem*>(&sprite) != nullptr;
    }));
}
