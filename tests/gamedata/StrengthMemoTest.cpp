// The strength memo: under it each person's strength is what it is without, for persons of several
// units and classes read in any order, and another world reads its own values.
#include "gamedata/GameDataTestUtil.h"

#include "gamedata/StrengthMemo.h"
#include "gamedata/UnitData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

const char* const kStrengthWorld = R"(
context
{
	unit_summon_min = 1
}
class summoner
{
	element_max = 4
}
class valued
{
	value = 5
}
unit valued_hero
{
	class = valued
	value = 11
	element_max = 3
}
skill might
{
	value = 7
}
skill guard
{
	value = 2
}
)";

struct Kind {
    const char* unit;
    const char* cls;
    std::vector<std::string> skills;
};

TEST(StrengthMemo, StrengthsUnderTheMemoAreThoseWithoutItForEveryKindAndWorld) {
    const auto first = gdtest::load(kStrengthWorld);
    std::string other = kStrengthWorld;
    other.replace(other.find("value = 5"), 9, "value = 9");
    other.replace(other.find("value = 7"), 9, "value = 1");
    const auto second = gdtest::load(other);
    const std::vector<Kind> kinds = {
        {"", "", {}},
        {"", "summoner", {"might"}},
        {"summoner", "summoner", {}},
        {"", "valued", {"guard", "might"}},
        {"valued_hero", "valued", {"might"}},
        {"valued_hero", "summoner", {}},
    };
    auto strengths = [&](GameData& data) {
        std::vector<int32_t> out;
        // Each kind twice, at two levels, so the memo answers the second time.
        for (int32_t round = 0; round < 2; ++round) {
            for (const Kind& k : kinds) {
                UnitData p;
                p.gameData = &data;
                p.hp = 100;
                p.attack = 40;
                p.level = 3 + round;
                p.unitName = k.unit;
                p.className = k.cls;
                p.skills = k.skills;
                out.push_back(p.computeStrength());
            }
        }
        return out;
    };
    const std::vector<int32_t> plainFirst = strengths(*first->data);
    const std::vector<int32_t> plainSecond = strengths(*second->data);
    ASSERT_NE(plainFirst, plainSecond);
    {
        const StrengthMemo memo;
        EXPECT_EQ(strengths(*first->data), plainFirst);
        // Bound to the first world: the second reads its own values.
        EXPECT_EQ(strengths(*second->data), plainSecond);
        const StrengthMemo inner;
        EXPECT_EQ(strengths(*first->data), plainFirst);
    }
    // Gone with the outermost: a new memo binds to the world that reads first.
    const StrengthMemo memo;
    EXPECT_EQ(strengths(*second->data), plainSecond);
    EXPECT_EQ(strengths(*first->data), plainFirst);
}

} // namespace
