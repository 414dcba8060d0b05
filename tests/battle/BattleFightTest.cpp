// A deployed battle fought from test code as the commanders will order it: the same seed repeats
// the battle exactly, another seed gives another battle, and a person deleted while it runs keeps
// its record for its unit until the battle is torn down.
#include "battle/BattleHarness.h"
#include "battle/BattleOrders.h"
#include "battle/GrassMap.h"
#include "battle/Person.h"
#include "battle/Unit.h"
#include "flow/GameManager.h"
#include "flow/GameEvent.h"
#include "gamedata/GameData.h"
#include "gamedata/UnitData.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const char* const kDeterminismScript = "context {\n"
                                       " foes = dmA, dmB\n"
                                       " ours = dmB, dmA, dmA\n"
                                       "}\n"
                                       "field grass {\n image = grass\n}\n"
                                       "skill dmCut {\n func = sword\n range = 40\n}\n"
                                       "class dmA {\n image = soldier\n hp = 60\n speed = 90\n move = 120\n"
                                       " skill = dmCut\n}\n"
                                       "class dmB {\n image = archer\n hp = 40\n speed = 120\n move = 100\n"
                                       " skill = dmCut\n}\n";

struct FoughtBattle {
    uint64_t digest = 0;
    int32_t units = 0;
    int32_t moved = 0;
};

// Deploys twelve units a side; a small screen, as the frames are drawn but not looked at.
void deployDeterminismBattle(battletest::BattleHarness& harness, uint32_t seed) {
    harness.write("stage/field.map", battletest::grassMapBytes(30));
    EXPECT_TRUE(harness.startUp(kDeterminismScript, seed));
    GameData& data = harness.manager().gameData;
    data.setVariableText("atk_army", "ours", true);
    data.setVariableInt("atk_min", 12, true);
    data.setVariableInt("atk_max", 12, true);
    data.setVariableText("def_army", "foes", true);
    data.setVariableInt("def_min", 12, true);
    data.setVariableInt("def_max", 12, true);
    harness.setMapBattle("field");
    harness.startBattleStage();
}

FoughtBattle fightDeterminismBattle(uint32_t seed, int32_t frames) {
    battletest::BattleHarness harness(160, 120);
    deployDeterminismBattle(harness, seed);
    std::vector<Point> before;
    for (const Unit* unit : harness.units())
        before.push_back({unit->footX, unit->footY});
    battletest::beginFighting(harness);
    battletest::orderTroopsAtEachOther(harness);
    harness.runFrames(frames);
    FoughtBattle out;
    const std::vector<Unit*> units = harness.units();
    out.units = static_cast<int32_t>(units.size());
    for (size_t k = 0; k < units.size() && k < before.size(); ++k)
        out.moved += units[k]->footX != before[k].x || units[k]->footY != before[k].y ? 1 : 0;
    out.digest = battletest::battleDigest(harness);
    return out;
}

TEST(BattleDeterminism, TheSameSeedRepeatsTheBattleAndAnotherSeedChangesIt) {
    const FoughtBattle first = fightDeterminismBattle(5, 2000);
    const FoughtBattle again = fightDeterminismBattle(5, 2000);
    const FoughtBattle other = fightDeterminismBattle(6, 2000);
    // Both armies stood on the field and closed in.
    EXPECT_GE(first.units, 24);
    EXPECT_GT(first.moved, first.units / 2);
    EXPECT_EQ(first.digest, again.digest);
    EXPECT_NE(first.digest, other.digest);
}

TEST(BattleFight, APersonDeletedMidBattleKeepsItsRecordUntilTheBattleEnds) {
    battletest::BattleHarness harness(160, 120);
    deployDeterminismBattle(harness, 9);
    battletest::beginFighting(harness);
    battletest::orderTroopsAtEachOther(harness);
    harness.runFrames(50);
    ASSERT_FALSE(harness.units().empty());
    Unit* unit = harness.units().front();
    const std::string id = unit->record->id;
    GameData& data = harness.manager().gameData;
    data.deletePerson(unit->record);
    EXPECT_EQ(data.findPerson(id), nullptr);
    // The unit goes on reading its record (the sanitizers watch it); the harness's stage end
    // frees it after the units.
    harness.runFrames(200);
    EXPECT_EQ(unit->record->id, id);
}

} // namespace
