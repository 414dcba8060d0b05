// The persons phase: which leaders hire which roamers and whom a full troop lets go, and who rises
// against its power toward which spot, under the gate of a dominant power.
#include "WarMapHarness.h"
#include "flow/DialogWnd.h"
#include "flow/GameEvent.h"
#include "platform/Sys.h"
#include "world/GameCtrl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Settings for personsWorld: context is pasted inside the context block, and the values and gains
// go straight into the spot definitions.
struct PersonsWorldSetup {
    std::string context;
    // The captain's ambition, written out as its yabo.
    int32_t captainYabo = 50;
    // More items of the captain's unit.
    std::string captainItems;
    int32_t n1Value = 0;
    int32_t n2Value = 0;
    // WhoRisesAndWhichSpotItTakes sets this to 11 to tip the score from n1 to n2.
    int32_t n2Gain = 10;
    int32_t a3Value = 0;
    // Blue holds n2 with a giant that outweighs red many times over.
    bool withBlue = false;
};

// Red's lord holds a1; its captain will stand in a2, whose route leads to the ownerless n1 and on
// to n2. a3 is red's too but joined to nothing. The lord likes the wanderers; the captain less so.
std::string personsWorld(const PersonsWorldSetup& setup) {
    // pp_blue and its claim on n2 are always written. withBlue only adds pp_giant to n2, and
    // PersonsMap passes pp_blue to the map only in that case.
    return "context\n{\n" + setup.context +
           "}\n"
           "class pp_man\n{\n\trace = human\n}\n"
           "unit pp_lord\n{\n\tclass = pp_man\n\ttalent = on\n\talign = 80\n\tvalue = 10000\n}\n"
           "unit pp_captain\n{\n\tclass = pp_man\n\ttalent = on\n\tactor = on\n\talign = 50\n\tvalue = "
           "100\n\tyabo = " +
           std::to_string(setup.captainYabo) + "\n" + setup.captainItems +
           "}\n"
           "unit pp_aide\n{\n\tclass = pp_man\n\ttalent = on\n\tvalue = 10\n}\n"
           "unit pp_private\n{\n\tclass = pp_man\n\tvalue = 10\n}\n"
           "unit pp_wanderer\n{\n\tclass = pp_man\n\talign = 80\n\tprice = 10\n\tvalue = 1\n}\n"
           "power pp_red\n{\n\tmaster = pp_lord\n\tmember = a1, a2, a3\n}\n"
           "spot a1\n{\n\tmember = pp_lord\n\tgain = 10\n}\n"
           "spot a2\n{\n\tgain = 10\n}\n"
           "spot a3\n{\n\tgain = 10\n\tvalue = " +
           std::to_string(setup.a3Value) +
           "\n}\n"
           "spot n1\n{\n\tgain = 20\n\tvalue = " +
           std::to_string(setup.n1Value) +
           "\n}\n"
           "spot n2\n{\n\tgain = " +
           std::to_string(setup.n2Gain) + "\n\tvalue = " + std::to_string(setup.n2Value) +
           (setup.withBlue ? "\n\tmember = pp_giant" : "") +
           "\n}\n"
           "unit pp_giant\n{\n\tclass = pp_man\n\tvalue = 1000000\n}\n"
           "power pp_blue\n{\n\tmember = n2\n}\n";
}

class PersonsMap {
  public:
    // a3 is placed off the row formed by a1, a2, n1 and n2, and it is never linked.
    explicit PersonsMap(const PersonsWorldSetup& setup = PersonsWorldSetup())
        : map(personsWorld(setup),
              {{"a1", 0, 0}, {"a2", 100, 0}, {"a3", 0, 300}, {"n1", 200, 0}, {"n2", 300, 0}},
              setup.withBlue ? std::vector<std::string>{"pp_red", "pp_blue"}
                             : std::vector<std::string>{"pp_red"}) {
        map.link("a1", "a2");
        map.link("a2", "n1");
        map.link("n1", "n2");
        // The first hero flag is set up here and hidden in the destructor; a stationed riser's
        // march is recorded on it.
        map.world->event.gameData = &map.data();
        map.world->event.extraFlags[0].init(nullptr, &map.world->event);
        // Turn 3 because nobody rises in turn 0, and phase 1 is the persons phase, which moves on
        // to 2 when it is done.
        map.ctrl().turn = 3;
        map.ctrl().phase = 1;
        // dialogWnd is shared by every test, so its queue and tag are cleared both on the way in
        // and on the way out.
        dialogWnd.queue.clear();
        dialogWnd.currentTag.clear();
    }
    ~PersonsMap() {
        map.world->event.extraFlags[0].hide();
        dialogWnd.queue.clear();
        dialogWnd.currentTag.clear();
    }

