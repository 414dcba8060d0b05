// The persons list: who it collects and with what power, spot and superior, the
// rank and superior cells and keys, its sorts (nested by the sort before, ties in collection
// order), the 300-row cap, the column heads, the hover status and ring, the replay offer of
// watching play and its answer, and persons destroyed while the list shows them.
#include "worldui/PersonsInfoWnd.h"

#include "engine/ui/FrameWndFixture.h"
#include "flow/DialogWnd.h"
#include "flow/Player.h"
#include "gamedata/GameData.h"
#include "gamedata/GameDataTestUtil.h"
#include "gamedata/PowerData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "world/Spot.h"
#include "worldui/InfoListFixture.h"
#include "worldui/InfoListKeys.h"
#include "worldui/WorldWndFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

// The world every test loads after the context block that worldWith puts in front. It has two
// races, two classes whose fkeys the class sort compares, eight units, two powers and four spots,
// of which only pe_s2 has politics on. pe_t2's unit has enable_select off, which the replay cases
// use as a unit that refuses. Names mix single-byte, full-width and other text so the name sort
// meets each group.
const char* const kPersonsListWorld = R"(
race pe_human
{
	name = 人
}
race pe_elf
{
	name = エルフ
}
class pe_soldier
{
	name = 兵士
	fkey = sol
	race = pe_human
}
class pe_mage
{
	name = 術士
	fkey = mag
	race = pe_elf
}
unit pe_m1
{
	name = アキラ
	race = pe_human
	class = pe_soldier
}
unit pe_t3
{
	name = イオリ
	race = pe_elf
	class = pe_mage
}
unit pe_t1
{
	name = Bob
	race = pe_human
	class = pe_soldier
}
unit pe_m2
{
	name = カイ
	race = pe_human
	class = pe_soldier
}
unit pe_t2
{
	name = Ａ太
	race = pe_elf
	class = pe_mage
	enable_select = off
}
unit pe_r
{
	name = 漢
	race = pe_human
	class = pe_soldier
}
unit pe_rt
{
	name = Amy
	race = pe_elf
	class = pe_mage
}
unit pe_g
{
	name = 兵
	race = pe_human
	class = pe_soldier
}
power pe1
{
	name = 第一
}
power pe2
{
	name = 第二
}
spot pe_s1
{
	name = ナ町
}
spot pe_s2
{
	name = 議場
	politics = on
}
spot pe_s3
{
	name = ア村
}
spot pe_s4
{
	name = 荒野
}
)";

// The window under test, with both status hooks overridden to record calls instead of showing
// anything.
class PeWindow : public worldwndtest::RecordedWithHelp<PersonsInfoWnd> {
  public:
    // Ids whose temporary status was requested, in call order; hovering the same row twice adds
    // only one entry, as the hover test checks.
    std::vector<std::string> statusShown;
    // Count of closeTempStatus calls, read before and after leaving the window.
    int32_t statusCloses = 0;

  protected:
    void showTempStatus(const UnitData& person) override { statusShown.push_back(person.id); }
    void closeTempStatus() override { ++statusCloses; }
};

