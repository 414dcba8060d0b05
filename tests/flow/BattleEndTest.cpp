// The end of a battle (persons cleaned up, rewards, brigade costs, captions, the auto-save guard),
// the fall of a power and the fate of its persons, and the erasePower command.
#include "e2e/RunGame.h"
#include "base/Globals.h"
#include "base/Utility.h"
#include "flow/CommandWorld.h"
#include "flow/DialogWnd.h"
#include "gamedata/PowerData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "platform/Sys.h"
#include "world/Spot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char* const kBattleEndWorld = R"(
power p_red {
 name = Red
 master = u_lord
}
power p_blue {
 name = Blue
 master = u_proud
}
unit u_lord {
 name = Lord
 class = c_fighter
}
unit u_proud {
 name = Proud
 class = c_fighter
 loyal = u_proud*100
}
unit u_hero {
 name = Hero
 class = c_fighter
}
unit u_aide {
 name = Aide
 class = c_fighter
}
unit u_fallen {
 name = Fallen
 class = c_fighter
}
class c_fighter {
 name = Fighter
}
class c_sold {
 name = Soldier
}
spot s_red {
 name = RedKeep
}
spot s_blue {
 name = BlueKeep
}
)";

// A world of two powers whose persons the cases arrange by hand.
struct BattleEndWorld : CommandWorld {
    // Builds the records for both spots and both powers first, because the lines after it look
    // each one up by id. Each power is then made active and given its own keep as its only spot.
    BattleEndWorld() : CommandWorld(kBattleEndWorld) {
        gdtest::buildRecords(data(), {"s_red", "s_blue"}, {"p_red", "p_blue"});
        for (const char* id : {"p_red", "p_blue"})
            data().findPower(id)->active = true;
        data().findPower("p_red")->spots = {"s_red"};
        data().findPower("p_blue")->spots = {"s_blue"};
        // Powers are on the map only through shown spots.
        for (const char* name : {"s_red", "s_blue"}) {
            // Each spot object is made at 5,5 over its spot's record. It is filed in the event's
            // spotObjects under the spot's id, so the powers' spots can be found on the map.
            auto object = std::make_unique<Spot>(nullptr, 5, 5, "", data().findSpot(name));
            object->name = name;
            object->shown = true;
            event().spotObjects[name] = std::move(object);
        }
    }
    // A person under that id, with the flags given.
    UnitData& person(const std::string& id, bool actor, bool leader, bool dead) {
        // An id starting with g_ is created with the class c_sold; any other id is passed to
        // createPerson as it stands. In both cases renamePerson then files the record under the
        // requested id, so lookups by that id work.
        UnitData* p = data().createPerson(id.rfind("g_", 0) == 0 ? "c_sold" : id, false, false);
        data().renamePerson(*p, id);
        p->isActor = actor;
        p->isLeader = leader;
        p->isDead = dead;
        return *p;
    }
    // Returns "(gone)" when no record has the id and the joined troop members otherwise. This lets
    // a case tell a deleted person apart from one whose troop was emptied, which gives "".
    std::string members(const std::string& id) {
        UnitData* p = data().findPerson(id);
        return p ? gdtest::joined(p->troopMembers) : "(gone)";
    }
    // Lists ids in the iteration order of data().persons. The expected strings are written in that
    // same sorted order, for example "u_a, u_b, u_c".
    std::string persons() {
        std::vector<std::string> ids;
        for (const auto& [id, p] : data().persons)
            ids.push_back(id);
        return gdtest::joined(ids);
    }
};

