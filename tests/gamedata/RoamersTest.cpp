// Roaming persons listed, moved and kept across a save; zones loaded, tested and kept on load.
#include "gamedata/GameDataTestUtil.h"

#include "base/DataPath.h"
#include "gamedata/ContextSettings.h"
#include "gamedata/SaveFile.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "platform/Sys.h"
#include "world/Spot.h"

#include <gtest/gtest.h>

namespace {

using gdtest::buildRecords;
using gdtest::load;

// Builds a world with two zone lists, zone0 holding spots a and b and zone2 holding c and ghost,
// which has no spot block; getZoneSpots("c") returning one spot below shows that ghost is dropped.
// The fixed person anchored starts in spot a beside wanderer.
const char* const kRoamersWorld = R"(
context
{
	zone0 = a, b
	zone2 = c, ghost
}
class soldier
{
	race = human
	hp = 100
}
unit wanderer
{
	class = soldier
	talent = on
}
unit anchored
{
	class = soldier
	talent = on
	fix = on
}
spot a
{
	member = wanderer, anchored
}
spot b
{
}
spot c
{
}
)";

// The destructor sets the global zonesOff back to true, so a later test starts with zones off even
// when an ASSERT ends this one early.
struct RoamersZonesRestored {
    ~RoamersZonesRestored() { zonesOff = true; }
};

// loadZones with the "zone" prefix reads both context lists and turns zones on, while "none" turns
// them off; with zones off, a and c count as one zone and no spot list is returned.
TEST(Zones, LoadTestAndList) {
    RoamersZonesRestored restore;
    auto w = load(kRoamersWorld);
    GameData& data = *w->data;
    // Builds the spot records for a, b and c and no powers, so that zone lookups and roamer
    // placement have spots to find.
    buildRecords(data, {"a", "b", "c"}, {});
    data.loadZones("zone");
    ASSERT_EQ(data.zones.size(), 2u);
    EXPECT_FALSE(zonesOff);
    EXPECT_TRUE(data.isSameZone("a", "b"));
    EXPECT_FALSE(data.isSameZone("a", "c"));
    // An unknown spot shares a zone with nothing, even when the other spot is known.
    EXPECT_FALSE(data.isSameZone("nowhere", "a"));
    const auto& spots = data.getZoneSpots("c");
    ASSERT_EQ(spots.size(), 1u);
    EXPECT_EQ(spots[0]->id, "c");
    EXPECT_TRUE(data.getZoneSpots("nowhere").empty());

    data.loadZones("none");
    EXPECT_TRUE(zonesOff);
    EXPECT_TRUE(data.isSameZone("a", "c"));
    EXPECT_TRUE(data.getZoneSpots("a").empty());
}

