// Employment of a computer power: the unit limit, recruiting roamers and the offer to the player's
// person, mercenary leaders and troop members, same-call recruits first, and the acceptance.
#include "WarMapHarness.h"
#include "flow/DialogWnd.h"
#include "platform/Sys.h"
#include "world/GameCtrl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Prices written into the em_kin and em_merc classes and the lord's same_call value; the tests
// below count money and troop sizes from these defaults (kin at 5, mercenaries at 3, same_call on)
// unless a case sets its own.
struct EmploySetup {
    int32_t kinPrice = 5;
    int32_t mercPrice = 3;
    // "off" keeps the lord from calling its kin, so that its troop comes from the mercenaries.
    const char* lordSameCall = "on";
};

// Red's lord sits in e1, joined to e2; blue's e3 lies beyond. Every person is of one race, and
// the lord's kind is em_kin, so that the lord may take any of them.
std::string employWorld(const EmploySetup& setup) {
    // em_merc has same_call off and is red's mercenary class, em_folk has no price, and the roamer
    // prices are 20 for em_drifter, 50 for em_hero and none for em_free; the tests' money sums are
    // built on these numbers.
    return "class em_kin\n{\n\trace = em_human\n\tfkey = em_kin\n\tprice = " +
           std::to_string(setup.kinPrice) +
           "\n}\n"
           "class em_folk\n{\n\trace = em_human\n\tfkey = em_kin\n}\n"
           "class em_merc\n{\n\trace = em_human\n\tfkey = em_kin\n\tsame_call = off\n\tprice = " +
           std::to_string(setup.mercPrice) +
           "\n}\n"
           "unit em_lord\n{\n\tclass = em_folk\n\trace = em_human\n\tsame_call = " +
           setup.lordSameCall +
           "\n}\n"
           "unit em_aide\n{\n\tclass = em_folk\n\trace = em_human\n\ttalent = on\n\tsame_call = off\n}\n"
           "unit em_drifter\n{\n\tclass = em_folk\n\trace = em_human\n\ttalent = on\n\tprice = 20\n}\n"
           "unit em_hero\n{\n\tclass = em_folk\n\trace = em_human\n\ttalent = on\n\tprice = 50\n}\n"
           "unit em_free\n{\n\tclass = em_folk\n\trace = em_human\n\ttalent = on\n}\n"
           "power em_red\n{\n\tname = 赤の国\n\tmaster = em_lord\n\tmember = e1, e2\n\tmerce = em_merc\n}\n"
           "power em_blue\n{\n\tmember = e3\n}\n"
           "spot e1\n{\n\tmember = em_lord\n}\n"
           "spot e2\n{\n}\n"
           "spot e3\n{\n}\n";
}

