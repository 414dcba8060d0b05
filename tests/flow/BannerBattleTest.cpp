// A person played alone on the battle field: the raised banner's battle stands the person's troop
// under the player against the spot's holders, with neither the scripts' armies nor any power's
// actors; a battle it takes no part in is watched; the player commands its side in its own turn
// whether it roams or governs; a won banner founds the person's power at the spot, which the game
// then plays as a power, and a lost one leaves it roaming.
#include "battle/BattleHarness.h"
#include "battle/Enemy.h"
#include "battle/GrassMap.h"
#include "battle/Unit.h"
#include "flow/DialogWnd.h"
#include "flow/GameEvent.h"
#include "flow/GameManager.h"
#include "flow/GameWorldUiHost.h"
#include "flow/Player.h"
#include "gamedata/GameData.h"
#include "gamedata/PowerData.h"
#include "gamedata/SaveFile.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "world/GameCtrl.h"
#include "worldui/HeroMenuWnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

// The scripts' armies and an actor of a power, which must not fight for the person: their classes
// alone are bn_guard and bn_raider.
const char* const kBannerScript = "context {\n"
                                  " wardens = bn_guard\n"
                                  " raiders = bn_raider\n"
                                  "}\n"
                                  "field grass {\n image = grass\n}\n"
                                  "class bn_foot {\n image = soldier\n}\n"
                                  "class bn_beast {\n image = lord\n}\n"
                                  "class bn_guard {\n image = knight\n}\n"
                                  "class bn_raider {\n image = archer\n}\n"
                                  "unit bn_hero {\n name = 旗手\n class = bn_foot\n talent = on\n}\n"
                                  "unit bn_captain {\n class = bn_guard\n talent = on\n actor = on\n}\n"
                                  "unit bn_lord {\n name = 砦主\n class = bn_guard\n talent = on\n}\n"
                                  "unit bn_knight {\n name = 騎士\n class = bn_foot\n talent = on\n actor = on\n}\n"
                                  "power bn_free {\n name = 自由領\n master = bn_lord\n free_raise = on\n}\n"
                                  "spot bn_wild {\n name = 荒れ野\n}\n"
                                  "spot bn_fort {\n name = 自由砦\n}\n"
                                  "spot bn_keep {\n name = 本城\n}\n"
                                  "event world {\n}\n";

class BannerBattle {
  public:
    BannerBattle() {
        harness.write("stage/test1.map", battletest::grassMapBytes(40));
        started = harness.startUp(kBannerScript, 5);
        if (!started)
            return;
        GameData& d = data();
        for (const char* name : {"bn_wild", "bn_fort", "bn_keep"})
            d.getOrLoadSpot(name);
        d.setVariableText("atk_army", "wardens", true);
        d.setVariableInt("atk_min", 3, true);
        d.setVariableInt("atk_max", 3, true);
        d.setVariableText("def_army", "raiders", true);
        d.setVariableInt("def_min", 2, true);
        d.setVariableInt("def_max", 2, true);
        // An actor of a power, leading a troop of its own elsewhere.
        UnitData* captain = d.createPerson("bn_captain", false, false);
        captain->isLeader = true;
        d.findSpot("bn_keep")->addTroop(*captain);
        // The person roams with two followers.
        hero = d.createPerson("bn_hero", false, false);
        for (int i = 0; i < 2; ++i)
            hero->troopMembers.push_back(d.createPerson("bn_foot", false, false)->id);
        d.setPlayerPerson(*hero);
    }
    GameData& data() { return harness.manager().gameData; }
    GameEvent& event() { return harness.manager().gameEvent; }
    GameCtrl& ctrl() { return harness.manager().gameCtrl; }

