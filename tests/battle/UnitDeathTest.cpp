// Battle units entering the field by placement mode, dying, leaving after escaping, marked dead
// without a place, and retreating.
#include "battle/GridFiling.h"
#include "battle/Enemy.h"
#include "battle/FieldData.h"
#include "battle/FlashObj.h"
#include "battle/FlyText.h"
#include "battle/MiniMapWnd.h"
#include "battle/NewGameModel.h"
#include "battle/NewGameStage.h"
#include "battle/ObjectPool.h"
#include "battle/Troop.h"
#include "battle/Unit.h"
#include "battle/UnitAttachments.h"
#include "battle/UnitField.h"
#include "engine/GameMouse.h"
#include "engine/GameTask.h"
#include "engine/GameView.h"
#include "engine/GameWindow.h"
#include "base/Globals.h"
#include "engine/ImageAtlas.h"
#include "gamedata/GameDataTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <typeinfo>

namespace {

// One plain class and unit kind, built by build() through the fixture.
const char* const kUnitDeathWorld = R"(
class udClass
{
	image = sol
}
unit udPlain
{
	class = udClass
}
)";

// Pictures of the test, told apart by their left texture coordinate.
const char* const kUnitDeathPictures[] = {"hl_ply", "hl_gene", "hl_cap", "t_retreat"};

} // namespace

class UnitDeathTest : public UnitFieldTest {
  protected:
    // Passing the pictures makes their texture rectangles available in imageUVs for labelTag.
    UnitDeathTest() : UnitFieldTest(kUnitDeathWorld, kUnitDeathPictures) {}

    // Owned by the side; not yet on the field.
    Unit* build(Troop* troop = nullptr) { return buildUnit("udPlain", troop); }
    // True only when the actionable appears exactly once across the pending and active task lists,
    // so double scheduling fails too.
    bool acting(const Actionable& a) const {
        return std::count(task.pendingList().begin(), task.pendingList().end(), &a) +
                   std::count(task.activeList().begin(), task.activeList().end(), &a) ==
               1;
    }
    // True only when the index bucket at the unit's stored coordinates holds the unit exactly
    // once.
    bool indexed(const Unit* u) const {
        const NewGameModel::Bucket& bucket = index->bucketAt(u->indexX, u->indexY);
        return std::count_if(bucket.begin(), bucket.end(), [u](const auto& e) { return e.unit == u; }) == 1;
    }
    float labelTag(const std::string& name) const { return imageUVs.at(name).left; }
};

// From these rows: a general who is also a captain takes hl_gene, a captain alone takes hl_cap,
// and a player-controlled general gets no label. The player's own person gets hl_ply.
TEST_F(UnitDeathTest, PlacementPutsTheUnitIntoPlayUnderItsLabel) {
    const struct {
        bool playerPerson;
        bool player;
        bool general;
        bool captain;
        const char* label;
    } cases[] = {
        {false, false, false, false, nullptr},
        {false, false, true, true, "hl_gene"},
        {false, false, false, true, "hl_cap"},
        // The player's units carry no rank, only the player's own person a label.
        {false, true, true, false, nullptr},
        {true, true, false, false, "hl_ply"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label ? c.label : "none");
        Unit* u = build();
        u->record->isPlayerPerson = c.playerPerson;
        u->playerControlled = c.player ? 1 : 0;
        u->isGeneral = c.general ? 1 : 0;
        u->isCaptain = c.captain ? 1 : 0;
        u->placeOnField(300, 400, 4, 0);
        EXPECT_EQ(u->footX, 300);
        EXPECT_EQ(u->footY, 400);
        EXPECT_EQ(u->facing, 4);
        EXPECT_EQ(u->bottom, 400);
        // The sprite stands on the foot: its bottom is the foot y, and its left is 16 left of the
        // foot x.
        EXPECT_EQ(u->left, 284);
        EXPECT_EQ(u->indexX, 300);
        EXPECT_TRUE(indexed(u));
        EXPECT_TRUE(battletest::filedOnce(window, *u));
        EXPECT_TRUE(acting(*u));
        // A general shows on the minimap as its side's label, not as a triangle.
        EXPECT_EQ(miniMapWnd.hasDot(u->minimapDot.get()), !c.general);
        EXPECT_TRUE(u->isAttached(u->circleMark.get()));
        EXPECT_EQ(u->isAttached(u->headLabel.get()), c.label != nullptr);
        if (c.label) {
            EXPECT_EQ(u->headLabel->picture.left, labelTag(c.label));
        }
        EXPECT_FALSE(u->dead);
    }
}

