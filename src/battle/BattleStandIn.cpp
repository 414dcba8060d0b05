/*
 * Holds the one global TimeWnd object of the battle, named timeWnd.
 */
#include "battle/BattleStandIn.h"

TimeWnd timeWnd;
