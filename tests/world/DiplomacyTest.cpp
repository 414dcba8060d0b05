// Diplomacy: what the asked computer power accepts under its drawn threshold, what a refusal costs
// the friendship, how a computer power's step spends its budget over its partners and asks the
// player last, and what the player's answers move.
#include "WarMapHarness.h"
#include "flow/DialogWnd.h"
#include "gamedata/GameData.h"
#include "platform/Sys.h"
#include "scriptlang/NoneValue.h"
#include "world/GameCtrl.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

// Red r1, blue b1 and white w1 all touch green g1, which outweighs them all; red touches blue and
// white. Every power earns 100 a turn, so every act costs 10.
const char* const kDiploWorld = R"(
unit dp_guard
{
	value = 10
}
power dp_red
{
	name = Red
	member = r1
}
power dp_blue
{
	name = Blue
	member = b1
}
power dp_white
{
	name = White
	member = w1
}
power dp_green
{
	name = Green
	member = g1
}
spot r1
{
	value = 100
}
spot b1
{
	value = 100
}
spot w1
{
	value = 100
}
spot g1
{
	value = 100000
}
)";

// Red's phase of turn 5, friendship 50 between every pair, no money moved yet.
warharness::WarMap makeDiploMap() {
    // Four spots at the corners of a square, one per power, in this order of powers.
    warharness::WarMap map(kDiploWorld, {{"r1", 0, 0}, {"b1", 100, 0}, {"w1", 0, 100}, {"g1", 100, 100}},
                           {"dp_red", "dp_blue", "dp_white", "dp_green"});
    // Red borders blue, white and green; blue and white each border green; blue and white do not
    // border each other.
    map.link("r1", "b1");
    map.link("r1", "w1");
    map.link("r1", "g1");
    map.link("b1", "g1");
    map.link("w1", "g1");
    GameData& data = map.data();
    data.gainPer = 100;
    for (const char* name : {"r1", "b1", "w1", "g1"})
        map.spot(name).gain = 100;
    // Comparing the ids sets each unordered pair's friendship once, e.g. red–blue but not blue–red
    // again.
    const char* ids[] = {"dp_red", "dp_blue", "dp_white", "dp_green"};
    for (const char* a : ids) {
        map.power(a).money = 1000;
        map.power(a).attitude = 2;
        for (const char* b : ids)
            if (std::string(a) < b)
                data.setFriendship(map.power(a), map.power(b), 50);
    }
    // Turn 5 is the "this turn" the tests compare against: alliance ends of 11 and meeting turns
    // of 5 both come from it.
    map.phaseOf("dp_red", 5);
    // Setting up may queue notices; clearing here leaves only what the call under test shows.
    dialogWnd.queue.clear();
    return map;
}

// A setting keeps its first answer, so asking first with a default sets it for the world.
void primeDiploSetting(GameData& data, const char* key, int32_t value) {
    data.getContextInt(key, value);
}

// With blue player-controlled and set as the player's power, a step that picks blue asks a
// question instead of deciding.
void playBlue(warharness::WarMap& map) {
    PowerData& blue = map.power("dp_blue");
    blue.playerControlled = true;
    map.data().playerPower = &blue;
}

std::vector<std::string> diploNotices() {
    std::vector<std::string> texts;
    for (const DialogEntry& entry : dialogWnd.queue)
        texts.push_back(entry.text);
    return texts;
}

// The notices of a test go with it.
class Diplomacy : public ::testing::Test {
  protected:
    // dialogWnd is shared by every test, so notices left in it would be counted by the next test.
    void TearDown() override { dialogWnd.queue.clear(); }
};

// The first draw after seeding, so that a case can say what the threshold is.
int32_t firstDiploDraw(uint32_t seed) {
    // Seeds, draws and seeds again, so the code under test sees the same first draw r that the
    // case used to work out the threshold.
    plat::srand15(seed);
    const int32_t r = plat::rand15();
    plat::srand15(seed);
    return r;
}

