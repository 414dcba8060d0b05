// The spot commands and the game state's operations over the spot objects: showing and hiding
// spots, the routes between them, rings by kind and by power, the selection map's commands and the
// world-changing commands that give spots to powers.
#include "engine/ImageAtlas.h"
#include "flow/CommandDispatch.h"
#include "flow/CommandWorld.h"
#include "gamedata/PowerData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "scriptlang/NoneValue.h"
#include "world/Spot.h"
#include "world/SpotPath.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Two powers share three spots and leave s4 unowned; the unit named p_b shares its id with the
// power p_b, and sel_links changes touched unconditionally and branches on picked so that the path
// taken can be read from which spots end up shown.
const char* const kSpotCmdWorld = R"(
power p_a {
 name = A
 member = s1, s2
}
power p_b {
 name = B
 member = s3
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
unit u_two {
 name = Stayer
}
unit p_b {
 name = Roamer
}
event sel_links {
 showSpot(s1)
 set(touched, 1)
 if (picked == 1) {
  showSpot(s2)
  set(touched, 2)
 } else {
  showSpot(s3)
 }
 while (picked < 5) {
  showSpot(s4)
 }
}
)";

// Each test builds its own world, so rings, fires and spot objects never carry over from one case
// to the next.
struct SpotCmdWorld : CommandWorld {
    // Records given before the map's own, such as a context.
    explicit SpotCmdWorld(const std::string& before = std::string()) : CommandWorld(before + kSpotCmdWorld) {
        // The spot and power records must exist before the loop below looks the powers up and
        // flags them.
        gdtest::buildRecords(data(), {"s1", "s2", "s3", "s4"}, {"p_a", "p_b"});
        for (const char* id : {"p_a", "p_b"})
            data().findPower(id)->active = true;
        // Only p_a is the player's, so in the marking cases its default ring kind is 5 and p_b's
        // is 6.
        data().findPower("p_a")->playerControlled = true;
        // Mode 1 is the world map; the spot mark commands do nothing in mode 0.
        event().gameMode = 1;
    }
    // Looks the spot object up by name and records a failure naming the spot when none has been
    // built.
    Spot& spot(const char* name) {
        Spot* object = event().findSpotObject(name);
        EXPECT_NE(object, nullptr) << name;
        return *object;
    }
    // An empty result from run means that no command reported an error.
    void showAll() { EXPECT_EQ(run("showSpot(s1)\nshowSpot(s2)\nshowSpot(s3)\nshowSpot(s4)"), ""); }
    // "s1:5 s3:0": the shown rings in name order with their kinds.
    std::string rings() {
        // Built in a fixed name order rather than the order of spotObjects, so the expected
        // strings stay stable; a spot without an object, or with its ring hidden, adds nothing.
        std::string out;
        for (const char* name : {"s1", "s2", "s3", "s4"}) {
            Spot* object = event().findSpotObject(name);
            if (!object || !object->mark.isShown())
                continue;
            out += (out.empty() ? "" : " ") + std::string(name) + ":" + std::to_string(object->mark.kind());
        }
        return out;
    }
    PowerData* power(const char* id) { return data().findPower(id); }
};

TEST(SpotCommands, ShowSpotBuildsOneObjectAndHideSpotKeepsIt) {
    SpotCmdWorld w;
    // An unknown name is not an error and builds no object, so one object remains.
    EXPECT_EQ(w.run("showSpot(s1)\nshowSpot(nowhere)"), "");
    ASSERT_EQ(w.event().spotObjects.size(), 1u);
    Spot* first = &w.spot("s1");
    EXPECT_TRUE(first->isShown());
    EXPECT_EQ(first->record, w.data().findSpot("s1"));
    // The object's rectangle is centred on the record's x and y, here 100 and 200.
    EXPECT_EQ((first->left + first->right) / 2, 100);
    EXPECT_EQ((first->top + first->bottom) / 2, 200);
    // Hiding keeps the object in spotObjects; only its shown state changes.
    EXPECT_EQ(w.run("showSpot(s1)\nhideSpot(s1)"), "");
    EXPECT_FALSE(first->isShown());
    // Hiding an already hidden or unknown spot is accepted, and showing again reuses the first
    // object rather than building another.
    EXPECT_EQ(w.run("hideSpot(s1)\nhideSpot(nowhere)\nshowSpot(s1)"), "");
    EXPECT_EQ(&w.spot("s1"), first);
    EXPECT_TRUE(first->isShown());
}