// Three spots in a chain, e1 and e2 red's, e3 blue's, with red's phase running; every test starts
// from no money, no unit limit to speak of and an empty dialog queue.
struct EmployRig {
    explicit EmployRig(const EmploySetup& setup = EmploySetup())
        : map(employWorld(setup), {{"e1", 0, 0}, {"e2", 100, 0}, {"e3", 200, 0}}, {"em_red", "em_blue"}) {
        // Links are made both ways along the chain e1 - e2 - e3, so e2 is the only spot beside the
        // lord's e1.
        map.link("e1", "e2");
        map.link("e2", "e3");
        // Red's phase runs at 3; the tests below expect everyone taken on, asked or stamped to
        // carry actionTurn 3, and they treat a leaveTurn of 2 as having left lately.
        map.phaseOf("em_red", 3);
        // High enough that the unit limit binds only where a test lowers it to red's own count.
        data().maxUnit = 1000;
        // With no money nobody is bought unless a case hands red its own sum.
        red().money = 0;
        // The dialog window is global and outlives the rig, so its queue and tag are emptied
        // before and after each test to keep one test's notices out of the next.
        dialogWnd.queue.clear();
        dialogWnd.currentTag.clear();
        // A fixed seed keeps any draw made during employment the same on every run.
        plat::srand15(1);
    }
    ~EmployRig() {
        dialogWnd.queue.clear();
        dialogWnd.currentTag.clear();
    }
    GameData& data() { return map.data(); }
    GameCtrl& ctrl() { return map.ctrl(); }
    PowerData& red() { return map.power("em_red"); }
    // Dereferenced without a check, because em_lord is always in the generated world.
    UnitData& lord() { return *data().findPerson("em_lord"); }
    // Each call creates a new person of the tag, so repeated tags get the ids em_drifter,
    // em_drifter+1, em_drifter+2 in order, as the recruiting test relies on.
    UnitData& roamAt(const char* tag, const char* spot) {
        UnitData* person = data().createPerson(tag, false, false);
        data().addRoamer(*person, spot);
        return *person;
    }
    // Both the person's own flag and the game data's pointer are set, since the offer to the
    // player's person is made for this person.
    UnitData& playAs(UnitData& person) {
        person.isPlayerPerson = true;
        data().playerPerson = &person;
        return person;
    }
    // A talent of red standing in e2 beside the lord's spot.
    UnitData& aide() {
        UnitData* aide = data().createPerson("em_aide", false, false);
        // As a leader in red's e2 it may recruit the roamers standing there.
        aide->isLeader = true;
        map.spot("e2").addTroop(*aide);
        return *aide;
    }
    // An empty tag selects the plain notices, such as the recruiting and acceptance messages;
    // questions carry their own tag, such as employ_hero.
    std::vector<std::string> dialogTexts(const char* tag) const {
        std::vector<std::string> texts;
        for (const DialogEntry& entry : dialogWnd.queue)
            if (entry.tag == tag)
                texts.push_back(entry.text);
        return texts;
    }
    warharness::WarMap map;
};

// With red already at the unit limit, employment must create no person, move no roamer, stamp no
// action, queue no dialog and spend no money, even with plenty of money at hand.
TEST(Employment, AtTheUnitLimitNobodyIsTakenOnOrAsked) {
    EmployRig rig;
    UnitData& drifter = rig.roamAt("em_drifter", "e1");
    UnitData& hero = rig.playAs(rig.roamAt("em_hero", "e2"));
    rig.red().money = 1000;
    // Counting all persons proves that no mercenary or kin was created, which the troop sizes
    // alone would not show.
    const size_t persons = rig.data().persons.size();
    // The limit equals red's current count, so there is no room for even one more person.
    rig.data().maxUnit = rig.red().countPersons();
    // A false result means no question is waiting for the player.
    EXPECT_FALSE(rig.ctrl().runEmployment());
    EXPECT_EQ(rig.data().persons.size(), persons);
    EXPECT_EQ(drifter.locationSpot, "e1");
    EXPECT_EQ(hero.locationSpot, "e2");
    // The player's person keeps -1, so at the limit it is not even stamped as asked.
    EXPECT_EQ(hero.actionTurn, -1);
    EXPECT_TRUE(dialogWnd.queue.empty());
    EXPECT_EQ(rig.red().money, 1000);
}

// With ten pieces or more, the troops fill up; in the last case twelve leaders in e1 each take
// seven members at -2 (12 * 7 * 2 = 168) and eleven new leaders are paid 2 each (22), so red ends
// with 10 + 168 + 22 = 200.
TEST(Employment, MercenariesNeedTenPiecesAndAFreePriceFillsTheRoom) {
    const struct {
        const char* note;
        int32_t mercPrice;
        int32_t money;
        size_t lordsTroop;
        int32_t leadersInE1;
        int32_t moneyAfter;
    } cases[] = {
        {"below ten nobody is hired", 0, 9, 0, 1, 9},
        {"a free troop member fills the troop, free leaders fill the spot", 0, 10, 7, 12, 10},
        {"ten pieces buy three at 3 and leave too little for a leader", 3, 10, 3, 1, 1},
        {"a negative price pays the power", -2, 10, 7, 12, 10 + 12 * 7 * 2 + 11 * 2},
    };
    for (const auto& c : cases) {
        EmploySetup setup;
        setup.mercPrice = c.mercPrice;
        // The lord does not call its kin, so any troop comes from em_merc.
        setup.lordSameCall = "off";
        EmployRig rig(setup);
        rig.red().money = c.money;
        EXPECT_FALSE(rig.ctrl().runEmployment()) << c.note;
        EXPECT_EQ(rig.lord().troopMembers.size(), c.lordsTroop) << c.note;
        // Twelve counts the lord and the eleven leaders hired beside it when the price is free.
        EXPECT_EQ(rig.map.spot("e1").countLeaders(), c.leadersInE1) << c.note;
        EXPECT_EQ(rig.red().money, c.moneyAfter) << c.note;
        // Everyone taken on has acted, so that nobody new marches this turn.
        for (const std::string& id : rig.map.spot("e1").members)
            EXPECT_EQ(rig.data().findPerson(id)->actionTurn, id == "em_lord" ? -1 : 3) << c.note << " " << id;
    }
}

