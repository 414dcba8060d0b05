// Records found or made on first use, person ids, powers entered by hand, recruits of a person's
// family, and the player's power and person.
#include "gamedata/GameDataTestUtil.h"

#include "gamedata/PowerData.h"
#include "gamedata/SkillData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "platform/Sys.h"

#include <gtest/gtest.h>

namespace {

using gdtest::buildRecords;
using gdtest::load;

// Script world for the registry tests: scenario sc sets base_level 10, which the level checks add.
// The realm gives base merits 7 and lists merits for aide and for "nobody", who is no person; the
// march gives base loyalty 60 and lists drifter at 45.
const char* const kRegistryWorld = R"(
race human
{
	name = 人間
}
race elf
{
	name = エルフ
}
class knight
{
	name = 騎士
	race = human
	fkey = squire*1
	level = 4
	hp = 50
}
class squire
{
	name = 従者
	race = human
	level = 2
	same_sex = on
	hp = 20
}
class monk
{
	race = human
	fkey = acolyte
	unique = on
	samecall_baseup = on
	level = 3
}
class acolyte
{
	race = human
	level = 1
}
class hermit
{
	race = human
	fkey = sprite
}
class sprite
{
	race = elf
}
class loner
{
	race = human
}
class chosen
{
	race = human
	fkey = relic
}
class relic
{
	unique = on
}
class caller
{
	race = human
	fkey = squire
	same_call = off
}
unit lord
{
	class = knight
	race = human
	talent = on
	sex = female
}
unit aide
{
	class = knight
	race = human
	talent = on
	loyal = lord*80
}
unit marquis
{
	class = knight
	race = human
	talent = on
}
unit vassal
{
	class = knight
	race = human
	talent = on
	loyal = marquis*90
}
unit drifter
{
	class = knight
	race = human
	talent = on
	loyal = lord*50
}
unit abbot
{
	class = monk
	race = human
}
power realm
{
	name = 王国
	master = lord
	money = 500
	member = keep, field
	base_merits = 7
	base_loyal = 0
	merits = aide*30, nobody*5
}
power march
{
	master = marquis
	member = fort, field
	base_loyal = 60
	loyals = drifter*45
}
spot keep
{
	member = lord, aide, knight
}
spot field
{
	member = knight
}
spot fort
{
	member = marquis, vassal, drifter, knight
}
scenario sc
{
	base_level = 10
}
)";

std::unique_ptr<gdtest::World> loadRegistryWorld() {
    // The world loads with scenario "sc", and "field" is claimed by both powers, as in the other
    // test worlds.
    auto w = load(kRegistryWorld, "sc");
    buildRecords(*w->data, {"keep", "field", "fort"}, {"realm", "march"});
    return w;
}

TEST(Registry, RecordsAreMadeOnceOnFirstUse) {
    const auto w = loadRegistryWorld();
    GameData& g = *w->data;
    EXPECT_EQ(g.getOrLoadSpot("keep"), g.findSpot("keep"));
    EXPECT_EQ(g.getOrLoadPower("realm"), g.findPower("realm"));
    EXPECT_EQ(g.spots.size(), 3u);
    EXPECT_EQ(g.powers.size(), 2u);
    EXPECT_EQ(g.findPower(""), nullptr);
    // The empty id maps to the neutral power without adding it to powers.
    EXPECT_EQ(g.getOrLoadPower(""), &g.neutralPower);
    EXPECT_EQ(g.powers.size(), 2u);
    const size_t skills = g.skills.size();
    EXPECT_EQ(g.getSkill(""), g.getSkill(""));
    // Asking for the empty skill twice returns one object and adds no entry.
    EXPECT_EQ(g.skills.size(), skills);
    // A spot a power built earlier owns stays with it.
    EXPECT_EQ(g.findSpot("field")->getPower()->id, "realm");
    // The realm, built first, keeps "field", so the march holds only "fort".
    EXPECT_EQ(g.findPower("march")->spots, (std::set<std::string>{"fort"}));
}

