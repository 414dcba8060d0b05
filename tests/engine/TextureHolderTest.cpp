#include "engine/TextureHolder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int32_t kKeyRgb001 = 0x00010000; // RGB(0,0,1) as a ColorRef

MemoryDC pictureOf(const std::vector<std::vector<uint32_t>>& rows) {
    MemoryDC dc;
    createMemoryDC(dc, static_cast<int32_t>(rows[0].size()), static_cast<int32_t>(rows.size()));
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x)
            dc.bitmap.setPixel(static_cast<int32_t>(x), static_cast<int32_t>(y), rows[y][x]);
    return dc;
}

uint32_t texel(const TextureHolder& h, int32_t x, int32_t y) {
    return h.texture->texels32()[static_cast<size_t>(y) * h.textureWidth + x];
}

class TextureHolderTest : public ::testing::Test {
  protected:
    void TearDown() override { releaseWorkDIB(); }
};

TEST_F(TextureHolderTest, NextPowerOfTwo) {
    const struct {
        uint32_t n;
        int32_t p;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 4}, {255, 256}, {256, 256}, {257, 512}, {2048, 2048}};
    for (const auto& c : cases)
        EXPECT_EQ(nextPowerOfTwo(c.n), c.p) << c.n;
}

TEST_F(TextureHolderTest, TextureSizeAndScalesFollowTheRectangle) {
    MemoryDC dc;
    createMemoryDC(dc, 100, 30);
    // Edges given in either order give the same size.
    for (const Rect& r : {Rect{0, 0, 100, 30}, Rect{100, 30, 0, 0}}) {
        const auto h = createTextureFromDC(r, dc, kNoneValue, true, false);
        ASSERT_TRUE(h->texture);
        EXPECT_EQ(h->textureWidth, 128);
        EXPECT_EQ(h->textureHeight, 32);
        EXPECT_FLOAT_EQ(h->uScale, 0.78125f);
        EXPECT_FLOAT_EQ(h->vScale, 0.9375f);
    }
    const auto sixteen = createTextureFromDC(Rect{0, 0, 100, 30}, dc, kNoneValue, false, false);
    EXPECT_EQ(sixteen->texture->format(), plat::TexelFormat::A4R4G4B4);
}

TEST_F(TextureHolderTest, UploadModes) {
    const uint32_t halfRed = 0x80FF0000;
    const struct {
        uint32_t pixel;
        int32_t mode;
        uint32_t expected;
    } cases[] = {
        {1, kKeyRgb001, 0},                   // the key becomes transparent black
        {0xC0000001, kKeyRgb001, 0},          // alpha plays no part in the comparison
        {2, kKeyRgb001, 0xFF000002},          // any other colour becomes opaque
        {halfRed, kUploadOwnAlpha, halfRed},  // own alpha: unchanged
        {halfRed, kNoneValue, 0xFFFF0000}, // none: opaque
        {0x00123456, 0x00563412, 0},          // a ColorRef key in its own byte order
        {0x00123456, 0x01563412, 0xFF123456}, // not a ColorRef: a key that never matches
        {0x00000000, -5, 0xFF000000},
    };
    for (const auto& c : cases) {
        const MemoryDC dc = pictureOf({{c.pixel}});
        const auto h = createTextureFromDC(Rect{0, 0, 1, 1}, dc, c.mode, true, false);
        EXPECT_EQ(texel(*h, 0, 0), c.expected) << std::hex << c.pixel << " " << c.mode;
    }
}

TEST_F(TextureHolderTest, SixteenBitUploadKeepsTheTopFourBits) {
    const MemoryDC dc = pictureOf({{0x80FF7F10}});
    const auto h = createTextureFromDC(Rect{0, 0, 1, 1}, dc, kUploadOwnAlpha, false, false);
    EXPECT_EQ(h->texture->texels16()[0], 0x8F71);
    EXPECT_EQ(h->texture->shownTexel(0, 0), 0x88FF7711u);
}

TEST_F(TextureHolderTest, UploadsAreClippedToTheWorkBitmapAndTheTexture) {
    MemoryDC big;
    createMemoryDC(big, 2100, 3);
    big.bitmap.setPixel(2047, 2, 0x00ABCDEF);
    big.bitmap.setPixel(2048, 2, 0x00FEDCBA);
    const auto h = createTextureFromDC(Rect{0, 0, 2100, 3}, big, kNoneValue, true, false);
    ASSERT_TRUE(h->texture);
    EXPECT_EQ(h->textureWidth, 4096);
    EXPECT_EQ(texel(*h, 2047, 2), 0xFFABCDEFu);
    EXPECT_EQ(texel(*h, 2048, 2), 0u); // beyond the work bitmap: not uploaded

    // A rectangle reaching outside the picture reads nothing there.
    const MemoryDC small = pictureOf({{0x00000011, 0x00000022}, {0x00000033, 0x00000044}});
    const auto off = createTextureFromDC(Rect{-1, 1, 2, 3}, small, kUploadOwnAlpha, true, false);
    EXPECT_EQ(texel(*off, 0, 0), 0u);
    EXPECT_EQ(texel(*off, 1, 0), 0x33u);
    EXPECT_EQ(texel(*off, 2, 0), 0x44u);
    EXPECT_EQ(texel(*off, 1, 1), 0u);

    // Into a texture smaller than the rectangle.
    const auto tiny = createBlankTexture(1, 1, plat::TexelFormat::A8R8G8B8, false);
    uploadRectToTexture(small, tiny->texture.get(), Rect{0, 0, 2, 2}, kUploadOwnAlpha);
    EXPECT_EQ(texel(*tiny, 0, 0), 0x11u);
    uploadRectToTexture(small, nullptr, Rect{0, 0, 2, 2}, kUploadOwnAlpha);
}

