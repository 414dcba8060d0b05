/*
 * Tests of the image atlas loader. They cover reading the table file, a 12-byte header holding the
 * colour key followed by name-and-rectangle records, and turning rectangles into texture
 * coordinates on a power-of-two texture. They also check reading the picture only at first use,
 * merging the colour keys of the main and bloom atlases, drawing the white ring for "t_circle" and
 * spreading bloom into transparent pixels of the chosen entries. Pictures and tables are written
 * into the fixture's scenario folder as image/imagedata*.dat and image/image*.dat.
 */
#include "engine/ImageAtlas.h"

#include "ImageFixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

using imagetest::bmp;
using imagetest::flat;

struct Entry {
    std::string name;
    Rect rect;
};

// Builds a table file: bytes 8 to 10 hold the key as blue, green, red, and each record is the
// name, a NUL, then left, top, right, bottom as four-byte integers in host byte order.
std::string table(uint32_t keyBgr, const std::vector<Entry>& entries, bool terminate = true) {
    std::string t(12, '\0');
    t[0] = 'x';
    t[4] = 'y';
    t[8] = static_cast<char>(keyBgr >> 16); // blue
    t[9] = static_cast<char>(keyBgr >> 8);  // green
    t[10] = static_cast<char>(keyBgr);      // red
    t[11] = 'z';
    for (const Entry& e : entries) {
        t += e.name;
        t += '\0';
        for (int32_t v : {e.rect.left, e.rect.top, e.rect.right, e.rect.bottom})
            t += std::string(reinterpret_cast<const char*>(&v), 4);
    }
    // The record named "________" ends the table; leaving it out tests tables that stop at the
    // file end.
    if (terminate)
        t += std::string("________") + '\0';
    return t;
}

AtlasTable parseTable(const std::string& t) {
    return parseAtlasTable(reinterpret_cast<const uint8_t*>(t.data()), t.size());
}

void expectRect(const Rect& r, const Rect& e) {
    EXPECT_EQ(r.left, e.left);
    EXPECT_EQ(r.top, e.top);
    EXPECT_EQ(r.right, e.right);
    EXPECT_EQ(r.bottom, e.bottom);
}

class ImageAtlasTest : public imagetest::ImageFixture {};

TEST_F(ImageAtlasTest, TableGivesKeyAndFirstEntriesUpToTheTerminator) {
    // 0x0A0B0C writes blue 0x0A, green 0x0B, red 0x0C; the second "b" is dropped, as the first
    // name wins.
    std::string t = table(0x0A0B0C, {{"b", {1, 2, 3, 4}}, {"a", {5, 6, 7, 8}}, {"b", {9, 9, 9, 9}}});
    // These records lie after the terminator, so they must not be read.
    t += table(0, {{"after", {1, 1, 2, 2}}}).substr(12);
    const AtlasTable parsed = parseTable(t);
    ASSERT_TRUE(parsed.hasKey);
    // Byte 8 is blue, byte 10 red: the ColorRef is red + green * 256 + blue * 65536.
    EXPECT_EQ(parsed.key, makeColorRef(0x0C, 0x0B, 0x0A));
    ASSERT_EQ(parsed.entries.size(), 2u);
    expectRect(parsed.entries.at("b"), {1, 2, 3, 4});
    expectRect(parsed.entries.at("a"), {5, 6, 7, 8});
}

TEST_F(ImageAtlasTest, TableEndsAtTheFileEndATooLongNameOrACutRecord) {
    // Without the terminator, every complete record up to the file end is kept.
    const std::string noTerminator = table(0, {{"one", {0, 0, 1, 1}}}, false);
    EXPECT_EQ(parseTable(noTerminator).entries.size(), 1u);
    const std::string cut = table(0, {{"one", {0, 0, 1, 1}}, {"two", {0, 0, 2, 2}}}, false);
    // Cutting 3 bytes breaks the rectangle of "two"; cutting 17 also reaches the NUL of its name,
    // and either way only "one" stays.
    EXPECT_EQ(parseTable(cut.substr(0, cut.size() - 3)).entries.size(), 1u);
    EXPECT_EQ(parseTable(cut.substr(0, cut.size() - 17)).entries.size(), 1u); // inside the name
    const std::string longest(99, 'n');
    // Names of 99 bytes are read; a 100-byte name ends the table there, so "x" stays and "y" is
    // lost.
    EXPECT_EQ(parseTable(table(0, {{longest, {0, 0, 1, 1}}, {"x", {0, 0, 1, 1}}})).entries.size(), 2u);
    EXPECT_EQ(parseTable(table(0, {{"x", {0, 0, 1, 1}}, {longest + "n", {0, 0, 1, 1}}, {"y", {0, 0, 1, 1}}}))
                  .entries.size(),
              1u);
    EXPECT_TRUE(parseTable(table(0, {})).entries.empty());
    // Fewer than 12 bytes hold no header, so there is no key.
    EXPECT_FALSE(parseTable(std::string(11, '\0')).hasKey);
}

