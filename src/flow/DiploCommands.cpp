// The event commands of alliances, truces, friendship and common fronts, and the menu, zone and
// politics refreshes.
#include "flow/CommandDispatch.h"
#include "flow/GameEvent.h"
#include "gamedata/GameData.h"

namespace {

} // namespace

const std::vector<CommandEntry>& diploCommands() {
    static const std::vector<CommandEntry> table = {
    };
    return table;
}
