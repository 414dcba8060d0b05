// The software renderer as a headless run uses it: a frame of atlas sprites (pixel for pixel and
// zoomed), a full-screen background of 256 x 256 tiles, and the atlas bloom spread.
#include "engine/ImageAtlas.h"
#include "platform/Gfx.h"
#include "platform/Session.h"
#include "platform/Window.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using namespace plat;

// Frame size in pixels, used for the window, the world transform and the bounds that keep every
// sprite and tile on screen.
constexpr int32_t kW = 1024;
constexpr int32_t kH = 768;

// Creates the one headless window of the process on its first call, since a function-local static
// is initialised only once. Each drawing benchmark calls it before drawing, and the run aborts if
// video or the window cannot be started.
std::unique_ptr<Window>& window() {
    static std::unique_ptr<Window> w = [] {
        SessionOptions s;
        s.headless = true;
        setSession(s);
        std::string error;
        if (!startVideo(error))
            std::abort();
        auto created = Window::create(kW, kH, false);
        if (!created)
            std::abort();
        // Scales by 2/kW and -2/kH and shifts by (-1, 1): with the scale applied first, pixel (0,
        // 0) lands on clip corner (-1, 1) and pixel (kW, kH) on (1, -1), so vertices can be given
        // in pixels with y growing downward.
        gfx::setTransform(TransformKind::World,
                          scalingMatrix(2.0f / kW, -2.0f / kH, 1) * translationMatrix(-1, 1, 0));
        return created;
    }();
    return w;
}

// Fills side x side texels from a linear congruential sequence seeded with 1, so every run draws
// the same pixels.
std::unique_ptr<Texture> noiseTexture(int32_t side, TexelFormat format) {
    auto t = Texture::create(side, side, format);
    std::vector<uint32_t> texels(static_cast<size_t>(side) * side);
    uint32_t h = 1;
    for (uint32_t& p : texels) {
        // Unsigned arithmetic wraps, so each step is taken modulo 2^32.
        h = h * 1664525u + 1013904223u;
        // Forcing the top bit sets the high alpha bit in A8R8G8B8 order, so no texel is fully
        // transparent.
        p = h | 0x80000000u;
    }
    // The texel rows are packed, so the row pitch passed is side.
    t->write(0, 0, texels.data(), static_cast<size_t>(side), side, side);
    return t;
}

// Appends two triangles, (a, b, c) and (b, d, c), covering w x h pixels at (x, y) with white
// vertex colour. Each corner is moved by -0.5 so that in a texel-for-texel draw the texel centres
// sit on the pixel centres.
void quad(std::vector<Vertex>& out, float x, float y, float w, float h, float u0, float v0, float u1,
          float v1) {
    const Vertex a{x - 0.5f, y - 0.5f, 0, 0xFFFFFFFF, u0, v0},
        b{x + w - 0.5f, y - 0.5f, 0, 0xFFFFFFFF, u1, v0};
    const Vertex c{x - 0.5f, y + h - 0.5f, 0, 0xFFFFFFFF, u0, v1},
        d{x + w - 0.5f, y + h - 0.5f, 0, 0xFFFFFFFF, u1, v1};
    out.insert(out.end(), {a, b, c, b, d, c});
}

// 1000 sprites of 32 x 32 pixels; the second argument picks the filter. Drawn texel for texel, or
// as a zoomed-out camera draws them: 40 x 40 texels on 32 x 32 pixels at positions between pixels,
// so every pixel mixes four texels with weights of its own.
void spriteFrame(benchmark::State& state, bool zoomed) {
    window();
    const auto atlas = noiseTexture(512, TexelFormat::A4R4G4B4);
    // span is the atlas share of one sprite: 32/512 = 0.0625 texel for texel, and 40/512 =
    // 0.078125 when zoomed, which puts 1.25 texels on each pixel.
    const float shiftX = zoomed ? 0.37f : 0, shiftY = zoomed ? 0.61f : 0, span = (zoomed ? 40.0f : 32.0f) / 512;
    std::vector<Vertex> sprites;
    // The modulus keeps every 32-pixel sprite inside the frame: for i = 30, x = 1110 % 992 = 118
    // and y = 1590 % 736 = 118.
    for (int i = 0; i < state.range(0); ++i)
        quad(sprites, float((i * 37) % (kW - 32)) + shiftX, float((i * 53) % (kH - 32)) + shiftY, 32, 32, 0, 0,
             span, span);
    const Filter filter = state.range(1) ? Filter::Linear : Filter::Point;
    // Each frame clears the screen and draws all sprites in a single call.
    for (auto _ : state) {
        gfx::clear(0xFF000000);
        gfx::draw(Primitive::TriangleList, sprites.data(), static_cast<int32_t>(sprites.size()), atlas.get(),
                  filter);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SpriteFrame(benchmark::State& state) {
    spriteFrame(state, false);
}
BENCHMARK(BM_SpriteFrame)->Args({1000, 0})->Args({1000, 1})->Unit(benchmark::kMillisecond);

void BM_SpriteFrameZoomed(benchmark::State& state) {
    spriteFrame(state, true);
}
BENCHMARK(BM_SpriteFrameZoomed)->Args({1000, 0})->Args({1000, 1})->Unit(benchmark::kMillisecond);

// 1024/256 = 4 columns by 768/256 = 3 rows gives 12 tiles, each drawn in its own call. The tiles
// cover the whole frame, so no clear is needed. Clearing the vector keeps its capacity, so it
// stops allocating after the first tile.
void BM_TiledBackground(benchmark::State& state) {
    window();
    const auto tile = noiseTexture(256, TexelFormat::A8R8G8B8);
    std::vector<Vertex> strip;
    for (auto _ : state) {
        for (int32_t y = 0; y < kH; y += 256)
            for (int32_t x = 0; x < kW; x += 256) {
                strip.clear();
                quad(strip, float(x), float(y), 256, 256, 0, 0, 1, 1);
                gfx::draw(Primitive::TriangleList, strip.data(), 6, tile.get(), Filter::Point);
            }
    }
}
BENCHMARK(BM_TiledBackground)->Unit(benchmark::kMillisecond);

// Works on an in-memory bitmap only, without the window.
void BM_Bloom(benchmark::State& state) {
    const int32_t side = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        // The picture is rebuilt while timing is paused, so each timed call starts from the same
        // solid square in the middle third. For side 64, that square spans pixels 21 through 41.
        state.PauseTiming();
        Bitmap picture(side, side);
        for (int32_t y = side / 3; y < 2 * side / 3; ++y)
            for (int32_t x = side / 3; x < 2 * side / 3; ++x)
                picture.setPixel(x, y, 0xFFFF8040u);
        state.ResumeTiming();
        spreadBloom(picture, Rect{0, 0, side, side});
    }
}
BENCHMARK(BM_Bloom)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
