#include "platform/Gfx.h"

#include "platform/SdlContext.h"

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

uint32_t expand4444(uint16_t t) {
    const uint32_t a = (t >> 12) & 0xF, r = (t >> 8) & 0xF, g = (t >> 4) & 0xF, b = t & 0xF;
    return ((a * 17) << 24) | ((r * 17) << 16) | ((g * 17) << 8) | (b * 17);
}

uint16_t pack4444(uint32_t p) {
    return static_cast<uint16_t>(((p >> 16) & 0xF000) | ((p >> 12) & 0x0F00) | ((p >> 8) & 0x00F0) |
                                 ((p >> 4) & 0x000F));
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
    SDL_Texture* frameTexture = nullptr;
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
    static const std::vector<uint32_t>& shown(const Texture& t) { return t.shown_; }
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
    shown_.assign(n, 0);
    if (format == TexelFormat::A4R4G4B4)
        texels16_.assign(n, 0);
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

void Texture::write(int32_t x, int32_t y, const uint32_t* pixels, size_t pitchPixels, int32_t w, int32_t h) {
    if (!pixels || w <= 0 || h <= 0)
        return;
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
        for (size_t i = 0; i < n; ++i) {
            const uint16_t t = pack4444(src[i]);
            texels16_[at + i] = t;
            shown_[at + i] = expand4444(t);
        }
    }
    nativeStale_ = true;
}

const uint32_t* Texture::texels32() const {
    return format_ == TexelFormat::A8R8G8B8 ? shown_.data() : nullptr;
}

const uint16_t* Texture::texels16() const {
    return format_ == TexelFormat::A4R4G4B4 ? texels16_.data() : nullptr;
}