TEST_F(TextureHolderTest, RegistryReleasesRegisteredTexturesOnly) {
    MemoryDC dc;
    createMemoryDC(dc, 4, 4);
    const size_t before = registeredTextureCount();
    auto a = createTextureFromDC(Rect{0, 0, 4, 4}, dc, kNoneValue, true, true);
    auto b = createTextureFromDC(Rect{0, 0, 4, 4}, dc, kNoneValue, true, true);
    auto c = createTextureFromDC(Rect{0, 0, 4, 4}, dc, kNoneValue, true, false);
    EXPECT_EQ(registeredTextureCount(), before + 2);
    releaseTexture(c.get()); // not registered: untouched
    EXPECT_TRUE(c->texture);
    releaseTexture(a.get());
    EXPECT_FALSE(a->texture);
    EXPECT_EQ(registeredTextureCount(), before + 1);
    releaseTexture(a.get());
    EXPECT_EQ(registeredTextureCount(), before + 1);
    {
        auto d = createTextureFromDC(Rect{0, 0, 4, 4}, dc, kNoneValue, true, true);
        EXPECT_EQ(registeredTextureCount(), before + 2);
    } // a holder freed without release leaves the registry
    EXPECT_EQ(registeredTextureCount(), before + 1);
    releaseTextureRegistry();
    EXPECT_EQ(registeredTextureCount(), 0u);
    EXPECT_FALSE(b->texture);
    EXPECT_TRUE(c->texture);
}

TEST_F(TextureHolderTest, AFailedTextureGivesAnEmptyUnregisteredHolder) {
    MemoryDC dc;
    createMemoryDC(dc, 4, 4);
    const size_t before = registeredTextureCount();
    const auto empty = createTextureFromDC(Rect{2, 2, 2, 2}, dc, kNoneValue, true, true);
    EXPECT_FALSE(empty->texture);
    EXPECT_EQ(empty->textureWidth, 0);
    EXPECT_EQ(empty->uScale, 0.0f);
    const auto huge = createBlankTexture(9000, 9000, plat::TexelFormat::A8R8G8B8, true);
    EXPECT_FALSE(huge->texture);
    const auto wide = createTextureFromDC(Rect{0, 0, INT32_MAX, 1}, dc, kNoneValue, true, true);
    EXPECT_FALSE(wide->texture);
    EXPECT_EQ(registeredTextureCount(), before);
}

TEST_F(TextureHolderTest, MaskShowsTheSkinThroughKeyPixels) {
    const uint32_t P = 0x00102030, K = 1;
    const MemoryDC picture = pictureOf({{P, K, K}, {K, P, K}});
    // The skin covers two columns; its key pixel shows nothing.
    const MemoryDC skin = pictureOf({{0x00AAAAAA, 0x00BBBBBB}, {0x00CCCCCC, 1}});
    const auto h = createBlankTexture(3, 2, plat::TexelFormat::A8R8G8B8, false);
    uploadRectWithMask(Rect{0, 0, 3, 2}, picture, skin, h->texture.get(), 200);
    EXPECT_EQ(texel(*h, 0, 0), 0xFF102030u);
    EXPECT_EQ(texel(*h, 1, 0), 0xC8BBBBBBu);
    EXPECT_EQ(texel(*h, 2, 0), 0u); // key outside the skin
    EXPECT_EQ(texel(*h, 0, 1), 0xC8CCCCCCu);
    EXPECT_EQ(texel(*h, 1, 1), 0xFF102030u);
    EXPECT_EQ(texel(*h, 2, 1), 0u);
    const MemoryDC wider = pictureOf({{P, P, P}});
    uploadRectWithMask(Rect{0, 0, 3, 1}, wider, skin, h->texture.get(), 200);
    EXPECT_EQ(texel(*h, 2, 0), 0x60102030u); // picture outside the skin: faint
    // Below the skin's rows, as beside them.
    const MemoryDC taller = pictureOf({{K, P}, {K, P}, {P, K}});
    const auto t = createBlankTexture(2, 3, plat::TexelFormat::A8R8G8B8, false);
    uploadRectWithMask(Rect{0, 0, 2, 3}, taller, skin, t->texture.get(), 200);
    EXPECT_EQ(texel(*t, 0, 1), 0xC8CCCCCCu);
    EXPECT_EQ(texel(*t, 1, 1), 0xFF102030u);
    EXPECT_EQ(texel(*t, 0, 2), 0x60102030u);
    EXPECT_EQ(texel(*t, 1, 2), 0u);
    // Without a skin picture nothing is inside it.
    uploadRectWithMask(Rect{0, 0, 2, 3}, taller, MemoryDC{}, t->texture.get(), 200);
    EXPECT_EQ(texel(*t, 0, 0), 0u);
    EXPECT_EQ(texel(*t, 1, 0), 0x60102030u);
}

