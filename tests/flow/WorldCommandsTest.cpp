// The world commands over powers: spots taken away, powers joined, lords changed, names, flags,
// raid modes, hiring lists and money; names that find nothing and faulty arguments.
#include "flow/CommandWorld.h"

#include "base/Globals.h"
#include "flow/DialogWnd.h"
#include "gamedata/PowerData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "world/GameCtrl.h"
#include "world/Spot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

const char* const kWorldCmdScript = R"(
power p_a {
 name = Alpha
 master = u_a
 member = s1, s2
 money = 100
 merce = m_old
 staff = st_old
}
power p_b {
 name = Beta
 master = u_b
 member = s3
 money = 40
 title_alt = Betaland
}
unit u_a {
 name = Ayla
 talent = on
}
unit u_a2 {
 name = Ash
 talent = on
 flag = fl_ash
}
unit u_a3 {
 name = Ari
 talent = on
}
unit u_b {
 name = Bors
 talent = on
}
unit u_r {
 name = Rover
 talent = on
}
spot s1 {
 name = One
 x = 100
 y = 200
 image = castle
}
spot s2 {
 name = Two
 x = 300
 y = 200
}
spot s3 {
 name = Three
 x = 100
 y = 400
 image = town
}
spot s4 {
 name = Four
 x = 300
 y = 400
}
)";

// Alpha (lord u_a) holds s1 and s2: u_a and u_a2 lead troops in s1, u_a3 serves in u_a2's; Beta
// (lord u_b) holds s3; s4 is ownerless; u_r roams at s4.
struct WorldCmdWorld : CommandWorld {
    // The base constructor loads kWorldCmdScript. Every step below edits that loaded world, so
    // each test starts from the same fixed layout.
    WorldCmdWorld() : CommandWorld(kWorldCmdScript) {
        // A fall's notices wait in the one dialog window, which would hold the next world's runner.
        dialogWnd.queue.clear();
        // person() and power() dereference whatever the find calls return. Every id used by the
        // tests must therefore be created here or be one of the script's powers.
        for (const char* tag : {"u_a", "u_a2", "u_a3", "u_b", "u_r"})
            data().createPerson(tag, false, false);
        gdtest::buildRecords(data(), {"s1", "s2", "s3", "s4"}, {"p_a", "p_b"});
        // u_a3 is left out of the leaders on purpose. The changeMaster case "not a leader" depends
        // on it leaving u_a2's troop to lead on its own.
        for (const char* id : {"u_a", "u_a2", "u_b"})
            person(id).isLeader = true;
        // This troop entry and the unique-member flag are what personText prints as "troop u_a3"
        // and "retainer".
        person("u_a2").troopMembers = {"u_a3"};
        person("u_a3").isUniqueMember = true;
        // Only Alpha's persons start at 60. Persons that changeMaster touches show 100 afterwards,
        // while u_b and u_r print 100 without being set. So a 60 in an expected string marks a
        // person the command left alone.
        for (const char* id : {"u_a", "u_a2", "u_a3"})
            person(id).loyal = 60;
        // The spot members form a set; the changeMaster test compares them against a std::set. s2
        // and s4 get no members here.
        data().findSpot("s1")->members = {"u_a", "u_a2", "u_a3"};
        data().findSpot("s3")->members = {"u_b"};
        // u_r is placed at s4 as a roamer with no power. This is why changeMaster(u_r) finds no
        // lord to replace.
        data().addRoamer(person("u_r"), "s4");
        // NamesThatFindNothingChangeNothing checks that this order is still "p_a, p_b" after each
        // row.
        world->ctrl.powerOrder = {"p_a", "p_b"};
        event().gameMode = 1;
    }
    // dialogWnd is global, so fall notices queued by removeSpot would otherwise still be there for
    // the next fixture.
    ~WorldCmdWorld() { dialogWnd.queue.clear(); }
    UnitData& person(const char* id) { return *data().findPerson(id); }
    PowerData& power(const char* id) { return *data().findPower(id); }
    // The fire checks in the union and removal tests read spot objects only after this has run for
    // all four spots. An empty result means no command reported an error.
    void showSpots() { EXPECT_EQ(run("showSpot(s1)\nshowSpot(s2)\nshowSpot(s3)\nshowSpot(s4)"), ""); }

