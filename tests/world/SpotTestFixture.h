#pragma once
// A small world of two powers, a scenario folder for its flag, and a game window with its frame
// loop that the spot objects go on screen in.
#include "engine/GameModel.h"
#include "engine/GameTask.h"
#include "engine/GameView.h"
#include "engine/GameWindow.h"
#include "base/Globals.h"
#include "engine/ImageAtlas.h"
#include "engine/ImageFixture.h"
#include "gamedata/GameDataTestUtil.h"
#include "gamedata/PowerData.h"
#include "gamedata/SpotData.h"
#include "world/Spot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace spottest {

// The flag's halves, each of one colour.
constexpr uint32_t kFlagLeft = 0xFF204080;
constexpr uint32_t kFlagRight = 0xFF804020;

inline const char* const kWorld = R"(
power red
{
	member = home, big, wide, tall
	flag = red
}
power plain
{
	member = wild
}
spot home
{
	name = 王都
}
spot big
{
	big = 64
}
spot wide
{
	big = 64
	w = 80
}
spot tall
{
	h = 48
}
spot wild
{
	name = 荒野
}
spot long
{
	name = WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW
}
)";

class SpotScene : public imagetest::ImageFixture {
  public:
    void SetUp() override {
        ImageFixture::SetUp();
        savedKey_ = atlasColourKey;
        atlasColourKey = makeColorRef(1, 0, 0);
        plat::Bitmap flag = imagetest::flat(64, 32, kFlagLeft);
        for (int32_t y = 0; y < 32; ++y)
            for (int32_t x = 32; x < 64; ++x)
                flag.setPixel(x, y, kFlagRight);
        put("flag/red.bmp", imagetest::bmp(flag));
        world = gdtest::load(kWorld);
        gdtest::buildRecords(*world->data, {"home", "big", "wide", "tall", "wild", "long"}, {"red", "plain"});
        window.setUp(&task, std::make_unique<GameModel>(101),
                     std::make_unique<GameView>(screenWidth, screenHeight), nullptr);
        window.resetForStage(0);
        imageUVs["town"] = ImageUV{0.25f, 0.5f, 0.75f, 1.0f, 0.5f, 0.5f};
    }
    void TearDown() override {
        spots.clear();
        imageUVs.erase("town");
        task.deleteStageObjects();
        task.resetForStage();
        atlasColourKey = savedKey_;
        ImageFixture::TearDown();
    }

    Spot& make(const char* record, int32_t x = 200, int32_t y = 200) {
        SpotData* data = record ? world->data->findSpot(record) : nullptr;
        spots.push_back(std::make_unique<Spot>(&window, x, y, "town", data));
        return *spots.back();
    }
    // How often the sprite is on screen: filed in the grid at its centre, listed by the view when
    // it draws there, and in the frame loop when it acts; the three must agree.
    int onScreen(const Chara& sprite) const {
        const int32_t cx = sprite.left + (sprite.width() >> 1), cy = sprite.top + (sprite.height() >> 1);
        GameModel::Cell* cell = window.model()->cellAt(cx, cy, false);
        const auto filed = cell ? std::count(cell->begin(), cell->end(), &sprite) : 0;
        if (sprite.drawnByView()) {
            const auto& back = window.view()->backOverlays();
            const auto& front = window.view()->frontOverlays();
            const auto listed = std::count(back.begin(), back.end(), &sprite) +
                                std::count(front.begin(), front.end(), &sprite);
            EXPECT_EQ(listed, filed);
        }
        if (sprite.needsAct()) {
            const auto& active = task.activeList();
            const auto& pending = task.pendingList();
            const auto acting = std::count(active.begin(), active.end(), &sprite) +
                                std::count(pending.begin(), pending.end(), &sprite);
            EXPECT_EQ(acting, filed);
        }
        return static_cast<int>(filed);
    }
    // A stage end as the frame loop leaves it: actors, view lists and grid emptied.
    void endStage() {
        task.resetForStage();
        window.clear();
        window.resetForStage(0);
    }
    PowerData& power(const char* id) { return *world->data->findPower(id); }

    GameTask task;
    GameWindow window;
    std::unique_ptr<gdtest::World> world;
    std::vector<std::unique_ptr<Spot>> spots;

  private:
    ColorRef savedKey_ = 0;
};

} // namespace spottest
