// The world driver: one step per frame through the phases of a turn, and the waits that hold it.
#include "gamedata/GameDataTestUtil.h"

#include "flow/GameManager.h"
#include "flow/DialogWnd.h"
#include "flow/Player.h"
#include "gamedata/PowerData.h"
#include "world/Spot.h"

#include <gtest/gtest.h>

namespace {

const char* const kDriverWorld = R"(
context
{
	default_ending = off
}
power wd_a
{
	member = wd_s1
}
power wd_b
{
	member = wd_s2
}
spot wd_s1
{
}
spot wd_s2
{
}
)";

// Builds a two-power world in which only wd_s1 gets a shown Spot object, so wd_b's phase finds
// nothing of its own on the map. dialogWnd is shared by every rig, so it is emptied at both ends
// to keep one rig's queued dialog from holding the next rig's driver.
struct DriverRig {
    DriverRig() {
        world = gdtest::load(kDriverWorld);
        gdtest::buildRecords(*world->data, {"wd_s1", "wd_s2"}, {"wd_a", "wd_b"});
        // Only wd_a has a spot on the map.
        auto object = std::make_unique<Spot>(nullptr, 5, 5, "", world->data->findSpot("wd_s1"));
        object->shown = true;
        world->event.spotObjects["wd_s1"] = std::move(object);
        // The power order makes wd_a's phases (2 and 3) come before wd_b's (4), which the frame
        // table below relies on.
        world->ctrl.powerOrder = {"wd_a", "wd_b"};
        dialogWnd.queue.clear();
    }
    ~DriverRig() { dialogWnd.queue.clear(); }
    // One frame, the event runner having finished whatever the frame before started.
    void frame() {
        world->event.scriptFrames.clear();
        world->ctrl.act();
    }
    std::unique_ptr<gdtest::World> world;
};

// Each row is the state after one more frame. aiStage leaves kNoneValue only in the frame where
// wd_a plans, and six frames carry the world from turn 0 to phase 0 of turn 1.
TEST(WorldDriver, OneStepPerFrame) {
    DriverRig rig;
    GameCtrl& ctrl = rig.world->ctrl;
    const struct {
        int32_t phase;
        int32_t turn;
        int32_t aiStage;
        const char* note;
    } frames[] = {
        {1, 0, kNoneValue, "phase 0 opens the turn"},
        {2, 0, kNoneValue, "the persons phase ends"},
        {2, 0, 0, "wd_a plans"},
        {3, 0, kNoneValue, "wd_a finds no target and ends"},
        {4, 0, kNoneValue, "wd_b has no spot on the map"},
        {0, 1, kNoneValue, "the turn end"},
    };
    for (const auto& f : frames) {
        rig.frame();
        EXPECT_EQ(ctrl.phase, f.phase) << f.note;
        EXPECT_EQ(ctrl.turn, f.turn) << f.note;
        EXPECT_EQ(ctrl.aiStage, f.aiStage) << f.note;
    }
}

// Each case sets one condition that must keep act from leaving phase 0. The driver is called
// through act directly, not frame(), so a started script's frames are not cleared first.
TEST(WorldDriver, WaitsAndFlags) {
    const struct {
        const char* note;
        bool stopped;
        bool scriptRuns;
        bool dialogQueued;
        bool lost;
        bool pauseAsked = false;
    } cases[] = {
        {"stopped", true, false, false, false},
        {"a script runs", false, true, false, false},
        {"a dialog waits", false, false, true, false},
        {"the player has lost", false, false, false, true},
        // The pause begins in the next frame: the world waits for it, so it pauses idle.
        {"a pause is asked", false, false, false, false, true},
    };
    for (const auto& c : cases) {
        DriverRig rig;
        GameCtrl& ctrl = rig.world->ctrl;
        GameData& data = *rig.world->data;
        ctrl.stopped = c.stopped;
        // newTurn is set beforehand; finding it still set afterwards shows that act returned
        // before opening the turn.
        ctrl.newTurn = true;
        if (c.scriptRuns)
            rig.world->event.startEvent("world", 1, true, 1);
        if (c.dialogQueued)
            dialogWnd.showDialog("", "待て", "", 1, 50, nullptr, "");
        if (c.lost)
            data.playerPower = &data.neutralPower;
        Player asking;
        asking.pauseRequested = c.pauseAsked;
        // gameManager is shared, so its player is swapped for the local one that carries the pause
        // request and put back right after act, before the local goes out of scope.
        Player* const wasPlayer = gameManager.gameEvent.player;
        gameManager.gameEvent.player = &asking;
        ctrl.act();
        gameManager.gameEvent.player = wasPlayer;
        EXPECT_EQ(ctrl.phase, 0) << c.note;
        EXPECT_TRUE(ctrl.newTurn) << c.note;
        EXPECT_EQ(ctrl.stopped, c.stopped || c.lost) << c.note;
        data.playerPower = nullptr;
    }
    // Past the waits the flags of the last phase change go.
    DriverRig rig;
    // With no wait in the way, one frame from phase 1 must clear playerEnd.
    rig.world->ctrl.phase = 1;
    rig.world->ctrl.playerEnd = true;
    rig.frame();
    EXPECT_FALSE(rig.world->ctrl.playerEnd);
}

// With wd_a inactive, the frame in its phase 2 moves straight to phase 3 without a planning stage.
TEST(WorldDriver, AFallenPowerEndsItsPhaseAtOnce) {
    DriverRig rig;
    GameCtrl& ctrl = rig.world->ctrl;
    rig.world->data->findPower("wd_a")->active = false;
    ctrl.phase = 2;
    rig.frame();
    EXPECT_EQ(ctrl.phase, 3);
}

} // namespace
