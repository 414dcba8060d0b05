// The game state's operations over all spot objects of the world map: rings, the selection map and
// the objects' life across stages and worlds.
#include "flow/CommandDispatch.h"
#include "flow/GameEvent.h"
#include "gamedata/GameData.h"
#include "gamedata/PowerData.h"
#include "gamedata/SpotData.h"
#include "flow/GameScriptRuntime.h"
#include "scriptlang/NoneValue.h"
#include "scriptlang/ScriptElement.h"
#include "world/Spot.h"

#include <utility>

namespace {

// Kind 5 marks the player's power's spots and kind 6 marks any other power's; markSpotsOfPower
// picks between them, and hideSpotMarksOfKind(kNoneValue) hides only these two.
constexpr int32_t kPlayerPowerMark = 5;
constexpr int32_t kOtherPowerMark = 6;

bool isPowerMark(int32_t kind) {
    return kind == kPlayerPowerMark || kind == kOtherPowerMark;
}

// Only objects that are Spot reach the visitor; other spot objects in the map are skipped.
template <typename Visit>
void forEachSpot(const GameEvent& event, Visit visit) {
    for (const auto& [key, object] : event.spotObjects) {
        if (auto* spot = dynamic_cast<Spot*>(object.get()))
            visit(*spot);
    }
}

} // namespace

void GameEvent::hideSpotMarks() {
    forEachSpot(*this, [](Spot& spot) {
        if (spot.isShown())
            spot.mark.hide();
    });
}

// Only shown flags are touched: each loses its route, and its routeIndex goes back to kNoneValue,
// so no stale route stays.
void GameEvent::hideExtraFlags() {
    for (HeroFlagObj& flag : extraFlags) {
        if (!flag.isShown())
            continue;
        flag.hide();
        flag.route.clear();
        flag.routeIndex = kNoneValue;
    }
}

// With kNoneValue both power marks (5 and 6) go; any other kind hides only marks of exactly that
// kind, and only on shown spots whose mark is shown.
void GameEvent::hideSpotMarksOfKind(int32_t kind) {
    forEachSpot(*this, [kind](Spot& spot) {
        if (!spot.mark.isShown() || !spot.isShown())
            return;
        const int32_t shownKind = spot.mark.kind();
        if (kind == kNoneValue ? isPowerMark(shownKind) : shownKind == kind)
            spot.mark.hide();
    });
}

void GameEvent::markSpotsOfPower(PowerData* power, int32_t kind) {
    const bool neutral = !power || power->id.empty();
    forEachSpot(*this, [&](Spot& spot) {
        SpotMark& mark = spot.mark;
        // Any power marks already shown are cleared first, so only the new power's spots end up
        // marked.
        if (mark.isShown() && isPowerMark(mark.kind()) && spot.isShown())
            mark.hide();
        const int32_t shownKind = mark.kind();
        // A mark of kind 3, 4 or kNoneValue may be replaced; other shown kinds stay as they are.
        const bool free = !mark.isShown() || shownKind == 3 || shownKind == 4 || shownKind == kNoneValue;
        // A null power or one with an empty id marks nothing, though the clearing above has still
        // run.
        if (!free || neutral || !spot.record || !spot.record->gameData || spot.record->getPower() != power)
            return;
        if (kind != kNoneValue)
            spot.showMark(kind);
        else
            spot.showMark(power->isPlayerPower() ? kPlayerPowerMark : kOtherPowerMark);
    });
}

void GameEvent::showSelectLinks(const ScriptElements& elements) {
    std::vector<std::pair<ScriptElements, size_t>> stack;
    stack.emplace_back(elements, 0);
    // The tree is walked depth-first with a stack of (list, next index) pairs; only the five
    // listed commands run, and everything else is skipped.
    while (!stack.empty()) {
        auto& [list, next] = stack.back();
        if (next >= list.size()) {
            stack.pop_back();
            continue;
        }
        // Advancing next before any push lets the parent list resume after this element.
        const ScriptElement* element = list[next++];
        if (const auto* call = dynamic_cast<const ScriptFunc*>(element)) {
            if (call->name == "showSpot" || call->name == "linkSpot" || call->name == "linkEscape" ||
                call->name == "addSpot" || call->name == "addPower")
                interpretCommand1(*this, *call);
            continue;
        }
        if (const auto* branch = dynamic_cast<const ScriptIF*>(element)) {
            GameScriptRuntime runtime(*gameData, *this);
            // The condition is evaluated now, and an IF with no condition takes its else branch.
            const bool taken = branch->condition && branch->condition->evalInt(runtime) != 0;
            // The push may move the vector; the reference to the top is not used after it.
            stack.emplace_back(taken ? branch->thenStatements : branch->elseStatements, 0);
        }
    }
    // Owners given before their spots were shown would otherwise leave those flags empty.
    forEachSpot(*this, [](Spot& spot) {
        if (spot.isShown())
            spot.flag.update();
    });
}

void GameEvent::restoreSpotObjects() {
    for (const auto& [key, object] : spotObjects)
        object->restoreOnMap();
}

// Every shown object leaves the map, and every spot's mark and bloom are hidden even when the spot
// itself is hidden, before the map is emptied.
void GameEvent::clearSpotObjects() {
    for (const auto& [key, object] : spotObjects) {
        if (object->isShown())
            object->removeFromMap();
        if (auto* spot = dynamic_cast<Spot*>(object.get())) {
            spot->mark.hide();
            spot->bloom.hide();
        }
    }
    spotObjects.clear();
}
