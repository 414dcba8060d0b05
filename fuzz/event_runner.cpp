// Fuzz target for the event runner: the input is one script file; its "world" event and stories
// run headless for up to 100 passes, as the world map would run them frame by frame.
#include "battle/SkillTargets.h"
#include "base/Globals.h"
#include "flow/GameEvent.h"
#include "gamedata/GameData.h"
#include "scriptlang/GameException.h"
#include "scriptlang/ScriptParser.h"
#include "world/GameCtrl.h"
#include "world/Spot.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    // What the game's start-up gives the game data.
    installSkillTargetOrders();
    installMapObjectHooks();
    // The first byte picks the lenient and debug modes.
    const uint8_t modes = size > 0 ? bytes[0] : 0;
    compatibilityMode = (modes & 1) != 0;
    debugMode = (modes & 2) != 0;
    const std::string_view text(reinterpret_cast<const char*>(bytes), size);
    GameData data;
    GameCtrl ctrl;
    GameEvent event;
    data.gameCtrl = &ctrl;
    data.gameEvent = &event;
    ctrl.gameData = &data;
    event.gameData = &data;
    event.gameCtrl = &ctrl;
    // An endless loop spends the whole budget of every pass; a short one keeps each run quick.
    event.stepBudget = 1000;
    // A loop that never waits is stopped within the run, so the stop and its message are tried too.
    event.maxStepsWithoutYield = 20000;
    static const ScriptFile file{"fuzz.dat", "fuzz.dat"};
    if (data.scripts.parser().parseScriptText(text.substr(size > 0 ? 1 : 0), file))
        return 0;
    try {
        data.addBuiltinSkills();
        data.readTuningValues();
        event.startEvent("world", 1, false, 1);
        for (int pass = 0; pass < 100 && event.isBusy(); ++pass) {
            event.messageWait = false;
            event.runScript(false);
        }
    } catch (const GameException&) {
        // A script error ends the run with its message: a clean end.
    }
    return 0;
}
