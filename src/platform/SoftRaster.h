#pragma once
// The triangle rasteriser of the headless (software) target. Two versions give the same pixels:
// the reference, which tests and shades every pixel on its own in doubles, and the fast one, which
// finds each row's covered pixels once, samples them a row at a time with the reference's own
// arithmetic (four pixels at once where the processor has AVX2), copies the texels instead where a
// picture is drawn texel for texel (the sampling provably gives them), and blends the row in
// integers. The reference stays as the yardstick: tests compare the two byte for byte.
#include "platform/Gfx.h"
#include "platform/Raster.h"

#include <cstdint>

namespace plat {

// A vertex after the transform: pixel position snapped to 1/256 (pixel centres at n + 0.5), colour
// channels b, g, r, a in 0..255, texture coordinates 0..1 across the texture. Everything finite.
struct ScreenVertex {
    double x = 0, y = 0;
    float c[4] = {};
    double u = 0, v = 0;
};

// 0xAARRGGBB texels, rows width apart; no texels: the triangle is drawn in its vertex colours.
struct TexelView {
    const uint32_t* texels = nullptr;
    int32_t width = 1;
    int32_t height = 1;
};

class SoftRaster {
  public:
    enum class Kernels {
        Portable, // plain C++ (with SSE2 where the compiler has it)
        Avx2,
    };
    // The best the processor running us has.
    static Kernels bestKernels();

    explicit SoftRaster(Kernels kernels = bestKernels()) : kernels_(kernels) {}
    Kernels kernels() const { return kernels_; }

    // Pixels whose centre lies inside, and on top or left edges, are drawn (shared edges of
    // neighbouring triangles once), inside clip, blended by source alpha over the target.
    void drawTriangle(Bitmap& target, const Rect& clip, const ScreenVertex& a, const ScreenVertex& b,
                      const ScreenVertex& c, const TexelView& texture, Filter filter) const;
    // The same, pixel by pixel: the yardstick for drawTriangle.
    static void drawTriangleReference(Bitmap& target, const Rect& clip, ScreenVertex a, ScreenVertex b,
                                      ScreenVertex c, const TexelView& texture, Filter filter);

  private:
    Kernels kernels_;
};

} // namespace plat
