// The objects of a dungeon floor: the exit that opens once the monsters are gone and clears the
// floor, the entrance that lets escaping units leave, the treasure boxes with their contents,
// messages and "@box_" variables, and what the map loader makes of them.
#include "battle/DungeonObjects.h"
#include "battle/Enemy.h"
#include "battle/GridFiling.h"
#include "battle/NewGameModel.h"
#include "battle/NewGameStage.h"
#include "battle/Troop.h"
#include "battle/Unit.h"
#include "battle/UnitField.h"
#include "engine/Device.h"
#include "engine/GameTask.h"
#include "engine/GameWindow.h"
#include "engine/GameMouse.h"
#include "engine/ImageAtlas.h"
#include "engine/ui/SharedFonts.h"
#include "flow/DialogWnd.h"
#include "flow/GameEvent.h"
#include "flow/GlobalWindows.h"
#include "flow/HelpWnd.h"
#include "flow/MessageWnd.h"
#include "flow/NameLabelWnd.h"
#include "flow/Player.h"
#include "gamedata/ContextSettings.h"
#include "gamedata/GameDataTestUtil.h"
#include "gamedata/PowerData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "scriptlang/NoneValue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace {

// Exercises the objects a dungeon floor places. Treasure boxes (DItem) give a skill, a unit or
// money to a party unit standing on them and record the opening in an "@box_<tag><floor>_<name or
// number>" variable. The exit (DGoal) opens once no monster is left and clears the floor when a
// party unit reaches it. The entrance (DStart) lets escaping units leave. A box, the exit and the
// entrance each react on the eighth act() call, so tests drive them with runFrames. The fixture
// wires a GameEvent, a Player and the base fixture's side into the stage, and the last tests go
// through NewGameStage::loadMap and the help window.
const char* const kDungeonObjectsWorld = R"(
class dgSoldier
{
	name = 兵士
}
class dgMage
{
	name = 魔導士
}
unit dgHero
{
	name = 勇者
	class = dgSoldier
}
unit dgWanderer
{
	name = 旅人
	class = dgSoldier
}
unit dgRecruit
{
	name = 新兵
	class = dgSoldier
}
skill dgFire
{
	name = 火炎
}
skill dgIce
{
	name = 氷結
}
object dgBox
{
	w = 32
	h = 32
	type = box
	image = dg_shut
	image2 = dg_open
}
object dgFireBox
{
	w = 32
	h = 32
	type = box
	image = dg_shut
	image2 = dg_open
	skill = dgFire
	front = on
}
object dgIceBox
{
	w = 32
	h = 32
	type = box
	image = dg_shut
	skill = dgIce, dgFire
}
object dgExit
{
	type = goal
	image = dg_exit
	w = 64
	h = 48
}
object dgEntry
{
	w = 32
	h = 32
	type = start
	image = dg_entry
}
dungeon dgCave
{
	name = 洞窟
}
dungeon dgMine
{
	name = 鉱山
	gold = on
}
power dgPow
{
	name = 王国
	member = dgCastle
}
spot dgCastle
{
	name = 城
	member = dgHero
}
)";

// Images handed to the base fixture. The box tests compare the texture coordinates of dg_shut and
// dg_open to tell a closed box from an open one.
const char* const kDungeonObjectsPictures[] = {"dg_shut", "dg_open", "dg_exit", "dg_entry", "t_retreat"};

class DungeonObjectsTest : public UnitFieldTest {
  protected:
    DungeonObjectsTest() : UnitFieldTest(kDungeonObjectsWorld, kDungeonObjectsPictures) {}