// Mode 1 puts the unit into the index and onto the minimap but keeps it dead, unscheduled, unfiled
// and without a circle.
TEST_F(UnitDeathTest, ASummonedUnitWaitsDeadInTheIndexThenComesIntoPlay) {
    Unit* u = build();
    u->placeOnField(500, 520, 2, 1);
    EXPECT_TRUE(u->dead);
    EXPECT_TRUE(indexed(u));
    EXPECT_TRUE(miniMapWnd.hasDot(u->minimapDot.get()));
    EXPECT_FALSE(acting(*u));
    EXPECT_FALSE(battletest::filedOnce(window, *u));
    EXPECT_FALSE(u->isAttached(u->circleMark.get()));

    // Mode 2 brings the waiting unit into play. It keeps the stored position 500 instead of 0,0
    // but takes the new facing 2.
    u->placeOnField(0, 0, 6, 2);
    EXPECT_FALSE(u->dead);
    EXPECT_EQ(u->footX, 500);
    EXPECT_EQ(u->facing, 2);
    EXPECT_TRUE(acting(*u));
    EXPECT_TRUE(battletest::filedOnce(window, *u));
    EXPECT_TRUE(u->isAttached(u->circleMark.get()));
}

TEST_F(UnitDeathTest, ARaisedGroundLiftsTheSpriteButNotTheFoot) {
    stage.width = 40;
    stage.height = 40;
    // A 40 by 40 grid of cells so cellAt can find a cell for the point 300,400.
    stage.cells = std::make_unique<FieldData[]>(40 * 40);
    stage.cellAt(300, 400)->altitude = 20;
    Unit* u = build();
    u->placeOnField(300, 400, 4, 0);
    EXPECT_EQ(u->groundHeight, 20);
    // Altitude 20 lifts only the drawn sprite, 400 - 20 = 380. The foot and index row stay at 400.
    EXPECT_EQ(u->bottom, 380);
    EXPECT_EQ(u->footY, 400);
    EXPECT_EQ(u->indexY, 400);
}

TEST_F(UnitDeathTest, DeathTakesTheUnitAndItsSummonsOffTheFieldOnce) {
    Troop* troop = new Troop(nullptr, &side);
    Unit* a = build(troop);
    Unit* b = build(troop);
    Unit* summoned = build();
    // A summon that dies before it was ever placed.
    Unit* waiting = build();
    a->children = {summoned, waiting};
    a->placeOnField(300, 300, 4, 0);
    b->placeOnField(400, 300, 4, 0);
    summoned->placeOnField(300, 400, 4, 0);
    a->hp = 50;
    const int32_t spreadOfTwo = troop->spread;
    // All four built units count as living, including the summon that was never placed.
    ASSERT_EQ(side.livingUnits, 4);

    a->die();
    EXPECT_TRUE(a->dead);
    EXPECT_TRUE(a->record->isDead);
    EXPECT_EQ(a->hp, 0);
    EXPECT_TRUE(summoned->dead);
    EXPECT_TRUE(waiting->dead);
    EXPECT_FALSE(b->dead);
    // a and both of its summons die, so only b remains of the four.
    EXPECT_EQ(side.livingUnits, 1);
    EXPECT_FALSE(indexed(a));
    EXPECT_FALSE(indexed(summoned));
    EXPECT_FALSE(battletest::filedOnce(window, *a));
    EXPECT_FALSE(acting(*a));
    EXPECT_FALSE(miniMapWnd.hasDot(a->minimapDot.get()));
    EXPECT_FALSE(a->isAttached(a->circleMark.get()));
    // One flash for each summon; the troop spreads for its one member left.
    EXPECT_EQ(pooledInUse<FlashObj>(), 2);
    EXPECT_LT(troop->spread, spreadOfTwo);

    // A second death changes neither the living count nor the flashes.
    a->die();
    EXPECT_EQ(side.livingUnits, 1);
    EXPECT_EQ(pooledInUse<FlashObj>(), 2);
}

