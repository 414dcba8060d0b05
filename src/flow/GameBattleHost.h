#pragma once
// Gives the battle its host (battle/BattleHost.h): the player's side and the flow's windows as the
// battle asks them. GameEvent's and Player's constructors call it; calling it again changes nothing.
void installBattleHost();
