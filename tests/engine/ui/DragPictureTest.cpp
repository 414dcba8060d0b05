// Drag pictures cut from a small atlas of the test's own: one named picture, and a troop's row of
// chips in 32-pixel columns.
#include "engine/ui/DragPicture.h"

#include "engine/ImageAtlas.h"
#include "engine/ImageFixture.h"
#include "engine/ui/FrontView.h"
#include "gamedata/GameDataTestUtil.h"
#include "gamedata/UnitData.h"

#include <gtest/gtest.h>

namespace {

using imagetest::bmp;
using imagetest::flat;

constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;

class DragPictureTest : public imagetest::ImageFixture {
  protected:
    void SetUp() override {
        ImageFixture::SetUp();
        // "narrow" 16 x 32 red at the left, "wide" 64 x 32 green beside it.
        plat::Bitmap atlas = flat(80, 32, kGreen);
        for (int32_t y = 0; y < 32; ++y)
            for (int32_t x = 0; x < 16; ++x)
                atlas.setPixel(x, y, kRed);
        put("image/image.dat", bmp(atlas));
        std::string table(12, '\0');
        table[8] = 0x01; // the key's blue, green, red
        entry(table, "narrow", {0, 0, 16, 32});
        entry(table, "wide", {16, 0, 80, 32});
        put("image/imagedata.dat", table);
        loadImageAtlas("", {});
    }
    void TearDown() override {
        view.texture.reset();
        ImageFixture::TearDown();
    }
    static void entry(std::string& table, const std::string& name, std::initializer_list<int32_t> rect) {
        table += name + '\0';
        for (int32_t v : rect)
            table += std::string(reinterpret_cast<const char*>(&v), 4);
    }
    // The texel as drawn: the key's texels are clear.
    uint32_t shown(int32_t x, int32_t y) const { return view.texture->texture->shownTexel(x, y); }

    FrontView view;
};

TEST_F(DragPictureTest, NamedPictureFollowsThePoint) {
    makeDragImage(view, 100, 50, "wide");
    ASSERT_TRUE(view.texture && view.texture->texture);
    EXPECT_EQ(view.rect.left, 100);
    EXPECT_EQ(view.rect.top, 50);
    EXPECT_EQ(view.rect.right, 164);
    EXPECT_EQ(view.rect.bottom, 82);
    EXPECT_EQ(shown(0, 0), kGreen);
    // An unknown name leaves the view bare and where it was.
    makeDragImage(view, 7, 7, "missing");
    EXPECT_FALSE(view.texture);
    EXPECT_EQ(view.rect.left, 100);
}

const char* const kTroop = R"(
class narrowclass
{
	image = narrow
}
class wideclass
{
	image = wide
}
unit lead
{
	class = narrowclass
}
unit big
{
	class = wideclass
}
)";

TEST_F(DragPictureTest, TroopRowCentresEachChipInItsColumn) {
    auto w = gdtest::load(kTroop);
    GameData& g = *w->data;
    UnitData* lead = g.createPerson("lead", false, false);
    ASSERT_TRUE(lead && g.createPerson("big", false, false));
    lead->troopMembers = {"big", "nobody", "lead"};
    makeUnitRowDragImage(view, 5, 6, *lead, g);
    ASSERT_TRUE(view.texture && view.texture->texture);
    EXPECT_EQ(view.rect.right, 5 + 256);
    EXPECT_EQ(view.rect.bottom, 6 + 32);
    struct Case {
        int32_t x;
        uint32_t texel;
    };
    const Case cases[] = {
        {7, 0},       {8, kRed},    {23, kRed},  {24, 0}, // the leader, centred
        {32, kGreen}, {63, kGreen},                       // a wide chip's middle fills its column
        {64, 0},      {95, 0},                            // a member who is no one
        {103, 0},     {104, kRed},  {119, kRed}, {120, 0}, {255, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shown(c.x, 16), c.texel) << c.x;
}

} // namespace
