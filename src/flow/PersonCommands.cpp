// The event commands that add, move and delete persons and change their values, levels, classes
// and skills.
#include "flow/CommandDispatch.h"
#include "flow/GameEvent.h"
#include "gamedata/GameData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"

namespace {

// Each person who stands in a spot leaves it, a leader with its troop, and roams at that spot.
bool roamUnit(CommandArgs& a) {
    GameData& data = *a.event.gameData;
    for (const std::string& name : a.list(0)) {
        UnitData* person = data.findPerson(name);
        if (!person || !person->locationSpot.empty())
            continue;
        SpotData* spot = person->getSpot();
        if (!spot || !spot->members.count(person->id))
            continue;
        if (person->isLeader)
            spot->removeTroop(*person, false);
        else if (UnitData* leader = person->getLeader())
            spot->removeMember(*leader, person->id);
        else
            spot->members.erase(person->id);
        data.addRoamer(*person, spot->id);
    }
    return false;
}


} // namespace

const std::vector<CommandEntry>& personCommands() {
    static const std::vector<CommandEntry> table = {
        {"roamUnit", roamUnit},
    };
    return table;
}

void detachPerson(GameEvent& event, UnitData& person) {
    (void)event;
    (void)person;
}
