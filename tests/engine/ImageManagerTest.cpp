/*
 * Tests of the image readers and caches. They cover the tagged file form, where a four-byte tag is
 * followed by the picture with its first hundred bytes moved to the end, and the clearing of
 * alpha-zero pixels. They also cover the caches of faces, flags, composed icons and atlas
 * sub-pictures, the centred face blit with its colour key, the window skin styles, and skill
 * pictures looked up in the loaded atlas. Files go into the fixture's scenario folder.
 */
#include "engine/ImageManager.h"

#include "ImageFixture.h"
#include "flow/GameManager.h"
#include "engine/ImageAtlas.h"
#include "gamedata/ImageSource.h"
#include "gamedata/SkillData.h"
#include "scriptlang/ScriptParser.h"

#include <gtest/gtest.h>

namespace {

using imagetest::bmp;
using imagetest::flat;
using imagetest::png;

std::vector<uint8_t> toBytes(const std::string& s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

// Copies width × height pixels in stored order, so two bitmaps compare pixel by pixel.
std::vector<uint32_t> managerPixels(const plat::Bitmap& b) {
    return std::vector<uint32_t>(b.data(), b.data() + static_cast<size_t>(b.width()) * b.height());
}

class ImageManagerTest : public imagetest::ImageFixture {};

TEST_F(ImageManagerTest, TaggedFileHoldsThePictureWithItsFirstHundredBytesMovedToTheEnd) {
    // A 6 x 4 32-bit BMP is 150 bytes.
    plat::Bitmap b(6, 4);
    for (int32_t i = 0; i < 24; ++i)
        b.setPixel(i % 6, i / 6, 0x10000000u * uint32_t(1 + i % 15) + uint32_t(i) * 0x030507);
    const auto plain = toBytes(bmp(b));
    ASSERT_EQ(plain.size(), 150u);
    // Tag, then bytes 100 to 149, then bytes 0 to 99: 4 + 50 + 100 = 154.
    std::vector<uint8_t> tagged = {'m', 'y', 'c', 'g'};
    tagged.insert(tagged.end(), plain.begin() + 100, plain.end());
    tagged.insert(tagged.end(), plain.begin(), plain.begin() + 100);
    ASSERT_EQ(tagged.size(), 154u);
    EXPECT_TRUE(hasImageFileTag(tagged.data(), tagged.size()));
    EXPECT_FALSE(hasImageFileTag(plain.data(), plain.size()));

    std::vector<uint8_t> untagged = tagged;
    ASSERT_TRUE(untagImageFile(untagged));
    EXPECT_EQ(untagged, plain);
    MemoryDC fromTagged, fromPlain;
    ASSERT_TRUE(readImageData(tagged, fromTagged));
    ASSERT_TRUE(readImageData(plain, fromPlain));
    EXPECT_EQ(managerPixels(fromTagged.bitmap), managerPixels(fromPlain.bitmap));
    EXPECT_EQ(fromTagged.width(), 6);
}

TEST_F(ImageManagerTest, TaggedFileShorterThanTheMovedBytesIsInvalid) {
    // A tagged file needs at least 4 + 100 bytes, so 4, 50 and 103 are refused.
    for (size_t size : {4u, 50u, 103u}) {
        std::vector<uint8_t> file(size, 0);
        std::copy_n("mycg", 4, file.begin());
        EXPECT_FALSE(untagImageFile(file)) << size;
        MemoryDC picture;
        createMemoryDC(picture, 2, 2);
        EXPECT_FALSE(readImageData(file, picture));
        // The failed read also empties the 2 x 2 bitmap created before it.
        EXPECT_TRUE(picture.bitmap.empty());
    }
    // At exactly 104 bytes all of it is the moved hundred, and untagging leaves just those.
    std::vector<uint8_t> shortest(104, 7);
    std::copy_n("mycg", 4, shortest.begin());
    ASSERT_TRUE(untagImageFile(shortest));
    EXPECT_EQ(shortest, std::vector<uint8_t>(100, 7));
}

TEST_F(ImageManagerTest, PixelsOfAlphaZeroBecomeZero) {
    plat::Bitmap b = flat(2, 1, 0x00123456);
    b.setPixel(1, 0, 0x01123456);
    put("picture/p.png", png(b));
    MemoryDC picture;
    ASSERT_TRUE(readImageFile(dir_.path() + "/a_default/picture/p.png", picture));
    // Alpha 0 makes the whole pixel 0, while alpha 1 keeps its colour.
    EXPECT_EQ(managerPixels(picture.bitmap), (std::vector<uint32_t>{0, 0x01123456}));
    EXPECT_FALSE(readImageFile(dir_.path() + "/a_default/picture/none.png", picture));
    put("picture/bad.png", "not a picture at all");
    EXPECT_FALSE(readImageFile(dir_.path() + "/a_default/picture/bad.png", picture));
}

TEST_F(ImageManagerTest, FacesAreCachedUnderTheirNameUpToTheFirstDot) {
    put("face/knight.png", png(flat(4, 4, 0xFFFF0000)));
    put("face/knight.bmp", bmp(flat(4, 4, 0xFF0000FF)));
    const plat::Bitmap* first = getFaceBitmap("knight.png");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->pixel(0, 0), 0xFFFF0000u);
    // The key is "knight" for all three calls, so the PNG read first answers each time.
    EXPECT_EQ(getFaceBitmap("knight.bmp"), first);
    EXPECT_EQ(getFaceBitmap("knight"), first);
}

TEST_F(ImageManagerTest, AFailedFaceReadIsTriedAgain) {
    // The failure is not cached, so the file written afterwards is found.
    EXPECT_FALSE(getFaceBitmap("late.png"));
    put("face/late.png", png(flat(3, 3, 0xFF00FF00)));
    const plat::Bitmap* face = getFaceBitmap("late.png");
    ASSERT_TRUE(face);
    EXPECT_EQ(face->width(), 3);
}

TEST_F(ImageManagerTest, FlagsAreTwoHalvesOverTheAtlasKeyWithBlackTransparent) {
    plat::Bitmap flag = flat(64, 32, 0xFF204080);
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 32; x < 64; ++x)
            flag.setPixel(x, y, 0xFF804020);
    flag.setPixel(3, 4, 0xFF000000); // black: transparent
    flag.setPixel(40, 5, 0xFF000000);
    put("flag/red.bmp", bmp(flag));
    // Black pixels become this key with alpha 0: red 1 gives 0x00010000.
    atlasColourKey = makeColorRef(1, 0, 0);
    const auto* pair = getFlagBitmaps("red");
    ASSERT_TRUE(pair);
    const plat::Bitmap& left = *pair->first;
    const plat::Bitmap& right = *pair->second;
    ASSERT_EQ(left.width(), 32);
    ASSERT_EQ(right.height(), 32);
    EXPECT_EQ(left.pixel(0, 0), 0xFF204080u);
    EXPECT_EQ(left.pixel(3, 4), 0x00010000u);
    EXPECT_EQ(right.pixel(0, 0), 0xFF804020u);
    // The right half starts at x = 32, so (8, 5) is the flag's (40, 5).
    EXPECT_EQ(right.pixel(8, 5), 0x00010000u);
    // Cached: a second call answers the same bitmaps even when the file is gone.
    put("flag/red.bmp", "");
    const auto* again = getFlagBitmaps("red");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->first, &left);
    EXPECT_FALSE(getFlagBitmaps("blue"));
}