    // Points the event at this world, the player and the opposing side. Giving dungeonMap a
    // non-null target, with inBattle set, marks the floor as a dungeon in battle; the exit and
    // help-window tests depend on both. The floor is dgCave index 2, so variables read
    // "@box_dgCave2_...". remainingItems is what plain box number n holds: 0 a unit, 1 money, 2 a
    // skill, 3 a class, 4 "0", 5 "nothing", and nothing from index 6 on.
    void SetUp() override {
        UnitFieldTest::SetUp();
        GameData& data = *world->data;
        gdtest::buildRecords(data, {"dgCastle"}, {"dgPow"});
        GameEvent& event = world->event;
        event.gameData = &data;
        event.player = &player;
        event.attackerCommander = &side;
        event.dungeonMap = &floorBytes;
        event.inBattle = true;
        event.battleBounds = event.viewBounds = stage.displayRect;
        DungeonFloor& floor = event.currentDungeonFloor;
        floor.tag = "dgCave";
        floor.floorIndex = 2;
        floor.remainingItems = {"dgRecruit", "500", "dgFire", "dgMage", "0", "nothing"};
        player.gameData = &data;
        player.gameEvent = &event;
        player.gameWindow = &window;
        // Links the player and the base fixture's side to each other. Units commanded by side act
        // as monsters in these tests.
        player.setSide(nullptr, 1, &side);
        side.setSide(nullptr, 0, &player);
        stage.setGameEvent(&event);
        messageWnd.setup();
        messageWnd.reset(&window, &player);
        nameLabelWnd.setup();
        nameLabelWnd.reset(&window, &player);
        // Clears dialogs queued by earlier tests, so dialogTexts sees only this test's.
        dialogWnd.queue.clear();
    }
    // Closes and detaches the windows reset in SetUp and empties the dialog queue before the base
    // teardown runs.
    void TearDown() override {
        messageWnd.close(false);
        messageWnd.reset(nullptr, nullptr);
        nameLabelWnd.close(false);
        nameLabelWnd.reset(nullptr, nullptr);
        dialogWnd.queue.clear();
        UnitFieldTest::TearDown();
    }
    // The override releases the player's units.
    void releaseOtherSides() override { player.releaseUnits(); }

    // A unit of the person standing at (x, y), in a troop of its owner unless told otherwise.
    Unit* stand(UnitData* person, int32_t x, int32_t y, Person* owner = nullptr, bool inTroop = true) {
        // A unit defaults to the player's command, so it is a party unit unless side is passed.
        // With inTroop false it stands outside any troop, which boxes and the exit refuse.
        Person* commander = owner ? owner : &player;
        Troop* troop = inTroop ? new Troop(nullptr, commander) : nullptr;
        auto* u = new Unit(&window, world->data.get(), &world->event, &stage, person, commander, troop);
        if (troop)
            troop->addUnit(u);
        u->placeOnField(x, y, 4, 0);
        return u;
    }
    // dgHero is a member of dgCastle, which belongs to dgPow, so this person counts as in a power.
    UnitData* hero() { return world->data->findPerson("dgHero"); }
    // A newly created dgWanderer belongs to no spot; the cases call this roaming.
    UnitData* wanderer() { return world->data->createPerson("dgWanderer", false, false); }
    // Builds a closed 32-pixel box at (300, 300) with the given object name and number, wired to
    // the event and stage. The opened image comes from the last argument, which is why dgIceBox,
    // whose object names no image2, still shows dg_open once opened.
    DItem makeBox(const std::string& name, int32_t index, const char* opened = "dg_open") {
        DItem box(&window, 300, 300, 32, 32, "dg_shut", name, index, opened);
        box.gameEvent = &world->event;
        box.stage = &stage;
        return box;
    }
    // Steps an object n frames. A box, the exit and the entrance change nothing after 7 frames and
    // react on the 8th.
    static void runFrames(Actionable& object, int32_t frames) {
        for (int32_t i = 0; i < frames; ++i)
            object.act();
    }
    // An unset variable reads as 0, the same as a box opened without being recorded.
    int32_t variable(const std::string& name) {
        const ScriptVar* v = world->data->peekVariable(name);
        return v ? v->value : 0;
    }
    std::vector<std::string> dialogTexts() const {
        std::vector<std::string> texts;
        for (const DialogEntry& entry : dialogWnd.queue)
            texts.push_back(entry.text);
        return texts;
    }

    Player player;
    DungeonFloorMap floorBytes;
};