    // "money 100 fix 0 name - flag f merce a b staff x spots s1 s2 active": a power's fields.
    std::string powerText(const char* id) {
        const PowerData& p = power(id);
        // An empty nameKey prints as "-". flagImage is printed as it is, so a power with no flag
        // reads "flag  merce" with two spaces, as in most expected strings.
        std::string out = "money " + std::to_string(p.money) + " fix " + std::to_string(p.fix) + " name " +
                          (p.nameKey.empty() ? "-" : p.nameKey) + " flag " + p.flagImage + " merce";
        for (const std::string& m : p.merce)
            out += " " + m;
        out += " staff";
        for (const std::string& s : p.staff)
            out += " " + s;
        out += " spots";
        for (const std::string& s : p.spots)
            out += " " + s;
        // A power that has lost its last spot or been joined into another reads "fallen" in place
        // of "active".
        return out + (p.active ? " active" : " fallen");
    }
    // "u_a: master leader loyal 60 money 0 rank 0 in s1": a person's fields and place.
    std::string personText(const char* id) {
        const UnitData& p = person(id);
        std::string out = std::string(id) + ":";
        // The flags print in a fixed order: master, leader, retainer (isUniqueMember), played.
        // Expected strings must list them in the same order.
        if (p.isMaster)
            out += " master";
        if (p.isLeader)
            out += " leader";
        if (p.isUniqueMember)
            out += " retainer";
        if (p.isPlayerPerson)
            out += " played";
        out += " loyal " + std::to_string(p.loyal) + " money " + std::to_string(p.money);
        if (!p.troopMembers.empty())
            out += " troop " + gdtest::joined(p.troopMembers);
        // A person with no spot prints "in -".
        const SpotData* spot = p.getSpot();
        return out + " in " + (spot ? spot->id : "-");
    }
    // Everything the commands may change, for rows that must change nothing.
    std::string snapshot() {
        std::string out = powerText("p_a") + "\n" + powerText("p_b") + "\n";
        for (const char* id : {"u_a", "u_a2", "u_a3", "u_b", "u_r"})
            out += personText(id) + "\n";
        // Spot members are joined in the set's sorted order, so the snapshot does not depend on
        // insertion order.
        for (const char* id : {"s1", "s2", "s3", "s4"})
            out +=
                std::string(id) + " " +
                gdtest::joined({data().findSpot(id)->members.begin(), data().findSpot(id)->members.end()}) +
                "\n";
        // A null playerPower prints as "-". This lets snapshot() also notice a played power being
        // set or cleared.
        const PowerData* played = data().playerPower;
        return out + "played power " + (played ? played->id : "-") + "\n";
    }
};