class PersonsInfoWndTest : public infolisttest::InfoListFixture<PeWindow> {
  protected:
    // Puts a context block before the shared world, e.g. worldWith("off") yields
    // "context\n{\n\tnpm_play = off\n}\n" followed by the records.
    static std::string worldWith(const std::string& npmPlay) {
        return "context\n{\n\tnpm_play = " + npmPlay + "\n}\n" + kPersonsListWorld;
    }
    std::string worldText() const override { return worldWith("on"); }
    // Runs populate so every test starts from the same persons and places.
    void setUpOthers() override { populate(); }
    // The world above with the context's "npm_play" given.
    void newWorld(const std::string& npmPlay) {
        // The window is closed and queued dialogs dropped before the world is replaced, and the
        // player's data and event pointers are moved to the new world before populate and the two
        // resets, so nothing keeps pointing into the old world.
        window.close(false);
        dialogWnd.queue.clear();
        world = gdtest::load(worldWith(npmPlay));
        player.gameData = &data();
        player.gameEvent = &world->event;
        populate();
        dialogWnd.reset(&game, &player);
        window.reset(&game, &player);
    }
    // Two powers, a politics spot that lists nobody, a roamer with a retainer and one at the
    // politics spot.
    void populate() {
        // pe_s4 is given to neither power, so anyone there gets an empty power id.
        gdtest::buildRecords(data(), {"pe_s1", "pe_s2", "pe_s3", "pe_s4"}, {"pe1", "pe2"});
        data().findPower("pe1")->spots = {"pe_s1", "pe_s2"};
        data().findPower("pe2")->spots = {"pe_s3"};
        data().findPower("pe1")->master = "pe_m1";
        data().findPower("pe2")->master = "pe_m2";
        placeSpots({"pe_s1", "pe_s2", "pe_s3", "pe_s4"});
        // pe_t3 and pe_g become pe_m1's troop; pe_g is then marked as no talent, which must come
        // after make because make forces isTalent on.
        leader("pe_m1", "pe_s1", {"pe_t3", "pe_g"}).isMaster = true;
        person("pe_t3").loyal = 90;
        person("pe_g").isTalent = false;
        // Rank 2 with 5 merits and loyalty 80 gives pe_t1 the highest key among the non-masters in
        // both the rank and the superior sorts.
        UnitData& t1 = leader("pe_t1", "pe_s1", {});
        t1.rank = 2;
        t1.merits = 5;
        t1.loyal = 80;
        leader("pe_m2", "pe_s3", {}).isMaster = true;
        leader("pe_t2", "pe_s3", {}).rank = 1;
        // pe_x stands at the politics spot, which contributes nobody.
        leader("pe_x", "pe_s2", {});
        // Roamers get no spot member entry; addRoamer places pe_r at pe_s4 with its retainer
        // pe_rt, and pe_rx at the politics spot.
        UnitData& roamer = leader("pe_r", "", {"pe_rt"});
        data().addRoamer(roamer, "pe_s4");
        data().addRoamer(leader("pe_rx", "", {}), "pe_s2");
    }
    // Dereferences without a check, so it is only used for ids known to exist.
    UnitData& person(const std::string& id) { return *data().findPerson(id); }
    // A talent under its own id (the unit of that name, else pe_g's), in the spot's member set.
    UnitData& make(const std::string& id) {
        UnitData* p = data().findPerson(id);
        if (!p) {
            p = data().createPerson(data().hasStructValue("unit", id) ? id : "pe_g", false, false);
            auto node = data().persons.extract(p->id);
            node.key() = id;
            p->id = id;
            data().persons.insert(std::move(node));
        }
        p->isTalent = true;
        return *p;
    }
    // Makes the leader and each member talents, appends the members to the troop in the given
    // order, and adds the leader to a spot only when spotName is non-empty.
    UnitData& leader(const std::string& id, const std::string& spotName, std::initializer_list<std::string> members) {
        UnitData& l = make(id);
        l.isLeader = true;
        for (const std::string& m : members) {
            make(m);
            l.troopMembers.push_back(m);
        }
        if (!spotName.empty())
            data().findSpot(spotName)->members.insert(id);
        return l;
    }

    // Ids in shown order, read through shownRow for each position in window.order.
    std::vector<std::string> order() const {
        std::vector<std::string> ids;
        for (size_t i = 0; i < window.order.size(); ++i)
            ids.push_back(window.shownRow(static_cast<int32_t>(i)).id);
        return ids;
    }
    // Searches rows in collection order; an absent id yields a static default Row, so its fields
    // compare as empty instead of failing.
    const PersonsInfoWnd::Row& row(const std::string& id) const {
        for (const PersonsInfoWnd::Row& r : window.rows)
            if (r.id == id)
                return r;
        static const PersonsInfoWnd::Row none;
        return none;
    }
    // Shown position of the id, or -1 when it was not collected.
    int32_t rowIndex(const std::string& id) const {
        for (size_t i = 0; i < window.order.size(); ++i)
            if (window.shownRow(static_cast<int32_t>(i)).id == id)
                return static_cast<int32_t>(i);
        return -1;
    }
};