TEST_F(UnitDeathTest, LeavingTheFieldDiesWithAFlashAndTheRetreatText) {
    Unit* u = build();
    u->placeOnField(300, 300, 4, 0);
    // The unit is marked as escaping before it leaves the field.
    u->escaping = 1;
    u->leaveField();
    EXPECT_TRUE(u->dead);
    EXPECT_TRUE(u->leftField);
    EXPECT_FALSE(indexed(u));
    EXPECT_EQ(pooledInUse<FlashObj>(), 1);
    EXPECT_EQ(pooledInUse<FlyText>(), 1);
}

// markDead zeroes hp and marks the record without changing the side's living count. A troop is
// wiped out only when its other member is already dead, and a unit without a troop is accepted.
TEST_F(UnitDeathTest, MarkingDeadWipesOutATroopWithNoOneLeftAndNeedsNoTroop) {
    const struct {
        bool withTroop;
        bool otherAlive;
        bool wipedOut;
    } cases[] = {{true, true, false}, {true, false, true}, {false, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.withTroop << " " << c.otherAlive);
        Troop* troop = c.withTroop ? new Troop(nullptr, &side) : nullptr;
        Unit* other = build(troop);
        other->dead = c.otherAlive ? 0 : 1;
        Unit* u = build(troop);
        u->hp = 30;
        const int32_t living = side.livingUnits;
        u->markDead();
        EXPECT_TRUE(u->dead);
        EXPECT_TRUE(u->record->isDead);
        EXPECT_EQ(u->hp, 0);
        EXPECT_EQ(side.livingUnits, living);
        if (troop) {
            EXPECT_EQ(troop->wipedOut != 0, c.wipedOut);
        }
    }
}

// The first order reports false, doubles move 60 to 120 and resets the speed factor and timer.
// Only a troop unit schedules its speech, with a counter between -64 and -1.
TEST_F(UnitDeathTest, ARetreatDoublesTheMoveOnceAndStartsTheSpeechOfATroopUnit) {
    const struct {
        bool withTroop;
        bool speech;
    } cases[] = {{true, true}, {false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.withTroop);
        Troop* troop = c.withTroop ? new Troop(nullptr, &side) : nullptr;
        Unit* u = build(troop);
        u->placeOnField(640, 640, 4, 0);
        u->move = 60;
        u->speedFactor = 0.5;
        u->speedTimer = 9;
        u->chasePoint = {700, 700};
        EXPECT_FALSE(u->startRetreat(true));
        EXPECT_TRUE(u->escaping);
        EXPECT_EQ(u->move, 120);
        EXPECT_EQ(u->speedFactor, 1.0);
        EXPECT_EQ(u->speedTimer, 0);
        EXPECT_EQ(u->retreatSpeech->counter < 0, c.speech);
        EXPECT_EQ(acting(*u->retreatSpeech), c.speech);
        if (c.speech) {
            EXPECT_GE(u->retreatSpeech->counter, -64);
        }

        // A second order changes nothing.
        EXPECT_FALSE(u->startRetreat(false));
        EXPECT_EQ(u->move, 120);
    }
}

// While the side fights, cancelling restores baseMove (60), clears the chase target and
// unschedules the speech. While the whole side retreats, the unit keeps escaping at 120.
TEST_F(UnitDeathTest, CancellingARetreatRestoresTheMoveUnlessTheWholeSideRetreats) {
    const struct {
        int32_t sideState;
        bool stillEscaping;
    } cases[] = {{Person::kFighting, false}, {Person::kSideRetreating, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sideState);
        side.commandState = c.sideState;
        Unit* u = build(new Troop(nullptr, &side));
        u->placeOnField(640, 640, 4, 0);
        u->move = u->baseMove = 60;
        u->startRetreat(true);
        // The chase target is set to the unit itself only so the test can see whether cancelling
        // clears it.
        u->chaseTarget = u;
        u->cancelRetreat();
        EXPECT_EQ(u->escaping != 0, c.stillEscaping);
        EXPECT_EQ(u->move, c.stillEscaping ? 120 : 60);
        EXPECT_EQ(u->chaseTarget == nullptr, !c.stillEscaping);
        EXPECT_EQ(acting(*u->retreatSpeech), c.stillEscaping);
    }
}