TEST(Registry, PersonIdsCountPerTag) {
    // No records are built here, so no knight exists yet and the first one gets the bare tag.
    const auto w = load(kRegistryWorld, "sc");
    GameData& g = *w->data;
    const char* const ids[] = {"knight", "knight+1", "knight+2"};
    for (const char* id : ids)
        EXPECT_EQ(g.createPerson("knight", false, false)->id, id);
    // The tag's counter stands at 3 after three records.
    EXPECT_EQ(g.getVariable("@cln_knight").value, 3);

    // A tag that names a taken id moves its own counter on instead of dropping the new record.
    UnitData* taken = g.findPerson("knight+1");
    // Asking for the tag "knight+1", which is already taken, gives "knight+1+1"; the older record
    // stays where it was, and the new tag has its own counter.
    UnitData* made = g.createPerson("knight+1", false, false);
    EXPECT_EQ(made->id, "knight+1+1");
    EXPECT_EQ(g.findPerson("knight+1"), taken);
    EXPECT_EQ(g.findPerson("knight+1+1"), made);
    EXPECT_EQ(g.getVariable("@cln_knight+1").value, 2);
}

TEST(Registry, PowerSetsRanksLoyaltyAndMerits) {
    const auto w = loadRegistryWorld();
    GameData& g = *w->data;
    struct Case {
        const char* id;
        bool master;
        int32_t merits;
        int32_t loyal;
    };
    // Masters get merits 0 and loyalty 100. Realm members get 7, and aide gets the listed 30.
    // "knight+2" is the fort's knight (keep, field, fort in build order), and it gets the march's
    // base loyalty of 60, while drifter takes the listed 45.
    const Case cases[] = {
        {"lord", true, 0, 100},      {"aide", false, 30, 100},   {"knight", false, 7, 100},
        {"knight+1", false, 7, 100}, {"marquis", true, 0, 100},  {"vassal", false, 0, 100},
        {"drifter", false, 0, 45},   {"knight+2", false, 0, 60},
    };
    for (const Case& c : cases) {
        const UnitData* p = g.findPerson(c.id);
        ASSERT_NE(p, nullptr) << c.id;
        EXPECT_EQ(p->isMaster, c.master) << c.id;
        EXPECT_EQ(p->merits, c.merits) << c.id;
        EXPECT_EQ(p->loyal, c.loyal) << c.id;
    }
    // Talents loyal to their power's master rank 3, under the lord's 4.
    EXPECT_EQ(g.findPerson("lord")->rank, 4);
    EXPECT_EQ(g.findPerson("aide")->rank, 3);
    EXPECT_EQ(g.findPerson("vassal")->rank, 3);
}

TEST(Registry, RegisteringKeepsFriendshipsAndGivesNewPairs50) {
    const auto w = loadRegistryWorld();
    GameData& g = *w->data;
    PowerData& realm = *g.findPower("realm");
    PowerData& march = *g.findPower("march");
    // Registering an already registered record returns it and keeps its friendships.
    EXPECT_EQ(g.registerPower(realm), &realm);
    // New pairs start at 50, the neutral power included; a power paired with itself gives
    // kNoneValue.
    EXPECT_EQ(g.getFriendship(&realm, &g.neutralPower), 50);
    EXPECT_EQ(g.getFriendship(&realm, &march), 50);
    EXPECT_EQ(g.getFriendship(&realm, &realm), kNoneValue);
    g.setFriendship(realm, march, 80);
    g.registerPower(realm);
    EXPECT_EQ(g.getFriendship(&realm, &march), 80);
    EXPECT_EQ(g.playerPower, nullptr);

    // A risen power whose lord is the player's person becomes the player's power.
    UnitData& aide = *g.findPerson("aide");
    // The player's person is set before the new power is registered, so registering it makes that
    // power the player's.
    aide.isPlayerPerson = true;
    auto risen = std::make_unique<PowerData>();
    risen->initFromPerson(g, aide, "field");
    PowerData* entered = g.registerPower(std::move(risen));
    EXPECT_EQ(entered, g.findPower("aide@np"));
    EXPECT_EQ(g.playerPower, entered);
    EXPECT_TRUE(entered->playerControlled);
    EXPECT_EQ(g.getFriendship(entered, &realm), 50);

    // Replacing a record of the same id leaves no pointer to the old one.
    auto again = std::make_unique<PowerData>();
    again->initFromPerson(g, *g.findPerson("knight"), "field");
    again->id = "aide@np";
    PowerData* replaced = g.registerPower(std::move(again));
    EXPECT_EQ(g.findPower("aide@np"), replaced);
    EXPECT_EQ(g.playerPower, nullptr);
    // The neutral power cannot be registered and gives nullptr.
    EXPECT_EQ(g.registerPower(g.neutralPower), nullptr);
}

