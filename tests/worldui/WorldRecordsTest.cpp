// The bundled scripts name nothing that is not there: a unit's parent is a unit, the classes, races,
// move types, persons, spots and powers they name exist, and so do the face and picture files.
#include "tools/BundledArt.h"
#include "gamedata/GameDataTestUtil.h"

#include "gamedata/GameData.h"
#include "gamedata/UnitData.h"
#include "platform/Sys.h"
#include "scriptlang/ScriptStruct.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// The names of a list item, each cut before its "*count"; "@" (nothing) is left out.
std::vector<std::string> recordNames(const ScriptBlock& list) {
    std::vector<std::string> out;
    for (const ScriptElement* e : list.elements)
        if (const auto* d = dynamic_cast<const ScriptData*>(e)) {
            std::string name = d->text.substr(0, d->text.find('*'));
            while (!name.empty() && name.back() == ' ')
                name.pop_back();
            if (!name.empty() && name != "@")
                out.push_back(name);
        }
    return out;
}

// The names an item gives, whether written as a list or as a set ("friend", "enemy", "staff").
std::vector<std::string> namesOf(const GameData& g, const char* kind, const std::string& tag, const char* item) {
    std::vector<std::string> out = recordNames(g.getStructList(kind, tag, item, 0));
    for (const std::string& name : g.getStructSet(kind, tag, item).names)
        if (!name.empty() && name != "@")
            out.push_back(name);
    return out;
}

std::vector<std::string> tagsOf(const GameData& g, const char* kind) {
    std::vector<std::string> out;
    if (const ScriptStructTable* table = g.scripts.findKind(kind))
        for (const auto& [tag, s] : table->structs())
            out.push_back(tag);
    return out;
}

bool isOneOf(const GameData& g, const std::string& name, std::initializer_list<const char*> kinds) {
    for (const char* kind : kinds)
        if (g.hasStructValue(kind, name))
            return true;
    return false;
}

// What each item of a kind may name, read with parent inheritance.
struct NamedItem {
    const char* kind;
    const char* item;
    std::initializer_list<const char*> targets;
};

const NamedItem kNamedItems[] = {
    {"unit", "class", {"class"}},
    {"unit", "race", {"race"}},
    {"unit", "movetype", {"movetype"}},
    {"unit", "member", {"unit", "class"}},
    {"class", "race", {"race"}},
    {"class", "movetype", {"movetype"}},
    {"class", "change", {"class"}},
    {"race", "movetype", {"movetype"}},
    {"spot", "member", {"unit", "class"}},
    {"power", "master", {"unit"}},
    {"power", "home", {"spot"}},
    {"power", "member", {"spot"}},
    {"power", "merce", {"unit", "class"}},
    // Who may lead troops: races, classes and class kinds, never persons.
    {"power", "staff", {"class", "race"}},
    {"unit", "staff", {"class", "race"}},
    {"power", "loyals", {"unit"}},
    {"power", "friend", {"power"}},
    {"power", "enemy", {"power"}},
    {"power", "diplo", {"power"}},
};

TEST(BundledRecords, AUnitsParentIsAUnit) {
    const auto w = gdtest::loadBundled("sc_border");
    for (const std::string& tag : tagsOf(*w->data, "unit")) {
        const ScriptStruct* s = w->data->scripts.findKind("unit")->find(tag);
        const auto* parent = dynamic_cast<const ScriptData*>(s->find("super"));
        if (!parent)
            continue;
        EXPECT_TRUE(w->data->hasStructValue("unit", parent->text))
            << "unit " << tag << " : " << parent->text << " names no unit"
            << (w->data->hasStructValue("class", parent->text) ? " (it is a class)" : "");
    }
}

TEST(BundledRecords, EveryNameInTheRecordsExists) {
    const auto w = gdtest::loadBundled("sc_border");
    const GameData& g = *w->data;
    for (const NamedItem& n : kNamedItems)
        for (const std::string& tag : tagsOf(g, n.kind))
            for (const std::string& name : namesOf(g, n.kind, tag, n.item))
                EXPECT_TRUE(isOneOf(g, name, n.targets))
                    << n.kind << " " << tag << ": " << n.item << " names " << name << ", which does not exist";
}

TEST(BundledRecords, FacesAndPicturesAreThere) {
    const auto w = gdtest::loadBundled("sc_border");
    const GameData& g = *w->data;
    // The fewest of each the scenario holds.
    const struct {
        const char* item;
        const char* folder;
        int least;
    } files[] = {{"face", "face/", 10}, {"picture", "picture/", 2}};
    for (const auto& [item, folder, least] : files) {
        int seen = 0;
        for (const std::string& tag : tagsOf(g, "unit")) {
            const std::string name = g.getStructValue("unit", tag, item).text;
            if (name.empty() || name == "@")
                continue;
            ++seen;
            EXPECT_TRUE(std::filesystem::is_regular_file(bundledart::kScenario + folder + name))
                << "unit " << tag << ": " << item << " " << name << " is missing";
        }
        EXPECT_GE(seen, least) << item;
    }
}

// The hiring window's first line of an entry is its unit's name: a class there would show none.
TEST(BundledRecords, TheHireListNamesUnitsWithNames) {
    const auto w = gdtest::loadBundled("sc_border");
    const GameData& g = *w->data;
    const std::vector<std::string> hires = recordNames(g.getContextList("hire_list"));
    EXPECT_FALSE(hires.empty());
    for (const std::string& tag : hires) {
        EXPECT_TRUE(g.hasStructValue("unit", tag)) << tag << " is not a unit";
        EXPECT_FALSE(g.getStructValue("unit", tag, "name").text.empty()) << tag << " has no name";
    }
}

// A person with a face has a class and a race once built, so that the lists show what it is.
TEST(BundledRecords, PersonsWithAFaceHaveAClassAndARace) {
    const auto w = gdtest::loadBundled("sc_border");
    GameData& g = *w->data;
    plat::srand15(5);
    int faces = 0;
    for (const std::string& tag : tagsOf(g, "unit")) {
        const std::string face = g.getStructValue("unit", tag, "face").text;
        if (face.empty() || face == "@")
            continue;
        ++faces;
        const UnitData* person = g.createPerson(tag, true, true);
        ASSERT_NE(person, nullptr) << tag;
        EXPECT_FALSE(person->className.empty()) << tag;
        EXPECT_FALSE(person->raceName.empty()) << tag;
    }
    EXPECT_GE(faces, 10);
}

} // namespace