// With same_call on, the lord's troop comes from its kin before any mercenary; seven kin at 5 cost
// 35, leaving 65 of 100, and kin dearer than the money leave three mercenaries at 3, leaving 1 of
// 10.
TEST(Employment, SameCallRecruitsComeFirst) {
    const struct {
        const char* note;
        int32_t kinPrice;
        int32_t money;
        int32_t modeSameCall; // -1: no variable
        const char* memberClass;
        int32_t moneyAfter;
    } cases[] = {
        {"the kin at the class of their kind", 5, 100, -1, "em_kin", 65},
        {"the kin at the lord's class, and its price, in the same-call mode", 5, 100, 1, "em_folk", 100},
        {"the kin forced to their kind with the mode at 0", 5, 100, 0, "em_kin", 65},
        {"kin too dear leave the troop to the mercenaries", 11, 10, -1, "em_merc", 10 - 3 * 3},
        {"free kin fill the troop", 0, 10, -1, "em_kin", 10},
    };
    for (const auto& c : cases) {
        EmploySetup setup;
        setup.kinPrice = c.kinPrice;
        EmployRig rig(setup);
        rig.red().money = c.money;
        // A mode of -1 leaves @mode_samecall unset, so the first case checks the behaviour without
        // the variable.
        if (c.modeSameCall >= 0)
            rig.data().setVariableInt("@mode_samecall", c.modeSameCall, true);
        // Room for the lord's troop alone.
        rig.data().maxUnit = rig.red().countPersons() + 7;
        EXPECT_FALSE(rig.ctrl().runEmployment()) << c.note;
        const std::vector<std::string>& troop = rig.lord().troopMembers;
        // Only the mercenary case stops short of a full troop: ten pieces at 3 buy three, not
        // seven.
        const size_t expected = std::string(c.memberClass) == "em_merc" ? 3 : 7;
        ASSERT_EQ(troop.size(), expected) << c.note;
        for (const std::string& id : troop) {
            const UnitData* member = rig.data().findPerson(id);
            EXPECT_EQ(member->className, c.memberClass) << c.note;
            EXPECT_TRUE(rig.map.spot("e1").members.count(id)) << c.note;
        }
        EXPECT_EQ(rig.red().money, c.moneyAfter) << c.note;
        // The limit leaves no room for another leader, so only the lord leads in e1.
        EXPECT_EQ(rig.map.spot("e1").countLeaders(), 1) << c.note;
    }
}

