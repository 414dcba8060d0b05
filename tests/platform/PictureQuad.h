#pragma once
// Textures and pictures drawn as the game draws them, for the drawing tests.
#include "platform/Gfx.h"

#include <memory>
#include <vector>

namespace gfxtest {

// The four-vertex strip of a w x h picture at pixel (x, y), with the half-pixel offset the game uses.
inline std::vector<plat::Vertex> pictureQuad(float x, float y, float w, float h, uint32_t colour, float u = 1,
                                             float v = 1) {
    return {
        plat::Vertex{x - 0.5f, y - 0.5f, 0, colour, 0, 0},
        plat::Vertex{x + w - 0.5f, y - 0.5f, 0, colour, u, 0},
        plat::Vertex{x - 0.5f, y + h - 0.5f, 0, colour, 0, v},
        plat::Vertex{x + w - 0.5f, y + h - 0.5f, 0, colour, u, v},
    };
}

inline void drawStrip(const std::vector<plat::Vertex>& strip, const plat::Texture* t, plat::Filter f) {
    plat::gfx::draw(plat::Primitive::TriangleStrip, strip.data(), static_cast<int32_t>(strip.size()), t, f);
}

inline std::unique_ptr<plat::Texture> textureOf(int32_t w, int32_t h, const std::vector<uint32_t>& texels,
                                               plat::TexelFormat format = plat::TexelFormat::A8R8G8B8) {
    auto t = plat::Texture::create(w, h, format);
    t->write(0, 0, texels.data(), static_cast<size_t>(w), w, h);
    return t;
}

} // namespace gfxtest
