// Game modes, the start of a scenario with its capacities, flags and initial persons, a new game's
// player and actors, and the monsters of ownerless spots.
#include "gamedata/GameDataTestUtil.h"

#include "base/DataPath.h"
#include "flow/GameManager.h"
#include "flow/Player.h"
#include "gamedata/PowerData.h"
#include "gamedata/SaveFile.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "platform/InputQueue.h"
#include "platform/Sys.h"
#include "platform/Window.h"
#include "scriptlang/ScriptTestUtil.h"
#include "world/Spot.h"

#include <gtest/gtest.h>

namespace {

using gdtest::buildRecords;
using gdtest::load;

// Keeps the titles it is given; nothing else of a window is used here.
class NewGameTitleWindow : public plat::Window {
  public:
    int32_t width() const override { return 800; }
    int32_t height() const override { return 600; }
    // Each call appends, so titles.back() is the latest title, and the vector shows how often the
    // title was set.
    void setTitle(const std::string& cp932) override { titles.push_back(cp932); }
    bool setCursorFile(const std::string&) override { return false; }
    bool pollEvent(plat::Event&) override { return false; }
    bool waitEvent(plat::Event&, int32_t) override { return false; }
    void presentBitmap(const plat::Bitmap&) override {}
    void setInputBuffered(bool) override {}
    plat::InputQueue& input() override { return queue; }
    void endFrame() override {}
    int64_t frameNumber() const override { return 0; }
    void postClose() override {}

    std::vector<std::string> titles;
    plat::InputQueue queue;
};

// neutral_min equals neutral_max and the member counts are equal too, so those counts have no
// range to draw from; hero is the initial player unit, heir gets initial only through super, lord
// leads realm, and t1 and t2 differ in their actor flag.
const char* const kNewGameWorld = R"(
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
    scripttest::GlobalsGuard globals;
    auto w = load(kNewGameWorld);
    NewGameTitleWindow window;
    w->data->window = &window;
    const struct {
        int32_t mode;
        bool debug;
        const char* title;
    } cases[] = {{0, false, "辺境  イージーモード"}, {1, false, "辺境"},
                 {2, false, "辺境  ハードモード"},   {3, false, "辺境  ルナティックモード"},
                 {1, true, "辺境　デバッグモード"},  {2, true, "辺境  ハードモード　デバッグモード"}};
    // Mode 1 adds no suffix; debug mode adds its own after any mode suffix, behind a full-width
    // space.
    for (const auto& c : cases) {
        debugMode = c.debug;
        w->data->setGameMode(c.mode);
        EXPECT_EQ(w->data->gameMode, c.mode);
        ASSERT_FALSE(window.titles.empty());
        EXPECT_EQ(window.titles.back(), c.title);
        // Setting the mode chooses no player power.
        EXPECT_EQ(w->data->playerPower, nullptr);
    }
    debugMode = false;
    // A mode above 3 is held at 3.
    w->data->setGameMode(9);
    EXPECT_EQ(w->data->gameMode, 3);
    EXPECT_EQ(window.titles.back(), "辺境  ルナティックモード");
}

TEST(ScenarioStart, CapacitiesFlagsAndInitialPersons) {
    auto w = load(kNewGameWorld);
    GameData& data = *w->data;
    data.setVariableText("old", "x", true);
    data.setGameMode(2);
    // startScenario wipes the variables set before it and publishes the mode values as @
    // variables.
    data.startScenario("");
    EXPECT_FALSE(data.variableExists("old"));
    // The hard-mode spot_capacity of 30 comes out 24, both in the field and in @spot_capacity.
    EXPECT_EQ(data.spotCapacity, 24);
    EXPECT_EQ(data.peekVariable("@spot_capacity")->value, 24);
    EXPECT_EQ(data.warCapacity, 8);
    EXPECT_EQ(data.maxUnit, 1000);
    EXPECT_EQ(data.gainPer, 200);
    EXPECT_EQ(data.peekVariable("@gamemode")->value, 2);
    // Mode 2 turns on each flag listed in mode_hard.
    EXPECT_EQ(data.peekVariable("@mode_dead")->value, 1);
    EXPECT_EQ(data.peekVariable("@mode_nozone")->value, 1);
    ASSERT_NE(data.playerPerson, nullptr);
    EXPECT_EQ(data.playerPerson->id, "hero");
    EXPECT_TRUE(data.playerPerson->isLeader);
    EXPECT_TRUE(data.playerPerson->isActor);
    const std::vector<UnitData*> troop = data.playerPerson->getTroop();
    // hero's troop is hero and the two soldiers from its member list, and all three are actors.
    ASSERT_EQ(troop.size(), 3u);
    EXPECT_TRUE(troop[1]->isActor);
    EXPECT_TRUE(troop[2]->isActor);
    EXPECT_NE(data.findPerson("base"), nullptr);
    // "initial" inherited through "super" does not count.
    EXPECT_EQ(data.findPerson("heir"), nullptr);
}

