// The bundled scenario carries what the troop windows read: hires with prices and pictures, class
// change lists whose classes have their price, help and family, brigades with their fee and
// members, a leader's status skill with its icon, framed skins and the brigade box picture.
#include "tools/BundledArt.h"
#include "gamedata/GameDataTestUtil.h"

#include "gamedata/GameData.h"
#include "gamedata/UnitData.h"
#include "platform/Image.h"
#include "scriptlang/ScriptStruct.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Keeps only the list's data entries and drops any other element kind, so callers can read each
// entry's text and number directly; the pointers returned are the list's own element pointers, not
// copies.
std::vector<const ScriptData*> troopArtEntries(const ScriptBlock& list) {
    std::vector<const ScriptData*> out;
    for (const ScriptElement* e : list.elements)
        if (const auto* d = dynamic_cast<const ScriptData*>(e))
            out.push_back(d);
    return out;
}

// The path is taken relative to the bundled scenario folder. A failed decode is recorded as a test
// failure with the decoder's message, but the test goes on and gets back whatever bitmap the
// decoder left.
plat::Bitmap troopArtFile(const std::string& relative) {
    const std::string bytes = e2e::readFile(bundledart::kScenario + relative);
    plat::Bitmap b;
    std::string error;
    EXPECT_TRUE(plat::decodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), b, error))
        << relative << ": " << error;
    return b;
}

// The picture a person made from the tag shows in the windows' lists.
std::string troopArtImage(GameData& data, const std::string& tag) {
    UnitData person;
    // The hire or brigade is turned into a temporary person, so its picture is checked through
    // that person and not by reading an image field of the struct.
    data.makeTempPerson(tag, false, person);
    return person.getImageName(true);
}

// Each hire must name a unit or a class with a positive price. Each brigade must be a unit with a
// name, a price and a non-empty member list whose entries all carry names. Every picture needs
// more than 40 opaque pixels, so a blank or nearly empty picture fails.
TEST(BundledTroopWindows, HiresAndBrigadesHaveNamesPricesAndPictures) {
    const auto w = gdtest::loadBundled("sc_border");
    GameData& data = *w->data;
    const std::vector<const ScriptData*> hires = troopArtEntries(data.getContextList("hire_list"));
    ASSERT_GE(hires.size(), 3u);
    for (const ScriptData* hire : hires) {
        EXPECT_TRUE(data.hasStructValue("unit", hire->text) || data.hasStructValue("class", hire->text))
            << hire->text;
        // Looking the value up in either kind lets a hire that is a class, not a unit, still
        // report its price.
        EXPECT_GT(data.getUnitOrClassValue(hire->text, "price").number, 0) << hire->text;
        EXPECT_GT(bundledart::opaquePixels(troopArtImage(data, hire->text)), 40) << hire->text;
    }
    const std::vector<const ScriptData*> brigades = troopArtEntries(data.getContextList("brigades"));
    ASSERT_GE(brigades.size(), 4u);
    for (const ScriptData* brigade : brigades) {
        ASSERT_TRUE(data.hasStructValue("unit", brigade->text)) << brigade->text;
        EXPECT_FALSE(data.getStructValue("unit", brigade->text, "name").text.empty()) << brigade->text;
        EXPECT_GT(data.getStructValue("unit", brigade->text, "price").number, 0) << brigade->text;
        EXPECT_GT(bundledart::opaquePixels(troopArtImage(data, brigade->text)), 40) << brigade->text;
        const std::vector<const ScriptData*> members =
            troopArtEntries(data.getStructList("unit", brigade->text, "member", 0));
        // An ASSERT here ends the whole test at the first brigade without members, before any
        // member lookup runs.
        ASSERT_FALSE(members.empty()) << brigade->text;
        for (const ScriptData* member : members)
            EXPECT_FALSE(data.getUnitOrClassValue(member->text, "name").text.empty())
                << brigade->text << ": " << member->text;
    }
}

// Every class a change list names exists with its name, price and help; a family names a class.
TEST(BundledTroopWindows, ChangeListsLeadToPricedClassesOfNamedFamilies) {
    const auto w = gdtest::loadBundled("sc_border");
    const GameData& data = *w->data;
    int lists = 0;
    for (const char* cls : {"soldier", "c_pikeman", "c_bowman"}) {
        // Each change entry is read two ways: its number must be positive, and its text must name
        // the target class.
        const std::vector<const ScriptData*> changes = troopArtEntries(data.getChangeList("class", cls));
        ASSERT_FALSE(changes.empty()) << cls;
        ++lists;
        for (const ScriptData* change : changes) {
            EXPECT_GT(change->number, 0) << cls << " -> " << change->text;
            // This is an ASSERT because the three lookups below read fields of the target class.
            ASSERT_TRUE(data.hasStructValue("class", change->text)) << cls << " -> " << change->text;
            EXPECT_FALSE(data.getStructValue("class", change->text, "name").text.empty()) << change->text;
            // Target classes are priced by "c_price", while hires and brigades above are priced by
            // "price".
            EXPECT_GT(data.getStructValue("class", change->text, "c_price").number, 0) << change->text;
            EXPECT_FALSE(data.getStructValue("class", change->text, "help").text.empty()) << change->text;
        }
    }
    // A change list that comes back empty stops the test at its ASSERT, so the count only reaches
    // 3 when all three classes were walked.
    EXPECT_EQ(lists, 3);
    // The captain has risen as far as the line goes.
    EXPECT_TRUE(data.getChangeList("class", "c_captain").elements.empty());
    for (const char* cls : {"soldier", "ranger", "c_pikeman", "c_captain", "c_bowman", "c_fenmage"}) {
        // A class's "fkey" must itself name a class that has a name. An empty key stops the test
        // at the first class that lacks one.
        const std::string family = data.getStructValue("class", cls, "fkey").text;
        ASSERT_FALSE(family.empty()) << cls;
        EXPECT_FALSE(data.getStructValue("class", family, "name").text.empty()) << cls << ": " << family;
    }
}

