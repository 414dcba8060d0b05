// The owner's flag over a spot: its place, its two halves waving every 16 frames, and the faded
// still flag on the player's empty spots during the player's phase.
#include "world/SpotTestFixture.h"

#include <functional>

namespace {

using spottest::SpotScene;

// The fixture adds helpers to SpotScene for setting up the player's phase and for telling which
// half of the flag picture is drawn.
class SpotFlagScene : public SpotScene {
  public:
    // The player leads red, and it is red's phase.
    void playersPhase() {
        // The cases below treat phase 3 as red's phase, phase 2 as another power's phase and phase
        // 1 as the persons phase, with the power order plain, red.
        world->data->playerPower = &power("red");
        world->ctrl.powerOrder = {"plain", "red"};
        world->ctrl.phase = 3;
    }
    // Reads the texel at (0,0) of the shown picture. A null holder or a null texture gives 0.
    static uint32_t flagTexel(const TextureHolder* holder) {
        return holder && holder->texture ? holder->texture->shownTexel(0, 0) : 0;
    }
    // The first half is recognised by its corner texel matching kFlagLeft.
    static bool showsFirstHalf(const SpotFlag& flag) {
        const CharaImage image = flag.getImage();
        return image.texture && flagTexel(image.texture) == spottest::kFlagLeft;
    }
};

TEST_F(SpotFlagScene, TheFlagStandsAboveTheSpotInTheOwnersColours) {
    Spot& spot = make("big", 300, 200); // 64 x 64: top 168
    spot.showOnMap();
    const SpotFlag& flag = spot.flag;
    // The 32 x 32 flag starts 8 left of the spot's centre x of 300, at 292. Its top of 150 is 18
    // above the spot's top of 168.
    EXPECT_EQ(flag.left, 292);
    EXPECT_EQ(flag.top, 150);
    EXPECT_EQ(flag.width(), 32);
    EXPECT_EQ(flag.height(), 32);
    EXPECT_EQ(flag.alpha(), 255);
    // The flag sorts at depth 2 and keeps acting while the game is paused or a sheet is open.
    EXPECT_EQ(flag.depthKey(), 2);
    EXPECT_TRUE(flag.actsWhilePaused());
    EXPECT_TRUE(flag.actsDuringSheet());
    EXPECT_EQ(onScreen(flag), 1);
    const TextureHolder* holder = flag.getImage().texture;
    ASSERT_TRUE(holder);
    // The texel checks need a loaded texture, so the test is skipped without one.
    if (!holder->texture)
        GTEST_SKIP() << "no textures";
    // Counter 0: the second half.
    EXPECT_EQ(flagTexel(holder), spottest::kFlagRight);
    // The atlas key around the picture is left out.
    spot.flag.update();
    // Updating a flag that is already shown does not list it a second time.
    EXPECT_EQ(onScreen(spot.flag), 1);
}

// No player phase is set here, so the flag waves at full alpha.
TEST_F(SpotFlagScene, TheFlagWavesBetweenItsHalvesEvery16Frames) {
    Spot& spot = make("home");
    spot.showOnMap();
    if (!spot.flag.getImage().texture || !spot.flag.getImage().texture->texture)
        GTEST_SKIP() << "no textures";
    const struct {
        int frames;
        bool firstHalf;
    } cases[] = {{1, false}, {15, false}, {16, true}, {31, true}, {32, false}, {47, false}, {48, true}};
    int done = 0;
    for (const auto& c : cases) {
        for (; done < c.frames; ++done)
            spot.flag.act();
        // The counter wraps at 32. Frames 0 to 15 draw the second half and 16 to 31 the first, so
        // 47 gives counter 15 on the second half and 48 gives counter 16 on the first.
        EXPECT_EQ(spot.flag.counter(), c.frames % 32) << c.frames;
        EXPECT_EQ(showsFirstHalf(spot.flag), c.firstHalf) << c.frames;
        EXPECT_EQ(spot.flag.alpha(), 255) << c.frames;
    }
}

// Every case starts from the player's empty spot in the player's phase, which is faded to 160, and
// then changes one condition. Any single change brings the alpha back to 255.
TEST_F(SpotFlagScene, OnlyThePlayersEmptySpotInItsOwnPhaseIsFadedAndStill) {
    const struct {
        const char* what;
        std::function<void(SpotFlagScene&)> change;
        int32_t alpha;
    } cases[] = {
        {"the player's empty spot in the player's phase", [](SpotFlagScene&) {}, 160},
        {"a person stationed",
         [](SpotFlagScene& s) { s.world->data->findSpot("home")->members.insert("guard"); }, 255},
        {"a dialog or sheet running", [](SpotFlagScene& s) { s.task.beginModal("dialog"); }, 255},
        {"another power's phase", [](SpotFlagScene& s) { s.world->ctrl.phase = 2; }, 255},
        {"the persons phase", [](SpotFlagScene& s) { s.world->ctrl.phase = 1; }, 255},
        {"no player power", [](SpotFlagScene& s) { s.world->data->playerPower = nullptr; }, 255},
        {"another power's spot", [](SpotFlagScene& s) { s.world->data->playerPower = &s.power("plain"); },
         255},
    };
    for (const auto& c : cases) {
        Spot& spot = make("home");
        spot.showOnMap();
        playersPhase();
        // Clearing the members and resetting the task removes the guard or modal left by an
        // earlier case before this case applies its own change.
        world->data->findSpot("home")->members.clear();
        task.resetForStage();
        c.change(*this);
        // One act at counter 0 is enough for the alpha to be chosen.
        spot.flag.act();
        EXPECT_EQ(spot.flag.alpha(), c.alpha) << c.what;
        if (c.alpha == 160 && spot.flag.getImage().texture && spot.flag.getImage().texture->texture) {
            // Still: the first half whatever the counter.
            for (int i = 0; i < 20; ++i) {
                EXPECT_TRUE(showsFirstHalf(spot.flag)) << i;
                spot.flag.act();
            }
        }
        // Drops this case's spot so the next case builds its own from scratch.
        spots.clear();
    }
}

TEST_F(SpotFlagScene, TheAlphaIsChosenOnlyEveryEighthFrame) {
    Spot& spot = make("home");
    spot.showOnMap();
    playersPhase();
    spot.flag.act(); // counter 0: chosen
    ASSERT_EQ(spot.flag.alpha(), 160);
    // A guard stationed after counter 0 leaves the faded alpha in place for frames 1 to 7. It only
    // takes effect when the counter reaches 8.
    world->data->findSpot("home")->members.insert("guard");
    for (int frame = 1; frame < 8; ++frame) {
        spot.flag.act();
        EXPECT_EQ(spot.flag.alpha(), 160) << frame;
    }
    spot.flag.act(); // counter 8
    EXPECT_EQ(spot.flag.alpha(), 255);
}

// The plain owner of wild yields no flag, so the flag is 0 wide and off screen, yet the spot
// itself stays shown.
TEST_F(SpotFlagScene, NoFlagNameOrNoReadablePictureGivesNoFlag) {
    // Writes text that is not a picture under flag/broken.bmp, so loading it fails.
    put("flag/broken.bmp", "not a picture");
    Spot& wild = make("wild");
    wild.showOnMap();
    EXPECT_EQ(wild.flag.width(), 0);
    EXPECT_EQ(onScreen(wild.flag), 0);
    EXPECT_TRUE(wild.isShown());

    // A new owner with a flag shows it at the next update.
    power("plain").spots.erase("wild");
    // Moving wild from plain's spots to red's changes its owner. The next update then shows red's
    // 32 px flag.
    power("red").spots.insert("wild");
    wild.flag.update();
    EXPECT_EQ(wild.flag.width(), 32);
    EXPECT_EQ(onScreen(wild.flag), 1);

    // An owner whose flag file is not a picture: the flag goes.
    power("red").flagImage = "broken";
    wild.flag.update();
    EXPECT_EQ(wild.flag.width(), 0);
    EXPECT_EQ(onScreen(wild.flag), 0);
    EXPECT_TRUE(wild.isShown());
}

// A spot that was never shown on the map gets its flag sized by update, but the flag is not put on
// screen.
TEST_F(SpotFlagScene, AHiddenSpotsFlagStaysOffTheScreen) {
    Spot& spot = make("home");
    spot.flag.update();
    EXPECT_EQ(spot.flag.width(), 32);
    EXPECT_EQ(onScreen(spot.flag), 0);
}

} // namespace