// One call of rankText, rankKey and superiorKey, with the person and its leader described by the
// flags.
struct RankCase {
    const char* note;
    bool master;
    bool roaming;
    int32_t leader; // 0 none, 1 a settled leader, 2 a roaming leader
    int32_t rank;
    int32_t merits;
    const char* text;
    int64_t rankKey;
    int64_t superiorKey; // kNoneValue: minus the leader's name key
};

TEST_F(PersonsInfoWndTest, RankAndSuperiorKeysFollowTheirOrderOfRules) {
    // Worked keys: rank 0 gives the merits (7); rank r gives r times 10000000 plus the merits, so
    // rank 3 with INT32_MAX merits is 30000000 + 2147483647, and rank 400 gives 4000000000, past
    // the int32 range. Masters get INT32_MAX even when their text is the retainer text. Retainers
    // get -10, roamers -20, a roamer's retainer -30. With loyalty 70, every superior key that is
    // neither a master's, a roamer's nor a retainer's is 170.
    const std::vector<RankCase> cases = {
        {"a master", true, false, 0, 0, 0, "マスター", INT32_MAX, INT32_MAX},
        {"a master in a troop is a retainer first", true, false, 1, 0, 0, "陪臣", INT32_MAX, INT32_MAX},
        {"a roamer", false, true, 0, 3, 9, "浪人", -20, 0},
        {"a retainer", false, false, 1, 3, 9, "陪臣", -10, kNoneValue},
        {"a roamer's retainer", false, false, 2, 0, 0, "陪臣", -30, kNoneValue},
        {"rank 0", false, false, 0, 0, 7, "一般", 7, 170},
        {"rank 1", false, false, 0, 1, 0, "上士", 10000000, 170},
        {"rank 2", false, false, 0, 2, 0, "重臣", 20000000, 170},
        {"rank 3 with the most merits", false, false, 0, 3, INT32_MAX, "宿将", 30000000 + int64_t{INT32_MAX}, 170},
        {"a rank beyond the names", false, false, 0, 400, 0, "", 4000000000, 170},
    };
    // Both possible leaders share the id pe_boss; only the one with a location spot counts as
    // roaming.
    UnitData settled, roaming;
    settled.id = "pe_boss";
    roaming.id = "pe_boss";
    roaming.locationSpot = "pe_s4";
    for (const RankCase& c : cases) {
        UnitData p;
        p.isMaster = c.master;
        // A person counts as roaming exactly when it has a location spot.
        p.locationSpot = c.roaming ? "pe_s4" : "";
        p.rank = c.rank;
        p.merits = c.merits;
        p.loyal = 70;
        const UnitData* l = c.leader == 1 ? &settled : c.leader == 2 ? &roaming : nullptr;
        EXPECT_EQ(PersonsInfoWnd::rankText(p, l), c.text) << c.note;
        EXPECT_EQ(PersonsInfoWnd::rankKey(p, l), c.rankKey) << c.note;
        // kNoneValue marks cases whose expected key is minus pe_boss's name key.
        const int64_t superior = c.superiorKey == kNoneValue ? -textNameKey("pe_boss") : c.superiorKey;
        EXPECT_EQ(PersonsInfoWnd::superiorKey(p, l), superior) << c.note;
    }
}

// 6032 is 32 more than 300 rows of 20 pixels.
TEST_F(PersonsInfoWndTest, SetUpMakesRoomForThreeHundredRows) {
    EXPECT_EQ(window.name, "personinfo");
    EXPECT_TRUE(window.hasCloseBox);
    EXPECT_TRUE(window.movable);
    EXPECT_EQ(window.headerHeight(), 48);
    EXPECT_EQ(window.contentDC.width(), 720);
    EXPECT_EQ(window.contentDC.height(), 6032);
    EXPECT_EQ(window.raceCaption, "種族");
}

