// Persons built from their unit and class structures, the value look-up order, and their place in
// the world.
#include "gamedata/GameDataTestUtil.h"

#include "gamedata/SkillData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "platform/Sys.h"

#include <gtest/gtest.h>

namespace {

using gdtest::joined;
using gdtest::load;

const char* const kUnitWorld = R"(
race elf
{
	brave = 70
	consti = fire*3, holy*2
	movetype = forest
}
race orc
{
	consti = dark*4
}
class archer : bowman
{
	name = 弓兵
	race = elf
	hp = 30
	mp = 4
	speed = 6
	skill = shoot
	sex = female
	cost = 15
	consti = fire*1, ice*5
	movetype = foot
	image = arc
	image2 = arc_f
	image@special = arc_special
	line = @
}
class bowman
{
	level = 2
	hpUp = 3
	brave@S = 20
}
class grunt
{
	name = 雑兵
	race = orc
	level = 1
	skill = cut
	member = grunt
}
unit hero : hero_base
{
	class = archer
	name = リナ
	talent = on
	actor = on
	sex = male
	sex@S = female
	money = 250
	enable = 10
	enable_max = 12
	image@S = hero_s
	member = grunt*2, lord, grunt
	consti = ice*1
	brave = 140
	yabo = -5
	cost@S = 40
}
unit hero_base
{
	race = elf
	level = 5
	line = back
	brave@S = 30
	leader_skill = shoot*2, cut*-1, shoot*9
}
unit lord
{
	class = grunt
	talent = on
	enable = 5
	enable_max = 1
}
unit plain
{
	class = grunt
	line = front
}
skill shoot
{
	func = missile
}
skill cut
{
	func = sword
}
)";

TEST(UnitData, BuiltFromUnitClassAndRace) {
    // The second argument makes S the scenario, so keys ending in @S are in force throughout this
    // test.
    const auto w = load(kUnitWorld, "S");
    GameData& g = *w->data;
    g.createPerson("lord", false, false);
    // The seed fixes the draw of hero's appearance turn between its enable 10 and enable_max 12.
    plat::srand15(1);
    // With true as the third argument, the person's member list becomes troop persons, as the
    // grunt persons found below show.
    UnitData* p = g.createPerson("hero", false, true);
    EXPECT_EQ(p->id, "hero");
    EXPECT_EQ(p->unitName, "hero");
    EXPECT_EQ(p->className, "archer");
    EXPECT_EQ(p->raceName, "elf");
    // Scenario S picks the unit's sex@S = female, read as 2, over its plain sex = male.
    EXPECT_EQ(p->sex, 2);
    EXPECT_TRUE(p->isTalent);
    EXPECT_TRUE(p->isActor);
    EXPECT_EQ(p->money, 250);
    // Level 5 comes from hero_base and wins over bowman's level 2.
    EXPECT_EQ(p->level, 5);
    // Archer's hp 30 plus bowman's hpUp of 3 taken four times, which matches level 5 less one.
    EXPECT_EQ(p->hp, 30 + 3 * 4);
    EXPECT_EQ(p->mp, 4);
    EXPECT_EQ(p->speed, 6);
    EXPECT_EQ(joined(p->skills), "shoot");
    // Elements merge layer by layer, the later layer winning: race gives fire 3 and holy 2, the
    // class sets fire 1 and ice 5, the unit sets ice 1, leaving fire 1, holy 2, ice 1.
    EXPECT_EQ(p->constitution, (std::map<std::string, int32_t>{{"fire", 1}, {"holy", 2}, {"ice", 1}}));
    // The class's foot replaces the race's forest.
    EXPECT_EQ(p->moveType, "foot");
    EXPECT_FALSE(p->frontLine);
    EXPECT_GE(p->appearanceTurn, 10);
    EXPECT_LE(p->appearanceTurn, 12);
    // The lord is a talent and stays out of the troop; each grunt is a new person.
    EXPECT_EQ(joined(p->troopMembers), "grunt, grunt+1, grunt+2");
    // The clone counter reads 3 after the three grunt persons, matching the ids grunt, grunt+1 and
    // grunt+2.
    EXPECT_EQ(g.getVariable("@cln_grunt").value, 3);
    // A grunt made for a troop gets no troop of its own, although its class lists member = grunt.
    EXPECT_TRUE(g.findPerson("grunt+1")->troopMembers.empty());
    EXPECT_EQ(g.findPerson("grunt")->raceName, "orc");
    // lord's enable_max 1 lies below its enable 5, and the turn comes out as 5.
    EXPECT_EQ(g.findPerson("lord")->appearanceTurn, 5);

    UnitData* second = g.createPerson("hero", false, false);
    // A second person of the same unit takes the tag with +1; after the third, @cln_hero reads 3.
    EXPECT_EQ(second->id, "hero+1");
    EXPECT_EQ(second->unitName, "hero");
    EXPECT_EQ(g.createPerson("hero", false, false)->id, "hero+2");
    EXPECT_EQ(g.getVariable("@cln_hero").value, 3);

    UnitData* nobody = g.createPerson("nobody", false, false);
    // A tag naming no unit or class still yields a person, with the tag as class name, no race and
    // level 1.
    EXPECT_EQ(nobody->className, "nobody");
    EXPECT_EQ(nobody->raceName, "");
    EXPECT_EQ(nobody->level, 1);
}

