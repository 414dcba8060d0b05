/*
 * Builds a test world from a script, gives each named place a windowless Spot at its map position
 * marked shown, and joins spots through route segments the test adds with link. The listed powers
 * are made active and become the turn order in the same sequence. RouteSegment starts shown and
 * ignores every map call, so showing or removing a spot leaves its segments alone. phaseOf sets
 * the turn and moves the phase to the named power's slot, its index plus two. The WarMap owns each
 * segment, while the spots keep plain pointers to them.
 */
#pragma once
// A world of powers and spots placed on the map and joined by routes, for the computer powers'
// war: targets, raids and the moves around them.
#include "gamedata/GameDataTestUtil.h"

#include "gamedata/PowerData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "world/Spot.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace warharness {

class RouteSegment : public SpotElm {
  public:
    RouteSegment() : SpotElm(nullptr, 0, 0, 0, 0, "segment") { shown = true; }
    void showOnMap() override {}
    void removeFromMap() override {}
    void restoreOnMap() override {}
};

struct Place {
    const char* name;
    int32_t x;
    int32_t y;
};

class WarMap {
  public:
    WarMap(const std::string& script, const std::vector<Place>& places,
           const std::vector<std::string>& powers) {
        world = gdtest::load(script);
        std::vector<std::string> spotNames;
        // Spot records are built in the same order the places are given.
        for (const Place& p : places)
            spotNames.push_back(p.name);
        gdtest::buildRecords(*world->data, spotNames, powers);
        for (const Place& p : places) {
            auto object = std::make_unique<Spot>(nullptr, p.x, p.y, "", world->data->findSpot(p.name));
            object->shown = true;
            world->event.spotObjects[p.name] = std::move(object);
        }
        for (const std::string& id : powers)
            world->data->findPower(id)->active = true;
        world->ctrl.powerOrder = powers;
        // The capacities a new world reads, at their defaults.
        world->data->spotCapacity = 12;
        world->data->warCapacity = 16;
    }
    void link(const char* a, const char* b) {
        segments_.push_back(std::make_unique<RouteSegment>());
        SpotElm* segment = segments_.back().get();
        Spot* from = world->event.findSpotObject(a);
        Spot* to = world->event.findSpotObject(b);
        // A segment's neighbours are its two end spots, and each spot lists the segment, so two
        // spots reach each other through it and not directly.
        segment->neighbours = {from, to};
        from->neighbours.push_back(segment);
        to->neighbours.push_back(segment);
    }
    // The power's phase of the given turn.
    void phaseOf(const std::string& power, int32_t turn) {
        GameCtrl& ctrl = world->ctrl;
        ctrl.turn = turn;
        // If the power is not in the order, the phase keeps its old value; if it appears twice,
        // the later slot wins.
        for (size_t i = 0; i < ctrl.powerOrder.size(); ++i)
            if (ctrl.powerOrder[i] == power)
                ctrl.phase = static_cast<int32_t>(i) + 2;
    }
    GameData& data() { return *world->data; }
    GameCtrl& ctrl() { return world->ctrl; }
    SpotData& spot(const char* name) { return *world->data->findSpot(name); }
    PowerData& power(const char* id) { return *world->data->findPower(id); }
    std::vector<UnitData*> leaders(const char* spotName) { return spot(spotName).getLeaders(false, false); }

    std::unique_ptr<gdtest::World> world;

  private:
    // Holding the segments here keeps the pointers in the spots' neighbour lists valid for as long
    // as the WarMap lives.
    std::vector<std::unique_ptr<RouteSegment>> segments_;
};

} // namespace warharness