TEST_F(PersonsInfoWndTest, OpeningCollectsMastersAndTalentsWithTheirPlaceAndSortsNamesDescending) {
    openList();
    EXPECT_TRUE(window.isOpen(true));
    // Single-byte names first, then the table's letters and kana in order, then the others.
    EXPECT_EQ(order(), (std::vector<std::string>{"pe_rt", "pe_t1", "pe_t2", "pe_m1", "pe_t3", "pe_m2", "pe_r"}));
    EXPECT_EQ(window.drawnRows, 7);
    // Seven rows give 20 * 7 + 16 = 156, which kVisibleHeight raises when it is larger.
    EXPECT_EQ(window.contentRect.bottom, std::max(20 * 7 + 16, PersonsInfoWnd::kVisibleHeight));
    struct Place {
        const char* id;
        const char* power;
        const char* spot;
        const char* leader;
    };
    // Leaders carry no leader id, and only the troop members pe_t3 and pe_rt do; roamers have an
    // empty power and pe_s4 as their spot.
    const std::vector<Place> places = {
        {"pe_m1", "pe1", "pe_s1", ""}, {"pe_t3", "pe1", "pe_s1", "pe_m1"}, {"pe_t1", "pe1", "pe_s1", ""},
        {"pe_m2", "pe2", "pe_s3", ""}, {"pe_t2", "pe2", "pe_s3", ""},      {"pe_r", "", "pe_s4", ""},
        {"pe_rt", "", "pe_s4", "pe_r"},
    };
    for (const Place& p : places) {
        const PersonsInfoWnd::Row& r = row(p.id);
        EXPECT_EQ(r.powerId, p.power) << p.id;
        EXPECT_EQ(r.spotId, p.spot) << p.id;
        EXPECT_EQ(r.leaderId, p.leader) << p.id;
    }
    // The record's strength field, the world turn's, is left as it was.
    person("pe_t1").strength = -5;
    window.buildList(true, 0, true, true);
    EXPECT_EQ(person("pe_t1").strength, -5);
    // The row's strength equals computeStrength on a copy, so the list works out strength without
    // writing it to the record.
    EXPECT_EQ(row("pe_t1").strength, UnitData(person("pe_t1")).computeStrength());
}

TEST_F(PersonsInfoWndTest, RankThenPowerListsEachPowersPersonsInRankOrder) {
    openList();
    pressHead(1, true);
    // Rank descending: the two masters tie at INT32_MAX and keep collection order, then pe_t1
    // (20000005), pe_t2 (10000000), the retainer pe_t3 (-10), the roamer pe_r (-20) and its
    // retainer (-30).
    EXPECT_EQ(order(), (std::vector<std::string>{"pe_m1", "pe_m2", "pe_t1", "pe_t2", "pe_t3", "pe_r", "pe_rt"}));
    pressHead(5, true);
    // Power sort keeps the rank order inside each power, and the powerless roamers come last.
    EXPECT_EQ(order(), (std::vector<std::string>{"pe_m1", "pe_t1", "pe_t3", "pe_m2", "pe_t2", "pe_r", "pe_rt"}));
    EXPECT_EQ(window.sounds, (std::vector<std::string>{"decide12", "decide12"}));
    // The player's power comes first.
    data().setPlayerPower(*data().findPower("pe2"));
    // With pe2 as the player's power, its persons move before pe1's; the rank order inside each
    // power stays.
    pressHead(5, true);
    EXPECT_EQ(order(), (std::vector<std::string>{"pe_m2", "pe_t2", "pe_m1", "pe_t1", "pe_t3", "pe_r", "pe_rt"}));
}

struct PersonSortCase {
    const char* note;
    int32_t column;
    bool descending;
    std::vector<std::string> order;
};

