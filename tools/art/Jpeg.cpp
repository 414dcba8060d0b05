/*
 * Encodes a 0xAARRGGBB bitmap as a baseline JPEG byte stream in memory, ignoring alpha. encodeJpeg
 * writes the header segments from fixed tables, with the quantization tables scaled by quality,
 * then walks the image in 8 x 8 blocks and turns each into three planes. encodeBlock transforms
 * each plane with Dct, quantizes it and sends Huffman-coded bits through one BitWriter that
 * appends to the same output vector. The codes from buildHuffman come from the same counts and
 * values that putHuffmanTable writes, so a reader rebuilds identical codes. Each component's DC
 * value is coded against the previous block's, so blocks must go out in the order written.
 */
#include "Jpeg.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace art {
namespace {

// Natural index of each zig-zag position.
constexpr uint8_t kZigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                 12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// Base steps for the brightness plane in natural order; scaleQuant scales them by quality, and
// they are written out in zig-zag order.
constexpr uint8_t kLumaQuant[64] = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                                    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                                    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                                    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};

// Shared by both colour-difference planes; the larger steps drop more detail there.
constexpr uint8_t kChromaQuant[64] = {17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,
                                      24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99,
                                      99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                                      99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// Codes per length 1..16; both DC tables use kDcValues, whose symbols are the bit length of a DC
// difference.
constexpr uint8_t kDcLumaBits[16] = {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
constexpr uint8_t kDcChromaBits[16] = {0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0};
constexpr uint8_t kDcValues[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

// Each AC symbol holds a zero run in its high nibble and a bit length in its low one, as
// encodeBlock forms them.
constexpr uint8_t kAcLumaBits[16] = {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d};
constexpr uint8_t kAcLumaValues[162] = {
    0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61, 0x07, 0x22,
    0x71, 0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1, 0x15, 0x52, 0xd1, 0xf0, 0x24, 0x33,
    0x62, 0x72, 0x82, 0x09, 0x0a, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x34,
    0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55,
    0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76,
    0x77, 0x78, 0x79, 0x7a, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96,
    0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5,
    0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4,
    0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf1,
    0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa};

constexpr uint8_t kAcChromaBits[16] = {0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77};
constexpr uint8_t kAcChromaValues[162] = {
    0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61, 0x71, 0x13,
    0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xa1, 0xb1, 0xc1, 0x09, 0x23, 0x33, 0x52, 0xf0, 0x15, 0x62,
    0x72, 0xd1, 0x0a, 0x16, 0x24, 0x34, 0xe1, 0x25, 0xf1, 0x17, 0x18, 0x19, 0x1a, 0x26, 0x27, 0x28, 0x29,
    0x2a, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54,
    0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75,
    0x76, 0x77, 0x78, 0x79, 0x7a, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94,
    0x95, 0x96, 0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3,
    0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2,
    0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea,
    0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa};

// A code right-aligned in bits with its bit count; a zero length writes nothing.
struct Code {
    uint16_t bits = 0;
    uint8_t length = 0;
};

// Indexed by symbol byte so encoders look a code up directly; symbols absent from the table keep a
// zero-length entry.
struct Huffman {
    std::array<Code, 256> codes{};
};

// Canonical codes from the counts per length.
Huffman buildHuffman(const uint8_t* counts, const uint8_t* values) {
    Huffman h;
    uint16_t code = 0;
    int k = 0;
    // Codes of one length are consecutive and the next length starts one bit longer: with one code
    // of length 1 and two of length 2, they are 0, then 10 and 11.
    for (int length = 1; length <= 16; ++length) {
        for (int i = 0; i < counts[length - 1]; ++i)
            h.codes[values[k++]] = Code{code++, static_cast<uint8_t>(length)};
        code = static_cast<uint16_t>(code << 1);
    }
    return h;
}

class BitWriter {
  public:
    explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}
    // Appends the low length bits of bits, most significant first, emitting a byte each time eight
    // have gathered.
    void put(uint32_t bits, int length) {
        for (int i = length - 1; i >= 0; --i) {
            current_ = static_cast<uint8_t>((current_ << 1) | ((bits >> i) & 1));
            if (++filled_ == 8)
                flushByte();
        }
    }
    void put(const Code& c) { put(c.bits, c.length); }
    // Pads the last byte with ones.
    void finish() {
        while (filled_ != 0)
            put(1, 1);
    }

  private:
    void flushByte() {
        out_.push_back(current_);
        if (current_ == 0xFF)
            out_.push_back(0); // a data byte 0xFF would read as a marker
        current_ = 0;
        filled_ = 0;
    }
    std::vector<uint8_t>& out_;
    uint8_t current_ = 0;
    int filled_ = 0;
};

// Big-endian, as the segment lengths and image sizes are stored.
void putWord(std::vector<uint8_t>& out, int value) {
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

void scaleQuant(const uint8_t* base, int quality, uint8_t* out) {
    quality = std::clamp(quality, 1, 100);
    // Quality 75 gives scale 50, so a base step of 16 becomes (800 + 50) / 100 = 8; quality 25
    // gives scale 200 and 32; quality 100 gives 0, clamped up to 1.
    const int scale = quality < 50 ? 5000 / quality : 200 - 2 * quality;
    for (int i = 0; i < 64; ++i)
        out[i] = static_cast<uint8_t>(std::clamp((base[i] * scale + 50) / 100, 1, 255));
}

// One class-and-id byte, sixteen counts, then the symbols; these sizes make up the segment length
// computed in encodeJpeg.
void putHuffmanTable(std::vector<uint8_t>& out, int tableClassAndId, const uint8_t* counts,
                     const uint8_t* values, int valueCount) {
    out.push_back(static_cast<uint8_t>(tableClassAndId));
    out.insert(out.end(), counts, counts + 16);
    out.insert(out.end(), values, values + valueCount);
}

// Counts the magnitude's bits: -5 gives 3, and 0 gives 0, so a zero DC difference sends only its
// code.
int bitLength(int v) {
    v = std::abs(v);
    int n = 0;
    while (v) {
        ++n;
        v >>= 1;
    }
    return n;
}

// Value bits of a coefficient: negative values are sent as v - 1 in their bit length.
void putValue(BitWriter& w, int v, int length) {
    if (length == 0)
        return;
    // For -5 with length 3 this sends 2, bits 010, while 5 sends 101, so the leading bit tells the
    // sign.
    const uint32_t bits = v < 0 ? static_cast<uint32_t>(v + (1 << length) - 1) : static_cast<uint32_t>(v);
    w.put(bits, length);
}

// Orthonormal 8-point cosine basis: c[u][x] is basis u at sample x.
struct Dct {
    double c[8][8];
    Dct() {
        const double pi = 3.14159265358979323846;
        for (int u = 0; u < 8; ++u)
            for (int x = 0; x < 8; ++x)
                c[u][x] = (u == 0 ? std::sqrt(0.125) : 0.5) * std::cos((2 * x + 1) * u * pi / 16);
    }
    // Transforms rows, then columns; out[v * 8 + u] has u across and v down. A flat block of 10
    // gives out[0] = 80, eight times the mean, and zeros elsewhere.
    void forward(const double in[64], double out[64]) const {
        double rows[64];
        for (int y = 0; y < 8; ++y)
            for (int u = 0; u < 8; ++u) {
                double s = 0;
                for (int x = 0; x < 8; ++x)
                    s += c[u][x] * in[y * 8 + x];
                rows[y * 8 + u] = s;
            }
        for (int u = 0; u < 8; ++u)
            for (int v = 0; v < 8; ++v) {
                double s = 0;
                for (int y = 0; y < 8; ++y)
                    s += c[v][y] * rows[y * 8 + u];
                out[v * 8 + u] = s;
            }
    }
};

// Quantizes one plane in zig-zag order and writes its DC difference and run-length AC codes;
// previousDc is read and then updated for the next block of this component.
void encodeBlock(BitWriter& w, const Dct& dct, const double samples[64], const uint8_t* quant,
                 int& previousDc, const Huffman& dc, const Huffman& ac) {
    double coefficients[64];
    dct.forward(samples, coefficients);
    int q[64];
    for (int k = 0; k < 64; ++k) {
        const int n = kZigzag[k];
        // kZigzag maps to the natural index, which both the coefficients and the quant table use.
        q[k] = static_cast<int>(std::lround(coefficients[n] / quant[n]));
    }
    const int diff = q[0] - previousDc;
    previousDc = q[0];
    const int dcLength = bitLength(diff);
    w.put(dc.codes[dcLength]);
    putValue(w, diff, dcLength);
    int run = 0;
    for (int k = 1; k < 64; ++k) {
        if (q[k] == 0) {
            ++run;
            continue;
        }
        // Only a run before a non-zero value is split into sixteen-zero symbols: 18 zeros then 3
        // send one 0xF0, then symbol 0x22 and bits 11.
        while (run >= 16) {
            w.put(ac.codes[0xF0]);
            run -= 16;
        }
        const int length = bitLength(q[k]);
        w.put(ac.codes[(run << 4) | length]);
        putValue(w, q[k], length);
        run = 0;
    }
    // Trailing zeros of any length collapse into one end-of-block symbol; a block whose last
    // coefficient is non-zero sends none.
    if (run > 0)
        w.put(ac.codes[0x00]);
}

} // namespace

std::vector<uint8_t> encodeJpeg(const plat::Bitmap& b, int quality) {
    const int32_t width = b.width(), height = b.height();
    std::vector<uint8_t> out;
    // Sizes are stored in two-byte words, so larger or empty images give an empty vector.
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535)
        return out;
    uint8_t luma[64], chroma[64];
    scaleQuant(kLumaQuant, quality, luma);
    scaleQuant(kChromaQuant, quality, chroma);

    out = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
    for (int table = 0; table < 2; ++table) {
        const uint8_t* q = table == 0 ? luma : chroma;
        // Length 67 counts the two length bytes, the table id and the 64 steps, written in zig-zag
        // order.
        out.insert(out.end(), {0xFF, 0xDB, 0, 67, static_cast<uint8_t>(table)});
        for (int k = 0; k < 64; ++k)
            out.push_back(q[kZigzag[k]]);
    }
    // Length 17 counts the length, precision, height, width, the component count and three bytes
    // for each of the three components.
    out.insert(out.end(), {0xFF, 0xC0, 0, 17, 8});
    putWord(out, height);
    putWord(out, width);
    out.insert(out.end(), {3, 1, 0x11, 0, 2, 0x11, 1, 3, 0x11, 1});
    out.insert(out.end(), {0xFF, 0xC4});
    // 418 bytes: the length word plus 17 header bytes per table and the 12 + 162 symbols of each
    // DC and AC pair.
    putWord(out, 2 + 4 * 17 + 12 * 2 + 162 * 2);
    putHuffmanTable(out, 0x00, kDcLumaBits, kDcValues, 12);
    putHuffmanTable(out, 0x10, kAcLumaBits, kAcLumaValues, 162);
    putHuffmanTable(out, 0x01, kDcChromaBits, kDcValues, 12);
    putHuffmanTable(out, 0x11, kAcChromaBits, kAcChromaValues, 162);
    // The scan lists the three components in the order each block's planes are encoded below.
    out.insert(out.end(), {0xFF, 0xDA, 0, 12, 3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0});

    const Huffman dcLuma = buildHuffman(kDcLumaBits, kDcValues),
                  acLuma = buildHuffman(kAcLumaBits, kAcLumaValues);
    const Huffman dcChroma = buildHuffman(kDcChromaBits, kDcValues),
                  acChroma = buildHuffman(kAcChromaBits, kAcChromaValues);
    const Dct dct;
    BitWriter w(out);
    // One DC predictor per component, starting at zero as a reader expects at the scan's start.
    int previous[3] = {0, 0, 0};
    double planes[3][64];
    for (int32_t by = 0; by < height; by += 8)
        for (int32_t bx = 0; bx < width; bx += 8) {
            for (int i = 0; i < 64; ++i) {
                // Edge blocks repeat the last row and column.
                const int32_t x = std::min(bx + i % 8, width - 1), y = std::min(by + i / 8, height - 1);
                const uint32_t p = b.pixel(x, y);
                const double r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, bl = p & 0xFF;
                // Brightness is shifted down by 128 to centre the samples around zero; the colour
                // differences are already centred.
                planes[0][i] = 0.299 * r + 0.587 * g + 0.114 * bl - 128;
                planes[1][i] = -0.168736 * r - 0.331264 * g + 0.5 * bl;
                planes[2][i] = 0.5 * r - 0.418688 * g - 0.081312 * bl;
            }
            encodeBlock(w, dct, planes[0], luma, previous[0], dcLuma, acLuma);
            encodeBlock(w, dct, planes[1], chroma, previous[1], dcChroma, acChroma);
            encodeBlock(w, dct, planes[2], chroma, previous[2], dcChroma, acChroma);
        }
    // Pads the partial byte before the end marker, so the marker starts on a byte boundary.
    w.finish();
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

} // namespace art
