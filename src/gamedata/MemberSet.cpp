#include "gamedata/MemberSet.h"

#include "gamedata/GameData.h"
#include "gamedata/UnitData.h"

#include <algorithm>

UnitData* MemberSet::record(const_iterator it, GameData& world) const {
    const auto& [id, kept] = *it.it_;
    if (kept.world == &world && kept.epoch == GameData::personsUnboundEpoch() && kept.record->id == id) {
        // Written only when it changed: a walk that dirtied every record would write the world
        // back to memory.
        if (kept.record->gameData != &world)
            kept.record->gameData = &world;
        return kept.record;
    }
    UnitData* found = world.findPerson(id);
    // Only a record bound to the world tells it when it goes; any other is looked up every time.
    const bool bound = found && world.bindsPerson(*found);
    kept.record = bound ? found : nullptr;
    kept.world = bound ? &world : nullptr;
    kept.epoch = bound ? GameData::personsUnboundEpoch() : 0;
    return found;
}

bool MemberSet::operator==(const MemberSet& other) const {
    return std::equal(begin(), end(), other.begin(), other.end());
}

bool MemberSet::operator==(const std::set<std::string>& ids) const {
    return std::equal(begin(), end(), ids.begin(), ids.end());
}
