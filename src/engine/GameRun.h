#pragma once
// The game run: everything between the scenario choice and the end of the program.
#include <cstdint>

int32_t runGame();
