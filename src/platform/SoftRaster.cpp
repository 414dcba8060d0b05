#include "platform/SoftRaster.h"

#include <algorithm>
#include <cmath>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define MARCHLANDS_X86 1
#endif

namespace plat {
namespace {

uint32_t softChannel(uint32_t p, int shift) {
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
        const double c = softChannel(p00, shift) * w00 + softChannel(p10, shift) * w10 + softChannel(p01, shift) * w01 +
                         softChannel(p11, shift) * w11;
        out |= static_cast<uint32_t>(std::min(c + 0.5, 255.0)) << shift;
    }
    return out;
}

uint32_t modulate(uint32_t a, uint32_t b) {
    return (a * b + 127) / 255;
}

struct Edge {
    double x, y, dx, dy;
    bool topLeft;
    double at(double px, double py) const { return dx * (py - y) - dy * (px - x); }
};

Edge makeEdge(const ScreenVertex& p, const ScreenVertex& q) {
    const double dx = q.x - p.x, dy = q.y - p.y;
    return Edge{p.x, p.y, dx, dy, (dy == 0 && dx > 0) || dy < 0};
}

// What both drawing paths derive from a triangle before its rows: the vertices in clockwise order,
// the clipped bounds, the edges and the steps of the attributes along a row.
struct TriangleSetup {
    ScreenVertex a, b, c;
    int32_t x0, x1, y0, y1;
    Edge edges[3];
    double inv;
    bool flat, white;
    int32_t tw, th;
    double dudx, dvdx, dcdx[4];
};

// False when nothing of the triangle is to be drawn.
bool setUpTriangle(const Rect& clip, const ScreenVertex& va, const ScreenVertex& vb, const ScreenVertex& vc,
                   const TexelView& texture, TriangleSetup& s) {
    ScreenVertex a = va, b = vb, c = vc;
    double area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (area == 0.0 || !std::isfinite(area))
        return false;
    if (area < 0) {
        std::swap(b, c);
        area = -area;
    }
    const double minX = std::min({a.x, b.x, c.x}), maxX = std::max({a.x, b.x, c.x});
    const double minY = std::min({a.y, b.y, c.y}), maxY = std::max({a.y, b.y, c.y});
    s.x0 = std::max<int32_t>(clip.left, static_cast<int32_t>(std::floor(minX)));
    s.x1 = std::min<int32_t>(clip.right - 1, static_cast<int32_t>(std::ceil(maxX)));
    s.y0 = std::max<int32_t>(clip.top, static_cast<int32_t>(std::floor(minY)));
    s.y1 = std::min<int32_t>(clip.bottom - 1, static_cast<int32_t>(std::ceil(maxY)));
    if (s.x0 > s.x1 || s.y0 > s.y1)
        return false;

    s.a = a;
    s.b = b;
    s.c = c;
    s.edges[0] = makeEdge(b, c);
    s.edges[1] = makeEdge(c, a);
    s.edges[2] = makeEdge(a, b);
    s.inv = 1.0 / area;
    s.flat = true;
    for (int i = 0; i < 4; ++i)
        s.flat = s.flat && a.c[i] == b.c[i] && a.c[i] == c.c[i];
    s.white = s.flat && a.c[0] == 255 && a.c[1] == 255 && a.c[2] == 255 && a.c[3] == 255;
    s.tw = texture.texels ? texture.width : 1;
    s.th = texture.texels ? texture.height : 1;
    // d(w_i)/dx is -dy of edge i.
    const double d0 = -s.edges[0].dy * s.inv, d1 = -s.edges[1].dy * s.inv, d2 = -s.edges[2].dy * s.inv;
    s.dudx = (d0 * a.u + d1 * b.u + d2 * c.u) * s.tw;
    s.dvdx = (d0 * a.v + d1 * b.v + d2 * c.v) * s.th;
    for (int i = 0; i < 4; ++i)
        s.dcdx[i] = d0 * a.c[i] + d1 * b.c[i] + d2 * c.c[i];
    return true;
}

} // namespace

