// The person commands: persons added to powers, spots and troops, deleted with their troops handed
// on, values held to their ranges, levels, classes and skills, battle units of deleted persons, and
// faulty arguments.
#include "flow/CommandWorld.h"
#include "flow/CommandDispatch.h"

#include "battle/Troop.h"
#include "battle/Unit.h"
#include "gamedata/PowerData.h"
#include "gamedata/SkillData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "world/Spot.h"
#include "world/SpotPath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace {

const char* const kPersonCmdScript = R"(
class c_soldier {
 exp = 10
 exp_mul = 100
 skill = sk_a
}
class c_mage {
 exp = 10
 exp_mul = 100
 skill = sk_b
}
class c_guard {
}
unit u_lord {
 class = c_soldier
 talent = on
}
unit u_captain {
 class = c_soldier
 member = c_soldier*2
}
unit u_hero {
 class = c_soldier
 talent = on
 level_max = 6
}
unit u_vet {
 class = c_soldier
 talent = on
}
unit u_sage {
 class = c_mage
 talent = on
 member = c_guard
}
skill sk_a {
}
skill sk_b {
}
skill sk_fire1 {
 fkey = fire*1
}
skill sk_fire2 {
 fkey = fire*2
}
spot s_keep {
 member = u_lord, u_captain
}
spot s_town {
 member = u_hero
}
spot s_hall {
 politics = on
}
spot s_wild {
}
power p_realm {
 master = u_lord
 member = s_keep, s_town
}
power p_ghost {
 master = u_nobody
}
)";

// The realm (lord u_lord) holds s_keep, where u_captain leads c_soldier and c_soldier+1, and s_town
// with u_hero; s_keep and s_town are joined and hold two leaders at most. s_hall takes politicians,
// s_wild is ownerless, and u_vet roams there with u_sage and c_guard.
struct PersonCmdWorld : CommandWorld {
    PersonCmdWorld() : CommandWorld(kPersonCmdScript) {
        data().spotCapacity = 2;
        gdtest::buildRecords(data(), {"s_keep", "s_town", "s_hall", "s_wild"}, {"p_realm", "p_ghost"});
        for (const char* name : {"s_keep", "s_town", "s_hall", "s_wild"}) {
            auto object = std::make_unique<Spot>(nullptr, 5, 5, "", data().findSpot(name));
            object->shown = true;
            event().spotObjects[name] = std::move(object);
        }
        linkSpotObjects(event().spotObjects, nullptr, "s_keep", "s_town", "", 255, false);
        for (const char* tag : {"u_vet", "u_sage", "c_guard"})
            data().createPerson(tag, false, false);
        person("u_vet").troopMembers = {"u_sage", "c_guard"};
        person("u_sage").isUniqueMember = true;
        data().addRoamer(person("u_vet"), "s_wild");
        event().gameMode = 1;
    }
    UnitData& person(const char* id) { return *data().findPerson(id); }
    bool exists(const char* id) { return data().findPerson(id) != nullptr; }

    // "s_keep: u_captain(c_soldier c_soldier+1) u_lord; ~s_wild: u_vet(u_sage c_guard)": every
    // spot's leaders with their troops, then the roamers. A member missing from its leader's spot
    // is marked "!", a person in a spot without being a leader or a listed member "*".
    std::string places() {
        std::string out;
        const auto add = [&](const std::string& part) { out += (out.empty() ? "" : "; ") + part; };
        for (const auto& [name, spot] : data().spots) {
            std::string part;
            for (const std::string& id : spot->members) {
                const UnitData* p = data().findPerson(id);
                if (p && p->isLeader) {
                    part += " " + id + troopText(*p, spot.get());
                    continue;
                }
                const bool listed = std::any_of(spot->members.begin(), spot->members.end(), [&](const std::string& other) {
                    const UnitData* leader = data().findPerson(other);
                    return leader && leader->isLeader &&
                           std::count(leader->troopMembers.begin(), leader->troopMembers.end(), id) > 0;
                });
                if (!listed)
                    part += " " + id + "*";
            }
            if (!part.empty())
                add(name + ":" + part);
        }
        for (const UnitData* roamer : data().getRoamers(nullptr, false))
            add("~" + roamer->locationSpot + ": " + roamer->id + troopText(*roamer, nullptr));
        return out;
    }