// At F 50: 500 + 1000 + 500 = 2000; with scale 2000 the threshold lies in [500, 2000) and 2000
// beats it, while with scale 10000 it lies in [2500, 10000) and 2000 never does. At F 0 the value
// is 1500, under every threshold of scale 10000, so only a peace running to this turn makes blue
// accept.
TEST_F(Diplomacy, AFriendshipOfferAgainstTheDrawnThreshold) {
    // v = 100 / 100 x 500 + affinity 100 x 10 + F x 10 (doubled while allied) against a threshold
    // drawn in [scale / 4, scale).
    const struct {
        const char* note;
        int32_t friendship;
        int32_t scale;
        int32_t peaceUntil; // blue's peace with red runs until this turn; kNoneValue for none
        bool allied;
        bool accepted;
        int32_t after;
    } cases[] = {
        {"below the best friendship, above every threshold", 50, 2000, kNoneValue, false, true, 60},
        {"below every threshold", 50, 10000, kNoneValue, false, false, 40},
        {"an alliance doubles the value", 50, 7000, kNoneValue, true, true, 60},
        {"refused at 5 leaves 1", 5, 10000, kNoneValue, false, false, 1},
        {"refused at 0 stays 0", 0, 2000, kNoneValue, false, false, 0},
        {"a peace to this turn forces yes", 0, 10000, 5, false, true, 10},
        {"a peace that ended forces nothing", 0, 10000, 4, false, false, 0},
        {"the ceiling is 100", 95, 2000, kNoneValue, false, true, 100},
    };
    for (const auto& c : cases) {
        auto map = makeDiploMap();
        GameData& data = map.data();
        PowerData& red = map.power("dp_red");
        PowerData& blue = map.power("dp_blue");
        primeDiploSetting(data, "diplo_success_frd", c.scale);
        data.setFriendship(red, blue, c.friendship);
        if (c.peaceUntil != kNoneValue)
            blue.peaceUntil["dp_red"] = c.peaceUntil;
        if (c.allied)
            data.setLeague(red, blue, 9);
        // A fixed seed makes the drawn threshold the same in every run; the allied case, 2500
        // against [1750, 7000), passes only because of this draw.
        plat::srand15(7);
        EXPECT_EQ(map.ctrl().proposeFriendship(blue, red), c.accepted) << c.note;
        EXPECT_EQ(data.getFriendship(&red, &blue), c.after) << c.note;
        // The act costs 10, and it moves from red to blue only when blue accepts.
        EXPECT_EQ(red.money, c.accepted ? 990 : 1000) << c.note;
        EXPECT_EQ(blue.money, c.accepted ? 1010 : 1000) << c.note;
        EXPECT_EQ(red.isAtPeaceWith("dp_blue"), c.accepted) << c.note;
        // Between computer powers only an acceptance is shown.
        const std::vector<std::string> notices = diploNotices();
        if (c.accepted) {
            ASSERT_EQ(notices.size(), 1u) << c.note;
            EXPECT_EQ(dialogWnd.queue.front().frames, 31);
        } else {
            EXPECT_TRUE(notices.empty()) << c.note;
        }
    }
}

// With scale 4000 the threshold is 2000 + r / 32768 x 2000. For example r = 0 gives 2000 < 2350
// (accepted), and r = 16384 gives 3000 (refused); a draw of 5734 or less is accepted.
TEST_F(Diplomacy, AnAllianceAgainstTheDrawnThreshold) {
    // v = 500 + 1000 + F x 10 = 2350 at F 85, against a threshold drawn in [scale / 2, scale).
    const uint32_t seeds[] = {1, 99, 4321, 65536, 777777, 123456789, 2024, 31337};
    int32_t accepted = 0;
    for (uint32_t seed : seeds) {
        auto map = makeDiploMap();
        GameData& data = map.data();
        PowerData& red = map.power("dp_red");
        PowerData& blue = map.power("dp_blue");
        primeDiploSetting(data, "diplo_success_leg", 4000);
        data.setFriendship(red, blue, 85);
        const int32_t r = firstDiploDraw(seed);
        const bool expected = 2000 + static_cast<int32_t>(r / 32768.0 * 2000) < 2350;
        EXPECT_EQ(map.ctrl().proposeAlliance(blue, red), expected) << "draw " << r;
        // The alliance is stored as a variable named after both ids, asked power first; 11 is the
        // end turn of a new alliance made on turn 5, and 0 means none.
        EXPECT_EQ(data.getVariable("@leg_dp_bluedp_red").value, expected ? 11 : 0) << "draw " << r;
        accepted += expected ? 1 : 0;
    }
    // The seeds reach both sides of the threshold.
    EXPECT_GT(accepted, 0);
    // At least one seed must fall on each side, or the check would not test the threshold at all.
    EXPECT_LT(accepted, 8);
}

