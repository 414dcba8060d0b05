// roamUnit: a person who stands in a spot leaves it and roams there alone; a leader's troop stays
// under its first member, a troop member leaves its leader; roamers and persons outside every spot
// stay as they are.
#include "flow/CommandWorld.h"

#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using cmdtest::CommandWorld;

const std::string kRoamUnitWorld = R"(
unit u_lead {
 name = Lead
 talent = on
}
unit u_aide {
 name = Aide
}
unit u_guard {
 name = Guard
}
unit u_page {
 name = Page
}
unit u_far {
 name = Far
}
spot s_tower {
 name = Tower
}
spot s_field {
 name = Field
}
)";

struct RoamUnitWorld : CommandWorld {
    RoamUnitWorld() : CommandWorld(kRoamUnitWorld) {
        for (const char* tag : {"u_lead", "u_aide", "u_page", "u_guard", "u_far"})
            data().createPerson(tag, false, false);
        gdtest::buildRecords(data(), {"s_tower", "s_field"}, {});
        UnitData& lead = person("u_lead");
        lead.isLeader = true;
        lead.loyal = 30;
        person("u_aide").loyal = 30;
        lead.troopMembers = {"u_aide", "u_page"};
        person("u_guard").isLeader = true;
        data().findSpot("s_tower")->members = {"u_lead", "u_aide", "u_page", "u_guard"};
        data().addRoamer(person("u_far"), "s_field");
    }
    UnitData& person(const char* id) { return *data().findPerson(id); }
    std::set<std::string> members(const char* spot) {
        const MemberSet& ids = data().findSpot(spot)->members;
        return {ids.begin(), ids.end()};
    }
};

TEST(RoamUnitCommand, APersonInASpotRoamsThere) {
    const struct {
        const char* lines;
        std::set<std::string> left; // the tower's members afterwards
        std::set<std::string> roam; // the persons roaming at the tower
        const char* leadTroop;      // the leader's members afterwards
        const char* aideTroop;      // the first member's
    } cases[] = {
        // The leader roams alone; its first member leads the rest in the tower.
        {"roamUnit(u_lead)", {"u_aide", "u_page", "u_guard"}, {"u_lead"}, "", "u_page"},
        {"roamUnit(u_aide)", {"u_lead", "u_page", "u_guard"}, {"u_aide"}, "u_page", ""},
        {"setVar(l, u_guard)\naddVar(l, u_lead)\nroamUnit(@l)", {"u_aide", "u_page"}, {"u_guard", "u_lead"}, "", "u_page"},
        // Nobody by that name, and a roamer elsewhere: nothing moves.
        {"roamUnit(u_nobody)\nroamUnit(u_far)", {"u_aide", "u_page", "u_guard", "u_lead"}, {}, "u_aide, u_page", ""},
    };
    for (const auto& c : cases) {
        RoamUnitWorld w;
        EXPECT_EQ(w.run(c.lines), "") << c.lines;
        EXPECT_EQ(w.members("s_tower"), c.left) << c.lines;
        std::set<std::string> roaming;
        const std::string tower = "s_tower";
        for (const UnitData* p : w.data().getRoamers(&tower, false))
            roaming.insert(p->id);
        EXPECT_EQ(roaming, c.roam) << c.lines;
        EXPECT_EQ(gdtest::joined(w.person("u_lead").troopMembers), c.leadTroop) << c.lines;
        EXPECT_EQ(gdtest::joined(w.person("u_aide").troopMembers), c.aideTroop) << c.lines;
        EXPECT_EQ(w.person("u_far").locationSpot, "s_field") << c.lines;
    }
}

TEST(RoamUnitCommand, ARoamerComesWithTheRoamersState) {
    RoamUnitWorld w;
    ASSERT_EQ(w.run("roamUnit(u_lead)"), "");
    const UnitData& lead = w.person("u_lead");
    EXPECT_FALSE(lead.isLeader);
    EXPECT_EQ(lead.loyal, 100);
    EXPECT_EQ(lead.locationSpot, "s_tower");
    // The heir of the troop leads it loyally.
    const UnitData& aide = w.person("u_aide");
    EXPECT_TRUE(aide.isLeader);
    EXPECT_EQ(aide.loyal, 100);
    // Roaming again changes nothing.
    ASSERT_EQ(w.run("roamUnit(u_lead)"), "");
    EXPECT_EQ(w.person("u_lead").locationSpot, "s_tower");
    EXPECT_EQ(w.members("s_tower"), (std::set<std::string>{"u_aide", "u_page", "u_guard"}));
}

} // namespace
