// The renderer drawn headless in this process and read back from the window.
#include "e2e/RunGame.h"
#include "platform/Gfx.h"
#include "platform/PictureQuad.h"
#include "platform/Session.h"
#include "platform/Window.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

using namespace plat;

// The window is 64 by 48 pixels, and every pixel coordinate the tests check lies inside it.
constexpr int32_t kRenderW = 64;
constexpr int32_t kRenderH = 48;
// Each test starts from this ARGB colour, so any pixel a draw must not touch reads back exactly as
// this value.
constexpr uint32_t kClear = 0xFF102030;

// Screen space as the game sets it: pixels to -1..1, view and projection identities.
Matrix pixelToScreen() {
    // The y scale is negative because pixel rows grow downward while clip space grows upward:
    // pixel 0,0 lands at -1,1 and pixel 64,48 at 1,-1, which is what lets an 8 by 8 quad at 0,0
    // cover pixels 0..7.
    return scalingMatrix(2.0f / kRenderW, -2.0f / kRenderH, 1) * translationMatrix(-1, 1, 0);
}

// Each test gets a headless window with the pixel transform set and the screen cleared; the gfx
// calls are free functions whose state outlives the window, so TearDown puts them back.
class RenderTest : public ::testing::Test {
  protected:
    // The session is switched to headless before video starts, and the saved copy lets TearDown
    // restore it.
    void SetUp() override {
        saved_ = session();
        SessionOptions headless = saved_;
        headless.headless = true;
        setSession(headless);
        std::string error;
        ASSERT_TRUE(startVideo(error)) << error;
        window_ = Window::create(kRenderW, kRenderH, false);
        ASSERT_TRUE(window_);
        gfx::setTransform(TransformKind::World, pixelToScreen());
        gfx::clear(kClear);
    }
    // Undoes SetUp in reverse and resets the transform and viewport, which
    // TheViewportBoundsDrawing changes.
    void TearDown() override {
        window_.reset();
        stopVideo();
        setSession(saved_);
        gfx::setTransform(TransformKind::World, identityMatrix());
        gfx::setViewport(Viewport{});
    }
    // A failed read is a non-fatal failure, and the default bitmap is returned.
    Bitmap screen() {
        Bitmap b;
        EXPECT_TRUE(gfx::readScreen(b));
        return b;
    }

    SessionOptions saved_;
    std::unique_ptr<Window> window_;
};

// Each texel has its own colour and the quad is drawn at five places, two of them partly off
// screen, so any shift, flip or wrong clip shows as a mismatch.
TEST_F(RenderTest, AQuadAtIntegerPixelsCoversExactlyThosePixelsTexelForTexel) {
    std::vector<uint32_t> texels(64);
    // Red rises by 4 and green falls by 4 with the index, and blue follows the column; for index 9
    // that is 36, 219 and 30, or 0xFF24DB1E.
    for (uint32_t i = 0; i < 64; ++i)
        texels[i] = 0xFF000000u | (i * 4) << 16 | (255 - i * 4) << 8 | (i % 8) * 30;
    const auto t = gfxtest::textureOf(8, 8, texels);
    const struct { int32_t x, y; } places[] = {{3, 5}, {0, 0}, {56, 40}, {-3, -2}, {60, 44}};
    for (const auto& p : places) {
        gfx::clear(kClear);
        gfxtest::drawStrip(gfxtest::pictureQuad(float(p.x), float(p.y), 8, 8, 0xFFFFFFFF), t.get(), Filter::Point);
        const Bitmap s = screen();
        for (int32_t y = 0; y < kRenderH; ++y)
            for (int32_t x = 0; x < kRenderW; ++x) {
                const bool inside = x >= p.x && x < p.x + 8 && y >= p.y && y < p.y + 8;
                // For the quad at 3,5, pixel 4,6 expects texels[1 * 8 + 1], texel 9.
                const uint32_t expected = inside ? texels[(y - p.y) * 8 + (x - p.x)] : kClear;
                ASSERT_EQ(s.pixel(x, y), expected)
                    << "quad at " << p.x << "," << p.y << " pixel " << x << "," << y;
            }
    }
}

