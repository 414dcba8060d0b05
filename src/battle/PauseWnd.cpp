#include "battle/PauseWnd.h"

PauseWnd pauseWnd;
BattleStatusWnd battleStatusWnd;
