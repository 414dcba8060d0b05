#pragma once
// The nine fonts every window draws with, and the flash mark's texture.

// Start-up: the flash mark's texture, then the nine fonts.
void createSharedFonts();
void deleteSharedFonts();