TEST_F(ImageAtlasTest, TextureCoordinatesUseTheTextureSize) {
    put("image/imagedata.dat", table(0, {{"s", {0, 0, 16, 16}}, {"wide", {10, 2, 30, 6}}}));
    // A 600 x 20 picture goes on a 1024 x 32 texture, the next powers of two.
    put("image/image.dat", bmp(flat(600, 20, 0xFF336699)));
    loadImageAtlas("", {});
    ASSERT_TRUE(mainAtlas && mainAtlas->texture);
    EXPECT_EQ(mainAtlas->textureWidth, 1024);
    EXPECT_EQ(mainAtlas->textureHeight, 32);
    const ImageUV s = getImageUV("s");
    // Coordinates are inset half a texel: (0 + 0.5) / 1024 to (16 - 0.5) / 1024, a width of 15
    // texels.
    EXPECT_FLOAT_EQ(s.left, 0.5f / 1024);
    EXPECT_FLOAT_EQ(s.right, 15.5f / 1024);
    EXPECT_FLOAT_EQ(s.width, 15.0f / 1024);
    EXPECT_FLOAT_EQ(s.top, 0.5f / 32);
    EXPECT_FLOAT_EQ(s.height, 15.0f / 32);
    expectRect(getImageRect("wide"), {10, 2, 30, 6});
    EXPECT_TRUE(getImageUV("").isEmpty());
    EXPECT_TRUE(getImageUV("nothing").isEmpty());
    expectRect(getImageRect("nothing"), {0, 0, 0, 0});
    EXPECT_EQ(atlasColourKey, 0u);
    // The picture is uploaded with its own alpha in 16 bits.
    EXPECT_EQ(mainAtlas->texture->texels16()[0], 0xF369);
}

TEST_F(ImageAtlasTest, TheAtlasPictureIsReadWhenTheAtlasIsFirstUsed) {
    put("image/imagedata.dat", table(0, {{"s", {0, 0, 4, 4}}}));
    put("image/image.dat", bmp(flat(8, 4, 0xFF336699)));
    loadImageAtlas("", {});
    ASSERT_TRUE(mainAtlas && mainAtlas->texture);
    EXPECT_EQ(mainAtlasPictureWidth, 8);
    EXPECT_FALSE(getImageUV("s").isEmpty());
    // Loading read only the header: the pixels come from the file as it is at the first use.
    put("image/image.dat", bmp(flat(8, 4, 0xFFCC9966)));
    // Loading took the size from the header; the pixels are read now, from the new file
    // (0xFFCC9966 gives 0xFC96).
    EXPECT_EQ(mainAtlas->texture->texels16()[0], 0xFC96);
    // The pixels stay once read.
    put("image/image.dat", bmp(flat(8, 4, 0xFF000000)));
    EXPECT_EQ(mainAtlas->texture->shownTexel(7, 3), 0xFFCC9966u);
}

TEST_F(ImageAtlasTest, AnAtlasPictureSpoiltAfterLoadingIsToldAndLeftTransparent) {
    put("image/imagedata2.dat", table(0, {{"g", {0, 0, 4, 4}}}));
    put("image/image2.dat", bmp(flat(4, 4, 0xFF808080)));
    loadImageAtlas("2", {});
    ASSERT_TRUE(bloomAtlas && bloomAtlas->texture);
    put("image/image2.dat", "not a bitmap any more");
    // The first use of the spoilt picture writes to stderr the file name and the reason, and the
    // texels stay zero.
    testing::internal::CaptureStderr();
    EXPECT_EQ(bloomAtlas->texture->shownTexel(1, 1), 0u);
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_NE(told.find("image2.dat"), std::string::npos) << told;
    EXPECT_NE(told.find("not a BMP picture"), std::string::npos) << told;
}

TEST_F(ImageAtlasTest, SixteenPixelsInA256Texture) {
    put("image/imagedata.dat", table(0, {{"s", {0, 0, 16, 16}}}));
    // A 200-wide picture takes a 256-wide texture.
    put("image/image.dat", bmp(flat(200, 256, 0xFF000000)));
    loadImageAtlas("", {});
    const ImageUV s = getImageUV("s");
    EXPECT_FLOAT_EQ(s.left, 0.5f / 256);
    EXPECT_FLOAT_EQ(s.right, 15.5f / 256);
    EXPECT_FLOAT_EQ(s.width, 15.0f / 256);
}

