// The diplomacy commands in their pair and list forms, the no-zone mode across a save, the politics
// refresh and the stop results of the group.
#include "flow/CommandWorld.h"

#include "flow/CommandDispatch.h"
#include "flow/Player.h"
#include "worldui/HeroMenuWnd.h"
#include "gamedata/ContextSettings.h"
#include "gamedata/SaveFile.h"
#include "gamedata/SpotData.h"
#include "scriptlang/ScriptElement.h"
#include "worldui/PoliticsWnd.h"
#include "worldui/WorldWindowLog.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The scenario the fixture loads: three powers for the pair and list forms, two spots whose zones
// are named in the context for the no-zone test, and u_clerk, whose politics = erase entry is what
// the politics refresh is expected to remove from a shown spot, while u_smith, without it, stays.
const std::string kDiploCmdWorld = R"(
context {
 zone0 = s_north
 zone1 = s_south
}
power pa {
 name = A
}
power pb {
 name = B
}
power pc {
 name = C
}
unit u_clerk {
 name = Clerk
 politics = erase
}
unit u_smith {
 name = Smith
}
spot s_north {
 name = North
}
spot s_south {
 name = South
}
)";

// Every expected end turn below is this turn plus the count: setLeague(pa, pb, 5) gives 10 + 5 =
// 15, and a reset stores 10 itself, so no turns are left.
constexpr int32_t kDiploTurn = 10;

// The three powers in the string variable "l".
const std::string kListOfThree = "setVar(l, pa)\naddVar(l, pb)\naddVar(l, pc)\n";

// Each case builds a fresh world: buildRecords gives the two spots and three powers their records
// so the commands can find them by tag, and the turn is fixed so the stored end turns are
// predictable.
struct DiploCmdWorld : CommandWorld {
    DiploCmdWorld() : CommandWorld(kDiploCmdWorld) {
        gdtest::buildRecords(data(), {"s_north", "s_south"}, {"pa", "pb", "pc"});
        world->ctrl.turn = kDiploTurn;
    }
    // "@leg_papb=15 @com_pa=pc:13": the diplomacy variables in name order, an entry's text before
    // its value.
    std::string diplomacy() {
        std::string out;
        for (const auto& [name, entry] : data().variables) {
            const std::string_view n(name);
            // rfind(prefix, 0) returns 0 only when the name starts with the prefix, so the
            // condition is true, and the variable skipped, exactly when none of the four diplomacy
            // prefixes matches.
            if (n.rfind("@leg_", 0) && n.rfind("@trc_", 0) && n.rfind("@frd_", 0) && n.rfind("@com_", 0))
                continue;
            // An entry's text is printed only when it is non-empty, which in the cases below
            // happens for the common-front entries, where it holds the partner power.
            out += (out.empty() ? "" : " ") + name + "=" + (entry->text.empty() ? "" : entry->text + ":") +
                   std::to_string(entry->value);
        }
        return out;
    }
};