    // A computer-led leader of rank 1 and loyalty 0 in the spot, with its members.
    UnitData& station(const char* spot, const char* tag, const std::vector<std::string>& memberTags) {
        GameData& data = map.data();
        UnitData& leader = *data.createPerson(tag, false, false);
        leader.isLeader = true;
        leader.isActor = true;
        leader.rank = 1;
        leader.loyal = 0;
        leader.troopMembers.clear();
        for (const std::string& memberTag : memberTags) {
            UnitData& member = *data.createPerson(memberTag, false, false);
            member.isLeader = false;
            // A member counts as unique when isMasterOrTalent holds, so aides do and privates do
            // not.
            member.isUniqueMember = member.isMasterOrTalent();
            leader.troopMembers.push_back(member.id);
        }
        map.spot(spot).addTroop(leader);
        return leader;
    }
    UnitData& roamAt(const char* spot, const char* tag) {
        // A roamer is no leader and has no troop of its own; addRoamer files it at the spot, which
        // tests then read back through locationSpot.
        UnitData& r = *map.data().createPerson(tag, false, false);
        r.isLeader = false;
        r.troopMembers.clear();
        map.data().addRoamer(r, spot);
        return r;
    }
    // The stealing test takes a spot of the player's power, so red is made the player power first.
    void playAsRed() {
        PowerData& red = map.power("pp_red");
        red.playerControlled = true;
        map.data().playerPower = &red;
    }
    // The count of battles prepared so far: a roaming riser fights at once, while a stationed one
    // does not.
    int32_t battles() { return map.world->event.battlePreparations; }
    std::vector<std::string> noticeTexts() const {
        std::vector<std::string> texts;
        for (const DialogEntry& entry : dialogWnd.queue)
            texts.push_back(entry.text);
        return texts;
    }

    warharness::WarMap map;
};

TEST(PersonsPhase, RisingWaitsWhileTheDominantPowerHoldsTooManyShownSpots) {
    // Red holds three of the five shown spots: 60 percent; blue, when there, one.
    const struct {
        const char* note;
        int32_t raiseMostPower;
        bool withBlue;
        bool rises;
    } cases[] = {
        {"the default 80 percent", 80, false, true},
        {"just above red's share", 61, false, true},
        {"at red's share", 60, false, false},
        {"well below it", 30, false, false},
        // Blue dominates with one spot of five: red's share does not count.
        {"the dominant power's share counts", 30, true, true},
        {"at the dominant power's share", 20, true, false},
    };
    // Someone rises exactly when raise_most_power is above the dominant power's share: 61 against
    // red's 60 rises and 60 does not, and with blue dominant, 30 against 20 rises and 20 does not.
    for (const auto& c : cases) {
        PersonsWorldSetup setup;
        setup.context = "\traise_most_power = " + std::to_string(c.raiseMostPower) + "\n";
        setup.withBlue = c.withBlue;
        PersonsMap world(setup);
        // The aide beside the captain lets a computer power's person rise, and the money pays for
        // the hire.
        UnitData& captain = world.station("a2", "pp_captain", {"pp_aide"});
        captain.money = 1000;
        UnitData& wanderer = world.roamAt("a2", "pp_wanderer");
        // A fixed seed keeps the draws the same on every run.
        plat::srand15(7);
        world.map.ctrl().runPersonsPhase();

        // The leader hires whether or not it may rise.
        EXPECT_EQ(captain.troopMembers.back(), wanderer.id) << c.note;
        EXPECT_TRUE(wanderer.locationSpot.empty()) << c.note;
        // A riser has gone to n1 and the phase stays at 1; otherwise the phase moves on to 2.
        EXPECT_EQ(captain.locationSpot, c.rises ? "n1" : "") << c.note;
        EXPECT_EQ(world.map.ctrl().phase, c.rises ? 1 : 2) << c.note;
    }
}