// Each row runs its lines in a fresh world. Rows show several rules: changePowerFix maps on to 1
// and home to 2, and yes after home gives 0. addPowerStaff skips st_old, which is already listed.
// Money stops at INT_MAX and INT_MIN; for example, -2147483647 plus -10 gives -2147483648. A list
// variable pays each name it finds and skips "nobody".
TEST(WorldCommands, PowerSettingsAndMoneyFollowEachForm) {
    const struct {
        const char* lines;
        // The first letter of the id selects the printer: p_ ids are powers and u_ ids are
        // persons.
        const char* subject; // a power or a person
        std::string after;
    } cases[] = {
        {"changePowerName(p_a, alt_name)", "p_a",
         "money 100 fix 0 name alt_name flag  merce m_old staff st_old spots s1 s2 active"},
        {"changePowerFlag(p_b, fl_new)", "p_b",
         "money 40 fix 0 name - flag fl_new merce staff spots s3 active"},
        {"changePowerFix(p_a, on)", "p_a",
         "money 100 fix 1 name - flag  merce m_old staff st_old spots s1 s2 active"},
        {"changePowerFix(p_a, home)", "p_a",
         "money 100 fix 2 name - flag  merce m_old staff st_old spots s1 s2 active"},
        {"changePowerFix(p_a, home)\nchangePowerFix(p_a, yes)", "p_a",
         "money 100 fix 0 name - flag  merce m_old staff st_old spots s1 s2 active"},
        {"addPowerMerce(p_a, m1, m2)", "p_a",
         "money 100 fix 0 name - flag  merce m_old m1 m2 staff st_old spots s1 s2 active"},
        {"erasePowerMerce(p_a)\naddPowerMerce(p_a, m1)", "p_a",
         "money 100 fix 0 name - flag  merce m1 staff st_old spots s1 s2 active"},
        {"addPowerStaff(p_a, st_x, st_old)", "p_a",
         "money 100 fix 0 name - flag  merce m_old staff st_old st_x spots s1 s2 active"},
        {"erasePowerStaff(p_a)", "p_a", "money 100 fix 0 name - flag  merce m_old staff spots s1 s2 active"},
        // The power's name read from a string variable.
        {"setVar(who, p_b)\nchangePowerFix(@who, on)", "p_b",
         "money 40 fix 1 name - flag  merce staff spots s3 active"},
        {"addMoney(p_a, 25)", "p_a",
         "money 125 fix 0 name - flag  merce m_old staff st_old spots s1 s2 active"},
        {"set(gift, -30)\naddMoney(p_a, gift)", "p_a",
         "money 70 fix 0 name - flag  merce m_old staff st_old spots s1 s2 active"},
        {"setMoney(p_a, 7)", "p_a", "money 7 fix 0 name - flag  merce m_old staff st_old spots s1 s2 active"},
        // Sums are held to the int32 range both ways.
        {"setMoney(p_a, 2147483647)\naddMoney(p_a, 10)", "p_a",
         "money 2147483647 fix 0 name - flag  merce m_old staff st_old spots s1 s2 active"},
        {"setMoney(p_a, -2147483647)\naddMoney(p_a, -10)", "p_a",
         "money -2147483648 fix 0 name - flag  merce m_old staff st_old spots s1 s2 active"},
        // A person's money, and a list of a power, a person and nobody.
        {"addMoney(u_a2, 9)", "u_a2", "u_a2: leader loyal 60 money 9 troop u_a3 in s1"},
        {"setVar(l, p_b)\naddVar(l, u_b)\naddVar(l, nobody)\naddMoney(@l, 5)", "p_b",
         "money 45 fix 0 name - flag  merce staff spots s3 active"},
        {"setVar(l, p_b)\naddVar(l, u_b)\naddMoney(@l, 5)", "u_b",
         "u_b: master leader loyal 100 money 5 in s3"},
        {"setMoney(u_r, 2147483647)\naddMoney(u_r, 1)", "u_r", "u_r: loyal 100 money 2147483647 in s4"},
    };
    for (const auto& c : cases) {
        WorldCmdWorld w;
        EXPECT_EQ(w.run(c.lines), "") << c.lines;
        const std::string subject = c.subject;
        // For example, "u_a2" starts with 'u', so the row compares personText("u_a2") against
        // "u_a2: leader loyal 60 money 9 troop u_a3 in s1".
        const std::string state = subject[0] == 'p' ? w.powerText(c.subject) : w.personText(c.subject);
        EXPECT_EQ(state, c.after) << c.lines;
    }
}

// The second argument names one of the power's items, not literal text. Beta's title_alt item
// holds "Betaland", and getName returns that value once the command has run.
TEST(WorldCommands, ChangePowerNameNamesTheItemOfTheDisplayName) {
    WorldCmdWorld w;
    EXPECT_EQ(w.power("p_b").getName(), "Beta");
    EXPECT_EQ(w.run("changePowerName(p_b, title_alt)"), "");
    EXPECT_EQ(w.power("p_b").getName(), "Betaland");
}

