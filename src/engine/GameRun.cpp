#include "engine/GameRun.h"

#include "gamedata/GameData.h"
#include "platform/Window.h"
#include "scriptlang/GameException.h"
#include "scriptlang/ParseException.h"

#include <memory>

int32_t runGame() {
    // The renderer and the stage loop join here as they are built; for now the run loads the
    // scenario into the game data and ends.
    auto gameData = std::make_unique<GameData>();
    try {
        gameData->loadScriptsAndSettings();
    } catch (const ParseException&) {
        return 0; // its message box has been shown
    } catch (const GameException& e) {
        plat::showMessage(e.what());
        return 0;
    } catch (const std::exception&) {
        return 0;
    }
    return 0;
}
