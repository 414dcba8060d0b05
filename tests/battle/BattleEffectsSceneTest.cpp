// A number, a floating text, an event picture and a flash drawn by the game's view, headless in
// this process, over a small atlas of flat colours made here; then the same scene after the texts
// have risen for ten frames.
#include "battle/Block.h"
#include "battle/Enemy.h"
#include "battle/FlashObj.h"
#include "battle/FlyText.h"
#include "battle/NewGameModel.h"
#include "battle/NumberText.h"
#include "battle/ObjectPool.h"
#include "battle/Unit.h"
#include "engine/GameTask.h"
#include "engine/GameView.h"
#include "engine/GameWindow.h"
#include "base/Globals.h"
#include "engine/ImageAtlas.h"
#include "engine/TextureHolder.h"
#include "engine/ui/S_Chara.h"
#include "gamedata/SkillData.h"
#include "platform/Gfx.h"
#include "platform/HeadlessScene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <utility>

namespace {

// The scene is 320 x 240, and the expected colours are read back as opaque ARGB with black as the
// empty background.
constexpr int32_t kFxSceneW = 320;
constexpr int32_t kFxSceneH = 240;
constexpr uint32_t kFxBlack = 0xFF000000;

// Four 16 x 16 squares: white, green, blue, red.
std::unique_ptr<TextureHolder> fxSceneAtlas() {
    MemoryDC dc;
    // A 64 x 16 bitmap in which x / 16 picks the colour, so each square covers 16 columns.
    createMemoryDC(dc, 64, 16);
    const uint32_t colours[4] = {0xFFFFFFFF, 0xFF00FF00, 0xFF0000FF, 0xFFFF0000};
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 64; ++x)
            dc.bitmap.setPixel(x, y, colours[x / 16]);
    return createTextureFromDC(Rect{0, 0, 64, 16}, dc, kNoneValue, true, true);
}

// A picture of the square, w x 16 from its left edge, entered as the atlas loader would.
void addFxScenePicture(const std::string& name, int32_t square, int32_t w) {
    // The rect starts at the square's left edge; square 2 with w 16 gives {32,0,48,16}.
    const Rect r{16 * square, 0, 16 * square + w, 16};
    imageRects[name] = r;
    ImageUV uv;
    // The UVs are inset by half a texel on every side so sampling stays inside the square; square
    // 1 with w 16 gives left 16.5/64 and right 31.5/64.
    uv.left = (r.left + 0.5f) / 64;
    uv.right = (r.right - 0.5f) / 64;
    uv.top = 0.5f / 16;
    uv.bottom = 15.5f / 16;
    uv.width = uv.right - uv.left;
    uv.height = uv.bottom - uv.top;
    imageUVs[name] = uv;
}

class BattleEffectsSceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The screen size globals are saved before they are overridden, and TearDown restores them
        // from the same pair.
        saved_ = {screenWidth, screenHeight};
        screenWidth = kFxSceneW;
        screenHeight = kFxSceneH;
        scene_.open(kFxSceneW, kFxSceneH);
        mainAtlas = fxSceneAtlas();
        bloomAtlas = fxSceneAtlas();
        // The glyph pictures the damage number needs are all 8-wide white cuts of square 0, so
        // they take the tint unchanged.
        for (const char* glyph : {"t_num_w+", "t_num_w-", "t_num_w0", "t_num_w7"})
            addFxScenePicture(glyph, 0, 8);
        addFxScenePicture("t_fx_scene", 1, 16);
        addFxScenePicture("fx_rock", 2, 16);
        // The pools are emptied and the block pool is rebuilt, so nothing from an earlier test is
        // drawn into this scene.
        ObjectPool::deleteAll();
        Block::deletePool();
        Block::createPool();
        window_.setUp(&task_, std::make_unique<NewGameModel>(101), std::make_unique<GameView>(kFxSceneW, kFxSceneH),
                      nullptr);
        // With no background, every pixel no effect covers stays black.
        window_.resetForStage(GameView::kNoBackground);
    }
    void TearDown() override {
        window_.clear();
        task_.resetForStage();
        ObjectPool::deleteAll();
        Block::deletePool();
        releaseImageAtlases();
        scene_.close();
        std::tie(screenWidth, screenHeight) = saved_;
        // The transforms go back to identity so later tests start from plain coordinates.
        for (auto t : {plat::TransformKind::World, plat::TransformKind::View, plat::TransformKind::Projection})
            plat::gfx::setTransform(t, plat::identityMatrix());
    }
    plat::Bitmap fxFrame() {
        // The screen is read back between drawing and ending the frame.
        window_.draw();
        plat::Bitmap b;
        EXPECT_TRUE(plat::gfx::readScreen(b));
        scene_.window().endFrame();
        return b;
    }

    scenetest::HeadlessScene scene_;
    GameTask task_;
    GameWindow window_;

  private:
    std::pair<int32_t, int32_t> saved_;
};

