// Game modes, the start of a scenario with its capacities, flags and initial persons, a new game's
// player and actors, and the monsters of ownerless spots.
#include "gamedata/GameDataTestUtil.h"

#include "engine/DataPath.h"
#include "gamedata/PowerData.h"
#include "gamedata/SaveFile.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "platform/Sys.h"
#include "world/Spot.h"

#include <gtest/gtest.h>

namespace {

using gdtest::buildRecords;
using gdtest::load;

const char* const kWorld = R"(
context
{
	title_name = 辺境
	spot_capacity@hard = 30
	war_capacity = 8
	mode_hard = dead, nozone
	neutral_min = 2
	neutral_max = 2
	neutral_member_min = 12
	neutral_member_max = 12
	actor_per = 50
}
class soldier
{
	race = human
	hp = 100
}
class slime
{
	race = beast
	hp = 10
}
unit hero
{
	class = soldier
	talent = on
	initial = on
	player = on
	member = soldier*2
}
unit base
{
	class = soldier
	initial = on
}
unit heir : base
{
	class = soldier
	player = on
}
unit lord
{
	class = soldier
	talent = on
	yabo = 100
}
unit t1
{
	class = soldier
	talent = on
	actor = on
}
unit t2
{
	class = soldier
	talent = on
	actor = off
	yabo = 100
}
power realm
{
	master = lord
	member = keep
}
spot keep
{
	member = lord, t1, t2
	monster = slime
}
spot marsh
{
	monster = slime
}
spot void
{
}
spot fen
{
	no_raise = on
}
)";

TEST(GameModes, TitleCarriesTheModeSuffix) {
    auto w = load(kWorld);
    const std::vector<std::pair<int32_t, std::string>> cases = {
        {0, "辺境  イージーモード"}, {1, "辺境"}, {2, "辺境  ハードモード"}, {3, "辺境  ルナティックモード"}};
    for (const auto& [mode, title] : cases) {
        w->data->setGameMode(mode);
        EXPECT_EQ(w->data->gameMode, mode);
        EXPECT_EQ(w->data->windowTitle, title);
        EXPECT_EQ(w->data->playerPower, nullptr);
    }
    w->data->setGameMode(9);
    EXPECT_EQ(w->data->gameMode, 3);
}

TEST(ScenarioStart, CapacitiesFlagsAndInitialPersons) {
    auto w = load(kWorld);
    GameData& data = *w->data;
    data.setVariableText("old", "x", true);
    data.setGameMode(2);
    data.startScenario("");
    EXPECT_FALSE(data.variableExists("old"));
    EXPECT_EQ(data.spotCapacity, 24);
    EXPECT_EQ(data.peekVariable("@spot_capacity")->value, 24);
    EXPECT_EQ(data.warCapacity, 8);
    EXPECT_EQ(data.maxUnit, 1000);
    EXPECT_EQ(data.gainPer, 200);
    EXPECT_EQ(data.peekVariable("@gamemode")->value, 2);
    EXPECT_EQ(data.peekVariable("@mode_dead")->value, 1);
    EXPECT_EQ(data.peekVariable("@mode_nozone")->value, 1);
    ASSERT_NE(data.playerPerson, nullptr);
    EXPECT_EQ(data.playerPerson->id, "hero");
    EXPECT_TRUE(data.playerPerson->isLeader);
    EXPECT_TRUE(data.playerPerson->isActor);
    const std::vector<UnitData*> troop = data.playerPerson->getTroop();
    ASSERT_EQ(troop.size(), 3u);
    EXPECT_TRUE(troop[1]->isActor);
    EXPECT_TRUE(troop[2]->isActor);
    EXPECT_NE(data.findPerson("base"), nullptr);
    // "initial" inherited through "super" does not count.
    EXPECT_EQ(data.findPerson("heir"), nullptr);
}