TEST_F(ImageManagerTest, IconLayersComposeWithTheFirstOnTop) {
    plat::Bitmap bottom = flat(24, 24, 0xFF0000FF);
    plat::Bitmap top = flat(24, 24, 0xFF000000);
    top.setPixel(5, 5, 0xFFFF0000);
    put("icon/bottom.png", png(bottom));
    put("icon/top.png", png(top));
    // With no layers and nothing cached, there is nothing to answer.
    EXPECT_FALSE(composeIconBitmap("sword", nullptr, {}));
    const std::vector<std::string> layers = {"top.png", "", "missing.png", "bottom.png"};
    // The empty and missing names are skipped; alpha 0 copies the layer as it is.
    const plat::Bitmap* icon = composeIconBitmap("sword", &layers, {0, 0, 0, 0});
    ASSERT_TRUE(icon);
    ASSERT_EQ(icon->width(), 24);
    EXPECT_EQ(icon->pixel(5, 5), 0xFFFF0000u);
    EXPECT_EQ(icon->pixel(6, 6), 0xFF0000FFu); // black of the top layer is transparent
    // A second call needs no layers: the cached icon is answered.
    EXPECT_EQ(composeIconBitmap("sword", nullptr, {}), icon);

    // A constant alpha blends the layer over what lies below.
    const std::vector<std::string> blended = {"top.png", "bottom.png"};
    const plat::Bitmap* half = composeIconBitmap("half", &blended, {128, 0});
    ASSERT_TRUE(half);
    const uint32_t p = half->pixel(5, 5);
    // Red 255 at alpha 128 over blue gives about 128 red and 127 blue.
    EXPECT_NEAR(int((p >> 16) & 0xFF), 128, 2);
    EXPECT_NEAR(int(p & 0xFF), 127, 2);
}