TEST_F(PersonsInfoWndTest, EachColumnSortsAndEqualKeysKeepTheOrderBefore) {
    for (const char* id : {"pe_m1", "pe_t3", "pe_t1", "pe_m2", "pe_t2", "pe_r", "pe_rt"})
        person(id).level = 5;
    person("pe_t2").level = 9;
    person("pe_m1").level = 1;
    // From the opening order pe_rt pe_t1 pe_t2 pe_m1 pe_t3 pe_m2 pe_r, each from the one before.
    const std::vector<PersonSortCase> cases = {
        // Both keys in the sort's direction: the fives by name ascending.
        {"level ascending", 2, false, {"pe_m1", "pe_r", "pe_m2", "pe_t3", "pe_t1", "pe_rt", "pe_t2"}},
        {"race descending: pe_elf before pe_human, then by level", 3, true,
         {"pe_t2", "pe_t3", "pe_rt", "pe_r", "pe_m2", "pe_t1", "pe_m1"}},
        {"class key ascending: sol before mag, the race ties in the order before", 4, false,
         {"pe_r", "pe_m2", "pe_t1", "pe_m1", "pe_t2", "pe_t3", "pe_rt"}},
        {"place descending by the spots' names, then by class", 6, true,
         {"pe_t2", "pe_m2", "pe_t3", "pe_t1", "pe_m1", "pe_rt", "pe_r"}},
        {"superior descending: masters, loyalty, roaming 0, minus the leaders' keys", 7, true,
         {"pe_m2", "pe_m1", "pe_t1", "pe_t2", "pe_r", "pe_rt", "pe_t3"}},
    };
    // Loyalty 50 puts pe_t2 below pe_t1's 80 in the superior case.
    person("pe_t2").loyal = 50;
    openList();
    for (const PersonSortCase& c : cases) {
        // Each case re-sorts the order the previous case left, so ties show the nesting.
        window.buildList(false, c.column, c.descending, true);
        EXPECT_EQ(order(), c.order) << c.note;
    }
}

TEST_F(PersonsInfoWndTest, ANewCollectionBreaksTiesByTheKeyOfTheLastSort) {
    // Two talents of one name: the reopened list sorts them by name, and their tie falls to the
    // levels of the sort before the list was closed, not to the order of collection.
    leader("pe_d1", "pe_s3", {}).level = 3;
    leader("pe_d2", "pe_s3", {}).level = 7;
    // Only the tie rule can separate the two rows.
    ASSERT_EQ(person("pe_d1").getName(), person("pe_d2").getName());
    const struct {
        const char* note;
        int32_t column;
        bool descending;
        bool d2First;
    } cases[] = {
        {"level ascending, then reopened", 2, false, true},
        {"level descending keeps the same tie", 2, true, true},
        {"by the names alone, the collection order", 0, true, false},
    };
    // Each case sorts, closes and reopens, then closes again so the next case starts closed. In
    // both level cases pe_d2 (level 7) comes first whichever way the earlier sort ran.
    for (const auto& c : cases) {
        openList();
        window.buildList(false, c.column, c.descending, true);
        window.close(false);
        openList();
        EXPECT_EQ(rowIndex("pe_d2") < rowIndex("pe_d1"), c.d2First) << c.note;
        window.close(false);
    }
}

// pe_x stands at the politics spot, pe_rx roams there, and pe_g is no talent.
TEST_F(PersonsInfoWndTest, PoliticsSpotsContributeNobodyAndGenericSoldiersAreLeftOut) {
    openList();
    for (const char* id : {"pe_x", "pe_rx", "pe_g"})
        EXPECT_EQ(rowIndex(id), -1) << id;
}

// 310 more leaders plus the seven persons make 317 rows, of which only 300 are drawn, giving a
// content bottom of 6016.
TEST_F(PersonsInfoWndTest, ThreeHundredRowsAtMostAreDrawnAfterSorting) {
    for (int32_t i = 0; i < 310; ++i)
        leader("pe_many" + std::to_string(1000 + i), "pe_s3", {});
    // Level 99 puts pe_r first in the level descending sort.
    person("pe_r").level = 99;
    openList();
    EXPECT_EQ(window.rows.size(), 317u);
    EXPECT_EQ(window.drawnRows, 300);
    EXPECT_EQ(window.contentRect.bottom, 20 * 300 + 16);
    // Sorted to the top, the roamer is drawn though collected last.
    window.buildList(false, 2, true, true);
    EXPECT_EQ(window.shownRow(0).id, "pe_r");
    EXPECT_EQ(window.rowPerson(0), &person("pe_r"));
    // Position 300 is past the drawn rows, so no person is returned though 317 rows exist.
    EXPECT_EQ(window.rowPerson(300), nullptr);
}