TEST(PersonsPhase, AFullTroopLetsItsLastOrdinaryMembersGoAndTalentsStay) {
    const struct {
        const char* note;
        std::vector<std::string> members;
        int32_t wanderers;
        // The troop after the hires, by unit name.
        std::vector<std::string> troop;
        // letGo counts the members from before the hires that are gone afterwards.
        int32_t letGo;
    } cases[] = {
        {"room for one, then a full troop swaps its last private",
         {"pp_private", "pp_private", "pp_aide", "pp_private", "pp_private", "pp_private"},
         2,
         {"pp_private", "pp_private", "pp_aide", "pp_private", "pp_private", "pp_wanderer", "pp_wanderer"},
         1},
        {"each hire replaces the last private still listed",
         {"pp_private", "pp_aide", "pp_private", "pp_private", "pp_private", "pp_private", "pp_private"},
         2,
         {"pp_private", "pp_aide", "pp_private", "pp_private", "pp_private", "pp_wanderer", "pp_wanderer"},
         2},
        {"seven talents hire nobody", std::vector<std::string>(7, "pp_aide"), 2,
         std::vector<std::string>(7, "pp_aide"), 0},
        {"no private left to swap ends the hiring",
         {"pp_aide", "pp_aide", "pp_aide", "pp_aide", "pp_aide", "pp_aide", "pp_private"},
         3,
         {"pp_aide", "pp_aide", "pp_aide", "pp_aide", "pp_aide", "pp_aide", "pp_wanderer"},
         1},
    };
    // First case traced: six members leave room for one, so the first wanderer is appended; the
    // troop is then full at seven, and the second wanderer replaces the last private, the sixth
    // member.
    for (const auto& c : cases) {
        PersonsMap world;
        UnitData& captain = world.station("a2", "pp_captain", c.members);
        captain.money = 1000;
        // The ids from before the hires, used to find who was let go.
        const std::vector<std::string> before = captain.troopMembers;
        for (int32_t i = 0; i < c.wanderers; ++i)
            world.roamAt("a2", "pp_wanderer");
        // recruitPerson is called directly, outside the phase.
        world.map.ctrl().recruitPerson(captain);

        std::vector<std::string> troop;
        for (const std::string& id : captain.troopMembers)
            troop.push_back(world.map.data().findPerson(id)->unitName);
        EXPECT_EQ(troop, c.troop) << c.note;
        int32_t letGo = 0;
        for (const std::string& id : before) {
            if (std::find(captain.troopMembers.begin(), captain.troopMembers.end(), id) !=
                captain.troopMembers.end())
                continue;
            ++letGo;
            // Out of the troop and the spot, but the record lives on.
            EXPECT_NE(world.map.data().findPerson(id), nullptr) << c.note;
            EXPECT_EQ(world.map.spot("a2").members.count(id), 0u) << c.note;
        }
        EXPECT_EQ(letGo, c.letGo) << c.note;
        // Everyone still in the troop stays filed in a2.
        for (const std::string& id : captain.troopMembers)
            EXPECT_EQ(world.map.spot("a2").members.count(id), 1u) << c.note;
    }
}

