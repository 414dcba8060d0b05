// The event commands of the world background, fades, shakes, the view, pictures and sprites.
#include "flow/CommandDispatch.h"
#include "flow/GameEvent.h"
#include "gamedata/GameData.h"

namespace {

} // namespace

const std::vector<CommandEntry>& sceneCommands() {
    static const std::vector<CommandEntry> table = {
    };
    return table;
}
