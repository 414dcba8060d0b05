// The planner without zones deals the troops as the former planner did, which walked its whole queue
// for every troop it placed: the same placements, the same stamps and the same random draws on
// generated worlds of hidden spots, cut-off land, crowds, ties of gain and strength, small
// capacities, attitudes and the played person's presence. The former planner is kept here as it was.
#include "world/MovePlan.h"

#include "WarMapHarness.h"
#include "base/Utility.h"
#include "gamedata/GameData.h"
#include "gamedata/PowerData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "platform/Sys.h"
#include "world/GameCtrl.h"
#include "world/GraphSearch.h"
#include "world/Spot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Returns the spot's map object only when that object points back to this record; any other object
// counts as none.
Spot* formerMapObject(const SpotData& spot) {
    Spot* object = spot.getMapObject();
    return object && object->record == &spot ? object : nullptr;
}

// Front-line and rear leaders keep their order within each line and are interleaved front, back,
// front, back; once one line runs out, the rest of the other follows. Example: fronts F1 F2 F3 and
// back B1 give F1 B1 F2 F3.
std::vector<UnitData*> alternateLines(const std::vector<UnitData*>& leaders) {
    std::vector<UnitData*> front;
    std::vector<UnitData*> back;
    for (UnitData* leader : leaders)
        (leader->frontLine ? front : back).push_back(leader);
    std::vector<UnitData*> order;
    for (size_t i = 0; i < front.size() || i < back.size(); ++i) {
        if (i < front.size())
            order.push_back(front[i]);
        if (i < back.size())
            order.push_back(back[i]);
    }
    return order;
}

// Takes the current power's troops out, then visits its targets in a cycle, filling open shown
// spots near each target from the queue. The comparison test needs the order of random draws here
// to stay exactly as written.
void formerPlanMovesNoZone(GameCtrl& ctrl) {
    PowerData* power = ctrl.currentPower();
    if (!power || !ctrl.gameData)
        return;
    GameData& data = *ctrl.gameData;
    std::vector<SpotData*> targets;
    for (const std::string& name : ctrl.targetList) {
        if (SpotData* spot = data.findSpot(name))
            targets.push_back(spot);
    }
    if (targets.empty())
        return;

    std::vector<UnitData*> leaders = power->getLeaders();
    const bool presence = power->hasPlayerPresence();
    // With the player present and attitude 2 or 3, the order is random and uses draws; otherwise
    // it is a stable sort by troop strength.
    if (presence && (power->attitude == 2 || power->attitude == 3))
        randomShuffle(leaders);
    else
        std::stable_sort(leaders.begin(), leaders.end(), compareTroopStrength);
    if (presence) {
        // The played person is moved forward to slot q = size / 4 when it stands behind that slot.
        // With 10 leaders q is 2, so a player at index 7 swaps with index 2; with fewer than 4
        // leaders q is 0 and nothing swaps.
        const size_t q = leaders.size() / 4;
        const auto player = std::find(leaders.begin(), leaders.end(), data.playerPerson);
        if (q != 0 && player != leaders.end() && static_cast<size_t>(player - leaders.begin()) > q)
            std::swap(*player, leaders[q]);
    }
    std::vector<UnitData*> queue = alternateLines(leaders);

    // Taking the troops out, not emptying the spots, keeps persons who lead no troop in place.
    for (UnitData* leader : queue)
        leader->workSpot->removeTroop(*leader, false);
    // Only the power's spots whose own map object is shown can receive troops.
    SpotSet shown;
    for (const SpotData* spot : power->getSpots()) {
        Spot* object = formerMapObject(*spot);
        if (object && object->isShown())
            shown.insert(object);
    }

    const int32_t ambition = power->getMasterPercentValue("yabo");
    const int64_t cap = data.spotCapacity;
    // Early passes honour the capacity; when every spot is closed after a pass that placed
    // someone, all shown spots reopen without the cap.
    bool capped = true;
    SpotSet open = shown;
    SpotGroups groups;
    size_t t = 0;
    // A whole pass over the shown spots that places nobody would repeat for ever.
    bool placedThisPass = false;
    while (!queue.empty() && !shown.empty()) {
        if (open.empty()) {
            if (!placedThisPass)
                break;
            open = shown;
            capped = false;
            placedThisPass = false;
        }
        if (t >= targets.size())
            t = 0;
        const SpotData& target = *targets[t];
        SpotSet bordering;
        collectAdjacentSpots(bordering, formerMapObject(target), power, 0);
        const double base = target.getPower()->playerControlled ? 1.0 : 0.5;
        const double drawn = randomReal(0.0, 1.0);
        // Value 80, ambition 50, draw 0.4 and an unplayed target (base 0.5) give 80 × (0.2 + 0.5)
        // = 56. A real and an int are drawn on every visit, even if nothing is placed.
        int64_t need = roundToInt(target.getTotalValue() * (drawn * ambition * 0.01 + base));
        if (ambition > randomInt(0, 100))
            need /= std::max<int64_t>(1, static_cast<int64_t>(bordering.size()));

        std::vector<Spot*> adjacent;
        for (Spot* spot : bordering) {
            if (open.count(spot))
                adjacent.push_back(spot);
        }
        // With no open spot bordering the target, every open spot is tried, in stable order of
        // gain.
        if (adjacent.empty()) {
            adjacent.assign(open.begin(), open.end());
            std::stable_sort(adjacent.begin(), adjacent.end(), compareSpotGain);
        }
        for (Spot* object : adjacent) {
            if (queue.empty())
                break;
            SpotData& spot = *object->record;
            int64_t rest = need;
            int64_t count = spot.countLeaders();
            int64_t placed = 0;
            while ((!capped || count < cap) && !queue.empty()) {
                // A queued leader already working at this spot stays and is not stamped; only when
                // there is none is a leader taken from the same spot group, and that leader is
                // marked as acted.
                auto taken = std::find_if(queue.begin(), queue.end(),
                                          [&](const UnitData* leader) { return leader->workSpot == &spot; });
                const bool moves = taken == queue.end();
                if (moves) {
                    taken = std::find_if(queue.begin(), queue.end(), [&](const UnitData* leader) {
                        return isSameSpotGroup(*leader->workSpot, spot, groups);
                    });
                }
                if (taken == queue.end())
                    break;
                UnitData* leader = *taken;
                queue.erase(taken);
                spot.addTroop(*leader);
                if (moves)
                    leader->markTroopActed();
                rest -= leader->employAffinity;
                ++count;
                ++placed;
                placedThisPass = true;
                // Stop once the summed employ affinity covers the need.
                if (rest <= 0)
                    break;
            }
            // A spot closes when it is full under the cap or took nobody on this visit.
            if ((capped && count >= cap) || placed == 0)
                open.erase(object);
        }
        ++t;
    }
    // Troops no shown spot could take stay where they stood.
    for (UnitData* leader : queue)
        leader->workSpot->addTroop(*leader);
}