// A league is stored once per unordered pair under one name whichever order the two powers are
// given in (setLeague(pb, pa, ...) still writes @leg_papb), so a list of three gives three
// entries; a truce is directed, so the same list gives all six ordered pairs. A count of -1 is
// kept as -1, a reset stores the current turn, and friendship is clamped to 0..100 after each set
// or add.
TEST(DiploCommands, PairAndListFormsSetTheirVariables) {
    const struct {
        std::string lines;
        const char* variables;
    } cases[] = {
        {"setLeague(pa, pb, 5)", "@leg_papb=15"},
        {"setLeague(pb, pa, -1)", "@leg_papb=-1"},
        {kListOfThree + "setLeague(@l, 5)", "@leg_papb=15 @leg_papc=15 @leg_pbpc=15"},
        {"setTruce(pb, pa, 5)", "@trc_pbpa=15"},
        {kListOfThree + "setTruce(@l, 5)",
         "@trc_papb=15 @trc_papc=15 @trc_pbpa=15 @trc_pbpc=15 @trc_pcpa=15 @trc_pcpb=15"},
        {kListOfThree + "setTruce(@l, -1)",
         "@trc_papb=-1 @trc_papc=-1 @trc_pbpa=-1 @trc_pbpc=-1 @trc_pcpa=-1 @trc_pcpb=-1"},
        // A reset ends now: no turns left.
        {"setLeague(pa, pb, -1)\nresetLeague(pb, pa)", "@leg_papb=10"},
        {kListOfThree + "resetLeague(@l)", "@leg_papb=10 @leg_papc=10 @leg_pbpc=10"},
        {"resetTruce(pb, pa)", "@trc_pbpa=10"},
        {kListOfThree + "resetTruce(@l)",
         "@trc_papb=10 @trc_papc=10 @trc_pbpa=10 @trc_pbpc=10 @trc_pcpa=10 @trc_pcpb=10"},
        // Friendship: a pair read before it was set starts at 0; the sum is held to 0..100.
        {"addDiplo(pa, pb, 0)", "@frd_papb=0"},
        {"addDiplo(pb, pa, 30)\naddDiplo(pa, pb, 30)", "@frd_papb=60"},
        {"setDiplo(pa, pb, 90)\naddDiplo(pa, pb, 30)", "@frd_papb=100"},
        {"setDiplo(pa, pb, 50)\naddDiplo(pa, pb, 2147483647)", "@frd_papb=100"},
        {"setDiplo(pa, pb, 50)\naddDiplo(pa, pb, -500)", "@frd_papb=0"},
        {"setDiplo(pa, pb, -5)", "@frd_papb=0"},
        {kListOfThree + "setDiplo(@l, 150)", "@frd_papb=100 @frd_papc=100 @frd_pbpc=100"},
        {kListOfThree + "setDiplo(@l, 40)\naddDiplo(@l, 5)", "@frd_papb=45 @frd_papc=45 @frd_pbpc=45"},
        // The end turn is held to the int32 range and never comes out as −1 by accident.
        {"setLeague(pa, pb, 2147483647)", "@leg_papb=2147483647"},
        {"setTruce(pa, pb, -11)", "@trc_papb=0"},
        // Names that find no power are left out; a list of one power sets nothing.
        {"setLeague(pa, nobody, 5)\nsetTruce(nobody, pa, 5)\nsetDiplo(pa, nobody, 5)", ""},
        {"setVar(m, pa)\naddVar(m, nobody)\naddVar(m, pc)\nsetTruce(@m, 2)", "@trc_papc=12 @trc_pcpa=12"},
        {"setVar(m, pa)\naddVar(m, pa)\nsetLeague(@m, 2)\nsetTruce(pa, 3)", ""},
        // A turn count read from a script variable.
        {"set(n, 4)\nsetTruce(pa, pc, n)", "@trc_papc=14"},
        // Common fronts: one entry per partner, updated in place.
        {kListOfThree + "setCommon(@l, pc, 3)", "@com_pa=pc:13 @com_pb=pc:13 @com_pc=pc:13"},
        {"setCommon(pa, pb, 3)\nsetCommon(pa, pb, 7)\nsetCommon(pa, pc, 1)", "@com_pa=pb:17 @com_pa=pc:11"},
        {"setCommon(pa, nobody, 3)\nsetCommon(nobody, pb, 3)", ""},
        {kListOfThree + "setCommon(@l, pc, 3)\nsetCommon(pa, pb, 3)\nsetVar(r, pa)\naddVar(r, pb)\nresetCommon(@r)",
         "@com_pc=pc:13"},
    };
    for (const auto& c : cases) {
        // A new world per case keeps one case's variables out of the next; an empty string from
        // run means the lines raised no error, so each expected value comes from successful calls
        // only.
        DiploCmdWorld w;
        EXPECT_EQ(w.run(c.lines), "") << c.lines;
        EXPECT_EQ(w.diplomacy(), c.variables) << c.lines;
    }
}

// The getters read the stored end turns against ctrl.turn, so moving the turn shows how an
// unending league, a finished truce and a running truce are reported.
TEST(DiploCommands, ResetAndWithoutEndAsTheTurnSeesThem) {
    DiploCmdWorld w;
    GameData& data = w.data();
    PowerData* a = data.findPower("pa");
    PowerData* b = data.findPower("pb");
    EXPECT_EQ(w.run("setLeague(pa, pb, -1)\nsetTruce(pb, pa, 3)"), "");
    // Far past the truce's end turn of 13, its count is held at 0 rather than going negative,
    // while the league set with -1 reports INT_MAX.
    w.world->ctrl.turn = 1000000;
    EXPECT_EQ(data.getLeagueTurnsLeft(a, b), INT_MAX);
    EXPECT_EQ(data.getTruceTurnsLeft(b, a), 0);
    w.world->ctrl.turn = kDiploTurn;
    EXPECT_EQ(data.getTruceTurnsLeft(b, a), 3);
    // setTruce(pb, pa, 3) set only the pb-to-pa direction, so the reverse direction has no truce.
    EXPECT_EQ(data.getTruceTurnsLeft(a, b), 0);
    // A reset stores the current turn, which the getters read as zero turns left, for the unending
    // league as well.
    EXPECT_EQ(w.run("resetLeague(pa, pb)\nresetTruce(pb, pa)"), "");
    EXPECT_EQ(data.getLeagueTurnsLeft(a, b), 0);
    EXPECT_EQ(data.getTruceTurnsLeft(b, a), 0);
}