TEST(SpotCommands, MarkingPowersFollowsTheirRules) {
    const struct {
        const char* name;
        void (*steps)(SpotCmdWorld&);
        const char* rings;
    } cases[] = {
        {"the player's power in cyan, another in green",
         [](SpotCmdWorld& w) {
             // kNoneValue as the kind asks for the power's default: 5 for the player's power, 6
             // for any other.
             w.event().markSpotsOfPower(w.power("p_a"), kNoneValue);
         },
         "s1:5 s2:5"},
        {"a second power takes the power marks of the first",
         [](SpotCmdWorld& w) {
             w.event().markSpotsOfPower(w.power("p_a"), kNoneValue);
             // Marking p_b clears the kind-5 rings left on s1 and s2, so only s3 keeps a ring.
             w.event().markSpotsOfPower(w.power("p_b"), kNoneValue);
         },
         "s3:6"},
        {"the neutral power hides every power mark and marks nothing",
         [](SpotCmdWorld& w) {
             w.event().markSpotsOfPower(w.power("p_b"), kNoneValue);
             // getOrLoadPower with an empty id gives the neutral power, whose marking clears s3's
             // kind 6 and adds none.
             w.event().markSpotsOfPower(w.data().getOrLoadPower(""), kNoneValue);
         },
         ""},
        {"a person's ring gets the mark only of its own power",
         [](SpotCmdWorld& w) {
             // Kinds 3 and 4 are person rings: s3's kind 4 is replaced by p_b's 6 because s3
             // belongs to p_b, while s1's kind 3 is untouched.
             w.spot("s1").showMark(3);
             w.spot("s3").showMark(4);
             w.event().markSpotsOfPower(w.power("p_b"), kNoneValue);
         },
         "s1:3 s3:6"},
        {"rings of kinds 0 to 2 stay",
         [](SpotCmdWorld& w) {
             // Kinds 0 to 2 survive even on the marked power's own spots.
             w.spot("s1").showMark(0);
             w.spot("s2").showMark(2);
             w.event().markSpotsOfPower(w.power("p_a"), kNoneValue);
         },
         "s1:0 s2:2"},
        {"a given kind",
         [](SpotCmdWorld& w) {
             // An explicit kind replaces the default 5 on both of p_a's spots.
             w.event().markSpotsOfPower(w.power("p_a"), 1);
         },
         "s1:1 s2:1"},
        {"a hidden spot is never marked",
         [](SpotCmdWorld& w) {
             // removeFromMap hides s2 before marking, so only s1 is ringed.
             w.spot("s2").removeFromMap();
             w.event().markSpotsOfPower(w.power("p_a"), kNoneValue);
         },
         "s1:5"},
        {"a power mark on a spot hidden since stays",
         [](SpotCmdWorld& w) {
             // The later p_b marking clears power marks only on shown spots, so s2's kind 5
             // survives its hiding, and rings() reports it because it reads the mark, not the
             // spot.
             w.event().markSpotsOfPower(w.power("p_a"), kNoneValue);
             w.spot("s2").removeFromMap();
             w.event().markSpotsOfPower(w.power("p_b"), kNoneValue);
         },
         "s2:5 s3:6"},
        {"hiding the power marks leaves kinds 0 to 4",
         [](SpotCmdWorld& w) {
             // With kNoneValue, hideSpotMarksOfKind hides both power kinds: s3's 6 from p_b and
             // s4's manual 6, leaving s1's 0 and s2's 3.
             w.spot("s1").showMark(0);
             w.spot("s2").showMark(3);
             w.event().markSpotsOfPower(w.power("p_b"), kNoneValue);
             w.spot("s4").showMark(6);
             w.event().hideSpotMarksOfKind(kNoneValue);
         },
         "s1:0 s2:3"},
        {"hiding one kind",
         [](SpotCmdWorld& w) {
             // Only the rings of kind 3 go, so s1 and s4 lose theirs and s2 keeps its 4.
             w.spot("s1").showMark(3);
             w.spot("s2").showMark(4);
             w.spot("s4").showMark(3);
             w.event().hideSpotMarksOfKind(3);
         },
         "s2:4"},
        {"hiding every ring",
         [](SpotCmdWorld& w) {
             w.spot("s1").showMark(0);
             w.event().markSpotsOfPower(w.power("p_b"), kNoneValue);
             // hideSpotMarks clears all kinds, including kind 0, which power marking never
             // touches.
             w.event().hideSpotMarks();
         },
         ""},
    };
    for (const auto& c : cases) {
        SpotCmdWorld w;
        // Every spot is shown first, because a spot without an object cannot be ringed.
        w.showAll();
        c.steps(w);
        EXPECT_EQ(w.rings(), c.rings) << c.name;
    }
}

