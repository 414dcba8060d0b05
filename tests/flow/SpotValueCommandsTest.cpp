// The spot value commands: picture, income, castle, battle map and dungeon switch, each over a
// list of spots; names that find nothing, sums held to the int32 range and faulty arguments.
#include "flow/CommandWorld.h"

#include "base/Globals.h"
#include "engine/ImageAtlas.h"
#include "gamedata/SpotData.h"
#include "world/Spot.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const char* const kSpotValueScript = R"(
spot s1 {
 name = One
 x = 100
 y = 200
 image = castle
 gain = 10
 castle = 5
 map = m_one
}
spot s2 {
 name = Two
 x = 300
 y = 200
 gain = 20
 castle = 8
}
)";

struct SpotValueWorld : CommandWorld {
    SpotValueWorld() : CommandWorld(kSpotValueScript) {
        gdtest::buildRecords(data(), {"s1", "s2"}, {});
        event().gameMode = 1;
    }
    // "gain 10 castle 5 map m_one image - dungeon -": a spot's values and its dungeon switch.
    std::string values(const char* id) {
        const SpotData& s = *data().findSpot(id);
        const std::string variable = "@dun_disable_" + std::string(id);
        std::string dungeon = "-";
        if (data().variableExists(variable)) {
            dungeon.clear();
            for (const ScriptVar* entry : data().getVariableEntries(variable))
                dungeon += (dungeon.empty() ? "" : " ") + std::to_string(entry->value);
        }
        return "gain " + std::to_string(s.gain) + " castle " + std::to_string(s.castle) + " map " +
               s.mapName + " image " + (s.spotImage.empty() ? "-" : s.spotImage) + " dungeon " + dungeon;
    }
};

TEST(SpotValueCommands, EachFormChangesTheListedSpots) {
    const struct {
        const char* lines;
        const char* s1;
        const char* s2;
    } cases[] = {
        {"addGain(s1, 5)", "gain 15 castle 5 map m_one image - dungeon -",
         "gain 20 castle 8 map  image - dungeon -"},
        {"setGain(s2, -3)", "gain 10 castle 5 map m_one image - dungeon -",
         "gain -3 castle 8 map  image - dungeon -"},
        {"addCastle(s1, -2)", "gain 10 castle 3 map m_one image - dungeon -",
         "gain 20 castle 8 map  image - dungeon -"},
        {"set(c, 40)\nsetCastle(s1, c)", "gain 10 castle 40 map m_one image - dungeon -",
         "gain 20 castle 8 map  image - dungeon -"},
        {"changeMap(s1, m_two)", "gain 10 castle 5 map m_two image - dungeon -",
         "gain 20 castle 8 map  image - dungeon -"},
        {"changeSpotImage(s2, fort)", "gain 10 castle 5 map m_one image - dungeon -",
         "gain 20 castle 8 map  image fort dungeon -"},
        {"setDungeon(s1, off)", "gain 10 castle 5 map m_one image - dungeon 1",
         "gain 20 castle 8 map  image - dungeon -"},
        {"setDungeon(s1, on)", "gain 10 castle 5 map m_one image - dungeon 0",
         "gain 20 castle 8 map  image - dungeon -"},
        // Any word but "off" switches the dungeon on, and the entries are replaced.
        {"setDungeon(s1, off)\nsetDungeon(s1, maybe)", "gain 10 castle 5 map m_one image - dungeon 0",
         "gain 20 castle 8 map  image - dungeon -"},
        // A list of both and a name that finds nothing.
        {"setVar(l, s1)\naddVar(l, nowhere)\naddVar(l, s2)\naddGain(@l, 1)\nsetDungeon(@l, off)",
         "gain 11 castle 5 map m_one image - dungeon 1", "gain 21 castle 8 map  image - dungeon 1"},
        // Sums are held to the int32 range both ways.
        {"setGain(s1, 2147483647)\naddGain(s1, 1)", "gain 2147483647 castle 5 map m_one image - dungeon -",
         "gain 20 castle 8 map  image - dungeon -"},
        {"setCastle(s2, -2147483647)\naddCastle(s2, -2)", "gain 10 castle 5 map m_one image - dungeon -",
         "gain 20 castle -2147483648 map  image - dungeon -"},
    };
    for (const auto& c : cases) {
        SpotValueWorld w;
        EXPECT_EQ(w.run(c.lines), "") << c.lines;
        EXPECT_EQ(w.values("s1"), c.s1) << c.lines;
        EXPECT_EQ(w.values("s2"), c.s2) << c.lines;
    }
}

