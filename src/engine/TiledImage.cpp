/*
 * Cuts a picture into a grid of textures of up to 256 pixels a side and takes the grid apart
 * again. Build records the picture's size, the grid's counts and each tile's rectangle and
 * texture. Release frees every texture slot and zeroes the record.
 */
#include "engine/TiledImage.h"

#include <algorithm>

void buildTiledImage(TiledImage& tiled, const MemoryDC& picture) {
    tiled.width = picture.bitmap.width();
    tiled.height = picture.bitmap.height();
    // Rounds up to whole tiles before the cap: a width of 600 gives (600 + 255) / 256 = 3 columns,
    // the last only 88 pixels wide.
    tiled.columns = std::min((tiled.width + kTileSize - 1) / kTileSize, kMaxTiles);
    tiled.rows = std::min((tiled.height + kTileSize - 1) / kTileSize, kMaxTiles);
    for (int32_t r = 0; r < tiled.rows; ++r) {
        for (int32_t c = 0; c < tiled.columns; ++c) {
            const Rect rect{c * kTileSize, r * kTileSize, std::min(c * kTileSize + kTileSize, tiled.width),
                            std::min(r * kTileSize + kTileSize, tiled.height)};
            // The stride is kMaxTiles, not the column count, so slot i is row x 16 + column
            // however few columns there are.
            const size_t i = static_cast<size_t>(r) * kMaxTiles + c;
            tiled.tileRects[i] = rect;
            tiled.tiles[i] = createTextureFromDC(rect, picture, kNoneValue, true, true);
        }
    }
}

void releaseTiledImage(TiledImage& tiled) {
    for (auto& tile : tiled.tiles) {
        if (tile)
            releaseTexture(tile.get());
        tile.reset();
    }
    tiled.tileRects.fill(Rect{});
    tiled.columns = tiled.rows = tiled.width = tiled.height = 0;
}