// A spot name rings that spot with kind 3 by default; a power rings all its spots, and with -1 or
// -2 shows attack (+) or defence (-) fires on them instead of rings.
TEST(SpotCommands, SpotMarkCommandTakesSpotsPersonsAndPowers) {
    const struct {
        const char* lines;
        int32_t gameMode;
        const char* rings;
        const char* fires;
    } cases[] = {
        {"showSpotMark(s2)", 1, "s2:3", ""},
        {"showSpotMark(s2, 1)", 1, "s2:1", ""},
        {"showSpotMark(p_a, 0)", 1, "s1:0 s2:0", ""},
        {"showSpotMark(p_a, -1)", 1, "", "s1+ s2+"},
        {"showSpotMark(p_b, -2)", 1, "", "s3-"},
        {"showSpotMark(s2)\nhideSpotMark()", 1, "", ""},
        {"showSpotMark(s2)", 0, "", ""},
        {"showSpotMark(nobody)", 1, "", ""},
        // A person marks its spot; a roaming one leaves the name to the power of that id.
        {"showSpotMark(u_two)", 1, "s2:3", ""},
        {"showSpotMark(p_b)", 1, "s3:3", ""},
    };
    for (const auto& c : cases) {
        SpotCmdWorld w;
        // The person p_b shares the power p_b's id but is placed in no spot, so showSpotMark(p_b)
        // falls through to the power and rings s3.
        w.data().createPerson("u_two", false, false);
        w.data().createPerson("p_b", false, false);
        // Only u_two is placed in a spot, so showSpotMark(u_two) rings s2.
        w.data().findSpot("s2")->members = {"u_two"};
        w.showAll();
        // The case's game mode is passed to run; in mode 0 the mark command leaves no ring and
        // still reports no error.
        EXPECT_EQ(w.run(c.lines, c.gameMode), "") << c.lines;
        EXPECT_EQ(w.rings(), c.rings) << c.lines;
        std::string fires;
        // Fires are read in the same fixed name order as rings(), with + for an attack fire and -
        // for a defence fire.
        for (const char* name : {"s1", "s2", "s3", "s4"}) {
            const SpotFire& fire = w.spot(name).fire;
            if (fire.isShown())
                fires += (fires.empty() ? "" : " ") + std::string(name) + (fire.isAttack() ? "+" : "-");
        }
        EXPECT_EQ(fires, c.fires) << c.lines;
    }
}

