// Actor troops, the battle's two powers and the soldiers' pay.
#include "gamedata/GameDataTestUtil.h"

#include "gamedata/UnitData.h"

#include <gtest/gtest.h>

namespace {

using gdtest::load;

const char* const kWorld = R"(
class grunt
{
	race = human
	cost = 5
}
unit ten
{
	class = grunt
	cost = 10
}
unit twenty
{
	class = grunt
	cost = 20
}
power red
{
	name = 赤国
	speed = 7
}
)";

struct Fixture {
    std::unique_ptr<gdtest::World> w = load(kWorld);
    GameData& data = *w->data;
    UnitData* person(const char* tag, bool leader) {
        UnitData* p = data.createPerson(tag, false, false);
        p->isLeader = leader;
        p->isActor = leader;
        return p;
    }
};

TEST(Actors, PayTheTroopsOfActorLeaders) {
    Fixture f;
    UnitData* a = f.person("ten", true);
    UnitData* b = f.person("twenty", true);
    a->troopMembers = {f.person("grunt", false)->id, "gone"};
    b->troopMembers = {f.person("grunt", false)->id};
    f.person("twenty", false);
    EXPECT_EQ(f.data.countActorLeaders(), 2);
    f.data.setVariableInt("money", 30, true);
    EXPECT_EQ(f.data.paySoldierSalaries(), "配下の兵士達に合計 40 の給料を支払いました");
    EXPECT_EQ(f.data.getVariable("money").value, -10);

    // The player's own person pays only for its members.
    a->isPlayerPerson = true;
    EXPECT_EQ(f.data.paySoldierSalaries(), "配下の兵士達に合計 30 の給料を支払いました");
    EXPECT_EQ(f.data.getVariable("money").value, -40);
}

TEST(Actors, NothingToPayChangesNothing) {
    Fixture f;
    f.person("ten", false);
    f.data.setVariableInt("money", 30, true);
    EXPECT_EQ(f.data.paySoldierSalaries(), "");
    EXPECT_EQ(f.data.getVariable("money").value, 30);
}

TEST(Actors, BattlePowerValues) {
    Fixture f;
    f.data.setVariableText("def_power", "red", true);
    f.data.setVariableText("atk_power", "nowhere", true);
    EXPECT_EQ(f.data.getBattlePowerText("name", false), "赤国");
    EXPECT_EQ(f.data.getBattlePowerInt("speed", false), 7);
    EXPECT_EQ(f.data.getBattlePowerText("name", true), "");
    EXPECT_EQ(f.data.getBattlePowerInt("speed", true), 0);
    f.data.eraseVariable("atk_power");
    EXPECT_EQ(f.data.getBattlePowerText("name", true), "");
    EXPECT_FALSE(f.data.variableExists("atk_power"));
}

} // namespace
