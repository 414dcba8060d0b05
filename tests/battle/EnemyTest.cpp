// The computer commander: the troop pass with its charges, screens, claims and regroups, the
// state it leaves, the delays of its orders, and the schedule of its passes in a watched battle.
#include "battle/Enemy.h"
#include "battle/BattleHarness.h"
#include "battle/BattleOrders.h"
#include "battle/FlatField.h"
#include "battle/GrassMap.h"
#include "battle/Troop.h"
#include "battle/Unit.h"
#include "flow/GameManager.h"
#include "flow/GameEvent.h"
#include "gamedata/GameData.h"
#include "gamedata/PowerData.h"
#include "platform/Sys.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Two commanders on a wide flat field: ours (kind 2, attacking) and the foe (kind 4, defending).
struct CommanderPassField : battletest::FlatField {
    // Our commander is the FlatField's side; the foe is a second Enemy of the other computer kind.
    Enemy foe{Person::kSecondComputerKind};
    PowerData ourPower, foePower;

    CommanderPassField() : FlatField(8192, 8192) {
        // Each commander gets its own power, a side index and the other as its opponent, linking
        // the two both ways.
        side.setSide(&ourPower, 0, &foe);
        foe.setSide(&foePower, 1, &side);
    }

    // A troop of the owner; its members stand 10 px apart in a row from (x, y).
    Troop* troopAt(Person& owner, int32_t x, int32_t y, int32_t stance = 0, int32_t size = 1) {
        // Foot and index positions start equal, so a test can move only one of them.
        auto* t = new Troop(nullptr, &owner);
        for (int32_t k = 0; k < size; ++k) {
            auto* u = addUnit<Unit>(owner, 8);
            u->footX = u->indexX = x + 10 * k;
            u->footY = u->indexY = y;
            u->stance = stance;
            // With a range of 300, the charge distance compared against is 600.
            u->attackRange = 300;
            t->addUnit(u);
        }
        return t;
    }
};

// The stance these tests give ranged units; 0 stands for melee.
constexpr int32_t kRanged = 1;

// Checks both the claim and the order: the troop's target must be the unit, and the first member's
// pending order must point at that unit's index position.
bool orderedTo(const Troop* troop, const Unit* target) {
    return troop->target == target && troop->members.front()->pendingOrder.x == target->indexX &&
           troop->members.front()->pendingOrder.y == target->indexY;
}

} // namespace

// Runs once with the pass left immediate and once with immediatePass cleared, then checks the
// delays drawn for 12 troops.
TEST(Enemy, TheFirstPassAfterPreparingOrdersWithoutDelayAndLaterPassesDrawDelays) {
    for (const bool immediate : {true, false}) {
        // Reseeding inside the loop gives both runs the same random sequence, so only
        // immediatePass differs between them.
        plat::srand15(11);
        CommanderPassField field;
        std::vector<Troop*> ours;
        for (int32_t k = 0; k < 12; ++k) {
            ours.push_back(field.troopAt(field.side, 100 + 200 * k, 100));
            field.troopAt(field.foe, 100 + 200 * k, 3000);
        }
        field.side.prepareBattle();
        // prepareBattle starts the frame counter at -100 and puts the side into the fighting
        // state.
        EXPECT_EQ(field.side.frameCounter, -100);
        EXPECT_EQ(field.side.state(), Person::kFighting);
        // Clearing immediatePass makes this pass behave like a later one, which draws delays.
        if (!immediate)
            field.side.immediatePass = 0;
        field.side.assignTroopTargets();
        int32_t delayed = 0;
        for (const Troop* troop : ours) {
            ASSERT_NE(troop->target, nullptr);
            const int32_t delay = troop->members.front()->pendingOrderDelay;
            EXPECT_GE(delay, 0);
            EXPECT_LT(delay, 200);
            // Counts troops whose first member got a non-zero delay.
            delayed += delay > 0 ? 1 : 0;
        }
        if (immediate)
            EXPECT_EQ(delayed, 0);
        else
            EXPECT_GT(delayed, 6);
    }
}