// sel_links shows s1 and then branches on picked; s4 stays hidden in both cases even though picked
// < 5 holds, so the while body is never run.
TEST(SpotCommands, SelectionMapRunsOnlyTheSpotCommandsItReaches) {
    const struct {
        int32_t picked;
        const char* shown;
    } cases[] = {
        {1, "s1 s2"},
        {0, "s1 s3"},
    };
    for (const auto& c : cases) {
        SpotCmdWorld w;
        w.data().setVariableInt("picked", c.picked, false);
        // The event's parsed block is handed straight to showSelectLinks instead of being run as
        // an event.
        w.event().showSelectLinks(w.data().getStructList("event", "sel_links", "block", 0).elements);
        std::string shown;
        // Names are joined in the order spotObjects iterates, which the expected strings rely on.
        for (const auto& [name, object] : w.event().spotObjects)
            if (object->isShown())
                shown += (shown.empty() ? "" : " ") + name;
        EXPECT_EQ(shown, c.shown) << c.picked;
        // A skipped command is never evaluated: its side effect is missing.
        EXPECT_EQ(w.number("touched"), 0);
    }
}

TEST(SpotCommands, AddPowerAndAddSpotHandOverSpots) {
    SpotCmdWorld w;
    w.showAll();
    // The repeated addPower(p_a) does not add a second entry to powerOrder.
    EXPECT_EQ(w.run("addPower(p_a)\naddPower(p_b)\naddPower(p_a)"), "");
    EXPECT_EQ(gdtest::joined(w.world->ctrl.powerOrder), "p_a, p_b");

    // addSpot gives the unowned s4 to p_b, moves s1 from p_a to p_b, and with no power creates the
    // record s_new under the neutral power, whose id is empty.
    EXPECT_EQ(w.run("addSpot(s4, p_b)\naddSpot(s1, p_b)\naddSpot(s_new)"), "");
    EXPECT_EQ(w.data().findSpot("s4")->getPower(), w.power("p_b"));
    EXPECT_EQ(w.data().findSpot("s1")->getPower(), w.power("p_b"));
    // After the move p_a holds only s2.
    EXPECT_EQ(gdtest::joined({w.power("p_a")->spots.begin(), w.power("p_a")->spots.end()}), "s2");
    EXPECT_NE(w.data().findSpot("s_new"), nullptr);
    EXPECT_EQ(w.data().findSpot("s_new")->getPower()->id, "");
    // The refresh on the world map: a shown spot with a picture of the power gets the defence fire.
    EXPECT_TRUE(w.spot("s1").fire.isShown());
    EXPECT_FALSE(w.spot("s1").fire.isAttack());
    // s4 has no image in the script, so it gets no fire although it is shown and owned.
    EXPECT_FALSE(w.spot("s4").fire.isShown());

    // A power that has no shown spot is not on the map and takes none.
    w.spot("s2").removeFromMap();
    // With s1 moved away and s2 hidden, p_a has no shown spot, so the command leaves s3 with p_b.
    EXPECT_EQ(w.run("addSpot(s3, p_a)"), "");
    EXPECT_EQ(w.data().findSpot("s3")->getPower(), w.power("p_b"));
}

TEST(SpotCommands, ANewWorldLeavesNoSpotObject) {
    SpotCmdWorld w;
    w.showAll();
    w.spot("s1").showMark(0);
    ASSERT_EQ(w.event().spotObjects.size(), 4u);
    // Starting a scenario clears all spot objects, including ringed ones.
    w.data().startScenario("");
    EXPECT_TRUE(w.event().spotObjects.empty());
}

// Distinct atlas records for the route pictures, so that a segment shows which one it took.
struct SpotCmdRoutePictures {
    // Only the first field differs between the three records, and the tests read it back as
    // picture.left: 1 for route, 2 for route_esc, 3 for road.
    SpotCmdRoutePictures() {
        imageUVs["route"] = ImageUV{1, 0, 2, 1, 1, 1};
        imageUVs["route_esc"] = ImageUV{2, 0, 3, 1, 1, 1};
        imageUVs["road"] = ImageUV{3, 0, 4, 1, 1, 1};
    }
    // The atlas is global, so the records are erased to keep them out of later tests.
    ~SpotCmdRoutePictures() {
        for (const char* name : {"route", "route_esc", "road"})
            imageUVs.erase(name);
    }
};

