// The move of a computer power's master at the end of its phase: a covered or unthreatened master
// stays, an exposed one goes to the best own spot and swaps with a troop of a full one.
#include "gamedata/ContextSettings.h"
#include "gamedata/GameDataTestUtil.h"
#include "gamedata/PowerData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "world/Spot.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Red owns the capital mm_h and two spots that the cases may link to it, mm_n1 and mm_n2; blue
// owns mm_e, beside mm_n1.
const char* const kMasterMoveWorld = R"(
class mm_soldier
{
	race = human
	hp = 100
}
unit mm_lord
{
	class = mm_soldier
}
unit mm_u1
{
	class = mm_soldier
}
unit mm_u2
{
	class = mm_soldier
}
unit mm_foe
{
	class = mm_soldier
}
power mm_red
{
	member = mm_h, mm_n1, mm_n2
}
power mm_blue
{
	member = mm_e
}
spot mm_h
{
}
spot mm_n1
{
}
spot mm_n2
{
}
spot mm_e
{
}
)";

// Each rig is a fresh world: every spot record gets a shown Spot object with no window and no
// position, and no links; the cases add links themselves.
struct MasterMoveRig {
    MasterMoveRig() {
        world = gdtest::load(kMasterMoveWorld);
        zonesOff = true;
        GameData& data = *world->data;
        gdtest::buildRecords(data, {"mm_h", "mm_n1", "mm_n2", "mm_e"}, {"mm_red", "mm_blue"});
        for (const auto& [name, record] : data.spots) {
            auto object = std::make_unique<Spot>(nullptr, 0, 0, "", record.get());
            object->shown = true;
            world->event.spotObjects[name] = std::move(object);
        }
        // Red is first in the power order, and stamped() compares a person's action turn with turn
        // 4, so it detects anyone stamped during this turn.
        world->ctrl.powerOrder = {"mm_red", "mm_blue"};
        world->ctrl.phase = 2;
        world->ctrl.turn = 4;
        red = data.findPower("mm_red");
        lord = person("mm_lord", "mm_h");
        lord->isMaster = true;
        red->master = lord->id;
    }
    // Each created person is a leader counted among the members of the given spot.
    UnitData* person(const char* unit, const char* at) {
        UnitData* p = world->data->createPerson(unit, false, false);
        p->isLeader = true;
        world->data->findSpot(at)->members.insert(p->id);
        return p;
    }
    // Links go both ways, so each spot lists the other as a neighbour.
    void link(const char* from, const char* to) {
        Spot* a = world->event.findSpotObject(from);
        Spot* b = world->event.findSpotObject(to);
        a->neighbours.push_back(b);
        b->neighbours.push_back(a);
    }
    bool stamped(const UnitData* p) const { return p->actionTurn == world->ctrl.turn; }

    std::unique_ptr<gdtest::World> world;
    PowerData* red = nullptr;
    UnitData* lord = nullptr;
};

TEST(MasterMove, StaysCoveredOrSafeAndOtherwiseTakesTheBestOwnSpot) {
    const struct {
        const char* note;
        bool secondNeighbour; // mm_n2 borders the capital too
        bool guardAtHome;     // a second troop stands with the master
        bool foeNextDoor;     // the enemy spot beside mm_n1 holds a person
        bool playerPower;     // the power is the player's, handed to the computer
        int32_t cap;
        const char* masterAt;
        bool troopSwapped; // mm_u1 came to the capital
    } cases[] = {
        {"two own neighbours and two troops: covered", true, true, true, false, 2, "mm_h", false},
        {"nobody in the enemy spot: no threat", false, false, false, false, 2, "mm_h", false},
        {"threatened: to the neighbour with room", false, false, true, false, 2, "mm_n1", false},
        {"the best spot is full: the master swaps with its troop", false, false, true, false, 1, "mm_n1",
         true},
        {"two equal spots: the last one wins", true, false, true, false, 2, "mm_n2", false},
        {"the player's power handed to the computer never moves", false, false, true, true, 1, "mm_h", false},
    };
    for (const auto& c : cases) {
        // A new rig per case keeps links, persons and stamps from carrying over.
        MasterMoveRig rig;
        GameData& data = *rig.world->data;
        data.spotCapacity = c.cap;
        rig.link("mm_h", "mm_n1");
        rig.link("mm_n1", "mm_e");
        if (c.secondNeighbour)
            rig.link("mm_h", "mm_n2");
        UnitData* troop = rig.person("mm_u1", "mm_n1");
        if (c.secondNeighbour)
            rig.person("mm_u2", "mm_n2");
        if (c.guardAtHome)
            rig.person("mm_u2", "mm_h");
        if (c.foeNextDoor)
            data.findSpot("mm_e")->members.insert(data.createPerson("mm_foe", false, false)->id);
        rig.red->playerControlled = c.playerPower;
        // The power's own flag and the controller's delegated flag are set together, as in a
        // handed-over player power.
        rig.world->ctrl.delegated = c.playerPower;

        rig.world->ctrl.executeMoves();
        ASSERT_NE(rig.lord->getSpot(), nullptr) << c.note;
        EXPECT_EQ(rig.lord->getSpot()->id, c.masterAt) << c.note;
        const bool moved = std::string(c.masterAt) != "mm_h";
        // Only a master that leaves the capital is expected to be stamped.
        EXPECT_EQ(rig.stamped(rig.lord), moved) << c.note;
        EXPECT_EQ(troop->getSpot()->id, c.troopSwapped ? "mm_h" : "mm_n1") << c.note;
        EXPECT_EQ(rig.stamped(troop), c.troopSwapped) << c.note;
    }
}

TEST(MasterMove, ACapitalWithoutOwnNeighboursKeepsItsMaster) {
    MasterMoveRig rig;
    GameData& data = *rig.world->data;
    data.spotCapacity = 2;
    // The capital borders only the occupied enemy spot: it is threatened but has no own spot to go
    // to.
    rig.link("mm_h", "mm_e");
    data.findSpot("mm_e")->members.insert(data.createPerson("mm_foe", false, false)->id);
    rig.world->ctrl.executeMoves();
    EXPECT_EQ(rig.lord->getSpot()->id, "mm_h");
    EXPECT_FALSE(rig.stamped(rig.lord));
}

} // namespace
