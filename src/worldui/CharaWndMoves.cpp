// The unit moves of the troop formation window: what a dragged unit highlights and what its drop
// does to the troops.
#include "worldui/CharaWnd.h"

#include "gamedata/GameData.h"
#include "gamedata/UnitData.h"
#include "platform/Font.h"
#include "platform/Raster.h"
#include "worldui/WorldUiHost.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kHighlightColour = 0x00FFFF;

constexpr const char* kPlayerFixed = "プレイヤーは動かせません";
constexpr const char* kTooManyTroops = "許容部隊数を越えてしまいます";
constexpr const char* kNotAccepted = "このユニットは、このリーダーの部隊に入れません";
constexpr const char* kTroopFull = "追加先部隊の定員を越えてしまいます";
constexpr const char* kMembersRefused = "メンバー条件に適合しないのでこの入れ替えは出来ません";
constexpr const char* kLeaderRefused = "所属可能条件に適合しないので$この入れ替えは出来ません";
constexpr const char* kSwapRefused = "所属可能条件に適合しないので$この入れ替えはできません";

bool lists(const UnitData& leader, const std::string& id) {
    return std::find(leader.troopMembers.begin(), leader.troopMembers.end(), id) != leader.troopMembers.end();
}

// No list is ever made longer than a row shows.
bool roomFor(const UnitData& leader, size_t added) {
    return leader.troopMembers.size() + added <= static_cast<size_t>(CharaWnd::kMaxMembers);
}

} // namespace

void CharaWnd::refuse(std::string_view text) {
    if (controller) {
        worldUiHost().showError(*this, text);
        return;
    }
    worldUiHost().showErrorBox(text);
}

void CharaWnd::insertAtRow(UnitData& unit, int32_t row) {
    for (UnitData* leader : data().getActorLeaders())
        if (leader != &unit && leader->sortPriority >= row && leader->sortPriority < INT32_MAX)
            ++leader->sortPriority;
    unit.sortPriority = row;
}

void CharaWnd::drawHighlight(const Rect& frame) {
    plat::frameRect(contentDC.bitmap, frame, kHighlightColour);
    plat::frameRect(contentDC.bitmap, Rect{frame.left + 1, frame.top + 1, frame.right - 1, frame.bottom - 1},
                    kHighlightColour);
}

void CharaWnd::drawDropTarget(const UnitData& dragged, int32_t x, int32_t y) {
    const auto clearTarget = [this] {
        if (dropTargetCell != kNoneValue) {
            buildMemberList(true);
            dropTargetCell = kNoneValue;
        }
    };
    const int32_t c = anyCellAt(screenToContent(x, y));
    if (c == kNoneValue) {
        clearTarget();
        return;
    }
    if (c == dropTargetCell)
        return;
    const bool draggedLeads =
        dragCell != kNoneValue ? dragCell % kColumns == 0 : static_cast<bool>(dragged.isLeader);
    const UnitData* target = cellUnits[c];
    Rect frame = cellRects[c];
    if (target && c % kColumns == 0) {
        if (!lists(*target, dragged.id))
            frame = Rect{frame.left, frame.top, frame.right + 16, frame.top + 6};
    } else if (target && draggedLeads) {
        clearTarget();
        return;
    }
    if (dropTargetCell != kNoneValue)
        buildMemberList(false);
    drawHighlight(frame);
    present(false);
    dropTargetCell = c;
}

