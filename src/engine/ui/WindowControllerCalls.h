#pragma once
// What a window asks of the player that shows it (its controller): the list of open windows and
// their order, a drag, the game data. The player's folder fills the table at the game's start-up
// (the manager's construction); asked for before, the program stops with a message.
#include <cstdint>

class FrameWnd;
class GameData;
class Player;

struct WindowControllerCalls {
    void (*addOpenWindow)(Player& controller, FrameWnd* window);
    void (*removeOpenWindow)(Player& controller, FrameWnd* window);
    void (*sortOpenWindows)(Player& controller);
    void (*moveWindow)(Player& controller, FrameWnd* window, int32_t x, int32_t y);
    // The game data the controller plays on; null when it has none.
    GameData* (*gameData)(const Player& controller);
};

void setWindowControllerCalls(const WindowControllerCalls* calls);
const WindowControllerCalls& windowControllerCalls();