TEST_F(ImageAtlasTest, TheMainAtlasKeepsANameBothAtlasesHoldAndTheKeyEndsAsOne) {
    put("image/imagedata.dat", table(0x000102, {{"both", {0, 0, 4, 4}}, {"main", {4, 0, 8, 4}}}));
    put("image/image.dat", bmp(flat(8, 4, 0xFF808080)));
    put("image/imagedata2.dat", table(0x030405, {{"both", {4, 4, 8, 8}}, {"glow", {0, 0, 4, 4}}}));
    put("image/image2.dat", bmp(flat(64, 8, 0xFF808080)));
    loadImageAtlas("", {});
    // Red is byte 10 (0x02), green byte 9 (0x01), blue byte 8 (0x00).
    EXPECT_EQ(atlasColourKey, makeColorRef(2, 1, 0));
    const ImageUV mainUV = getImageUV("both");
    loadImageAtlas("2", {});
    // The two atlases have different keys, so the shared key becomes 1 while the bloom atlas keeps
    // its own.
    EXPECT_EQ(atlasColourKey, 1u);
    EXPECT_EQ(bloomAtlasColourKey, makeColorRef(5, 4, 3));
    // The main atlas's rectangle and coordinates win for a name both hold; "glow" uses the 64-wide
    // bloom texture.
    expectRect(getImageRect("both"), {0, 0, 4, 4});
    EXPECT_FLOAT_EQ(getImageUV("both").right, mainUV.right);
    EXPECT_FLOAT_EQ(getImageUV("glow").right, 3.5f / 64);
    ASSERT_TRUE(bloomAtlas && bloomAtlas->texture);
}

TEST_F(ImageAtlasTest, MissingFilesLeaveTheAtlasOut) {
    loadImageAtlas("", {});
    EXPECT_FALSE(mainAtlas);
    EXPECT_TRUE(imageRects.empty());
    // With nothing loaded the shared key is 1, as after differing keys.
    EXPECT_EQ(atlasColourKey, 1u);

    // A table without a readable picture records rectangles but no texture coordinates.
    put("image/imagedata.dat", table(0x000102, {{"a", {0, 0, 4, 4}}}));
    put("image/image.dat", "not a bitmap");
    loadImageAtlas("", {});
    EXPECT_FALSE(mainAtlas);
    expectRect(getImageRect("a"), {0, 0, 4, 4});
    EXPECT_TRUE(getImageUV("a").isEmpty());

    // A picture whose header is sound but whose pixels are cut short is refused at the load.
    std::string cut = bmp(flat(4, 4, 0xFF000000));
    cut.resize(cut.size() - 1);
    put("image/image.dat", cut);
    loadImageAtlas("", {});
    EXPECT_FALSE(mainAtlas);
    EXPECT_TRUE(getImageUV("a").isEmpty());

    // A table ended at once still loads the picture.
    put("image/imagedata2.dat", table(0, {}));
    put("image/image2.dat", bmp(flat(4, 4, 0xFF000000)));
    loadImageAtlas("2", {});
    EXPECT_TRUE(bloomAtlas && bloomAtlas->texture);
}