TEST_F(PersonsInfoWndTest, AHeadReleasedOnItselfSortsAndElsewhereOnlyRises) {
    openList();
    // Pressing and releasing head 8 with the other button plays decide4 instead of the decide12 of
    // the rank sort.
    pressHead(8, false);
    EXPECT_EQ(window.sounds, (std::vector<std::string>{"decide4"}));
    const std::vector<std::string> sorted = order();
    const Point p = head(0);
    // A press on a head captures the mouse. A release 300 pixels away is handled but neither sorts
    // nor plays a sound, and a second release finds nothing pending.
    EXPECT_EQ(window.onPress(false, p.x, p.y), kMouseCapture);
    EXPECT_EQ(window.onPress(true, p.x, p.y), kMouseHandled);
    EXPECT_EQ(window.onRelease(p.x + 300, p.y), kMouseHandled);
    EXPECT_EQ(order(), sorted);
    EXPECT_EQ(window.sounds.size(), 1u);
    EXPECT_EQ(window.onRelease(p.x, p.y), kMouseIgnored);
}

TEST_F(PersonsInfoWndTest, HoveringARowShowsThePersonAndRingsItsSpot) {
    openList();
    // Rings of kinds 3 and 1, so the hover test can tell which kind is cleared.
    spot("pe_s1").showMark(3);
    spot("pe_s3").showMark(1);
    const Point r = onRow(rowIndex("pe_r"));
    // Hovering pe_r's row shows its status and rings its spot pe_s4 with a kind 3 ring.
    EXPECT_EQ(window.onHover(r.x, r.y), 1);
    EXPECT_EQ(window.statusShown, (std::vector<std::string>{"pe_r"}));
    EXPECT_TRUE(spot("pe_s4").mark.isShown());
    EXPECT_EQ(spot("pe_s4").mark.kind(), 3);
    EXPECT_EQ(spot("pe_s4").mark.colour(), 0xFF41A0u);
    // Only the rings of that kind go.
    EXPECT_FALSE(spot("pe_s1").mark.isShown());
    EXPECT_TRUE(spot("pe_s3").mark.isShown());
    // A second hover on the same row asks for no new status.
    window.onHover(r.x, r.y);
    EXPECT_EQ(window.statusShown.size(), 1u);

    const Point h = head(3);
    window.onHover(h.x, h.y);
    EXPECT_EQ(window.hovered, 3);
    EXPECT_EQ(window.helps.back(), "左クリックで降順、右クリックで昇順でソートします。");
    const int32_t closes = window.statusCloses;
    // Back on the row, leaving clears the hovered head and closes the status once.
    window.onHover(r.x, r.y);
    EXPECT_EQ(window.onLeave(), 0);
    EXPECT_EQ(window.hovered, kNoneValue);
    EXPECT_EQ(window.statusCloses, closes + 1);
}

// left selects the left button; offered is whether the replay dialog should be queued.
struct ReplayCase {
    const char* note;
    const char* npmPlay;
    bool watching;
    const char* person;
    bool left;
    bool offered;
};

