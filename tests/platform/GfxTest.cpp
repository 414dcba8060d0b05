/*
 * Checks the texture store and the drawing layer where no window is open. It covers the size
 * limits of Texture::create, how A4R4G4B4 textures pack 32-bit pixels and show them again, how
 * rectangular writes are clipped, and fills registered with fillOnFirstUse that wait for first
 * use. It also checks that transforms are stored, while clears, draws and screen reads without a
 * window do nothing. Each test makes its own textures, and the one test that sets the View
 * transform puts it back to identity.
 */
#include "platform/Gfx.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace plat {
namespace {

// A zero or negative side is refused, and so is twice kMaxSide. Even kMaxSide on both sides is
// refused. An accepted A8R8G8B8 texture starts with zero texels and has only the 32-bit store, so
// texels16 is null.
TEST(GfxTexture, SizesOutsideTheLimitsAreRefused) {
    EXPECT_FALSE(Texture::create(0, 4, TexelFormat::A8R8G8B8));
    EXPECT_FALSE(Texture::create(4, -1, TexelFormat::A8R8G8B8));
    EXPECT_FALSE(Texture::create(Texture::kMaxSide * 2, 1, TexelFormat::A4R4G4B4));
    EXPECT_FALSE(Texture::create(Texture::kMaxSide, Texture::kMaxSide, TexelFormat::A8R8G8B8));
    const auto t = Texture::create(8, 4, TexelFormat::A8R8G8B8);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width(), 8);
    EXPECT_EQ(t->height(), 4);
    EXPECT_EQ(t->texels32()[0], 0u);
    EXPECT_EQ(t->texels16(), nullptr);
}

// Worked case: 0x80FF0F10 keeps the top nibble of each channel, 8, F, 0 and 1, giving 0x8F01. When
// shown, each nibble n becomes n * 17, so that texel reads 0x88FF0011. The 0x7F8F1FEF case shows
// the low bits are cut, not rounded: 0x7F gives 7 and 0xEF gives E.
TEST(GfxTexture, SixteenBitTexelsKeepTheTopFourBitsAndShowThemTimesSeventeen) {
    const struct {
        uint32_t pixel;
        uint16_t texel;
        uint32_t shown;
    } cases[] = {
        {0xFFFFFFFF, 0xFFFF, 0xFFFFFFFF},
        {0x00000000, 0x0000, 0x00000000},
        {0x80FF0F10, 0x8F01, 0x88FF0011},
        {0x7F8F1FEF, 0x781E, 0x778811EE},
    };
    for (const auto& c : cases) {
        const auto t = Texture::create(1, 1, TexelFormat::A4R4G4B4);
        ASSERT_TRUE(t);
        t->write(0, 0, &c.pixel, 1, 1, 1);
        EXPECT_EQ(t->texels16()[0], c.texel) << std::hex << c.pixel;
        EXPECT_EQ(t->shownTexel(0, 0), c.shown) << std::hex << c.pixel;
        EXPECT_EQ(t->texels32(), nullptr);
    }
}

TEST(GfxTexture, WritesAreClippedToTheTexture) {
    const auto t = Texture::create(4, 4, TexelFormat::A8R8G8B8);
    ASSERT_TRUE(t);
    std::vector<uint32_t> block(9);
    for (uint32_t i = 0; i < 9; ++i)
        block[i] = 0xFF000000u | (i + 1);
    // A 3 x 3 block at (2, -1): only its lower-left 2 x 2 part lands.
    t->write(2, -1, block.data(), 3, 3, 3);
    // Since block[i] is i + 1, block rows 1 and 2 (values 4, 5 and 7, 8) land in columns 2 and 3
    // of texture rows 0 and 1. Block row 0 falls above the texture and block column 2 falls past
    // its right edge.
    const std::vector<uint32_t> expected = {
        0, 0, 0xFF000004, 0xFF000005, //
        0, 0, 0xFF000007, 0xFF000008, //
        0, 0, 0,          0,          //
        0, 0, 0,          0,
    };
    EXPECT_EQ(std::vector<uint32_t>(t->texels32(), t->texels32() + 16), expected);
    // A block wholly outside the texture and a null source both leave every texel as it was.
    t->write(100, 100, block.data(), 3, 3, 3);
    t->write(0, 0, nullptr, 3, 3, 3);
    EXPECT_EQ(std::vector<uint32_t>(t->texels32(), t->texels32() + 16), expected);
}