TEST_F(ImageAtlasTest, CircleIsAWhiteRingOfRadiusAQuarterOfItsSide) {
    plat::Bitmap picture = flat(80, 70, 0x00010203);
    picture.setPixel(75, 0, 0x00AABBCC);
    // The 64-square rectangle has centre (40, 34) and radius 64 / 4 = 16; the key (red 1, green 2,
    // blue 3) is the colour 0x010203 of the flat picture.
    prepareMainAtlasPicture(picture, Rect{8, 2, 72, 66}, makeColorRef(1, 2, 3));
    // Centre (40, 34), radius 16.
    const struct {
        int32_t x, y;
        uint32_t alpha;
    } cases[] = {
        {40, 34, 0},
        {56, 34, 255},
        {40, 18, 255},
        {24, 34, 255},
        {8, 34, 0},
        {40, 2, 0},
        {8, 2, 0},
        {48, 34, static_cast<uint32_t>((1 - 0.5) * (1 - 0.5) * 255 + 0.5)},
        {64, 34, static_cast<uint32_t>((1 - 0.25) * 255 + 0.5)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(picture.pixel(c.x, c.y), (c.alpha << 24) | 0xFFFFFFu) << c.x << "," << c.y;
    EXPECT_EQ(picture.pixel(0, 0), 0u);           // the key is cleared everywhere
    EXPECT_EQ(picture.pixel(75, 0), 0x00AABBCCu); // other colours stay
    // A rectangle reaching far outside the picture draws only inside it.
    prepareMainAtlasPicture(picture, Rect{INT_MIN, -5, INT_MAX, 3}, 0);
    prepareMainAtlasPicture(picture, Rect{0, 0, 0, 0}, 0);
}

TEST_F(ImageAtlasTest, CircleIsDrawnIntoTheLoadedMainAtlas) {
    put("image/imagedata.dat", table(0x000102, {{"t_circle", {0, 0, 64, 64}}}));
    put("image/image.dat", bmp(flat(64, 64, 0xFF020100)));
    loadImageAtlas("", {});
    ASSERT_TRUE(mainAtlas && mainAtlas->texture);
    // The texture is 64 x 64: the centre (32, 32) and the left edge, 32 away, are white with alpha
    // 0, and 16 away the ring is opaque white.
    const uint16_t* t = mainAtlas->texture->texels16();
    EXPECT_EQ(t[32 * 64 + 32], 0x0FFF);
    EXPECT_EQ(t[32 * 64 + 48], 0xFFFF);
    EXPECT_EQ(t[32 * 64 + 0], 0x0FFF);
}

TEST_F(ImageAtlasTest, BloomSpreadsTheVisiblePixelsIntoTheTransparentOnes) {
    // Only the top-left pixel of a 3 x 3 rectangle shows; two passes.
    plat::Bitmap picture = flat(5, 5, 0xFF999999);
    const Rect r{1, 1, 4, 4};
    plat::fillRect(picture, r, 0);
    picture.setPixel(1, 1, 0xFF306090);
    // Each pass gives the transparent pixels next to shown ones the shown colour and an alpha
    // built from the neighbours, as the cases below spell out.
    spreadBloom(picture, r);
    const struct {
        int32_t x, y;
        uint32_t expected;
    } cases[] = {
        {1, 1, 0xFF306090},
        {2, 1, (255u / 5) << 24 | 0x306090}, // 3 outside, 1 visible: 255 / 5
        {1, 2, (255u / 5) << 24 | 0x306090},
        {2, 2, (255u / 2) << 24 | 0x306090}, // 1 visible, none outside: 255 / 2
        // Second pass: two visible neighbours and five outside.
        {3, 1, ((51u + 127) / 8) << 24 | 0x306090},
        {3, 3, (127u / 7) << 24 | 0x306090},
        {0, 0, 0xFF999999}, // outside the rectangle: untouched
    };
    for (const auto& c : cases)
        EXPECT_EQ(picture.pixel(c.x, c.y), c.expected) << c.x << "," << c.y;
}

TEST_F(ImageAtlasTest, BloomListNamesPrefixesOfAtMostTwoMoreBytes) {
    const struct {
        std::string entry;
        std::vector<std::string> list;
        bool wanted;
    } cases[] = {
        {"fire", {"fire"}, true},
        {"fire1", {"fire"}, true},
        {"fire12", {"fire"}, true},
        {"fire123", {"fire"}, false},
        {"firestorm", {"fire"}, false},
        {"fir", {"fire"}, false},
        {"ab", {""}, true},
        {"abc", {""}, false},
        {"ice1", {"fire", "ice"}, true},
        {"x", {}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bloomWanted(c.entry, c.list), c.wanted) << c.entry;
}

TEST_F(ImageAtlasTest, BloomAtlasSpreadsOnlyTheListedEntries) {
    // The table key 0x0C0B0A writes blue 0x0C, green 0x0B, red 0x0A, which is this colour, so the
    // whole picture starts transparent.
    plat::Bitmap picture = flat(12, 3, 0xFF0A0B0C); // the bloom key (red 0A, blue 0C): transparent
    picture.setPixel(1, 1, 0xFFFFFFFF);
    picture.setPixel(5, 1, 0xFFFFFFFF);
    put("image/imagedata2.dat", table(0x0C0B0A, {{"fire", {0, 0, 3, 3}},
                                                 {"fire123", {4, 0, 7, 3}},
                                                 {"huge", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}}}));
    put("image/image2.dat", bmp(picture));
    loadImageAtlas("2", {"fire"});
    ASSERT_TRUE(bloomAtlas && bloomAtlas->texture);
    const uint16_t* t = bloomAtlas->texture->texels16();
    // The 12-wide picture gets a 16-wide texture; 255 / 7 = 36, whose top nibble is 2.
    EXPECT_EQ(t[0] >> 12, (255u / 7) >> 4); // a corner of "fire": glows
    EXPECT_EQ(t[4], 0u);                    // a corner of "fire123": the key made transparent
    // Row 1, column 5 is the white pixel set above: 16 + 5.
    EXPECT_EQ(t[16 + 5], 0xFFFF);
}

} // namespace