// Each case places a member's seen target at a distance and checks whether the troop charges it
// instead of claiming the enemy troop.
TEST(Enemy, MeleeTroopsChargeRangedEnemiesSeenUnderTwiceTheirAttackRange) {
    const struct {
        double seenAt;
        int32_t enemyStance;
        bool leaderRetreats;
        bool charged;
    } cases[] = {
        {500.0, kRanged, false, true},
        {650.0, kRanged, false, false},
        // Strictly under twice the range of 300.
        {600.0, kRanged, false, false},
        {599.9, kRanged, false, true},
        {500.0, 0, false, false},
        // The retreating leader is passed over; the next member sees the archer.
        {500.0, kRanged, true, true},
    };
    // A fresh field per case, so no target or order carries over.
    for (const auto& c : cases) {
        CommanderPassField field;
        Troop* ours = field.troopAt(field.side, 100, 100, 0, 2);
        // Far beyond the screening reach, so only a charge or a claim can send ours there.
        Troop* theirs = field.troopAt(field.foe, 100, 4000, c.enemyStance, 2);
        // The seen unit is the second enemy member, while a claim goes to the first, so the
        // expected target tells a charge from a claim.
        Unit* seen = theirs->members[1];
        // With a retreating leader the second member does the looking, and the first is marked
        // escaping.
        Unit* looking = ours->members[c.leaderRetreats ? 1 : 0];
        if (c.leaderRetreats)
            ours->members[0]->escaping = 1;
        looking->target = seen;
        looking->targetDistance = c.seenAt;
        field.side.assignTroopTargets();
        EXPECT_EQ(ours->target, c.charged ? seen : theirs->members[0]) << c.seenAt << " " << c.enemyStance;
    }
}

// Only the second member sees an archer, at a distance of 100. The first member has no target,
// which ends the search, so the troop claims the enemy troop instead of charging.
TEST(Enemy, AMemberWithoutATargetEndsTheLookForACharge) {
    CommanderPassField field;
    Troop* ours = field.troopAt(field.side, 100, 100, 0, 2);
    Troop* theirs = field.troopAt(field.foe, 100, 4000, kRanged, 2);
    ours->members[1]->target = theirs->members[1];
    ours->members[1]->targetDistance = 100.0;
    field.side.assignTroopTargets();
    EXPECT_EQ(ours->target, theirs->members[0]);
}

// The swords stand 300 px off and the archers 900 to 961 px off. The archers win while they are
// within 960 px inclusive; at 961 the order goes to the swords.
TEST(Enemy, AMeleeTroopScreensTheNearestRangedTroopWithin960Pixels) {
    const struct {
        int32_t archersAt;
        bool screened;
    } cases[] = {{900, true}, {960, true}, {961, false}};
    for (const auto& c : cases) {
        CommanderPassField field;
        Troop* ours = field.troopAt(field.side, 1000, 1000);
        Troop* swords = field.troopAt(field.foe, 1300, 1000);
        Troop* archers = field.troopAt(field.foe, 1000, 1000 + c.archersAt, kRanged);
        field.side.assignTroopTargets();
        EXPECT_TRUE(orderedTo(ours, c.screened ? archers->members[0] : swords->members[0])) << c.archersAt;
    }
}

// Enemy troops stand 300 px apart beyond the screening reach. Own troops are spread over them, so
// each is claimed once before any is claimed twice. For example, 3 own against 2 enemy gives 2 on
// the nearest and 1 on the other.
TEST(Enemy, OwnTroopsClaimEnemyTroopsUntilAllAreTakenThenAgain) {
    const struct {
        int32_t own;
        int32_t enemy;
        // Own troops sent to each enemy troop, nearest first.
        std::vector<int32_t> claims;
    } cases[] = {
        {2, 1, {2}},
        {3, 2, {2, 1}},
        {2, 2, {1, 1}},
        {1, 3, {1, 0, 0}},
    };
    for (const auto& c : cases) {
        // The same claims must come out under three seeds, so the random draws do not change who
        // claims what.
        for (const uint32_t seed : {1u, 2u, 3u}) {
            plat::srand15(seed);
            CommanderPassField field;
            std::vector<Troop*> ours, theirs;
            for (int32_t k = 0; k < c.own; ++k)
                ours.push_back(field.troopAt(field.side, 1000 + 40 * k, 1000));
            for (int32_t k = 0; k < c.enemy; ++k)
                theirs.push_back(field.troopAt(field.foe, 1000, 2000 + 300 * k));
            field.side.assignTroopTargets();
            // claims[k] counts the own troops whose target is enemy troop k's first member.
            std::vector<int32_t> claims(theirs.size(), 0);
            for (const Troop* troop : ours)
                for (size_t k = 0; k < theirs.size(); ++k)
                    claims[k] += troop->target == theirs[k]->members[0] ? 1 : 0;
            EXPECT_EQ(claims, c.claims) << c.own << " against " << c.enemy << ", seed " << seed;
        }
    }
}