TEST(SpotValueCommands, NamesThatFindNothingAreSkipped) {
    SpotValueWorld w;
    EXPECT_EQ(w.run("addGain(nowhere, 1)\nsetCastle(nowhere, 1)\nchangeMap(nowhere, m)\n"
                    "changeSpotImage(nowhere, p)\nsetDungeon(nowhere, off)"),
              "");
    EXPECT_EQ(w.data().findSpot("nowhere"), nullptr);
    EXPECT_FALSE(w.data().variableExists("@dun_disable_nowhere"));
    EXPECT_EQ(w.values("s1"), "gain 10 castle 5 map m_one image - dungeon -");
}

// Distinct atlas records, so that a spot object shows which picture it took.
struct SpotValuePictures {
    SpotValuePictures() {
        imageUVs["castle"] = ImageUV{1, 0, 2, 1, 1, 1};
        imageUVs["fort"] = ImageUV{2, 0, 3, 1, 1, 1};
    }
    ~SpotValuePictures() {
        imageUVs.erase("castle");
        imageUVs.erase("fort");
    }
};

TEST(SpotValueCommands, ChangeSpotImageReachesTheSpotObject) {
    const SpotValuePictures pictures;
    const struct {
        const char* before; // run before the change
        const char* after;  // run after it
    } cases[] = {
        {"showSpot(s1)", ""},
        // A hidden object shows the new picture when it comes back.
        {"showSpot(s1)\nhideSpot(s1)", "showSpot(s1)"},
        // A spot shown later is built with the new picture.
        {"", "showSpot(s1)"},
    };
    for (const auto& c : cases) {
        SpotValueWorld w;
        EXPECT_EQ(w.run(c.before), "") << c.before;
        EXPECT_EQ(w.run("changeSpotImage(s1, fort)"), "") << c.before;
        EXPECT_EQ(w.run(c.after), "") << c.before;
        const Spot* spot = w.event().findSpotObject("s1");
        ASSERT_NE(spot, nullptr) << c.before;
        EXPECT_TRUE(spot->isShown()) << c.before;
        EXPECT_EQ(spot->picture.left, 2) << c.before;
    }
}

TEST(SpotValueCommands, ArgumentErrorsAreRaisedInEveryMode) {
    const std::string& count = cmdtest::kArgumentCountText;
    const std::string& kind = cmdtest::kArgumentKindText;
    const struct {
        const char* lines;
        std::string error;
    } cases[] = {
        {"addGain(s1)", "addGain" + count},         {"setGain(1, 2)", "setGain" + kind},
        {"addCastle(s1)", "addCastle" + count},     {"setCastle(s1)", "setCastle" + count},
        {"changeMap(s1, 5)", "changeMap" + kind},   {"changeSpotImage(s1)", "changeSpotImage" + count},
        {"setDungeon(s1, 0)", "setDungeon" + kind},
    };
    for (const bool lenient : {false, true}) {
        for (const auto& c : cases) {
            CommandModeGuard guard;
            compatibilityMode = lenient;
            SpotValueWorld w;
            EXPECT_EQ(w.run(c.lines), c.error) << c.lines << " lenient " << lenient;
            EXPECT_EQ(w.values("s1"), "gain 10 castle 5 map m_one image - dungeon -") << c.lines;
        }
    }
}

} // namespace
