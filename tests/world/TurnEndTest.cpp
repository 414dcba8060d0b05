// The turn end: income under its cap, fallen powers leaving the order, alliances ending at exactly
// their turn, friendships cooling between neighbours, and the new-turn event.
#include "gamedata/GameDataTestUtil.h"

#include "flow/DialogWnd.h"
#include "gamedata/PowerData.h"
#include "gamedata/SpotData.h"
#include "world/Spot.h"

#include <gtest/gtest.h>

namespace {

// Three powers with one spot each; only te_s1 has a gain, so te_a's income comes from that spot
// alone.
const char* const kTurnEndWorld = R"(
context
{
	default_ending = off
}
power te_a
{
	name = 甲
	member = te_s1
}
power te_b
{
	name = 乙
	member = te_s2
}
power te_c
{
	name = 丙
	member = te_s3
}
spot te_s1
{
	gain = 50
}
spot te_s2
{
}
spot te_s3
{
}
)";

struct TurnEndRig {
    // Each rig loads a fresh world, so cases cannot leak money, friendship or order into one
    // another.
    TurnEndRig() {
        world = gdtest::load(kTurnEndWorld);
        gdtest::buildRecords(data(), {"te_s1", "te_s2", "te_s3"}, {"te_a", "te_b", "te_c"});
        data().gainPer = 100;
        for (const char* name : {"te_s1", "te_s2", "te_s3"}) {
            auto object = std::make_unique<Spot>(nullptr, 5, 5, "", data().findSpot(name));
            // There is no window, so the shown flag is set directly on each spot.
            object->shown = true;
            world->event.spotObjects[name] = std::move(object);
        }
        world->ctrl.powerOrder = {"te_a", "te_b", "te_c"};
    }
    GameData& data() { return *world->data; }
    PowerData& power(const char* id) { return *data().findPower(id); }
    // Neighbours are linked in both directions, since either power's spots may be the ones
    // checked.
    void join(const char* a, const char* b) {
        Spot* from = world->event.findSpotObject(a);
        Spot* to = world->event.findSpotObject(b);
        from->neighbours.push_back(to);
        to->neighbours.push_back(from);
    }
    void endTurn() {
        // Phase n + 2 is the turn-end slot; with three powers that is 5, and finishPhase then runs
        // the turn end and moves to phase 0.
        world->ctrl.phase = static_cast<int32_t>(world->ctrl.powerOrder.size()) + 2;
        world->ctrl.finishPhase();
    }
    std::unique_ptr<gdtest::World> world;
};

TEST(TurnEnd, IncomeIsCappedAndFallenPowersLeave) {
    const struct {
        int32_t money;
        int32_t after;
    } cases[] = {{999990, 1000000}, {-500, -400}, {1000000, 1000000}, {INT32_MAX, 1000000}, {0, 100}};
    for (const auto& c : cases) {
        TurnEndRig rig;
        PowerData& a = rig.power("te_a");
        ASSERT_EQ(a.getIncome() % 2, 0);
        // The income of te_s1 alone; the cases are worked out for 100.
        rig.data().gainPer = 100 * 100 / a.getIncome();
        ASSERT_EQ(a.getIncome(), 100);
        a.money = c.money;
        // An inactive te_b is dropped from the power order at the turn end.
        rig.power("te_b").active = false;
        rig.endTurn();
        EXPECT_EQ(a.money, c.after) << c.money;
        EXPECT_EQ(rig.world->ctrl.powerOrder, (std::vector<std::string>{"te_a", "te_c"}));
        EXPECT_EQ(rig.world->ctrl.turn, 1);
        EXPECT_EQ(rig.world->ctrl.phase, 0);
        EXPECT_TRUE(rig.world->ctrl.newTurn);
        EXPECT_EQ(rig.world->event.scriptFrames.size(), 1u);
    }
    // 999,990 + 50 stops at the cap too.
    TurnEndRig rig;
    rig.data().gainPer = 50 * 100 / rig.power("te_a").getIncome();
    ASSERT_EQ(rig.power("te_a").getIncome(), 50);
    rig.power("te_a").money = 999990;
    rig.endTurn();
    EXPECT_EQ(rig.power("te_a").money, 1000000);
}

