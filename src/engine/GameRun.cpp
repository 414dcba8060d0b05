#include "engine/GameRun.h"

#include "engine/Device.h"
#include "engine/GameMngBase.h"
#include "engine/ImageAtlas.h"
#include "engine/ImageManager.h"
#include "engine/TextureHolder.h"
#include "gamedata/GameData.h"
#include "platform/Window.h"
#include "scriptlang/GameException.h"
#include "scriptlang/ParseException.h"

#include <exception>
#include <new>
#include <string>
#include <vector>

namespace {

// Pictures, the work bitmap, every texture, then the fonts; the manager's own objects stay until
// the exit.
void releaseRunResources() {
    GameMngBase& manager = runningManager();
    releaseImages();
    // A static picture holder would otherwise outlive the texture registry at exit.
    manager.releaseHeldPictures();
    releaseWorkDIB();
    manager.releaseFonts();
    if (GameMouse* mouse = manager.gameWindow.mouse())
        mouse->release(); // its window goes away after the run
}

bool loadScenario() {
    try {
        runningManager().mainGameData().loadScriptsAndSettings();
    } catch (const ParseException&) {
        return false; // its message box has been shown
    } catch (const GameException& e) {
        plat::showMessage(e.what());
        return false;
    } catch (const std::bad_alloc& e) {
        plat::showMessage(failureText(e));
        return false;
    } catch (...) {
        return false;
    }
    GameData& data = runningManager().mainGameData();
    std::vector<std::string> bloomNames;
    for (const ScriptElement* entry : data.getContextList("bloom").elements)
        if (const auto* data = dynamic_cast<const ScriptData*>(entry))
            bloomNames.push_back(data->text);
    loadImageAtlas("2", bloomNames);
    // Saves cut off by a crash or kill left temporary files beside them; no save is ever read from one.
    data.removeSaveLeftovers();
    return true;
}

} // namespace

std::string failureText(const std::exception& failure) {
    if (dynamic_cast<const std::bad_alloc*>(&failure))
        return kOutOfMemoryText;
    return failure.what();
}

int32_t runGame() {
    GameMngBase& manager = runningManager();
    if (!createDevice())
        return kStartFailedExit;
    createWorkDIB();
    loadSystemImages();
    showLoadingScreen();
    if (!loadScenario()) {
        releaseRunResources();
        return kDataErrorExit;
    }
    try {
        manager.startUp();
    } catch (const std::exception& e) {
        // Nothing of the stage loop has run; the start-up's own failure is told as it is.
        plat::showMessage(failureText(e));
        releaseRunResources();
        return kDataErrorExit;
    }
    // The platform clock already counts single milliseconds: no timer period to request.
    int32_t result = 0;
    try {
        result = manager.run();
    } catch (const GameException& e) {
        manager.endStage();
        plat::showMessage(e.what());
        result = kDataErrorExit;
    } catch (const std::bad_alloc& e) {
        manager.endStage();
        plat::showMessage(failureText(e));
        result = kDataErrorExit;
    } catch (...) {
        manager.endStage();
        result = kDataErrorExit;
    }
    releaseRunResources();
    return result;
}