void SoftRaster::drawTriangleReference(Bitmap& frame, const Rect& clip, ScreenVertex va, ScreenVertex vb,
                                       ScreenVertex vc, const TexelView& texture, Filter filter) {
    TriangleSetup s;
    if (!setUpTriangle(clip, va, vb, vc, texture, s))
        return;
    const ScreenVertex &a = s.a, &b = s.b, &c = s.c;
    const int32_t x0 = s.x0, x1 = s.x1, y0 = s.y0, y1 = s.y1, tw = s.tw, th = s.th;
    const auto& edges = s.edges;
    const Edge &e0 = edges[0], &e1 = edges[1], &e2 = edges[2];
    const uint32_t* texels = texture.texels;
    const double inv = s.inv, dudx = s.dudx, dvdx = s.dvdx;
    const double* dcdx = s.dcdx;
    const bool flat = s.flat, white = s.white;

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
                        colour[i] = modulate(colour[i], softChannel(t, i * 8));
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
                out |= ((colour[i] * alpha + softChannel(d, i * 8) * (255 - alpha) + 127) / 255) << (i * 8);
            row[x] = out;
        }
    }
}

// The fast version. Wherever a value reaches a pixel its arithmetic is the reference's, operation
// for operation: the same row spans, the same attributes at a row's first pixel, the same sums
// along the row, the same sampling in doubles. It leaves out work whose result the reference
// throws away, forms sums independently where no addition can round, copies texels where the
// sampling can only give those texels (texelRun), and groups the integer work (modulation,
// blending) a row at a time.
namespace {

constexpr int32_t kChunk = 256;
// Room past a chunk for the last group of four pixels.
constexpr int32_t kPadded = kChunk + 4;

// (x + 127) / 255 for x up to 255 * 255: (y * 0x8081) >> 23 is y / 255 for every y up to 65152.
uint32_t div255(uint32_t x) {
    return ((x + 127) * 0x8081u) >> 23;
}

uint32_t blendPixel(uint32_t s, uint32_t d) {
    // Alpha 255 gives the source and alpha 0 the target through the same formula, as the reference
    // does by its early exits.
    const uint32_t a = s >> 24, na = 255 - a;
    uint32_t out = 0;
    for (int i = 0; i < 32; i += 8)
        out |= div255(softChannel(s, i) * a + softChannel(d, i) * na) << i;
    return out;
}

uint32_t modulatePixel(uint32_t s, uint32_t colour) {
    uint32_t out = 0;
    for (int i = 0; i < 32; i += 8)
        out |= div255(softChannel(s, i) * softChannel(colour, i)) << i;
    return out;
}

#ifdef __SSE2__
// Two pixels as eight 16-bit channels: each pixel's alpha in all four of its channels.
__m128i alphas16(__m128i px) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(px, 0xFF), 0xFF);
}

__m128i div255x8(__m128i x) {
    const __m128i y = _mm_add_epi16(x, _mm_set1_epi16(127));
    return _mm_srli_epi16(_mm_mulhi_epu16(y, _mm_set1_epi16(static_cast<short>(0x8081))), 7);
}

__m128i blend8(__m128i s, __m128i d) {
    const __m128i a = alphas16(s);
    const __m128i na = _mm_sub_epi16(_mm_set1_epi16(255), a);
    return div255x8(_mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(d, na)));
}

__m128i blend4(const uint32_t* src, const uint32_t* dst) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst));
    return _mm_packus_epi16(blend8(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero)),
                            blend8(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero)));
}
#endif

void blendRow(uint32_t* dst, const uint32_t* src, int32_t n) {
#ifdef __SSE2__
    if (n >= 4) {
        // The last four first, from the target as it was: the groups before may overlap them,
        // giving the same values there.
        const __m128i last = blend4(src + n - 4, dst + n - 4);
        for (int32_t i = 0; i + 4 <= n; i += 4)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), blend4(src + i, dst + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + n - 4), last);
        return;
    }
