#include "platform/Gfx.h"

#include "platform/SdlContext.h"
#include "platform/SoftRaster.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>

namespace plat {

struct NativeTexture {
    SDL_Texture* texture = nullptr;
};

namespace {

// Never destroyed, so textures held by globals can still be freed at exit.
std::unordered_set<Texture*>& liveTextures() {
    static auto* set = new std::unordered_set<Texture*>;
    return *set;
}

uint16_t pack4444(uint32_t p) {
    return static_cast<uint16_t>(((p >> 16) & 0xF000) | ((p >> 12) & 0x0F00) | ((p >> 8) & 0x00F0) |
                                 ((p >> 4) & 0x000F));
}

// A pixel as its 16-bit texel shows: a 4-bit channel c shows as c x 17, its four bits twice over.
uint32_t shown4444(uint32_t p) {
    const uint32_t top = p & 0xF0F0F0F0u;
    return top | (top >> 4);
}

struct State {
    Matrix world = identityMatrix();
    Matrix view = identityMatrix();
    Matrix projection = identityMatrix();
    Viewport viewport; // width 0: the whole target
    // The target as last seen; reset when the renderer goes away.
    SDL_Renderer* renderer = nullptr;
    bool software = false;
    int32_t width = 0, height = 0;
    // SDL's own software triangles map textures with a bias and never filter, so a software
    // target is drawn here into this frame and handed to SDL whole when the frame ends.
    Bitmap frame;
    bool frameDirty = false;
    bool skipped = false; // drawing is dropped
    SDL_Texture* frameTexture = nullptr;
    SoftRaster raster;
    // The current draw's vertices on the screen, and whether each could be placed there.
    std::vector<ScreenVertex> screen;
    std::vector<uint8_t> onScreen;
    std::vector<SDL_Vertex> nativeVertices;
    std::vector<int> nativeIndices;
    // A line draw's thin quads, built from screen before the triangles are drawn.
    std::vector<ScreenVertex> lineQuads;
};

State& state() {
    static auto* s = new State;
    return *s;
}

void forgetTarget() {
    State& s = state();
    s.renderer = nullptr;
    s.frameTexture = nullptr;
    s.frameDirty = false;
    s.frame = Bitmap();
    s.width = s.height = 0;
}

// The current target, or null without a window.
SDL_Renderer* target() {
    State& s = state();
    SDL_Renderer* r = sdlRenderer();
    if (r == s.renderer)
        return r;
    forgetTarget();
    if (!r)
        return nullptr;
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(r, &info) != 0)
        return nullptr;
    int w = 0, h = 0;
    SDL_RenderGetLogicalSize(r, &w, &h);
    if (w <= 0 || h <= 0)
        SDL_GetRendererOutputSize(r, &w, &h);
    if (w <= 0 || h <= 0)
        return nullptr;
    s.renderer = r;
    s.software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    s.width = w;
    s.height = h;
    if (s.software)
        s.frame = Bitmap(w, h);
    return r;
}

Viewport effectiveViewport() {
    const State& s = state();
    if (s.viewport.width > 0 && s.viewport.height > 0)
        return s.viewport;
    Viewport vp;
    vp.width = s.width;
    vp.height = s.height;
    return vp;
}

} // namespace

struct TextureAccess {
    static SDL_Texture* native(const Texture& tc, SDL_Renderer* r) {
        tc.settle();
        Texture& t = const_cast<Texture&>(tc);
        if (!t.native_)
            t.native_ = new NativeTexture;
        if (!t.native_->texture) {
            t.native_->texture =
                SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, t.width_, t.height_);
            if (!t.native_->texture)
                return nullptr;
            SDL_SetTextureBlendMode(t.native_->texture, SDL_BLENDMODE_BLEND);
            t.nativeStale_ = true;
        }
        if (t.nativeStale_) {
            SDL_UpdateTexture(t.native_->texture, nullptr, t.shown_.data(), t.width_ * 4);
            t.nativeStale_ = false;
        }
        return t.native_->texture;
    }
    static const ZeroedArray<uint32_t>& shown(const Texture& t) {
        t.settle();
        return t.shown_;
    }
    // The renderer destroys its textures itself.
    static void dropNative(Texture& t) {
        if (t.native_)
            t.native_->texture = nullptr;
        t.nativeStale_ = true;
    }
};