TEST(TurnEnd, TheTurnCounterStopsAtTheLargestValue) {
    TurnEndRig rig;
    // The turn counter is already at its largest value; the turn end must not wrap it.
    rig.world->ctrl.turn = INT32_MAX;
    rig.endTurn();
    EXPECT_EQ(rig.world->ctrl.turn, INT32_MAX);
}

TEST(TurnEnd, AlliancesEndOnlyAtTheirTurn) {
    const struct {
        int32_t endTurn;
        bool player;
        const char* notice;
    } cases[] = {
        {7, false, "甲と乙の同盟期限が切れました"},
        {7, true, "乙との同盟期限が切れました"},
        {6, false, ""},
        {8, false, ""},
        {-1, false, ""},
    };
    for (const auto& c : cases) {
        TurnEndRig rig;
        GameData& data = rig.data();
        // dialogWnd is global, so its queue is emptied before each case and again after the loop.
        dialogWnd.queue.clear();
        // At turn 6 the turn end moves to turn 7, so only an alliance ending at 7 expires; one
        // ending at 6, at 8 or at -1 gives no notice.
        rig.world->ctrl.turn = 6;
        PowerData& a = rig.power("te_a");
        PowerData& b = rig.power("te_b");
        if (c.player)
            data.setPlayerPower(a);
        a.diplomacyTurns["te_b"] = 3;
        b.diplomacyTurns["te_a"] = 3;
        data.setLeague(a, b, c.endTurn);
        rig.endTurn();
        if (!*c.notice) {
            EXPECT_TRUE(dialogWnd.queue.empty()) << c.endTurn;
            continue;
        }
        // One notice for the pair, however many of the two name the other.
        ASSERT_EQ(dialogWnd.queue.size(), 1u) << c.endTurn;
        EXPECT_EQ(dialogWnd.queue.front().text, c.notice);
        // The player's notice names only the other power and stays up for 500 frames, against 50
        // for a notice between two computer powers.
        EXPECT_EQ(dialogWnd.queue.front().frames, c.player ? 500 : 50);
    }
    dialogWnd.queue.clear();
}

TEST(TurnEnd, FriendshipsCoolBetweenNeighbours) {
    const struct {
        int32_t friendship;
        bool neighbours;
        bool commonFront;
        bool allied;
        int32_t after;
    } cases[] = {
        {26, true, false, false, 25}, {26, true, true, false, 23},   {26, false, true, false, 24},
        {26, true, false, true, 26},  {26, false, false, false, 26}, {2, true, true, false, 1},
        {1, true, true, false, 1},    {0, true, true, false, 0},
    };
    for (const auto& c : cases) {
        TurnEndRig rig;
        GameData& data = rig.data();
        PowerData& a = rig.power("te_a");
        PowerData& b = rig.power("te_b");
        if (c.neighbours)
            rig.join("te_s1", "te_s2");
        if (c.commonFront)
            data.setCommonFront(b, a, 50);
        if (c.allied)
            data.setLeague(a, b, 50);
        data.setFriendship(a, b, c.friendship);
        rig.endTurn();
        EXPECT_EQ(data.getFriendship(&a, &b), c.after) << c.friendship << c.neighbours << c.commonFront;
    }
}

TEST(TurnEnd, AFriendlyPeaceHoldsTheDecay) {
    TurnEndRig rig;
    GameData& data = rig.data();
    PowerData& a = rig.power("te_a");
    PowerData& b = rig.power("te_b");
    rig.join("te_s1", "te_s2");
    data.setFriendship(a, b, 40);
    // The rig starts at turn 0, so peace until turn 1 holds at the first turn end (40 stays), and
    // the second turn end cools it by 1.
    a.peaceUntil["te_b"] = 1;
    rig.endTurn();
    EXPECT_EQ(data.getFriendship(&a, &b), 40);
    rig.endTurn();
    EXPECT_EQ(data.getFriendship(&a, &b), 39);
}

} // namespace