TEST_F(Diplomacy, WhatAnAllianceNeeds) {
    const struct {
        const char* note;
        int32_t friendship;
        int32_t league; // the stored end turn; 0 for none
        int32_t blueAttitude;
        bool greenHidden;
        bool accepted;
        int32_t leagueAfter;
    } cases[] = {
        {"a best friend", 85, 0, 2, false, true, 11},
        {"below the best friendship", 79, 0, 2, false, false, 0},
        {"a permanent ally is kept permanent", 85, -1, 2, false, true, -1},
        {"a running alliance is renewed", 85, 6, 2, false, true, 11},
        // Blue allied for good with white and green has red as its one rival.
        {"a timid power refuses its sole rival", 85, 0, 3, false, false, 0},
        {"the enemy of the asked power is refused", 85, 0, 1, true, false, 0},
    };
    for (const auto& c : cases) {
        auto map = makeDiploMap();
        GameData& data = map.data();
        PowerData& red = map.power("dp_red");
        PowerData& blue = map.power("dp_blue");
        data.setFriendship(red, blue, c.friendship);
        if (c.league != 0)
            data.setLeague(red, blue, c.league);
        blue.attitude = c.blueAttitude;
        // The timid case and the hidden-green case both start with blue allied for good with white
        // and green.
        if (c.blueAttitude == 3 || c.greenHidden) {
            data.setLeague(blue, map.power("dp_white"), -1);
            data.setLeague(blue, map.power("dp_green"), -1);
        }
        if (c.greenHidden)
            map.world->event.findSpotObject("g1")->shown = false;
        plat::srand15(3);
        EXPECT_EQ(map.ctrl().proposeAlliance(blue, red), c.accepted) << c.note;
        EXPECT_EQ(data.getVariable("@leg_dp_bluedp_red").value, c.leagueAfter) << c.note;
        // Blue receives the 10 only when it accepts.
        EXPECT_EQ(blue.money, c.accepted ? 1010 : 1000) << c.note;
        if (c.accepted) {
            ASSERT_EQ(dialogWnd.queue.size(), 1u) << c.note;
            EXPECT_EQ(dialogWnd.queue.front().frames, 61) << c.note;
        }
    }
}

// Blue is asked to join red against green. The front ends with red and blue's alliance: at 8 for
// an alliance ending on turn 8, at 11 (turn 5 plus the alliance length) for a permanent one.
TEST_F(Diplomacy, ACommonFrontBetweenAllies) {
    const struct {
        const char* note;
        int32_t league; // end turn of red and blue's alliance; 0 for none
        int32_t blueGreenFriendship;
        bool accepted;
        int32_t end;
    } cases[] = {
        {"allied for three more turns", 8, 50, true, 8},
        {"allied for good: the alliance length", -1, 50, true, 11},
        {"not allied", 0, 50, false, 0},
        {"blue is green's best friend", 8, 80, false, 0},
    };
    for (const auto& c : cases) {
        auto map = makeDiploMap();
        GameData& data = map.data();
        PowerData& red = map.power("dp_red");
        PowerData& blue = map.power("dp_blue");
        PowerData& green = map.power("dp_green");
        if (c.league != 0)
            data.setLeague(red, blue, c.league);
        data.setFriendship(blue, green, c.blueGreenFriendship);
        plat::srand15(3);
        EXPECT_EQ(map.ctrl().proposeCommonFront(blue, green, red), c.accepted) << c.note;
        // An accepted front is recorded on both sides: red and blue each list green as a partner.
        EXPECT_EQ(data.getCommonFrontPartners(&red).count(&green), c.accepted ? 1u : 0u) << c.note;
        EXPECT_EQ(data.getCommonFrontPartners(&blue).count(&green), c.accepted ? 1u : 0u) << c.note;
        EXPECT_EQ(red.money, c.accepted ? 990 : 1000) << c.note;
        if (c.accepted) {
            // Red's front entry holds the front's end turn as its value.
            const std::vector<ScriptVar*>& entries = data.getVariableEntries("@com_dp_red");
            ASSERT_EQ(entries.size(), 1u) << c.note;
            EXPECT_EQ(entries.front()->value, c.end) << c.note;
            ASSERT_EQ(dialogWnd.queue.size(), 1u) << c.note;
            EXPECT_EQ(dialogWnd.queue.front().frames, 81) << c.note;
        }
    }
}