  private:
    std::string troopText(const UnitData& leader, const SpotData* spot) {
        if (leader.troopMembers.empty())
            return "";
        std::string out;
        for (const std::string& id : leader.troopMembers)
            out += (out.empty() ? "" : " ") + id + (spot && !spot->members.count(id) ? "!" : "");
        return "(" + out + ")";
    }
};

const char* const kPersonCmdStartPlaces = "s_keep: u_captain(c_soldier c_soldier+1) u_lord; s_town: u_hero; ~s_wild: u_vet(u_sage c_guard)";

TEST(PersonCommands, TheWorldAsBuilt) {
    PersonCmdWorld w;
    EXPECT_EQ(w.places(), kPersonCmdStartPlaces);
    EXPECT_TRUE(w.person("u_lord").isMaster);
}

TEST(PersonCommands, AddUnitPlacesPersons) {
    const struct {
        const char* lines;
        const char* places;
    } cases[] = {
        // A named character moves; a generic tag makes a new person each time.
        {"addUnit(u_hero, s_wild)", "s_keep: u_captain(c_soldier c_soldier+1) u_lord; s_wild: u_hero; ~s_wild: u_vet(u_sage c_guard)"},
        {"addUnit(c_soldier, s_wild)\naddUnit(c_soldier, s_wild)",
         "s_keep: u_captain(c_soldier c_soldier+1) u_lord; s_town: u_hero; s_wild: c_soldier+2 c_soldier+3; ~s_wild: u_vet(u_sage c_guard)"},
        // A tag with "+" names the existing person, here a troop member, which leaves its leader.
        {"addUnit(c_soldier+1, s_wild)", "s_keep: u_captain(c_soldier) u_lord; s_town: u_hero; s_wild: c_soldier+1; ~s_wild: u_vet(u_sage c_guard)"},
        // A new leader brings the troop of its definition into the spot.
        {"addUnit(u_captain, s_wild)",
         "s_keep: u_captain(c_soldier c_soldier+1) u_lord; s_town: u_hero; s_wild: u_captain+1(c_soldier+2 c_soldier+3); ~s_wild: u_vet(u_sage c_guard)"},
        // A leader moves with its troop.
        {"addUnit(c_soldier, u_hero)\naddUnit(u_hero, s_wild)",
         "s_keep: u_captain(c_soldier c_soldier+1) u_lord; s_wild: u_hero(c_soldier+2); ~s_wild: u_vet(u_sage c_guard)"},
        // A spot of politics takes only the person's id, a new leader's troop left out of it.
        {"addUnit(u_hero, s_hall)", "s_hall: u_hero; s_keep: u_captain(c_soldier c_soldier+1) u_lord; ~s_wild: u_vet(u_sage c_guard)"},
        {"addUnit(u_captain, s_hall)",
         "s_hall: u_captain+1(c_soldier+2! c_soldier+3!); s_keep: u_captain(c_soldier c_soldier+1) u_lord; s_town: u_hero; ~s_wild: u_vet(u_sage c_guard)"},
        // Into a leader's troop, and into a roamer's, which stands in no spot.
        {"addUnit(u_hero, u_captain)", "s_keep: u_captain(c_soldier c_soldier+1 u_hero) u_lord; ~s_wild: u_vet(u_sage c_guard)"},
        {"addUnit(c_guard, u_vet)",
         "s_keep: u_captain(c_soldier c_soldier+1) u_lord; s_town: u_hero; ~s_wild: u_vet(u_sage c_guard c_guard+1)"},
        // A roamer gives its troop to its first member, who roams on, before it joins a troop.
        {"addUnit(u_vet, u_captain)", "s_keep: u_captain(c_soldier c_soldier+1 u_vet) u_lord; s_town: u_hero; ~s_wild: u_sage(c_guard)"},
        // A roamer into a spot leads its troop there.
        {"addUnit(u_vet, s_town)", "s_keep: u_captain(c_soldier c_soldier+1) u_lord; s_town: u_hero u_vet(u_sage c_guard)"},
        // A power: the capital is full, so the nearest spot with room; with none, the capital itself.
        {"addUnit(c_mage, p_realm)",
         "s_keep: u_captain(c_soldier c_soldier+1) u_lord; s_town: c_mage u_hero; ~s_wild: u_vet(u_sage c_guard)"},
        {"addUnit(c_mage, s_town)\naddUnit(c_guard, p_realm)",
         "s_keep: c_guard+1 u_captain(c_soldier c_soldier+1) u_lord; s_town: c_mage u_hero; ~s_wild: u_vet(u_sage c_guard)"},
        {"setVar(l, u_hero)\naddVar(l, c_mage)\naddUnit(@l, s_wild)",
         "s_keep: u_captain(c_soldier c_soldier+1) u_lord; s_wild: c_mage u_hero; ~s_wild: u_vet(u_sage c_guard)"},
        // Places that take no one: a power without spots on the map, a troop member, nothing.
        {"addUnit(u_hero, p_ghost)\naddUnit(u_hero, c_soldier)\naddUnit(u_hero, nowhere)", kPersonCmdStartPlaces},
        // A person does not join its own troop.
        {"addUnit(u_hero, u_hero)", kPersonCmdStartPlaces},
    };
    for (const auto& c : cases) {
        PersonCmdWorld w;
        EXPECT_EQ(w.run(c.lines), "") << c.lines;
        EXPECT_EQ(w.places(), c.places) << c.lines;
    }
}

