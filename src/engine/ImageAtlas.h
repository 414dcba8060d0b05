#pragma once
// The two atlases of small pictures: one large picture each, uploaded as one texture, with a name
// table saying where each named picture lies. The main atlas (suffix "") can carry the generated
// ring "t_circle"; the bloom atlas (suffix "2") gets a glow spread around the pictures its bloom
// list names. Names and rectangles of both go into one map, where the first entry of a name stays.
#include "base/ImageUV.h"
#include "engine/Picture.h"
#include "engine/TextureHolder.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

extern std::map<std::string, Rect> imageRects;
extern std::map<std::string, ImageUV> imageUVs;
// The transparent colour of bitmaps cut from the main atlas: 1 (red 1) once both atlases are in.
extern ColorRef atlasColourKey;
extern ColorRef bloomAtlasColourKey;
extern std::unique_ptr<TextureHolder> mainAtlas;
extern std::unique_ptr<TextureHolder> bloomAtlas;
// The size of the main atlas picture as read, for cutting pictures out of its texture.
extern int32_t mainAtlasPictureWidth;
extern int32_t mainAtlasPictureHeight;

// A name table as read: the key is present when the file holds its 12-byte header.
struct AtlasTable {
    bool hasKey = false;
    ColorRef key = 0;
    std::map<std::string, Rect> entries; // the first entry of a name stays
};

constexpr size_t kMaxAtlasTableBytes = size_t(16) << 20;
constexpr size_t kMaxAtlasNameBytes = 99;

AtlasTable parseAtlasTable(const uint8_t* data, size_t size);

// Loads "image/imagedata" + suffix + ".dat" and "image/image" + suffix + ".dat".
void loadImageAtlas(const std::string& suffix, const std::vector<std::string>& bloomNames);
// The all-zero rectangle or record for an unknown name.
Rect getImageRect(const std::string& name);
ImageUV getImageUV(const std::string& name);

// Pixels whose colour equals the key become 0.
void makeColourKeyTransparent(plat::Bitmap& picture, ColorRef key);
// Clears the key from the whole picture and draws the white ring of "t_circle" into the rectangle.
void prepareMainAtlasPicture(plat::Bitmap& picture, const Rect& rect, ColorRef key);
// Spreads a glow from the rectangle's visible pixels into its transparent ones.
void spreadBloom(plat::Bitmap& picture, const Rect& rect);
// True when the bloom list asks for the entry: a list name it begins with, at most 2 bytes shorter.
bool bloomWanted(const std::string& entry, const std::vector<std::string>& bloomNames);

// Releases both atlas textures and forgets every name (end of run).
void releaseImageAtlases();
