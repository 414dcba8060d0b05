#include "battle/BattleStatusWnd.h"

BattleStatusWnd battleStatusWnd;