TEST(NewGame, PowerChoiceActorsAndNeutralSpots) {
    auto w = load(kNewGameWorld);
    GameData& data = *w->data;
    data.setGameMode(1);
    data.startScenario("");
    // The seed is set before the records are built, so the monster draws repeat.
    plat::srand15(5);
    buildRecords(data, {"keep", "marsh", "void"}, {"realm"});
    // Lowered after startScenario, so startNewGame sees a capacity of 1.
    data.spotCapacity = 1;
    PowerData* realm = data.findPower("realm");
    ASSERT_NE(realm, nullptr);
    // With no person but a power given, the power's master lord becomes the player person.
    data.startNewGame(nullptr, realm);
    EXPECT_EQ(data.playerPower, realm);
    EXPECT_TRUE(realm->playerControlled);
    ASSERT_NE(data.playerPerson, nullptr);
    EXPECT_EQ(data.playerPerson->id, "lord");
    EXPECT_TRUE(data.playerPerson->isPlayerPerson);
    EXPECT_TRUE(data.findPerson("t1")->isActor);
    // t1's actor = on makes it an actor and t2's actor = off leaves it none.
    EXPECT_FALSE(data.findPerson("t2")->isActor);
    EXPECT_EQ(w->ctrl.powerOrder, (std::vector<std::string>{"realm"}));

    // One troop (capacity 1), its members cut to 7; held and monster-less spots get none.
    const SpotData* marsh = data.findSpot("marsh");
    // One leader and its seven members.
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

TEST(NewGame, StartingForgetsTheScriptsAndWarnsTheSpectator) {
    auto w = load(kNewGameWorld);
    GameData& data = *w->data;
    data.startScenario("");
    const struct {
        const char* person;
        size_t notices;
    } cases[] = {{"hero", 0}, {nullptr, 4}};
    for (const auto& c : cases) {
        // Script strings and the world music flag are set again each round, so each startNewGame
        // is seen clearing them.
        w->event.stringVars["left"] = {"over"};
        w->event.worldMusicFlag = true;
        w->event.noticeLog.clear();
        data.startNewGame(c.person ? data.findPerson(c.person) : nullptr, nullptr);
        EXPECT_TRUE(w->event.stringVars.empty());
        EXPECT_FALSE(w->event.worldMusicFlag);
        ASSERT_EQ(w->event.noticeLog.size(), c.notices) << (c.person ? c.person : "spectator");
    }
    // noticeLog was cleared before the last round, so this is the spectator's log.
    EXPECT_EQ(w->event.noticeLog,
              (std::vector<std::string>{"デモ中はスペースキーか中央クリックを押し続ける事で\nポーズできます",
                                        "100", "", ""}));
}

TEST(NewGame, ALoadedGameForgetsTheScriptsAndRestartsTheSpotMusic) {
    auto w = load(kNewGameWorld);
    GameData& data = *w->data;
    data.startScenario("");
    SaveOutStream header;
    writeSaveHeader(header, SaveHeader{});
    const std::vector<uint8_t> image = data.buildSaveImage(header.bytes.data(), header.bytes.size());

    const auto manager = std::make_unique<GameManager>();
    manager->gameEvent.setupTitleMenu(*manager);
    GameEvent& event = manager->gameEvent;
    // data is pointed at the manager's event so that the load clears that event's state.
    data.gameEvent = &event;
    event.stringVars["left"] = {"over"};
    event.worldMusicFlag = true;
    Player& player = *event.playerController();
    player.spotMusic = true;
    // Every turn flag is raised so the load is seen lowering each one.
    w->ctrl.delegated = w->ctrl.newTurn = w->ctrl.playerTurn = w->ctrl.playerEnd = w->ctrl.computerTurn =
        true;
    data.loadSaveImage(image);
    EXPECT_TRUE(event.stringVars.empty());
    EXPECT_FALSE(event.worldMusicFlag);
    EXPECT_FALSE(player.spotMusic);
    EXPECT_FALSE(w->ctrl.delegated || w->ctrl.newTurn || w->ctrl.playerTurn || w->ctrl.playerEnd ||
                 w->ctrl.computerTurn);
    // manager is destroyed before w, so data is pointed back at w's event first.
    data.gameEvent = &w->event;
}

TEST(NewGame, NeutralMaxDefaultsToTheCappedSpotCapacity) {
    auto w = load(R"(
context
{
	spot_capacity = 30
}
)");
    GameData& data = *w->data;
    data.startScenario("");
    // A capacity of 30 comes out 24 outside hard mode too, and neutral_max, not given, takes that
    // 24.
    EXPECT_EQ(data.spotCapacity, 24);
    EXPECT_EQ(data.contextInt("neutral_max"), 24);
}

TEST(NewGame, NegativeCapacityCreatesNothing) {
    auto w = load(kNewGameWorld);
    GameData& data = *w->data;
    data.startScenario("");
    buildRecords(data, {"marsh"}, {});
    data.spotCapacity = -5;
    const size_t before = data.persons.size();
    // A negative capacity builds no monster troops at all.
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
    // 100000 troops of at least 7 members ask for far more than 1000, yet marsh holds exactly 1000
    // and no other persons exist.
    EXPECT_EQ(data.persons.size(), 1000u);
    EXPECT_EQ(data.findSpot("marsh")->members.size(), 1000u);
}

TEST(NewGame, RaisableSpotsAreOwnerlessShownAndAllowed) {
    auto w = load(kNewGameWorld);
    GameData& data = *w->data;
    buildRecords(data, {"keep", "marsh", "void", "fen"}, {"realm"});
    for (const char* name : {"keep", "marsh", "void", "fen"}) {
        auto object = std::make_unique<Spot>(nullptr, 16, 16, "", data.findSpot(name));
        // void gets a spot object that is not shown.
        object->shown = std::string(name) != "void";
        w->event.spotObjects[name] = std::move(object);
    }
    // keep is held by realm, void is not shown and fen has no_raise, so marsh alone is raisable
    // and takes neutralPower as its working power, while keep's stays null.
    const std::vector<SpotData*> raisable = data.getRaisableSpots();
    ASSERT_EQ(raisable.size(), 1u);
    EXPECT_EQ(raisable[0]->id, "marsh");
    EXPECT_EQ(raisable[0]->workPower, &data.neutralPower);
    EXPECT_EQ(data.findSpot("keep")->workPower, nullptr);
    // The spot objects hold pointers to data's spot records, so they are cleared before the world
    // goes.
    w->event.spotObjects.clear();
}

TEST(NewGame, AStartedGameSavesAndLoadsByteForByte) {
    auto w = load(kNewGameWorld);
    GameData& data = *w->data;
    data.setGameMode(2);
    data.startScenario("");
    // A fixed seed keeps the started game's draws repeatable.
    plat::srand15(9);
    buildRecords(data, {"keep", "marsh", "void"}, {"realm"});
    data.startNewGame(data.findPerson("hero"), nullptr);
    SaveOutStream header;
    writeSaveHeader(header, SaveHeader{});
    std::vector<uint8_t> first = data.buildSaveImage(header.bytes.data(), header.bytes.size());
    auto other = load(kNewGameWorld);
    NewGameTitleWindow window;
    other->data->window = &window;
    other->data->loadSaveImage(first);
    EXPECT_EQ(other->data->gameMode, 2);
    // Loading sets mode 2 once, so the hard-mode title is set a single time.
    EXPECT_EQ(window.titles, (std::vector<std::string>{"辺境  ハードモード"}));
    EXPECT_EQ(other->data->playerPerson->id, "hero");
    std::vector<uint8_t> second = other->data->buildSaveImage(header.bytes.data(), header.bytes.size());
    // Both images are unscrambled before comparing, and the second save must match the first byte
    // for byte.
    unscramble(first);
    unscramble(second);
    EXPECT_EQ(first, second);
}

} // namespace