#endif
    for (int32_t i = 0; i < n; ++i)
        dst[i] = blendPixel(src[i], dst[i]);
}

void softRasterBlendConstant(uint32_t* dst, uint32_t colour, int32_t n) {
    int32_t i = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const __m128i s = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(colour)), zero);
    const __m128i a = alphas16(s);
    const __m128i sa = _mm_mullo_epi16(s, a), na = _mm_sub_epi16(_mm_set1_epi16(255), a);
    for (; i + 4 <= n; i += 4) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        const __m128i lo = div255x8(_mm_add_epi16(sa, _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), na)));
        const __m128i hi = div255x8(_mm_add_epi16(sa, _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), na)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i)
        dst[i] = blendPixel(colour, dst[i]);
}

void modulateRow(const uint32_t* in, uint32_t* out, uint32_t colour, int32_t n) {
    int32_t i = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const __m128i c = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(colour)), zero);
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i lo = div255x8(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), c));
        const __m128i hi = div255x8(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), c));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i)
        out[i] = modulatePixel(in[i], colour);
}

bool wholeBelow(double v, double limit) {
    return std::fabs(v) < limit && static_cast<double>(static_cast<int64_t>(v)) == v;
}

// Whether start + k * step for every k up to n is a sum without rounding: true when start and step
// are whole multiples of 2^-32 and no sum reaches 2^52 of those units.
bool stepsExactly(double start, double step, int32_t n) {
    constexpr double kUnit = 4294967296.0, kLimit = 4503599627370496.0;
    const double a = start * kUnit, b = step * kUnit;
    return wholeBelow(a, kLimit) && wholeBelow(b, kLimit) && std::fabs(a) + n * std::fabs(b) < kLimit;
}

// out[k] = start after k additions of step, for k < n, with room filled up to a group of four;
// returns start after n additions. Sums that cannot round are formed side by side rather than
// one after the other (the same values, zero signs included, without the chain of additions).
double stepAlong(double start, double step, int32_t n, double* out) {
    double next = start;
    if (n > 0 && stepsExactly(start, step, n)) {
        out[0] = start;
        for (int32_t k = 1; k < n; ++k)
            out[k] = start + k * step;
        next = start + n * step;
    } else {
        for (int32_t k = 0; k < n; ++k, next += step)
            out[k] = next;
    }
    for (int32_t k = n; k % 4 != 0; ++k)
        out[k] = out[n - 1];
    return next;
}

// One run of pixels to sample: u in texels per pixel; v per pixel, or one v for all (vs null).
struct Run {
    const uint32_t* texels;
    int32_t tw, th;
    const double* us;
    const double* vs;
    double v;
    int32_t n;
};

void samplePointPortable(const Run& r, uint32_t* out) {
    for (int32_t k = 0; k < r.n; ++k)
        out[k] = samplePoint(r.texels, r.tw, r.th, r.us[k], r.vs ? r.vs[k] : r.v);
}

void sampleLinearPortable(const Run& r, uint32_t* out) {
    for (int32_t k = 0; k < r.n; ++k)
        out[k] = sampleLinear(r.texels, r.tw, r.th, r.us[k], r.vs ? r.vs[k] : r.v);
}

#ifdef MARCHLANDS_X86
#define MARCHLANDS_AVX2 __attribute__((target("avx2")))

// Four texels by their numbers.
MARCHLANDS_AVX2 inline __attribute__((always_inline)) __m128i texels4(const uint32_t* texels, __m128i index) {
    return _mm_i32gather_epi32(reinterpret_cast<const int*>(texels), index, 4);
}

// samplePoint's texel numbers for four pixels: clamp, floor, clamp again, as it does them.
MARCHLANDS_AVX2 __m128i pointIndex4(__m256d u, __m256d hi, __m128i last) {
    const __m256d clamped = _mm256_min_pd(_mm256_max_pd(u, _mm256_set1_pd(-1.0)), hi);
    const __m128i i = _mm256_cvttpd_epi32(_mm256_floor_pd(clamped));
    return _mm_min_epi32(_mm_max_epi32(i, _mm_setzero_si128()), last);
}

