// The troops the player commands are the actor leaders of the played side: an actor stationed with
// another power leads that power's troop, while hires and roamers, in no power's spot, stay the
// player's. With nobody played every actor leader counts.
#include "gamedata/GameDataTestUtil.h"

#include "gamedata/PowerData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char* const kActorSideWorld = R"(
class as_grunt
{
	race = human
}
unit as_redlord
{
	class = as_grunt
}
unit as_bluelord
{
	class = as_grunt
}
unit as_redcaptain
{
	class = as_grunt
	talent = on
	actor = on
	member = as_grunt
}
unit as_bluecaptain
{
	class = as_grunt
	talent = on
	actor = on
	member = as_grunt
}
power as_red
{
	name = 赤国
	master = as_redlord
	member = as_redkeep
}
power as_blue
{
	name = 青国
	master = as_bluelord
	member = as_bluekeep
}
spot as_redkeep
{
	name = 赤の砦
	member = as_redlord, as_redcaptain
}
spot as_bluekeep
{
	name = 青の砦
	member = as_bluelord, as_bluecaptain
}
)";

std::vector<std::string> actorSideIds(const GameData& data) {
    std::vector<std::string> ids;
    for (const UnitData* leader : data.getActorLeaders())
        ids.push_back(leader->id);
    return ids;
}

TEST(ActorSide, ThePlayerCommandsTheActorsOfThePlayedSideAndItsHires) {
    const auto w = gdtest::load(kActorSideWorld);
    GameData& data = *w->data;
    gdtest::buildRecords(data, {"as_redkeep", "as_bluekeep"}, {"as_red", "as_blue"});
    // A hire heads a troop of its own and stands in no spot.
    UnitData* hire = data.createPerson("as_grunt", false, false);
    hire->isLeader = true;
    hire->isActor = true;
    ASSERT_TRUE(data.findPerson("as_redcaptain")->isLeader);
    ASSERT_TRUE(data.findPerson("as_bluecaptain")->isLeader);

    struct Case {
        const char* power;  // the played power, or none
        const char* person; // the person played alone, or none
        std::vector<std::string> leaders;
    };
    const std::string hireId = hire->id;
    const Case cases[] = {
        {nullptr, nullptr, {"as_bluecaptain", hireId, "as_redcaptain"}},
        {"as_red", nullptr, {hireId, "as_redcaptain"}},
        {"as_blue", nullptr, {"as_bluecaptain", hireId}},
        // Played alone, a person commands with the power it serves.
        {nullptr, "as_bluelord", {"as_bluecaptain", hireId}},
    };
    for (const Case& c : cases) {
        data.playerPower = c.power ? data.findPower(c.power) : nullptr;
        data.playerPerson = c.person ? data.findPerson(c.person) : nullptr;
        EXPECT_EQ(actorSideIds(data), c.leaders) << (c.power ? c.power : "-") << " " << (c.person ? c.person : "-");
        EXPECT_EQ(data.countActorLeaders(), static_cast<int32_t>(c.leaders.size()));
    }
}

} // namespace
