// The turn state: the raid value a phase start draws, the phase index as finishPhase moves it,
// the order a script's addPower builds, and a new world after a game over.
#include "gamedata/GameDataTestUtil.h"

#include "flow/DialogWnd.h"
#include "gamedata/PowerData.h"
#include "gamedata/UnitData.h"
#include "platform/Sys.h"

#include <gtest/gtest.h>

namespace {

// Builds the world from a context block and an optional kosen line for tlord: ta's master is
// tlord, while tb's master names no unit in the script.
std::unique_ptr<gdtest::World> turnStateWorld(const std::string& context, const std::string& kosen) {
    const std::string script = "context\n{\n" + context +
                               "}\nclass tsoldier\n{\n\trace = human\n}\n"
                               "unit tlord\n{\n\tclass = tsoldier\n\ttalent = on\n" +
                               kosen +
                               "}\npower ta\n{\n\tmaster = tlord\n\tmember = tspot1\n}\n"
                               "power tb\n{\n\tmaster = nobody\n\tmember = tspot2\n}\n"
                               "spot tspot1\n{\n\tmember = tlord\n}\nspot tspot2\n{\n}\n";
    auto w = gdtest::load(script);
    gdtest::buildRecords(*w->data, {"tspot1", "tspot2"}, {"ta", "tb"});
    return w;
}

TEST(TurnState, RaidValue) {
    const struct {
        const char* context;
        const char* kosen;
        const char* power;
        int32_t value;
    } cases[] = {
        // kosen 50 when the master has none: 50 x 50 x 0.01 = 25.
        {"\traid_bdr = 0\n", "", "ta", 25},
        {"\traid_bdr = 0\n", "\tkosen = 100\n", "ta", 100},
        {"\traid_bdr = 0\n", "\tkosen = 15\n", "ta", 2},
        // trunc(2.25 + 0.5)
        {"\traid_bdr = 0\n", "\tkosen = 0\n", "ta", 0},
        // No real master: 50.
        {"\traid_bdr = 0\n", "\tkosen = 0\n", "tb", 25},
    };
    // Each case loads its own world, so one case's context and kosen lines never carry over to the
    // next.
    for (const auto& c : cases) {
        auto w = turnStateWorld(c.context, c.kosen);
        EXPECT_EQ(GameCtrl::drawRaidValue(*w->data, *w->data->findPower(c.power)), c.value)
            << c.kosen << c.power;
    }
    // The default bar adds trunc(r / 32768 x 100), one draw.
    auto w = turnStateWorld("", "");
    // Seeding, drawing once and seeding again means drawRaidValue takes the same r the test read,
    // which the default bar turns into r * 100 / 32768.
    plat::srand15(77);
    const int32_t r = plat::rand15();
    plat::srand15(77);
    EXPECT_EQ(GameCtrl::drawRaidValue(*w->data, *w->data->findPower("ta")), r * 100 / 32768 + 25);
}

TEST(TurnState, FinishPhaseTransitions) {
    // With two powers the phases run 0, 1, then tb at 2 and ta at 3, then the turn end at 4 before
    // returning to 0.
    auto w = turnStateWorld("\traid_bdr = 0\n", "");
    GameCtrl& ctrl = w->ctrl;
    w->data->setPlayerPower(*w->data->findPower("ta"));
    ctrl.powerOrder = {"tb", "ta"};
    const struct {
        int32_t phase;
        int32_t nextPhase;
        int32_t turn;
        bool computerTurn;
        bool playerTurn;
        size_t eventsStarted;
        const char* current;
    } cases[] = {
        {0, 1, 0, false, false, 0, ""},
        {1, 2, 0, true, false, 1, "tb"},
        {2, 3, 0, false, true, 1, "ta"},
        // Past the last power the turn end waits for the next call; the player's power was the
        // last, so its phase end runs the event.
        {3, 4, 0, false, false, 1, ""},
        {4, 0, 1, false, false, 1, ""},
        // Outside 0..n + 2 a saved index is taken as the turn end.
        {9, 0, 1, false, false, 1, ""},
        {-3, 0, 1, false, false, 1, ""},
    };
    for (const auto& c : cases) {
        ctrl.turn = 0;
        ctrl.phase = c.phase;
        // delegated and aiStage are set before each call so the checks show that finishPhase
        // clears them.
        ctrl.delegated = true;
        ctrl.aiStage = 3;
        w->event.scriptFrames.clear();
        ctrl.finishPhase();
        EXPECT_EQ(ctrl.phase, c.nextPhase) << c.phase;
        EXPECT_EQ(ctrl.turn, c.turn) << c.phase;
        EXPECT_EQ(ctrl.computerTurn, c.computerTurn) << c.phase;
        EXPECT_EQ(ctrl.playerTurn, c.playerTurn) << c.phase;
        EXPECT_FALSE(ctrl.delegated) << c.phase;
        // playerEnd is set only when finishing phase 3, the phase of the player's power ta.
        EXPECT_EQ(ctrl.playerEnd, c.phase == 3) << c.phase;
        EXPECT_EQ(w->event.scriptFrames.size(), c.eventsStarted) << c.phase;
        const PowerData* current = ctrl.currentPower();
        EXPECT_EQ(current ? current->id : std::string(), c.current) << c.phase;
        if (c.nextPhase != 4) {
            // aiStage is reset to kNoneValue on every step except the step into phase 4.
            EXPECT_EQ(ctrl.aiStage, kNoneValue) << c.phase;
        }
        if (c.computerTurn || c.playerTurn) {
            // Neither master has a kosen here and raid_bdr is 0, so each power's phase draws 25.
            EXPECT_EQ(ctrl.raidValue, 25) << c.phase;
        }
    }
    dialogWnd.queue.clear();
}

TEST(TurnState, AddPowerKeepsOnePlace) {
    auto w = turnStateWorld("", "");
    GameCtrl& ctrl = w->ctrl;
    ctrl.addPower(*w->data->findPower("tb"));
    ctrl.addPower(*w->data->findPower("ta"));
    // Adding tb again leaves it where it first went, so the order stays as first added.
    ctrl.addPower(*w->data->findPower("tb"));
    EXPECT_EQ(ctrl.powerOrder, (std::vector<std::string>{"tb", "ta"}));
}

TEST(TurnState, ANewWorldAfterAGameOverStartsClear) {
    auto w = turnStateWorld("", "");
    GameCtrl& ctrl = w->ctrl;
    GameData& data = *w->data;
    // With the neutral power as player, checkGameOver reports true and sets stopped, which the
    // assertions below rely on.
    data.playerPower = &data.neutralPower;
    ctrl.powerOrder = {"ta", "tb"};
    ctrl.turn = 12;
    ctrl.phase = 3;
    ctrl.personsList = {"tlord"};
    ctrl.targetList = {"tspot2"};
    ctrl.moveList = {"tspot1"};
    ctrl.aiStage = 1;
    ctrl.raidValue = 70;
    ASSERT_TRUE(ctrl.checkGameOver());
    ASSERT_TRUE(ctrl.stopped);
    dialogWnd.queue.clear();

    // Starting a scenario must clear the turn, the phase, the lists, aiStage and the current
    // power, and set the raid value back to 100.
    data.startScenario("");
    EXPECT_FALSE(ctrl.stopped || ctrl.gameClear);
    EXPECT_EQ(ctrl.turn, 0);
    EXPECT_EQ(ctrl.phase, 0);
    EXPECT_TRUE(ctrl.powerOrder.empty() && ctrl.personsList.empty() && ctrl.targetList.empty() &&
                ctrl.moveList.empty());
    EXPECT_EQ(ctrl.aiStage, kNoneValue);
    EXPECT_EQ(ctrl.raidValue, 100);
    EXPECT_EQ(ctrl.currentPower(), nullptr);
}

TEST(TurnState, ALoadedPowerPhaseDrawsItsRaidValue) {
    auto w = turnStateWorld("\traid_bdr = 0\n", "\tkosen = 100\n");
    GameCtrl& ctrl = w->ctrl;
    ctrl.powerOrder = {"ta", "tb"};
    ctrl.personsList = {"tlord"};
    ctrl.newTurn = true;
    // Phase 2 is ta's, whose master has kosen 100, so it draws 100; phase 3 is tb's, with no real
    // master, so it draws 25; the turn-end phase 4 draws 100. Setting 7 first shows that each
    // value is drawn again.
    for (const auto& [phase, raid] : {std::pair{2, 100}, std::pair{4, 100}, std::pair{3, 25}}) {
        ctrl.phase = phase;
        ctrl.raidValue = 7;
        ctrl.resumeAfterLoad();
        EXPECT_EQ(ctrl.raidValue, raid) << phase;
    }
    // resumeAfterLoad also empties personsList and clears newTurn.
    EXPECT_TRUE(ctrl.personsList.empty());
    EXPECT_FALSE(ctrl.newTurn);
}

} // namespace
