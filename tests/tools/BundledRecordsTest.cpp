// The bundled scenario's records as a player meets them: every monster its dungeon and spots raise
// and every person and soldier its spots hold has a picture of its own; each power of the eastern
// marches leads troops of its own, and the king commands only troops of his own realm; each power to
// choose tells its difficulty, and the knight stands in the helmet his face wears.
#include "tools/BundledArt.h"
#include "gamedata/GameDataTestUtil.h"

#include "gamedata/GameData.h"
#include "gamedata/PowerData.h"
#include "gamedata/UnitData.h"
#include "platform/Image.h"
#include "platform/Sys.h"
#include "scriptlang/ScriptStruct.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

std::vector<std::string> recordNames(const ScriptBlock& list) {
    std::vector<std::string> out;
    for (const ScriptElement* e : list.elements)
        if (const auto* d = dynamic_cast<const ScriptData*>(e); d && !d->text.empty() && d->text != "@")
            out.push_back(d->text);
    return out;
}

std::string recordImage(GameData& data, const std::string& tag) {
    UnitData person;
    data.makeTempPerson(tag, false, person);
    return person.getImageName(true);
}

// The scenario's spots and powers built as its selection builds them.
std::unique_ptr<gdtest::World> recordWorld(const std::string& scenario) {
    auto w = gdtest::loadBundled(scenario);
    GameData& g = *w->data;
    g.spotCapacity = 8;
    g.gainPer = 200;
    plat::srand15(4);
    gdtest::buildRecords(g, recordNames(g.getStructList("scenario", scenario, "spot", 0)),
                         recordNames(g.getStructList("scenario", scenario, "power", 0)));
    return w;
}

// Each monster of the barrow's floors and of the spots' monster lists stands on the field as a
// picture of its own kind, not as the plain square of a unit without one.
TEST(BundledRecords, EveryMonsterHasAPictureOfItsOwn) {
    const auto w = gdtest::loadBundled("sc_border");
    GameData& data = *w->data;
    std::set<std::string> monsters;
    for (const char* item : {"monster", "monster@1", "monster@2", "monster@3"})
        for (const std::string& m : recordNames(data.getStructList("dungeon", "d_barrow", item, 0)))
            monsters.insert(m);
    for (const char* spot : {"s_greyfen", "s_wolfden"})
        for (const std::string& m : recordNames(data.getStructList("spot", spot, "monster", 0)))
            monsters.insert(m);
    monsters.insert("c_wolf");
    ASSERT_GE(monsters.size(), 3u);
    std::map<std::string, std::string> pictureOf;
    for (const std::string& m : monsters) {
        const std::string image = recordImage(data, m);
        ASSERT_FALSE(image.empty()) << m;
        EXPECT_GT(bundledart::opaquePixels(image), 40) << m << ": " << image;
        pictureOf[image] = m;
    }
    EXPECT_EQ(pictureOf.size(), monsters.size()) << "two kinds of monster share a picture";
}

// Whoever a spot of either scenario holds, named person or soldier, shows a picture in the selection
// map's persons list and in the troop windows.
TEST(BundledRecords, EverySpotMemberHasAPicture) {
    for (const char* scenario : {"sc_border", "sc_marches"}) {
        const auto w = gdtest::loadBundled(scenario);
        GameData& data = *w->data;
        int seen = 0;
        for (const std::string& spot : recordNames(data.getStructList("scenario", scenario, "spot", 0)))
            for (const std::string& member : recordNames(data.getStructList("spot", spot, "member", 0))) {
                ++seen;
                const std::string image = recordImage(data, member);
                EXPECT_GT(bundledart::opaquePixels(image), 40) << scenario << " " << spot << ": " << member;
            }
        EXPECT_GE(seen, 10) << scenario;
    }
}

// Played, each power of the eastern marches commands troops of its own from the first turn; the
// king of the western realm commands his own captain's troop and not the forest realm's archer's.
TEST(BundledRecords, EachPlayedPowerCommandsTroopsOfItsOwn) {
    struct Case {
        const char* scenario;
        const char* power;
        std::vector<std::string> leaders;
    };
    const Case cases[] = {
        {"sc_marches", "p_eastmarch", {"u_mirel", "u_tobin"}},
        {"sc_marches", "p_cragholt", {"u_hesk"}},
        {"sc_border", "p_ardent", {"u_vald"}},
        {"sc_border", "p_verdance", {"u_wren"}},
    };
    for (const Case& c : cases) {
        const auto w = recordWorld(c.scenario);
        GameData& data = *w->data;
        PowerData* power = data.findPower(c.power);
        ASSERT_NE(power, nullptr) << c.power;
        data.playerPower = power;
        std::vector<std::string> ids;
        for (const UnitData* leader : data.getActorLeaders()) {
            ids.push_back(leader->id);
            EXPECT_EQ(leader->getPower(), power) << c.power << ": " << leader->id;
            EXPECT_FALSE(leader->troopMembers.empty()) << c.power << ": " << leader->id;
        }
        EXPECT_EQ(ids, c.leaders) << c.power;
        EXPECT_EQ(data.countActorLeaders(), static_cast<int32_t>(c.leaders.size())) << c.power;
    }
}