// samplePoint four pixels at a time (groups past n sample the last pixel's place again).
MARCHLANDS_AVX2 void samplePointAvx2(const Run& r, uint32_t* out) {
    const __m256d hiU = _mm256_set1_pd(r.tw + 1.0), hiV = _mm256_set1_pd(r.th + 1.0);
    const __m128i lastX = _mm_set1_epi32(r.tw - 1), lastY = _mm_set1_epi32(r.th - 1),
                  pitch = _mm_set1_epi32(r.tw);
    const __m128i still = _mm_set1_epi32(static_cast<int>(
        std::clamp<int64_t>(floorToInt(std::clamp(r.v, -1.0, r.th + 1.0)), 0, r.th - 1) * r.tw));
    for (int32_t k = 0; k < r.n; k += 4) {
        const __m128i x = pointIndex4(_mm256_load_pd(r.us + k), hiU, lastX);
        const __m128i row =
            r.vs ? _mm_mullo_epi32(pointIndex4(_mm256_load_pd(r.vs + k), hiV, lastY), pitch) : still;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), texels4(r.texels, _mm_add_epi32(row, x)));
    }
}

// sampleLinear's texel coordinates for four pixels: the texel pair's first and second number
// (clamped to the texture) and the weight of the second.
struct Linear4 {
    __m128i first, second;
    __m256d weight;
};

MARCHLANDS_AVX2 Linear4 linear4(__m256d u, __m256d hi, __m128i last) {
    const __m256d s =
        _mm256_min_pd(_mm256_max_pd(_mm256_sub_pd(u, _mm256_set1_pd(0.5)), _mm256_set1_pd(-1.0)), hi);
    const __m256d f = _mm256_floor_pd(s);
    const __m128i i = _mm256_cvttpd_epi32(f);
    const __m128i zero = _mm_setzero_si128();
    return Linear4{_mm_min_epi32(_mm_max_epi32(i, zero), last),
                   _mm_min_epi32(_mm_max_epi32(_mm_add_epi32(i, _mm_set1_epi32(1)), zero), last),
                   _mm256_sub_pd(s, f)};
}

// One channel of the bilinear mix for four pixels, as sampleLinear forms it: the four products
// summed left to right, plus a half, at most 255, truncated.
MARCHLANDS_AVX2 __m256d channel4(__m128i texels, __m128i pick) {
    return _mm256_cvtepi32_pd(_mm_shuffle_epi8(texels, pick));
}

MARCHLANDS_AVX2 __m128i mix4(__m128i p00, __m128i p10, __m128i p01, __m128i p11, __m128i pick, __m256d w00,
                             __m256d w10, __m256d w01, __m256d w11) {
    __m256d c =
        _mm256_add_pd(_mm256_mul_pd(channel4(p00, pick), w00), _mm256_mul_pd(channel4(p10, pick), w10));
    c = _mm256_add_pd(c, _mm256_mul_pd(channel4(p01, pick), w01));
    c = _mm256_add_pd(c, _mm256_mul_pd(channel4(p11, pick), w11));
    return _mm256_cvttpd_epi32(_mm256_min_pd(_mm256_add_pd(c, _mm256_set1_pd(0.5)), _mm256_set1_pd(255.0)));
}