// Money starts at 100, gains the reward and loses the brigade cost. With bonus_lose 50 a loss pays
// half, rounded half up: 12305 gives 6153 and 1005 gives 503. With bonus_draw 30 a draw pays
// 3691.5, rounded to 3692, and a cost of 301.5, rounded to 302. Result 3 pays nothing. Region goes
// to 13 after a win and 7 after a loss, and stays at 10 otherwise.
TEST(BattleEnd, RewardsCostsAndRegionByResult) {
    const struct {
        int32_t result;
        int32_t brigadeMode;
        int32_t money;
        int32_t region;
    } cases[] = {
        // Player's kills 1 general, 2 guards, 3 captains, 1 soldier: 12305; the brigade's 1005.
        {0, 0, 100 + 12305 - 1005, 13},
        // Half of each, rounded half up: 6152.5 and 502.5.
        {1, 0, 100 + 6153 - 503, 7},
        {2, 0, 100 + 3692 - 302, 10},
        {3, 0, 100, 10},
        {5, 0, 100 + 12305 - 1005, 10},
        // The brigade's own reward is whole; its cost is still halved.
        {1, 1, 100 + 12305 - 503, 7},
    };
    for (const auto& c : cases) {
        BattleEndWorld w;
        GameData& d = w.data();
        for (const auto& [name, value] :
             std::vector<std::pair<const char*, int32_t>>{{"bonus_general", 10000},
                                                          {"bonus_guard", 1000},
                                                          {"bonus_cap", 100},
                                                          {"bonus_sld", 5},
                                                          {"bonus_lose", 50},
                                                          {"bonus_draw", 30},
                                                          {"region", 10},
                                                          {"region_tick", 3},
                                                          {"money", 100},
                                                          {"brigade_mode", c.brigadeMode},
                                                          {"brigade_entry", 1},
                                                          {"brigade_employ", 1}})
            d.setVariableInt(name, value, true);
        // The first four counts are the player's kills and the last four the brigade's, in the
        // same order of bonus. The brigade's 0, 1, 0, 1 gives 1000 + 5 = 1005.
        const int32_t kills[8] = {1, 2, 3, 1, 0, 1, 0, 1};
        std::copy(std::begin(kills), std::end(kills), w.event().killCounts);
        w.event().inBattle = true;
        w.event().siegeFlag = true;
        // Whatever the result, endBattle must clear both battle flags and delete the brigade_entry
        // and brigade_employ variables. The expectations after the call check each of these.
        w.event().endBattle(c.result);
        EXPECT_FALSE(w.event().inBattle);
        EXPECT_FALSE(w.event().siegeFlag);
        EXPECT_EQ(w.number("money"), c.money) << c.result << " " << c.brigadeMode;
        EXPECT_EQ(w.number("region"), c.region) << c.result;
        EXPECT_FALSE(d.variableExists("brigade_entry"));
        EXPECT_FALSE(d.variableExists("brigade_employ"));
    }
}

// Three generals at 2,000,000,000 each would give 6e9, so the reward is held at 2147483647. Adding
// that to 2147483000 wraps past 2^32, and money ends at -649.
TEST(BattleEnd, HugeBonusesSaturateAndMoneyWraps) {
    BattleEndWorld w;
    GameData& d = w.data();
    d.setVariableInt("bonus_general", 2000000000, true);
    d.setVariableInt("money", 2147483000, true);
    w.event().killCounts[0] = 3;
    w.event().endBattle(0);
    // The reward is held at INT32_MAX, then added with 32-bit wrap.
    EXPECT_EQ(w.number("money"), static_cast<int32_t>(2147483000u + 2147483647u));
}