Texture::Texture(int32_t width, int32_t height, TexelFormat format)
    : width_(width), height_(height), format_(format) {
    const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
    shown_ = ZeroedArray<uint32_t>(n);
    liveTextures().insert(this);
}

std::unique_ptr<Texture> Texture::create(int32_t width, int32_t height, TexelFormat format) {
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide ||
        static_cast<int64_t>(width) * height > kMaxTexels)
        return nullptr;
    return std::unique_ptr<Texture>(new Texture(width, height, format));
}

Texture::~Texture() {
    liveTextures().erase(this);
    if (native_) {
        if (native_->texture && state().renderer && sdlRenderer() == state().renderer)
            SDL_DestroyTexture(native_->texture);
        delete native_;
    }
}

void Texture::fillOnFirstUse(std::function<void(Texture&)> fill) {
    fill_ = std::move(fill);
}

void Texture::settle() const {
    if (!fill_)
        return;
    // Forgotten before it runs: its own writes settle nothing.
    const std::function<void(Texture&)> fill = std::move(fill_);
    fill_ = nullptr;
    fill(const_cast<Texture&>(*this));
}

void Texture::write(int32_t x, int32_t y, const uint32_t* pixels, size_t pitchPixels, int32_t w, int32_t h) {
    if (!pixels || w <= 0 || h <= 0)
        return;
    settle();
    const int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
    const int64_t x1 = std::min<int64_t>(int64_t(x) + w, width_),
                  y1 = std::min<int64_t>(int64_t(y) + h, height_);
    if (x0 >= x1 || y0 >= y1)
        return;
    for (int64_t ty = y0; ty < y1; ++ty) {
        const uint32_t* src =
            pixels + static_cast<size_t>(ty - y) * pitchPixels + static_cast<size_t>(x0 - x);
        const size_t at = static_cast<size_t>(ty) * width_ + static_cast<size_t>(x0);
        const size_t n = static_cast<size_t>(x1 - x0);
        if (format_ == TexelFormat::A8R8G8B8) {
            std::memcpy(shown_.data() + at, src, n * 4);
            continue;
        }
        for (size_t i = 0; i < n; ++i)
            shown_[at + i] = shown4444(src[i]);
    }
    nativeStale_ = true;
    texels16Stale_ = true;
}

const uint32_t* Texture::texels32() const {
    if (format_ != TexelFormat::A8R8G8B8)
        return nullptr;
    settle();
    return shown_.data();
}

const uint16_t* Texture::texels16() const {
    if (format_ != TexelFormat::A4R4G4B4)
        return nullptr;
    settle();
    if (texels16_.empty())
        texels16_ = ZeroedArray<uint16_t>(shown_.size());
    if (texels16Stale_) {
        for (size_t i = 0; i < shown_.size(); ++i)
            texels16_[i] = pack4444(shown_[i]);
        texels16Stale_ = false;
    }
    return texels16_.data();
}

uint32_t Texture::shownTexel(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return 0;
    settle();
    return shown_[static_cast<size_t>(y) * width_ + x];
}

void releaseRendererResources() {
    State& s = state();
    for (Texture* t : liveTextures())
        TextureAccess::dropNative(*t);
    if (s.frameTexture && s.renderer)
        SDL_DestroyTexture(s.frameTexture);
    forgetTarget();
}

void setDrawingSkipped(bool skipped) {
    state().skipped = skipped;
}

void flushDrawing() {
    State& s = state();
    SDL_Renderer* r = target();
    if (!r || !s.software || !s.frameDirty || s.skipped)
        return;
    if (!s.frameTexture)
        s.frameTexture =
            SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, s.width, s.height);
    if (!s.frameTexture)
        return;
    SDL_UpdateTexture(s.frameTexture, nullptr, s.frame.data(), s.width * 4);
    SDL_SetTextureBlendMode(s.frameTexture, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(r, s.frameTexture, nullptr, nullptr);
    s.frameDirty = false;
}