// 0xFF102030 packs to 0xF123. Rewriting only texel 1 with 0x10A0B0C0 updates that 16-bit texel to
// 0x1ABC and leaves texel 0 alone, which shows the 16-bit copy is redone per write.
TEST(GfxTexture, SixteenBitTexelsFollowEveryWrite) {
    const auto t = Texture::create(2, 1, TexelFormat::A4R4G4B4);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->texels16()[0], 0u);
    const uint32_t first[2] = {0xFF102030, 0x80FFFFFF};
    t->write(0, 0, first, 2, 2, 1);
    EXPECT_EQ(t->texels16()[0], 0xF123);
    EXPECT_EQ(t->texels16()[1], 0x8FFF);
    const uint32_t second = 0x10A0B0C0;
    t->write(1, 0, &second, 1, 1, 1);
    EXPECT_EQ(t->texels16()[0], 0xF123);
    EXPECT_EQ(t->texels16()[1], 0x1ABC);
    EXPECT_EQ(t->shownTexel(1, 0), 0x11AABBCCu);
}

// The fill is only stored when registered. The first read through shownTexel, texels32 or texels16
// runs it, and a second read does not run it again. In 16 bits the filled 0xFF0000FF reads 0xF00F.
TEST(GfxTexture, AFillLeftForTheFirstUseRunsOnceBeforeAnyReadOrWrite) {
    const uint32_t filled = 0xFF0000FF;
    int runs = 0;
    const auto withFill = [&](TexelFormat format) {
        auto t = Texture::create(2, 2, format);
        t->fillOnFirstUse([&](Texture& texture) {
            ++runs;
            const uint32_t block[4] = {filled, filled, filled, filled};
            texture.write(0, 0, block, 2, 2, 2);
        });
        return t;
    };
    const struct {
        const char* use;
        TexelFormat format;
        std::function<uint32_t(Texture&)> read; // the texel at (0, 1) as it is read
    } cases[] = {
        {"shown texel", TexelFormat::A8R8G8B8, [](Texture& t) { return t.shownTexel(0, 1); }},
        {"32-bit texels", TexelFormat::A8R8G8B8, [](Texture& t) { return t.texels32()[2]; }},
        {"16-bit texels", TexelFormat::A4R4G4B4, [](Texture& t) { return uint32_t(t.texels16()[2]); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.use);
        runs = 0;
        const auto t = withFill(c.format);
        EXPECT_EQ(runs, 0);
        EXPECT_EQ(c.read(*t), c.format == TexelFormat::A8R8G8B8 ? filled : 0xF00Fu);
        EXPECT_EQ(c.read(*t), c.format == TexelFormat::A8R8G8B8 ? filled : 0xF00Fu);
        EXPECT_EQ(runs, 1);
    }
    // A write lands over the filled texels, not under them.
    runs = 0;
    const auto t = withFill(TexelFormat::A8R8G8B8);
    const uint32_t one = 0xFF00FF00;
    // The write runs the pending fill first, so runs becomes 1 and only texel (1, 1) differs from
    // the fill.
    t->write(1, 1, &one, 1, 1, 1);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(t->shownTexel(1, 1), one);
    EXPECT_EQ(t->shownTexel(0, 0), filled);
    // A texture never used never fills.
    runs = 0;
    withFill(TexelFormat::A8R8G8B8).reset();
    EXPECT_EQ(runs, 0);
}

// translationMatrix puts its offset in row 3, so m[3][1] holds the y of 2, and the World transform
// stays untouched. View is reset to identity before the window-less clear, draw and readScreen,
// and readScreen reports failure.
TEST(Gfx, TransformsAreKeptAndDrawingWithoutAWindowDoesNothing) {
    const Matrix m = translationMatrix(1, 2, 3);
    gfx::setTransform(TransformKind::View, m);
    EXPECT_FLOAT_EQ(gfx::transform(TransformKind::View).m[3][1], 2.0f);
    EXPECT_FLOAT_EQ(gfx::transform(TransformKind::World).m[3][1], 0.0f);
    gfx::setTransform(TransformKind::View, identityMatrix());
    const Vertex v[3];
    gfx::clear(0xFF000000);
    gfx::draw(Primitive::TriangleList, v, 3, nullptr, Filter::Point);
    Bitmap screen;
    EXPECT_FALSE(gfx::readScreen(screen));
}

} // namespace
} // namespace plat
