#pragma once
// The nine fonts every window draws with, and the flash mark's texture.
#include "platform/Font.h"

#include <cstdint>

// Start-up: the flash mark's texture, then the nine fonts. False when a font could not be made.
bool createSharedFonts();
void deleteSharedFonts();

// Bold 10, 12, 14, 16 and normal 10, 12, 14, 16, 26 pixels high, the 10-pixel ones proof and the
// others antialiased. Null for any other pair, before createSharedFonts, after
// deleteSharedFonts and when no font file can be opened.
const plat::Font* sharedFont(int32_t height, bool bold);
