// Actor troops, the battle's two powers and the soldiers' pay.
#include "gamedata/GameDataTestUtil.h"

#include "flow/GameManager.h"
#include "flow/DialogWnd.h"
#include "flow/MenuWnd.h"
#include "flow/Player.h"
#include "gamedata/SaveFile.h"
#include "gamedata/UnitData.h"

#include <gtest/gtest.h>

namespace {

using gdtest::load;

// This value is written into pixel (0, 0) of the open menu. A repaint is detected when the value
// no longer matches.
constexpr uint32_t kActorsMenuMark = 0xFF123456;

// The main menu open with a marked pixel, so that a redraw of it shows.
void actorsOpenMarkedMenu() {
    // The menu is set up, reset and opened before the mark is painted, so the mark lands in the
    // content the next redraw would replace.
    menuWnd.setup();
    menuWnd.reset(nullptr, nullptr);
    menuWnd.open();
    menuWnd.contentDC.bitmap.setPixel(0, 0, kActorsMenuMark);
}

bool actorsMenuRedrawn() {
    const bool redrawn = menuWnd.contentDC.bitmap.pixel(0, 0) != kActorsMenuMark;
    // The menu is closed whatever the check found, so the next test opens it again from closed.
    menuWnd.close(false);
    return redrawn;
}

// Costs: ten is 10, twenty is 20, and grunt is 5 from its class. The pay test sums these, and the
// battle-power test reads red's speed 7.
const char* const kActorsWorld = R"(
class grunt
{
	race = human
	cost = 5
}
unit ten
{
	class = grunt
	cost = 10
}
unit twenty
{
	class = grunt
	cost = 20
}
power red
{
	name = 赤国
	speed = 7
}
)";

struct Fixture {
    std::unique_ptr<gdtest::World> w = load(kActorsWorld);
    GameData& data = *w->data;
    // A person made as a leader is also made an actor. Only those persons count in
    // countActorLeaders.
    UnitData* person(const char* tag, bool leader) {
        UnitData* p = data.createPerson(tag, false, false);
        p->isLeader = leader;
        p->isActor = leader;
        return p;
    }
};

// The first payment is ten 10, grunt 5, twenty 20 and grunt 5, so 40 in total. The "gone" id adds
// nothing, and the extra twenty leads no troop. So 30 - 40 gives -10.
TEST(Actors, PayTheTroopsOfActorLeaders) {
    Fixture f;
    UnitData* a = f.person("ten", true);
    UnitData* b = f.person("twenty", true);
    a->troopMembers = {f.person("grunt", false)->id, "gone"};
    b->troopMembers = {f.person("grunt", false)->id};
    f.person("twenty", false);
    EXPECT_EQ(f.data.countActorLeaders(), 2);
    f.data.setVariableInt("money", 30, true);
    f.data.paySoldierSalaries();
    EXPECT_EQ(f.data.getVariable("money").value, -10);

    // The player's own person pays only for its members; the player is told and the menu redrawn.
    const auto manager = std::make_unique<GameManager>();
    manager->gameEvent.setupTitleMenu(*manager);
    // data now reports through the manager's event, so the payment can queue the notice and redraw
    // the menu.
    f.data.gameEvent = &manager->gameEvent;
    a->isPlayerPerson = true;
    actorsOpenMarkedMenu();
    // With a played, its own cost of 10 is no longer charged: 40 - 10 = 30, so -10 - 30 gives -40.
    f.data.paySoldierSalaries();
    EXPECT_EQ(f.data.getVariable("money").value, -40);
    EXPECT_TRUE(actorsMenuRedrawn());
    EXPECT_EQ(dialogWnd.queue.size(), 1u);
    // The notice stays in the global window: later tests start from an empty queue.
    dialogWnd.reset(nullptr, nullptr);
    // manager is destroyed before f, so data is pointed back at the world's own event.
    f.data.gameEvent = &f.w->event;
}

// The only person is a non-leader, so nothing is owed. The money stays 30 and the marked pixel
// survives.
TEST(Actors, NothingToPayChangesNothing) {
    Fixture f;
    const auto manager = std::make_unique<GameManager>();
    manager->gameEvent.setupTitleMenu(*manager);
    f.data.gameEvent = &manager->gameEvent;
    f.person("ten", false);
    f.data.setVariableInt("money", 30, true);
    actorsOpenMarkedMenu();
    f.data.paySoldierSalaries();
    EXPECT_EQ(f.data.getVariable("money").value, 30);
    EXPECT_FALSE(actorsMenuRedrawn());
    f.data.gameEvent = &f.w->event;
}

// The false argument reads the power named by def_power, and true reads atk_power. An unknown or
// erased name gives "" and 0. Reading after the erase creates atk_power again.
TEST(Actors, BattlePowerValues) {
    Fixture f;
    f.data.setVariableText("def_power", "red", true);
    f.data.setVariableText("atk_power", "nowhere", true);
    EXPECT_EQ(f.data.getBattlePowerText("name", false), "赤国");
    EXPECT_EQ(f.data.getBattlePowerInt("speed", false), 7);
    EXPECT_EQ(f.data.getBattlePowerText("name", true), "");
    EXPECT_EQ(f.data.getBattlePowerInt("speed", true), 0);
    f.data.eraseVariable("atk_power");
    EXPECT_EQ(f.data.getBattlePowerText("name", true), "");
    EXPECT_TRUE(f.data.variableExists("atk_power"));
}

// Reading either side creates both variables. makeSaveHeader also creates def_power, and its
// powerText follows that variable's value.
TEST(Actors, ReadingTheBattlePowersCreatesThemForTheSave) {
    Fixture f;
    EXPECT_EQ(f.data.getBattlePowerInt("speed", false), 0);
    EXPECT_EQ(f.data.getBattlePowerText("name", true), "");
    EXPECT_TRUE(f.data.variableExists("def_power"));
    EXPECT_TRUE(f.data.variableExists("atk_power"));

    // The save header reads "def_power" the same way.
    Fixture fresh;
    EXPECT_EQ(fresh.data.makeSaveHeader().powerText, "");
    EXPECT_TRUE(fresh.data.variableExists("def_power"));
    fresh.data.setVariableText("def_power", "red", true);
    EXPECT_EQ(fresh.data.makeSaveHeader().powerText, "red");
}

} // namespace