// Every row also checks Alpha's lord, the played power and Alpha's flag. Rows list only the
// persons whose state matters; an empty list checks none.
TEST(WorldCommands, ChangeMasterCases) {
    const struct {
        const char* name;
        std::function<void(WorldCmdWorld&)> setup;
        const char* lines;
        const char* master; // Alpha's lord afterwards
        std::vector<const char*> persons;
        const char* playedPower;
        const char* flag;
    } cases[] = {
        {"one argument: the person replaces its power's lord",
         nullptr,
         "changeMaster(u_a2)",
         "u_a2",
         {"u_a: leader loyal 100 money 0 in s1", "u_a2: master leader loyal 100 money 0 troop u_a3 in s1"},
         "-",
         ""},
        {"not a leader: it leaves its troop and leads in its spot",
         nullptr,
         "changeMaster(u_a3)",
         "u_a3",
         {"u_a2: leader loyal 60 money 0 in s1", "u_a3: master leader loyal 100 money 0 in s1"},
         "-",
         ""},
        {"two arguments",
         nullptr,
         "changeMaster(u_a, u_a2)",
         "u_a2",
         {"u_a: leader loyal 100 money 0 in s1", "u_a2: master leader loyal 100 money 0 troop u_a3 in s1"},
         "-",
         ""},
        {"two arguments of another power",
         nullptr,
         "changeMaster(u_a, u_b)",
         "u_a",
         {"u_a: master leader loyal 60 money 0 in s1", "u_b: master leader loyal 100 money 0 in s3"},
         "-",
         ""},
        {"the first of two is no lord",
         nullptr,
         "changeMaster(u_a2, u_a3)",
         "u_a",
         {"u_a2: leader loyal 60 money 0 troop u_a3 in s1"},
         "-",
         ""},
        {"a roamer has no power and so no lord",
         nullptr,
         "changeMaster(u_r)",
         "u_a",
         {"u_r: loyal 100 money 0 in s4"},
         "-",
         ""},
        {"a lord without the flag hands nothing over",
         [](WorldCmdWorld& w) { w.person("u_a").isMaster = false; },
         "changeMaster(u_a2)",
         "u_a",
         {"u_a2: leader loyal 60 money 0 troop u_a3 in s1"},
         "-",
         ""},
        {"the played lord leaves the power with the seat",
         [](WorldCmdWorld& w) {
             // This setup makes u_a both the played person and the lord of the played power p_a.
             // After the handover, playerPower is expected to be "-" while u_a keeps "played".
             w.data().setPlayerPerson(w.person("u_a"));
             w.data().setPlayerPower(w.power("p_a"));
         },
         "changeMaster(u_a2)",
         "u_a2",
         {"u_a: leader played loyal 100 money 0 in s1"},
         "-",
         ""},
        {"the played person gets the power with the seat",
         [](WorldCmdWorld& w) { w.data().setPlayerPerson(w.person("u_a3")); },
         "changeMaster(u_a, u_a3)",
         "u_a3",
         {"u_a3: master leader played loyal 100 money 0 in s1"},
         "p_a",
         ""},
        {"\"flag\" takes the new lord's flag",
         nullptr,
         "changeMaster(u_a, u_a2, flag)",
         "u_a2",
         {},
         "-",
         "fl_ash"},
        {"another third word leaves the flag",
         nullptr,
         "changeMaster(u_a, u_a2, flags)",
         "u_a2",
         {},
         "-",
         ""},
        {"a new lord without a flag leaves it",
         nullptr,
         "changeMaster(u_a, u_a3, flag)",
         "u_a3",
         {},
         "-",
         ""},
    };
    // A fresh world per row keeps one row's handover from leaking into the next.
    for (const auto& c : cases) {
        WorldCmdWorld w;
        if (c.setup)
            c.setup(w);
        EXPECT_EQ(w.run(c.lines), "") << c.name;
        EXPECT_EQ(w.power("p_a").master, c.master) << c.name;
        for (const char* expected : c.persons) {
            // The person id is the text before the colon, so "u_a2: master leader ..." checks
            // personText("u_a2").
            const std::string id = std::string(expected).substr(0, std::string(expected).find(':'));
            EXPECT_EQ(w.personText(id.c_str()), expected) << c.name;
        }
        const PowerData* played = w.data().playerPower;
        // A null playerPower and one with an empty id both read as "-".
        EXPECT_EQ(played && !played->id.empty() ? played->id : "-", std::string(c.playedPower)) << c.name;
        EXPECT_EQ(w.power("p_a").flagImage, c.flag) << c.name;
        // The spot of Alpha's persons keeps all three whoever leads.
        EXPECT_EQ(w.data().findSpot("s1")->members, (std::set<std::string>{"u_a", "u_a2", "u_a3"})) << c.name;
    }
}