// The two point-filtered quads surround the linear one, so the filter has to switch back within
// the frame.
TEST_F(RenderTest, PointAndLinearFilteringAlternateWithinOneFrame) {
    const std::vector<uint32_t> texels = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    const auto t = gfxtest::textureOf(2, 2, texels);
    gfxtest::drawStrip(gfxtest::pictureQuad(0, 0, 16, 16, 0xFFFFFFFF), t.get(), Filter::Point);
    gfxtest::drawStrip(gfxtest::pictureQuad(32, 0, 16, 16, 0xFFFFFFFF), t.get(), Filter::Linear);
    gfxtest::drawStrip(gfxtest::pictureQuad(0, 24, 16, 16, 0xFFFFFFFF), t.get(), Filter::Point);
    const Bitmap s = screen();
    // Under point filtering every pixel must be exactly one of the four texels.
    const std::set<uint32_t> pure(texels.begin(), texels.end());
    for (int32_t top : {0, 24})
        for (int32_t y = top; y < top + 16; ++y)
            for (int32_t x = 0; x < 16; ++x)
                ASSERT_TRUE(pure.count(s.pixel(x, y))) << x << "," << y;
    EXPECT_EQ(s.pixel(3, 3), 0xFFFF0000u);
    // Pixel 12,27 is local 12,3 in the third quad: the top right texel, green.
    EXPECT_EQ(s.pixel(12, 27), 0xFF00FF00u);
    // Linear: the corners keep their texel, the middle is a mixture of all four.
    EXPECT_EQ(s.pixel(32, 0), 0xFFFF0000u);
    EXPECT_EQ(s.pixel(47, 15), 0xFFFFFFFFu);
    // Pixel 39,7 is local 7,7, near the centre, where linear filtering weighs all four texels.
    const uint32_t middle = s.pixel(39, 7);
    EXPECT_FALSE(pure.count(middle));
    EXPECT_GT((middle >> 16) & 0xFF, 0x60u);
    EXPECT_GT((middle >> 8) & 0xFF, 0x20u);
    EXPECT_GT(middle & 0xFF, 0x60u);
    // Colours change smoothly from one texel to the next.
    std::set<uint32_t> row;
    // Sixteen pixels across two texels must give more than eight distinct colours.
    for (int32_t x = 32; x < 48; ++x)
        row.insert(s.pixel(x, 8));
    EXPECT_GT(row.size(), 8u);
}

// Red at alpha 0x80 over blue gives red 0xFF * 0x80 / 0xFF = 0x80 and blue 0xFF * 0x7F / 0xFF =
// 0x7F, so 0xFF80007F; a pixel on the shared diagonal covered twice would blend again and differ.
TEST_F(RenderTest, ColouredTrianglesBlendByTheirAlphaAndCoverSharedEdgesOnce) {
    gfx::clear(0xFF0000FF);
    gfxtest::drawStrip(gfxtest::pictureQuad(4, 4, 20, 12, 0x80FF0000), nullptr, Filter::Point);
    // The same as a list of two triangles.
    const auto q = gfxtest::pictureQuad(30, 4, 20, 12, 0x80FF0000);
    // The list repeats the diagonal's vertices q[1] and q[2], so both triangles share that edge.
    const std::vector<Vertex> list = {q[0], q[1], q[2], q[1], q[3], q[2]};
    gfx::draw(Primitive::TriangleList, list.data(), 6, nullptr, Filter::Point);
    const Bitmap s = screen();
    for (int32_t left : {4, 30})
        for (int32_t y = 4; y < 16; ++y)
            for (int32_t x = left; x < left + 20; ++x)
                ASSERT_EQ(s.pixel(x, y), 0xFF80007Fu) << x << "," << y;
    // The right and bottom edges are exclusive: x 24 is 4 + 20 and y 16 is 4 + 12.
    EXPECT_EQ(s.pixel(3, 4), 0xFF0000FFu);
    EXPECT_EQ(s.pixel(24, 4), 0xFF0000FFu);
    EXPECT_EQ(s.pixel(4, 16), 0xFF0000FFu);
}