// The attitude is drawn when the interval is positive and the turn is a multiple of it: turns 0,
// 12 and 24 with interval 12, every turn with interval 1, never with 0 or a negative interval.
TEST_F(Diplomacy, TheAttitudeIsDrawnEveryIntervalTurns) {
    const struct {
        int32_t interval;
        int32_t turn;
        bool drawn;
    } cases[] = {
        {12, 0, true}, {12, 12, true}, {12, 24, true}, {12, 5, false},
        {1, 7, true},  {0, 0, false},  {-3, 6, false},
    };
    for (const auto& c : cases) {
        auto map = makeDiploMap();
        primeDiploSetting(map.data(), "diplo_mode_itv", c.interval);
        map.phaseOf("dp_red", c.turn);
        PowerData& red = map.power("dp_red");
        // Without a master the drawn attitude of yabo 50 is always 2.
        red.attitude = 0;
        red.money = 0;
        // With no player's power set, the step never asks anyone and so returns false.
        EXPECT_FALSE(map.ctrl().runDiplomacy());
        EXPECT_EQ(red.attitude, c.drawn ? 2 : 0) << c.interval << " at turn " << c.turn;
        EXPECT_EQ(map.ctrl().aiStage, -1);
    }
}

// When red's master is the player's person, red records no meeting and queues no notice. When the
// same master is not the player's, red does both.
TEST_F(Diplomacy, APowerRuledByThePlayersPersonProposesNothing) {
    for (bool played : {false, true}) {
        auto map = makeDiploMap();
        GameData& data = map.data();
        PowerData& red = map.power("dp_red");
        UnitData* lord = data.createPerson("dp_guard", false, false);
        lord->isMaster = true;
        lord->isPlayerPerson = played;
        red.master = lord->id;
        map.spot("r1").members.insert(lord->id);
        plat::srand15(2);
        EXPECT_FALSE(map.ctrl().runDiplomacy());
        EXPECT_EQ(red.diplomacyTurns.empty(), played) << played;
        EXPECT_EQ(dialogWnd.queue.empty(), played) << played;
    }
}

// Four seeds per case check that the outcome does not depend on the budget draw. When blue was
// already met this turn it is passed over at no cost, which leaves the one act for white.
TEST_F(Diplomacy, TheStepSpendsItsBudgetOverThePartners) {
    // With 64 money red's budget is 10..19: one act of 10, none when halved. Blue comes before white.
    const struct {
        const char* note;
        int32_t blueMetAt; // kNoneValue: never met
        bool loneHeroInRed;
        bool blueMet;
        bool whiteMet;
    } cases[] = {
        {"the best partner first", kNoneValue, false, true, false},
        {"met this turn: passed without cost", 5, false, true, true},
        {"met last turn: dealt with again", 4, false, true, false},
        {"the player's lone person halves the budget", kNoneValue, true, false, false},
    };
    for (const auto& c : cases) {
        for (uint32_t seed = 1; seed <= 4; ++seed) {
            auto map = makeDiploMap();
            GameData& data = map.data();
            PowerData& red = map.power("dp_red");
            red.money = 64;
            if (c.blueMetAt != kNoneValue)
                red.diplomacyTurns["dp_blue"] = c.blueMetAt;
            if (c.loneHeroInRed) {
                UnitData* hero = data.createPerson("dp_guard", false, false);
                hero->isPlayerPerson = true;
                data.playerPerson = hero;
                map.spot("r1").members.insert(hero->id);
            }
            plat::srand15(seed);
            map.ctrl().runDiplomacy();
            // A partner counts as met when red's record for it holds turn 5, red's current turn.
            auto metThisTurn = [&](const char* id) {
                const auto it = red.diplomacyTurns.find(id);
                return it != red.diplomacyTurns.end() && it->second == 5;
            };
            EXPECT_EQ(metThisTurn("dp_blue"), c.blueMet) << c.note << " seed " << seed;
            EXPECT_EQ(metThisTurn("dp_white"), c.whiteMet) << c.note << " seed " << seed;
            // Green is never recorded, whatever the case.
            EXPECT_FALSE(red.diplomacyTurns.count("dp_green")) << c.note;
        }
    }
}

