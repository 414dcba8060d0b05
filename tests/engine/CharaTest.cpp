/*
 * Tests for the sprite classes: how a sprite turns its picture, position, depth and colour into
 * six vertices, how its rectangle moves and resizes without overflowing, and which flags and
 * defaults each sprite kind reports. The `Sprite`, `KeptSprite` and `PooledSprite` helpers come
 * from TestSprites.h. `F_Chara`, `S_Chara` and `A_Chara` are also built directly to check pooled
 * placement, static sprites and sprites that own their texture.
 */
#include "TestSprites.h"

#include "engine/TextureHolder.h"
#include "engine/ui/A_Chara.h"
#include "engine/ui/F_Chara.h"
#include "engine/ui/NoDeletedObject.h"
#include "engine/ui/S_Chara.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using spritetest::Sprite;

// Only the first four values reach the vertices in these tests: u runs from 0.25 to 0.75 and v
// from 0.5 to 1.0.
constexpr ImageUV kPicture{0.25f, 0.5f, 0.75f, 1.0f, 0.5f, 0.5f};

// Builds into a zeroed six-vertex array and passes back the vertex count when asked; a sprite that
// draws nothing leaves the array untouched.
std::array<QuadVertex, 6> quadOf(Sprite& s, int32_t* count = nullptr) {
    std::array<QuadVertex, 6> out{};
    const int32_t n = s.buildQuad(std::span<QuadVertex, 6>(out));
    if (count)
        *count = n;
    return out;
}

// The sprite spans x 10..42 and y 20..68; each edge moves half a pixel toward the origin, so 10
// becomes 9.5 and 42 becomes 41.5. Alpha 128 (0x80) above colour 0x123456 gives the packed colour
// 0x80123456.
TEST(Chara, QuadIsTwoTrianglesHalfAPixelUpLeftWithThePictureCorners) {
    Sprite s(10, 20, 32, 48);
    s.image = kPicture;
    s.z = 3;
    s.setAlpha(128);
    s.setColour(0x123456);
    int32_t n = 0;
    const auto q = quadOf(s, &n);
    ASSERT_EQ(n, 6);
    // The first triangle is top-left, top-right, bottom-left; the second repeats top-right and
    // bottom-left and ends at bottom-right.
    struct {
        float x, y, u, v;
    } expected[6] = {{9.5f, 19.5f, 0.25f, 0.5f},  {41.5f, 19.5f, 0.75f, 0.5f}, {9.5f, 67.5f, 0.25f, 1.0f},
                     {41.5f, 19.5f, 0.75f, 0.5f}, {9.5f, 67.5f, 0.25f, 1.0f},  {41.5f, 67.5f, 0.75f, 1.0f}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(q[i].x, expected[i].x) << i;
        EXPECT_EQ(q[i].y, expected[i].y) << i;
        EXPECT_EQ(q[i].u, expected[i].u) << i;
        EXPECT_EQ(q[i].v, expected[i].v) << i;
        EXPECT_EQ(q[i].z, 3.0f);
        EXPECT_EQ(q[i].colour, 0x80123456u);
    }
}

TEST(Chara, NothingIsDrawnWithoutAPictureOrWithAnEmptyOne) {
    // A default picture, then two whose corners span nothing in v and in u; each must produce a
    // count of 0.
    const ImageUV pictures[] = {{}, {0, 0, 0.5f, 0, 0.5f, 0}, {0, 0, 0, 0.5f, 0, 0.5f}};
    for (const ImageUV& p : pictures) {
        Sprite s(0, 0, 8, 8);
        s.image = p;
        int32_t n = -1;
        quadOf(s, &n);
        EXPECT_EQ(n, 0);
    }
}

