#pragma once
// Image files into pictures, and the pictures the windows need again and again: faces, flags,
// composed skill icons and pictures cut out of the main atlas, each made once and kept by name
// until the end of the run; the window skins and the two system pictures.
#include "engine/MemoryDC.h"
#include "engine/Picture.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class ImageSource;

constexpr int32_t kWindowSkinCount = 20;
// Window pictures mark transparent pixels with this whole pixel value (RGB(0,0,1), alpha 0).
constexpr uint32_t kSkinMarker = 1;
constexpr size_t kMaxImageFileBytes = size_t(160) << 20;

extern MemoryDC windowSkins[kWindowSkinCount];
extern int32_t windowSkinStyles[kWindowSkinCount]; // 0, 1 or 2
// Skin i (0 <= i < kWindowSkinCount) with its style, its file read at the first ask after
// loadSystemImages; a skin put in place by hand before then is kept.
const MemoryDC& windowSkin(int32_t i);
extern MemoryDC nextmsgPicture;
extern MemoryDC alltpPicture;

// The first four bytes are "mycg".
bool hasImageFileTag(const uint8_t* data, size_t size);
// A tagged file turned back into the picture file it holds: its last 100 bytes are the picture's
// first. False for a tagged file shorter than 104 bytes; an untagged file is left as it is.
bool untagImageFile(std::vector<uint8_t>& file);
// A picture from file bytes, tagged or not: pixels of alpha 0 become 0. False (and the picture
// empty, the reason in error when given) when it cannot be decoded.
bool readImageData(std::vector<uint8_t> file, MemoryDC& picture, std::string* error = nullptr);
// The same from a host path; a file that is there but cannot be read or decoded is named with the
// reason on standard error, a missing one is not.
bool readImageFile(const std::string& hostPath, MemoryDC& picture);

// These answer null when the file cannot be read; nothing is then kept, so the next call tries
// again. Bitmaps stay owned here until releaseImages.
const plat::Bitmap* getFaceBitmap(const std::string& name);
// The left and right 32 x 32 halves of "flag/" + name + ".bmp" over the atlas colour key, black
// being transparent. The pair is overwritten by the next call.
const std::pair<const plat::Bitmap*, const plat::Bitmap*>* getFlagBitmaps(const std::string& name);
// The 24 x 24 icon of the key, composed on first use from "icon/" layers, the first on top; a
// layer alpha of 0 copies with black transparent, any other blends. Null when the key is unknown
// and no layer list is given.
const plat::Bitmap* composeIconBitmap(const std::string& key, const std::vector<std::string>* layers,
                                      const std::vector<int32_t>& alphas);
// The records' way to the atlases and icons above: the game data of every manager holds it, so that
// the skills, units and objects made from scripts find their pictures.
ImageSource& atlasImageSource();
// The main atlas picture of that name as a bitmap: texels of alpha 0 become the atlas colour key.
const plat::Bitmap* getAtlasBitmap(const std::string& name);

// The colours of face pictures that show through: the context list "face_colorkey".
std::vector<int32_t> faceColourKey();
// Draws the face centred in the rectangle, clipped to it unless noClip; pixels of the colour
// faceColourKey gives (red, green, blue, when it holds exactly three numbers) are skipped.
// Answers the rectangle drawn.
Rect blitFaceCentred(const plat::Bitmap& face, const std::vector<int32_t>& faceColourKey, MemoryDC& dst,
                     bool noClip, const Rect& rect);

// Skins, system pictures and the main atlas (start-up).
void loadSystemImages();
// Frees everything of the above and both atlases (end of run).
void releaseImages();