TEST(PersonsPhase, AHireCostsTheAffinitySurchargeAndLeavesAFacedNotice) {
    // The captain's affinity to a wanderer is 40: a price of 10 + rnd(60% of 10) = 16.
    const struct {
        const char* note;
        // A price of 16 sets the money cases: 16 just pays and 15 does not.
        int32_t compatiBad;
        int32_t money;
        bool hired;
    } cases[] = {
        {"affinity just above compati_bad", 39, 16, true},
        {"affinity at compati_bad, whatever the price", 40, 1000, false},
        {"the leader cannot pay", 0, 15, false},
    };
    for (const auto& c : cases) {
        PersonsWorldSetup setup;
        setup.context = "\tcompati_bad = " + std::to_string(c.compatiBad) + "\n";
        PersonsMap world(setup);
        UnitData& captain = world.station("a2", "pp_captain", {});
        captain.money = c.money;
        UnitData& wanderer = world.roamAt("a2", "pp_wanderer");
        // The wanderer's 5 plus the price of 16 gives the 21 checked below.
        wanderer.money = 5;
        world.map.ctrl().recruitPerson(captain);

        EXPECT_EQ(captain.troopMembers.size(), c.hired ? 1u : 0u) << c.note;
        EXPECT_EQ(wanderer.locationSpot.empty(), c.hired) << c.note;
        if (!c.hired) {
            EXPECT_TRUE(dialogWnd.queue.empty()) << c.note;
            continue;
        }
        // The leader pays the price and the wanderer receives it; the wanderer's loyalty becomes
        // the affinity of 40.
        EXPECT_EQ(captain.money, c.money - 16) << c.note;
        EXPECT_EQ(wanderer.money, 21) << c.note;
        EXPECT_EQ(wanderer.loyal, 40) << c.note;
        // The hired wanderer counts as a unique member, not as a leader.
        EXPECT_TRUE(wanderer.isUniqueMember) << c.note;
        EXPECT_FALSE(wanderer.isLeader) << c.note;
        ASSERT_EQ(dialogWnd.queue.size(), 1u) << c.note;
        const DialogEntry& notice = dialogWnd.queue.front();
        // The notice names the leader and the wanderer with their classes, shows the wanderer's
        // face and carries no tag.
        EXPECT_EQ(notice.text,
                  captain.getNameWithClass() + "が\n" + wanderer.getNameWithClass() + "を仲間に加えました");
        EXPECT_EQ(notice.firstFace, wanderer.id);
        EXPECT_EQ(notice.frames, 10);
        EXPECT_EQ(notice.sound, "decide2");
        EXPECT_TRUE(notice.tag.empty());
    }
}

TEST(PersonsPhase, NobodyHiresBeforeItHasARank) {
    PersonsMap world;
    UnitData& captain = world.station("a2", "pp_captain", {});
    // station gave the captain rank 1; rank 0 bars it from hiring.
    captain.rank = 0;
    captain.money = 1000;
    UnitData& wanderer = world.roamAt("a2", "pp_wanderer");
    world.map.ctrl().recruitPerson(captain);
    EXPECT_TRUE(captain.troopMembers.empty());
    // The wanderer stays roaming where it was.
    EXPECT_EQ(wanderer.locationSpot, "a2");
}

