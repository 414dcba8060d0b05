// Ranks of a power's persons, who may lead a troop in it, and which tags it may hire.
#include "gamedata/GameDataTestUtil.h"

#include "gamedata/PowerData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"

#include <gtest/gtest.h>

namespace {

using gdtest::buildRecords;
using gdtest::joined;
using gdtest::load;

const char* const kRanksWorld = R"(
class soldier
{
	race = human
	fkey = blade
}
class blade
{
	race = human
}
class duelist
{
	race = human
	fkey = blade
}
class mage
{
	race = human
}
class scout
{
	race = elf
	fkey = blade
}
class captain
{
	race = human
	member = soldier*2
}
class monk
{
	race = human
	fkey = relic
}
class relic
{
	unique = on
}
class ranger
{
	race = elf
	fkey = bowman
}
class bowman
{
	race = orc
}
unit king
{
	class = soldier
	race = human
	talent = on
	merce = sellsword*2, archer
}
unit champion
{
	class = soldier
	race = human
	talent = on
	loyal = king*90
}
unit abbot
{
	class = monk
	race = human
	talent = on
	merce = pilgrim
	staff = human, mage
}
unit warden
{
	class = ranger
	race = elf
	talent = on
}
spot big
{
	member = king, soldier*10
}
spot camp
{
	member = captain
}
spot cloister
{
	member = abbot, mage, soldier
}
spot wood
{
	member = warden
}
power realm
{
	master = king
	member = big, camp
}
power abbey
{
	master = abbot
	member = cloister
}
power forest
{
	master = warden
	member = wood
	merce = elfkin
	staff = elf, scout
}
)";

std::unique_ptr<gdtest::World> loadRanksWorld() {
    auto w = load(kRanksWorld);
    buildRecords(*w->data, {"big", "camp", "cloister", "wood"}, {"realm", "abbey", "forest"});
    return w;
}

// The ten soldiers of "big" get merits 100, 90, ... in id order; the first `leaders` of them lead.
std::vector<UnitData*> setUpSoldiers(GameData& g, size_t leaders) {
    std::vector<UnitData*> soldiers;
    for (const std::string& id : g.findSpot("big")->members) {
        UnitData* p = g.findPerson(id);
        if (p->unitName == "soldier")
            soldiers.push_back(p);
    }
    int32_t merits = 100;
    for (size_t i = 0; i < soldiers.size(); ++i) {
        soldiers[i]->merits = merits;
        merits -= 10;
        soldiers[i]->isLeader = i < leaders;
    }
    return soldiers;
}

std::string ranksOf(const std::vector<UnitData*>& persons) {
    std::string out;
    for (const UnitData* p : persons)
        out += std::to_string(p->rank);
    return out;
}

TEST(Ranks, QuotasOfExecutivesAndSeniors) {
    const auto w = loadRanksWorld();
    GameData& g = *w->data;
    PowerData& realm = *g.findPower("realm");
    const UnitData& captain = *g.findPerson("captain");
    for (const std::string& id : captain.troopMembers)
        g.findPerson(id)->merits = 1000;
    // Nine soldiers and the captain lead: one executive, and the senior quota of three counts the
    // executive too.
    std::vector<UnitData*> soldiers = setUpSoldiers(g, 9);
    realm.assignRanks();
    EXPECT_EQ(ranksOf(soldiers), "2110000000");
    // With nine leaders no one is executive.
    soldiers = setUpSoldiers(g, 8);
    realm.assignRanks();
    EXPECT_EQ(ranksOf(soldiers), "1100000000");
    EXPECT_EQ(g.findPerson("king")->rank, 4);
    EXPECT_EQ(captain.rank, 0);
    // Troop members never rank, whatever their merits.
    for (const std::string& id : captain.troopMembers)
        EXPECT_EQ(g.findPerson(id)->rank, 0) << id;

    const RankStanding& standing = realm.computeRankQuotas(soldiers[1]);
    EXPECT_EQ(standing.count, 9);
    EXPECT_EQ(standing.executiveQuota, 0);
    EXPECT_EQ(standing.seniorQuota, 2);
    EXPECT_EQ(standing.position, 2);
    EXPECT_EQ(realm.computeRankQuotas(g.findPerson("king")).position, 9);
}