TEST_F(ImageManagerTest, FaceIsCentredAndClippedWithTheContextColourKey) {
    plat::Bitmap face = flat(4, 2, 0x00FF00FF);
    face.setPixel(1, 0, 0x00112233);
    MemoryDC dst;
    const struct {
        Rect rect;
        bool noClip;
        std::vector<int32_t> key;
        Rect drawn;
        int32_t magentaDrawn;
    } cases[] = {
        {Rect{10, 10, 20, 16}, false, {255, 0, 255}, Rect{13, 12, 17, 14}, 0},
        {Rect{10, 10, 20, 16}, false, {255, 0}, Rect{13, 12, 17, 14}, 7},
        {Rect{10, 10, 20, 16}, false, {511, 256, -1}, Rect{13, 12, 17, 14}, 0},
        {Rect{10, 10, 12, 11}, false, {}, Rect{10, 10, 12, 12}, 3}, // only a too-wide face is cut
        {Rect{10, 10, 12, 11}, true, {}, Rect{9, 10, 13, 12}, 7},
    };
    for (const auto& c : cases) {
        createMemoryDC(dst, 30, 30);
        const Rect drawn = blitFaceCentred(face, c.key, dst, c.noClip, c.rect);
        EXPECT_EQ(drawn.left, c.drawn.left);
        EXPECT_EQ(drawn.top, c.drawn.top);
        EXPECT_EQ(drawn.right, c.drawn.right);
        EXPECT_EQ(drawn.bottom, c.drawn.bottom);
        int32_t magenta = 0;
        for (int32_t y = 0; y < 30; ++y)
            for (int32_t x = 0; x < 30; ++x)
                magenta += dst.bitmap.pixel(x, y) == 0x00FF00FF;
        EXPECT_EQ(magenta, c.magentaDrawn);
    }
}

