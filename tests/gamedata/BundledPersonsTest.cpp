// The bundled scenario's persons, classes and skills follow the game-data rules.
#include "gamedata/GameDataTestUtil.h"

#include "gamedata/SkillData.h"
#include "gamedata/UnitData.h"
#include "platform/Encoding.h"
#include "platform/Files.h"
#include "platform/Sys.h"
#include "scriptlang/ScriptParser.h"

#include <gtest/gtest.h>

namespace {

using gdtest::joined;

// Builds a world from every file in the bundled script folder under the scenario name sc_border.
// Unlike gdtest::loadBundled, it wires only the controller, not the event or the image source.
// Each file is read with a 1 << 20 byte limit and converted from UTF-8 to CP932 before parsing.
// The built-in skills are added and the tuning values read only after every file has been parsed.
std::unique_ptr<gdtest::World> loadBundledPersons() {
    auto world = std::make_unique<gdtest::World>();
    GameData& g = *world->data;
    g.gameCtrl = &world->ctrl;
    g.scenarioName = "sc_border";
    const std::string folder = std::string(MARCHLANDS_SOURCE_DIR) + "/scenarios/a_default/script";
    for (const plat::DirEntry& entry : plat::listDirectory(folder)) {
        const auto bytes = plat::readWholeFile(plat::joinPath(folder, entry.name), 1 << 20);
        EXPECT_TRUE(bytes) << entry.name;
        const auto text = plat::utf8ToCp932(std::string(bytes->begin(), bytes->end()));
        EXPECT_TRUE(text) << entry.name;
        const ScriptFile file{entry.name, entry.name};
        const char* error = g.scripts.parser().parseScriptText(*text, file);
        EXPECT_EQ(error ? std::string(error) : "", "") << entry.name;
    }
    g.addBuiltinSkills();
    g.readTuningValues();
    return world;
}

TEST(BundledPersons, EveryUnitClassAndSkillBuilds) {
    const auto w = loadBundledPersons();
    GameData& g = *w->data;
    // The seed fixes the random draws, so creation builds the same persons on every run.
    plat::srand15(7);
    // Every unit and every class struct goes through createPerson at least once, so each one must
    // build.
    for (const char* kind : {"unit", "class"}) {
        for (const auto& [tag, s] : g.scripts.findKind(kind)->structs())
            g.createPerson(tag, true, true);
    }
    // Each scripted skill tag must resolve to a skill record that carries the same tag as its
    // name.
    for (const auto& [tag, s] : g.scripts.findKind("skill")->structs())
        EXPECT_EQ(g.getSkill(tag)->name, tag);
    // The persons map is keyed by id, and every person created above must have reached level 1 or
    // more.
    for (const auto& [id, person] : g.persons)
        EXPECT_GE(person->level, 1) << id;
}

TEST(BundledPersons, HeroesOfTheBorder) {
    const auto w = loadBundledPersons();
    GameData& g = *w->data;
    plat::srand15(3);
    UnitData* hild = g.createPerson("u_hild", true, true);
    EXPECT_EQ(hild->className, "c_captain");
    EXPECT_EQ(hild->sex, 2);
    EXPECT_EQ(hild->level, 9);
    EXPECT_EQ(hild->hp, 120 + 8 * 8);
    EXPECT_EQ(hild->getBrave(), 95);
    EXPECT_EQ(hild->moveType, "m_ridge");
    EXPECT_EQ(hild->constitution, (std::map<std::string, int32_t>{{"frost", 5}, {"para", 4}}));
    ASSERT_EQ(hild->skills.size(), 3u);
    EXPECT_EQ(hild->skills[0] + " " + hild->skills[1], "sk_spear sk_arrow");
    // The third skill comes from a random draw, so either candidate is accepted.
    EXPECT_TRUE(hild->skills[2] == "sk_guard" || hild->skills[2] == "sk_warcry");
    EXPECT_EQ(hild->troopMembers.size(), 4u);
    // troopMembers holds ids, so the member's record is looked up by id before its class is
    // checked.
    EXPECT_EQ(g.findPerson(hild->troopMembers[0])->className, "c_pikeman");

    UnitData* tamsin = g.createPerson("u_tamsin", false, false);
    EXPECT_EQ(tamsin->className, "c_fenmage");
    EXPECT_FALSE(tamsin->isTalent);
    EXPECT_TRUE(tamsin->isActor);
    EXPECT_EQ(joined(tamsin->skills), "sk_fireball");
    EXPECT_EQ(tamsin->moveType, "m_ridge");
    // The appearance turn is drawn, so only its range of 3 to 6 is fixed.
    EXPECT_GE(tamsin->appearanceTurn, 3);
    EXPECT_LE(tamsin->appearanceTurn, 6);
    tamsin->setLevel(20, false);
    tamsin->learnSkills();
    // She learns the war cry at level 20 and forgets it again; her master keeps it.
    EXPECT_EQ(joined(tamsin->skills), "sk_fireball");
    UnitData* orrin = g.createPerson("u_orrin", false, false);
    orrin->setLevel(20, false);
    orrin->learnSkills();
    EXPECT_EQ(joined(orrin->skills), "sk_fireball, sk_warcry");

    UnitData* pikeman = g.createPerson("c_pikeman", false, false);
    // Exp is set 500 past nextExp, so levelUp starts with more than it needs and the level must
    // end above 2.
    pikeman->exp = pikeman->nextExp + 500;
    pikeman->levelUp();
    EXPECT_GT(pikeman->level, 2);
    EXPECT_GT(pikeman->attack, 14);
    // The last checks read script data directly: a movetype's constitution map, and a skill's
    // range and function.
    EXPECT_EQ(g.getMovetypeConsti("m_marsh"), (std::map<std::string, int32_t>{{"hill", 3}, {"marsh", 10}}));
    EXPECT_EQ(g.getSkill("sk_longspear")->range, 48);
    EXPECT_EQ(g.getSkill("sk_longspear")->func, SkillData::kSword);
}

} // namespace