// Each failing call is reported as the command name followed by a shared suffix for a wrong count
// or a wrong kind of argument; a number where a power name is due is a kind error, and the empty
// diplomacy() afterwards shows that a rejected call writes no variable.
TEST(DiploCommands, ArgumentErrors) {
    const std::string& count = cmdtest::kArgumentCountText;
    const std::string& kind = cmdtest::kArgumentKindText;
    const struct {
        const char* lines;
        std::string error;
    } cases[] = {
        {"setLeague()", "setLeague" + count},
        {"setLeague(pa)", "setLeague" + count},
        {"setTruce(1, pb, 5)", "setTruce" + kind},
        {"addDiplo(pa, 2, 3)", "addDiplo" + kind},
        {"setDiplo(5, 5)", "setDiplo" + kind},
        {"resetLeague()", "resetLeague" + count},
        {"resetTruce(1)", "resetTruce" + kind},
        {"setCommon(pa, pb)", "setCommon" + count},
        {"setCommon(pa, 1, 3)", "setCommon" + kind},
        {"resetCommon()", "resetCommon" + count},
    };
    for (const auto& c : cases) {
        DiploCmdWorld w;
        EXPECT_EQ(w.run(c.lines), c.error) << c.lines;
        EXPECT_EQ(w.diplomacy(), "") << c.lines;
    }
}

// A call built by hand, so that the group's own result can be seen: digits (with a sign) make
// numbers, anything else words.
ScriptFunc diploCall(const char* name, const std::vector<std::string>& arguments) {
    ScriptFunc call(name);
    for (const std::string& argument : arguments) {
        // find_first_not_of returns npos when every character is a digit or '-', so "5" and "-1"
        // become ExpresNum through atoi; an empty argument also passes this test and becomes the
        // number 0.
        if (argument.find_first_not_of("-0123456789") == std::string::npos)
            call.arguments.push_back(std::make_unique<ExpresNum>(std::atoi(argument.c_str())));
        else
            call.arguments.push_back(std::make_unique<ExpresString>(argument));
    }
    return call;
}

// Sets the global zonesOff to true when the enclosing scope ends, early ASSERT returns included,
// so the value a test left through resetZone or a loaded save does not carry into the tests after
// it.
struct DiploZonesRestored {
    ~DiploZonesRestored() { zonesOff = true; }
};

// interpretCommand1's return value tells the runner whether to stop its pass; calling it directly
// with a hand-built call exposes that value. Only ppl1 returns true, and resetZone runs here too,
// which is why the zone guard is held.
TEST(DiploCommands, OnlyThePoliticsRefreshStopsTheRunner) {
    DiploZonesRestored restore;
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        bool stops;
    } cases[] = {
        {"setLeague", {"pa", "pb", "5"}, false}, {"resetLeague", {"pa"}, false},
        {"setTruce", {"pa", "5"}, false},        {"resetTruce", {"pa", "pb"}, false},
        {"addDiplo", {"pa", "pb", "5"}, false},  {"setDiplo", {"pa", "5"}, false},
        {"setCommon", {"pa", "pb", "5"}, false}, {"resetCommon", {"pa"}, false},
        {"reloadMenu", {}, false},               {"resetZone", {}, false},
        {"ppl1", {}, true},
    };
    for (const auto& c : cases) {
        DiploCmdWorld w;
        EXPECT_EQ(interpretCommand1(w.event(), diploCall(c.name, c.arguments)), c.stops) << c.name;
    }
}