// Places two persons as roamers in spot a and checks that placement resets their standing. It then
// checks listing with and without a spot filter, random moves between joined spots, and removal.
TEST(Roamers, AddListRemoveAndMove) {
    auto w = load(kRoamersWorld);
    GameData& data = *w->data;
    buildRecords(data, {"a", "b", "c"}, {});
    // addRoamer takes the new sortPriority from spotCapacity, so setting 12 here makes the
    // expected value below 12.
    data.spotCapacity = 12;
    UnitData& wanderer = *data.findPerson("wanderer");
    UnitData& anchored = *data.findPerson("anchored");
    wanderer.isLeader = true;
    wanderer.merits = 50;
    wanderer.loyal = 3;
    data.addRoamer(wanderer, "a");
    data.addRoamer(anchored, "a");
    EXPECT_FALSE(wanderer.isLeader);
    EXPECT_EQ(wanderer.merits, 0);
    EXPECT_EQ(wanderer.loyal, 100);
    EXPECT_EQ(wanderer.sortPriority, 12);
    const std::string a = "a";
    // Before wanderer's appearanceTurn is set, both roamers are listed at a; with it set to 5, a
    // is left with one. With no spot given, false still lists both while true lists one.
    EXPECT_EQ(data.getRoamers(&a, false).size(), 2u);
    wanderer.appearanceTurn = 5;
    EXPECT_EQ(data.getRoamers(&a, false).size(), 1u);
    EXPECT_EQ(data.getRoamers(nullptr, false).size(), 2u);
    EXPECT_EQ(data.getRoamers(nullptr, true).size(), 1u);
    // Resets the appearance turn so that wanderer can take part in the moves that follow.
    wanderer.appearanceTurn = 0;

    // Without joined spots nobody moves.
    data.moveRoamers();
    EXPECT_EQ(wanderer.locationSpot, "a");

    // a - b joined: the wanderer ends at a or b, the fixed one stays.
    auto ownedA = std::make_unique<Spot>(nullptr, 5, 5, "", data.findSpot("a"));
    // The two Spot objects wrap the records for a and b, and their neighbour lists are filled both
    // ways below so a move can go either way.
    auto ownedB = std::make_unique<Spot>(nullptr, 105, 5, "", data.findSpot("b"));
    Spot& sa = *ownedA;
    Spot& sb = *ownedB;
    sa.shown = sb.shown = true;
    sa.neighbours.push_back(&sb);
    sb.neighbours.push_back(&sa);
    // Ownership moves into the event's spotObjects map, which is where moveRoamers finds the
    // joined spots; the references sa and sb stay valid because the objects do not move.
    w->event.spotObjects["a"] = std::move(ownedA);
    w->event.spotObjects["b"] = std::move(ownedB);
    std::set<std::string> seen;
    // Seeds rand15 with 3 so that the 40 moves draw the same numbers on every run.
    plat::srand15(3);
    for (int i = 0; i < 40; ++i) {
        data.moveRoamers();
        seen.insert(wanderer.locationSpot);
        EXPECT_EQ(anchored.locationSpot, "a");
    }
    // Over 40 moves the wanderer visits both joined spots, while anchored, which has fix = on, is
    // checked to stay at a on every move.
    EXPECT_EQ(seen, (std::set<std::string>{"a", "b"}));
    // Frees the Spot objects here, before the spot records they refer to are affected by the
    // removals below.
    w->event.spotObjects.clear();

    // An unknown id yields nullptr, while a known one returns the same UnitData, clears its
    // locationSpot and takes the roamer count from 2 to 1.
    EXPECT_EQ(data.removeRoamer("nobody"), nullptr);
    EXPECT_EQ(data.removeRoamer("wanderer"), &wanderer);
    EXPECT_TRUE(wanderer.locationSpot.empty());
    EXPECT_EQ(data.roamers.size(), 1u);
}

// Builds a save image with a default header and unscrambles it, so that two images can be compared
// byte for byte.
std::vector<uint8_t> roamersContentOf(GameData& data) {
    SaveOutStream header;
    writeSaveHeader(header, SaveHeader{});
    std::vector<uint8_t> image = data.buildSaveImage(header.bytes.data(), header.bytes.size());
    unscramble(image);
    return image;
}

// Saves a world with wanderer roaming at b, loads that image into a fresh world and saves again,
// expecting identical bytes; zones come back on load unless the saved @mode_nozone variable is
// set.
TEST(Roamers, RoamersAndZonesComeBackOnLoad) {
    RoamersZonesRestored restore;
    auto w = load(kRoamersWorld);
    GameData& data = *w->data;
    data.startScenario("");
    EXPECT_FALSE(zonesOff); // zones load with the scenario
    buildRecords(data, {"a", "b", "c"}, {});
    // Takes wanderer out of spot a's members before it roams at b, so that it is not also kept as
    // a member of a.
    data.findSpot("a")->members.erase("wanderer");
    data.addRoamer(*data.findPerson("wanderer"), "b");
    const std::vector<uint8_t> first = roamersContentOf(data);

    auto other = load(kRoamersWorld);
    // Turns zones off first, so that zonesOff being false afterwards shows loadSaveImage turned
    // them back on.
    zonesOff = true;
    other->data->loadSaveImage(first);
    EXPECT_FALSE(zonesOff);
    EXPECT_EQ(other->data->zones.size(), 2u);
    ASSERT_EQ(other->data->roamers.size(), 1u);
    EXPECT_EQ((*other->data->roamers.begin())->id, "wanderer");
    EXPECT_EQ(roamersContentOf(*other->data), first);

    // With @mode_nozone set to 1 in the saved state, loading that image leaves zones off.
    data.setVariableInt("@mode_nozone", 1, true);
    auto third = load(kRoamersWorld);
    third->data->loadSaveImage(roamersContentOf(data));
    EXPECT_TRUE(zonesOff);
}

} // namespace
