#include "flow/GlobalWindows.h"

// The windows and the event pictures join with the game flow; until then there is nothing to lay
// out or free.
void initWindows() {}
void releaseEventPictures() {}