// sampleLinear four pixels at a time: the same weights, products and sums in the same order.
MARCHLANDS_AVX2 void sampleLinearAvx2(const Run& r, uint32_t* out) {
    const __m256d hiU = _mm256_set1_pd(r.tw), hiV = _mm256_set1_pd(r.th), one = _mm256_set1_pd(1.0);
    const __m128i lastX = _mm_set1_epi32(r.tw - 1), lastY = _mm_set1_epi32(r.th - 1),
                  pitch = _mm_set1_epi32(r.tw);
    // Byte k of each 32-bit texel to the low byte of its lane, zeros above.
    const __m128i b = _mm_setr_epi8(0, -1, -1, -1, 4, -1, -1, -1, 8, -1, -1, -1, 12, -1, -1, -1);
    const __m128i g = _mm_setr_epi8(1, -1, -1, -1, 5, -1, -1, -1, 9, -1, -1, -1, 13, -1, -1, -1);
    const __m128i rr = _mm_setr_epi8(2, -1, -1, -1, 6, -1, -1, -1, 10, -1, -1, -1, 14, -1, -1, -1);
    const __m128i a = _mm_setr_epi8(3, -1, -1, -1, 7, -1, -1, -1, 11, -1, -1, -1, 15, -1, -1, -1);
    const Linear4 still = linear4(_mm256_set1_pd(r.v), hiV, lastY);
    for (int32_t k = 0; k < r.n; k += 4) {
        const Linear4 x = linear4(_mm256_load_pd(r.us + k), hiU, lastX);
        const Linear4 y = r.vs ? linear4(_mm256_load_pd(r.vs + k), hiV, lastY) : still;
        const __m128i row0 = _mm_mullo_epi32(y.first, pitch), row1 = _mm_mullo_epi32(y.second, pitch);
        const __m256d omx = _mm256_sub_pd(one, x.weight), omy = _mm256_sub_pd(one, y.weight);
        const __m256d w00 = _mm256_mul_pd(omx, omy), w10 = _mm256_mul_pd(x.weight, omy);
        const __m256d w01 = _mm256_mul_pd(omx, y.weight), w11 = _mm256_mul_pd(x.weight, y.weight);
        const __m128i p00 = texels4(r.texels, _mm_add_epi32(row0, x.first));
        const __m128i p10 = texels4(r.texels, _mm_add_epi32(row0, x.second));
        const __m128i p01 = texels4(r.texels, _mm_add_epi32(row1, x.first));
        const __m128i p11 = texels4(r.texels, _mm_add_epi32(row1, x.second));
        __m128i result = mix4(p00, p10, p01, p11, b, w00, w10, w01, w11);
        result = _mm_or_si128(result, _mm_slli_epi32(mix4(p00, p10, p01, p11, g, w00, w10, w01, w11), 8));
        result = _mm_or_si128(result, _mm_slli_epi32(mix4(p00, p10, p01, p11, rr, w00, w10, w01, w11), 16));
        result = _mm_or_si128(result, _mm_slli_epi32(mix4(p00, p10, p01, p11, a, w00, w10, w01, w11), 24));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), result);
    }
}

// blendRow eight pixels at a time.
MARCHLANDS_AVX2 __m256i blend16(__m256i s, __m256i d) {
    const __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, 0xFF), 0xFF);
    const __m256i na = _mm256_sub_epi16(_mm256_set1_epi16(255), a);
    const __m256i x = _mm256_add_epi16(_mm256_mullo_epi16(s, a), _mm256_mullo_epi16(d, na));
    const __m256i y = _mm256_add_epi16(x, _mm256_set1_epi16(127));
    return _mm256_srli_epi16(_mm256_mulhi_epu16(y, _mm256_set1_epi16(static_cast<short>(0x8081))), 7);
}

MARCHLANDS_AVX2 inline __attribute__((always_inline)) __m256i blend8Avx2(const uint32_t* src,
                                                                         const uint32_t* dst) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src));
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst));
    return _mm256_packus_epi16(blend16(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero)),
                               blend16(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero)));
}

MARCHLANDS_AVX2 void blendRowAvx2(uint32_t* dst, const uint32_t* src, int32_t n) {
    if (n < 8) {
        // The first n lanes only, loaded and stored under a mask.
        const __m256i mask =
            _mm256_cmpgt_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        alignas(32) uint32_t s8[8], d8[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(s8),
                           _mm256_maskload_epi32(reinterpret_cast<const int*>(src), mask));
        _mm256_store_si256(reinterpret_cast<__m256i*>(d8),
                           _mm256_maskload_epi32(reinterpret_cast<const int*>(dst), mask));
        _mm256_maskstore_epi32(reinterpret_cast<int*>(dst), mask, blend8Avx2(s8, d8));
        return;
    }
    // The last eight first, from the target as it was: the groups before may overlap them, giving
    // the same values there.
    const __m256i last = blend8Avx2(src + n - 8, dst + n - 8);
    for (int32_t i = 0; i + 8 <= n; i += 8)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), blend8Avx2(src + i, dst + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + n - 8), last);
}
#endif