TEST(PersonCommands, AddUnitMakesThePersonAvailableAndLoyal) {
    PersonCmdWorld w;
    UnitData& hero = w.person("u_hero");
    hero.loyal = 20;
    hero.appearanceTurn = 9;
    ASSERT_EQ(w.run("addUnit(u_hero, u_captain)\naddUnit(u_sage, s_wild)"), "");
    EXPECT_EQ(hero.loyal, 100);
    EXPECT_EQ(hero.appearanceTurn, 0);
    EXPECT_FALSE(hero.isLeader);
    EXPECT_TRUE(hero.isUniqueMember);
    // A talent taken out of a roamer's troop leads in its spot.
    const UnitData& sage = w.person("u_sage");
    EXPECT_TRUE(sage.isLeader);
    EXPECT_FALSE(sage.isUniqueMember);
    EXPECT_EQ(gdtest::joined(w.person("u_vet").troopMembers), "c_guard");
}

TEST(PersonCommands, AddUnitOfACharacterMadeUnderAnotherIdAddsNoOne) {
    PersonCmdWorld w;
    ASSERT_EQ(w.run("eraseUnit(u_sage)"), "");
    const size_t persons = w.data().persons.size();
    // The counter of u_sage already moved on: the new character would be u_sage+1, with a guard.
    ASSERT_EQ(w.run("addUnit(u_sage, s_wild)"), "");
    EXPECT_EQ(w.data().persons.size(), persons);
    EXPECT_FALSE(w.exists("u_sage+1"));
    EXPECT_EQ(w.places(), "s_keep: u_captain(c_soldier c_soldier+1) u_lord; s_town: u_hero; ~s_wild: u_vet(c_guard)");
}