// From red and blue's standing: under 80 a friendship offer, at 85 an alliance whether one is
// running or not, and at 96 with an alliance a common front against green.
TEST_F(Diplomacy, TheStepChoosesTheActByFriendshipAndAlliance) {
    // Red and white are too poor to matter; red offers blue what their standing calls for.
    const struct {
        const char* note;
        int32_t friendship;
        int32_t league; // 0 for none
        const char* notice;
    } cases[] = {
        {"friendship below the best", 79, 0, "RedとBlue\nが友好を深めているようです"},
        {"an alliance with one turn left", 85, 6, "RedとBlue\nが同盟したようです"},
        {"no alliance yet", 85, 0, "RedとBlue\nが同盟したようです"},
        {"above the ceiling: a common front", 96, 9, "RedとBlueが\n共同してGreenに当たるようです"},
    };
    for (const auto& c : cases) {
        auto map = makeDiploMap();
        GameData& data = map.data();
        PowerData& red = map.power("dp_red");
        PowerData& blue = map.power("dp_blue");
        data.setFriendship(red, blue, c.friendship);
        // Red's friendship with white is set to 0, so blue is the partner red offers to in every
        // case.
        data.setFriendship(red, map.power("dp_white"), 0);
        if (c.league != 0)
            data.setLeague(red, blue, c.league);
        plat::srand15(11);
        EXPECT_FALSE(map.ctrl().runDiplomacy()) << c.note;
        const std::vector<std::string> notices = diploNotices();
        ASSERT_EQ(notices.size(), 1u) << c.note;
        EXPECT_EQ(notices.front(), c.notice) << c.note;
    }
}

// Each case checks a queue of at least two notices: white's untagged answer comes first and blue's
// question comes last, with two buttons and its tag. Blue's money stays at 1000 because nothing is
// paid until the player answers.
TEST_F(Diplomacy, ThePlayerIsAskedOnceAfterTheComputerPartners) {
    const struct {
        const char* note;
        int32_t friendship;
        int32_t league;
        const char* tag;
        const char* question;
    } cases[] = {
        {"friendship", 50, 0, "diplo_friendly_test",
         "Redから金10を持った使者が参りました\n友好を深めますか？"},
        {"alliance", 85, 0, "diplo_league_test", "Redが金10で同盟を求めてきました\n承諾しますか？"},
        {"common front", 96, 9, "diplo_common_test",
         "Redが金10で\nGreenに共同で当たる事を求めてきました\n承諾しますか？"},
    };
    for (const auto& c : cases) {
        auto map = makeDiploMap();
        playBlue(map);
        GameData& data = map.data();
        PowerData& red = map.power("dp_red");
        PowerData& blue = map.power("dp_blue");
        data.setFriendship(red, blue, c.friendship);
        if (c.league != 0)
            data.setLeague(red, blue, c.league);
        // Cleared first, so only a common front question can leave green as the target.
        map.ctrl().commonFrontTarget.clear();
        plat::srand15(5);
        EXPECT_TRUE(map.ctrl().runDiplomacy()) << c.note;
        ASSERT_GE(dialogWnd.queue.size(), 2u) << c.note;
        // White's answer comes first; the question waits at the end, with the money untouched.
        const DialogEntry& question = dialogWnd.queue.back();
        EXPECT_EQ(question.tag, c.tag) << c.note;
        EXPECT_EQ(question.text, c.question) << c.note;
        EXPECT_EQ(question.buttons, 2) << c.note;
        EXPECT_EQ(question.frames, 50) << c.note;
        for (size_t i = 0; i + 1 < dialogWnd.queue.size(); ++i)
            EXPECT_TRUE(dialogWnd.queue[i].tag.empty()) << c.note;
        EXPECT_EQ(blue.money, 1000) << c.note;
        EXPECT_EQ(map.ctrl().commonFrontTarget, std::string(c.tag) == "diplo_common_test" ? "dp_green" : "")
            << c.note;
    }
}