    // A beast leader with a follower stationed at the spot.
    std::vector<UnitData*> stationBeasts(const char* spotName) {
        UnitData* leader = data().createPerson("bn_beast", false, false);
        leader->isLeader = true;
        UnitData* follower = data().createPerson("bn_beast", false, false);
        leader->troopMembers = {follower->id};
        data().findSpot(spotName)->addTroop(*leader);
        return {leader, follower};
    }
    // The hero roams at the spot and raises its banner there, as the hero menu's answer does.
    void raiseBanner(const char* spotName) {
        data().addRoamer(*hero, spotName);
        hero->isLeader = true;
        heroMenuWnd.controller = event().player;
        gameWorldUiHost().startBannerBattle(heroMenuWnd, *hero);
        heroMenuWnd.controller = nullptr;
        startOnTheMap();
    }
    // The entry's caption and fade run into the battle stage, whose start deploys the armies.
    void startOnTheMap() {
        event().battleMapName = "test1";
        GameManager& m = harness.manager();
        started = harness.runStages(400, [&] { return m.gameEvent.stage == 2 && m.runState == 0; });
    }
    static std::vector<const UnitData*> records(const Person* commander) {
        std::vector<const UnitData*> out;
        for (const Unit* unit : commander->units)
            out.push_back(unit->record);
        return out;
    }
    std::vector<const UnitData*> heroTroop() {
        std::vector<const UnitData*> out = {hero};
        for (const std::string& id : hero->troopMembers)
            out.push_back(data().findPerson(id));
        return out;
    }

    battletest::BattleHarness harness;
    bool started = false;
    UnitData* hero = nullptr;
};

TEST(BannerBattle, ThePersonsTroopAttacksUnderThePlayerAndTheSpotsBeastsDefend) {
    BannerBattle battle;
    ASSERT_TRUE(battle.started);
    const std::vector<UnitData*> beasts = battle.stationBeasts("bn_wild");
    battle.raiseBanner("bn_wild");
    ASSERT_TRUE(battle.started);
    GameEvent& e = battle.event();

    // The person and its followers, one troop of the player's own units: no guard of the scripts'
    // attacking army and no actor of a power.
    EXPECT_EQ(BannerBattle::records(e.player), battle.heroTroop());
    ASSERT_EQ(e.player->troops.size(), 1u);
    for (const Unit* unit : e.player->units)
        EXPECT_TRUE(unit->playerControlled);
    EXPECT_EQ(e.player->sideIndex, 0);
    // The spot's beasts hold it, and no raider of the scripts' defending army.
    EXPECT_EQ(BannerBattle::records(e.enemy1), (std::vector<const UnitData*>{beasts[0], beasts[1]}));
    EXPECT_EQ(e.enemy1->sideIndex, 1);
    EXPECT_TRUE(e.enemy2->units.empty());
    for (const Unit* unit : battle.harness.units())
        for (const char* stranger : {"bn_guard", "bn_raider", "bn_captain"})
            EXPECT_NE(unit->record->unitName, stranger);
}

TEST(BannerBattle, APowersSpotIsDefendedByItsGarrison) {
    BannerBattle battle;
    ASSERT_TRUE(battle.started);
    GameData& d = battle.data();
    d.registerPower(*d.getOrLoadPower("bn_free"));
    d.findPower("bn_free")->spots.insert("bn_fort");
    const std::vector<UnitData*> garrison = battle.stationBeasts("bn_fort");
    battle.raiseBanner("bn_fort");
    EXPECT_EQ(BannerBattle::records(battle.event().player), battle.heroTroop());
    EXPECT_EQ(BannerBattle::records(battle.event().enemy1),
              (std::vector<const UnitData*>{garrison[0], garrison[1]}));
}

TEST(BannerBattle, AnUndefendedSpotHasNobodyOnTheHoldersSide) {
    BannerBattle battle;
    ASSERT_TRUE(battle.started);
    battle.raiseBanner("bn_wild");
    EXPECT_EQ(BannerBattle::records(battle.event().player), battle.heroTroop());
    EXPECT_TRUE(battle.event().enemy1->units.empty());
    EXPECT_TRUE(battle.event().enemy2->units.empty());
}

