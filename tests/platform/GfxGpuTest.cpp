// The drawing layer on a GPU renderer, as a window run draws: SDL's offscreen video driver with
// its OpenGL renderer (EGL with Mesa's software GL where there is no GPU). Skipped, with the
// reason, where no OpenGL renderer can be had.
#include "platform/Gfx.h"
#include "platform/PictureQuad.h"
#include "platform/SdlContext.h"
#include "platform/Session.h"
#include "platform/Window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#define MARCHLANDS_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MARCHLANDS_LSAN 1
#endif
#endif
#ifdef MARCHLANDS_LSAN
#include <sanitizer/lsan_interface.h>
#endif

#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace plat {
namespace {

constexpr int32_t kGpuW = 64;
constexpr int32_t kGpuH = 48;
constexpr uint32_t kGpuClear = 0xFF102030;

// An environment variable set for the test's length and put back after it.
class ScopedEnvVar {
  public:
    ScopedEnvVar(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        setenv(name, value, 1);
    }
    ~ScopedEnvVar() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedEnvVar(const ScopedEnvVar&) = delete;
    ScopedEnvVar& operator=(const ScopedEnvVar&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

// Mesa keeps allocations for the life of the process in libraries that are unloaded at the end, so
// the leak checker can neither name nor suppress them: what the GL libraries allocate for this test
// is not checked (with llvmpipe drawing on this thread, all of it is allocated here).
class LeakCheckPause {
  public:
    LeakCheckPause() {
#ifdef MARCHLANDS_LSAN
        __lsan_disable();
#endif
    }
    ~LeakCheckPause() {
#ifdef MARCHLANDS_LSAN
        __lsan_enable();
#endif
    }
    LeakCheckPause(const LeakCheckPause&) = delete;
    LeakCheckPause& operator=(const LeakCheckPause&) = delete;
};

class GfxGpuTest : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = session();
        SessionOptions window = saved_;
        window.headless = false;
        setSession(window);
        std::string error;
        if (!startVideo(error))
            GTEST_SKIP() << "no offscreen video driver: " << error;
        window_ = Window::create(kGpuW, kGpuH, false);
        if (!window_)
            GTEST_SKIP() << "no window with an OpenGL renderer: " << SDL_GetError();
        SDL_RendererInfo info{};
        if (SDL_GetRendererInfo(sdlRenderer(), &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE) ||
            (std::string(info.name) != "opengl" && std::string(info.name) != "opengles2"))
            GTEST_SKIP() << "no OpenGL renderer could be made (the window fell back to "
                         << (info.name ? info.name : "none") << ")";
        gfx::setTransform(TransformKind::World,
                          scalingMatrix(2.0f / kGpuW, -2.0f / kGpuH, 1) * translationMatrix(-1, 1, 0));
        gfx::clear(kGpuClear);
    }
    void TearDown() override {
        window_.reset();
        stopVideo();
        setSession(saved_);
        gfx::setTransform(TransformKind::World, identityMatrix());
    }
    Bitmap screen() {
        Bitmap b;
        EXPECT_TRUE(gfx::readScreen(b));
        return b;
    }