// Where a run takes one texel a pixel along one texel row: a picture drawn pixel for pixel. Then v
// stays and u steps by 1 to within 2^-24 from |u| < 2^20, and over a chunk the sums stray less
// than 2^-15 from u + k (each rounds by at most 2^-33). Point sampling takes texel floor(u) + k
// when u lies at least 2^-14 inside a texel. Linear sampling, when u - 0.5 lies within 2^-14 of a
// whole number j and v - 0.5 within 2^-13 (texel middles), gives texel j + k of the nearer row a
// weight of at least (1 - 2^-13)^2 and all others together less than 2^-12: no channel moves by
// 0.13 from that texel's, and with the half added before truncation the result is that texel's.
// Either way clamped to the texture, as the samplers clamp.
struct TexelRun {
    const uint32_t* row;
    int64_t first;
};

bool texelRun(const uint32_t* texels, int32_t tw, int32_t th, double u, double dudx, double v, Filter filter,
              TexelRun& out) {
    constexpr double kInside = 1.0 / 16384, kRowInside = 1.0 / 8192;
    if (!(std::fabs(dudx - 1.0) <= 1.0 / 16777216 && std::fabs(u) < 1048576.0))
        return false;
    if (filter == Filter::Point) {
        const int64_t fx = floorToInt(u);
        const double inTexel = u - static_cast<double>(fx);
        if (inTexel < kInside || inTexel > 1 - kInside)
            return false;
        const int64_t ty = std::clamp<int64_t>(floorToInt(std::clamp(v, -1.0, th + 1.0)), 0, th - 1);
        out = TexelRun{texels + ty * tw, fx};
        return true;
    }
    const double su = u - 0.5;
    const int64_t j = floorToInt(su + 0.5);
    if (std::fabs(su - static_cast<double>(j)) > kInside)
        return false;
    const double sv = std::clamp(v - 0.5, -1.0, static_cast<double>(th));
    const int64_t fy = floorToInt(sv);
    const double ay = sv - static_cast<double>(fy);
    if (ay > kRowInside && ay < 1 - kRowInside)
        return false;
    const int64_t ty = std::clamp<int64_t>(ay < 0.5 ? fy : fy + 1, 0, th - 1);
    out = TexelRun{texels + ty * tw, j};
    return true;
}

// The run's texels: in place when all of them lie inside the row, else copied (held at the edges).
const uint32_t* takeTexels(const TexelRun& run, int32_t tw, int32_t n, uint32_t* out) {
    if (run.first >= 0 && run.first + n <= tw)
        return run.row + run.first;
    for (int32_t k = 0; k < n; ++k)
        out[k] = run.row[std::clamp<int64_t>(run.first + k, 0, tw - 1)];
    return out;
}

// An edge's value at (px, py) given its row part dx (py - y): the reference's Edge::at.
double edgeAt(const Edge& e, double rowPart, double px) {
    return rowPart - e.dy * (px - e.x);
}

// The reference's test of one edge: inside, or on it when it is a top or left edge.
bool passes(const Edge& e, double rowPart, int32_t x) {
    const double w = edgeAt(e, rowPart, x + 0.5);
    return w > 0 || (w == 0 && e.topLeft);
}

} // namespace

SoftRaster::Kernels SoftRaster::bestKernels() {
#ifdef MARCHLANDS_X86
    if (__builtin_cpu_supports("avx2"))
        return Kernels::Avx2;
#endif
    return Kernels::Portable;
}