TEST(BannerBattle, ABattleThePersonTakesNoPartInIsWatched) {
    BannerBattle battle;
    ASSERT_TRUE(battle.started);
    battle.data().addRoamer(*battle.hero, "bn_wild");
    // A computer power's raid: the entry gives the player the defending side.
    battle.event().prepareBattle();
    battle.startOnTheMap();
    ASSERT_TRUE(battle.started);
    GameEvent& e = battle.event();
    EXPECT_TRUE(e.player->units.empty());
    EXPECT_EQ(e.player->opponent, nullptr);
    EXPECT_FALSE(e.isPlayerSide(0));
    EXPECT_FALSE(e.isPlayerSide(1));
    // The actor and the scripts' armies are the computer's on both sides.
    const std::vector<const UnitData*> watched = BannerBattle::records(e.enemy2);
    EXPECT_TRUE(std::any_of(watched.begin(), watched.end(),
                            [](const UnitData* p) { return p->unitName == "bn_captain"; }));
    EXPECT_EQ(e.enemy1->units.size(), 2u);
}

TEST(BannerBattle, AScriptedBattleGivesThePersonTheScriptsArmyButNoPowersActor) {
    BannerBattle battle;
    ASSERT_TRUE(battle.started);
    battle.data().addRoamer(*battle.hero, "bn_wild");
    // An event's map battle: no spot, the player's side as the last entry left it.
    battle.harness.setMapBattle("test1");
    battle.event().attackerCommander = battle.event().player;
    battle.harness.startBattleStage();
    std::vector<std::string> names;
    for (const UnitData* record : BannerBattle::records(battle.event().player))
        names.push_back(record->unitName);
    EXPECT_EQ(names, (std::vector<std::string>{"bn_guard", "bn_guard", "bn_guard"}));
}

