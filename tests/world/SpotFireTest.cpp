// The war fire over a spot: sixteen frames of pictures from the second atlas, its sound, the
// flag hidden and back in an attack, the frame loop modal while it burns, and its wait while a
// dialog is busy.
#include "world/SpotTestFixture.h"

#include "flow/GameManager.h"
#include "flow/DialogWnd.h"
#include "platform/Sys.h"

namespace {

using spottest::SpotScene;

// A frame loop host that draws nothing and never quits.
class SpotFireHost : public FrameHost {
  public:
    uint32_t now() override { return 0; }
    void sleep(uint32_t) override {}
    bool takeMessage(bool&) override { return false; }
    bool windowActive() override { return true; }
    void clear() override {}
    void draw() override {}
    void present() override {}
};

// The fire plays its sounds through the game's manager, so its spots live in the manager's window.
class SpotFireScene : public SpotScene {
  protected:
    void SetUp() override {
        SpotScene::SetUp();
        gameManager.gameWindow.setUp(&gameManager.task, std::make_unique<GameModel>(101),
                                     std::make_unique<GameView>(screenWidth, screenHeight), nullptr);
        gameManager.gameWindow.resetForStage(0);
        gameManager.task.resetForStage();
        for (int i = 0; i < 8; ++i) {
            const float at = static_cast<float>(i);
            imageUVs["o_charge" + std::to_string(i)] = ImageUV{at, 0, at + 1, 1, 1, 1};
            imageUVs["o_flash" + std::to_string(i)] = ImageUV{10 + at, 0, 11 + at, 1, 1, 1};
        }
        plat::setFixedClock(true);
        // Past the repeat guard of any earlier play.
        plat::sleepMs(1000);
    }
    void TearDown() override {
        dialogWnd.queue.clear();
        fireSpots.clear();
        for (int i = 0; i < 8; ++i) {
            imageUVs.erase("o_charge" + std::to_string(i));
            imageUVs.erase("o_flash" + std::to_string(i));
        }
        plat::setFixedClock(false);
        gameManager.task.resetForStage();
        gameManager.gameWindow.setUp(&gameManager.task, nullptr, nullptr, nullptr);
        SpotScene::TearDown();
    }
    Spot& makeShown(const char* record) {
        fireSpots.push_back(
            std::make_unique<Spot>(&gameManager.gameWindow, 200, 200, "town", world->data->findSpot(record)));
        fireSpots.back()->showOnMap();
        return *fireSpots.back();
    }
    static bool burning() { return gameManager.task.modalSet().count("spot_fire") == 1; }
    static bool inGrid(const Chara& sprite) {
        GameModel::Cell* cell = gameManager.gameWindow.model()->cellAt(
            sprite.left + (sprite.width() >> 1), sprite.top + (sprite.height() >> 1), false);
        return cell && std::count(cell->begin(), cell->end(), &sprite) == 1;
    }
    // The left coordinate numbers the picture: o_charge n at n, o_flash n at 10 + n.
    static float pictureOf(const SpotFire& fire) {
        const ImageUV* uv = fire.getImage().uv;
        return uv ? uv->left : -1;
    }
    // The fire played the sound when its repeat guard now refuses it.
    static bool justPlayed(const char* name) { return !gameManager.soundAllowed(name, nullptr); }

    std::vector<std::unique_ptr<Spot>> fireSpots;
};

TEST_F(SpotFireScene, AnAttackHidesTheFlagBringsItBackAtFrame12AndEndsAtFrame16) {
    Spot& spot = makeShown("home");
    ASSERT_TRUE(inGrid(spot.flag));
    SpotFire& fire = spot.fire;
    fire.show(true);
    EXPECT_TRUE(fire.isShown());
    EXPECT_TRUE(burning());
    EXPECT_FALSE(inGrid(spot.flag));
    EXPECT_EQ(spot.flag.width(), 0);
    EXPECT_TRUE(inGrid(fire));
    EXPECT_EQ(fire.width(), 128);
    EXPECT_EQ(fire.left, 200 - 64);
    EXPECT_EQ(fire.top, 200 - 64);
    EXPECT_EQ(fire.drawPass(), 1);
    EXPECT_TRUE(fire.actsDuringSheet());
    EXPECT_EQ(pictureOf(fire), 0);

    const struct {
        int frame;
        float picture;
        bool flag, shown;
    } cases[] = {{1, 0, false, true}, {2, 1, false, true}, {11, 5, false, true},
                 {12, 6, true, true}, {15, 7, true, true}, {16, -1, true, false}};
    int done = 0;
    for (const auto& c : cases) {
        for (; done < c.frame; ++done)
            fire.act();
        if (c.frame == 1) {
            EXPECT_TRUE(justPlayed("charge"));
            EXPECT_FALSE(justPlayed("defense"));
        }
        EXPECT_EQ(fire.counter(), c.frame);
        EXPECT_EQ(pictureOf(fire), c.picture) << c.frame;
        EXPECT_EQ(inGrid(spot.flag), c.flag) << c.frame;
        EXPECT_EQ(fire.isShown(), c.shown) << c.frame;
        EXPECT_EQ(inGrid(fire), c.shown) << c.frame;
    }
    // The modal name leaves at the start of the next frame.
    SpotFireHost host;
    gameManager.task.runFrame(host);
    EXPECT_FALSE(burning());
    // More frames change nothing.
    fire.act();
    EXPECT_EQ(fire.counter(), 16);
}

TEST_F(SpotFireScene, ADefenceKeepsTheFlagAndPlaysItsOwnSound) {
    Spot& spot = makeShown("home");
    spot.fire.show(false);
    EXPECT_TRUE(inGrid(spot.flag));
    EXPECT_EQ(pictureOf(spot.fire), 10);
    spot.fire.act();
    EXPECT_TRUE(justPlayed("defense"));
    EXPECT_FALSE(justPlayed("charge"));
    for (int frame = 2; frame < 16; ++frame)
        spot.fire.act();
    EXPECT_EQ(pictureOf(spot.fire), 17);
    EXPECT_TRUE(spot.fire.isShown());
    spot.fire.act();
    EXPECT_FALSE(spot.fire.isShown());
    EXPECT_TRUE(inGrid(spot.flag));
}

TEST_F(SpotFireScene, AFireWaitsWithItsFirstPictureWhileADialogIsBusy) {
    Spot& spot = makeShown("home");
    spot.fire.show(true);
    dialogWnd.queue.resize(1);
    for (int frame = 0; frame < 5; ++frame)
        spot.fire.act();
    EXPECT_EQ(spot.fire.counter(), 0);
    EXPECT_EQ(pictureOf(spot.fire), 0);
    EXPECT_TRUE(burning());
    EXPECT_FALSE(justPlayed("charge")) << "no sound while waiting";
    plat::sleepMs(1000);
    dialogWnd.queue.clear();
    spot.fire.act();
    EXPECT_EQ(spot.fire.counter(), 1);
    EXPECT_TRUE(justPlayed("charge"));
}

TEST_F(SpotFireScene, AFireOverAHiddenSpotLeavesItsFlagAlone) {
    Spot& spot = makeShown("home");
    spot.removeFromMap();
    spot.fire.show(true);
    EXPECT_EQ(spot.flag.width(), 32);
    EXPECT_TRUE(inGrid(spot.fire));
    for (int frame = 0; frame < 16; ++frame)
        spot.fire.act();
    EXPECT_FALSE(inGrid(spot.flag)) << "the flag of a hidden spot stays off the map";
    EXPECT_FALSE(spot.fire.isShown());
}

} // namespace