// Both modes go through a save: the first world writes its state into an image, and a second
// world, whose own zones are loaded and on, reads it back; zonesOff and isSameZone must then
// follow the saved mode, not the loading world's.
TEST(DiploCommands, NoZoneModeSurvivesASaveAndALoad) {
    DiploZonesRestored restore;
    for (const bool noZone : {false, true}) {
        DiploCmdWorld w;
        // loadScenarioZones leaves zonesOff false, as the ASSERT after it confirms, so each run
        // starts with zones on.
        w.data().loadScenarioZones();
        ASSERT_FALSE(zonesOff);
        if (noZone) {
            // resetZone turns zones off and records the mode in @mode_nozone as well as in the
            // global.
            EXPECT_EQ(w.run("resetZone()"), "");
            EXPECT_TRUE(zonesOff);
            EXPECT_EQ(w.number("@mode_nozone"), 1);
        }
        SaveOutStream header;
        writeSaveHeader(header, SaveHeader{});
        // The header's bytes go in as a pointer and a length; the returned image is what the
        // second world loads.
        const std::vector<uint8_t> image = w.data().buildSaveImage(header.bytes.data(), header.bytes.size());

        // Another run whose own world has its zones on.
        DiploCmdWorld other;
        other.data().loadScenarioZones();
        ASSERT_FALSE(zonesOff);
        other.data().loadSaveImage(image);
        EXPECT_EQ(zonesOff, noZone);
        // With zones off the two spots count as one zone, so isSameZone is true only in the
        // no-zone run.
        EXPECT_EQ(other.data().isSameZone("s_north", "s_south"), noZone);
    }
}

TEST(DiploCommands, PoliticsRefreshErasesMarkedUnitsOfTheShownSpot) {
    // The politics windows are globals; this destructor closes them and resets politicsWnd and
    // poliWnd to null so they hold no pointer to this test's Player once it returns.
    struct WindowsClosed {
        ~WindowsClosed() {
            politicsWnd.close(false);
            politicsWnd.reset(nullptr, nullptr);
            heroMenuWnd.close(false);
            poliWnd.close(false);
            poliWnd.reset(nullptr, nullptr);
            poliWnd.spotId.clear();
        }
    } restore;
    // Only with the spot's window open does ppl1 erase the marked unit; otherwise the refresh
    // still reopens the hidden windows but leaves the spot's members as they were.
    for (const bool spotShown : {false, true}) {
        DiploCmdWorld w;
        Player player;
        // The windows reach the game data through this Player, which lives for one iteration only;
        // each iteration resets the windows onto the new one.
        player.gameData = &w.data();
        politicsWnd.setup();
        politicsWnd.reset(nullptr, &player);
        poliWnd.setup();
        poliWnd.reset(nullptr, &player);
        for (const char* tag : {"u_clerk", "u_smith"})
            w.data().createPerson(tag, false, false);
        SpotData& north = *w.data().findSpot("s_north");
        // A member without a record stays: there is nothing that marks it.
        north.members = {"u_clerk", "u_smith", "u_ghost"};
        // The list hidden as for a message, with entries the refresh rebuilds.
        politicsWnd.open();
        politicsWnd.hide();
        // A nonzero count that the refresh is expected to bring back to 0.
        politicsWnd.entryCount = 7;
        if (spotShown) {
            poliWnd.open(&north);
            // Two cells: u_clerk and u_smith have records, u_ghost has none.
            EXPECT_EQ(poliWnd.cellCount, 2);
        }
        // The hero menu is hidden and the close log emptied so the checks below can see that the
        // refresh reopens the menu and closes no world window.
        heroMenuWnd.hidden = true;
        worldWindowCloseLog.clear();
        EXPECT_EQ(w.run("ppl1()"), "");
        // u_clerk, whose record says politics = erase, is removed only when its spot is shown;
        // u_ghost stays either way.
        EXPECT_EQ(north.members, (spotShown ? std::set<std::string>{"u_smith", "u_ghost"}
                                            : std::set<std::string>{"u_clerk", "u_smith", "u_ghost"}));
        EXPECT_TRUE(worldWindowCloseLog.empty());
        EXPECT_FALSE(heroMenuWnd.hidden);
        EXPECT_TRUE(heroMenuWnd.isOpen(false));
        EXPECT_FALSE(politicsWnd.hidden);
        EXPECT_TRUE(politicsWnd.isOpen(true));
        EXPECT_EQ(politicsWnd.entryCount, 0);
        // The erased person leaves the grid; the closed window is not drawn.
        EXPECT_EQ(poliWnd.cellCount, spotShown ? 1 : 0);
        EXPECT_EQ(poliWnd.isOpen(true), spotShown);
        poliWnd.close(false);
        politicsWnd.close(false);
    }
}

} // namespace