TEST(NewGame, PowerChoiceActorsAndNeutralSpots) {
    auto w = load(kWorld);
    GameData& data = *w->data;
    data.setGameMode(1);
    data.startScenario("");
    plat::srand15(5);
    buildRecords(data, {"keep", "marsh", "void"}, {"realm"});
    data.spotCapacity = 1;
    PowerData* realm = data.findPower("realm");
    ASSERT_NE(realm, nullptr);
    data.startNewGame(nullptr, realm);
    EXPECT_EQ(data.playerPower, realm);
    EXPECT_TRUE(realm->playerControlled);
    ASSERT_NE(data.playerPerson, nullptr);
    EXPECT_EQ(data.playerPerson->id, "lord");
    EXPECT_TRUE(data.playerPerson->isPlayerPerson);
    EXPECT_TRUE(data.findPerson("t1")->isActor);
    EXPECT_FALSE(data.findPerson("t2")->isActor);
    EXPECT_EQ(w->ctrl.powerOrder, (std::vector<std::string>{"realm"}));

    // One troop (capacity 1), its members cut to 7; held and monster-less spots get none.
    const SpotData* marsh = data.findSpot("marsh");
    EXPECT_EQ(marsh->members.size(), 8u);
    size_t leaders = 0;
    for (const std::string& id : marsh->members) {
        const UnitData* p = data.findPerson(id);
        ASSERT_NE(p, nullptr);
        if (p->isLeader) {
            ++leaders;
            EXPECT_EQ(p->troopMembers.size(), 7u);
        }
    }
    EXPECT_EQ(leaders, 1u);
    EXPECT_TRUE(data.findSpot("void")->members.empty());
    for (const std::string& id : data.findSpot("keep")->members)
        EXPECT_FALSE(data.findPerson(id)->isLeader && data.findPerson(id)->className == "slime");
}

TEST(NewGame, NegativeCapacityCreatesNothing) {
    auto w = load(kWorld);
    GameData& data = *w->data;
    data.startScenario("");
    buildRecords(data, {"marsh"}, {});
    data.spotCapacity = -5;
    const size_t before = data.persons.size();
    data.populateNeutralSpots();
    EXPECT_EQ(data.persons.size(), before);
}

TEST(NewGame, OneSpotNeverGetsMoreThanAThousandMonsters) {
    auto w = load(R"(
context
{
	neutral_min = 100000
	neutral_max = 100000
	neutral_member_min = 7
}
class slime
{
	race = beast
}
spot marsh
{
	monster = slime
}
)");
    GameData& data = *w->data;
    buildRecords(data, {"marsh"}, {});
    data.spotCapacity = 100000;
    data.populateNeutralSpots();
    EXPECT_EQ(data.persons.size(), 1000u);
    EXPECT_EQ(data.findSpot("marsh")->members.size(), 1000u);
}

TEST(NewGame, RaisableSpotsAreOwnerlessShownAndAllowed) {
    auto w = load(kWorld);
    GameData& data = *w->data;
    buildRecords(data, {"keep", "marsh", "void", "fen"}, {"realm"});
    std::vector<std::unique_ptr<Spot>> objects;
    for (const char* name : {"keep", "marsh", "void", "fen"}) {
        objects.push_back(std::make_unique<Spot>(data.findSpot(name), Rect{0, 0, 32, 32}));
        objects.back()->shown = std::string(name) != "void";
        w->event.spotObjects[name] = objects.back().get();
    }
    const std::vector<SpotData*> raisable = data.getRaisableSpots();
    ASSERT_EQ(raisable.size(), 1u);
    EXPECT_EQ(raisable[0]->id, "marsh");
    EXPECT_EQ(raisable[0]->workPower, &data.neutralPower);
    EXPECT_EQ(data.findSpot("keep")->workPower, nullptr);
    w->event.spotObjects.clear();
}

TEST(NewGame, AStartedGameSavesAndLoadsByteForByte) {
    auto w = load(kWorld);
    GameData& data = *w->data;
    data.setGameMode(2);
    data.startScenario("");
    plat::srand15(9);
    buildRecords(data, {"keep", "marsh", "void"}, {"realm"});
    data.startNewGame(data.findPerson("hero"), nullptr);
    SaveOutStream header;
    writeSaveHeader(header, SaveHeader{});
    std::vector<uint8_t> first = data.buildSaveImage(header.bytes.data(), header.bytes.size());
    auto other = load(kWorld);
    other->data->loadSaveImage(first);
    EXPECT_EQ(other->data->gameMode, 2);
    EXPECT_EQ(other->data->windowTitle, "辺境  ハードモード");
    EXPECT_EQ(other->data->playerPerson->id, "hero");
    std::vector<uint8_t> second = other->data->buildSaveImage(header.bytes.data(), header.bytes.size());
    unscramble(first);
    unscramble(second);
    EXPECT_EQ(first, second);
}

} // namespace
