// Persons built from member lists: a spot's leaders bring their own members, and the whole is
// bounded per spot and per world.
#include "gamedata/GameDataTestUtil.h"

#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "scriptlang/GameException.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using gdtest::load;

// A spot whose leaders each bring their members; the counts come from the case.
std::string memberPersonsWorld(int32_t leaders, int32_t members) {
    return "class grunt\n{\n\trace = human\n}\nunit captain\n{\n\tclass = grunt\n\tmember = grunt*" +
           std::to_string(members) + "\n}\nspot hill\n{\n\tmember = captain*" + std::to_string(leaders) +
           "\n}\n";
}

// What building the spot says; empty when it is built.
std::string memberPersonsError(GameData& data, const std::string& spot) {
    try {
        data.getOrLoadSpot(spot);
    } catch (const GameException& e) {
        return e.what();
    }
    return {};
}

TEST(MemberPersons, ASpotBuildsAtMostAThousand) {
    const struct {
        int32_t leaders, members;
        size_t persons; // kept: the person whose build passed the bound is dropped with it
        const char* error;
    } cases[] = {
        {3, 2, 9, ""},
        {100, 9, 1000, ""},
        // The 1001st person is the member of the fourth captain: the spot's list, where the
        // captains come from, is named rather than the captain's own.
        {300, 300, 999,
         "拠点のメンバーから作られる人物が多すぎます（1拠点1000人まで）\nファイル名：test.dat\n行：12"},
        {1001, 0, 1000,
         "拠点のメンバーから作られる人物が多すぎます（1拠点1000人まで）\nファイル名：test.dat\n行：12"},
    };
    for (const auto& c : cases) {
        const auto w = load(memberPersonsWorld(c.leaders, c.members));
        GameData& data = *w->data;
        EXPECT_EQ(memberPersonsError(data, "hill"), c.error) << c.leaders << "x" << c.members;
        EXPECT_EQ(data.persons.size(), c.persons) << c.leaders << "x" << c.members;
        if (*c.error == '\0')
            EXPECT_EQ(data.findSpot("hill")->members.size(), c.persons);
        else
            EXPECT_EQ(data.findSpot("hill"), nullptr);
    }
}

TEST(MemberPersons, AWorldBuildsAtMostTwoHundredThousand) {
    // 201 spots of a thousand persons each: each spot is within its bound, the world is not.
    std::string text = "class grunt\n{\n}\nunit captain\n{\n\tclass = grunt\n\tmember = grunt*9\n}\n";
    for (int i = 0; i < 201; ++i)
        text += "spot s" + std::to_string(i) + "\n{\n\tmember = captain*100\n}\n";
    const auto w = load(text);
    GameData& data = *w->data;
    std::string error;
    int built = 0;
    for (; built < 201 && error.empty(); ++built)
        error = memberPersonsError(data, "s" + std::to_string(built));
    EXPECT_EQ(built, 201);
    // The last spot's first captain passes the bound: its spot's list is named.
    EXPECT_EQ(error, "メンバーから作られる人物が多すぎます（200000人まで）\nファイル名：test.dat\n行：811");
    EXPECT_EQ(data.persons.size(), 200000u);

    // A new world counts afresh.
    data.startScenario("");
    EXPECT_EQ(memberPersonsError(data, "s0"), "");
}

} // namespace