TEST(Registry, PlayerSituations) {
    struct Case {
        const char* talentMode;
        int power; // 0 none, 1 listed, 2 neutral
        bool person;
        bool spectator;
        bool personMode;
        bool defeated;
    };
    // With talent_mode on, only the neutral power without a person counts as defeated. With it
    // off, a person without a listed power is defeated, whether there is no power or the neutral
    // one.
    const Case cases[] = {
        {"on", 0, false, true, false, false},  {"on", 0, true, false, true, false},
        {"on", 1, false, false, false, false}, {"on", 2, false, false, false, true},
        {"on", 2, true, false, false, false},  {"off", 0, true, false, true, true},
        {"off", 2, true, false, false, true},  {"off", 1, true, false, false, false},
    };
    for (const Case& c : cases) {
        // Each case loads its own world with the context block appended, so no state carries over.
        const auto w =
            load(std::string(kRegistryWorld) + "context\n{\n\ttalent_mode = " + c.talentMode + "\n}\n", "sc");
        GameData& g = *w->data;
        buildRecords(g, {"keep"}, {"realm"});
        if (c.power == 1)
            g.setPlayerPower(*g.findPower("realm"));
        if (c.power == 2)
            g.setPlayerPower(g.neutralPower);
        if (c.person)
            g.setPlayerPerson(*g.findPerson("aide"));
        const std::string label =
            std::string(c.talentMode) + " " + std::to_string(c.power) + " " + std::to_string(c.person);
        EXPECT_EQ(g.isSpectator(), c.spectator) << label;
        EXPECT_EQ(g.isPersonMode(), c.personMode) << label;
        EXPECT_EQ(g.isPlayerDefeated(), c.defeated) << label;
    }
}

TEST(Registry, ReleaseAndTakeBackTheHero) {
    const auto w = loadRegistryWorld();
    GameData& g = *w->data;
    PowerData& realm = *g.findPower("realm");
    UnitData& lord = *g.findPerson("lord");
    g.setPlayerPower(realm);
    g.setPlayerPerson(lord);
    lord.isGovernor = true;
    w->ctrl.stopped = true;

    // Releasing with true returns the released power, turns the lord into an actor, clears
    // governor and stopped, and records the lord in @hero.
    EXPECT_EQ(g.releasePlayer(true), &realm);
    EXPECT_FALSE(realm.playerControlled);
    EXPECT_FALSE(lord.isPlayerPerson);
    EXPECT_TRUE(lord.isActor);
    EXPECT_FALSE(lord.isGovernor);
    EXPECT_FALSE(w->ctrl.stopped);
    EXPECT_EQ(g.getVariable("@hero").text, "lord");
    EXPECT_TRUE(g.isSpectator());
    EXPECT_TRUE(g.isSpectatingHero());

    // Restoring reverses the release and empties @hero.
    g.restoreHeroPlayer();
    EXPECT_EQ(g.playerPerson, &lord);
    EXPECT_EQ(g.playerPower, &realm);
    EXPECT_TRUE(realm.playerControlled);
    EXPECT_TRUE(lord.isPlayerPerson);
    EXPECT_FALSE(lord.isActor);
    EXPECT_EQ(g.getVariable("@hero").text, "");

    // Nothing recorded: nothing changes.
    g.restoreHeroPlayer();
    EXPECT_EQ(g.playerPerson, &lord);
    // With false, the power is still returned but no hero is recorded.
    EXPECT_EQ(g.releasePlayer(false), &realm);
    EXPECT_EQ(g.getVariable("@hero").text, "");
    EXPECT_FALSE(g.isSpectatingHero());
}

TEST(Registry, PlayerPowerSettersAndDropping) {
    const auto w = loadRegistryWorld();
    GameData& g = *w->data;
    PowerData& realm = *g.findPower("realm");
    PowerData& march = *g.findPower("march");
    g.setPlayerPower(realm);
    // Setting a second power takes control away from the first.
    g.setPlayerPower(march);
    EXPECT_FALSE(realm.playerControlled);
    EXPECT_TRUE(march.playerControlled);

    // Dropping a power that is not the player's deactivates it and leaves playerPower alone.
    g.dropPlayerPower(realm);
    EXPECT_FALSE(realm.active);
    EXPECT_EQ(g.playerPower, &march);
    g.dropPlayerPower(march);
    EXPECT_FALSE(march.active);
    EXPECT_FALSE(march.playerControlled);
    EXPECT_EQ(g.playerPower, nullptr);

    // Clearing returns the previous power; it stays set when that power is the neutral one and is
    // cleared when it is a listed power.
    g.setPlayerPower(g.neutralPower);
    EXPECT_EQ(g.clearPlayerPower(), &g.neutralPower);
    EXPECT_EQ(g.playerPower, &g.neutralPower);
    g.setPlayerPower(realm);
    EXPECT_EQ(g.clearPlayerPower(), &realm);
    EXPECT_EQ(g.playerPower, nullptr);
    EXPECT_FALSE(realm.playerControlled);
}

