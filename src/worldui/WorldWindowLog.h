#pragma once
// The least war and diplomacy windows record their opens and closes in one shared log, so the
// order in which the player works them can be seen.
#include "worldui/DiploWnd.h"
#include "worldui/WarWnd.h"

#include <string>
#include <vector>

// Every open and close of a logged window, in order.
extern std::vector<std::string> worldWindowCloseLog;
