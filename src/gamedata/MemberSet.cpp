#include "gamedata/MemberSet.h"

#include "gamedata/GameData.h"
#include "gamedata/UnitData.h"

#include <algorithm>

UnitData* MemberSet::record(const_iterator it, GameData& world) const {
    const auto& [id, kept] = *it.it_;
    Kept& slot = const_cast<Kept&>(kept);
    if (slot.world == &world && slot.epoch == GameData::personsUnboundEpoch() && slot.record->id == id) {
        slot.record->gameData = &world;
        return slot.record;
    }
    UnitData* found = world.findPerson(id);
    // Only a record bound to the world tells it when it goes; any other is looked up every time.
    if (found && world.bindsPerson(*found))
        slot = {found, &world, GameData::personsUnboundEpoch()};
    else
        slot = {};
    return found;
}

bool MemberSet::operator==(const MemberSet& other) const {
    return std::equal(begin(), end(), other.begin(), other.end());
}

bool MemberSet::operator==(const std::set<std::string>& ids) const {
    return std::equal(begin(), end(), ids.begin(), ids.end());
}