namespace {

// Positions further out than this are not drawn (they could not be converted to pixels safely).
constexpr double kFarOut = 1.0e7;

bool toScreen(const Vertex& in, const Matrix& wvp, const Viewport& vp, ScreenVertex& out) {
    const Vec4 c = transform(Vec3{in.x, in.y, in.z}, wvp);
    if (!(c.w > 0.0f))
        return false;
    const double x = static_cast<double>(c.x) / c.w, y = static_cast<double>(c.y) / c.w;
    // Viewport mapping, then the half-pixel shift between the design's pixel centres and ours.
    out.x = vp.x + (1.0 + x) * vp.width * 0.5 + 0.5;
    out.y = vp.y + (1.0 - y) * vp.height * 0.5 + 0.5;
    if (!(std::fabs(out.x) < kFarOut && std::fabs(out.y) < kFarOut))
        return false;
    // Snapped to 1/256 pixel as graphics hardware does, so that an edge on a pixel centre falls the
    // same way for every quad sharing it, whatever the float error of the transform.
    out.x = std::round(out.x * 256.0) / 256.0;
    out.y = std::round(out.y * 256.0) / 256.0;
    out.c[0] = static_cast<float>(in.colour & 0xFF);
    out.c[1] = static_cast<float>((in.colour >> 8) & 0xFF);
    out.c[2] = static_cast<float>((in.colour >> 16) & 0xFF);
    out.c[3] = static_cast<float>(in.colour >> 24);
    out.u = std::isfinite(in.u) ? in.u : 0.0;
    out.v = std::isfinite(in.v) ? in.v : 0.0;
    return true;
}

// The vertex numbers of each triangle of a draw, in order.
template <typename F> void forEachTriangle(Primitive primitive, int32_t count, F&& f) {
    const int32_t step = primitive == Primitive::TriangleList ? 3 : 1;
    for (int32_t i = 0; i + 2 < count; i += step)
        f(i, i + 1, i + 2);
}

void drawSoftware(Primitive primitive, int32_t count, const Texture* texture, Filter filter) {
    State& s = state();
    const Viewport vp = effectiveViewport();
    const Rect clip{std::max(vp.x, 0), std::max(vp.y, 0),
                    static_cast<int32_t>(std::min<int64_t>(int64_t(vp.x) + vp.width, s.width)),
                    static_cast<int32_t>(std::min<int64_t>(int64_t(vp.y) + vp.height, s.height))};
    if (clip.left >= clip.right || clip.top >= clip.bottom)
        return;
    TexelView texels;
    if (texture)
        texels = TexelView{TextureAccess::shown(*texture).data(), texture->width(), texture->height()};
    const std::vector<ScreenVertex>& v = s.screen;
    const std::vector<uint8_t>& ok = s.onScreen;
    forEachTriangle(primitive, count, [&](int32_t a, int32_t b, int32_t c) {
        if (ok[a] && ok[b] && ok[c])
            s.raster.drawTriangle(s.frame, clip, v[a], v[b], v[c], texels, filter);
    });
    s.frameDirty = true;
}

void drawNative(SDL_Renderer* r, Primitive primitive, int32_t count, const Texture* texture, Filter filter) {
    State& s = state();
    SDL_Texture* tex = nullptr;
    if (texture) {
        tex = TextureAccess::native(*texture, r);
        if (!tex)
            return;
        const SDL_ScaleMode wanted = filter == Filter::Linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest;
        SDL_ScaleMode now = SDL_ScaleModeNearest;
        if (SDL_GetTextureScaleMode(tex, &now) != 0 || now != wanted) {
            // The renderer applies a texture's filter when it sends its batch, not per draw: the
            // draws still waiting in the batch go out first, with the filter they were made with.
            SDL_RenderFlush(r);
            SDL_SetTextureScaleMode(tex, wanted);
        }
    }
    const std::vector<ScreenVertex>& v = s.screen;
    const std::vector<uint8_t>& ok = s.onScreen;
    std::vector<SDL_Vertex>& out = s.nativeVertices;
    out.resize(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        out[i].position = SDL_FPoint{static_cast<float>(v[i].x), static_cast<float>(v[i].y)};
        out[i].color = SDL_Color{static_cast<Uint8>(v[i].c[2]), static_cast<Uint8>(v[i].c[1]),
                                 static_cast<Uint8>(v[i].c[0]), static_cast<Uint8>(v[i].c[3])};
        out[i].tex_coord = SDL_FPoint{static_cast<float>(v[i].u), static_cast<float>(v[i].v)};
    }
    std::vector<int>& indices = s.nativeIndices;
    indices.clear();
    forEachTriangle(primitive, count, [&](int32_t a, int32_t b, int32_t c) {
        if (ok[a] && ok[b] && ok[c])
            indices.insert(indices.end(), {a, b, c});
    });
    if (indices.empty())
        return;
    const Viewport vp = effectiveViewport();
    const SDL_Rect clip{vp.x, vp.y, vp.width, vp.height};
    SDL_RenderSetClipRect(r, &clip);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(r, tex, out.data(), count, indices.data(), static_cast<int>(indices.size()));
    SDL_RenderSetClipRect(r, nullptr);
}

bool isLinePrimitive(Primitive primitive) {
    return primitive == Primitive::LineList || primitive == Primitive::LineStrip;
}

// Every line becomes a quad one pixel wide, reaching half a pixel past both ends so that the end
// pixels are lit, as two triangles of a list; a line with an end off the screen is left out.
// Answers the triangle vertices written into screen and onScreen.
int32_t expandLines(Primitive primitive, int32_t count) {
    State& s = state();
    std::vector<ScreenVertex>& quads = s.lineQuads;
    quads.clear();
    const int32_t step = primitive == Primitive::LineList ? 2 : 1;
    for (int32_t i = 0; i + 1 < count; i += step) {
        if (!s.onScreen[i] || !s.onScreen[i + 1])
            continue;
        const ScreenVertex& a = s.screen[i];
        const ScreenVertex& b = s.screen[i + 1];
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double length = std::sqrt(dx * dx + dy * dy);
        const double ux = length > 0 ? dx / length * 0.5 : 0.5, uy = length > 0 ? dy / length * 0.5 : 0;
        auto moved = [](ScreenVertex v, double x, double y) {
            v.x += x;
            v.y += y;
            return v;
        };
        const ScreenVertex a0 = moved(a, -ux + uy, -uy - ux), a1 = moved(a, -ux - uy, -uy + ux);
        const ScreenVertex b0 = moved(b, ux + uy, uy - ux), b1 = moved(b, ux - uy, uy + ux);
        quads.insert(quads.end(), {a0, a1, b0, b0, a1, b1});
    }
    s.screen.assign(quads.begin(), quads.end());
    s.onScreen.assign(quads.size(), 1);
    return static_cast<int32_t>(quads.size());
}

} // namespace