TEST(PersonCommands, AFullTroopGivesUpItsFirstOrdinaryMember) {
    const struct {
        std::vector<std::string> troop;
        const char* after;
    } cases[] = {
        {{"c_soldier", "c_soldier+1", "t1", "t2", "t3", "t4", "t5"}, "c_soldier+1, t1, t2, t3, t4, t5, u_hero"},
        // Talents stay, and so do ids without a record.
        {{"u_sage", "gone", "c_soldier", "t1", "t2", "t3", "t4"}, "u_sage, gone, t1, t2, t3, t4, u_hero"},
        // Six members make room for the seventh.
        {{"c_soldier", "t1", "t2", "t3", "t4", "t5"}, "c_soldier, t1, t2, t3, t4, t5, u_hero"},
        // No one to give up: the troop grows past seven.
        {{"u_sage", "u_vet", "gone", "x1", "x2", "x3", "x4"}, "u_sage, u_vet, gone, x1, x2, x3, x4, u_hero"},
    };
    for (const auto& c : cases) {
        PersonCmdWorld w;
        for (const char* id : {"t1", "t2", "t3", "t4", "t5"})
            w.data().createPerson(id, false, false);
        UnitData& captain = w.person("u_captain");
        captain.troopMembers = c.troop;
        for (const std::string& id : c.troop)
            w.data().findSpot("s_keep")->members.insert(id);
        ASSERT_EQ(w.run("addUnit(u_hero, u_captain)"), "");
        EXPECT_EQ(gdtest::joined(captain.troopMembers), c.after) << c.after;
        // The dropped member leaves the spot but keeps its record.
        if (c.troop.front() == "c_soldier" && c.troop.size() == 7) {
            EXPECT_TRUE(w.exists("c_soldier"));
            EXPECT_FALSE(w.data().findSpot("s_keep")->members.count("c_soldier"));
        }
    }
}

TEST(PersonCommands, EraseUnitHandsTheTroopOn) {
    const struct {
        const char* lines;
        const char* places;
        std::vector<const char*> gone;
    } cases[] = {
        {"eraseUnit(u_captain)", "s_keep: c_soldier(c_soldier+1) u_lord; s_town: u_hero; ~s_wild: u_vet(u_sage c_guard)", {"u_captain"}},
        {"eraseUnit(c_soldier)", "s_keep: u_captain(c_soldier+1) u_lord; s_town: u_hero; ~s_wild: u_vet(u_sage c_guard)", {"c_soldier"}},
        // A roaming leader: its talent roams on at the spot, the rest goes.
        {"eraseUnit(u_vet)", "s_keep: u_captain(c_soldier c_soldier+1) u_lord; s_town: u_hero; ~s_wild: u_sage", {"u_vet", "c_guard"}},
        {"setVar(l, u_captain)\naddVar(l, c_soldier)\naddVar(l, u_hero)\neraseUnit(@l)",
         "s_keep: c_soldier+1 u_lord; ~s_wild: u_vet(u_sage c_guard)", {"u_captain", "c_soldier", "u_hero"}},
        {"eraseUnit(nobody)", kPersonCmdStartPlaces, {}},
        // The persons of a power or a spot by tag; the lord stays.
        {"eraseUnit2(p_realm, c_soldier, u_lord)", "s_keep: u_captain u_lord; s_town: u_hero; ~s_wild: u_vet(u_sage c_guard)",
         {"c_soldier", "c_soldier+1"}},
        {"eraseUnit2(s_keep, u_captain)", "s_keep: c_soldier(c_soldier+1) u_lord; s_town: u_hero; ~s_wild: u_vet(u_sage c_guard)",
         {"u_captain"}},
        {"eraseUnit2(s_town, c_soldier, u_hero)", "s_keep: u_captain(c_soldier c_soldier+1) u_lord; ~s_wild: u_vet(u_sage c_guard)",
         {"u_hero"}},
        // A roamer is no person of its spot.
        {"eraseUnit2(s_wild, u_vet)\neraseUnit2(nowhere, u_hero)", kPersonCmdStartPlaces, {}},
    };
    for (const auto& c : cases) {
        PersonCmdWorld w;
        EXPECT_EQ(w.run(c.lines), "") << c.lines;
        EXPECT_EQ(w.places(), c.places) << c.lines;
        for (const char* id : c.gone)
            EXPECT_FALSE(w.exists(id)) << c.lines << " " << id;
    }
}

