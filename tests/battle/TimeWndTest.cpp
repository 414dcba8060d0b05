// The battle's time window: its clock with and without a limit, the bonus lines built at the
// battle's start with a literal "$", the other side's living units on each power's line, the
// player's kills, and where it opens.
#include "battle/TimeWnd.h"

#include "battle/BattleHarness.h"
#include "battle/GrassMap.h"
#include "battle/PauseWnd.h"
#include "battle/Person.h"
#include "battle/Unit.h"
#include "flow/GameManager.h"
#include "engine/ui/FrameWndFixture.h"
#include "engine/ui/SharedFonts.h"
#include "flow/GameEvent.h"
#include "flow/GlobalWindows.h"
#include "flow/HelpWnd.h"
#include "flow/Player.h"
#include "gamedata/GameDataTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace {

const char* const kTimeWndPowers = R"(
power tw_red
{
	name = 赤国
	general = 大将
	guard = 親衛隊
	captain = 隊長
	soldier = 兵士
}
power tw_blue
{
	name = 青国
	general = 将軍
	guard = 近衛
	captain = 組頭
	soldier = 足軽
}
)";

class TimeWndSide : public Person {
  public:
    void prepareBattle() override {}
};

class TimeWndTest : public wndtest::WndFixture {
  protected:
    void SetUp() override {
        WndFixture::SetUp();
        createSharedFonts();
        world = gdtest::load(kTimeWndPowers);
        player.gameData = world->data.get();
        player.gameEvent = &world->event;
        timeWnd.setup();
        timeWnd.reset(&game, &player);
    }
    void TearDown() override {
        timeWnd.close(false);
        timeWnd.reset(nullptr, nullptr);
        timeWnd.timeLimit = timeWnd.clock = kNoneValue;
        // The sides would delete the test's own units.
        attacker.units.clear();
        defender.units.clear();
        deleteSharedFonts();
        WndFixture::TearDown();
    }

    // Pixels of the colour inside a content rectangle.
    static int32_t timeWndPixels(const Rect& r, uint32_t colour) {
        const plat::Bitmap& b = timeWnd.contentDC.bitmap;
        int32_t n = 0;
        for (int32_t y = r.top; y < r.bottom && y < b.height(); ++y)
            for (int32_t x = r.left; x < r.right && x < b.width(); ++x)
                n += (b.pixel(x, y) & 0xFFFFFF) == colour;
        return n;
    }

    // The clock line's pixels.
    static std::vector<uint32_t> timeWndClockRow() {
        const plat::Bitmap& b = timeWnd.contentDC.bitmap;
        std::vector<uint32_t> out;
        for (int32_t y = 4; y < 24; ++y)
            for (int32_t x = 4; x < 196; ++x)
                out.push_back(b.pixel(x, y));
        return out;
    }

    std::unique_ptr<gdtest::World> world;
    TimeWndSide attacker, defender;
};

struct TimeWndClockCase {
    int32_t limit;
    int32_t ticks;
    int32_t clock;
    int32_t timeLeft;
};

TEST_F(TimeWndTest, TheClockCountsDownToZeroOrUpWithoutALimit) {
    const std::vector<TimeWndClockCase> cases = {
        {kNoneValue, 3, 3, INT32_MAX}, // counts up, and the time never runs out
        {500, 3, 497, 497},
        {2, 5, 0, 0}, // stays at 0
        {0, 2, 0, 0}, // out of time at once
        {-4, 2, -4, -4},
    };
    for (const auto& c : cases) {
        timeWnd.startBattle(c.limit, &attacker, &defender);
        for (int32_t i = 0; i < c.ticks; ++i)
            timeWnd.tick();
        EXPECT_EQ(timeWnd.clock, c.clock) << c.limit;
        EXPECT_EQ(timeWnd.timeLeft(), c.timeLeft) << c.limit;
    }
}

struct TimeWndBonusCase {
    const char* name;
    const char* defendingPower;
    int32_t bonus;
    std::vector<std::string> lines;
};

TEST_F(TimeWndTest, BonusLinesNameTheDefendingPowersRanksWithALiteralDollar) {
    const std::vector<TimeWndBonusCase> cases = {
        {"the defending power's ranks", "tw_blue", 50, {"将軍  $50", "近衛  $50", "組頭  $50", "足軽  $50"}},
        {"no such power: the bonus alone", "tw_none", -7, {"  $-7", "  $-7", "  $-7", "  $-7"}},
    };
    GameData& data = *world->data;
    data.setVariableText("atk_power", "tw_red", true);
    for (const auto& c : cases) {
        data.setVariableText("def_power", c.defendingPower, true);
        for (const char* name : {"bonus_general", "bonus_guard", "bonus_cap", "bonus_sld"})
            data.setVariableInt(name, c.bonus, true);
        timeWnd.startBattle(10, &attacker, &defender);
        EXPECT_EQ(std::vector<std::string>(TimeWnd::bonusLines, TimeWnd::bonusLines + 4), c.lines) << c.name;
    }
}

