// The turn order of a new game: a shuffle of every power, and with "power_order" set to "test" the
// player's power exchanged with whoever drew the first place.
#include "gamedata/GameDataTestUtil.h"

#include "gamedata/PowerData.h"
#include "platform/Sys.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

std::vector<std::string> powerOrderAfterBegin(const char* order, uint32_t seed) {
    const std::string script = std::string("context\n{\n\tpower_order = ") + order +
                               "\n}\npower p1\n{\n}\npower p2\n{\n}\npower p3\n{\n}\npower p4\n{\n}\n"
                               "power p5\n{\n}\n";
    auto w = gdtest::load(script);
    gdtest::buildRecords(*w->data, {}, {"p1", "p2", "p3", "p4", "p5"});
    w->data->playerPower = w->data->findPower("p3");
    w->ctrl.gameData = w->data.get();
    plat::srand15(seed);
    w->ctrl.beginGame();
    return w->ctrl.powerOrder;
}

TEST(PowerOrder, TestModeSwapsThePlayersPowerWithTheFirst) {
    bool playerMoved = false;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        const std::vector<std::string> normal = powerOrderAfterBegin("normal", seed);
        std::vector<std::string> sorted = normal;
        std::sort(sorted.begin(), sorted.end());
        ASSERT_EQ(sorted, (std::vector<std::string>{"p1", "p2", "p3", "p4", "p5"}));

        const std::vector<std::string> test = powerOrderAfterBegin("test", seed);
        const auto at = std::find(normal.begin(), normal.end(), "p3") - normal.begin();
        std::vector<std::string> expected = normal;
        std::swap(expected[0], expected[at]);
        EXPECT_EQ(test, expected) << "seed " << seed;
        playerMoved = playerMoved || at > 1;
    }
    // At least one seed puts the player's power past the second place, where an exchange and a
    // move to the front differ.
    EXPECT_TRUE(playerMoved);
}

} // namespace