// Vald leads with a status skill that raises his members' attack, and learns another by training;
// both skills have icons.
TEST(BundledTroopWindows, ALeaderCarriesAStatusSkillWithItsIcon) {
    const auto w = gdtest::loadBundled("sc_border");
    const GameData& data = *w->data;
    EXPECT_EQ(data.getStructValue("skill", "sk_rally", "func").text, "status");
    EXPECT_EQ(data.getStructValue("skill", "sk_rally", "attr").text, "attack");
    EXPECT_GT(data.getStructValue("skill", "sk_rally", "time").number, 0);
    // "func" and "attr" are compared as text, but "type" is compared as a number.
    EXPECT_EQ(data.getStructValue("skill", "sk_rally", "type").number, 0);
    const std::vector<const ScriptData*> skills = troopArtEntries(data.getStructList("unit", "u_vald", "skill", 0));
    ASSERT_EQ(skills.size(), 1u);
    EXPECT_EQ(skills[0]->text, "sk_rally");
    const std::vector<const ScriptData*> learn = troopArtEntries(data.getStructList("unit", "u_vald", "learn", 0));
    // The learn list is read as a pair: the first entry's number must be positive and the second
    // entry must name a skill.
    ASSERT_EQ(learn.size(), 2u);
    EXPECT_GT(learn[0]->number, 0);
    EXPECT_TRUE(data.hasStructValue("skill", learn[1]->text));
    // If a skill has no icon list there are no layers, so nothing is checked for that skill. Each
    // layer is a file under "icon/" that must decode to 24 x 24.
    for (const char* skill : {"sk_rally", "sk_drill"})
        for (const ScriptData* layer : troopArtEntries(data.getStructList("skill", skill, "icon", 0))) {
            const plat::Bitmap b = troopArtFile("icon/" + layer->text);
            EXPECT_EQ(b.width(), 24) << skill;
            EXPECT_EQ(b.height(), 24) << skill;
        }
}

// The troop windows' skin lists name framed skins and button skins; the brigade box picture is an
// opaque panel.
TEST(BundledTroopWindows, SkinsAreFramedAndTheBrigadeBoxHasItsPicture) {
    const auto w = gdtest::loadBundled("sc_border");
    // Each skin list holds exactly three numbers: a frame skin index, a button skin index, and a
    // third value that must lie from 160 to 255.
    for (const char* list : {"_spot", "_status", "_merce"}) {
        const std::vector<const ScriptData*> skin = troopArtEntries(w->data->getContextList(list));
        ASSERT_EQ(skin.size(), 3u) << list;
        ASSERT_GE(skin[0]->number, 0) << list;
        ASSERT_LT(skin[0]->number, 20) << list;
        // Index n selects "image/wndN.png". The 0 to 19 bounds are asserted first, so the file
        // name stays within that range.
        const plat::Bitmap frame = troopArtFile("image/wnd" + std::to_string(skin[0]->number) + ".png");
        ASSERT_TRUE((frame.width() == 192 || frame.width() == 128) && frame.height() == 128) << list;
        // The frame block is the rightmost 64 columns: it starts at x 128 on a 192-wide skin and
        // at x 64 on a 128-wide one. Its centre, (block + 32, 32), must be fully clear, and a
        // point 4 pixels inside its left edge must be fully opaque.
        const int32_t block = frame.width() - 64;
        // A pixel's alpha is its top byte.
        EXPECT_EQ(frame.pixel(block + 32, 32) >> 24, 0u) << list;
        EXPECT_EQ(frame.pixel(block + 4, 32) >> 24, 0xFFu) << list;
        ASSERT_GE(skin[1]->number, 0) << list;
        ASSERT_LT(skin[1]->number, 20) << list;
        const plat::Bitmap button = troopArtFile("image/wnd" + std::to_string(skin[1]->number) + ".png");
        EXPECT_EQ(button.width(), 96) << list;
        EXPECT_EQ(button.height(), 32) << list;
        EXPECT_GE(skin[2]->number, 160) << list;
        EXPECT_LE(skin[2]->number, 255) << list;
    }
    // The brigade box must be at least 100 x 25 and fully opaque. The first pixel with alpha below
    // 0xFF stops the test and reports its x and y.
    const plat::Bitmap box = troopArtFile("image/_wnd0.png");
    ASSERT_GE(box.width(), 100);
    ASSERT_GE(box.height(), 25);
    for (int32_t y = 0; y < box.height(); ++y)
        for (int32_t x = 0; x < box.width(); ++x)
            ASSERT_EQ(box.pixel(x, y) >> 24, 0xFFu) << x << "," << y;
}

} // namespace
