// The event commands of music and sound effects.
#include "flow/CommandDispatch.h"
#include "flow/GameEvent.h"
#include "gamedata/GameData.h"

namespace {

} // namespace

const std::vector<CommandEntry>& musicCommands() {
    static const std::vector<CommandEntry> table = {
    };
    return table;
}