TEST_F(PersonsInfoWndTest, WatchingPlayOffersTheReplayOfALeaderOrRoamerWhenAllowed) {
    const std::vector<ReplayCase> cases = {
        {"a master", "on", true, "pe_m1", true, true},
        {"a roamer", "on", true, "pe_r", true, true},
        {"a talent leading its troop", "on", true, "pe_t1", true, true},
        {"a retainer", "on", true, "pe_t3", true, false},
        {"its unit refuses", "on", true, "pe_t2", true, false},
        {"the right button", "on", true, "pe_m1", false, false},
        {"a power played", "on", false, "pe_m1", true, false},
        {"npm_play off", "off", true, "pe_m1", true, false},
    };
    // Each case starts from a fresh world so a previous case's player power or offer cannot leak
    // into it.
    for (const ReplayCase& c : cases) {
        SCOPED_TRACE(c.note);
        newWorld(c.npmPlay);
        // Setting a player power means a power is being played, not watched.
        if (!c.watching)
            data().setPlayerPower(*data().findPower("pe2"));
        openList();
        const Point r = onRow(rowIndex(c.person));
        const int32_t result = window.onPress(c.left, r.x, r.y);
        EXPECT_EQ(result, c.offered ? kMousePaged : kMouseIgnored);
        // An offer only records replayPersonId and queues the dialog; nothing is adopted until the
        // answer.
        EXPECT_EQ(window.replayPersonId, c.offered ? c.person : "");
        ASSERT_EQ(dialogWnd.queue.size(), c.offered ? 1u : 0u);
        if (c.offered) {
            EXPECT_EQ(dialogWnd.queue.back().tag, "npm_replay");
            EXPECT_EQ(dialogWnd.queue.back().buttons, 2);
            EXPECT_EQ(dialogWnd.queue.back().text, person(c.person).getName() + "で再プレイしますか？");
        }
        // Nothing changes before the answer.
        EXPECT_EQ(data().playerPerson, nullptr);
        EXPECT_FALSE(person(c.person).isPlayerPerson);
        EXPECT_FALSE(data().findPower("pe1")->playerControlled);
    }
}

TEST_F(PersonsInfoWndTest, TheReplayAdoptsThePersonAndAMastersPower) {
    window.replayPersonId = "pe_m1";
    // Adopting a master makes it the player person and its power player-controlled, then clears
    // the pending id.
    ASSERT_TRUE(window.adoptReplayPerson(data()));
    EXPECT_EQ(data().playerPerson, &person("pe_m1"));
    EXPECT_EQ(data().playerPower, data().findPower("pe1"));
    EXPECT_TRUE(data().findPower("pe1")->playerControlled);
    EXPECT_TRUE(window.replayPersonId.empty());

    newWorld("on");
    window.replayPersonId = "pe_r";
    ASSERT_TRUE(window.adoptReplayPerson(data()));
    EXPECT_EQ(data().playerPerson, &person("pe_r"));
    // A roamer is adopted without any power.
    EXPECT_EQ(data().playerPower, nullptr);

    // Gone before the answer: nothing changes.
    newWorld("on");
    window.replayPersonId = "pe_t1";
    // The person leaves its spot's members and is deleted before the answer; adoption then fails,
    // and fails again on a second call.
    data().findSpot("pe_s1")->members.erase("pe_t1");
    data().deletePerson(&person("pe_t1"));
    EXPECT_FALSE(window.adoptReplayPerson(data()));
    EXPECT_EQ(data().playerPerson, nullptr);
    EXPECT_FALSE(window.adoptReplayPerson(data()));
}

TEST_F(PersonsInfoWndTest, PersonsDestroyedWhileListedAreFoundNoMore) {
    openList();
    const int32_t t3 = rowIndex("pe_t3");
    const int32_t m1 = rowIndex("pe_m1");
    // The master leads pe_t3's troop: both go.
    data().findSpot("pe_s1")->members.erase("pe_m1");
    data().deletePerson(&person("pe_m1"));
    EXPECT_EQ(window.rowPerson(m1), nullptr);
    EXPECT_EQ(window.rowPerson(t3), &person("pe_t3"));
    EXPECT_EQ(window.shownRow(t3).leader, nullptr);
    const Point r = onRow(m1);
    // Hovering the gap still returns 1 but hovers nothing, and pressing it is ignored.
    EXPECT_EQ(window.onHover(r.x, r.y), 1);
    EXPECT_EQ(window.hovered, kNoneValue);
    EXPECT_EQ(window.onPress(true, r.x, r.y), kMouseIgnored);
    // Sorted and drawn again with the gap, last in a descending sort.
    for (int32_t column = 0; column < PersonsInfoWnd::kColumns; ++column)
        window.buildList(false, column, true, true);
    const int32_t last = static_cast<int32_t>(window.order.size()) - 1;
    EXPECT_EQ(window.shownRow(last).id, "pe_m1");
    EXPECT_EQ(window.shownRow(last).person, nullptr);
}

} // namespace