// A small generator of its own, so that the worlds do not draw from rand15.
struct Draws {
    uint64_t state;
    int32_t below(int32_t n) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<int32_t>((state >> 33) % static_cast<uint64_t>(n));
    }
};

struct DealingWorld {
    std::unique_ptr<warharness::WarMap> map;
    std::vector<std::string> powers;
};

// Every value comes from one seeded sequence in a fixed order, so a seed always gives the same
// world: 6 to 23 spots, 2 to 4 powers and unit kinds of levels 1, 4, 7 and 10.
DealingWorld buildDealingWorld(uint64_t seed, int32_t crowd) {
    Draws d{seed};
    const int32_t spots = 6 + d.below(18);
    const int32_t powerCount = 2 + d.below(3);
    std::string text = "class dw_c\n{\n\trace = human\n\thp = 100\n}\n";
    for (int32_t u = 0; u < 4; ++u)
        text += "unit dw_u" + std::to_string(u) + "\n{\n\tclass = dw_c\n\tlevel = " + std::to_string(1 + 3 * u) +
                (u == 3 ? "\n\tmember = dw_c*2" : "") + "\n}\n";
    std::vector<std::vector<std::string>> owned(static_cast<size_t>(powerCount));
    std::vector<warharness::Place> places;
    std::vector<std::string> names;
    for (int32_t s = 0; s < spots; ++s)
        names.push_back("dw_s" + std::to_string(s));
    for (int32_t s = 0; s < spots; ++s) {
        // One spot in nine is ownerless.
        const int32_t owner = d.below(9) == 0 ? -1 : d.below(powerCount);
        if (owner >= 0)
            owned[static_cast<size_t>(owner)].push_back(names[static_cast<size_t>(s)]);
        // Gain is 0, 10, 20 or 30, value is 0, 40 or 80, and coordinates run from 0 to 999.
        text += "spot " + names[static_cast<size_t>(s)] + "\n{\n\tgain = " + std::to_string(10 * d.below(4)) +
                "\n\tvalue = " + std::to_string(d.below(3) * 40) + "\n}\n";
        places.push_back({names[static_cast<size_t>(s)].c_str(), d.below(1000), d.below(1000)});
    }
    DealingWorld world;
    for (int32_t p = 0; p < powerCount; ++p) {
        const std::string id = "dw_p" + std::to_string(p);
        world.powers.push_back(id);
        // Each power's master gets a random yabo from 0 to 100, which the planners read as
        // ambition.
        text += "unit dw_lord" + std::to_string(p) + "\n{\n\tclass = dw_c\n\tyabo = " +
                std::to_string(d.below(101)) + "\n}\n";
        text += "power " + id + "\n{\n\tmaster = dw_lord" + std::to_string(p) + "\n";
        if (!owned[static_cast<size_t>(p)].empty())
            text += "\tmember = " + gdtest::joined(owned[static_cast<size_t>(p)]) + "\n";
        text += "}\n";
    }
    world.map = std::make_unique<warharness::WarMap>(text, places, world.powers);
    warharness::WarMap& map = *world.map;
    GameData& data = map.data();
    // Capacities run from 1 to 8, so crowds of 40 or 400 overflow them and reach the uncapped
    // passes.
    data.spotCapacity = 1 + d.below(8);
    for (int32_t s = 0; s < spots; ++s) {
        // A ring with gaps and chords; one spot in eight hidden.
        if (d.below(5) != 0)
            map.link(names[static_cast<size_t>(s)].c_str(), names[static_cast<size_t>((s + 1) % spots)].c_str());
        if (d.below(2) == 0)
            map.link(names[static_cast<size_t>(s)].c_str(), names[static_cast<size_t>(d.below(spots))].c_str());
        if (d.below(8) == 0)
            map.world->event.findSpotObject(names[static_cast<size_t>(s)])->shown = false;
    }
    std::vector<UnitData*> all;
    for (int32_t s = 0; s < spots; ++s) {
        // Spot 0 gets the crowd and every other spot 0 to 4 troops, whether or not a power owns
        // it.
        const int32_t count = s == 0 ? crowd : d.below(5);
        for (int32_t i = 0; i < count; ++i) {
            UnitData* leader = data.createPerson("dw_u" + std::to_string(d.below(4)), false, true);
            leader->isLeader = true;
            leader->frontLine = d.below(3) != 0;
            // Some troops have acted already.
            if (d.below(6) == 0)
                leader->actionTurn = 3;
            map.spot(names[static_cast<size_t>(s)].c_str()).addTroop(*leader);
            all.push_back(leader);
        }
        // Persons who lead no troop stay where they are.
        if (d.below(4) == 0)
            map.spot(names[static_cast<size_t>(s)].c_str()).members.insert(data.createPerson("dw_u0", false, false)->id);
    }
    for (const std::string& id : world.powers) {
        PowerData& power = map.power(id.c_str());
        power.attitude = d.below(4);
    }
    // One world in three has a played person, drawn from among the troops.
    if (!all.empty() && d.below(3) == 0) {
        UnitData* played = all[static_cast<size_t>(d.below(static_cast<int32_t>(all.size())))];
        played->isPlayerPerson = true;
        data.playerPerson = played;
    }
    return world;
}