// Blue already shares a common front with green, so blue is picked and recorded as met on turn 5,
// but no question is queued and no money moves; the step still returns true.
TEST_F(Diplomacy, TheStepAnswersTrueWhenThePlayerIsChosenWithoutAQuestion) {
    auto map = makeDiploMap();
    playBlue(map);
    GameData& data = map.data();
    PowerData& red = map.power("dp_red");
    PowerData& blue = map.power("dp_blue");
    // A common front is due, but blue already fights green: blue is chosen and never asked.
    data.setFriendship(red, blue, 96);
    data.setLeague(red, blue, 9);
    data.setCommonFront(map.power("dp_green"), blue, 99);
    plat::srand15(5);
    EXPECT_TRUE(map.ctrl().runDiplomacy());
    for (const DialogEntry& entry : dialogWnd.queue)
        EXPECT_TRUE(entry.tag.empty()) << entry.text;
    EXPECT_EQ(red.diplomacyTurns["dp_blue"], 5);
    EXPECT_EQ(blue.money, 1000);
}

// The money moves only on yes, and the sum stays 2000. Friendship goes 50 to 60 on yes; on no it
// goes 50 to 40, 5 to 1 and stays at 0. A common front accepted on turn 5 ends with the alliance:
// 8 is 3 turns, a permanent alliance gives 11 and 6 turns, and no alliance gives 5 and 0 turns but
// still costs 10.
TEST_F(Diplomacy, ThePlayersAnswers) {
    const struct {
        const char* note;
        int act; // 0 friendship, 1 alliance, 2 common front
        bool yes;
        int32_t league; // end turn of red and blue; 0 for none
        int32_t friendshipBefore;
        int32_t redMoney;
        int32_t friendshipAfter;
        int32_t leagueAfter;
        int32_t commonEnd; // kNoneValue: no common front
        std::vector<std::string> notices;
    } cases[] = {
        {"friendship yes", 0, true, 0, 50, 990, 60, 0, kNoneValue, {"Redとの友好を深めました"}},
        {"friendship no", 0, false, 0, 50, 1000, 40, 0, kNoneValue, {"Redとの親睦を拒否しました"}},
        {"friendship no at 5", 0, false, 0, 5, 1000, 1, 0, kNoneValue, {"Redとの親睦を拒否しました"}},
        {"friendship no at 0", 0, false, 0, 0, 1000, 0, 0, kNoneValue, {"Redとの親睦を拒否しました"}},
        {"alliance yes", 1, true, 0, 85, 990, 85, 11, kNoneValue, {"Redと同盟しました"}},
        {"alliance yes keeps a permanent one",
         1,
         true,
         -1,
         85,
         990,
         85,
         -1,
         kNoneValue,
         {"Redと同盟しました"}},
        {"alliance no", 1, false, 0, 85, 1000, 85, 0, kNoneValue, {"Redとの同盟を拒否しました"}},
        {"common front yes",
         2,
         true,
         8,
         96,
         990,
         96,
         8,
         8,
         {"Redの共同戦線の申し出を受諾しました", "期間は3ターンです"}},
        {"common front yes with a permanent ally",
         2,
         true,
         -1,
         96,
         990,
         96,
         -1,
         11,
         {"Redの共同戦線の申し出を受諾しました", "期間は6ターンです"}},
        {"common front yes without turns still pays",
         2,
         true,
         0,
         96,
         990,
         96,
         0,
         5,
         {"Redの共同戦線の申し出を受諾しました", "期間は0ターンです"}},
        {"common front no",
         2,
         false,
         8,
         96,
         1000,
         96,
         8,
         kNoneValue,
         {"Redの共同戦線の申し出を拒否しました"}},
    };
    for (const auto& c : cases) {
        auto map = makeDiploMap();
        playBlue(map);
        GameData& data = map.data();
        GameCtrl& ctrl = map.ctrl();
        PowerData& red = map.power("dp_red");
        PowerData& blue = map.power("dp_blue");
        data.setFriendship(red, blue, c.friendshipBefore);
        if (c.league != 0)
            data.setLeague(red, blue, c.league);
        // The common front answer takes its target from here; it is set in every case, but only
        // act 2 uses it.
        ctrl.commonFrontTarget = "dp_green";
        if (c.act == 0)
            ctrl.answerFriendshipProposal(c.yes);
        else if (c.act == 1)
            ctrl.answerAllianceProposal(c.yes);
        else
            ctrl.answerCommonFrontProposal(c.yes);
        EXPECT_EQ(red.money, c.redMoney) << c.note;
        EXPECT_EQ(blue.money, 2000 - c.redMoney) << c.note;
        EXPECT_EQ(data.getFriendship(&red, &blue), c.friendshipAfter) << c.note;
        EXPECT_EQ(data.getVariable("@leg_dp_bluedp_red").value, c.leagueAfter) << c.note;
        // Only an accepted friendship makes a peace between red and blue.
        EXPECT_EQ(red.isAtPeaceWith("dp_blue"), c.act == 0 && c.yes) << c.note;
        // An accepted front writes one entry, green with the end turn, under both red's and blue's
        // names.
        for (const char* id : {"dp_red", "dp_blue"}) {
            const std::vector<ScriptVar*>& entries = data.getVariableEntries(std::string("@com_") + id);
            if (c.commonEnd == kNoneValue) {
                EXPECT_TRUE(entries.empty()) << c.note;
                continue;
            }
            ASSERT_EQ(entries.size(), 1u) << c.note;
            EXPECT_EQ(entries.front()->text, "dp_green") << c.note;
            EXPECT_EQ(entries.front()->value, c.commonEnd) << c.note;
        }
        EXPECT_EQ(diploNotices(), c.notices) << c.note;
        const DialogEntry& first = dialogWnd.queue.front();
        // The first notice's sound tells yes (decide2) from no (decide3).
        EXPECT_EQ(first.frames, 500) << c.note;
        EXPECT_EQ(first.sound, c.yes ? "decide2" : "decide3") << c.note;
    }
}

