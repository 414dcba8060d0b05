#pragma once
// The game run: everything between the scenario choice and the end of the program.
#include <cstdint>

// The exit status of a run that a scenario or data error ended, or that found no scenario.
constexpr int32_t kDataErrorExit = 1;
// The exit status of a start that failed: the window, the renderer, the fonts, the instance lock,
// a second copy.
constexpr int32_t kStartFailedExit = 1;

int32_t runGame();
