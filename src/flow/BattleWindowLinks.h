#pragma once
// The battle panels are built apart and know each other only through links; this points them at
// one another once, before their layouts run.
void linkBattleWindows();