TEST(UnitData, AppearanceTurnDraw) {
    const auto w = load(kUnitWorld);
    for (uint32_t seed = 0; seed < 20; ++seed) {
        plat::srand15(seed);
        // One value is drawn and dropped on both paths, so r is the value createPerson draws
        // first; it maps onto 10 to 12, e.g. r = 16384 gives 10 + floor(1.5) = 11.
        plat::rand15();
        const int32_t r = plat::rand15();
        plat::srand15(seed);
        plat::rand15();
        UnitData* p = w->data->createPerson("hero", false, false);
        EXPECT_EQ(p->appearanceTurn, 10 + static_cast<int32_t>(r / 32768.0 * 3)) << seed;
    }
}

TEST(UnitData, ValueLookupOrder) {
    const auto w = load(R"(
unit u
{
	class = c
	k1@S = unit_s
	k1 = unit
	k2 = unit
	k2@S@x = other
	k5@S = @
}
class c
{
	k1@S = class_s
	k2@S = class_s
	k3@S = class_s
	k3 = class
	k4 = class
	k5 = class
}
)",
                        "S");
    UnitData* p = w->data->createPerson("u", false, false);
    struct Case {
        const char* key;
        const char* value;
        const char* unitOnly;
        const char* unitOrClass;
    };
    // Columns are getValue, getUnitValue and getUnitOrClassValue: a unit key, @S first, beats any
    // class key, even the class's k2@S; k2@S@x is not in force; k5@S = @ blanks k5 before the
    // class's k5; a class-only key reaches getValue alone.
    const Case cases[] = {
        {"k1", "unit_s", "unit_s", "unit_s"},
        {"k2", "unit", "unit", "unit"},
        {"k3", "class_s", "", ""},
        {"k4", "class", "", ""},
        {"k5", "", "", ""},
        {"k6", "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(p->getValue(c.key).text, c.value) << c.key;
        EXPECT_EQ(p->getUnitValue(c.key).text, c.unitOnly) << c.key;
        EXPECT_EQ(p->getUnitOrClassValue(c.key).text, c.unitOrClass) << c.key;
    }
    UnitData* soldier = w->data->createPerson("c", false, false);
    // For a person made from the class tag itself, getUnitOrClassValue reads the class.
    EXPECT_EQ(soldier->getUnitOrClassValue("k3").text, "class_s");
    // A percent key found nowhere reads as 50.
    EXPECT_EQ(soldier->getPercentValue("yabo"), 50);
}