// Joining p_b into p_a moves s3 and p_b's money to p_a, and Beta falls. Beta's lord loses the
// master flag, and the played seat on Beta is cleared.
TEST(WorldCommands, UnionPowerJoinsTheSecondIntoTheFirst) {
    WorldCmdWorld w;
    w.showSpots();
    // p_a has INT_MAX - 10 and Beta adds 40. The sum is held at 2147483647 and does not wrap.
    w.power("p_a").money = INT_MAX - 10;
    w.data().setPlayerPower(w.power("p_b"));
    // The rank is 0 beforehand, so the 4 checked afterwards can only come from the join dealing
    // ranks again.
    ASSERT_EQ(w.person("u_a").rank, 0);
    EXPECT_EQ(w.run("unionPower(p_a, p_b)"), "");
    EXPECT_EQ(w.powerText("p_a"),
              "money 2147483647 fix 0 name - flag  merce m_old staff st_old spots s1 s2 s3 active");
    EXPECT_EQ(w.powerText("p_b"), "money 40 fix 0 name - flag  merce staff spots fallen");
    EXPECT_FALSE(w.person("u_b").isMaster);
    EXPECT_EQ(w.data().findSpot("s3")->getPower(), &w.power("p_a"));
    EXPECT_EQ(w.data().playerPower, nullptr);
    EXPECT_FALSE(w.power("p_b").playerControlled);
    // Ranks are dealt anew: the lord ranks first.
    EXPECT_EQ(w.person("u_a").rank, 4);
    // The refreshed spot with a picture shows its defence fire.
    EXPECT_TRUE(w.event().findSpotObject("s3")->fire.isShown());
    EXPECT_FALSE(w.event().findSpotObject("s3")->fire.isAttack());
}

// Each row checks what remains of both powers, whether s1's defence fire shows, and which power's
// fall, if any, was queued as a dialog notice.
TEST(WorldCommands, RemoveSpotTakesOneAwayOrMakesThePowerFall) {
    const struct {
        const char* lines;
        const char* alpha;
        const char* beta;
        bool s1Fire;
        const char* fallen; // the power whose fall is told, if any
    } cases[] = {
        {"removeSpot(s1)", "spots s2 active", "spots s3 active", true, ""},
        {"removeSpot(s2)", "spots s1 active", "spots s3 active", false, ""},
        {"removeSpot(s3)", "spots s1 s2 active", "spots fallen", false, "Beta"},
        // The second of the list is then the power's last.
        {"setVar(l, s1)\naddVar(l, s2)\nremoveSpot(@l)", "spots fallen", "spots s3 active", true, "Alpha"},
        {"removeSpot(s4)\nremoveSpot(nowhere)", "spots s1 s2 active", "spots s3 active", false, ""},
    };
    for (const auto& c : cases) {
        WorldCmdWorld w;
        // The spot objects must be shown before the commands run, because the fire checks below
        // look them up.
        w.showSpots();
        EXPECT_EQ(w.run(c.lines), "") << c.lines;
        // Only the tail from "spots" onward is compared, so money and the other fields play no
        // part in these rows.
        const auto spotsPart = [&](const char* id) {
            const std::string text = w.powerText(id);
            return text.substr(text.find("spots"));
        };
        EXPECT_EQ(spotsPart("p_a"), c.alpha) << c.lines;
        EXPECT_EQ(spotsPart("p_b"), c.beta) << c.lines;
        EXPECT_EQ(w.event().findSpotObject("s1")->fire.isShown(), c.s1Fire) << c.lines;
        // The expected notice is the power's display name followed by the fixed suffix, for
        // example "Beta" followed by it when s3 goes.
        const std::string fall = std::string(c.fallen) + "が滅亡しました";
        const bool told = std::any_of(dialogWnd.queue.begin(), dialogWnd.queue.end(),
                                      [&](const DialogEntry& entry) { return entry.text == fall; });
        // A notice must be queued exactly when the row names a fallen power, and never for an
        // empty name.
        EXPECT_EQ(told, *c.fallen != 0) << c.lines;
    }
    // A spot taken away from a power that keeps others: ownerless, its defence fire shown.
    WorldCmdWorld w;
    w.showSpots();
    // s1 is given up while Alpha keeps s2. It becomes neutral, and its shown fire is not the
    // attack kind.
    EXPECT_EQ(w.run("removeSpot(s1)"), "");
    EXPECT_TRUE(w.data().findSpot("s1")->isNeutral());
    EXPECT_FALSE(w.event().findSpotObject("s1")->fire.isAttack());
}