TEST(PersonCommands, TheHeirOfATroopLeadsLoyally) {
    PersonCmdWorld w;
    UnitData& heir = w.person("c_soldier");
    heir.loyal = 10;
    heir.isUniqueMember = true;
    detachPerson(w.event(), w.person("u_captain"));
    EXPECT_TRUE(heir.isLeader);
    EXPECT_FALSE(heir.isUniqueMember);
    EXPECT_EQ(heir.loyal, 100);
    EXPECT_TRUE(w.person("u_captain").troopMembers.empty());
    EXPECT_EQ(w.places(), "s_keep: c_soldier(c_soldier+1) u_lord; s_town: u_hero; ~s_wild: u_vet(u_sage c_guard)");
}

TEST(PersonCommands, DeletingThePlayersPersonLeavesTheNeutralPower) {
    for (const char* lines : {"eraseUnit(u_lord)", "eraseUnit2(s_town, u_hero)"}) {
        PersonCmdWorld w;
        GameData& data = w.data();
        const bool lord = std::string(lines).find("u_lord") != std::string::npos;
        UnitData& played = w.person(lord ? "u_lord" : "u_hero");
        data.setPlayerPerson(played);
        data.setPlayerPower(*data.findPower("p_realm"));
        ASSERT_EQ(w.run(lines), "");
        EXPECT_EQ(data.playerPerson, nullptr) << lines;
        EXPECT_EQ(data.playerPower, &data.neutralPower) << lines;
        EXPECT_FALSE(data.findPower("p_realm")->playerControlled) << lines;
    }
}

TEST(PersonCommands, ADeletedPersonLeavesTheBattle) {
    for (const char* lines : {"eraseUnit(u_captain)", "eraseUnit2(s_keep, u_captain)"}) {
        PersonCmdWorld w;
        Unit captain;
        Unit soldier;
        captain.record = &w.person("u_captain");
        soldier.record = &w.person("c_soldier");
        soldier.leaderRecord = captain.record;
        w.event().battleUnits = {{"u_captain", &captain}, {"c_soldier", &soldier}};
        w.event().gameMode = 2;
        ASSERT_EQ(w.run(lines, 2), "");
        EXPECT_TRUE(captain.dead) << lines;
        EXPECT_EQ(captain.record, nullptr) << lines;
        EXPECT_FALSE(soldier.dead) << lines;
        EXPECT_EQ(soldier.leaderRecord, nullptr) << lines;
        EXPECT_EQ(w.event().battleUnits.size(), 1u) << lines;
        EXPECT_EQ(w.event().findBattleUnit("u_captain", true), nullptr) << lines;
    }
}

TEST(PersonCommands, ValuesLevelsAndClasses) {
    const struct {
        const char* lines;
        int32_t loyal;
        int32_t merits;
        int32_t level;
        const char* className;
    } cases[] = {
        {"addLoyal(u_hero, -500)", 0, 0, 1, "c_soldier"},
        {"addLoyal(u_hero, -500)\naddLoyal(u_hero, 500)", 100, 0, 1, "c_soldier"},
        {"addLoyal(u_hero, -30)", 70, 0, 1, "c_soldier"},
        {"addLoyal(u_hero, 2147483647)\naddLoyal(u_hero, -2147483647)", 0, 0, 1, "c_soldier"},
        {"addMerits(u_hero, 40)\naddMerits(u_hero, -15)", 100, 25, 1, "c_soldier"},
        {"addMerits(u_hero, -5)", 100, 0, 1, "c_soldier"},
        {"addMerits(u_hero, 2147483647)\naddMerits(u_hero, 2147483647)", 100, INT_MAX, 1, "c_soldier"},
        {"levelup(u_hero, 3)", 100, 0, 4, "c_soldier"},
        // The level cap ends the steps, whatever the count.
        {"levelup(u_hero, 4)\nlevelup(u_hero, 3)", 100, 0, 6, "c_soldier"},
        {"levelup(u_hero, 2147483647)", 100, 0, 6, "c_soldier"},
        {"levelup(u_hero, 0)\nlevelup(u_hero, -3)", 100, 0, 1, "c_soldier"},
        {"setLevel(u_hero, 5)", 100, 0, 5, "c_soldier"},
        {"setLevel(u_hero, -2)", 100, 0, 1, "c_soldier"},
        {"set(n, 3)\nsetVar(l, u_hero)\nsetLevel(@l, n)", 100, 0, 3, "c_soldier"},
        {"changeClass(u_hero, c_mage)", 100, 0, 1, "c_mage"},
        {"addLoyal(nobody, 5)\nlevelup(nobody, 2)\nchangeClass(nobody, c_mage)", 100, 0, 1, "c_soldier"},
    };
    for (const auto& c : cases) {
        PersonCmdWorld w;
        const UnitData& hero = w.person("u_hero");
        EXPECT_EQ(w.run(c.lines), "") << c.lines;
        EXPECT_EQ(hero.loyal, c.loyal) << c.lines;
        EXPECT_EQ(hero.merits, c.merits) << c.lines;
        EXPECT_EQ(hero.level, c.level) << c.lines;
        EXPECT_EQ(hero.className, c.className) << c.lines;
    }
}