// Every spot's members and every person's stamp.
std::string dealingState(GameData& data) {
    std::string state;
    for (const auto& [name, spot] : data.spots) {
        state += name + ":";
        for (const std::string& id : spot->members)
            state += " " + id;
        state += "\n";
    }
    for (const auto& [id, person] : data.persons)
        state += id + "@" + std::to_string(person->actionTurn) + " ";
    return state;
}

// Each power in turn chooses its targets and deals its troops; the states after each power and
// the next draw of rand15.
std::vector<std::string> dealAll(uint64_t seed, int32_t crowd, bool former) {
    DealingWorld world = buildDealingWorld(seed, crowd);
    warharness::WarMap& map = *world.map;
    // rand15 is reseeded with the same seed for each run, so the two planners start from identical
    // draws.
    plat::srand15(static_cast<uint32_t>(seed));
    std::vector<std::string> states;
    for (int32_t round = 0; round < 2; ++round) {
        for (const std::string& id : world.powers) {
            map.phaseOf(id, 3 + round);
            map.ctrl().chooseWarTargets();
            if (former)
                formerPlanMovesNoZone(map.ctrl());
            else
                map.ctrl().planMovesNoZone();
            states.push_back(id + " targets " + gdtest::joined(map.ctrl().targetList) + "\n" +
                             dealingState(map.data()));
        }
    }
    // A final draw that differs would show that one planner consumed a different number of draws.
    states.push_back("next draw " + std::to_string(plat::rand15()));
    return states;
}

TEST(MovePlanDealing, PlacesStampsAndDrawsAsTheFormerPlanner) {
    const struct {
        uint64_t seeds;
        int32_t crowd;
    } cases[] = {{150, 0}, {60, 40}, {12, 400}};
    int32_t placedWorlds = 0;
    for (const auto& c : cases) {
        for (uint64_t seed = 1; seed <= c.seeds; ++seed) {
            const std::vector<std::string> former = dealAll(seed, c.crowd, true);
            const std::vector<std::string> now = dealAll(seed, c.crowd, false);
            ASSERT_EQ(former.size(), now.size());
            for (size_t i = 0; i < former.size(); ++i)
                ASSERT_EQ(former[i], now[i]) << "seed " << seed << ", crowd " << c.crowd << ", step " << i;
            // The first power had targets to deal toward.
            placedWorlds += former.front().find(" targets \n") == std::string::npos;
        }
    }
    EXPECT_GT(placedWorlds, 0);
}

} // namespace