TEST(Registry, RecruitsOfTheFamily) {
    const auto w = load(kRegistryWorld, "sc");
    GameData& g = *w->data;
    struct Case {
        const char* tag;
        bool canCall;
    };
    // knight's fkey squire can be called. loner has no fkey, hermit's sprite is another race,
    // chosen's relic is unique, and caller has same_call off. monk is unique itself, yet its fkey
    // acolyte can still be called.
    const Case cases[] = {{"knight", true},  {"loner", false},  {"hermit", false},
                          {"chosen", false}, {"caller", false}, {"monk", true}};
    for (const Case& c : cases)
        EXPECT_EQ(g.canSameCall(*g.createPerson(c.tag, false, false)), c.canCall) << c.tag;
    EXPECT_EQ(g.makeFkeyTempPerson(*g.findPerson("loner"), false), nullptr);
    EXPECT_EQ(g.createSameCallPerson(*g.findPerson("loner"), false), nullptr);

    UnitData& lord = *g.createPerson("lord", false, false);
    // The squire class has same_sex on and the lord is female, and the temp person gets sex 2.
    // With false, it keeps the caller's class and level.
    UnitData* temp = g.makeFkeyTempPerson(lord, false);
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(temp->id, "squire+tmp");
    EXPECT_EQ(temp->sex, 2);
    EXPECT_EQ(temp->raceName, "human");
    EXPECT_EQ(temp->className, "knight");
    EXPECT_EQ(temp->level, 4);
    // The same temp record is returned and refilled, now with squire's class and level, and it is
    // never registered.
    EXPECT_EQ(g.makeFkeyTempPerson(lord, true), temp);
    EXPECT_EQ(temp->className, "squire");
    EXPECT_EQ(temp->level, 2);
    EXPECT_EQ(g.findPerson("squire+tmp"), nullptr);

    // The recruit is registered under the fkey id but copies the caller's class, level and hp.
    UnitData* recruit = g.createSameCallPerson(lord, false);
    ASSERT_NE(recruit, nullptr);
    EXPECT_EQ(recruit->id, "squire");
    EXPECT_EQ(g.findPerson("squire"), recruit);
    EXPECT_EQ(recruit->sex, 2);
    EXPECT_EQ(recruit->className, "knight");
    EXPECT_EQ(recruit->level, 4);
    EXPECT_EQ(recruit->hp, 50);

    UnitData* novice = g.createSameCallPerson(*g.findPerson("monk"), false);
    ASSERT_NE(novice, nullptr);
    EXPECT_EQ(novice->className, "acolyte");
    // monk has samecall_baseup on, so the scenario's base level 10 is added to acolyte's level 1.
    EXPECT_EQ(novice->level, 1 + 10);

    // makeTempPerson fills a record the caller owns, adds the base level, and registers nothing.
    UnitData shown;
    g.makeTempPerson("knight", true, shown);
    EXPECT_EQ(shown.id, "knight+tmp");
    EXPECT_EQ(shown.level, 4 + 10);
    EXPECT_EQ(g.findPerson("knight+tmp"), nullptr);
}

TEST(Registry, DeletedPersonsLeaveNoPointers) {
    const auto w = loadRegistryWorld();
    GameData& g = *w->data;
    UnitData* aide = g.findPerson("aide");
    g.roamers.insert(aide);
    g.setPlayerPerson(*aide);
    // Deleting a person removes it from the registry and from roamers, and clears playerPerson.
    g.deletePerson(aide);
    EXPECT_EQ(g.findPerson("aide"), nullptr);
    EXPECT_TRUE(g.roamers.empty());
    EXPECT_EQ(g.playerPerson, nullptr);
}

} // namespace