// The detail window that the brigade, status and person windows open beside them wears skin 2: a
// framed skin, so that it never stands on the map as a bare panel.
TEST(BundledRecords, TheDetailWindowWearsAFramedSkin) {
    const std::string bytes = e2e::readFile(bundledart::kScenario + "image/wnd2.png");
    plat::Bitmap skin;
    std::string error;
    ASSERT_TRUE(plat::decodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), skin, error))
        << error;
    ASSERT_EQ(skin.width(), 192);
    ASSERT_EQ(skin.height(), 128);
    // The frame block beside the ground: a border ring around a see-through centre.
    EXPECT_EQ(skin.pixel(160, 32) >> 24, 0u);
    EXPECT_EQ(skin.pixel(132, 32) >> 24, 0xFFu);
    EXPECT_EQ(skin.pixel(64, 64) >> 24, 0xFFu);
}

// A resistance a race, class or person gives shows as its attribute's name and a level's word:
// each has a name, so that no line starts with the word alone, and a level the script spells out
// short of the extremes (a name written with no count would read "に即死").
TEST(BundledRecords, EveryResistanceIsNamedWithALevel) {
    const auto w = gdtest::loadBundled("sc_border");
    GameData& data = *w->data;
    int entries = 0;
    for (const char* kind : {"race", "class", "unit"})
        for (const auto& [tag, s] : data.scripts.findKind(kind)->structs())
            for (const ScriptElement* e : data.getStructList(kind, tag, "consti", 0).elements) {
                const auto* entry = dynamic_cast<const ScriptData*>(e);
                ASSERT_NE(entry, nullptr) << tag;
                ++entries;
                EXPECT_FALSE(data.getAttributeName(entry->text).empty()) << kind << " " << tag << ": " << entry->text;
                EXPECT_GE(entry->number, 1) << kind << " " << tag << ": " << entry->text;
                EXPECT_LE(entry->number, 9) << kind << " " << tag << ": " << entry->text;
            }
    EXPECT_GE(entries, 8);
}

// The status window shows a person's eleven values as its class gives them: a class, or the class
// it builds on, names each, so that none reads 0/0 for want of a line.
TEST(BundledRecords, EveryClassNamesItsElevenValues) {
    const auto w = gdtest::loadBundled("sc_border");
    GameData& data = *w->data;
    int classes = 0;
    for (const auto& [tag, s] : data.scripts.findKind("class")->structs()) {
        ++classes;
        for (std::string_view key : UnitData::parameterKeys)
            EXPECT_TRUE(data.hasStructValue("class", tag, key)) << tag << ": " << key;
    }
    EXPECT_GE(classes, 10);
}

// 人材一覧's 戦闘力 of every named person (a unit of a class) of either scenario, as built, is above
// zero: the resistances it sums never outweigh the values into nothing.
TEST(BundledRecords, EveryNamedPersonHasStrength) {
    for (const char* scenario : {"sc_border", "sc_marches"}) {
        const auto w = gdtest::loadBundled(scenario);
        GameData& data = *w->data;
        plat::srand15(5);
        int persons = 0;
        for (const auto& [tag, s] : data.scripts.findKind("unit")->structs()) {
            if (!data.hasStructValue("unit", tag, "class"))
                continue;
            UnitData* person = data.createPerson(tag, true, true);
            ASSERT_NE(person, nullptr) << tag;
            ++persons;
            EXPECT_GT(person->computeStrength(), 0) << scenario << ": " << tag;
        }
        EXPECT_GE(persons, 8) << scenario;
    }
}

// The power's window on the selection map reads "(難易度：…)": each power a player may choose says
// how hard it is to play.
TEST(BundledRecords, EveryPowerToChooseTellsItsDifficulty) {
    for (const char* scenario : {"sc_border", "sc_marches"}) {
        const auto w = gdtest::loadBundled(scenario);
        GameData& data = *w->data;
        const std::vector<std::string> powers = recordNames(data.getStructList("scenario", scenario, "power", 0));
        ASSERT_GE(powers.size(), 2u) << scenario;
        for (const std::string& power : powers)
            EXPECT_FALSE(data.getStructValue("power", power, "diff").text.empty()) << scenario << ": " << power;
    }
}

// ブラン speaks beside the message window in his standing picture and shows his face elsewhere:
// both wear the same steel helmet.
TEST(BundledRecords, TheKnightStandsInTheHelmetHisFaceWears) {
    const auto helmetPixels = [](const std::string& file) {
        const std::string bytes = e2e::readFile(bundledart::kScenario + file);
        plat::Bitmap b;
        std::string error;
        EXPECT_TRUE(plat::decodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), b, error))
            << file << ": " << error;
        int n = 0;
        for (int32_t y = 0; y < b.height(); ++y)
            for (int32_t x = 0; x < b.width(); ++x)
                n += (b.pixel(x, y) & 0xFFFFFF) == 0xA0A5AFu;
        return n;
    };
    EXPECT_GT(helmetPixels("face/knight.png"), 200);
    EXPECT_GT(helmetPixels("picture/knight_stand.png"), 1000);
}

} // namespace
