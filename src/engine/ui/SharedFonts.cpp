#include "engine/ui/SharedFonts.h"

// The window text joins here.
void createSharedFonts() {}
void deleteSharedFonts() {}