TEST(PersonCommands, LevelupFillsTheExperienceOfEachStep) {
    PersonCmdWorld w;
    UnitData& hero = w.person("u_hero");
    ASSERT_EQ(w.run("levelup(u_hero, 1)"), "");
    EXPECT_EQ(hero.level, 2);
    // The experience stands at the start of the new level.
    const uint32_t start = hero.exp;
    EXPECT_GT(hero.nextExp, start);
    ASSERT_EQ(w.run("levelup(u_hero, 1)"), "");
    EXPECT_EQ(hero.level, 3);
    EXPECT_GT(hero.exp, start);
}

TEST(PersonCommands, SkillsAddedAndErased) {
    const struct {
        const char* lines;
        const char* skills;
        const char* added;
        const char* front;
    } cases[] = {
        {"addSkill(u_hero, sk_fire1, sk_b)", "sk_a, sk_fire1, sk_b", "sk_fire1, sk_b", ""},
        {"setVar(l, sk_b)\naddVar(l, sk_fire1)\naddSkill(u_hero, @l)", "sk_a, sk_b, sk_fire1", "sk_b, sk_fire1", ""},
        // One skill of a group: the higher rank.
        {"addSkill(u_hero, sk_fire1)\naddSkill(u_hero, sk_fire2)", "sk_a, sk_fire2", "sk_fire1, sk_fire2", ""},
        {"addSkill(u_hero, sk_a)", "sk_a", "sk_a", ""},
        {"addSkill2(u_hero, sk_b)", "sk_b, sk_a", "", "sk_b"},
        {"addSkill2(u_hero, sk_b, sk_fire1)", "sk_fire1, sk_b, sk_a", "", "sk_b, sk_fire1"},
        {"addSkill(u_hero, sk_b)\naddSkill2(u_hero, sk_fire1)\neraseSkill(u_hero, sk_a, sk_b)", "sk_fire1", "", "sk_fire1"},
        // Without skills the list is emptied; the event-added lists stay.
        {"addSkill(u_hero, sk_b)\neraseSkill(u_hero)", "", "sk_b", ""},
        // The class change keeps the added skills.
        {"addSkill(u_hero, sk_fire1)\nchangeClass(u_hero, c_mage)", "sk_b, sk_fire1", "sk_fire1", ""},
        {"addSkill(nobody, sk_b)\neraseSkill(nobody)", "sk_a", "", ""},
    };
    for (const auto& c : cases) {
        PersonCmdWorld w;
        const UnitData& hero = w.person("u_hero");
        EXPECT_EQ(w.run(c.lines), "") << c.lines;
        EXPECT_EQ(gdtest::joined(hero.skills), c.skills) << c.lines;
        EXPECT_EQ(gdtest::joined(hero.addedSkills), c.added) << c.lines;
        EXPECT_EQ(gdtest::joined(hero.addedFrontSkills), c.front) << c.lines;
    }
}

