#pragma once
// Stand-in until the battle unit status window: it keeps only whether it is open.
#include <cstdint>

class BattleStatusWnd {
  public:
    void close(int32_t) { open = false; }

    bool open = false;
};

extern BattleStatusWnd battleStatusWnd;