// Three members are displaced from the leader by strayAt. A 30 px spread keeps the troop together;
// 5000 px scatters it.
TEST(Enemy, AScatteredTroopRegroupsForOnePassWithoutDelay) {
    const struct {
        int32_t strayAt;
        bool regroups;
    } cases[] = {{30, false}, {5000, true}};
    for (const auto& c : cases) {
        CommanderPassField field;
        Troop* ours = field.troopAt(field.side, 1000, 1000, 0, 4);
        // Only indexY moves, so the scatter the pass sees comes from the index positions; the foot
        // positions stay in a row.
        for (size_t k = 1; k < ours->members.size(); ++k)
            ours->members[k]->indexY += c.strayAt;
        Troop* theirs = field.troopAt(field.foe, 1000, 4000);
        field.side.assignTroopTargets();
        // A regroup order targets the troop's own leader, marked in place and without delay.
        if (c.regroups) {
            EXPECT_EQ(ours->target, ours->members[0]);
            EXPECT_EQ(ours->members[0]->pendingOrderInPlace, 1);
            EXPECT_EQ(ours->members[0]->pendingOrderDelay, 0);
        }
        // Still scattered: the next pass goes for the enemy all the same.
        field.side.assignTroopTargets();
        EXPECT_TRUE(orderedTo(ours, theirs->members[0])) << c.strayAt;
        // The attack pass clears the in-place mark left by the regroup.
        EXPECT_EQ(ours->members[0]->pendingOrderInPlace, 0);
        field.side.assignTroopTargets();
        // The third pass regroups again, so in these passes a scattered troop alternates between a
        // regroup and an attack.
        EXPECT_EQ(ours->target, c.regroups ? ours->members[0] : theirs->members[0]) << c.strayAt;
    }
}

// Covers a foe with no troops, one whose troops are all dead, and one with a living troop.
TEST(Enemy, AnOpponentWithoutLivingTroopsLeavesState3AndNoOrders) {
    const struct {
        int32_t enemyTroops;
        bool enemyDead;
        int32_t state;
    } cases[] = {{0, false, Person::kOpponentBeaten},
                 {2, true, Person::kOpponentBeaten},
                 {1, false, Person::kFighting}};
    for (const auto& c : cases) {
        CommanderPassField field;
        Troop* ours = field.troopAt(field.side, 1000, 1000);
        for (int32_t k = 0; k < c.enemyTroops; ++k)
            field.troopAt(field.foe, 1000, 2000 + 100 * k)->members[0]->dead = c.enemyDead ? 1 : 0;
        // The pass starts from kSideAssigned and must move to either kOpponentBeaten or kFighting.
        field.side.commandState = Person::kSideAssigned;
        field.side.assignTroopTargets();
        EXPECT_EQ(field.side.state(), c.state);
        // Only a fighting side hands out orders.
        EXPECT_EQ(ours->target != nullptr, c.state == Person::kFighting);
    }
}

// The leader is the first member not escaping. No order is given when that leader is
// player-controlled, whatever the other member is.
TEST(Enemy, TroopsLedByThePlayerGetNoOrders) {
    const struct {
        bool leaderPlayerControlled;
        bool leaderRetreats;
        bool secondPlayerControlled;
        bool ordered;
    } cases[] = {
        {false, false, false, true},
        {true, false, false, false},
        // The retreating first member does not lead: the player-controlled second does.
        {false, true, true, false},
        {false, true, false, true},
    };
    for (const auto& c : cases) {
        CommanderPassField field;
        Troop* ours = field.troopAt(field.side, 1000, 1000, 0, 2);
        ours->members[0]->playerControlled = c.leaderPlayerControlled ? 1 : 0;
        ours->members[0]->escaping = c.leaderRetreats ? 1 : 0;
        ours->members[1]->playerControlled = c.secondPlayerControlled ? 1 : 0;
        field.troopAt(field.foe, 1000, 2000);
        field.side.assignTroopTargets();
        EXPECT_EQ(ours->target != nullptr, c.ordered);
        // A skipped troop still leaves the side in the fighting state.
        EXPECT_EQ(field.side.state(), Person::kFighting);
    }
}