std::string personCmdUnitSkills(const Unit& unit) {
    std::vector<std::string> names;
    for (const SkillData* skill : unit.skills)
        names.push_back(skill ? skill->name : "?");
    return gdtest::joined(names);
}

TEST(PersonCommands, SkillsReachTheBattleUnitInABattle) {
    const struct {
        int32_t gameMode;
        const char* unitSkills;
    } cases[] = {
        {2, "sk_fire1, sk_a, sk_b"},
        // On the world map a leftover unit learns nothing.
        {1, ""},
    };
    for (const auto& c : cases) {
        PersonCmdWorld w;
        Unit hero;
        hero.record = &w.person("u_hero");
        w.event().battleUnits = {{"u_hero", &hero}};
        w.event().gameMode = c.gameMode;
        ASSERT_EQ(w.run("addSkill(u_hero, sk_a, sk_b)\naddSkill2(u_hero, sk_fire1)", c.gameMode), "");
        EXPECT_EQ(personCmdUnitSkills(hero), c.unitSkills) << c.gameMode;
    }
}

TEST(PersonCommands, EraseTroopTakesTheTroopOffTheField) {
    PersonCmdWorld w;
    Unit captain, soldier, loner, other;
    captain.record = &w.person("u_captain");
    soldier.record = &w.person("c_soldier");
    loner.record = &w.person("u_hero");
    other.record = &w.person("u_lord");
    Troop troop(nullptr, nullptr);
    troop.addUnit(&captain);
    troop.addUnit(&soldier);
    w.event().battleUnits = {{"u_captain", &captain}, {"c_soldier", &soldier}, {"u_hero", &loner}, {"u_lord", &other}};
    w.event().gameMode = 2;
    ASSERT_EQ(w.run("eraseTroop(c_soldier)", 2), "");
    EXPECT_TRUE(captain.dead);
    EXPECT_TRUE(soldier.dead);
    EXPECT_FALSE(loner.dead);
    ASSERT_EQ(w.run("eraseTroop(nobody)\neraseTroop(u_hero)", 2), "");
    EXPECT_TRUE(loner.dead);
    EXPECT_FALSE(other.dead);
    // The records stay: the troop only leaves the field.
    EXPECT_TRUE(w.exists("u_captain"));
}

TEST(PersonCommands, FaultyArgumentsNameTheCommand) {
    const std::string& count = cmdtest::kArgumentCountText;
    const std::string& kind = cmdtest::kArgumentKindText;
    const struct {
        const char* lines;
        std::string error;
    } cases[] = {
        {"addUnit(u_hero)", "addUnit" + count},
        {"addUnit(3, s_wild)", "addUnit" + kind},
        {"eraseUnit()", "eraseUnit" + count},
        {"eraseUnit2(s_keep)", "eraseUnit2" + count},
        {"eraseUnit2(s_keep, 4)", "eraseUnit2" + kind},
        {"roamUnit(7)", "roamUnit" + kind},
        {"addLoyal(u_hero)", "addLoyal" + count},
        {"addMerits(5, u_hero)", "addMerits" + kind},
        {"levelup(u_hero)", "levelup" + count},
        {"setLevel(u_hero)", "setLevel" + count},
        {"changeClass(u_hero, 5)", "changeClass" + kind},
        {"addSkill(u_hero)", "addSkill" + count},
        {"addSkill2(u_hero, sk_a, 5)", "addSkill2" + kind},
        {"eraseSkill(u_hero, 9)", "eraseSkill" + kind},
        {"eraseTroop()", "eraseTroop" + count},
    };
    for (const auto& c : cases) {
        CommandModeGuard guard;
        // Group 2 has no lenient mode.
        compatibilityMode = true;
        PersonCmdWorld w;
        EXPECT_EQ(w.run(c.lines), c.error) << c.lines;
    }
}

} // namespace