TEST(SpotCommands, LinkCommandsTakeAPictureOrAnAlphaAndAnEscapeIsThinner) {
    const SpotCmdRoutePictures pictures;
    const struct {
        const char* line;
        bool escape;
        float pictureLeft;
        uint32_t alpha;
    } cases[] = {
        {"linkSpot(s1, s2)", false, 1, 255},
        {"linkEscape(s1, s2)", true, 2, 255},
        {"linkSpot(s1, s2, road)", false, 3, 255},
        {"linkSpot(s1, s2, 100)", false, 1, 100},
        {"linkEscape(s1, s2, road, 40)", true, 3, 40},
    };
    for (const auto& c : cases) {
        SpotCmdWorld w;
        w.showAll();
        ASSERT_EQ(w.run(c.line), "") << c.line;
        // A route's key is built from the two spot names regardless of argument order; for s1 and
        // s2 it is "s2+s1".
        const auto it = w.event().spotObjects.find("s2+s1");
        ASSERT_NE(it, w.event().spotObjects.end()) << c.line;
        const auto* path = dynamic_cast<const SpotPath*>(it->second.get());
        ASSERT_NE(path, nullptr) << c.line;
        EXPECT_TRUE(path->isShown()) << c.line;
        EXPECT_EQ(isSpotEscapePath(path), c.escape) << c.line;
        EXPECT_EQ(path->picture.left, c.pictureLeft) << c.line;
        // The alpha is read from the top byte of the first vertex's colour.
        EXPECT_EQ(path->vertices[0].colour >> 24, c.alpha) << c.line;
        // Spots 200 apart across: the band is 4 or 1.5 high.
        EXPECT_FLOAT_EQ(path->vertices[2].y - path->vertices[0].y, c.escape ? 1.5f : 4.0f) << c.line;
        // Linking puts the route, not the other spot, into s1's neighbours.
        EXPECT_EQ(w.spot("s1").neighbours, (std::vector<SpotElm*>{it->second.get()})) << c.line;
    }
}

TEST(SpotCommands, TheContextKeysSpotRouteAndSpotEscapeRouteNameTheDefaultPictures) {
    // The keys are "spot_route" and "spot_escape_route", their defaults "route" and "route_esc".
    const SpotCmdRoutePictures pictures;
    const struct {
        const char* context;
        const char* line;
        float pictureLeft;
    } cases[] = {
        {"", "linkSpot(s1, s2)", 1},
        {"context\n{\n\tspot_route = road\n}\n", "linkSpot(s1, s2)", 3},
        {"context\n{\n\tspot_route = road\n}\n", "linkEscape(s1, s2)", 2},
        {"context\n{\n\tspot_escape_route = road\n}\n", "linkEscape(s1, s2)", 3},
        {"context\n{\n\troute = road\n\troute_esc = road\n}\n", "linkSpot(s1, s2)\nlinkEscape(s3, s4)", 1},
    };
    for (const auto& c : cases) {
        // The context text is parsed before the map's own records.
        SpotCmdWorld w(c.context);
        w.showAll();
        ASSERT_EQ(w.run(c.line), "") << c.context << c.line;
        const auto it = w.event().spotObjects.find("s2+s1");
        ASSERT_NE(it, w.event().spotObjects.end()) << c.context << c.line;
        const auto* path = dynamic_cast<const SpotPath*>(it->second.get());
        ASSERT_NE(path, nullptr) << c.context << c.line;
        EXPECT_EQ(path->picture.left, c.pictureLeft) << c.context << c.line;
    }
}