TEST(PersonsPhase, WhoRisesAndWhichSpotItTakes) {
    // Ambition y draws a force of y to 2y percent of the captain's troop strength, about 100.
    const struct {
        const char* note;
        int32_t turn;
        int32_t yabo;
        int32_t n1Value;
        int32_t loyal;
        int32_t lordTrust;
        int32_t n2Gain;
        bool withAide;
        const char* context;
        const char* captainItems;
        const char* target; // empty: no rising
    } cases[] = {
        {"an ordinary rising", 3, 50, 0, 0, 100, 10, true, "", "", "n1"},
        {"nobody rises in turn 0", 0, 50, 0, 0, 100, 10, true, "", "", ""},
        {"loyalty at the border holds", 3, 50, 0, 50, 100, 10, true, "", "", ""},
        {"a lord's lower trust raises the border", 3, 50, 0, 50, 99, 10, true, "", "", "n1"},
        {"a computer power's person needs a talent beside it", 3, 50, 0, 0, 100, 10, false, "", "", ""},
        {"a person loyal to its lord never rises", 3, 50, 0, 0, 100, 10, true, "", "\tloyal = pp_lord\n", ""},
        {"ambition below raise_yabo_bdr", 3, 50, 0, 0, 100, 10, true, "\traise_yabo_bdr = 51\n", "", ""},
        {"ambition at raise_yabo_bdr", 3, 50, 0, 0, 100, 10, true, "\traise_yabo_bdr = 50\n", "", "n1"},
        {"ambition 0 takes a spot of total 0", 3, 0, 0, 0, 100, 10, true, "", "", "n1"},
        {"ambition 0 takes no spot of total 1", 3, 0, 1, 0, 100, 10, true, "", "", "n2"},
        // Scores: n1 (half of its neighbours ownerless) 6 x 20, n2 (all) 11 x its gain.
        {"n2's ownerless neighbours outweigh n1's gain", 3, 50, 0, 0, 100, 11, true, "", "", "n2"},
        {"n1 beyond its force leaves n2", 3, 50, 300, 0, 100, 10, true, "", "", "n2"},
    };
    // Score case: n1 scores 6 x 20 = 120, while n2 scores 11 x 10 = 110 at the default gain, so n1
    // wins, and 11 x 11 = 121 at gain 11, which overtakes it. Loyalty 50 holds at a lord's trust
    // of 100 but gives way at 99.
    for (const auto& c : cases) {
        PersonsWorldSetup setup;
        setup.captainYabo = c.yabo;
        setup.n1Value = c.n1Value;
        setup.n2Gain = c.n2Gain;
        setup.context = c.context;
        setup.captainItems = c.captainItems;
        PersonsMap world(setup);
        world.map.ctrl().turn = c.turn;
        // The lord's trust moves the loyalty border.
        world.map.data().findPerson("pp_lord")->trust = c.lordTrust;
        UnitData& captain =
            world.station("a2", "pp_captain",
                          c.withAide ? std::vector<std::string>{"pp_aide"} : std::vector<std::string>{});
        captain.loyal = c.loyal;
        // A fixed seed keeps the drawn force the same on every run.
        plat::srand15(11);
        world.map.ctrl().runPersonsPhase();
        EXPECT_EQ(captain.locationSpot, c.target) << c.note;
        // The captain leaves a2 exactly when it takes a target.
        EXPECT_EQ(world.map.spot("a2").members.count(captain.id), *c.target ? 0u : 1u) << c.note;
    }
}

TEST(PersonsPhase, AStationedRiserLeavesItsSpotWithItsTroopAndANotice) {
    PersonsMap world;
    // Members: two aides and a private.
    UnitData& captain = world.station("a2", "pp_captain", {"pp_aide", "pp_aide", "pp_private"});
    // Only the first talent serves as a vassal so far.
    const std::string aide = captain.troopMembers[1];
    world.map.data().findPerson(aide)->isUniqueMember = false;
    plat::srand15(3);
    world.map.ctrl().runPersonsPhase();

    EXPECT_EQ(captain.locationSpot, "n1");
    // After rising the captain leads no more, and a2 is left empty while its three members go with
    // it.
    EXPECT_FALSE(captain.isLeader);
    EXPECT_TRUE(world.map.spot("a2").members.empty());
    EXPECT_EQ(captain.troopMembers.size(), 3u);
    // The second aide becomes a unique member on rising; the private does not.
    EXPECT_TRUE(world.map.data().findPerson(aide)->isUniqueMember);
    EXPECT_FALSE(world.map.data().findPerson(captain.troopMembers[2])->isUniqueMember);
    // It marches first: the battle waits for the flag.
    EXPECT_EQ(world.battles(), 0);
    // The flag holds the march: the riser, its goal and the route from a2 to n1.
    const HeroFlagObj& flag = world.map.world->event.extraFlags[0];
    EXPECT_EQ(flag.personId, captain.id);
    EXPECT_EQ(flag.destinationId, "n1");
    EXPECT_EQ(flag.route, (std::vector<std::string>{"a2", "n1"}));
    ASSERT_EQ(dialogWnd.queue.size(), 1u);
    // The notice names the captain and the power it left, and stays for 20 frames.
    const DialogEntry& notice = dialogWnd.queue.front();
    EXPECT_EQ(notice.text,
              captain.getName() + "が\n" + world.map.power("pp_red").getName() + "から出奔しました");
    EXPECT_EQ(notice.frames, 20);
    EXPECT_EQ(notice.sound, "decide3");
    EXPECT_EQ(notice.firstFace, "pp_captain");
}

