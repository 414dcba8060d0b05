// Number-and-text variables and the power-pair variables.
#include "gamedata/GameDataTestUtil.h"

#include "scriptlang/ScriptTokenizer.h"

#include <gtest/gtest.h>

namespace {

using gdtest::load;

PowerData power(const std::string& id) {
    PowerData p;
    p.id = id;
    return p;
}

TEST(Variables, EntriesKeepTheirOrder) {
    const auto w = load("");
    GameData& g = *w->data;
    // Without replacing, each set appends, so three entries stand and getVariable reads the first.
    g.setVariableText("v", "x", false);
    g.setVariableText("v", "y", false);
    g.setVariableText("v", "x", false);
    EXPECT_EQ(g.getVariable("v").text, "x");
    EXPECT_EQ(g.getVariableEntries("v").size(), 3u);
    EXPECT_EQ(g.findVariableEntries("v", "x").size(), 2u);
    // Erasing by text drops every matching entry, here both x.
    g.eraseVariable("v", "x");
    ASSERT_EQ(g.getVariableEntries("v").size(), 1u);
    EXPECT_EQ(g.getVariable("v").text, "y");
    g.setVariableInt("v", 4, true);
    ASSERT_EQ(g.getVariableEntries("v").size(), 1u);
    EXPECT_EQ(g.getVariable("v").value, 4);
    EXPECT_EQ(g.getVariable("v").text, "");
    g.eraseVariable("v");
    EXPECT_FALSE(g.variableExists("v"));
    // A missing name is created as a zeroed entry, and the reference given back writes into the
    // stored one.
    ScriptVar& created = g.getVariable("v");
    EXPECT_EQ(created.text, "");
    EXPECT_EQ(created.value, 0);
    EXPECT_TRUE(g.variableExists("v"));
    created.value = 9;
    EXPECT_EQ(g.getVariable("v").value, 9);
}

TEST(Variables, PairNames) {
    struct Case {
        const char* prefix;
        std::string a, b, name;
    };
    // The two ids are put in order and joined after the prefix: a comes before ab, and \x81\x40
    // after z, so bytes compare unsigned; the same id twice is repeated.
    const Case cases[] = {
        {"@frd_", "b", "a", "@frd_ab"},   {"@frd_", "a", "b", "@frd_ab"},
        {"@frd_", "ab", "c", "@frd_abc"}, {"@frd_", "bc", "a", "@frd_abc"},
        {"@frd_", "ab", "a", "@frd_aab"}, {"@war_", "\x81\x40", "z", "@war_z\x81\x40"},
        {"@leg_", "q", "q", "@leg_qq"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GameData::pairName(c.prefix, c.a, c.b), c.name);
}

TEST(Variables, FriendshipLeagueAndTruce) {
    const auto w = load("");
    GameData& g = *w->data;
    const PowerData a = power("a"), b = power("b");
    // A null power reads kNoneValue; reading a pair creates its variable at 0, whichever order the
    // powers come in.
    EXPECT_EQ(g.getFriendship(&a, nullptr), kNoneValue);
    EXPECT_FALSE(g.hasFriendship(a, b));
    EXPECT_EQ(g.getFriendship(&b, &a), 0);
    EXPECT_TRUE(g.variableExists("@frd_ab"));
    // Each pair is set then read: 150 comes back as 100, -5 as 0, kNoneValue unchanged, and the
    // variable keeps one entry.
    const int32_t values[][2] = {{150, 100}, {-5, 0}, {40, 40}, {kNoneValue, kNoneValue}};
    for (const auto& v : values) {
        g.setFriendship(b, a, v[0]);
        EXPECT_EQ(g.getFriendship(&a, &b), v[1]);
        EXPECT_EQ(g.getVariableEntries("@frd_ab").size(), 1u);
    }

    EXPECT_EQ(g.getLeagueTurnsLeft(&a, nullptr), 0);
    EXPECT_EQ(g.getLeagueTurnsLeft(&a, &b), 0);
    EXPECT_TRUE(g.variableExists("@leg_ab"));
    g.setLeague(b, a, 7);
    // The 7 acts as an end turn: at turn 3, 4 turns are left, at turn 7 none; -1 reads as
    // INT32_MAX.
    w->ctrl.turn = 3;
    EXPECT_EQ(g.getLeagueTurnsLeft(&a, &b), 4);
    w->ctrl.turn = 7;
    EXPECT_EQ(g.getLeagueTurnsLeft(&a, &b), 0);
    g.setLeague(a, b, -1);
    EXPECT_EQ(g.getLeagueTurnsLeft(&b, &a), INT32_MAX);
    // These extremes would overflow a plain 32-bit difference; the results stay at 0 and
    // INT32_MAX.
    g.setLeague(a, b, INT32_MIN);
    w->ctrl.turn = INT32_MAX;
    EXPECT_EQ(g.getLeagueTurnsLeft(&b, &a), 0);
    w->ctrl.turn = INT32_MIN;
    g.setLeague(a, b, INT32_MAX);
    EXPECT_EQ(g.getLeagueTurnsLeft(&b, &a), INT32_MAX);

    w->ctrl.turn = 0;
    g.setTruce(b, a, 5);
    EXPECT_EQ(g.getTruceTurnsLeft(&b, &a), 5);
    // A truce is kept per direction: @trc_ba holds the 5, and reading a to b creates @trc_ab at 0.
    EXPECT_EQ(g.getTruceTurnsLeft(&a, &b), 0);
    EXPECT_TRUE(g.variableExists("@trc_ba"));
    EXPECT_TRUE(g.variableExists("@trc_ab"));

    g.setVariableInt("@war_ab", 2, true);
    EXPECT_EQ(g.getPairVariable(b, a, "war"), 2);
}

TEST(Variables, CommonFront) {
    const auto w = load("");
    GameData& g = *w->data;
    for (const char* id : {"a", "b", "c"}) {
        auto p = std::make_unique<PowerData>(power(id));
        g.powers.emplace(id, std::move(p));
    }
    PowerData& a = *g.findPower("a");
    PowerData& b = *g.findPower("b");
    PowerData& c = *g.findPower("c");
    // A second setting for the same pair leaves one entry, so @com_b holds a, c and the entry
    // gone, which matches no power.
    g.setCommonFront(a, b, 4);
    g.setCommonFront(a, b, 10);
    g.setCommonFront(c, b, 2);
    g.setVariableText("@com_b", "gone", false);
    g.getVariableEntries("@com_b").back()->value = 50;
    EXPECT_EQ(g.getVariableEntries("@com_b").size(), 3u);
    EXPECT_EQ(g.getCommonFrontPartners(&b), (std::set<PowerData*>{&a, &c}));
    // At turn 9 c's end turn 2 has passed and a's 10 has not; at 10 a's ends too.
    w->ctrl.turn = 9;
    EXPECT_EQ(g.getCommonFrontPartners(&b), (std::set<PowerData*>{&a}));
    w->ctrl.turn = 10;
    EXPECT_TRUE(g.getCommonFrontPartners(&b).empty());
    // Only b's variable was written, so a has no partners.
    EXPECT_TRUE(g.getCommonFrontPartners(&a).empty());
    EXPECT_TRUE(g.getCommonFrontPartners(nullptr).empty());
}

} // namespace