TEST(UnitData, BravePercentCostAndNames) {
    const auto w = load(kUnitWorld, "S");
    GameData& g = *w->data;
    UnitData* hero = g.createPerson("hero", false, false);
    UnitData* lord = g.createPerson("lord", false, false);
    UnitData* grunt = g.createPerson("grunt", false, false);
    UnitData* archer = g.createPerson("archer", false, false);
    // Under S, hero_base's brave@S = 30 beats the unit's brave = 140; lord finds brave in none of
    // its layers and gets 50; archer gets race elf's 70, not bowman's brave@S = 20.
    EXPECT_EQ(hero->getBrave(), 30);
    EXPECT_EQ(lord->getBrave(), 50);
    EXPECT_EQ(archer->getBrave(), 70);
    g.scenarioName = "T";
    // Under T no @S key applies and the unit's 140 reads as 100; yabo = -5 reads as 0 and the
    // absent kosen as 50.
    EXPECT_EQ(hero->getBrave(), 100);
    EXPECT_EQ(hero->getPercentValue("yabo"), 0);
    EXPECT_EQ(hero->getPercentValue("kosen"), 50);
    // The first answer stays, whatever the scenario later.
    EXPECT_EQ(hero->getCost(), 15);
    // The 15 is archer's cost, read under T; a person made afresh under S reads cost@S = 40.
    g.scenarioName = "S";
    EXPECT_EQ(hero->getCost(), 15);
    EXPECT_EQ(g.createPerson("hero", false, false)->getCost(), 40);
    EXPECT_EQ(hero->getName(), "リナ");
    EXPECT_EQ(hero->getNameWithClass(), "リナ（弓兵）");
    EXPECT_EQ(grunt->getName(), "雑兵");

    struct Case {
        UnitData* person;
        const char* scenario;
        int32_t sex;
        bool variant;
        const char* image;
    };
    // Under S the unit's image@S is used; with sex 2 and no variant the class's image2 is used for
    // hero and archer alike; grunt has no image.
    const Case cases[] = {
        {hero, "S", 1, false, "hero_s"},  {hero, "T", 1, true, "arcW0"}, {hero, "T", 2, false, "arc_f"},
        {archer, "T", 2, false, "arc_f"}, {grunt, "T", 2, false, ""},
    };
    for (const Case& c : cases) {
        g.scenarioName = c.scenario;
        c.person->sex = c.sex;
        EXPECT_EQ(c.person->getImageName(c.variant), c.image);
    }
    UnitData* named = g.createPerson("archer", false, false);
    // The class's image@special is chosen once the unit name is special, the scenario still T from
    // the last case.
    named->unitName = "special";
    EXPECT_EQ(named->getImageName(false), "arc_special");

    // Of the two shoot entries only the first, 2, is kept; cut keeps its -1.
    EXPECT_EQ(hero->getLeaderSkills(), (std::map<std::string, int32_t>{{"cut", -1}, {"shoot", 2}}));
}

TEST(UnitData, FrontLine) {
    const auto w = load(kUnitWorld);
    GameData& g = *w->data;
    struct Case {
        const char* tag;
        bool front;
    };
    // hero: "back"; plain: "front"; archer: no line and a missile first; grunt: a sword first.
    const Case cases[] = {{"hero", false}, {"plain", true}, {"archer", false}, {"grunt", true}};
    for (const Case& c : cases)
        EXPECT_EQ(g.createPerson(c.tag, false, false)->frontLine, c.front) << c.tag;
    // Without skills, and with grunt giving no line, nothing places the person in front.
    UnitData* none = g.createPerson("grunt", false, false);
    none->skills.clear();
    none->updateFrontLine();
    EXPECT_FALSE(none->frontLine);
}

