// The fast rasteriser against the reference: the same random triangles drawn by both must give
// byte-identical frames, case by case, with every kernel set this processor can run.
#include "platform/SoftRaster.h"
#include "platform/Gfx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace plat {
namespace {

// The target frame's size; shapes, clip rectangles and backgrounds all take their ranges from
// these two values.
constexpr int32_t kTargetW = 97;
constexpr int32_t kTargetH = 71;

// Selects what randomQuad or randomTriangle builds; every shape except the two triangle kinds is a
// four-vertex strip drawn as two triangles.
enum class RasterShape {
    PixelQuad,   // axis-aligned, corners on pixel edges, one texel a pixel
    ShiftedQuad, // one texel a pixel, corners between pixel edges (a scrolled or shaking picture)
    ScaledQuad,  // axis-aligned, corners anywhere on the 1/256 grid, any texture rectangle
    RotatedQuad, // any angle
    Triangle,    // three random points, thin and degenerate ones too
    FarTriangle, // corners far outside the target
};

// None never creates a texture, so a case with it draws with a default-constructed view; the other
// two choose the format passed to randomTexture.
enum class Texels { None, Argb8888, Argb4444 };

enum class Shading {
    White,       // opaque white vertices: the texel as it is
    Flat,        // one colour, any alpha
    Translucent, // one colour, alpha neither 0 nor 255
    Gradient,    // a colour a vertex
};

// One row of kCases; name is printed with the first differing pixel.
struct RasterCase {
    const char* name;
    RasterShape shape;
    Filter filter;
    Texels texels;
    Shading shading;
    bool clipped; // a viewport inside the target, primitives crossing its edges
};

// Deterministic draws from one seed: the same triangles on every run and every machine.
class Draws {
  public:
    // The sequence depends only on the seed given to std::mt19937, and the main test gives each
    // case its own seed.
    explicit Draws(uint32_t seed) : gen_(seed) {}
    uint32_t bits() { return static_cast<uint32_t>(gen_()); }
    // Raw bits modulo n, giving 0 to n - 1; n must be at least 1.
    int32_t below(int32_t n) { return static_cast<int32_t>(bits() % static_cast<uint32_t>(n)); }
    // Dividing by 2^32 keeps the result in [0, 1), so between() never returns hi itself.
    double unit() { return bits() / 4294967296.0; }
    double between(double lo, double hi) { return lo + (hi - lo) * unit(); }
    bool oneIn(int32_t n) { return below(n) == 0; }