TEST_F(TimeWndTest, EachPowersLineCountsTheOtherSidesLivingUnits) {
    Unit units[4];
    units[1].dead = 1;
    for (Unit& unit : units)
        attacker.units.push_back(&unit);
    defender.units.push_back(&units[0]);
    EXPECT_EQ(TimeWnd::livingUnits(&attacker), 3);
    EXPECT_EQ(TimeWnd::livingUnits(&defender), 1);
    EXPECT_EQ(TimeWnd::livingUnits(nullptr), 0);
}

TEST_F(TimeWndTest, StartingABattleOpensItAtTheTopLeftWithEveryLineInItsColour) {
    world->data->setVariableText("atk_power", "tw_red", true);
    world->data->setVariableText("def_power", "tw_blue", true);
    const int32_t kills[4] = {1, 2, 3, 4};
    std::copy(kills, kills + 4, world->event.killCounts);
    timeWnd.rect = Rect{300, 200, 300 + TimeWnd::kWidth, 200 + TimeWnd::kHeight};
    timeWnd.startBattle(500, &attacker, &defender);
    EXPECT_TRUE(inView(&timeWnd));
    EXPECT_EQ(timeWnd.rect.left, 0);
    EXPECT_EQ(timeWnd.rect.top, 0);
    EXPECT_EQ(rectWidth(timeWnd.rect), rectWidth(timeWnd.windowRect));
    EXPECT_EQ(rectHeight(timeWnd.rect), rectHeight(timeWnd.windowRect));
    const struct {
        Rect rect;
        uint32_t colour;
    } lines[] = {
        {{4, 4, 196, 24}, 0xFFFF00},  {{4, 28, 196, 48}, 0xC8C8FF},   {{4, 48, 196, 68}, 0xFFC8C8},
        {{4, 72, 196, 88}, 0xFFFFFF}, {{4, 120, 196, 136}, 0xFFFFFF},
    };
    for (const auto& line : lines)
        EXPECT_GT(timeWndPixels(line.rect, line.colour), 0) << line.rect.top;
    // Nothing of the yellow clock strays into the power lines.
    EXPECT_EQ(timeWndPixels(Rect{4, 28, 196, 68}, 0xFFFF00), 0);
    // A tick redraws the open window: the clock's digits change.
    const std::vector<uint32_t> before = timeWndClockRow();
    timeWnd.tick();
    EXPECT_NE(timeWndClockRow(), before);
    // A second start keeps the window where it is.
    timeWnd.rect = Rect{10, 10, 10 + TimeWnd::kWidth, 10 + TimeWnd::kHeight};
    timeWnd.startBattle(20, &attacker, &defender);
    EXPECT_EQ(timeWnd.rect.left, 10);
}

const char* const kTimeWndSceneScript = "context {\n}\n"
                                        "field grass {\n image = grass\n}\n"
                                        "power tws_red {\n name = 赤国\n soldier = 兵士\n}\n"
                                        "power tws_blue {\n name = 青国\n soldier = 足軽\n}\n";

// The battle's windows point into the harness's manager: they go back to no stage before it ends.
struct TimeWndSceneCleanup {
    ~TimeWndSceneCleanup() {
        for (FrameWnd* window : std::initializer_list<FrameWnd*>{&timeWnd, &pauseWnd, &helpWnd}) {
            window->close(false);
            window->attach(nullptr, nullptr);
        }
        timeWnd.timeLimit = timeWnd.clock = kNoneValue;
    }
};

// On the battle stage the clock stands in the top-left corner over the field, counting down once
// every 20 frames.
TEST(TimeWndScene, TheClockShowsInTheTopLeftCornerOfTheBattle) {
    battletest::BattleHarness harness;
    harness.write("stage/field.map", battletest::grassMapBytes(20));
    ASSERT_TRUE(harness.startUp(kTimeWndSceneScript));
    const TimeWndSceneCleanup cleanup;
    GameManager& manager = harness.manager();
    manager.gameData.setVariableText("atk_power", "tws_red", true);
    manager.gameData.setVariableText("def_power", "tws_blue", true);
    manager.gameData.setVariableInt("bonus_sld", 30, true);
    harness.setMapBattle("field");
    harness.startBattleStage();
    GameEvent& event = manager.gameEvent;
    // The battle's start as the battle element will make it.
    event.inBattle = true;
    event.player->prepareBattle();
    timeWnd.startBattle(500, event.attackerCommander, event.defenderCommander);
    // The game state joins the frame loop after the stage start's frame.
    harness.runFrames(42);
    EXPECT_EQ(timeWnd.clock, 497);
    EXPECT_EQ(TimeWnd::bonusLines[3], "足軽  $30");

    const plat::Bitmap shot = harness.screenshot();
    const auto count = [&shot](const Rect& r, uint32_t colour) {
        int32_t n = 0;
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x)
                n += (shot.pixel(x, y) & 0xFFFFFF) == colour;
        return n;
    };
    const Rect window = timeWnd.rect;
    EXPECT_EQ(window.left, 0);
    EXPECT_EQ(window.top, 0);
    EXPECT_GT(count(window, 0xFFFF00), 0) << "the clock line";
    EXPECT_GT(count(window, 0xC8C8FF), 0) << "the attacking power";
    EXPECT_EQ(count(Rect{300, 200, 640, 480}, 0xFFFF00), 0) << "nothing of it elsewhere";
}

} // namespace