TEST(Ranks, LoyalTalentsRankThree) {
    const auto w = loadRanksWorld();
    GameData& g = *w->data;
    PowerData& realm = *g.findPower("realm");
    UnitData& champion = *g.createPerson("champion", false, false);
    champion.isLeader = true;
    g.findSpot("big")->members.insert("champion");
    std::vector<UnitData*> soldiers = setUpSoldiers(g, 8);
    realm.assignRanks();
    // The talent takes the first place, and with it the one executive place.
    EXPECT_EQ(champion.rank, 3);
    EXPECT_EQ(ranksOf(soldiers), "1100000000");
    EXPECT_EQ(realm.computeRankQuotas(&champion).position, 1);

    // Once the played talent has left the power, it ranks like anyone else.
    champion.isPlayerPerson = true;
    realm.leaveTurn = 3;
    realm.assignRanks();
    EXPECT_EQ(champion.rank, 0);
    EXPECT_EQ(ranksOf(soldiers), "2110000000");
}

TEST(Ranks, HighestRankedOfASpot) {
    const auto w = loadRanksWorld();
    GameData& g = *w->data;
    PowerData& realm = *g.findPower("realm");
    std::vector<UnitData*> soldiers = setUpSoldiers(g, 9);
    g.findSpot("big")->members.erase(soldiers[0]->id);
    g.findSpot("camp")->members.insert(soldiers[0]->id);
    realm.assignRanks();
    EXPECT_EQ(soldiers[0]->rank, 2);
    EXPECT_TRUE(SpotData::isHighestRanked(*g.findSpot("camp"), *soldiers[0]));
    EXPECT_FALSE(SpotData::isHighestRanked(*g.findSpot("camp"), *g.findPerson("captain")));
    // The lord leads its own spot.
    EXPECT_EQ(soldiers[1]->rank, 1);
    EXPECT_FALSE(SpotData::isHighestRanked(*g.findSpot("big"), *soldiers[1]));
    EXPECT_FALSE(SpotData::isHighestRanked(*g.findSpot("big"), *g.findPerson("king")));
}

TEST(Ranks, WhoMayLead) {
    const auto w = loadRanksWorld();
    GameData& g = *w->data;
    struct Case {
        const char* power;
        const char* tag;
        bool leads;
    };
    const Case cases[] = {
        // No staff anywhere: the lord's race and class kind.
        {"realm", "soldier", true},
        {"realm", "duelist", true},
        {"realm", "blade", true},
        {"realm", "mage", false},
        {"realm", "scout", false},
        {"realm", "champion", true},
        // The lord's own staff list.
        {"abbey", "mage", true},
        {"abbey", "soldier", false},
        // The power's staff set.
        {"forest", "scout", true},
        {"forest", "soldier", false},
    };
    for (const Case& c : cases) {
        const UnitData* p = g.createPerson(c.tag, false, false);
        EXPECT_EQ(p->canBeLeaderIn(*g.findPower(c.power)), c.leads) << c.power << " " << c.tag;
    }
}

TEST(Ranks, MercenaryCandidates) {
    const auto w = loadRanksWorld();
    GameData& g = *w->data;
    EXPECT_EQ(joined(g.findPower("forest")->getMercenaryCandidates()), "elfkin");
    // The lord's list, then the lord's class kind.
    EXPECT_EQ(joined(g.findPower("realm")->getMercenaryCandidates()), "sellsword, sellsword, archer, blade");
    // A unique class kind is not hired.
    EXPECT_EQ(joined(g.findPower("abbey")->getMercenaryCandidates()), "pilgrim");
    // Nor one of another race.
    g.findPower("forest")->merce.clear();
    EXPECT_EQ(joined(g.findPower("forest")->getMercenaryCandidates()), "");
}

} // namespace