// battleEndCaptions pairs a vertical offset with each line of text. The power's name appears only
// in the win and loss lines, a result of 5 gives an empty second line, and the brigade line at 70
// appears only when the cost is not 0.
TEST(BattleEnd, CaptionsOfEachResult) {
    const struct {
        int32_t result;
        int32_t cost;
        std::vector<std::pair<int32_t, std::string>> captions;
    } cases[] = {
        {0, 0, {{-160, "戦闘終了"}, {-90, "（Redの勝利）"}, {0, "報酬金額　　120"}}},
        {1,
         7,
         {{-160, "戦闘終了"}, {-90, "（Redの敗北）"}, {0, "報酬金額　　120"}, {70, "傭兵団への支出　　7"}}},
        {2, 0, {{-160, "戦闘終了"}, {-90, "（引き分け）"}, {0, "報酬金額　　120"}}},
        {5, 0, {{-160, "戦闘終了"}, {-90, ""}, {0, "報酬金額　　120"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GameEvent::battleEndCaptions(c.result, "Red", 120, c.cost), c.captions) << c.result;
}

// Every person is created as an actor. After the break-off, the dead persons L, D, N and F are
// deleted, and so is g_x. The played person P stays even though dead.
TEST(BattleEnd, PersonsCleanedUpAndDeadLeadersSucceeded) {
    BattleEndWorld w;
    GameData& d = w.data();
    // L died leading A, B, C; M lives but lost D; N died and its first member's record is gone.
    w.person("u_l", true, true, true).troopMembers = {"u_a", "u_b", "u_c"};
    w.person("u_a", true, false, false);
    w.person("u_b", true, false, false);
    w.person("u_c", true, false, false);
    w.person("u_m", true, true, false).troopMembers = {"u_d", "u_e"};
    w.person("u_d", true, false, true);
    w.person("u_e", true, false, false);
    w.person("u_n", true, true, true).troopMembers = {"u_ghost", "u_g", "u_h"};
    w.person("u_g", true, false, false);
    w.person("u_h", true, false, false);
    // The played person died leading F, who died too; X existed only for the battle.
    UnitData& played = w.person("u_p", true, true, true);
    played.troopMembers = {"u_f"};
    d.setPlayerPerson(played);
    w.person("u_f", true, false, true);
    w.person("g_x", false, false, false);
    d.findSpot("s_red")->members = {"u_l", "u_a", "u_b", "u_c", "u_m", "u_d", "u_e"};

    // In the expectations that follow, a dead leader's troop passes to its first member with a
    // record, and that member becomes a leader. For N that is G, since u_ghost has none. The name
    // u_ghost stays in G's list.
    w.event().endBattle(3);
    EXPECT_EQ(w.persons(), "u_a, u_b, u_c, u_e, u_g, u_h, u_m, u_p");
    EXPECT_EQ(w.members("u_a"), "u_b, u_c");
    EXPECT_TRUE(d.findPerson("u_a")->isLeader);
    EXPECT_EQ(w.members("u_m"), "u_e");
    EXPECT_EQ(w.members("u_g"), "u_ghost, u_h");
    EXPECT_TRUE(d.findPerson("u_g")->isLeader);
    // The played person keeps its record but loses its only member, F, who died.
    EXPECT_EQ(w.members("u_p"), "");
    EXPECT_EQ(d.playerPerson, d.findPerson("u_p"));
    EXPECT_EQ(gdtest::joined(std::vector<std::string>(d.findSpot("s_red")->members.begin(),
                                                      d.findSpot("s_red")->members.end())),
              "u_a, u_b, u_c, u_e, u_m");
}

TEST(BattleEnd, PersonsOnTheMapBeforeTheBattleStayWithoutTheActorFlag) {
    BattleEndWorld w;
    // K leads J, who died, and I; none of them acts by itself. X was made during the battle.
    w.person("u_k", false, true, false).troopMembers = {"u_j", "u_i"};
    w.person("u_j", false, false, true);
    w.person("u_i", false, false, false);
    for (const char* id : {"u_k", "u_j", "u_i"})
        w.data().findPerson(id)->predatesBattle = true;
    w.person("g_x", false, false, false);

    w.event().endBattle(3);
    EXPECT_EQ(w.persons(), "u_i, u_k");
    EXPECT_EQ(w.members("u_k"), "u_i");
}

// The auto-save guard over a scenario folder of its own.
struct AutoSaveFolder {
    // The temporary folder is built before the saved path is read. The constructor then points the
    // global scenario folder at it, and the destructor puts the old value back.
    e2e::TempDir dir;
    std::string saved = scenarioFolderHost;
    AutoSaveFolder() { scenarioFolderHost = dir.path(); }
    ~AutoSaveFolder() { scenarioFolderHost = saved; }
    std::string path() const { return dir.path() + "/auto.sav"; }
};

// Going by the cases, a save made in mode 2 is kept when the battle ends in mode 0. Every other
// pairing is written over, as is a 20-byte file or a missing file.
TEST(BattleEnd, AutoSaveGuard) {
    enum Stored { kNone, kHard, kEasy, kShort };
    const struct {
        Stored stored;
        int32_t mode;
        bool written;
    } cases[] = {
        {kHard, 0, false}, {kHard, 2, true},  {kEasy, 2, true},
        {kEasy, 0, true},  {kShort, 0, true}, {kNone, 1, true},
    };
    for (const auto& c : cases) {
        AutoSaveFolder folder;
        BattleEndWorld w;
        GameData& d = w.data();
        if (c.stored == kHard || c.stored == kEasy) {
            d.setGameMode(c.stored == kHard ? 2 : 0);
            // Without a real save there would be nothing to keep, and the kHard case could not
            // tell keeping from skipping.
            ASSERT_TRUE(d.autoSave());
        }
        if (c.stored == kShort)
            folder.dir.write("auto.sav", std::string(20, 'x'));
        const std::string before = e2e::readFile(folder.path());
        d.setGameMode(c.mode);
        // A money value unlike the stored save's makes any new write change the file's content, so
        // "after != before" really shows a write.
        d.setVariableInt("money", 4321, true);
        w.event().endBattle(0);
        const std::string after = e2e::readFile(folder.path());
        EXPECT_EQ(after != before, c.written) << c.stored << " " << c.mode;
    }
    // A break-off writes nothing.
    AutoSaveFolder folder;
    BattleEndWorld w;
    // Result 3 is the break-off, and no file is expected afterwards: readFile gives "" here.
    w.event().endBattle(3);
    EXPECT_EQ(e2e::readFile(folder.path()), "");
}

// Red's master falls with a talent leader (its unique member kept, a soldier dropped), a dead
// talent and a soldier; Blue's proud master takes his own life.
void arrangeFallWorld(BattleEndWorld& w) {
    UnitData& lord = w.person("u_lord", true, true, false);
    lord.isMaster = true;
    lord.sortPriority = 1;
    lord.troopMembers = {"g_1"};
    w.person("g_1", true, false, false);
    UnitData& hero = w.person("u_hero", true, true, false);
    hero.isTalent = true;
    hero.sortPriority = 2;
    hero.troopMembers = {"u_aide", "g_2"};
    UnitData& aide = w.person("u_aide", true, false, false);
    aide.isTalent = true;
    aide.isUniqueMember = true;
    w.person("g_2", true, false, false);
    UnitData& fallen = w.person("u_fallen", true, true, true);
    fallen.isTalent = true;
    fallen.sortPriority = 3;
    w.data().findSpot("s_red")->members = {"u_lord", "g_1", "u_hero", "u_aide", "g_2", "u_fallen"};
    UnitData& proud = w.person("u_proud", true, true, false);
    proud.isMaster = true;
    w.data().findSpot("s_blue")->members = {"u_proud"};
}

TEST(BattleEnd, FallAndFateUnderAFixedSeed) {
    // Seeding the random generator before the world is built fixes every draw the fall makes, so
    // the expected log does not change from run to run.
    plat::srand15(7);
    BattleEndWorld w;
    GameData& d = w.data();
    arrangeFallWorld(w);
    d.setPlayerPerson(*d.findPerson("u_lord"));
    d.setPlayerPower(*d.findPower("p_red"));
    // The second argument is 2 here and 1 in the world-map case below. This run writes its notices
    // to noticeLog, while that one queues dialogs.
    EXPECT_EQ(w.run("erasePower(p_red)\nerasePower(p_blue)", 2), "");

    PowerData& red = *d.findPower("p_red");
    EXPECT_FALSE(red.active);
    EXPECT_TRUE(red.spots.empty());
    EXPECT_FALSE(red.playerControlled);
    EXPECT_TRUE(d.findSpot("s_red")->members.empty());
    EXPECT_TRUE(d.findSpot("s_red")->isNeutral());
    EXPECT_TRUE(d.findSpot("s_blue")->isNeutral());
    // The fall forgets deaths: the fallen talent roams too.
    EXPECT_EQ(w.persons(), "u_aide, u_fallen, u_hero, u_lord");
    // The lord roams, without members, still played but without a power.
    UnitData& lord = *d.findPerson("u_lord");
    EXPECT_FALSE(lord.isMaster);
    EXPECT_EQ(lord.locationSpot, "s_red");
    EXPECT_TRUE(lord.troopMembers.empty());
    EXPECT_EQ(d.playerPerson, &lord);
    EXPECT_EQ(d.playerPower, nullptr);
    EXPECT_EQ(w.members("u_hero"), "u_aide");
    EXPECT_EQ(d.findPerson("u_hero")->locationSpot, "s_red");
    // The four persons left are u_aide, u_fallen, u_hero and u_lord. Aide stays in Hero's troop,
    // and the other three count as roamers. The soldiers g_1 and g_2 and the master Proud are
    // gone.
    EXPECT_EQ(d.roamers.size(), 3u);

    // Every notice into the log outside the world map: text, frames, sound, face.
    const std::vector<std::string> expected = {
        "Redのマスターが失われた為\n全ての領地は消滅します",
        "25",
        "decide3",
        "",
        "Lordは野に下りました",
        "500",
        "decide3",
        "u_lord",
        d.findPerson("u_hero")->getNameWithClass() + "は放浪しました",
        "10",
        "decide11",
        "u_hero",
        "",
        "10",
        "decide11",
        "u_fallen",
        "Redが滅亡しました",
        "50",
        "decide3",
        "",
        "Blueのマスターが失われた為\n全ての領地は消滅します",
        "25",
        "decide3",
        "",
        "Proudは野に下るのを潔しとせず\n自決しました",
        "50",
        "scream",
        "u_proud",
        "Blueが滅亡しました",
        "50",
        "decide3",
        "",
    };
    // The log holds four strings per notice, so eight notices give 32 entries.
    const std::vector<std::string>& log = w.event().noticeLog;
    ASSERT_EQ(log.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        // Entry 12 is skipped here and compared on its own below with the fallen talent's name
        // with class.
        if (i != 12) {
            EXPECT_EQ(log[i], expected[i]) << i;
        }
    }
    EXPECT_EQ(log[12], d.findPerson("u_fallen")->getNameWithClass() + "は放浪しました");
}

// Each case calls decidePersonsFate directly in mode 2 and expects exactly one notice, four log
// entries. A master is named by getName and anyone else by getNameWithClass. A dead person's
// record is deleted, which shows as "(gone)".
TEST(BattleEnd, FateOfDungeonPartyMembers) {
    const struct {
        const char* id;
        bool master;
        bool dead;
        const char* ending;
        const char* left;
    } cases[] = {
        {"u_hero", false, true, "が死亡しました", "(gone)"},
        // Dropping the members leaves even the unique one behind.
        {"u_hero", false, false, "は放浪しました", ""},
        {"u_lord", true, true, "が死亡しました", "(gone)"},
    };
    for (const auto& c : cases) {
        BattleEndWorld w;
        arrangeFallWorld(w);
        UnitData& person = *w.data().findPerson(c.id);
        person.isDead = c.dead;
        const std::string name = c.master ? person.getName() : person.getNameWithClass();
        w.event().gameMode = 2;
        w.event().decidePersonsFate(nullptr, person, "s_red", true);
        ASSERT_EQ(w.event().noticeLog.size(), 4u) << c.id;
        EXPECT_EQ(w.event().noticeLog[0], name + c.ending) << c.id;
        EXPECT_EQ(w.members(c.id), c.left) << c.id;
    }
}

TEST(BattleEnd, ErasePowerOnTheWorldMapQueuesDialogs) {
    // dialogWnd is global. It is cleared before the run so only this test's dialogs are counted,
    // and cleared again afterwards for the tests that follow.
    dialogWnd.queue.clear();
    BattleEndWorld w;
    GameData& d = w.data();
    arrangeFallWorld(w);
    // A name that is no power and one that is not on the map change nothing.
    d.findPower("p_blue")->active = false;
    // Only p_red's fall produces anything: five dialogs, from the master-lost notice to the fall
    // notice, and nothing in noticeLog.
    EXPECT_EQ(w.run("erasePower(nobody)\nerasePower(p_blue)\nerasePower(p_red)", 1), "");
    EXPECT_TRUE(w.event().noticeLog.empty());
    std::vector<std::string> texts;
    for (const DialogEntry& entry : dialogWnd.queue)
        texts.push_back(entry.text);
    dialogWnd.queue.clear();
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts.front(), "Redのマスターが失われた為\n全ての領地は消滅します");
    EXPECT_EQ(texts.back(), "Redが滅亡しました");
    EXPECT_FALSE(d.findPower("p_red")->active);
    EXPECT_EQ(d.findSpot("s_blue")->members.size(), 1u);
}

} // namespace