TEST_F(ImageManagerTest, AtlasBitmapExpandsFourBitTexels) {
    plat::Bitmap atlas = flat(8, 8, 0x80808080);
    atlas.setPixel(1, 0, 0x0F00FF00); // alpha nibble 0
    atlas.setPixel(2, 0, 0xFF102030);
    put("image/image.dat", bmp(atlas));
    std::string table(12, '\0');
    // The key is blue 5, green 6, red 7; the table has no terminator and ends at the file end.
    table[8] = 0x05; // blue
    table[9] = 0x06;
    table[10] = 0x07; // red
    table += std::string("pic") + '\0';
    for (int32_t v : {0, 0, 4, 2})
        table += std::string(reinterpret_cast<const char*>(&v), 4);
    put("image/imagedata.dat", table);
    loadImageAtlas("", {});
    const plat::Bitmap* pic = getAtlasBitmap("pic");
    ASSERT_TRUE(pic);
    ASSERT_EQ(pic->width(), 4);
    ASSERT_EQ(pic->height(), 2);
    // Each channel keeps its top nibble followed by F: 0x80 becomes 0x8F.
    EXPECT_EQ(pic->pixel(0, 0), 0x8F8F8F8Fu);
    // An alpha nibble of 0 turns the texel into the key with alpha 0.
    EXPECT_EQ(pic->pixel(1, 0), 0x00070605u);
    EXPECT_EQ(pic->pixel(2, 0), 0xFF1F2F3Fu);
    EXPECT_EQ(getAtlasBitmap("pic"), pic);
    EXPECT_FALSE(getAtlasBitmap("other"));
}

TEST_F(ImageManagerTest, SystemImagesGiveSkinStyles) {
    // Style 1 is a 192 x 128 skin with an alpha-0 pixel at (160, 32); style 2 a 128 x 128 skin
    // with one at (96, 32); the others stay style 0.
    plat::Bitmap style1 = flat(192, 128, 0xFF808080);
    style1.setPixel(160, 32, 0x00808080);
    plat::Bitmap style2 = flat(128, 128, 0xFF808080);
    style2.setPixel(96, 32, 0x00FFFFFF);
    plat::Bitmap other = flat(128, 64, 0xFF808080);
    other.setPixel(96, 32, 0);
    plat::Bitmap untouched = flat(192, 128, 0xFF808080);
    put("image/wnd0.png", png(style1));
    put("image/wnd1.png", png(style2));
    put("image/wnd2.png", png(other));
    put("image/wnd3.png", png(untouched));
    put("image/nextmsg.png", png(flat(5, 5, 0xFF0000FF)));
    // alltp comes from the a_system folder beside the scenario folder.
    dir_.write("a_system/alltp.png", png(flat(7, 7, 0xFF00FF00)));
    plat::forgetDirectoryCache();
    loadSystemImages();
    // The skins are read when first asked for.
    EXPECT_TRUE(windowSkins[0].bitmap.empty());
    EXPECT_EQ(windowSkinStyles[0], 0);
    for (int32_t i = 0; i < 5; ++i)
        windowSkin(i);
    EXPECT_EQ(windowSkinStyles[0], 1);
    EXPECT_EQ(windowSkinStyles[1], 2);
    EXPECT_EQ(windowSkinStyles[2], 0);
    EXPECT_EQ(windowSkinStyles[3], 0);
    EXPECT_TRUE(windowSkins[4].bitmap.empty());
    // Style 1 paints the marker from (144, 16) to (175, 47), and column 176 keeps its colour.
    EXPECT_EQ(windowSkins[0].bitmap.pixel(144, 16), kSkinMarker);
    EXPECT_EQ(windowSkins[0].bitmap.pixel(175, 47), kSkinMarker);
    EXPECT_EQ(windowSkins[0].bitmap.pixel(176, 47), 0xFF808080u);
    EXPECT_EQ(windowSkins[1].bitmap.pixel(80, 16), kSkinMarker);
    EXPECT_EQ(windowSkins[2].bitmap.pixel(96, 32), kSkinMarker);
    EXPECT_EQ(windowSkins[2].bitmap.pixel(80, 16), 0xFF808080u);
    // The message and alltp pictures are read by loadSystemImages itself.
    EXPECT_EQ(nextmsgPicture.width(), 5);
    EXPECT_EQ(alltpPicture.width(), 7);
    releaseImages();
    EXPECT_TRUE(windowSkins[0].bitmap.empty());
    EXPECT_TRUE(alltpPicture.bitmap.empty());
}

