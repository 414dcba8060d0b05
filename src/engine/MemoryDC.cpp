/*
 * Gives pictures new bitmaps and drops them; creating forwards to replacing, which takes 1 x 1
 * whenever the asked size gives an empty bitmap.
 */
#include "engine/MemoryDC.h"

MemoryDC workDC;

plat::Bitmap& createMemoryDC(MemoryDC& dc, int32_t width, int32_t height) {
    return selectNewDIB(dc, width, height);
}

plat::Bitmap& selectNewDIB(MemoryDC& dc, int32_t width, int32_t height) {
    dc.bitmap = plat::Bitmap(width, height);
    if (dc.bitmap.empty())
        dc.bitmap = plat::Bitmap(1, 1);
    return dc.bitmap;
}

void releaseMemoryDC(MemoryDC& dc) {
    dc.bitmap = plat::Bitmap();
}