void SoftRaster::drawTriangle(Bitmap& frame, const Rect& clip, const ScreenVertex& va, const ScreenVertex& vb,
                              const ScreenVertex& vc, const TexelView& texture, Filter filter) const {
    TriangleSetup s;
    if (!setUpTriangle(clip, va, vb, vc, texture, s))
        return;
    const ScreenVertex &a = s.a, &b = s.b, &c = s.c;
    const int32_t x0 = s.x0, x1 = s.x1, y0 = s.y0, y1 = s.y1, tw = s.tw, th = s.th;
    const auto& edges = s.edges;
    const Edge &e0 = edges[0], &e1 = edges[1], &e2 = edges[2];
    const uint32_t* texels = texture.texels;
    const double inv = s.inv, dudx = s.dudx, dvdx = s.dvdx;
    const double* dcdx = s.dcdx;
    const bool flat = s.flat, white = s.white;

    // A flat colour is the vertices' own (the reference's cast of a.c), whatever the interpolation.
    const uint32_t flatColour = static_cast<uint32_t>(a.c[3]) << 24 | static_cast<uint32_t>(a.c[2]) << 16 |
                                static_cast<uint32_t>(a.c[1]) << 8 | static_cast<uint32_t>(a.c[0]);
    if (flat && (flatColour >> 24) == 0)
        return; // every pixel would get alpha 0: a texel can only lower it
    void (*sample)(const Run&, uint32_t*) =
        filter == Filter::Point ? samplePointPortable : sampleLinearPortable;
    void (*blend)(uint32_t*, const uint32_t*, int32_t) = blendRow;
#ifdef MARCHLANDS_X86
    if (kernels_ == Kernels::Avx2) {
        sample = filter == Filter::Point ? samplePointAvx2 : sampleLinearAvx2;
        blend = blendRowAvx2;
    }
#endif
    // v + 0 is v: with no step across, one v serves a whole run.
    const bool still = dvdx == 0.0;

    // The pixels passing one edge's test form a half-row (rounding keeps the order of the values it
    // rounds): from some x on for a left edge (dy < 0), up to some x for a right edge (dy > 0), all or
    // none for a level edge. So each row's run is found from both ends, an edge at a time. An upright
    // edge (dx 0) has the same values on every row (0 times anything is a zero, and a zero does not
    // change what it is added to but another zero): its bound and its end of the run are found once.
    double loAll = x0, hiAll = x1;
    int32_t leftAll = x0, rightAll = x1;
    const Edge* leftSlant[3];
    const Edge* rightSlant[3];
    int32_t lefts = 0, rights = 0;
    for (const Edge& e : edges) {
        if (e.dy == 0)
            continue;
        if (e.dx != 0) {
            (e.dy > 0 ? rightSlant[rights++] : leftSlant[lefts++]) = &e;
            continue;
        }
        const double cross = e.x - 0.5;
        if (e.dy > 0)
            hiAll = std::min(hiAll, std::floor(cross) + 1);
        else
            loAll = std::max(loAll, std::ceil(cross) - 1);
    }
    for (const Edge& e : edges) {
        if (e.dy == 0 || e.dx != 0)
            continue;
        if (e.dy > 0) {
            for (rightAll = std::min(rightAll, static_cast<int32_t>(hiAll));
                 rightAll >= x0 && !passes(e, 0.0, rightAll);)
                --rightAll;
        } else {
            for (leftAll = std::max(leftAll, static_cast<int32_t>(loAll));
                 leftAll <= x1 && !passes(e, 0.0, leftAll);)
                ++leftAll;
        }
    }

    alignas(32) double us[kPadded], vs[kPadded];
    alignas(16) uint32_t buffer[kPadded];
    for (int32_t y = y0; y <= y1; ++y) {
        const double py = y + 0.5;
        // Each edge's value at (px, py) is its row part less dy (px - x).
        const double rowPart[3] = {e0.dx * (py - e0.y), e1.dx * (py - e1.y), e2.dx * (py - e2.y)};
        bool empty = false;
        for (int i = 0; i < 3; ++i)
            if (edges[i].dy == 0)
                empty = empty || !(rowPart[i] > 0 || (rowPart[i] == 0 && edges[i].topLeft));
        if (empty)
            continue;
        double lo = loAll, hi = hiAll;
        for (int i = 0; i < lefts; ++i) {
            const Edge& e = *leftSlant[i];
            lo = std::max(lo, std::ceil(e.x + e.dx * (py - e.y) / e.dy - 0.5) - 1);
        }
        for (int i = 0; i < rights; ++i) {
            const Edge& e = *rightSlant[i];
            hi = std::min(hi, std::floor(e.x + e.dx * (py - e.y) / e.dy - 0.5) + 1);
        }
        if (lo > hi)
            continue;
        const int32_t first = static_cast<int32_t>(lo), last = static_cast<int32_t>(hi);
        int32_t xa = std::max(first, leftAll);
        for (int i = 0; i < lefts; ++i) {
            const Edge& e = *leftSlant[i];
            const double part = rowPart[&e - edges];
            while (xa <= last && !passes(e, part, xa))
                ++xa;
        }
        int32_t xb = std::min(last, rightAll);
        for (int i = 0; i < rights; ++i) {
            const Edge& e = *rightSlant[i];
            const double part = rowPart[&e - edges];
            while (xb >= xa && !passes(e, part, xb))
                --xb;
        }
        if (xa > xb)
            continue;
        uint32_t* dst = frame.row(y) + xa;
        const int32_t n = xb - xa + 1;
        if (!texels && flat) {
            if ((flatColour >> 24) == 255)
                std::fill(dst, dst + n, flatColour);
            else
                softRasterBlendConstant(dst, flatColour, n);
            continue;
        }

        const double sx = first + 0.5;
        const double l0s = edgeAt(e0, rowPart[0], sx) * inv, l1s = edgeAt(e1, rowPart[1], sx) * inv,
                     l2s = edgeAt(e2, rowPart[2], sx) * inv;
        double u = 0, v = 0;
        if (texels) {
            u = (l0s * a.u + l1s * b.u + l2s * c.u) * tw;
            v = (l0s * a.v + l1s * b.v + l2s * c.v) * th;
            for (int32_t x = first; x < xa; ++x) {
                u += dudx;
                v += dvdx;
            }
        }
        double col[4] = {};
        if (!flat) {
            for (int i = 0; i < 4; ++i)
                col[i] = l0s * a.c[i] + l1s * b.c[i] + l2s * c.c[i];
            for (int32_t x = first; x < xa; ++x)
                for (int i = 0; i < 4; ++i)
                    col[i] += dcdx[i];
        }
        for (int32_t done = 0; done < n; done += kChunk) {
            const int32_t m = std::min(kChunk, n - done);
            const uint32_t* source = buffer;
            if (texels) {
                TexelRun run;
                if (still && texelRun(texels, tw, th, u, dudx, v, filter, run)) {
                    source = takeTexels(run, tw, m, buffer);
                    if (done + m < n)
                        for (int32_t k = 0; k < m; ++k)
                            u += dudx;
                } else {
                    const Run samples{texels, tw, th, us, still ? nullptr : vs, v, m};
                    u = stepAlong(u, dudx, m, us);
                    if (!still)
                        v = stepAlong(v, dvdx, m, vs);
                    sample(samples, buffer);
                }
            }
            if (!flat) {
                for (int32_t k = 0; k < m; ++k) {
                    if (done + k > 0)
                        for (int i = 0; i < 4; ++i)
                            col[i] += dcdx[i];
                    uint32_t shade = 0;
                    for (int i = 0; i < 4; ++i)
                        shade |= static_cast<uint32_t>(std::clamp(col[i] + 0.5, 0.0, 255.0)) << (i * 8);
                    buffer[k] = texels ? modulatePixel(source[k], shade) : shade;
                }
                source = buffer;
            } else if (!white) {
                modulateRow(source, buffer, flatColour, m);
                source = buffer;
            }
            blend(dst + done, source, m);
        }
    }
}

} // namespace plat