// A table of 4 x 4 pictures side by side from the left, with the key of the bundled atlas.
std::string managerAtlasTable(const std::vector<std::string>& names) {
    std::string t(12, '\0');
    // Bytes 8 and 10 set blue and red to 255 with green 0; each picture sits at x = 4 × its index,
    // and there is no terminator.
    t[8] = t[10] = static_cast<char>(0xFF);
    for (size_t i = 0; i < names.size(); ++i) {
        t += names[i] + '\0';
        const int32_t x = 4 * static_cast<int32_t>(i);
        for (int32_t v : {x, 0, x + 4, 4})
            t += std::string(reinterpret_cast<const char*>(&v), 4);
    }
    return t;
}

TEST_F(ImageManagerTest, AManagersSkillsTakeTheirPicturesFromTheLoadedAtlas) {
    put("image/imagedata.dat", managerAtlasTable({"swirl0", "swirl1", "bolt"}));
    put("image/image.dat", bmp(flat(16, 4, 0xFF808080)));
    loadImageAtlas("", {});
    GameManager manager;
    static const ScriptFile file{"skills.dat", "skills.dat"};
    // nullptr means the script parsed without an error.
    ASSERT_EQ(manager.gameData.scripts.parser().parseScriptText(
                  "skill sk_swirl\n{\n\timage = swirl\n\tanime = 2\n}\nskill sk_bolt\n{\n\timage = bolt\n}\n", file),
              nullptr);
    // Without them a summon's flash, a heal and every missile would fly with no picture.
    const SkillData* swirl = manager.gameData.getSkill("sk_swirl");
    const SkillData* bolt = manager.gameData.getSkill("sk_bolt");
    // With anime = 2 the skill takes swirl0 and swirl1; without it, the image name is used
    // unchanged.
    const std::pair<const ImageUV*, const char*> cases[] = {
        {&swirl->images[0], "swirl0"}, {&swirl->images[1], "swirl1"}, {&bolt->images[0], "bolt"}};
    for (const auto& [uv, name] : cases) {
        EXPECT_FALSE(uv->isEmpty()) << name;
        EXPECT_FLOAT_EQ(uv->left, getImageUV(name).left) << name;
        EXPECT_FLOAT_EQ(uv->right, getImageUV(name).right) << name;
    }
    // bolt has one picture, so its second slot stays empty.
    EXPECT_TRUE(bolt->images[1].isEmpty());
}

TEST_F(ImageManagerTest, TheRecordsComposedIconIsKeptAsAPictureUnderItsKey) {
    plat::Bitmap top = flat(24, 24, 0xFF000000);
    top.setPixel(3, 4, 0xFFFF0000);
    put("icon/top.png", png(top));
    put("icon/bottom.png", png(flat(24, 24, 0xFF0000FF)));
    ImageSource& source = atlasImageSource();
    // The key "@ld@sk_a" is used as it is; with no layers and nothing cached, the answer is null.
    EXPECT_FALSE(source.composeIconBitmap("@ld@sk_a", nullptr, nullptr));
    const std::vector<std::string> layers = {"top.png", "bottom.png"};
    const std::vector<int32_t> alphas = {0, 0};
    const MemoryDC* icon = source.composeIconBitmap("@ld@sk_a", &layers, &alphas);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->width(), 24);
    EXPECT_EQ(icon->bitmap.pixel(3, 4), 0xFFFF0000u);
    EXPECT_EQ(icon->bitmap.pixel(5, 5), 0xFF0000FFu);
    // Asked again without layers, the cached picture is answered.
    EXPECT_EQ(source.composeIconBitmap("@ld@sk_a", nullptr, nullptr), icon);
    // Without alphas every layer is copied with its black left out.
    const MemoryDC* plain = source.composeIconBitmap("sk_b", &layers, nullptr);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->bitmap.pixel(5, 5), 0xFF0000FFu);
}

} // namespace