    // SDL's offscreen driver, its OpenGL renderer, and draws batched as a window run batches them
    // (naming a renderer turns batching off unless it is asked for).
    ScopedEnvVar driver_{"SDL_VIDEODRIVER", "offscreen"};
    ScopedEnvVar renderer_{"SDL_RENDER_DRIVER", "opengl"};
    ScopedEnvVar batching_{"SDL_RENDER_BATCHING", "1"};
    ScopedEnvVar rasterThreads_{"LP_NUM_THREADS", "0"};
    ScopedEnvVar shaderCache_{"MESA_SHADER_CACHE_DISABLE", "1"};
    LeakCheckPause leakCheckPause_;
    SessionOptions saved_;
    std::unique_ptr<Window> window_;
};

TEST_F(GfxGpuTest, EachDrawOfOneAtlasKeepsItsOwnFiltering) {
    const std::vector<uint32_t> texels = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    const auto atlas = gfxtest::textureOf(2, 2, texels);
    // Linear, then point, then linear again, all in one frame: the batch holds all three.
    gfxtest::drawStrip(gfxtest::pictureQuad(0, 0, 16, 16, 0xFFFFFFFF), atlas.get(), Filter::Linear);
    gfxtest::drawStrip(gfxtest::pictureQuad(20, 0, 16, 16, 0xFFFFFFFF), atlas.get(), Filter::Point);
    gfxtest::drawStrip(gfxtest::pictureQuad(40, 0, 16, 16, 0xFFFFFFFF), atlas.get(), Filter::Linear);
    gfxtest::drawStrip(gfxtest::pictureQuad(0, 24, 16, 16, 0xFFFFFFFF), atlas.get(), Filter::Point);
    const Bitmap s = screen();
    const std::set<uint32_t> pure(texels.begin(), texels.end());
    for (const int32_t left : {0, 40}) {
        std::set<uint32_t> blended;
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = left; x < left + 16; ++x)
                if (!pure.count(s.pixel(x, y)))
                    blended.insert(s.pixel(x, y));
        EXPECT_GT(blended.size(), 20u) << "the linear quad at x " << left << " shows no blended texels";
        // The middle of the quad mixes all four texels.
        const uint32_t middle = s.pixel(left + 7, 7);
        EXPECT_GT((middle >> 16) & 0xFF, 0x60u) << std::hex << middle;
        EXPECT_GT((middle >> 8) & 0xFF, 0x20u) << std::hex << middle;
        EXPECT_GT(middle & 0xFF, 0x60u) << std::hex << middle;
    }
    for (const auto& [left, top] : {std::pair{20, 0}, std::pair{0, 24}})
        for (int32_t y = top; y < top + 16; ++y)
            for (int32_t x = left; x < left + 16; ++x)
                ASSERT_TRUE(pure.count(s.pixel(x, y)))
                    << "the point quad at " << left << "," << top << " blends at " << x << "," << y << ": "
                    << std::hex << s.pixel(x, y);
    EXPECT_EQ(s.pixel(22, 2), 0xFFFF0000u);
    EXPECT_EQ(s.pixel(33, 13), 0xFFFFFFFFu);
}

TEST_F(GfxGpuTest, QuadsLandOnTheirPixels) {
    // A coloured quad and a texture drawn texel for texel, at pixel positions as the game gives them.
    gfxtest::drawStrip(gfxtest::pictureQuad(10, 8, 12, 9, 0xFF00FF00), nullptr, Filter::Point);
    std::vector<uint32_t> texels(64);
    for (uint32_t i = 0; i < 64; ++i)
        texels[i] = 0xFF000000u | (i * 4) << 16 | (255 - i * 4) << 8 | (i % 8) * 30;
    const auto picture = gfxtest::textureOf(8, 8, texels);
    gfxtest::drawStrip(gfxtest::pictureQuad(40, 30, 8, 8, 0xFFFFFFFF), picture.get(), Filter::Point);
    const Bitmap s = screen();
    // GPU rules may move an edge by a pixel; inside that margin every pixel is exact.
    for (int32_t y = 0; y < kGpuH; ++y)
        for (int32_t x = 0; x < kGpuW; ++x) {
            const bool inside = x >= 11 && x < 21 && y >= 9 && y < 16;
            const bool outside = x < 9 || x >= 23 || y < 7 || y >= 18;
            const bool inPicture = x >= 41 && x < 47 && y >= 31 && y < 37;
            const bool offPicture = x < 39 || x >= 49 || y < 29 || y >= 39;
            if (inside) {
                ASSERT_EQ(s.pixel(x, y), 0xFF00FF00u) << x << "," << y;
            }
            if (inPicture) {
                ASSERT_EQ(s.pixel(x, y), texels[(y - 30) * 8 + (x - 40)]) << x << "," << y;
            }
            if (outside && offPicture) {
                ASSERT_EQ(s.pixel(x, y), kGpuClear) << x << "," << y;
            }
        }
}

} // namespace
} // namespace plat