TEST_F(Diplomacy, AnAnswerWithoutItsPowersDoesNothing) {
    const struct {
        const char* note;
        bool proposerPhase;
        bool targetKnown;
    } cases[] = {
        {"no power's phase", false, true},
        {"the target is gone", true, false},
    };
    for (const auto& c : cases) {
        auto map = makeDiploMap();
        playBlue(map);
        GameCtrl& ctrl = map.ctrl();
        // Phase 1 stands in this test for a phase that belongs to no power, so there is no
        // proposer to pay.
        if (!c.proposerPhase)
            ctrl.phase = 1;
        // An id with no power record as the target: the common front answer must not move money or
        // queue a notice.
        ctrl.commonFrontTarget = c.targetKnown ? "dp_green" : "dp_gone";
        ctrl.answerCommonFrontProposal(true);
        // Only in the no-phase case are the friendship and alliance answers also tried, and both
        // must do nothing.
        if (!c.proposerPhase) {
            ctrl.answerFriendshipProposal(true);
            ctrl.answerAllianceProposal(false);
        }
        EXPECT_EQ(map.power("dp_red").money, 1000) << c.note;
        EXPECT_EQ(map.power("dp_blue").money, 1000) << c.note;
        EXPECT_TRUE(dialogWnd.queue.empty()) << c.note;
    }
}

} // namespace
