#include "flow/GlobalWindows.h"

// The windows join with the game flow; until then there is nothing to lay out.
void initWindows() {}
