// The event commands that change spots' pictures, income, castle, battle map and dungeon switch.
#include "flow/CommandDispatch.h"
#include "flow/GameEvent.h"
#include "gamedata/GameData.h"

namespace {

} // namespace

const std::vector<CommandEntry>& spotValueCommands() {
    static const std::vector<CommandEntry> table = {
    };
    return table;
}