namespace gfx {

void setTransform(TransformKind kind, const Matrix& m) {
    State& s = state();
    (kind == TransformKind::World ? s.world : kind == TransformKind::View ? s.view : s.projection) = m;
}

Matrix transform(TransformKind kind) {
    const State& s = state();
    return kind == TransformKind::World ? s.world : kind == TransformKind::View ? s.view : s.projection;
}

void setViewport(const Viewport& vp) {
    state().viewport = vp;
}

Viewport viewport() {
    target();
    return effectiveViewport();
}

void clear(uint32_t argb) {
    State& s = state();
    SDL_Renderer* r = target();
    if (!r || s.skipped)
        return;
    if (s.software) {
        std::fill(s.frame.data(), s.frame.data() + static_cast<size_t>(s.width) * s.height, argb);
        s.frameDirty = true;
        return;
    }
    SDL_SetRenderDrawColor(r, (argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF, argb >> 24);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_RenderClear(r);
}

void draw(Primitive primitive, const Vertex* vertices, int32_t count, const Texture* texture, Filter filter) {
    State& s = state();
    SDL_Renderer* r = target();
    if (!r || s.skipped || !vertices || count < (isLinePrimitive(primitive) ? 2 : 3))
        return;
    const Matrix wvp = s.world * s.view * s.projection;
    const Viewport vp = effectiveViewport();
    // Kept from draw to draw: a frame of draws allocates nothing once they have grown.
    s.screen.resize(static_cast<size_t>(count));
    s.onScreen.resize(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        s.onScreen[i] = toScreen(vertices[i], wvp, vp, s.screen[i]);
    if (isLinePrimitive(primitive)) {
        count = expandLines(primitive, count);
        primitive = Primitive::TriangleList;
        if (count == 0)
            return;
    }
    if (s.software)
        drawSoftware(primitive, count, texture, filter);
    else
        drawNative(r, primitive, count, texture, filter);
}

bool readScreen(Bitmap& out) {
    State& s = state();
    SDL_Renderer* r = target();
    if (!r)
        return false;
    flushDrawing();
    out = Bitmap(s.width, s.height);
    if (out.empty() ||
        SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, out.data(), s.width * 4) != 0)
        return false;
    for (size_t i = 0; i < static_cast<size_t>(s.width) * s.height; ++i)
        out.data()[i] |= 0xFF000000u;
    return true;
}

} // namespace gfx
} // namespace plat
