/*
 * Registers a table of calls that let the engine's window code reach the Player: adding, removing,
 * sorting and moving open windows, and reading its game data. The table has static storage, so the
 * address handed over stays valid for the whole run.
 */
#include "flow/PlayerWindowCalls.h"

#include "engine/ui/WindowControllerCalls.h"
#include "flow/Player.h"

namespace {

const WindowControllerCalls playerWindowCallsTable{
    [](Player& controller, FrameWnd* window) { controller.addOpenWindow(window); },
    [](Player& controller, FrameWnd* window) { controller.removeOpenWindow(window); },
    [](Player& controller) { controller.sortOpenWindows(); },
    [](Player& controller, FrameWnd* window, int32_t x, int32_t y) { controller.moveWindow(window, x, y); },
    [](const Player& controller) { return controller.gameData; },
};

} // namespace

void installPlayerWindowCalls() {
    setWindowControllerCalls(&playerWindowCallsTable);
}