// Each hex digit of the order code names the source corner for one vertex, in the order top-left,
// top-right, bottom-left, bottom-right. So 0 behaves like 0x0123, and a digit of 5 wraps to corner
// 1, the top-right one.
TEST(Chara, CornerOrderPermutesTheTextureCorners) {
    // Texture corner per vertex (top-left, top-right, bottom-left, bottom-right) as (u, v).
    const struct {
        int32_t code;
        float tl[2], tr[2], bl[2], br[2];
    } cases[] = {
        {0, {0.25f, 0.5f}, {0.75f, 0.5f}, {0.25f, 1.0f}, {0.75f, 1.0f}},
        {0x0123, {0.25f, 0.5f}, {0.75f, 0.5f}, {0.25f, 1.0f}, {0.75f, 1.0f}},
        {0x1032, {0.75f, 0.5f}, {0.25f, 0.5f}, {0.75f, 1.0f}, {0.25f, 1.0f}}, // left to right
        {0x2301, {0.25f, 1.0f}, {0.75f, 1.0f}, {0.25f, 0.5f}, {0.75f, 0.5f}}, // top to bottom
        {0x5555, {0.75f, 0.5f}, {0.75f, 0.5f}, {0.75f, 0.5f}, {0.75f, 0.5f}}, // indices past 3 wrap
    };
    for (const auto& c : cases) {
        Sprite s(0, 0, 8, 8);
        s.image = kPicture;
        s.order = c.code;
        const auto q = quadOf(s);
        auto expectUV = [&](const QuadVertex& v, const float(&uv)[2], int i) {
            EXPECT_EQ(v.u, uv[0]) << std::hex << c.code << " vertex " << i;
            EXPECT_EQ(v.v, uv[1]) << std::hex << c.code << " vertex " << i;
        };
        expectUV(q[0], c.tl, 0);
        expectUV(q[1], c.tr, 1);
        expectUV(q[2], c.bl, 2);
        // Vertices 3 and 4 repeat corners 1 and 2 as the second triangle's shared edge.
        expectUV(q[3], c.tr, 3);
        expectUV(q[4], c.bl, 4);
        expectUV(q[5], c.br, 5);
    }
}

TEST(Chara, MovesAndResizesKeepTheAbsoluteSize) {
    const struct {
        int32_t x, y, w, h; // as constructed
        int32_t cx, cy;     // moveCentreTo
        int32_t left, top;  // then
        int32_t nw, nh;     // setSizeKeepCentre
        int32_t left2, top2, right2, bottom2;
    } cases[] = {
        {0, 0, 33, 21, 100, 100, 84, 90, 10, 4, 95, 98, 105, 102},
        // A negative width halves toward minus infinity and keeps 7 as the width.
        {50, 50, -7, 8, 10, 10, 14, 6, -5, 8, 20, 6, 25, 14},
        {-10, -10, 5, -5, -1, -1, -3, 2, 3, 3, -2, 3, 1, 6},
    };
    // First case: 33 x 21 centred on (100, 100) gives left 100 - 16 = 84 and top 100 - 10 = 90.
    // Resizing to 10 x 4 about that centre gives 95..105 by 98..102.
    for (const auto& c : cases) {
        Sprite s(c.x, c.y, c.w, c.h);
        s.moveCentreTo(c.cx, c.cy);
        EXPECT_EQ(s.left, c.left);
        EXPECT_EQ(s.top, c.top);
        EXPECT_EQ(s.right - s.left, std::abs(c.w));
        EXPECT_EQ(s.bottom - s.top, std::abs(c.h));
        s.setSizeKeepCentre(c.nw, c.nh);
        EXPECT_EQ(s.left, c.left2) << c.x;
        EXPECT_EQ(s.top, c.top2) << c.x;
        EXPECT_EQ(s.right, c.right2) << c.x;
        EXPECT_EQ(s.bottom, c.bottom2) << c.x;
    }
}

// The right edge INT32_MAX - 5 + 100 would overflow, so it stops at INT32_MAX. Every later step
// must still keep right >= left and bottom >= top.
TEST(Chara, FarOffRectanglesSaturateInsteadOfOverflowing) {
    Sprite s(INT32_MAX - 5, INT32_MIN, 100, 100);
    EXPECT_EQ(s.right, INT32_MAX);
    s.moveCentreTo(INT32_MIN, INT32_MAX);
    EXPECT_EQ(s.left, INT32_MIN);
    EXPECT_GE(s.right, s.left);
    s.setSizeKeepCentre(INT32_MIN, INT32_MIN);
    EXPECT_GE(s.right, s.left);
    EXPECT_GE(s.bottom, s.top);
}