// Joining a power into itself counts as a case that changes nothing, as do unknown power, person
// and spot names.
TEST(WorldCommands, NamesThatFindNothingChangeNothing) {
    const char* const cases[] = {
        "unionPower(p_a, nobody)",
        "unionPower(nobody, p_b)",
        "unionPower(p_a, p_a)",
        "changeMaster(nobody)",
        "changeMaster(u_a, nobody)",
        "changeMaster(nobody, u_a2)",
        "changePowerName(nobody, x)",
        "changePowerFlag(nobody, x)",
        "changePowerFix(nobody, on)",
        "erasePowerMerce(nobody)\nerasePowerStaff(nobody)",
        "addPowerMerce(nobody, m)\naddPowerStaff(nobody, s)",
        "addMoney(nobody, 5)\nsetMoney(nobody, 5)",
        "removeSpot(nowhere)",
        "addPower(p_nobody)",
    };
    for (const char* lines : cases) {
        WorldCmdWorld w;
        const std::string before = w.snapshot();
        // snapshot() does not cover the power count or the order, so addPower(p_nobody) is checked
        // against both separately.
        const size_t powers = w.data().powers.size();
        EXPECT_EQ(w.run(lines), "") << lines;
        EXPECT_EQ(w.snapshot(), before) << lines;
        EXPECT_EQ(w.data().powers.size(), powers) << lines;
        EXPECT_EQ(gdtest::joined(w.world->ctrl.powerOrder), "p_a, p_b") << lines;
    }
}

TEST(WorldCommands, ArgumentErrorsAreRaisedInEveryMode) {
    // The expected error is the command's name followed by one of the two shared texts, for
    // example "addMoney" followed by the count text.
    const std::string& count = cmdtest::kArgumentCountText;
    const std::string& kind = cmdtest::kArgumentKindText;
    const struct {
        const char* lines;
        std::string error;
    } cases[] = {
        {"addMoney(p_a)", "addMoney" + count},
        {"setMoney(1, 5)", "setMoney" + kind},
        {"unionPower(p_a)", "unionPower" + count},
        {"changeMaster(1)", "changeMaster" + kind},
        {"changeMaster(u_a, u_a2, 1)", "changeMaster" + kind},
        {"changePowerName(p_a)", "changePowerName" + count},
        {"changePowerFlag(p_a, 3)", "changePowerFlag" + kind},
        {"changePowerFix(p_a, 1)", "changePowerFix" + kind},
        {"addPowerMerce(p_a, m1, 2)", "addPowerMerce" + kind},
        {"addPowerStaff(2, s)", "addPowerStaff" + kind},
        {"erasePowerMerce()", "erasePowerMerce" + count},
        {"erasePowerStaff(1)", "erasePowerStaff" + kind},
        {"removeSpot(1)", "removeSpot" + kind},
    };
    // The same rows run with compatibilityMode off and on; the errors and the unchanged snapshot
    // must match in both.
    for (const bool lenient : {false, true}) {
        for (const auto& c : cases) {
            // Each case constructs its own guard before setting compatibilityMode.
            CommandModeGuard guard;
            compatibilityMode = lenient;
            WorldCmdWorld w;
            const std::string before = w.snapshot();
            EXPECT_EQ(w.run(c.lines), c.error) << c.lines << " lenient " << lenient;
            // A faulty call changes nothing: every argument is read before the world is touched.
            EXPECT_EQ(w.snapshot(), before) << c.lines;
        }
    }
}

} // namespace