TEST_F(RenderTest, VertexColourModulatesTheTextureAndSixteenBitTexelsShowTimesSeventeen) {
    const auto white = gfxtest::textureOf(1, 1, {0xFFFFFFFF});
    gfxtest::drawStrip(gfxtest::pictureQuad(0, 0, 4, 4, 0xFF8040C0), white.get(), Filter::Point);
    // A 4-bit format keeps the high nibble and widens it by 17: 8, 4 and 1 become 0x88, 0x44 and
    // 0x11.
    const auto sixteen = gfxtest::textureOf(1, 1, {0xFF8F4F1F}, TexelFormat::A4R4G4B4);
    gfxtest::drawStrip(gfxtest::pictureQuad(8, 0, 4, 4, 0xFFFFFFFF), sixteen.get(), Filter::Point);
    const auto transparent = gfxtest::textureOf(1, 1, {0x00FFFFFF});
    gfxtest::drawStrip(gfxtest::pictureQuad(16, 0, 4, 4, 0xFFFFFFFF), transparent.get(), Filter::Point);
    const Bitmap s = screen();
    EXPECT_EQ(s.pixel(1, 1), 0xFF8040C0u);
    EXPECT_EQ(s.pixel(9, 1), 0xFF884411u);
    // A texel with alpha 0 leaves the clear colour.
    EXPECT_EQ(s.pixel(17, 1), kClear);
}

// The vertices at ±2 lie outside clip space, so only the viewport's 20 by 20 pixels from 10,10 get
// filled: pixels 10..29, and not 9 or 30.
TEST_F(RenderTest, TheViewportBoundsDrawing) {
    gfx::setViewport(Viewport{10, 10, 20, 20, 0, 1});
    // With identity transforms clip space -1..1 fills the viewport.
    gfx::setTransform(TransformKind::World, identityMatrix());
    const std::vector<Vertex> all = {Vertex{-2, 2, 0, 0xFFFFFFFF, 0, 0}, Vertex{2, 2, 0, 0xFFFFFFFF, 0, 0},
                                     Vertex{-2, -2, 0, 0xFFFFFFFF, 0, 0}, Vertex{2, -2, 0, 0xFFFFFFFF, 0, 0}};
    gfxtest::drawStrip(all, nullptr, Filter::Point);
    const Bitmap s = screen();
    EXPECT_EQ(s.pixel(10, 10), 0xFFFFFFFFu);
    EXPECT_EQ(s.pixel(29, 29), 0xFFFFFFFFu);
    EXPECT_EQ(s.pixel(9, 10), kClear);
    EXPECT_EQ(s.pixel(30, 29), kClear);
    const Viewport vp = gfx::viewport();
    EXPECT_EQ(vp.width, 20);
}

TEST_F(RenderTest, TheFrameScreenshotShowsWhatWasDrawn) {
    e2e::TempDir dir;
    const std::string shot = dir.path() + "/frame.png";
    SessionOptions withShot = session();
    // Keying the screenshot on the current frame number makes endFrame write this file.
    withShot.screenshots.emplace(window_->frameNumber(), shot);
    setSession(withShot);
    gfxtest::drawStrip(gfxtest::pictureQuad(10, 10, 5, 5, 0xFF00FF00), nullptr, Filter::Point);
    window_->endFrame();
    SDL_Surface* loaded = IMG_Load(shot.c_str());
    ASSERT_TRUE(loaded) << IMG_GetError();
    // Converting to ARGB8888 lets the pixels compare as uint32 against the ARGB constants; pitch /
    // 4 is the row stride in pixels.
    SDL_Surface* png = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    ASSERT_TRUE(png);
    auto at = [&](int x, int y) { return static_cast<const uint32_t*>(png->pixels)[y * png->pitch / 4 + x]; };
    EXPECT_EQ(at(12, 12), 0xFF00FF00u);
    EXPECT_EQ(at(15, 12), kClear);
    SDL_FreeSurface(png);
}

// The texture is drawn, the window is released, and the texture is then drawn and read again.
TEST_F(RenderTest, TexturesOutliveTheWindow) {
    const auto t = gfxtest::textureOf(1, 1, {0xFFFFFFFF});
    gfxtest::drawStrip(gfxtest::pictureQuad(0, 0, 2, 2, 0xFFFFFFFF), t.get(), Filter::Point);
    window_.reset();
    gfxtest::drawStrip(gfxtest::pictureQuad(0, 0, 2, 2, 0xFFFFFFFF), t.get(), Filter::Point);
    EXPECT_EQ(t->shownTexel(0, 0), 0xFFFFFFFFu);
}

} // namespace