uint32_t Texture::shownTexel(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return 0;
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

void flushDrawing() {
    State& s = state();
    SDL_Renderer* r = target();
    if (!r || !s.software || !s.frameDirty)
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

struct ScreenVertex {
    double x = 0, y = 0;
    float c[4] = {}; // b, g, r, a in 0..255
    double u = 0, v = 0;
};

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

uint32_t channel(uint32_t p, int shift) {
    return (p >> shift) & 0xFF;
}

int64_t floorToInt(double v) {
    const int64_t i = static_cast<int64_t>(v);
    return i - (static_cast<double>(i) > v);
}

// u and v in texels; addressing clamps to the edge.
uint32_t samplePoint(const uint32_t* texels, int32_t tw, int32_t th, double u, double v) {
    const int64_t x = std::clamp<int64_t>(floorToInt(std::clamp(u, -1.0, tw + 1.0)), 0, tw - 1);
    const int64_t y = std::clamp<int64_t>(floorToInt(std::clamp(v, -1.0, th + 1.0)), 0, th - 1);
    return texels[static_cast<size_t>(y) * tw + x];
}

uint32_t sampleLinear(const uint32_t* texels, int32_t tw, int32_t th, double u, double v) {
    const double su = std::clamp(u - 0.5, -1.0, static_cast<double>(tw)),
                 sv = std::clamp(v - 0.5, -1.0, static_cast<double>(th));
    const int64_t fx = floorToInt(su), fy = floorToInt(sv);
    const double ax = su - static_cast<double>(fx), ay = sv - static_cast<double>(fy);
    const int64_t x0 = std::clamp<int64_t>(fx, 0, tw - 1), x1 = std::clamp<int64_t>(fx + 1, 0, tw - 1);
    const int64_t y0 = std::clamp<int64_t>(fy, 0, th - 1), y1 = std::clamp<int64_t>(fy + 1, 0, th - 1);
    const uint32_t p00 = texels[static_cast<size_t>(y0) * tw + x0],
                   p10 = texels[static_cast<size_t>(y0) * tw + x1];
    const uint32_t p01 = texels[static_cast<size_t>(y1) * tw + x0],
                   p11 = texels[static_cast<size_t>(y1) * tw + x1];
    const double w00 = (1 - ax) * (1 - ay), w10 = ax * (1 - ay), w01 = (1 - ax) * ay, w11 = ax * ay;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const double c = channel(p00, shift) * w00 + channel(p10, shift) * w10 + channel(p01, shift) * w01 +
                         channel(p11, shift) * w11;
        out |= static_cast<uint32_t>(std::min(c + 0.5, 255.0)) << shift;
    }
    return out;
}

uint32_t modulate(uint32_t a, uint32_t b) {
    return (a * b + 127) / 255;
}

// Pixels whose centre lies inside, and on top or left edges, are drawn: shared edges of
// neighbouring triangles are drawn once.
void rasterise(Bitmap& frame, const Rect& clip, ScreenVertex a, ScreenVertex b, ScreenVertex c,
               const Texture* texture, Filter filter) {
    double area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (area == 0.0 || !std::isfinite(area))
        return;
    if (area < 0) {
        std::swap(b, c);
        area = -area;
    }
    const double minX = std::min({a.x, b.x, c.x}), maxX = std::max({a.x, b.x, c.x});
    const double minY = std::min({a.y, b.y, c.y}), maxY = std::max({a.y, b.y, c.y});
    const int32_t x0 = std::max<int32_t>(clip.left, static_cast<int32_t>(std::floor(minX)));
    const int32_t x1 = std::min<int32_t>(clip.right - 1, static_cast<int32_t>(std::ceil(maxX)));
    const int32_t y0 = std::max<int32_t>(clip.top, static_cast<int32_t>(std::floor(minY)));
    const int32_t y1 = std::min<int32_t>(clip.bottom - 1, static_cast<int32_t>(std::ceil(maxY)));
    if (x0 > x1 || y0 > y1)
        return;

    struct Edge {
        double x, y, dx, dy;
        bool topLeft;
        double at(double px, double py) const { return dx * (py - y) - dy * (px - x); }
    };
    auto makeEdge = [](const ScreenVertex& p, const ScreenVertex& q) {
        const double dx = q.x - p.x, dy = q.y - p.y;
        return Edge{p.x, p.y, dx, dy, (dy == 0 && dx > 0) || dy < 0};
    };
    const Edge edges[3] = {makeEdge(b, c), makeEdge(c, a), makeEdge(a, b)};
    const Edge &e0 = edges[0], &e1 = edges[1], &e2 = edges[2];
    const uint32_t* texels = texture ? TextureAccess::shown(*texture).data() : nullptr;
    const double inv = 1.0 / area;
    bool flat = true;
    for (int i = 0; i < 4; ++i)
        flat = flat && a.c[i] == b.c[i] && a.c[i] == c.c[i];
    const bool white = flat && a.c[0] == 255 && a.c[1] == 255 && a.c[2] == 255 && a.c[3] == 255;
    const int32_t tw = texture ? texture->width() : 1, th = texture ? texture->height() : 1;
    // d(w_i)/dx is -dy of edge i.
    const double d0 = -e0.dy * inv, d1 = -e1.dy * inv, d2 = -e2.dy * inv;
    const double dudx = (d0 * a.u + d1 * b.u + d2 * c.u) * tw, dvdx = (d0 * a.v + d1 * b.v + d2 * c.v) * th;
    double dcdx[4];
    for (int i = 0; i < 4; ++i)
        dcdx[i] = d0 * a.c[i] + d1 * b.c[i] + d2 * c.c[i];

    for (int32_t y = y0; y <= y1; ++y) {
        const double py = y + 0.5;
        // The row's span from the edges, widened by a pixel; every pixel in it is still tested.
        double lo = x0, hi = x1;
        bool empty = false;
        for (const Edge& e : edges) {
            if (e.dy == 0) {
                empty = empty || e.at(0, py) < 0;
                continue;
            }
            const double cross = e.x + e.dx * (py - e.y) / e.dy - 0.5;
            if (e.dy > 0)
                hi = std::min(hi, std::floor(cross) + 1);
            else
                lo = std::max(lo, std::ceil(cross) - 1);
        }
        if (empty || lo > hi)
            continue;
        uint32_t* row = frame.row(y);
        const int32_t first = static_cast<int32_t>(lo), last = static_cast<int32_t>(hi);
        // Attributes are affine over the triangle: exact at the row's first pixel, then stepped.
        const double sx = first + 0.5;
        const double l0s = e0.at(sx, py) * inv, l1s = e1.at(sx, py) * inv, l2s = e2.at(sx, py) * inv;
        double u = (l0s * a.u + l1s * b.u + l2s * c.u) * tw, v = (l0s * a.v + l1s * b.v + l2s * c.v) * th;
        double col[4];
        for (int i = 0; i < 4; ++i)
            col[i] = l0s * a.c[i] + l1s * b.c[i] + l2s * c.c[i];
        for (int32_t x = first; x <= last; ++x, u += dudx, v += dvdx) {
            if (x > first)
                for (int i = 0; i < 4; ++i)
                    col[i] += dcdx[i];
            const double px = x + 0.5;
            const double w0 = e0.at(px, py), w1 = e1.at(px, py), w2 = e2.at(px, py);
            if (w0 < 0 || w1 < 0 || w2 < 0)
                continue;
            if ((w0 == 0 && !e0.topLeft) || (w1 == 0 && !e1.topLeft) || (w2 == 0 && !e2.topLeft))
                continue;
            uint32_t colour[4];
            for (int i = 0; i < 4; ++i)
                colour[i] = flat ? static_cast<uint32_t>(a.c[i])
                                 : static_cast<uint32_t>(std::clamp(col[i] + 0.5, 0.0, 255.0));
            if (texels) {
                const uint32_t t = filter == Filter::Point ? samplePoint(texels, tw, th, u, v)
                                                           : sampleLinear(texels, tw, th, u, v);
                if (white) {
                    colour[0] = t & 0xFF;
                    colour[1] = (t >> 8) & 0xFF;
                    colour[2] = (t >> 16) & 0xFF;
                    colour[3] = t >> 24;
                } else {
                    for (int i = 0; i < 4; ++i)
                        colour[i] = modulate(colour[i], channel(t, i * 8));
                }
            }
            const uint32_t alpha = colour[3];
            if (alpha == 0)
                continue;
            if (alpha == 255) {
                row[x] = 0xFF000000u | (colour[2] << 16) | (colour[1] << 8) | colour[0];
                continue;
            }
            const uint32_t d = row[x];
            uint32_t out = 0;
            for (int i = 0; i < 4; ++i)
                out |= ((colour[i] * alpha + channel(d, i * 8) * (255 - alpha) + 127) / 255) << (i * 8);
            row[x] = out;
        }
    }
}

void drawSoftware(const std::vector<ScreenVertex>& v, const std::vector<int>& ok,
                  const std::vector<int32_t>& tris, const Texture* texture, Filter filter) {
    State& s = state();
    const Viewport vp = effectiveViewport();
    const Rect clip{std::max(vp.x, 0), std::max(vp.y, 0),
                    static_cast<int32_t>(std::min<int64_t>(int64_t(vp.x) + vp.width, s.width)),
                    static_cast<int32_t>(std::min<int64_t>(int64_t(vp.y) + vp.height, s.height))};
    if (clip.left >= clip.right || clip.top >= clip.bottom)
        return;
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        const int32_t a = tris[i], b = tris[i + 1], c = tris[i + 2];
        if (ok[a] && ok[b] && ok[c])
            rasterise(s.frame, clip, v[a], v[b], v[c], texture, filter);
    }
    s.frameDirty = true;
}

