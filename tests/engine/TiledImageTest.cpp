/*
 * Checks that buildTiledImage cuts a picture into tiles of at most 256 pixels, stored in a grid
 * kMaxTiles wide with one registered texture per tile. It also checks that releaseTiledImage
 * unregisters those textures and clears the sizes.
 */
#include "engine/TiledImage.h"

#include <gtest/gtest.h>

namespace {

TEST(TiledImage, PictureIsCutIntoTilesOf256) {
    MemoryDC dc;
    createMemoryDC(dc, 800, 600);
    dc.bitmap.setPixel(799, 599, 0x00123456);
    const size_t before = registeredTextureCount();
    TiledImage tiled;
    buildTiledImage(tiled, dc);
    // 800 / 256 rounds up to 4 columns and 600 / 256 rounds up to 3 rows, so 12 textures are
    // registered.
    EXPECT_EQ(tiled.columns, 4);
    EXPECT_EQ(tiled.rows, 3);
    EXPECT_EQ(tiled.width, 800);
    EXPECT_EQ(tiled.height, 600);
    EXPECT_EQ(registeredTextureCount(), before + 12);
    const Rect last = tiled.tileRects[2 * kMaxTiles + 3];
    EXPECT_EQ(last.left, 768);
    EXPECT_EQ(last.top, 512);
    EXPECT_EQ(last.right, 800);
    EXPECT_EQ(last.bottom, 600);
    // Tile (row 2, column 1) is 600 - 512 = 88 pixels high. Its texture height rounds up to 128,
    // which makes vScale 88 / 128.
    const TextureHolder& tile = *tiled.tiles[2 * kMaxTiles + 1];
    EXPECT_EQ(tile.textureWidth, 256);
    EXPECT_EQ(tile.textureHeight, 128);
    EXPECT_FLOAT_EQ(tile.vScale, 88.0f / 128.0f);
    // Tiles are opaque copies of their part of the picture.
    const TextureHolder& corner = *tiled.tiles[2 * kMaxTiles + 3];
    // Pixel (799, 599) lands at (31, 87) in the corner tile, which starts at (768, 512).
    EXPECT_EQ(corner.texture->texels32()[87 * corner.textureWidth + 31], 0xFF123456u);
    EXPECT_FALSE(tiled.tiles[3 * kMaxTiles]);

    releaseTiledImage(tiled);
    EXPECT_EQ(registeredTextureCount(), before);
    EXPECT_EQ(tiled.columns, 0);
    EXPECT_EQ(tiled.width, 0);
    EXPECT_FALSE(tiled.tiles[0]);
    // Frees the shared work bitmap that the uploads went through.
    releaseWorkDIB();
}

TEST(TiledImage, PicturesBeyondSixteenTilesAreCropped) {
    MemoryDC dc;
    createMemoryDC(dc, 4097, 10);
    TiledImage tiled;
    buildTiledImage(tiled, dc);
    // 4097 pixels would need 17 columns, but the grid stops at 16, so the last tile ends at 16 *
    // 256 = 4096.
    EXPECT_EQ(tiled.columns, 16);
    EXPECT_EQ(tiled.rows, 1);
    EXPECT_EQ(tiled.tileRects[15].right, 4096);
    releaseTiledImage(tiled);
    releaseWorkDIB();
}

} // namespace
