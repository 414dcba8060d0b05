#pragma once
// Textures and triangle drawing for the game's scenes. Every texture keeps its texels on the CPU,
// so pictures can be read back and textures exist before (and after) a window does. Vertices are
// transformed here as the game's design expects: row vectors, world x view x projection, divide
// by w, viewport, and then shifted by half a pixel, since the design puts pixel centres on integer
// coordinates. Blending is always source alpha over the target.
#include "platform/Math3d.h"
#include "platform/Raster.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace plat {

enum class TexelFormat {
    A8R8G8B8,
    A4R4G4B4, // 16 bits, four per channel
};

struct NativeTexture;

class Texture {
  public:
    static constexpr int32_t kMaxSide = 8192;
    static constexpr int64_t kMaxTexels = int64_t(1) << 25;

    // Nothing for a side below 1 or above kMaxSide, or more than kMaxTexels texels. Texels start 0.
    static std::unique_ptr<Texture> create(int32_t width, int32_t height, TexelFormat format);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    TexelFormat format() const { return format_; }

    // Writes a w x h block of 0xAARRGGBB pixels (rows pitchPixels apart) with its top-left corner
    // at (x, y), clipped to the texture. A4R4G4B4 keeps the top four bits of every channel.
    void write(int32_t x, int32_t y, const uint32_t* pixels, size_t pitchPixels, int32_t w, int32_t h);
    // The stored texels, rows width() apart: texels32 for A8R8G8B8, texels16 for A4R4G4B4; the
    // other one is null. A4R4G4B4 texels are kept only as shown: texels16 packs them anew after a
    // write, and its pointer holds until the next write.
    const uint32_t* texels32() const;
    const uint16_t* texels16() const;
    // The colour drawing shows for a texel, 0xAARRGGBB: a 4-bit channel c shows as c x 17.
    uint32_t shownTexel(int32_t x, int32_t y) const;
    // Texels that cost nothing until used: the fill writes them just before the texture is first
    // drawn, read or written, and is then forgotten.
    void fillOnFirstUse(std::function<void(Texture&)> fill);

  private:
    Texture(int32_t width, int32_t height, TexelFormat format);
    friend struct TextureAccess;
    void settle() const;

    int32_t width_;
    int32_t height_;
    TexelFormat format_;
    mutable ZeroedArray<uint16_t> texels16_; // packed from shown_ when asked for
    mutable bool texels16Stale_ = false; // written since packed (a new texture is zeros in both)
    ZeroedArray<uint32_t> shown_; // A8R8G8B8: the texels themselves
    mutable std::function<void(Texture&)> fill_;
    NativeTexture* native_ = nullptr;
    bool nativeStale_ = true;
};

// The 24-byte vertex of every draw: position, colour as alpha << 24 | RGB, texture coordinates.
struct Vertex {
    float x = 0, y = 0, z = 0;
    uint32_t colour = 0xFFFFFFFF;
    float u = 0, v = 0;
};
static_assert(sizeof(Vertex) == 24);

enum class Primitive {
    TriangleList,  // three vertices a triangle
    TriangleStrip, // every vertex after the second closes a triangle with the two before it
    LineList,      // two vertices a line, one pixel wide
    LineStrip,     // every vertex after the first closes a line with the one before it
};

enum class Filter { Point, Linear };

enum class TransformKind { World, View, Projection };

namespace gfx {

// Identities until set; they outlive windows.
void setTransform(TransformKind kind, const Matrix& m);
Matrix transform(TransformKind kind);
// The whole target unless set; a viewport of width or height 0 means the whole target again.
void setViewport(const Viewport& vp);
Viewport viewport();

// Fills the whole target. Nothing without a window.
void clear(uint32_t argb);
// Textured when a texture is given (its colour times the vertex colour), else the vertex colour
// alone; blended over the target with the resulting alpha. Triangles with a vertex at or behind
// the eye (w <= 0) are left out.
void draw(Primitive primitive, const Vertex* vertices, int32_t count, const Texture* texture, Filter filter);

// What the target shows now, 0xFFRRGGBB, of the window's size. False without a window.
bool readScreen(Bitmap& out);

} // namespace gfx
} // namespace plat
