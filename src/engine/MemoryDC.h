#pragma once
// The picture container every window and picture is composed in: one 32-bit top-down bitmap.
#include "platform/Raster.h"

#include <cstdint>

struct MemoryDC {
    plat::Bitmap bitmap;

    // The picture is ready for fills and frames once made; kept for the callers that prepare one.
    bool init() { return true; }
    int32_t width() const { return bitmap.width(); }
    int32_t height() const { return bitmap.height(); }
    // The whole picture stretched onto the destination rectangle.
    void stretchTo(MemoryDC& dst, int32_t x, int32_t y, int32_t width, int32_t height) const;
};

// The shared scratch picture that composing operations select a fresh bitmap into.
extern MemoryDC workDC;

// Gives the picture a new bitmap of that size, every pixel 0, and returns it. A size that cannot
// be made (below 1 or too large) gives a 1 x 1 bitmap instead.
plat::Bitmap& createMemoryDC(MemoryDC& dc, int32_t width, int32_t height);
// The same for a picture already in use: the bitmap it held is dropped, so a caller that keeps
// that bitmap takes it out first.
plat::Bitmap& selectNewDIB(MemoryDC& dc, int32_t width, int32_t height);
void releaseMemoryDC(MemoryDC& dc);
