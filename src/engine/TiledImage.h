#pragma once
// A large picture as a grid of 256 x 256 textures: up to 16 x 16 tiles, so up to 4096 x 4096
// pixels; a larger picture is cropped to that.
#include "engine/MemoryDC.h"
#include "engine/TextureHolder.h"

#include <array>
#include <cstdint>
#include <memory>

constexpr int32_t kTileSize = 256;
constexpr int32_t kMaxTiles = 16;

struct TiledImage {
    std::array<std::unique_ptr<TextureHolder>, kMaxTiles * kMaxTiles> tiles; // row x 16 + column
    std::array<Rect, kMaxTiles * kMaxTiles> tileRects{};                     // inside the picture
    int32_t columns = 0;
    int32_t rows = 0;
    int32_t width = 0; // the picture's size
    int32_t height = 0;
};

// Cuts the picture into opaque tiles, each registered.
void buildTiledImage(TiledImage& tiled, const MemoryDC& picture);
// Releases and frees every tile and empties the record.
void releaseTiledImage(TiledImage& tiled);