// In the first case the drifter taken on does not take a second one in the same step; in the
// second the lord and the aide take one drifter each at 20, spending all 40.
TEST(Employment, ARecruiterTakesOneRoamerPerStep) {
    const struct {
        const char* note;
        bool withAide;
        int32_t money;
        std::vector<std::string> taken;
        int32_t moneyAfter;
    } cases[] = {
        {"the lord takes the first in id order; recruits do not recruit", false, 1000, {"em_drifter"}, 980},
        {"the lord and a talent take one each", true, 40, {"em_drifter", "em_drifter+1"}, 0},
        {"too dear for the money", false, 19, {}, 19},
    };
    for (const auto& c : cases) {
        // Nobody can buy a mercenary, so that the money tells the recruiting alone.
        EmploySetup setup;
        setup.kinPrice = 1000;
        setup.mercPrice = 1000;
        setup.lordSameCall = "off";
        EmployRig rig(setup);
        if (c.withAide)
            rig.aide();
        // Three drifters in e2, the spot beside the lord, with the ids em_drifter, em_drifter+1
        // and em_drifter+2.
        for (int i = 0; i < 3; ++i)
            rig.roamAt("em_drifter", "e2");
        rig.red().money = c.money;
        EXPECT_FALSE(rig.ctrl().runEmployment()) << c.note;
        std::vector<std::string> taken;
        for (const char* id : {"em_drifter", "em_drifter+1", "em_drifter+2"})
            if (rig.data().findPerson(id)->locationSpot.empty())
                taken.push_back(id);
        EXPECT_EQ(taken, c.taken) << c.note;
        for (const std::string& id : taken) {
            const UnitData& recruit = *rig.data().findPerson(id);
            EXPECT_TRUE(rig.map.spot("e2").members.count(id)) << c.note;
            EXPECT_TRUE(recruit.isLeader) << c.note;
            EXPECT_EQ(recruit.loyal, 100) << c.note;
            // The recruit is handed its price of 20.
            EXPECT_EQ(recruit.money, 20) << c.note;
            EXPECT_EQ(recruit.actionTurn, 3) << c.note;
        }
        EXPECT_EQ(rig.red().money, c.moneyAfter) << c.note;
        // Each recruit brings exactly one untagged notice.
        EXPECT_EQ(rig.dialogTexts("").size(), taken.size()) << c.note;
    }
    // With the default world and only the drifter's price at hand, the single notice names the
    // power, the recruiter and the recruit, and shows the recruit's face first.
    EmployRig rig;
    rig.roamAt("em_drifter", "e2");
    rig.red().money = 20;
    rig.ctrl().runEmployment();
    ASSERT_EQ(rig.dialogTexts("").size(), 1u);
    EXPECT_EQ(rig.dialogTexts("")[0], "赤の国の\n" + rig.lord().getNameWithClass() + "が\n" +
                                          rig.data().findPerson("em_drifter")->getNameWithClass() +
                                          "を登用しました");
    EXPECT_EQ(dialogWnd.queue.front().firstFace, "em_drifter");
}

// The player's person is asked even when red cannot pay, and the asking stamps it as acted, so a
// person already stamped this turn, or one refused for red's recent leaveTurn, is not asked.
TEST(Employment, ThePlayersPersonIsAskedOncePerTurn) {
    const struct {
        const char* note;
        int32_t money;
        bool leftLately;
        bool actedBefore;
        bool asked;
    } cases[] = {
        {"asked though the power cannot pay", 0, false, false, true},
        {"asked with the money at hand", 100, false, false, true},
        {"too low an affinity: stamped, not asked", 0, true, false, false},
        {"acted already this turn", 0, false, true, false},
    };
    for (const auto& c : cases) {
        EmployRig rig;
        UnitData& hero = rig.playAs(rig.roamAt("em_hero", "e2"));
        rig.red().money = c.money;
        if (c.leftLately)
            rig.red().leaveTurn = 2;
        if (c.actedBefore)
            hero.actionTurn = 3;
        // True only when the question was queued and the flow must wait for the answer.
        EXPECT_EQ(rig.ctrl().runEmployment(), c.asked) << c.note;
        EXPECT_EQ(hero.actionTurn, 3) << c.note;
        EXPECT_EQ(hero.locationSpot, "e2") << c.note;
        const std::vector<std::string> questions = rig.dialogTexts("employ_hero");
        EXPECT_EQ(questions.size(), c.asked ? 1u : 0u) << c.note;
        if (!c.asked)
            continue;
        EXPECT_EQ(questions[0], "赤の国から仕官を求められました。\n応じますか？") << c.note;
        // The pending offer is kept on the controller, where acceptEmploymentOffer reads it.
        EXPECT_EQ(rig.ctrl().offeredPerson, hero.id) << c.note;
        EXPECT_EQ(rig.ctrl().offeredSpot, "e2") << c.note;
        // Two buttons, for the yes and no answers.
        EXPECT_EQ(dialogWnd.queue.back().buttons, 2) << c.note;
        // The driver repeats the step after the answer: no second question.
        dialogWnd.queue.clear();
        EXPECT_FALSE(rig.ctrl().runEmployment()) << c.note;
        EXPECT_TRUE(rig.dialogTexts("employ_hero").empty()) << c.note;
    }
}