TEST(PersonsPhase, ARoamingRiserFightsAtOnceWithoutANotice) {
    PersonsMap world;
    // The roamer is made from the captain's unit and marked as an actor.
    UnitData& rover = world.roamAt("a2", "pp_captain");
    rover.isActor = true;
    // A roamer belongs to no player's power: it too needs a talent beside it.
    UnitData& aide = *world.map.data().createPerson("pp_aide", false, false);
    aide.isUniqueMember = true;
    rover.troopMembers = {aide.id};
    plat::srand15(3);
    world.map.ctrl().runPersonsPhase();
    EXPECT_EQ(rover.locationSpot, "n1");
    // The battle is prepared at once, and no notice is queued.
    EXPECT_EQ(world.battles(), 1);
    EXPECT_TRUE(dialogWnd.queue.empty());
}

TEST(PersonsPhase, StealingTakesAPlayersSpotWithoutAWayThere) {
    // n1 and n2 are far too strong; a3, the player's own, is joined to nothing.
    const struct {
        const char* note;
        bool stealMode;
        int32_t a3Value;
        const char* target;
    } cases[] = {
        {"@mode_steal takes the unreachable a3", true, 0, "a3"},
        {"without @mode_steal nobody rises", false, 0, ""},
        {"a3 beyond the force is not taken", true, 100000, ""},
    };
    for (const auto& c : cases) {
        PersonsWorldSetup setup;
        setup.n1Value = 100000;
        setup.n2Value = 100000;
        setup.a3Value = c.a3Value;
        PersonsMap world(setup);
        world.playAsRed();
        // @mode_steal is switched on or off in each case.
        world.map.data().setVariableInt("@mode_steal", c.stealMode ? 1 : 0, true);
        // A person of the player's power needs no talent beside it.
        UnitData& captain = world.station("a2", "pp_captain", {});
        plat::srand15(5);
        world.map.ctrl().runPersonsPhase();
        // a3 is taken only under @mode_steal, and only while its value is within the force.
        EXPECT_EQ(captain.locationSpot, c.target) << c.note;
        // Without a route there is no march and no battle: it roams where it went.
        EXPECT_EQ(world.battles(), 0) << c.note;
    }
}

TEST(PersonsPhase, APersonGoneInMidPhaseIsSkipped) {
    PersonsMap world;
    UnitData& first = world.station("a2", "pp_captain", {"pp_aide"});
    // Two captains in a2, each with an aide.
    UnitData& second = world.station("a2", "pp_captain", {"pp_aide"});
    plat::srand15(9);
    GameCtrl& ctrl = world.map.ctrl();
    // The first call stops after the one who rose: both are listed, the cursor is on the second
    // and the phase is still 1.
    ctrl.runPersonsPhase();
    ASSERT_EQ(ctrl.personsList.size(), 2u);
    ASSERT_EQ(ctrl.personsCursor, 1);
    ASSERT_EQ(ctrl.phase, 1);
    // The one who rose; the other is deleted before its turn, as a battle's end may do.
    UnitData& risen = first.locationSpot.empty() ? second : first;
    UnitData& other = &risen == &first ? second : first;
    ASSERT_EQ(risen.locationSpot, "n1");
    // The other captain is taken out of a2 before its record is deleted.
    world.map.spot("a2").removeTroop(other, false);
    world.map.data().deletePerson(&other);
    ctrl.runPersonsPhase();
    // The second call skips the deleted person and ends the phase, with the cursor past both.
    EXPECT_EQ(ctrl.phase, 2);
    EXPECT_EQ(ctrl.personsCursor, 2);
}

} // namespace