TEST(UnitData, PlaceTurnsAndOrderings) {
    const auto w = load(kUnitWorld);
    GameData& g = *w->data;
    UnitData* leader = g.createPerson("hero", false, true);
    leader->isLeader = true;
    UnitData* member = g.findPerson("grunt+1");
    UnitData* roamer = g.createPerson("plain", false, false);
    auto spot = std::make_unique<SpotData>();
    spot->id = "keep";
    spot->members = {"hero", "grunt", "grunt+1", "grunt+2"};
    g.spots.emplace("keep", std::move(spot));
    auto owner = std::make_unique<PowerData>();
    owner->id = "p";
    owner->spots = {"keep"};
    owner->playerControlled = true;
    g.powers.emplace("p", std::move(owner));

    // member is in hero's troop, so its leader is hero; the leader is its own leader, and roamer,
    // in no troop, has none.
    EXPECT_EQ(member->getLeader(), leader);
    EXPECT_EQ(leader->getLeader(), leader);
    EXPECT_EQ(roamer->getLeader(), nullptr);
    EXPECT_EQ(member->getSpot(), g.findSpot("keep"));
    EXPECT_EQ(member->getPower(), g.findPower("p"));
    EXPECT_TRUE(member->isInPlayerPower());
    EXPECT_EQ(roamer->getSpot(), nullptr);
    EXPECT_EQ(roamer->getPower(), &g.neutralPower);
    // Setting locationSpot finds the spot, yet the power is expected to stay neutral while keep's
    // member list lacks roamer.
    roamer->locationSpot = "keep";
    EXPECT_EQ(roamer->getSpot(), g.findSpot("keep"));
    EXPECT_EQ(roamer->getPower(), &g.neutralPower);
    EXPECT_EQ(leader->getTroop().size(), 5u);
    EXPECT_FALSE(leader->hasUniqueMember());
    member->isUniqueMember = true;
    EXPECT_TRUE(leader->hasUniqueMember());

    w->ctrl.turn = 4;
    // grunt+2's action at turn 4 counts for member's whole troop, while member itself has not
    // acted.
    EXPECT_FALSE(member->troopHasActed());
    g.findPerson("grunt+2")->actionTurn = 4;
    EXPECT_TRUE(member->troopHasActed());
    EXPECT_FALSE(member->hasActedThisTurn());
    w->ctrl.turn = 5;
    leader->markTroopActed();
    EXPECT_TRUE(member->hasActedThisTurn());
    leader->setFrontLineOfTroop(false);
    EXPECT_FALSE(member->frontLine);
    // hero's appearance turn lies between 10 and 12, so turn 5 is too early and turn 12 late
    // enough whatever the draw.
    EXPECT_FALSE(leader->isAvailable());
    w->ctrl.turn = 12;
    EXPECT_TRUE(leader->isAvailable());

    UnitData* a = g.createPerson("grunt", false, false);
    UnitData* b = g.createPerson("grunt", false, false);
    // Two equal grunts order neither way, as a strict ordering requires.
    EXPECT_FALSE(UnitData::compareAmbition(a, b));
    EXPECT_FALSE(UnitData::compareAmbition(b, a));
    b->isMaster = true;
    EXPECT_TRUE(UnitData::compareByRank(b, a));
    b->isMaster = false;
    a->merits = 3;
    EXPECT_TRUE(UnitData::compareByRank(a, b));
    b->merits = 3;
    b->isTalent = true;
    // With merits level, being a talent ranks higher only in the talent-first ordering.
    EXPECT_FALSE(UnitData::compareByRank(b, a));
    EXPECT_TRUE(UnitData::compareByRankTalentFirst(b, a));
    UnitData* archer = g.createPerson("archer", false, false);
    // archer sorts before grunt, and two grunts tie.
    EXPECT_TRUE(UnitData::compareBySortkey(archer, a));
    EXPECT_FALSE(UnitData::compareBySortkey(a, archer));
    EXPECT_FALSE(UnitData::compareBySortkey(a, b));
}

} // namespace
