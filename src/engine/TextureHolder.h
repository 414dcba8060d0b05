#pragma once
// Pictures become textures here: power-of-two textures whose top-left part holds the picture, the
// uploads through the shared work bitmap with their alpha rules, and the registry that lets the
// end of the run release every texture.
#include "engine/MemoryDC.h"
#include "platform/Gfx.h"
#include "platform/Raster.h"
#include "scriptlang/NoneValue.h"

#include <cstdint>
#include <memory>
#include <vector>

using Rect = plat::Rect;

// Upload modes besides a colour key (a ColorRef below 0x01000000): every pixel opaque (kNoneValue),
// or the picture's own alpha kept.
constexpr int32_t kUploadOwnAlpha = static_cast<int32_t>(0x80000009u);

constexpr int32_t kWorkDIBSize = 2048;

struct TextureHolder {
    std::unique_ptr<plat::Texture> texture; // none when the texture could not be made
    float uScale = 0;                       // picture width / texture width
    float vScale = 0;
    int32_t textureWidth = 0;
    int32_t textureHeight = 0;

    TextureHolder() = default;
    TextureHolder(const TextureHolder&) = delete;
    TextureHolder& operator=(const TextureHolder&) = delete;
    // A holder freed without releaseTexture still leaves the registry.
    ~TextureHolder();
};

// The staging bitmap of every upload; uploads are clipped to it.
extern MemoryDC workDIB;

// 0 for 0, else the smallest power of two >= n.
int32_t nextPowerOfTwo(uint32_t n);

std::unique_ptr<TextureHolder> createBlankTexture(int32_t width, int32_t height, plat::TexelFormat format,
                                                  bool registerIt);
// A texture of the rectangle's size (A8R8G8B8 with alpha, else A4R4G4B4) holding the rectangle of
// the picture under the mode's alpha rule.
std::unique_ptr<TextureHolder> createTextureFromDC(const Rect& rect, const MemoryDC& picture, int32_t mode,
                                                   bool alpha, bool registerIt);

// The rectangle's pixels under the mode's rule into the texture's top-left corner: opaque,
// own alpha, or a colour key whose pixels become 0 and every other pixel opaque.
void uploadRectToTexture(const MemoryDC& picture, plat::Texture* texture, const Rect& rect, int32_t mode);
// Window frames: pixels of the key value 1 show the skin at skinAlpha.
void uploadRectWithMask(const Rect& rect, const MemoryDC& picture, const MemoryDC& skin,
                        plat::Texture* texture, int32_t skinAlpha);
// As uploadRectWithMask, the skin fading out softly beyond the inner rectangle (given in the
// rectangle's own coordinates).
void uploadRectWithRoundedMask(const Rect& inner, const Rect& rect, const MemoryDC& picture,
                               const MemoryDC& skin, plat::Texture* texture, int32_t skinAlpha);
// As uploadRectWithMask, picture pixels fading into the skin inside the fade rectangles, from
// each rectangle's left + its offset on.
void uploadRectWithSoftEdges(const std::vector<Rect>& fadeRects, const Rect& rect, const MemoryDC& picture,
                             const MemoryDC& skin, const std::vector<int32_t>& fadeOffsets,
                             plat::Texture* texture, int32_t skinAlpha);

// Releases the texture of a registered holder and forgets it; an unregistered holder is left as it is.
void releaseTexture(TextureHolder* holder);
// Releases every registered texture (the holders stay with their owners) and empties the registry.
void releaseTextureRegistry();
size_t registeredTextureCount();

void createWorkDIB();
// Releases the work bitmap and then every registered texture.
void releaseWorkDIB();