namespace {

// Both armies list two csFoot units, whose only skill is a sword cut of range 40.
const char* const kCommanderScheduleScript = "context {\n"
                                             " csFoes = csFoot, csFoot\n"
                                             " csOurs = csFoot, csFoot\n"
                                             "}\n"
                                             "field grass {\n image = grass\n}\n"
                                             "skill csCut {\n func = sword\n range = 40\n}\n"
                                             "class csFoot {\n image = soldier\n hp = 60\n speed = 90\n"
                                             " move = 120\n skill = csCut\n}\n";

// A watched map battle of two computer commanders, deployed and past its fade.
void startWatchedCommanderBattle(battletest::BattleHarness& harness) {
    harness.write("stage/field.map", battletest::grassMapBytes(30));
    // Writes the map first so that startUp can find it.
    ASSERT_TRUE(harness.startUp(kCommanderScheduleScript, 3));
    GameData& data = harness.manager().gameData;
    // An equal minimum and maximum of 6 leave no range for either army's size.
    data.setVariableText("atk_army", "csOurs", true);
    data.setVariableInt("atk_min", 6, true);
    data.setVariableInt("atk_max", 6, true);
    data.setVariableText("def_army", "csFoes", true);
    data.setVariableInt("def_min", 6, true);
    data.setVariableInt("def_max", 6, true);
    harness.setMapBattle("field");
    // As the battle's preparation leaves them when no power is named.
    GameEvent& event = harness.manager().gameEvent;
    event.attackingPower = event.defendingPower = &data.neutralPower;
    harness.startBattleStage();
    // Without the opening's captions nothing modal outlasts the fade.
    event.scriptFrames.clear();
    harness.runFrames(60);
    // Nothing modal may remain, or the frames run later would not act the battle.
    EXPECT_FALSE(harness.manager().task.isModal());
}

// The acted frames (from 1) in which each computer commander ran a pass, over the frames run;
// pausedFrom..pausedTo (frames of the loop) pass paused.
std::map<int32_t, std::vector<int32_t>> commanderPassFrames(int32_t frames, int32_t pausedFrom = 0,
                                                            int32_t pausedTo = 0) {
    battletest::BattleHarness harness(160, 120);
    startWatchedCommanderBattle(harness);
    GameEvent& event = harness.manager().gameEvent;
    // Both computer commanders of the watched battle must have been given a power.
    Enemy* const commanders[] = {event.enemy1, event.enemy2};
    for (Enemy* commander : commanders)
        EXPECT_NE(commander->sidePower, nullptr);
    battletest::beginFighting(harness);
    std::map<int32_t, std::vector<int32_t>> passes;
    for (int32_t frame = 1; frame <= frames; ++frame) {
        // Pauses loop frames pausedFrom up to pausedTo - 1. The default 0..0 never pauses.
        harness.manager().task.setPaused(frame >= pausedFrom && frame < pausedTo);
        // Clearing commandState before each frame makes any non-zero value after it mark a pass in
        // that frame.
        for (Enemy* commander : commanders)
            commander->commandState = 0;
        harness.runFrames(1);
        for (Enemy* commander : commanders)
            if (commander->commandState != 0)
                passes[commander->kind].push_back(frame);
    }
    return passes;
}

} // namespace

// One commander passes at frames 1, 301 and 601. The other passes at 1, then at 101, then 300
// frames later at 401.
TEST(EnemySchedule, BothCommandersOfAWatchedBattlePassAtOnceThenEvery300FramesTheAttacker100Later) {
    const auto passes = commanderPassFrames(650);
    EXPECT_EQ(passes.at(Person::kSecondComputerKind), (std::vector<int32_t>{1, 301, 601}));
    EXPECT_EQ(passes.at(Person::kMainComputerKind), (std::vector<int32_t>{1, 101, 401}));
}

// Frames 50 to 89 are paused, 40 frames. The passes due at 301 and 101 move to 341 and 141, and
// the one after 141 follows 300 later at 441.
TEST(EnemySchedule, APauseShiftsThePasses) {
    const auto passes = commanderPassFrames(500, 50, 90);
    EXPECT_EQ(passes.at(Person::kSecondComputerKind), (std::vector<int32_t>{1, 341}));
    EXPECT_EQ(passes.at(Person::kMainComputerKind), (std::vector<int32_t>{1, 141, 441}));
}

// After one frame every defending troop has a target, and within 30 more frames at least one
// defender has moved.
TEST(EnemySchedule, TheDefendersOfAWatchedBattleMarchAfterTheFirstPass) {
    battletest::BattleHarness harness(160, 120);
    startWatchedCommanderBattle(harness);
    Enemy* defender = harness.manager().gameEvent.enemy2;
    ASSERT_FALSE(defender->troops.empty());
    std::vector<Point> before;
    // Positions are kept in the order of defender->units, which the later comparison indexes the
    // same way.
    for (const Unit* unit : defender->units)
        before.push_back({unit->footX, unit->footY});
    battletest::beginFighting(harness);
    harness.runFrames(1);
    for (const Troop* troop : defender->troops)
        EXPECT_NE(troop->target, nullptr);
    harness.runFrames(30);
    int32_t moved = 0;
    for (size_t k = 0; k < before.size(); ++k)
        moved += defender->units[k]->footX != before[k].x || defender->units[k]->footY != before[k].y ? 1 : 0;
    EXPECT_GT(moved, 0);
}