// The price is paid even when it takes red's money below zero: 10 - 50 = -40, and a person who
// left lately costs twice, 10 - 100 = -90.
TEST(Employment, AcceptingAnOfferSettlesThePrice) {
    const struct {
        const char* note;
        const char* hero;
        bool leftLately;
        bool gone;
        bool phaseOfNoPower;
        int32_t moneyAfter;
        const char* notice;
    } cases[] = {
        {"the power's money goes below 0", "em_hero", false, false, false, -40,
         "赤の国に仕官しました。\n支度金として金50を受け取りました。"},
        {"a person who left lately costs twice", "em_hero", true, false, false, -90,
         "赤の国に仕官しました。\n支度金として金100を受け取りました。"},
        {"price 0", "em_free", false, false, false, 10,
         "赤の国に仕官しました。\n支度金として金0を受け取りました。"},
        {"the person is gone", "em_hero", false, true, false, 10, nullptr},
        {"no power's phase runs", "em_hero", false, false, true, 10, nullptr},
    };
    for (const auto& c : cases) {
        EmployRig rig;
        UnitData& hero = rig.playAs(rig.roamAt(c.hero, "e2"));
        // The price the person should receive: 50 for em_hero, doubled to 100 after a recent
        // leave, 0 for em_free, and nothing when no notice is expected.
        const int32_t price = c.notice ? (c.leftLately ? 100 : std::string(c.hero) == "em_hero" ? 50 : 0) : 0;
        rig.red().money = 10;
        if (c.leftLately)
            rig.red().leaveTurn = 2;
        // An id of no person stands for a person who is gone, and the offer must then settle
        // nothing.
        rig.ctrl().offeredPerson = c.gone ? "em_nobody" : hero.id;
        rig.ctrl().offeredSpot = "e2";
        // With phase 1 no power's phase runs, so nobody can be taken on.
        if (c.phaseOfNoPower)
            rig.ctrl().phase = 1;
        rig.ctrl().acceptEmploymentOffer();
        EXPECT_EQ(rig.red().money, c.moneyAfter) << c.note;
        const std::vector<std::string> notices = rig.dialogTexts("");
        if (!c.notice) {
            EXPECT_TRUE(notices.empty()) << c.note;
            EXPECT_EQ(hero.locationSpot, "e2") << c.note;
            continue;
        }
        ASSERT_EQ(notices.size(), 1u) << c.note;
        EXPECT_EQ(notices[0], c.notice) << c.note;
        // The person receives the price the power paid.
        EXPECT_EQ(hero.money, price) << c.note;
        EXPECT_TRUE(hero.locationSpot.empty()) << c.note;
        EXPECT_TRUE(rig.map.spot("e2").members.count(hero.id)) << c.note;
        EXPECT_EQ(hero.getPower(), &rig.red()) << c.note;
        EXPECT_TRUE(hero.isLeader) << c.note;
        EXPECT_EQ(hero.loyal, 100) << c.note;
        // The person is taken on as a leader at rank 0 with loyalty 100 and stamped as acted this
        // turn.
        EXPECT_EQ(hero.rank, 0) << c.note;
        EXPECT_EQ(hero.actionTurn, 3) << c.note;
        // Accepting twice settles nothing more.
        rig.ctrl().acceptEmploymentOffer();
        EXPECT_EQ(rig.red().money, c.moneyAfter) << c.note;
    }
}

} // namespace