TEST_F(DungeonObjectsTest, ContentsComeFromTheSkillOfTheBoxObjectElseFromTheRemainingItemOfItsNumber) {
    const struct {
        const char* box;
        int32_t index;
        const char* content;
        const char* variable;
        bool skillBox;
    } cases[] = {
        {"dgFireBox", 4, "dgFire", "@box_dgCave2_dgFireBox", true},
        {"dgIceBox", 0, "dgIce", "@box_dgCave2_dgIceBox", true},
        {"dgBox", 0, "dgRecruit", "@box_dgCave2_0", false},
        {"dgBox", 5, "nothing", "@box_dgCave2_5", false},
        {"dgBox", 6, "", "@box_dgCave2_6", false},
        {"dgBox", -1, "", "@box_dgCave2_-1", false},
        {"", 1, "500", "@box_dgCave2_1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + std::to_string(c.index));
        // A skill box takes its object's first skill whatever its number (dgIceBox lists dgIce,
        // then dgFire) and names its variable after the box. Any other box takes
        // remainingItems[index], giving "" for an index past the end or for -1, and names its
        // variable after the number. An empty box name falls back to the numbered lookup.
        const BoxContents got =
            DItem::resolveContents(*world->data, world->event.currentDungeonFloor, c.box, c.index);
        EXPECT_EQ(got.content, c.content);
        EXPECT_EQ(got.variable, c.variable);
        EXPECT_EQ(got.boxName, c.box);
        EXPECT_EQ(got.skillBox, c.skillBox);
    }
}

TEST_F(DungeonObjectsTest, AClosedBoxDescribesWhatItHolds) {
    const struct {
        const char* box;
        int32_t index;
        const char* text;
    } cases[] = {
        {"dgFireBox", 0, "宝箱の中身（スキル）$火炎"},
        {"dgBox", 2, "宝箱の中身（スキル）$火炎"},
        {"dgBox", 0, "宝箱の中身（ユニット）$新兵"},
        {"dgBox", 3, "宝箱の中身（ユニット）$魔導士"},
        {"dgBox", 1, "宝箱の中身（お金）$500"},
        {"dgBox", 4, ""},
        {"dgBox", 5, ""},
        {"dgBox", 9, ""},
        // Already opened.
        {"dgBox", -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + std::to_string(c.index));
        // A description is a heading for skill, unit or money, then a $, then the name shown to
        // players. dgMage, a class, appears under the unit heading with the class's name. The
        // entries "0" and "nothing", an index out of range, and -1 all describe nothing.
        const DItem box = makeBox(c.box, c.index);
        EXPECT_EQ(box.describeContents(*world->data, world->event.currentDungeonFloor), c.text);
    }
    // The open flag alone silences even a skill box, whose contents do not depend on its number.
    DItem opened = makeBox("dgFireBox", 0);
    opened.open = true;
    EXPECT_EQ(opened.describeContents(*world->data, world->event.currentDungeonFloor), "");
}

TEST_F(DungeonObjectsTest, ASkillBoxTeachesItsSkillAtTheFrontOrTheEnd) {
    const struct {
        const char* box;
        bool front;
    } cases[] = {{"dgFireBox", true}, {"dgIceBox", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        // Resets the hero's skills so the learnt skill's position can be checked. With front = on
        // it goes to the front of the list and into addedFrontSkills; otherwise it goes to the
        // back and into addedSkills.
        UnitData* person = hero();
        person->skills = {"dgOld"};
        person->addedSkills.clear();
        person->addedFrontSkills.clear();
        Unit* u = stand(person, 300, 300);
        DItem box = makeBox(c.box, 0);
        // Texture coordinates tell the closed image from the opened one.
        EXPECT_EQ(box.getImage().uv->left, imageUVs.at("dg_shut").left);
        const std::string learnt = c.front ? "dgFire" : "dgIce";
        runFrames(box, 7);
        EXPECT_FALSE(box.open) << "every eighth frame only";
        runFrames(box, 1);
        ASSERT_TRUE(box.open);
        EXPECT_EQ(person->skills.front() == learnt, c.front);
        EXPECT_EQ(person->skills.back() == learnt, !c.front);
        EXPECT_EQ(c.front ? person->addedFrontSkills : person->addedSkills, std::vector<std::string>{learnt});
        EXPECT_EQ(messageWnd.text, std::string("勇者が") + (c.front ? "火炎" : "氷結") + "を手に入れました");
        EXPECT_EQ(variable(std::string("@box_dgCave2_") + c.box), 1);
        EXPECT_EQ(box.getImage().uv->left, imageUVs.at("dg_open").left);
        // Each case ends by marking its unit dead, because the next case stands a new unit on the
        // same spot.
        u->dead = 1;
    }
}

TEST_F(DungeonObjectsTest, AUnitBoxGivesAPowerANewLeaderButNotARoamer) {
    UnitData* roamer = wanderer();
    // The hero, being in dgPow, gains a recruit. The roamer gets a refusal message, and the box
    // opens with no record, so a later load finds it closed again.
    const struct {
        const char* name;
        UnitData* person;
        const char* message;
        int32_t variable;
    } cases[] = {
        {"in a power", hero(), "新兵を手に入れました$城に配置されます", 1},
        {"roaming", roamer, "放浪時はユニットを取得できません", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Counts are taken before each case, so a gain shows as exactly one more person and one
        // more castle member.
        const size_t persons = world->data->persons.size();
        const size_t atCastle = world->data->findSpot("dgCastle")->members.size();
        Unit* u = stand(c.person, 300, 300);
        DItem box = makeBox("dgBox", 0);
        runFrames(box, 8);
        EXPECT_TRUE(box.open);
        EXPECT_EQ(messageWnd.text, c.message);
        EXPECT_EQ(variable("@box_dgCave2_0"), c.variable);
        const bool gained = c.variable != 0;
        EXPECT_EQ(world->data->persons.size(), persons + (gained ? 1 : 0));
        EXPECT_EQ(world->data->findSpot("dgCastle")->members.size(), atCastle + (gained ? 1 : 0));
        if (gained) {
            // The recruit becomes an acting leader placed at dgCastle.
            const UnitData* made = world->data->findPerson("dgRecruit");
            ASSERT_NE(made, nullptr);
            EXPECT_TRUE(made->isActor);
            EXPECT_TRUE(made->isLeader);
            EXPECT_EQ(made->getSpot(), world->data->findSpot("dgCastle"));
        }
        u->dead = 1;
        // Erasing the record lets the roaming case start from an unrecorded box.
        world->data->eraseVariable("@box_dgCave2_0");
    }
}

TEST_F(DungeonObjectsTest, MoneyGoesToThePowerWithGoldOrForItsMasterElseToThePerson) {
    // Money goes to the power's funds when the person is its master or the dungeon has gold = on.
    // A roamer keeps it even as master inside a gold dungeon. The message names whoever received
    // it.
    const struct {
        const char* name;
        const char* dungeon;
        bool master;
        bool roaming;
        int32_t personMoney;
        int32_t powerMoney;
        const char* message;
    } cases[] = {
        {"plain member", "dgCave", false, false, 500, 0, "勇者が資金500を手に入れました"},
        {"master", "dgCave", true, false, 0, 500, "王国の軍資金が500増えました"},
        {"gold on", "dgMine", false, false, 0, 500, "王国の軍資金が500増えました"},
        {"gold on, roaming", "dgMine", true, true, 500, 0, "旅人が資金500を手に入れました"},
    };
    PowerData* power = world->data->findPower("dgPow");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Box number 1 holds "500", and its record is erased first so one case's opening cannot
        // affect the next.
        world->data->eraseVariable(std::string("@box_") + c.dungeon + "2_1");
        UnitData* person = c.roaming ? wanderer() : hero();
        person->isMaster = c.master;
        person->money = 0;
        power->money = 0;
        world->event.currentDungeonFloor.tag = c.dungeon;
        Unit* u = stand(person, 300, 300);
        DItem box = makeBox("dgBox", 1);
        runFrames(box, 8);
        EXPECT_TRUE(box.open);
        EXPECT_EQ(person->money, c.personMoney);
        EXPECT_EQ(power->money, c.powerMoney);
        EXPECT_EQ(messageWnd.text, c.message);
        EXPECT_EQ(variable(std::string("@box_") + c.dungeon + "2_1"), 1);
        u->dead = 1;
    }
    // Held inside 32 bits.
    UnitData* rich = hero();
    rich->isMaster = false;
    // Adding 500 to 2147483600 would pass INT32_MAX, so the sum stops at 2147483647 instead of
    // wrapping.
    rich->money = 2147483600;
    world->event.currentDungeonFloor.tag = "dgCave";
    stand(rich, 300, 300);
    DItem box = makeBox("dgBox", 1);
    runFrames(box, 8);
    EXPECT_EQ(rich->money, 2147483647);
}

TEST_F(DungeonObjectsTest, ABoxWaitsForAPartyUnitInATroop) {
    // Only a unit of the player's command that is in a troop opens a box. A monster, or a party
    // unit without a troop, leaves it shut after the same eight frames.
    const struct {
        const char* name;
        bool monster;
        bool inTroop;
        bool opens;
    } cases[] = {
        {"a monster", true, true, false},
        {"a party unit without a troop", false, false, false},
        {"a party unit in a troop", false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Unit* u = stand(hero(), 300, 300, c.monster ? &side : &player, c.inTroop);
        DItem box = makeBox("dgBox", 4);
        runFrames(box, 8);
        EXPECT_EQ(box.open, c.opens);
        u->dead = 1;
    }
}

TEST_F(DungeonObjectsTest, TheExitOpensOnceTheMonstersAndTheFallingBodiesAreGone) {
    DGoal exit(&window, 600, 600, 64, 48, "dg_exit");
    exit.gameEvent = &world->event;
    exit.stage = &stage;
    // buildQuad returns its vertex count: 0 while the exit is closed and 6 once it is open.
    std::array<QuadVertex, 6> quad{};
    Unit* monster = stand(world->data->createPerson("dgRecruit", false, false), 100, 100, &side);
    // A living monster keeps the exit shut; the 16 frames cover two checks.
    runFrames(exit, 16);
    EXPECT_FALSE(exit.open) << "a monster is active";
    EXPECT_EQ(exit.buildQuad(quad), 0);
    monster->dead = 1;
    // A monster marked dead still blocks the exit while corpseCount says a body is falling.
    world->event.corpseCount = 1;
    runFrames(exit, 16);
    EXPECT_FALSE(exit.open) << "a body is falling";
    world->event.corpseCount = 0;
    // Each remaining condition is tested alone: first no dungeon map, then no battle under way.
    world->event.dungeonMap = nullptr;
    runFrames(exit, 16);
    EXPECT_FALSE(exit.open) << "not on a dungeon floor";
    world->event.dungeonMap = &floorBytes;
    world->event.inBattle = false;
    runFrames(exit, 16);
    EXPECT_FALSE(exit.open) << "the floor's battle has not started";
    world->event.inBattle = true;
    // The frame count carries on across calls. 64 frames have passed, plus 7 makes 71, and the
    // 72nd frame is the next check, the one that opens the exit.
    runFrames(exit, 7);
    EXPECT_FALSE(exit.open);
    runFrames(exit, 1);
    EXPECT_TRUE(exit.open);
    EXPECT_EQ(exit.buildQuad(quad), 6);
    // Opening queues a single dialog with one button that stays for 50 frames.
    EXPECT_EQ(dialogTexts(), std::vector<std::string>{"出口が開きました"});
    EXPECT_EQ(dialogWnd.queue.front().buttons, 1);
    EXPECT_EQ(dialogWnd.queue.front().frames, 50);
}

TEST_F(DungeonObjectsTest, APartyUnitInATroopOnTheOpenExitClearsTheFloor) {
    const struct {
        const char* name;
        bool monster;
        bool inTroop;
        int32_t x;
        bool clears;
    } cases[] = {
        {"a party unit in a troop", false, true, 600, true},
        {"a party unit beside it", false, true, 700, false},
        {"a party unit without a troop", false, false, 600, false},
        {"a monster", true, true, 600, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh open exit. The exit spans x 568 to 632, so a unit at 700 stands
        // beside it. A clear sets floorCleared and gives the player a scroll target; both are
        // reset before each case.
        DGoal exit(&window, 600, 600, 64, 48, "dg_exit");
        exit.gameEvent = &world->event;
        exit.stage = &stage;
        exit.open = true;
        world->event.floorCleared = false;
        player.scrollTargetX = player.scrollTargetY = kNoneValue;
        Unit* u = stand(hero(), c.x, 600, c.monster ? &side : &player, c.inTroop);
        runFrames(exit, 8);
        EXPECT_EQ(world->event.floorCleared, c.clears);
        EXPECT_EQ(player.scrollTargetX != kNoneValue, c.clears);
        u->dead = 1;
    }
}

TEST_F(DungeonObjectsTest, TheEntranceLetsAnEscapingUnitOfEitherSideLeave) {
    const struct {
        const char* name;
        bool monster;
        bool escaping;
        bool leaves;
    } cases[] = {
        {"an escaping party unit", false, true, true},
        {"an escaping monster", true, true, true},
        {"a party unit standing", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The entrance is open from construction. On the eighth frame, an escaping unit of either
        // command standing on it leaves the field and is marked dead, while a unit that is not
        // escaping stays.
        DStart entrance(&window, 400, 400, 32, 32, "dg_entry");
        entrance.stage = &stage;
        EXPECT_TRUE(entrance.open);
        Unit* u = stand(world->data->createPerson("dgRecruit", false, false), 400, 400,
                        c.monster ? &side : &player);
        u->escaping = c.escaping ? 1 : 0;
        runFrames(entrance, 7);
        EXPECT_FALSE(u->leftField);
        runFrames(entrance, 1);
        EXPECT_EQ(u->leftField != 0, c.leaves);
        EXPECT_EQ(u->dead != 0, c.leaves);
        u->dead = 1;
    }
}

TEST_F(DungeonObjectsTest, TheObjectsStandOnTheirCellLikeMapObjects) {
    // A 64-by-48 object at (600, 600) gets left and right at 600 ∓ 32, a bottom 16 below the
    // anchor (one more in quarter view), and a top at bottom minus the height: 616 − 48 = 568. Its
    // depth equals its bottom.
    const struct {
        bool quarter;
        int32_t top;
        int32_t bottom;
    } cases[] = {{false, 568, 616}, {true, 569, 617}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quarter ? "quarter view" : "flat");
        const bool saved = quotaView;
        // The view flag is applied when the object is built; restoring it right afterwards leaves
        // the built object's edges as they were.
        quotaView = c.quarter;
        const DGoal exit(&window, 600, 600, 64, 48, "dg_exit");
        quotaView = saved;
        EXPECT_EQ(exit.left, 568);
        EXPECT_EQ(exit.right, 632);
        EXPECT_EQ(exit.top, c.top);
        EXPECT_EQ(exit.bottom, c.bottom);
        EXPECT_EQ(exit.depth, c.bottom);
        EXPECT_EQ(exit.anchorX, 600);
        EXPECT_EQ(exit.anchorY, 600);
        EXPECT_TRUE(exit.indexed);
        EXPECT_FALSE(exit.coll);
        EXPECT_FALSE(exit.open);
        EXPECT_TRUE(exit.needsAct());
    }
}

TEST_F(DungeonObjectsTest, TheLoaderPlacesTheExitTheEntranceAndNumberedBoxes) {
    const bool savedQuarter = quotaView;
    // Flat view makes cell anchors plain multiples: cell c of 32 pixels anchors at 16 + 32c.
    quotaView = false;
    stage.readDefinitions(*world->data);
    DungeonFloor& floor = world->event.currentDungeonFloor;
    floor.floorIndex = 0;
    // Loading drops the skill box's own entry from remainingItems, so the plain boxes' numbers 0,
    // 1 and 2 point at "500", "dgRecruit" and "dgMage". Number 1 is already recorded as opened, so
    // that box loads open with index -1.
    floor.remainingItems = {"dgFireBox", "500", "dgRecruit", "dgMage"};
    world->data->setVariableInt("@box_dgCave0_1", 1, true);
    // A 6-by-1 map in which each cell holds one kind 1 layer naming an object: the exit, the
    // entrance, then four boxes.
    std::vector<uint8_t> bytes{6, 1};
    for (const char* name : {"dgExit", "dgEntry", "dgBox", "dgFireBox", "dgBox", "dgBox"}) {
        bytes.push_back(1);
        bytes.insert(bytes.end(), name, name + std::char_traits<char>::length(name));
        bytes.push_back(0xFF);
    }
    stage.loadMap(nullptr, nullptr, bytes, "dungeon");
    quotaView = savedQuarter;

    ASSERT_NE(stage.dungeonExit, nullptr);
    // The 64-by-48 exit is anchored at cell 0's centre 16, so left is 16 − 32 = −16, bottom is 16
    // + 16 = 32 and top is 32 − 48 = −16.
    EXPECT_EQ(stage.dungeonExit->left, -16);
    EXPECT_EQ(stage.dungeonExit->top, -16);
    EXPECT_EQ(stage.dungeonExit->bottom, 32);
    EXPECT_EQ(stage.dungeonExit->anchorX, 16);
    EXPECT_FALSE(stage.dungeonExit->open);
    EXPECT_EQ(stage.dungeonExit->gameEvent, &world->event);
    EXPECT_EQ(stage.dungeonExit->stage, &stage);
    ASSERT_NE(stage.dungeonEntrance, nullptr);
    EXPECT_EQ(stage.dungeonEntrance->anchorX, 48);
    EXPECT_TRUE(stage.dungeonEntrance->open);
    const struct {
        const char* box;
        int32_t index;
        bool open;
        const char* text;
    } expected[] = {
        {"dgBox", 0, false, "宝箱の中身（お金）$500"},
        {"dgFireBox", 1, false, "宝箱の中身（スキル）$火炎"},
        {"dgBox", -1, true, ""},
        {"dgBox", 2, false, "宝箱の中身（ユニット）$魔導士"},
    };
    ASSERT_EQ(stage.boxes.size(), std::size(expected));
    for (size_t i = 0; i < stage.boxes.size(); ++i) {
        SCOPED_TRACE(i);
        const DItem& box = *stage.boxes[i];
        EXPECT_EQ(box.boxName, expected[i].box);
        EXPECT_EQ(box.boxIndex, expected[i].index);
        EXPECT_EQ(box.open, expected[i].open);
        // The boxes sit in cells 2 to 5, anchored at 80, 112, 144 and 176.
        EXPECT_EQ(box.anchorX, 80 + 32 * static_cast<int32_t>(i));
        EXPECT_EQ(box.describeContents(*world->data, floor), expected[i].text);
    }
    // The skill box's item is no longer among those the numbers count.
    EXPECT_EQ(floor.remainingItems, (std::vector<std::string>{"500", "dgRecruit", "dgMage"}));
    // The box that loaded as opened shows its opened image.
    EXPECT_EQ(stage.boxes[2]->getImage().uv->left, imageUVs.at("dg_open").left);
    EXPECT_EQ(stage.placedObjects.size(), 6u);
    EXPECT_EQ(stage.placedObjects.front(), stage.dungeonExit);

    // The floor's end takes them off the screen; the stage keeps them until its next map.
    std::vector<Chara*> shown = stage.placedObjects;
    // Each object is filed in the window as if on screen, so removal can be checked against both
    // the window and the task's pending list.
    for (Chara* object : shown) {
        object->owner = &window;
        window.addChara(object);
    }
    ASSERT_TRUE(battletest::filedOnce(window, *stage.dungeonExit));
    // Removal clears the stage's pointers and its box list and takes every object out of the
    // window, leaving none pending in the task.
    stage.removeDungeonObjects();
    EXPECT_EQ(stage.dungeonExit, nullptr);
    EXPECT_EQ(stage.dungeonEntrance, nullptr);
    EXPECT_TRUE(stage.boxes.empty());
    for (Chara* object : shown) {
        EXPECT_FALSE(battletest::filedOnce(window, *object));
        EXPECT_EQ(std::count(task.pendingList().begin(), task.pendingList().end(), object), 0);
    }
    stage.reset(1280, 1280);
}

TEST_F(DungeonObjectsTest, ABoxOpenedByARoamerIsClosedAgainOnTheNextVisit) {
    stage.readDefinitions(*world->data);
    world->event.currentDungeonFloor.floorIndex = 0;
    // One cell holding a single kind 1 dgBox layer. Because the floor is index 0, its record is
    // "@box_dgCave0_0".
    const std::vector<uint8_t> bytes{1, 1, 1, 'd', 'g', 'B', 'o', 'x', 0xFF};
    const std::string opened = "@box_dgCave0_0";
    UnitData* roamer = wanderer();
    const struct {
        const char* name;
        UnitData* person;
        int32_t variable;
    } visits[] = {{"roaming", roamer, 0}, {"again, in a power", hero(), 1}};
    // The roamer opens the box without a record, so the second load finds it closed. The power
    // member's opening records 1, so the third load places the box open with index -1.
    for (const auto& v : visits) {
        SCOPED_TRACE(v.name);
        stage.loadMap(nullptr, nullptr, bytes, "dungeon");
        ASSERT_EQ(stage.boxes.size(), 1u);
        DItem& box = *stage.boxes.front();
        EXPECT_FALSE(box.open);
        // Stands the unit on the box's anchor.
        Unit* u = stand(v.person, box.anchorX, box.anchorY);
        runFrames(box, 8);
        EXPECT_TRUE(box.open);
        EXPECT_EQ(variable(opened), v.variable);
        u->dead = 1;
    }
    stage.loadMap(nullptr, nullptr, bytes, "dungeon");
    ASSERT_EQ(stage.boxes.size(), 1u);
    EXPECT_TRUE(stage.boxes.front()->open);
    EXPECT_EQ(stage.boxes.front()->boxIndex, -1);
    stage.reset(1280, 1280);
}

TEST_F(DungeonObjectsTest, WhilePausedAClosedBoxUnderThePointerShowsItsContentsInTheHelpWindow) {
    createSharedFonts();
    helpWnd.setup();
    helpWnd.reset(&window, &player);
    // The hover check reads the pointer through the player's mouse, taken from the window as a
    // NewGameMouse.
    player.mouse = dynamic_cast<NewGameMouse*>(window.mouse());
    task.setPaused(true);
    DItem money(&window, 300, 300, 32, 32, "dg_shut", "dgBox", 1, "dg_open");
    DItem nothing(&window, 500, 300, 32, 32, "dg_shut", "dgBox", 4, "dg_open");
    DItem opened(&window, 700, 300, 32, 32, "dg_shut", "dgBox", -1, "dg_open");
    // The boxes go into the window's model so the hover check can find them under the pointer;
    // they are removed again at the end.
    for (DItem* box : {&money, &nothing, &opened})
        window.model()->insert(box);
    // The help window opens only for a closed box with something to describe, under the pointer,
    // on a dungeon floor. Number 1 holds money, number 4 holds "0", and -1 marks an opened box.
    const struct {
        const char* name;
        int32_t x;
        bool onFloor;
        bool shown;
    } cases[] = {
        {"a box of money", 300, true, true},
        {"a box of nothing", 500, true, false},
        {"an opened box", 700, true, false},
        {"no box", 900, true, false},
        {"a box of money off a dungeon floor", 300, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Closing the window first makes each case's result come from its own hover alone.
        helpWnd.close(false);
        world->event.dungeonMap = c.onFloor ? &floorBytes : nullptr;
        player.mapX = c.x;
        player.mapY = 300;
        player.handlePauseAndHover();
        EXPECT_EQ(helpWnd.isOpen(false), c.shown);
    }
    for (DItem* box : {&money, &nothing, &opened})
        window.model()->remove(box);
    // Unpauses, then detaches the help window and fonts set up for this test and empties the
    // player's list of open windows.
    task.setPaused(false);
    helpWnd.close(false);
    helpWnd.reset(nullptr, nullptr);
    player.openWindows.clear();
    deleteSharedFonts();
}

} // namespace
