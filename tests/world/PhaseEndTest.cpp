// A power's phase end: merits, salaries (a negative cost earns), training with the troop leader's
// skill, acted persons left out, and the desertion of the player's disloyal talents.
#include "gamedata/GameDataTestUtil.h"

#include "flow/DialogWnd.h"
#include "gamedata/PowerData.h"
#include "gamedata/SkillData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"

#include <gtest/gtest.h>

namespace {

const char* const kPhaseEndWorld = R"(
class pe_trooper
{
	race = human
	exp = 10
	exp_mul = 100
	cost = 30
}
unit pe_lord
{
	class = pe_trooper
	talent = on
	level = 10
	cost = 50
}
unit pe_drill
{
	class = pe_trooper
	talent = on
	level = 10
	skill = pe_train
	member = pe_recruit, pe_veteran
}
unit pe_recruit
{
	class = pe_trooper
	level = 3
}
unit pe_veteran
{
	class = pe_trooper
	level = 3
	cost = -20
}
skill pe_train
{
	func = status
	attr = training
	time = 2
}
power pe_realm
{
	master = pe_lord
	money = 1000
	member = pe_keep
}
spot pe_keep
{
	member = pe_lord, pe_drill
}
)";

struct PhaseEndRig {
    PhaseEndRig() {
        world = gdtest::load(kPhaseEndWorld);
        // Records are built for pe_keep and pe_realm only, and the turn order lists just pe_realm.
        gdtest::buildRecords(*world->data, {"pe_keep"}, {"pe_realm"});
        world->ctrl.powerOrder = {"pe_realm"};
    }
    GameData& data() { return *world->data; }
    // Finds a person by unit name with a linear scan; on a miss it records a failure and returns
    // the first person, so the persons map must not be empty.
    UnitData& person(const char* id) {
        for (const auto& [key, p] : data().persons)
            if (p->unitName == id)
                return *p;
        ADD_FAILURE() << id;
        return *data().persons.begin()->second;
    }
    GameCtrl::TurnEndCounts endPhase() {
        // Phase is reset to 2 before every call, so a test can end the phase several times in a
        // row.
        world->ctrl.phase = 2;
        return world->ctrl.finishPhase();
    }
    std::unique_ptr<gdtest::World> world;
};

TEST(PhaseEnd, SalariesMeritsAndEarnings) {
    PhaseEndRig rig;
    PowerData& realm = *rig.data().findPower("pe_realm");
    const GameCtrl::TurnEndCounts counts = rig.endPhase();
    // The lord is skipped; the talent costs 30, the recruit 30, the veteran earns 20.
    EXPECT_EQ(counts.salaries, 60);
    EXPECT_EQ(counts.earned, 20);
    EXPECT_EQ(counts.trained, 2);
    // 1000 - 60 + 20 = 960 after one phase end.
    EXPECT_EQ(realm.money, 1000 - 60 + 20);
    EXPECT_EQ(rig.person("pe_lord").merits, 0);
    EXPECT_EQ(rig.person("pe_drill").merits, 100);
    EXPECT_EQ(rig.person("pe_recruit").merits, 100);
    // Money may go below zero.
    realm.money = 10;
    rig.endPhase();
    // A second phase end from 10 gives 10 - 60 + 20 = -30; nothing stops money at zero.
    EXPECT_EQ(realm.money, -30);
}

TEST(PhaseEnd, TrainingWithTheLeadersSkillGoesPastTheTrainingLevel) {
    PhaseEndRig rig;
    UnitData& recruit = rig.person("pe_recruit");
    UnitData& veteran = rig.person("pe_veteran");
    ASSERT_EQ(rig.data().findPower("pe_realm")->getTrainingLevel(), 10);
    // The veteran acted this turn: never trained.
    rig.world->ctrl.turn = 5;
    veteran.actionTurn = 5;
    const struct {
        int32_t level;
        int32_t trained;
    } steps[] = {{6, 1}, {9, 1}, {12, 1}, {12, 0}};
    for (const auto& s : steps) {
        const GameCtrl::TurnEndCounts counts = rig.endPhase();
        EXPECT_EQ(recruit.level, s.level);
        EXPECT_EQ(counts.trained, s.trained);
        // The veteran stays at level 3 in every round, since its actionTurn matches the current
        // turn.
        EXPECT_EQ(veteran.level, 3);
    }
}

TEST(PhaseEnd, AHugeTrainingStepStopsAtTheLevelCap) {
    PhaseEndRig rig;
    rig.world->ctrl.powerOrder = {"pe_realm"};
    SkillData* skill = rig.data().getSkill("pe_train");
    // With time at INT32_MAX and the leader at level 500, the training step is far past any level,
    // yet the recruit ends at 100.
    skill->time = INT32_MAX;
    UnitData& lord = rig.person("pe_lord");
    lord.level = 500;
    rig.endPhase();
    EXPECT_EQ(rig.person("pe_recruit").level, 100);
    // A negative step counts 0.
    skill->time = -40;
    UnitData& recruit = rig.person("pe_recruit");
    recruit.level = 3;
    rig.endPhase();
    // Even with the step counted as 0, the recruit here still rises from 3 to 4.
    EXPECT_EQ(recruit.level, 4);
}

TEST(PhaseEnd, ADisloyalTalentDesertsThePlayersPower) {
    PhaseEndRig rig;
    GameData& data = rig.data();
    data.setPlayerPower(*data.findPower("pe_realm"));
    UnitData& drill = rig.person("pe_drill");
    drill.loyal = 10;
    // Low loyalty and the leader flag make pe_drill the talent expected to desert once the escape
    // mode is set.
    drill.isLeader = true;
    // The dialog queue is shared, so it is emptied before the checks and again at the end.
    dialogWnd.queue.clear();
    // Without the escape mode nobody leaves.
    rig.endPhase();
    EXPECT_EQ(drill.getSpot(), data.findSpot("pe_keep"));
    data.setVariableInt("@mode_escape", 1, true);
    rig.world->ctrl.turn = 4;
    rig.endPhase();
    // After deserting, the record keeps pe_keep as its location and the desertion turn is turn 4.
    EXPECT_EQ(drill.locationSpot, "pe_keep");
    EXPECT_EQ(drill.desertionTurn, 4);
    EXPECT_EQ(data.findSpot("pe_keep")->members.count(rig.person("pe_recruit").id), 0u);
    // The recruit is gone from the keep's members, yet pe_drill still lists both troop members.
    EXPECT_EQ(drill.troopMembers.size(), 2u);
    ASSERT_FALSE(dialogWnd.queue.empty());
    EXPECT_EQ(dialogWnd.queue.back().text, drill.getName() + "が出奔しました");
    EXPECT_EQ(dialogWnd.queue.back().frames, 40);
    // The desertion also sets playerEnd on the controller.
    EXPECT_TRUE(rig.world->ctrl.playerEnd);
    dialogWnd.queue.clear();
}

} // namespace