TEST(Chara, DefaultsAndColourSetters) {
    Sprite s(1, 2, 3, 4);
    EXPECT_EQ(s.vertexColour(), 0xFFFFFFFFu);
    EXPECT_EQ(s.depthKey(), 0);
    EXPECT_EQ(s.serial, 0);
    EXPECT_TRUE(s.needsAct());
    EXPECT_TRUE(s.isOwnedElsewhere());
    EXPECT_FALSE(s.actsWhilePaused());
    EXPECT_FALSE(s.isPooled());
    EXPECT_FALSE(s.drawnByView());
    s.setColour(0xAB123456);
    EXPECT_EQ(s.colour(), 0x123456u);
    // Alpha is clamped into 0..255, and the colour keeps only its low 24 bits, so 0xAB123456 reads
    // back as 0x123456.
    for (const auto& [given, kept] : {std::pair{-3, 0}, {300, 255}, {77, 77}}) {
        s.setAlpha(given);
        EXPECT_EQ(s.alpha(), kept);
    }
    s.depth = 9;
    s.z = 4;
    s.serial = 12;
    // Placing resets depth, z, serial and colour, then sets the rectangle from position and size:
    // 5 + 7 = 12 and 6 + 8 = 14.
    s.place(nullptr, 5, 6, 7, 8);
    EXPECT_EQ(s.depth, 0);
    EXPECT_EQ(s.z, 0);
    EXPECT_EQ(s.serial, 0);
    EXPECT_EQ(s.vertexColour(), 0xFFFFFFFFu);
    EXPECT_EQ(s.right, 12);
    EXPECT_EQ(s.bottom, 14);
}

// A sprite that keeps its corners, to see when they are computed.
class Transformed : public F_Chara {
  public:
    using F_Chara::F_Chara;
    // Returning true makes `place` compute the four corners, which a plain sprite never stores.
    bool usesTransform() const override { return true; }
};

TEST(Chara, PooledPlaceSetsTheFlagsAndComputesCornersOnlyTheFirstTime) {
    Transformed t(nullptr, 0, 0, 10, 10);
    EXPECT_FALSE(t.inUse);
    EXPECT_FALSE(t.placedOnce);
    EXPECT_EQ(t.corners[3].x, 0.0f); // the base constructor cannot see the override
    t.place(nullptr, 20, 30, 10, 10);
    EXPECT_TRUE(t.inUse);
    EXPECT_TRUE(t.placedOnce);
    // Corner 3 is bottom-right: (20 + 10, 30 + 10).
    EXPECT_EQ(t.corners[3].x, 30.0f);
    EXPECT_EQ(t.corners[3].y, 40.0f);
    t.inUse = false; // released by its pool
    // Once `placedOnce` is set, a later placement moves the rectangle but leaves the corners from
    // the first placement.
    t.place(nullptr, 100, 100, 10, 10);
    EXPECT_TRUE(t.inUse);
    EXPECT_EQ(t.left, 100);
    EXPECT_EQ(t.corners[3].x, 30.0f);
    EXPECT_TRUE(t.isPooled());
}

TEST(Chara, StaticSpritesDoNotActAndTypeTestsAnswerFalseForNull) {
    S_Chara s(nullptr, 0, 0, 1, 1);
    EXPECT_FALSE(s.needsAct());
    spritetest::KeptSprite kept(0, 0, 1, 1);
    spritetest::PooledSprite pooled(0, 0, 1, 1);
    EXPECT_TRUE(isChara(&s));
    EXPECT_TRUE(isNoDeletedObject(&kept));
    EXPECT_FALSE(isNoDeletedObject(&s));
    // `asFChara` returns the pointer only for the pooled kind and null for a static sprite or a
    // null pointer.
    EXPECT_EQ(asFChara(&pooled), &pooled);
    EXPECT_EQ(asFChara(&s), nullptr);
    EXPECT_FALSE(isChara(nullptr));
    EXPECT_FALSE(isNoDeletedObject(nullptr));
    EXPECT_EQ(asFChara(nullptr), nullptr);
}

// The registry count rises by one while the `A_Chara` holds the moved-in texture and falls back
// when the sprite leaves scope.
TEST(Chara, AnOwnTextureIsReleasedWithTheSprite) {
    const size_t before = registeredTextureCount();
    {
        auto holder = createBlankTexture(8, 8, plat::TexelFormat::A8R8G8B8, true);
        ASSERT_TRUE(holder);
        A_Chara a(0, 0, nullptr, 8, 8, std::move(holder));
        EXPECT_TRUE(a.drawnByView());
        EXPECT_TRUE(a.needsAct());
        EXPECT_EQ(registeredTextureCount(), before + 1);
    }
    EXPECT_EQ(registeredTextureCount(), before);
}

} // namespace
