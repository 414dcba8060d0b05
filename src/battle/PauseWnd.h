#pragma once
// The battle's pause window and battle status window as the manager uses them. For now they keep
// whether they are open and the chosen battle speed; the battle windows take their place.
#include <cstdint>

class PauseWnd {
  public:
    // Opens beside the group or minimap window.
    void show() { open = true; }
    void close(int32_t) { open = false; }

    bool open = false;
    // 25, 50 or 100 frames per second, valid once speedChosen is set.
    int32_t chosenSpeed = 25;
    bool speedChosen = false;
};

class BattleStatusWnd {
  public:
    void close(int32_t) { open = false; }

    bool open = false;
};

extern PauseWnd pauseWnd;
extern BattleStatusWnd battleStatusWnd;
