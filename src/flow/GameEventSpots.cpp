// Temporary: compiled until the spot objects land.
#include "flow/CommandDispatch.h"
#include "flow/GameEvent.h"
#include "world/Spot.h"

void GameEvent::hideSpotMarks() {}
void GameEvent::hideSpotMarksOfKind(int32_t) {}
void GameEvent::markSpotsOfPower(PowerData*, int32_t) {}
void GameEvent::showSelectLinks(const ScriptElements&) {}
void GameEvent::restoreSpotObjects() {}
void GameEvent::clearSpotObjects() {
    spotObjects.clear();
}
void refreshPowerSpots(GameEvent&, PowerData&) {}
const std::vector<CommandEntry>& spotCommands() {
    static const std::vector<CommandEntry> table;
    return table;
}
const std::vector<CommandEntry>& worldCommands() {
    static const std::vector<CommandEntry> table;
    return table;
}