TEST(SpotCommands, EitherOrderOfTheTwoSpotsFindsOneRoute) {
    SpotCmdWorld w;
    w.showAll();
    EXPECT_EQ(w.run("linkSpot(s1, s2)"), "");
    // Four spot objects plus the new route make five.
    ASSERT_EQ(w.event().spotObjects.size(), 5u);
    SpotElm* route = w.event().spotObjects.at("s2+s1").get();
    // The route lists its spots in the order s1, s2.
    EXPECT_EQ(route->neighbours, (std::vector<SpotElm*>{&w.spot("s1"), &w.spot("s2")}));
    EXPECT_EQ(w.run("linkSpot(s2, s1)"), "");
    // Linking in the reverse order finds the same route: no sixth object, and s2 does not list the
    // route twice.
    EXPECT_EQ(w.event().spotObjects.size(), 5u);
    EXPECT_EQ(w.spot("s2").neighbours, (std::vector<SpotElm*>{route}));

    for (const char* hide : {"hideLink(s1, s2)", "hideLink(s2, s1)"}) {
        // Each pass relinks first, because the previous pass hid the route.
        EXPECT_EQ(w.run("linkSpot(s2, s1)"), "") << hide;
        EXPECT_TRUE(route->isShown()) << hide;
        EXPECT_EQ(w.run(hide), "") << hide;
        EXPECT_FALSE(route->isShown()) << hide;
        // hideLink in either order empties both spots' neighbours but keeps the route object under
        // its key.
        EXPECT_TRUE(w.spot("s1").neighbours.empty()) << hide;
        EXPECT_TRUE(w.spot("s2").neighbours.empty()) << hide;
        EXPECT_EQ(w.event().spotObjects.at("s2+s1").get(), route) << hide;
    }

    // A spot taken off the map takes its routes with it.
    EXPECT_EQ(w.run("linkSpot(s1, s2)\nlinkEscape(s1, s3)\nhideSpot(s1)"), "");
    EXPECT_FALSE(route->isShown());
    EXPECT_FALSE(w.event().spotObjects.at("s3+s1")->isShown());
    EXPECT_TRUE(w.spot("s3").neighbours.empty());
}

TEST(SpotCommands, LinkWithoutBothSpotObjectsDoesNothing) {
    SpotCmdWorld w;
    // s2 and s4 were never shown and nowhere is no spot, so neither link has two spot objects, and
    // hideLink on a route that does not exist reports no error.
    EXPECT_EQ(
        w.run("showSpot(s1)\nlinkSpot(s1, s2)\nlinkEscape(s4, s1)\nlinkSpot(s1, nowhere)\nhideLink(s1, s2)"),
        "");
    // Only s1's object exists; no route object was built.
    EXPECT_EQ(w.event().spotObjects.size(), 1u);
    EXPECT_TRUE(w.spot("s1").neighbours.empty());
}

} // namespace

TEST(SpotCommands, ChangePlayerTakesAMastersPowerAndGivesItBack) {
    CommandWorld w(R"(
power p_c {
 name = C
 master = u_lord
 member = s_c
}
unit u_lord {
 name = Lord
}
unit u_page {
 name = Page
}
spot s_c {
 member = u_lord, u_page
}
)");
    // Records exist only for s_c and p_c; u_lord is p_c's master.
    gdtest::buildRecords(w.data(), {"s_c"}, {"p_c"});
    const struct {
        const char* person;
        const char* playedPerson;
        const char* playedPower;
    } steps[] = {
        {"u_page", "u_page", ""},
        {"u_lord", "u_lord", "p_c"},
        // Leaving a master's seat leaves the power too.
        {"u_page", "u_page", ""},
        {"nobody", "u_page", ""},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(w.run("changePlayer(" + std::string(s.person) + ")"), "") << s.person;
        const GameData& data = w.data();
        EXPECT_EQ(data.playerPerson ? data.playerPerson->unitName : "", s.playedPerson) << s.person;
        // A missing power and the neutral power, whose id is empty, both count as no power.
        const bool power = data.playerPower && !data.playerPower->id.empty();
        EXPECT_EQ(power ? data.playerPower->id : "", s.playedPower) << s.person;
    }
}