TEST_F(TextureHolderTest, RoundedMaskFadesWithDistanceFromTheShrunkInnerRectangle) {
    // A 40 x 40 window of key pixels with an inner rectangle of 10..30: border 10, shrink 3, so
    // the shrunk rectangle is 13..27 and the fade radius 13.
    MemoryDC picture, skin;
    createMemoryDC(picture, 40, 40);
    createMemoryDC(skin, 40, 40);
    plat::fillRect(picture.bitmap, Rect{0, 0, 40, 40}, 1);
    plat::fillRect(skin.bitmap, Rect{0, 0, 40, 40}, 0x445566);
    const auto h = createBlankTexture(40, 40, plat::TexelFormat::A8R8G8B8, false);
    uploadRectWithRoundedMask(Rect{10, 10, 30, 30}, Rect{0, 0, 40, 40}, picture, skin, h->texture.get(), 200);
    const struct {
        int32_t x, y;
        uint32_t alpha;
    } cases[] = {
        {20, 20, 200}, // inside
        {13, 20, 200},
        {12, 20, 199},
        {27, 20, 200},
        {20, 27, 200}, // at the edges
        {20, 0, 0},    // distance 13 = the radius
        {0, 20, 0},
        {20, 6, static_cast<uint32_t>(static_cast<int>(200 * (1 - (7.0 / 13) * (7.0 / 13)) + 0.5))},
        {10, 10, static_cast<uint32_t>(static_cast<int>(200 * (1 - 18.0 / 169) + 0.5))}, // corner: 3, 3
    };
    for (const auto& c : cases)
        EXPECT_EQ(texel(*h, c.x, c.y), (c.alpha << 24) | 0x445566u) << c.x << "," << c.y;
    // Without a skin picture key pixels vanish; other pixels are opaque.
    picture.bitmap.setPixel(20, 20, 0x00777777);
    uploadRectWithRoundedMask(Rect{10, 10, 30, 30}, Rect{0, 0, 40, 40}, picture, MemoryDC{}, h->texture.get(),
                              200);
    EXPECT_EQ(texel(*h, 15, 20), 0u);
    EXPECT_EQ(texel(*h, 20, 20), 0xFF777777u);
}

TEST_F(TextureHolderTest, SoftEdgesFadeThePictureIntoTheSkinOverThreeHundredPixels) {
    const int32_t w = 420;
    MemoryDC picture, skin;
    createMemoryDC(picture, w, 2);
    createMemoryDC(skin, w, 2);
    plat::fillRect(picture.bitmap, Rect{0, 0, w, 2}, 0x00C8C8C8);
    plat::fillRect(skin.bitmap, Rect{0, 0, w, 2}, 0x00646464);
    skin.bitmap.setPixel(100, 1, 1); // a transparent skin pixel
    const auto h = createBlankTexture(w, 2, plat::TexelFormat::A8R8G8B8, false);
    // Row 0 fades from 10 + 5 = 15 on; row 1 lies in the second rectangle, whose fade starts at 1000.
    uploadRectWithSoftEdges({Rect{10, 0, w, 1}, Rect{0, 0, w, 2}}, Rect{0, 0, w, 2}, picture, skin, {5, 1000},
                            h->texture.get(), 180);
    const struct {
        int32_t x, y;
        uint32_t expected;
    } cases[] = {
        {14, 0, 0xFFC8C8C8},       // before the start
        {15, 0, 0xB4C8C8C8},       // weight 255: all picture, at the skin's alpha
        {215, 0, 0xB4858585},      // weight 85: a third picture, two thirds skin
        {15 + 299, 0, 0xB4646464}, // weight 1
        {15 + 301, 0, 0xB4646464}, // the skin itself
        {100, 1, 0xFFC8C8C8},      // before the second rectangle's start
    };
    for (const auto& c : cases)
        EXPECT_EQ(texel(*h, c.x, c.y), c.expected) << c.x << "," << c.y;
    // Over a transparent skin pixel the picture keeps its colour at the fade weight.
    uploadRectWithSoftEdges({Rect{0, 1, w, 2}}, Rect{0, 0, w, 2}, picture, skin, {0}, h->texture.get(), 180);
    EXPECT_EQ(texel(*h, 100, 1), 0xAAC8C8C8u);
}

} // namespace