TEST(BannerBattle, ThePlayerCommandsThePersonsSideInAnyPhaseRoamingOrGoverning) {
    struct Case {
        const char* name;
        bool own;
        bool world;
        uint32_t phase;
        bool governs;
        bool attack;
        bool defend;
        bool side0;
        bool side1;
    };
    const Case cases[] = {
        {"the banner in the person's turn", true, true, 0, false, true, false, true, false},
        {"the banner in a later phase", true, true, 3, false, true, false, true, false},
        {"the governor's own defence", true, true, 0, true, false, true, false, true},
        // A world-map battle of others is watched, whatever the entry gave the player.
        {"a battle of others in the person's turn", false, true, 0, false, false, true, false, false},
        {"a battle of others, governing", false, true, 3, true, true, false, false, false},
        // A scripted battle keeps the old rules: the defence in phase 0, a governor's side later.
        {"a scripted battle in the person's turn", false, false, 0, false, false, true, false, true},
        {"a scripted battle, roaming", false, false, 3, false, true, false, false, false},
        {"a scripted battle, governing", false, false, 3, true, true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BannerBattle battle;
        ASSERT_TRUE(battle.started);
        GameEvent& e = battle.event();
        battle.ctrl().phase = c.phase;
        battle.hero->isGovernor = c.governs;
        e.personTroopLeader = c.own ? battle.hero->id : std::string();
        e.battleSpot = c.world ? battle.data().findSpot("bn_wild") : nullptr;
        e.playerAttacks = c.attack;
        e.playerDefends = c.defend;
        EXPECT_EQ(e.isPlayerSide(0), c.side0);
        EXPECT_EQ(e.isPlayerSide(1), c.side1);
    }
}

TEST(BannerBattle, AWonBannerFoundsThePersonsPowerAtTheSpot) {
    BannerBattle battle;
    ASSERT_TRUE(battle.started);
    battle.stationBeasts("bn_wild");
    battle.raiseBanner("bn_wild");
    GameData& d = battle.data();
    UnitData& hero = *battle.hero;
    const std::vector<std::string> troop = {hero.id, hero.troopMembers[0], hero.troopMembers[1]};
    battle.event().endBattle(0);

    PowerData* power = d.playerPower;
    ASSERT_NE(power, nullptr);
    EXPECT_EQ(power->id, hero.id + "@np");
    EXPECT_EQ(power->master, hero.id);
    EXPECT_TRUE(power->active);
    EXPECT_EQ(power->getName(), "旗手");
    EXPECT_EQ(d.findSpot("bn_wild")->getPower(), power);
    EXPECT_TRUE(hero.isMaster);
    EXPECT_TRUE(hero.locationSpot.empty());
    EXPECT_EQ(d.getRoamers(nullptr, false).size(), 0u);
    EXPECT_EQ(d.playerPerson, &hero);
    EXPECT_FALSE(d.isPersonMode());
    // The person's troop holds the spot; the beasts are gone.
    const MemberSet& members = d.findSpot("bn_wild")->members;
    EXPECT_EQ(members, std::set<std::string>(troop.begin(), troop.end()));
    for (const auto& [id, person] : d.persons)
        EXPECT_NE(person->unitName, "bn_beast") << id;
    // The new power takes its phases, and its troop is the player's to lead in its battles.
    const std::vector<std::string>& order = battle.ctrl().powerOrder;
    EXPECT_EQ(std::count(order.begin(), order.end(), power->id), 1);
    const std::vector<UnitData*> leaders = d.getActorLeaders();
    EXPECT_NE(std::find(leaders.begin(), leaders.end(), &hero), leaders.end());
    // The battle founded it once.
    battle.event().endBattle(0);
    EXPECT_EQ(std::count(order.begin(), order.end(), power->id), 1);
}

TEST(BannerBattle, TheHoldersLastSpotTakenTheHolderFalls) {
    BannerBattle battle;
    ASSERT_TRUE(battle.started);
    GameData& d = battle.data();
    PowerData* holder = d.registerPower(*d.getOrLoadPower("bn_free"));
    holder->spots.insert("bn_fort");
    battle.stationBeasts("bn_fort");
    battle.raiseBanner("bn_fort");
    battle.event().endBattle(0);
    EXPECT_FALSE(holder->active);
    EXPECT_TRUE(holder->spots.empty());
    ASSERT_NE(d.playerPower, nullptr);
    EXPECT_EQ(d.findSpot("bn_fort")->getPower(), d.playerPower);
    EXPECT_EQ(d.playerPower->master, battle.hero->id);
}

TEST(BannerBattle, ALostOrDrawnBannerLeavesThePersonRoaming) {
    for (const int32_t result : {1, 2, 3}) {
        SCOPED_TRACE(result);
        BannerBattle battle;
        ASSERT_TRUE(battle.started);
        battle.stationBeasts("bn_wild");
        battle.raiseBanner("bn_wild");
        battle.event().endBattle(result);
        GameData& d = battle.data();
        EXPECT_EQ(d.playerPower, nullptr);
        EXPECT_TRUE(d.isPersonMode());
        EXPECT_EQ(battle.hero->locationSpot, "bn_wild");
        EXPECT_FALSE(battle.hero->isMaster);
        EXPECT_EQ(d.findSpot("bn_wild")->getPower(), &d.neutralPower);
        EXPECT_EQ(d.findPower(battle.hero->id + "@np"), nullptr);
    }
}

// A person whose unit says "actor = on" is played alone however it came to be played: chosen at
// the title, handed over by the scripts or the persons list, loaded, or left without its power.
TEST(BannerBattle, ThePlayedPersonIsNoActorWhileItIsPlayedAlone) {
    const struct {
        const char* name;
        void (*play)(GameData& d, GameEvent& e, UnitData& knight);
    } cases[] = {
        {"chosen at the title", [](GameData& d, GameEvent&, UnitData& k) { d.startNewGame(&k, nullptr); }},
        {"its banner's power fallen",
         [](GameData& d, GameEvent& e, UnitData& k) {
             d.setPlayerPerson(k);
             d.addRoamer(k, "bn_wild");
             e.raiseNewPower(k, *d.findSpot("bn_wild"));
             ASSERT_TRUE(k.isActor);
             e.removePower(*d.findPower(k.id + "@np"));
         }},
        {"its power handed to another master",
         [](GameData& d, GameEvent& e, UnitData& k) {
             d.setPlayerPerson(k);
             d.addRoamer(k, "bn_wild");
             e.raiseNewPower(k, *d.findSpot("bn_wild"));
             UnitData* heir = d.createPerson("bn_lord", false, false);
             heir->isLeader = true;
             d.findSpot("bn_wild")->addTroop(*heir);
             k.isMaster = false;
             d.findPower(k.id + "@np")->master = heir->id;
             heir->isMaster = true;
             d.clearPlayerPower();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BannerBattle battle;
        ASSERT_TRUE(battle.started);
        GameData& d = battle.data();
        UnitData* knight = d.createPerson("bn_knight", false, false);
        knight->isLeader = true;
        ASSERT_TRUE(knight->isActor);
        c.play(d, battle.event(), *knight);
        EXPECT_EQ(d.playerPerson, knight);
        EXPECT_FALSE(knight->isActor);
        EXPECT_TRUE(d.playsPersonAlone());
    }
}

TEST(BannerBattle, ALoadedGameOfAPersonPlayedAloneKeepsItAlone) {
    BannerBattle battle;
    ASSERT_TRUE(battle.started);
    GameData& d = battle.data();
    d.scenarioName = "bn_world";
    d.setVariableText("@scenario", "bn_world", true);
    // An older build left the flag on the played person.
    battle.hero->isActor = true;
    SaveOutStream header;
    writeSaveHeader(header, SaveHeader{});
    d.loadSaveImage(d.buildSaveImage(header.bytes.data(), header.bytes.size()));
    ASSERT_NE(d.playerPerson, nullptr);
    EXPECT_FALSE(d.playerPerson->isActor);
    EXPECT_TRUE(d.playsPersonAlone());
}

TEST(BannerBattle, AWonBannerAnnouncesThePowerForTheWorldMap) {
    BannerBattle battle;
    ASSERT_TRUE(battle.started);
    battle.raiseBanner("bn_wild");
    GameEvent& e = battle.event();
    e.endBattle(0);
    const std::string notice = "旗手が荒れ野に新勢力を興しました";
    EXPECT_NE(std::find(e.noticeLog.begin(), e.noticeLog.end(), notice), e.noticeLog.end());
    ASSERT_EQ(e.raisedPowerNotices.size(), 1u);
    EXPECT_EQ(e.raisedPowerNotices[0].first, notice);
}

// On the world map the operation shows its notice and puts the "world" event under everything.
TEST(BannerBattle, ANewPowerRaisedOnTheMapRunsTheWorldEventAfterTheStack) {
    BannerBattle world;
    ASSERT_TRUE(world.started);
    GameData& d = world.data();
    d.addRoamer(*world.hero, "bn_wild");
    world.event().gameMode = 1;
    world.event().pushFrame({}, 1, ScriptFrame::kBlock);
    world.event().raiseNewPower(*world.hero, *d.findSpot("bn_wild"));
    ASSERT_EQ(world.event().scriptFrames.size(), 2u);
    ASSERT_NE(world.event().scriptFrames.front().event, nullptr);
    EXPECT_EQ(*world.event().scriptFrames.front().event, "world");
    EXPECT_EQ(d.playerPower, d.findPower(world.hero->id + "@np"));
    ASSERT_FALSE(dialogWnd.queue.empty());
    EXPECT_EQ(dialogWnd.queue.back().text, "旗手が荒れ野に新勢力を興しました");
    // The notice is the global window's: the tests after this one start without it.
    dialogWnd.queue.clear();
}

TEST(BannerBattle, ABattleAfterTheBannerIsTheScriptsOwn) {
    BannerBattle battle;
    ASSERT_TRUE(battle.started);
    battle.raiseBanner("bn_wild");
    GameEvent& e = battle.event();
    e.endBattle(1);
    EXPECT_TRUE(e.personTroopLeader.empty());
    EXPECT_TRUE(e.bannerSpot.empty());
    // A scripted map battle afterwards: the scripts' attacking army, and winning it founds nothing.
    // The banner's stage ends first, as the game's loop ends it, taking its fade and captions.
    battle.harness.setMapBattle("test1");
    e.attackerCommander = e.player;
    e.stage = 2;
    battle.harness.nextStage();
    std::vector<std::string> names;
    for (const UnitData* record : BannerBattle::records(e.player))
        names.push_back(record->unitName);
    EXPECT_EQ(names, (std::vector<std::string>{"bn_guard", "bn_guard", "bn_guard"}));
    e.endBattle(0);
    EXPECT_EQ(battle.data().findPower(battle.hero->id + "@np"), nullptr);
}

TEST(BannerBattle, AStandingPowersMasterBeatenAtTheSpotWithdrawsToAnotherOfItsSpots) {
    BannerBattle battle;
    ASSERT_TRUE(battle.started);
    GameData& d = battle.data();
    PowerData* holder = d.registerPower(*d.getOrLoadPower("bn_free"));
    holder->spots = {"bn_fort", "bn_keep"};
    UnitData* lord = d.createPerson("bn_lord", false, false);
    lord->isLeader = lord->isMaster = true;
    holder->master = lord->id;
    d.findSpot("bn_fort")->addTroop(*lord);
    // An actor of the garrison defends under the computer.
    UnitData* captain = d.createPerson("bn_captain", false, false);
    captain->isLeader = true;
    d.findSpot("bn_fort")->addTroop(*captain);
    battle.raiseBanner("bn_fort");
    GameEvent& e = battle.event();
    EXPECT_FALSE(e.enemy1->units.empty());
    for (const Unit* unit : e.enemy1->units)
        EXPECT_FALSE(unit->playerControlled) << unit->record->id;
    EXPECT_EQ(e.sideName(d, true), "旗手");
    EXPECT_EQ(e.sideName(d, false), "自由領");
    e.endBattle(0);
    EXPECT_TRUE(holder->active);
    EXPECT_EQ(holder->spots, (std::set<std::string>{"bn_keep"}));
    EXPECT_TRUE(lord->isMaster);
    EXPECT_TRUE(lord->locationSpot.empty());
    EXPECT_TRUE(d.findSpot("bn_keep")->members.count(lord->id));
    EXPECT_EQ(holder->getMaster(), lord);
}

TEST(BannerBattle, TheBannersSidesAreNamedAndThePowerKeepsItsNameWithoutItsLord) {
    BannerBattle battle;
    ASSERT_TRUE(battle.started);
    battle.raiseBanner("bn_wild");
    GameEvent& e = battle.event();
    GameData& d = battle.data();
    EXPECT_EQ(e.sideName(d, true), "旗手");
    EXPECT_EQ(e.sideName(d, false), "荒れ野");
    e.endBattle(0);
    PowerData* power = d.findPower(battle.hero->id + "@np");
    ASSERT_NE(power, nullptr);
    // Its battles named by the scripts through its id, and its name outliving its lord's record.
    d.setVariableText("atk_power", power->id, true);
    EXPECT_EQ(d.getBattlePowerText("name", true), "旗手");
    // Or through the string variable that holds the power, as no script can write its id.
    e.setStringVar("war_d", {power->id});
    d.setVariableText("def_power", "@war_d", true);
    EXPECT_EQ(d.getBattlePowerText("name", false), "旗手");
    EXPECT_EQ(e.sideName(d, false), "旗手");
    d.deletePerson(battle.hero);
    EXPECT_EQ(power->getName(), "旗手");
}

TEST(BannerBattle, HisPowerFallenTheMasterLivingOnAloneRaisesASecondBanner) {
    BannerBattle battle;
    ASSERT_TRUE(battle.started);
    GameData& d = battle.data();
    battle.raiseBanner("bn_wild");
    battle.event().endBattle(0);
    PowerData* first = d.findPower(battle.hero->id + "@np");
    ASSERT_NE(first, nullptr);
    battle.event().removePower(*first);
    ASSERT_EQ(d.playerPerson, battle.hero);
    EXPECT_TRUE(d.isPersonMode());
    EXPECT_EQ(battle.hero->locationSpot, "bn_wild");
    battle.raiseBanner("bn_wild");
    ASSERT_TRUE(battle.started);
    battle.event().endBattle(0);
    PowerData* second = d.findPower(battle.hero->id + "@np");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(d.playerPower, second);
    EXPECT_TRUE(second->active);
    EXPECT_EQ(d.findSpot("bn_wild")->getPower(), second);
}

} // namespace