  private:
    std::mt19937 gen_;
};

// Positions as the transform leaves them: on the 1/256 grid.
double snapToGrid(double v) {
    // Rounds to the nearest multiple of 1/256: 10.3 × 256 = 2636.8 rounds to 2637, giving
    // 10.30078125.
    return std::round(v * 256.0) / 256.0;
}

// Every vertex built in these tests passes through here, so positions sit on the grid while
// texture coordinates stay as given; colours are filled in later by shadeVertices.
ScreenVertex vertexAt(double x, double y, float u, float v) {
    ScreenVertex s;
    s.x = snapToGrid(x);
    s.y = snapToGrid(y);
    s.u = u;
    s.v = v;
    return s;
}

// Two draws in six give an opaque texel, one in six a texel with alpha 0 and random colour, and
// the other three a fully random word with any alpha.
uint32_t randomTexel(Draws& d) {
    const uint32_t rgb = d.bits() & 0xFFFFFF;
    switch (d.below(6)) {
    case 0:
    case 1:
        return 0xFF000000u | rgb;
    case 2:
        return rgb;
    default:
        return d.bits();
    }
}

// The texture under test together with each of its texels read back through shownTexel; both
// rasterisers sample those read-back values through view().
struct TestTexture {
    std::unique_ptr<Texture> texture;
    std::vector<uint32_t> shown;
    // The view points into shown, so it is valid only while this TestTexture lives and shown is
    // left unchanged.
    TexelView view() const { return TexelView{shown.data(), texture->width(), texture->height()}; }
};

TestTexture randomTexture(Draws& d, TexelFormat format, int32_t w, int32_t h) {
    TestTexture t;
    t.texture = Texture::create(w, h, format);
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
    // Now and then a texture without any translucent texel.
    const bool opaque = d.oneIn(4);
    for (uint32_t& p : pixels)
        p = opaque ? 0xFF000000u | d.bits() : randomTexel(d);
    t.texture->write(0, 0, pixels.data(), static_cast<size_t>(w), w, h);
    // Row by row, so shown[y * w + x] holds texel (x, y).
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            t.shown.push_back(t.texture->shownTexel(x, y));
    return t;
}

// Picks one colour for the whole strip, or a fresh one for each vertex under Gradient, and stores
// its four bytes in each vertex as floats from 0 to 255.
void shadeVertices(Draws& d, Shading shading, std::vector<ScreenVertex>& vs) {
    uint32_t flat = d.bits();
    if (shading == Shading::White)
        flat = 0xFFFFFFFF;
    if (shading == Shading::Translucent)
        flat = (flat & 0xFFFFFF) | static_cast<uint32_t>(1 + d.below(254)) << 24;
    // A third of Flat draws are made opaque; the rest keep whatever alpha the random bits gave, 0
    // and 255 included.
    if (shading == Shading::Flat && d.oneIn(3))
        flat |= 0xFF000000u;
    for (ScreenVertex& v : vs) {
        const uint32_t c = shading == Shading::Gradient ? d.bits() : flat;
        // Channel i is byte i counting from the low end: for 0x80FF4020, c[0] = 32, c[1] = 64,
        // c[2] = 255 and c[3] = 128.
        for (int i = 0; i < 4; ++i)
            v.c[i] = static_cast<float>((c >> (i * 8)) & 0xFF);
    }
}

// Texture coordinates as floats, as vertices carry them: inside the texture mostly, past its
// edges now and then.
float texCoord(Draws& d, double lo, double hi) {
    return static_cast<float>(d.oneIn(8) ? d.between(-0.5, 1.5) : d.between(lo, hi));
}

// Four corners as a strip: top-left, top-right, bottom-left, bottom-right.
std::vector<ScreenVertex> randomQuad(Draws& d, RasterShape shape, const TexelView& tex) {
    const double tw = tex.width, th = tex.height;
    // Both pixel-sized shapes copy a w by h block of texels one to one: the corners are w and h
    // pixels apart, and u and v span exactly w and h texels.
    if (shape == RasterShape::PixelQuad || shape == RasterShape::ShiftedQuad) {
        const int32_t w = 1 + d.below(40), h = 1 + d.below(40);
        // Positions reach 10 pixels past each edge of the target, less half the size, so some
        // quads stick out: for w = 40, x runs from -30 to 86.
        double x = d.below(kTargetW + 20) - 10 - w / 2, y = d.below(kTargetH + 20) - 10 - h / 2;
        if (shape == RasterShape::ShiftedQuad) {
            // Anywhere on the 1/256 grid, often a step or two from a pixel edge or centre.
            const double near[] = {
                0, 1.0 / 256, 2.0 / 256, 0.5, 0.5 - 1.0 / 256, 0.5 + 1.0 / 256, 1 - 1.0 / 256};
            // Half the time it takes one of the listed fractions, and otherwise any of the 256
            // grid steps within the pixel.
            x += d.oneIn(2) ? near[d.below(7)] : d.below(256) / 256.0;
            y += d.oneIn(2) ? near[d.below(7)] : d.below(256) / 256.0;
        }
        // The block may start anywhere in the texture, so tx + w can pass its right edge and take
        // u1 above 1.
        const int32_t tx = d.below(tex.width), ty = d.below(tex.height);
        const float u0 = static_cast<float>(tx / tw), v0 = static_cast<float>(ty / th);
        // For tx = 3 and w = 5 on a texture 16 texels wide, u0 = 3/16 = 0.1875 and u1 = 8/16 =
        // 0.5.
        const float u1 = static_cast<float>((tx + w) / tw), v1 = static_cast<float>((ty + h) / th);
        // The game's half-pixel offset and the transform's half-pixel shift cancel.
        return {vertexAt(x, y, u0, v0), vertexAt(x + w, y, u1, v0), vertexAt(x, y + h, u0, v1),
                vertexAt(x + w, y + h, u1, v1)};
    }
    // Any size from 0.1 to 60 pixels, shifted up and left by a third of that size; the four
    // texture coordinates are drawn independently, so u1 may be less than u0 and the texture runs
    // backwards across the quad.
    if (shape == RasterShape::ScaledQuad) {
        const double w = d.between(0.1, 60), h = d.between(0.1, 60);
        const double x = d.between(-20, kTargetW + 5) - w / 3, y = d.between(-20, kTargetH + 5) - h / 3;
        const float u0 = texCoord(d, 0, 1), v0 = texCoord(d, 0, 1);
        const float u1 = texCoord(d, 0, 1), v1 = texCoord(d, 0, 1);
        return {vertexAt(x, y, u0, v0), vertexAt(x + w, y, u1, v0), vertexAt(x, y + h, u0, v1),
                vertexAt(x + w, y + h, u1, v1)};
    }
    // A centre, two half-sides and an angle from 0 to 2π; each corner is the point (±hw, ±hh)
    // rotated by that angle about the centre.
    const double cx = d.between(-10, kTargetW + 10), cy = d.between(-10, kTargetH + 10);
    const double hw = d.between(0.2, 30), hh = d.between(0.2, 30), angle = d.between(0, 6.2831853);
    const double cs = std::cos(angle), sn = std::sin(angle);
    auto corner = [&](double sx, double sy, float u, float v) {
        return vertexAt(cx + sx * hw * cs - sy * hh * sn, cy + sx * hw * sn + sy * hh * cs, u, v);
    };
    const float u0 = texCoord(d, 0, 1), v0 = texCoord(d, 0, 1);
    const float u1 = texCoord(d, 0, 1), v1 = texCoord(d, 0, 1);
    // Same corner order as the axis-aligned quads, so triangles (0,1,2) and (1,2,3) together cover
    // the rectangle.
    return {corner(-1, -1, u0, v0), corner(1, -1, u1, v0), corner(-1, 1, u0, v1), corner(1, 1, u1, v1)};
}

std::vector<ScreenVertex> randomTriangle(Draws& d, RasterShape shape) {
    std::vector<ScreenVertex> vs;
    // FarTriangle corners may lie up to five million pixels outside the target, while ordinary
    // triangles reach 30.
    const double reach = shape == RasterShape::FarTriangle ? 5.0e6 : 30;
    for (int i = 0; i < 3; ++i) {
        double x = d.between(-reach, kTargetW + reach), y = d.between(-reach, kTargetH + reach);
        // From the second vertex on, one draw in eight takes the first vertex's column, exactly or
        // within 0.1 pixels; half of those also take its row, which gives a sliver or a triangle
        // with two coincident corners.
        if (i > 0 && d.oneIn(8)) {
            // Thin, on a shared row or column, or degenerate.
            x = vs[0].x + (d.oneIn(2) ? 0 : d.between(-0.1, 0.1));
            if (d.oneIn(2))
                y = vs[0].y;
        }
        // The base range runs a fifth of the texture past each edge, and texCoord's one-in-eight
        // wider range also applies.
        vs.push_back(vertexAt(x, y, texCoord(d, -0.2, 1.2), texCoord(d, -0.2, 1.2)));
    }
    return vs;
}

// Unclipped cases use the whole target. Clipped ones take a left edge from 0 to 29 and a top edge
// from 0 to 19, with the far edges at least 10 further on and never past the target: left = 29
// gives 39 + below(59), at most 97.
Rect clipFor(Draws& d, bool clipped) {
    if (!clipped)
        return Rect{0, 0, kTargetW, kTargetH};
    const int32_t left = d.below(30), top = d.below(20);
    return Rect{left, top, left + 10 + d.below(kTargetW - left - 9), top + 10 + d.below(kTargetH - top - 9)};
}

// Random words of every alpha, so blending is checked against varied destination pixels.
Bitmap randomBackground(Draws& d) {
    Bitmap b(kTargetW, kTargetH);
    for (int32_t y = 0; y < kTargetH; ++y)
        for (int32_t x = 0; x < kTargetW; ++x)
            b.setPixel(x, y, d.bits());
    return b;
}

// Scans row by row and reports only the first differing pixel, with both values in hex; it returns
// an empty string when the frames match.
std::string firstDifference(const Bitmap& expected, const Bitmap& actual) {
    for (int32_t y = 0; y < kTargetH; ++y)
        for (int32_t x = 0; x < kTargetW; ++x)
            if (expected.pixel(x, y) != actual.pixel(x, y)) {
                char text[96];
                std::snprintf(text, sizeof text, "pixel %d,%d: reference %08X, fast %08X", x, y,
                              expected.pixel(x, y), actual.pixel(x, y));
                return text;
            }
    return {};
}

// Portable kernels are always tested, and the AVX2 set is added only when bestKernels reports it.
std::vector<SoftRaster::Kernels> kernelsHere() {
    std::vector<SoftRaster::Kernels> all = {SoftRaster::Kernels::Portable};
    if (SoftRaster::bestKernels() == SoftRaster::Kernels::Avx2)
        all.push_back(SoftRaster::Kernels::Avx2);
    return all;
}

// The seed of each row comes from its place in this table, so inserting a row changes the draws of
// every row after it.
constexpr RasterCase kCases[] = {
    {"pixel quads, point, 8888, white", RasterShape::PixelQuad, Filter::Point, Texels::Argb8888,
     Shading::White, false},
    {"pixel quads, linear, 8888, white", RasterShape::PixelQuad, Filter::Linear, Texels::Argb8888,
     Shading::White, false},
    {"pixel quads, point, 4444, white", RasterShape::PixelQuad, Filter::Point, Texels::Argb4444,
     Shading::White, true},
    {"pixel quads, linear, 4444, flat", RasterShape::PixelQuad, Filter::Linear, Texels::Argb4444,
     Shading::Flat, true},
    {"shifted quads, point, 8888, white", RasterShape::ShiftedQuad, Filter::Point, Texels::Argb8888,
     Shading::White, false},
    {"shifted quads, linear, 8888, white", RasterShape::ShiftedQuad, Filter::Linear, Texels::Argb8888,
     Shading::White, false},
    {"shifted quads, point, 4444, translucent", RasterShape::ShiftedQuad, Filter::Point, Texels::Argb4444,
     Shading::Translucent, true},
    {"shifted quads, linear, 4444, flat", RasterShape::ShiftedQuad, Filter::Linear, Texels::Argb4444,
     Shading::Flat, true},
    {"pixel quads, coloured, flat", RasterShape::PixelQuad, Filter::Point, Texels::None, Shading::Flat,
     false},
    {"pixel quads, coloured, translucent", RasterShape::PixelQuad, Filter::Point, Texels::None,
     Shading::Translucent, true},
    {"scaled quads, point, 8888, white", RasterShape::ScaledQuad, Filter::Point, Texels::Argb8888,
     Shading::White, false},
    {"scaled quads, linear, 8888, white", RasterShape::ScaledQuad, Filter::Linear, Texels::Argb8888,
     Shading::White, true},
    {"scaled quads, point, 4444, translucent", RasterShape::ScaledQuad, Filter::Point, Texels::Argb4444,
     Shading::Translucent, false},
    {"scaled quads, linear, 4444, translucent", RasterShape::ScaledQuad, Filter::Linear, Texels::Argb4444,
     Shading::Translucent, false},
    {"scaled quads, linear, 8888, gradient", RasterShape::ScaledQuad, Filter::Linear, Texels::Argb8888,
     Shading::Gradient, true},
    {"scaled quads, coloured, gradient", RasterShape::ScaledQuad, Filter::Point, Texels::None,
     Shading::Gradient, false},
    {"rotated quads, point, 8888, white", RasterShape::RotatedQuad, Filter::Point, Texels::Argb8888,
     Shading::White, false},
    {"rotated quads, linear, 8888, white", RasterShape::RotatedQuad, Filter::Linear, Texels::Argb8888,
     Shading::White, true},
    {"rotated quads, point, 4444, flat", RasterShape::RotatedQuad, Filter::Point, Texels::Argb4444,
     Shading::Flat, true},
    {"rotated quads, linear, 4444, gradient", RasterShape::RotatedQuad, Filter::Linear, Texels::Argb4444,
     Shading::Gradient, false},
    {"rotated quads, coloured, translucent", RasterShape::RotatedQuad, Filter::Point, Texels::None,
     Shading::Translucent, true},
    {"triangles, point, 8888, flat", RasterShape::Triangle, Filter::Point, Texels::Argb8888, Shading::Flat,
     false},
    {"triangles, linear, 8888, translucent", RasterShape::Triangle, Filter::Linear, Texels::Argb8888,
     Shading::Translucent, true},
    {"triangles, linear, 4444, white", RasterShape::Triangle, Filter::Linear, Texels::Argb4444,
     Shading::White, false},
    {"triangles, coloured, gradient", RasterShape::Triangle, Filter::Point, Texels::None, Shading::Gradient,
     true},
    {"far triangles, linear, 8888, white", RasterShape::FarTriangle, Filter::Linear, Texels::Argb8888,
     Shading::White, false},
    {"far triangles, point, 4444, gradient", RasterShape::FarTriangle, Filter::Point, Texels::Argb4444,
     Shading::Gradient, true},
    {"far triangles, coloured, translucent", RasterShape::FarTriangle, Filter::Point, Texels::None,
     Shading::Translucent, false},
};

TEST(SoftRaster, FastPathsDrawExactlyTheReferencePixels) {
    constexpr int kDrawsPerCase = 250;
    for (const SoftRaster::Kernels kernels : kernelsHere()) {
        const SoftRaster raster(kernels);
        // The seed restarts at 1 for each kernel set, so every set draws the same triangles,
        // textures and clips.
        uint32_t seed = 1;
        for (const RasterCase& c : kCases) {
            Draws d(seed++);
            Bitmap reference = randomBackground(d);
            // Both frames start from the same background, and the draws of a case keep piling up
            // on them until the case ends.
            Bitmap fast = reference;
            TestTexture texture;
            TexelView view;
            for (int draw = 0; draw < kDrawsPerCase; ++draw) {
                // A new texture comes every 50 draws, starting at draw 0, so a textured case has
                // one before its first quad.
                if (c.texels != Texels::None && (draw % 50) == 0) {
                    // Sides of a power of two now and then: texture coordinates then land exactly on
                    // texel middles, as pictures drawn pixel for pixel have them.
                    const bool even = d.oneIn(2);
                    // A power-of-two side runs from 1 to 64; any other side is 1 to 4 a third of
                    // the time and 1 to 48 otherwise.
                    const int32_t w = even ? 1 << d.below(7) : 1 + d.below(d.oneIn(3) ? 4 : 48);
                    const int32_t h = even ? 1 << d.below(7) : 1 + d.below(d.oneIn(3) ? 4 : 48);
                    texture = randomTexture(
                        d, c.texels == Texels::Argb4444 ? TexelFormat::A4R4G4B4 : TexelFormat::A8R8G8B8, w,
                        h);
                    // Taken after the assignment, since the view must point into the new texture's
                    // texels.
                    view = texture.view();
                }
                const Rect clip = clipFor(d, c.clipped);
                const bool isQuad = c.shape != RasterShape::Triangle && c.shape != RasterShape::FarTriangle;
                std::vector<ScreenVertex> vs =
                    isQuad ? randomQuad(d, c.shape, view) : randomTriangle(d, c.shape);
                shadeVertices(d, c.shading, vs);
                // Three vertices make one triangle, and four make the strip's two triangles,
                // (0,1,2) and (1,2,3).
                for (size_t i = 0; i + 2 < vs.size(); ++i) {
                    SoftRaster::drawTriangleReference(reference, clip, vs[i], vs[i + 1], vs[i + 2], view,
                                                      c.filter);
                    raster.drawTriangle(fast, clip, vs[i], vs[i + 1], vs[i + 2], view, c.filter);
                }
                // Checked after every draw, so a failure names the first draw that diverged before
                // later draws could paint over it.
                const std::string diff = firstDifference(reference, fast);
                ASSERT_TRUE(diff.empty()) << c.name << ", kernels " << static_cast<int>(kernels) << ", draw "
                                          << draw << ": " << diff;
            }
        }
    }
}

TEST(SoftRaster, RowsLongerThanOneBatchStepOnUnbroken) {
    // Spans of up to 1000 pixels are sampled in several batches; the coordinates must carry across,
    // whether the texture is stretched or shown texel for texel (then from a pixel edge, for linear
    // sampling, and from 1/256 beside it).
    Draws d(99);
    // 37 texels stretched over almost 1000 pixels; the left and right corners differ slightly in x
    // and y, so the edges slope.
    const TestTexture stretched = randomTexture(d, TexelFormat::A8R8G8B8, 37, 5);
    const TestTexture wide = randomTexture(d, TexelFormat::A8R8G8B8, 700, 3);
    // 600 pixels showing 600 of the 700 texels, one texel per pixel.
    const float across = 600.0f / 700;
    const std::vector<std::pair<const TestTexture*, std::vector<ScreenVertex>>> quads = {
        {&stretched,
         {vertexAt(0.3, 0, 0.01f, 0.1f), vertexAt(999.7, 0.5, 0.97f, 0.2f), vertexAt(0.1, 4, 0.02f, 0.9f),
          vertexAt(1000, 4, 0.99f, 0.8f)}},
        {&wide,
         {vertexAt(0, 0, 0, 0), vertexAt(600, 0, across, 0), vertexAt(0, 3, 0, 1),
          vertexAt(600, 3, across, 1)}},
        {&wide,
         {vertexAt(1.0 / 256, 0, 0, 0), vertexAt(600 + 1.0 / 256, 0, across, 0), vertexAt(1.0 / 256, 3, 0, 1),
          vertexAt(600 + 1.0 / 256, 3, across, 1)}},
    };
    const Rect clip{0, 0, 1000, 4};
    // Each quad's vertices are copied here and recoloured by shadeVertices before each round of
    // draws, with new colours drawn from d every time.
    for (auto [texture, vs] : quads)
        for (const Shading s : {Shading::White, Shading::Gradient})
            for (const Filter f : {Filter::Point, Filter::Linear})
                for (const SoftRaster::Kernels k : kernelsHere()) {
                    // Each round gets a fresh 1000 by 4 frame for the reference, and the fast
                    // frame is a copy of it.
                    Bitmap reference = Bitmap(1000, 4), fast = reference;
                    shadeVertices(d, s, vs);
                    for (size_t i = 0; i + 2 < vs.size(); ++i) {
                        SoftRaster::drawTriangleReference(reference, clip, vs[i], vs[i + 1], vs[i + 2],
                                                          texture->view(), f);
                        SoftRaster(k).drawTriangle(fast, clip, vs[i], vs[i + 1], vs[i + 2], texture->view(),
                                                   f);
                    }
                    // 4000 is 1000 × 4, so the whole frame is compared word for word.
                    ASSERT_EQ(std::vector<uint32_t>(reference.data(), reference.data() + 4000),
                              std::vector<uint32_t>(fast.data(), fast.data() + 4000));
                }
}

} // namespace
} // namespace plat