TEST_F(BattleEffectsSceneTest, EffectsAppearWhereTheyBelongAndTheTextsRise) {
    Enemy attacker(2);
    Unit unit;
    unit.owner = &window_;
    unit.side = &attacker;
    // The unit covers 40..72 by 40..88, and its damage number appears on row 48 at x 44 and 52.
    unit.left = 40;
    unit.top = 40;
    unit.right = 72;
    unit.bottom = 88;
    ASSERT_TRUE(NumberText::spawnDamage(-7, &unit));
    // The 16-wide text is centred on a 32-wide sprite at x 150, so it covers 158..174: pixel 165
    // is inside and 155 is outside.
    S_Chara over(&window_, 150, 40, 32, 16);
    ASSERT_TRUE(FlyText::spawnMessage(&over, "t_fx_scene", false, 0));
    // The rock's bottom edge lies on y 100, so row 92 is blue and row 101 is empty.
    Block* rock = Block::showChara(&window_, 250, 100, 16, 16, "fx_rock");
    window_.addChara(rock);
    SkillData burst;
    burst.w = 16;
    burst.h = 16;
    burst.time = 100;
    burst.images[0] = imageUVs["t_fx_scene"];
    burst.color = 0xFFFFFF;
    // The 16 x 16 flash uses the green picture with a white colour, so it shows pure green around
    // (100,150).
    ASSERT_TRUE(FlashObj::spawnNamed(&burst, &window_, 100, 150));
    // One update runs before the first frame, so the start image already holds every effect.
    task_.updateActors();

    const plat::Bitmap start = fxFrame();
    // The minus sign and the 7, tinted in the attacker's damage colour; nothing after them.
    EXPECT_EQ(start.pixel(44, 48), 0xFFFFC0C0u);
    EXPECT_EQ(start.pixel(52, 48), 0xFFFFC0C0u);
    EXPECT_EQ(start.pixel(60, 48), kFxBlack);
    EXPECT_EQ(start.pixel(165, 48), 0xFF00FF00u) << "the text, centred on its sprite";
    EXPECT_EQ(start.pixel(155, 48), kFxBlack);
    EXPECT_EQ(start.pixel(250, 92), 0xFF0000FFu) << "the picture stands on its point";
    EXPECT_EQ(start.pixel(250, 101), kFxBlack);
    EXPECT_EQ(start.pixel(100, 150), 0xFF00FF00u) << "the flash, centred on its point";

    // Ten more updates move both texts 20 pixels up, 2 per update, while the picture stays where
    // it was.
    for (int i = 0; i < 10; ++i)
        task_.updateActors();
    const plat::Bitmap risen = fxFrame();
    EXPECT_EQ(risen.pixel(44, 48), kFxBlack);
    EXPECT_EQ(risen.pixel(44, 28), 0xFFFFC0C0u) << "twenty pixels up";
    EXPECT_EQ(risen.pixel(165, 52), kFxBlack);
    // Twenty pixels up and faded by 30 of 255.
    const uint32_t text = risen.pixel(165, 28);
    // The read-back stays opaque with no red or blue; the fade shows as green blended toward the
    // black behind, about 255 - 30 = 225.
    EXPECT_EQ(text & 0xFFFF00FFu, 0xFF000000u) << std::hex << text;
    EXPECT_NEAR(double((text >> 8) & 0xFF), 225.0, 2.0) << std::hex << text;
    EXPECT_EQ(risen.pixel(250, 92), 0xFF0000FFu);
}

} // namespace