void CharaWnd::dropUnit(UnitData* sourceLeader, UnitData& dragged, int32_t memberIndex, int32_t x, int32_t y) {
    // The target's cell must not name a person destroyed since the list was built.
    syncRecords();
    UnitData& u = dragged;
    if (u.isPlayerPerson) {
        refuse(kPlayerFixed);
        return;
    }
    GameData& world = data();
    const int64_t capacity = world.getVariable("capacity").value;
    const int32_t c = anyCellAt(screenToContent(x, y));
    if (c == kNoneValue)
        return;
    const int32_t r = c / kColumns, k = c % kColumns;
    UnitData* t = cellUnits[r * kColumns];

    if (memberIndex == kNoneValue) {
        if (k == 0) {
            if (t && t->isPlayerPerson)
                refuse(kPlayerFixed);
            else if (t == &u)
                return;
            else if (!t)
                u.sortPriority = r;
            else
                insertAtRow(u, r);
            return;
        }
        if (cellUnits[c])
            return;
        if (!t) {
            insertAtRow(u, r);
            return;
        }
        if (t == &u)
            return;
        if (!UnitData::acceptsAsMember(*t, u)) {
            refuse(kNotAccepted);
            return;
        }
        if (!roomFor(*t, u.troopMembers.size() + 1)) {
            refuse(kTroopFull);
            return;
        }
        for (const std::string& id : u.troopMembers) {
            const UnitData* member = world.findPerson(id);
            if (!member || !UnitData::acceptsAsMember(*t, *member)) {
                refuse(kMembersRefused);
                return;
            }
        }
        t->troopMembers.push_back(u.id);
        t->troopMembers.insert(t->troopMembers.end(), u.troopMembers.begin(), u.troopMembers.end());
        u.isLeader = false;
        u.troopMembers.clear();
        return;
    }

    // The source must still list the unit where the row showed it, and not be the unit itself.
    UnitData* l = sourceLeader;
    if (!l || l == &u || memberIndex < 0 || static_cast<size_t>(memberIndex) >= l->troopMembers.size() ||
        l->troopMembers[memberIndex] != u.id)
        return;
    const auto entry = l->troopMembers.begin() + memberIndex;
    // The member leaves its troop to lead a new one at the row, within the capacity. The window
    // lists the actors' troops: a member that was not an actor itself (a talent's soldier) becomes
    // one, or its troop would be lost to every window.
    const auto leadNewTroop = [&] {
        if (world.countActorLeaders() >= capacity) {
            refuse(kTooManyTroops);
            return;
        }
        l->troopMembers.erase(entry);
        u.isLeader = true;
        u.isActor = true;
        insertAtRow(u, r);
    };

    if (k == 0) {
        if (t && t->isPlayerPerson) {
            refuse(kPlayerFixed);
            return;
        }
        if (t == l) {
            // The new leader takes every other member and the old leader. Its own place in the list
            // is asked too: a unit whose own rules turn itself away leads no troop.
            for (size_t i = 0; i < l->troopMembers.size(); ++i) {
                const UnitData* member = world.findPerson(l->troopMembers[i]);
                if (!member || !UnitData::acceptsAsMember(u, *member)) {
                    refuse(kLeaderRefused);
                    return;
                }
            }
            if (!UnitData::acceptsAsMember(u, *l)) {
                refuse(kLeaderRefused);
                return;
            }
            std::vector<std::string> members = l->troopMembers;
            members[memberIndex] = l->id;
            u.troopMembers = std::move(members);
            u.isLeader = true;
            u.isActor = true;
            u.sortPriority = l->sortPriority;
            l->isLeader = false;
            l->troopMembers.clear();
            return;
        }
        leadNewTroop();
        return;
    }

    if (UnitData* v = cellUnits[c]) {
        if (v == &u)
            return;
        if (!t || static_cast<size_t>(k - 1) >= t->troopMembers.size() || t->troopMembers[k - 1] != v->id)
            return;
        if (!UnitData::acceptsAsMember(*t, u) || !UnitData::acceptsAsMember(*l, *v)) {
            refuse(kSwapRefused);
            return;
        }
        t->troopMembers[k - 1] = u.id;
        l->troopMembers[memberIndex] = v->id;
        return;
    }

    if (!t) {
        leadNewTroop();
        return;
    }
    if (!UnitData::acceptsAsMember(*t, u)) {
        refuse(kNotAccepted);
        return;
    }
    if (t != l && !roomFor(*t, 1)) {
        refuse(kTroopFull);
        return;
    }
    l->troopMembers.erase(entry);
    t->troopMembers.push_back(u.id);
}