void drawNative(SDL_Renderer* r, const std::vector<ScreenVertex>& v, const std::vector<int>& ok,
                const std::vector<int32_t>& tris, const Texture* texture, Filter filter) {
    SDL_Texture* tex = nullptr;
    if (texture) {
        tex = TextureAccess::native(*texture, r);
        if (!tex)
            return;
        SDL_SetTextureScaleMode(tex, filter == Filter::Linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    }
    std::vector<SDL_Vertex> out(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
        out[i].position = SDL_FPoint{static_cast<float>(v[i].x), static_cast<float>(v[i].y)};
        out[i].color = SDL_Color{static_cast<Uint8>(v[i].c[2]), static_cast<Uint8>(v[i].c[1]),
                                 static_cast<Uint8>(v[i].c[0]), static_cast<Uint8>(v[i].c[3])};
        out[i].tex_coord = SDL_FPoint{static_cast<float>(v[i].u), static_cast<float>(v[i].v)};
    }
    std::vector<int> indices;
    indices.reserve(tris.size());
    for (size_t i = 0; i + 2 < tris.size(); i += 3)
        if (ok[tris[i]] && ok[tris[i + 1]] && ok[tris[i + 2]])
            indices.insert(indices.end(), {tris[i], tris[i + 1], tris[i + 2]});
    if (indices.empty())
        return;
    const Viewport vp = effectiveViewport();
    const SDL_Rect clip{vp.x, vp.y, vp.width, vp.height};
    SDL_RenderSetClipRect(r, &clip);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(r, tex, out.data(), static_cast<int>(out.size()), indices.data(),
                       static_cast<int>(indices.size()));
    SDL_RenderSetClipRect(r, nullptr);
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
    if (!r)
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
    if (!r || !vertices || count < 3)
        return;
    const Matrix wvp = s.world * s.view * s.projection;
    const Viewport vp = effectiveViewport();
    std::vector<ScreenVertex> v(static_cast<size_t>(count));
    std::vector<int> ok(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        ok[i] = toScreen(vertices[i], wvp, vp, v[i]);
    std::vector<int32_t> tris;
    if (primitive == Primitive::TriangleList) {
        for (int32_t i = 0; i + 2 < count; i += 3)
            tris.insert(tris.end(), {i, i + 1, i + 2});
    } else {
        for (int32_t i = 0; i + 2 < count; ++i)
            tris.insert(tris.end(), {i, i + 1, i + 2});
    }
    if (s.software)
        drawSoftware(v, ok, tris, texture, filter);
    else
        drawNative(r, v, ok, tris, texture, filter);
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
