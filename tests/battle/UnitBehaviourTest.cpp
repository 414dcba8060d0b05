// A battle unit's frame: pacing of decisions and searches, target choice, contact and its draws,
// formation orders, escape from the field, regeneration, morale, life bar and damage numbers.
#include "battle/Block.h"
#include "battle/DungeonObjects.h"
#include "battle/Enemy.h"
#include "battle/FlatField.h"
#include "battle/NewGameModel.h"
#include "battle/Troop.h"
#include "battle/Unit.h"
#include "battle/UnitAttachments.h"
#include "flow/GameEvent.h"
#include "gamedata/ContextSettings.h"
#include "gamedata/GameDataTestUtil.h"
#include "gamedata/SkillData.h"
#include "platform/Sys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Game data for every test: a class, the bhFoot unit that `unit()` builds each time, and two
// skills whose func is sword or missile; only the last test uses the skills, to give a unit a
// close or a ranged weapon.
const char* const kBehaviourWorld = R"(
class bhSoldier
{
	image = sol
}
unit bhFoot
{
	class = bhSoldier
}
skill bhSlash
{
	func = sword
}
skill bhShot
{
	func = missile
}
)";

// Sets a tuning value for one test.
template <typename T> class BehaviourTuning {
  public:
    // Remembers the global's current value and writes the wanted one; the destructor writes the
    // remembered value back. Copying is deleted so that only one object restores a given value.
    BehaviourTuning(T& value, T wanted) : value_(value), saved_(value) { value = wanted; }
    ~BehaviourTuning() { value_ = saved_; }
    BehaviourTuning(const BehaviourTuning&) = delete;
    BehaviourTuning& operator=(const BehaviourTuning&) = delete;

  private:
    // A reference to the tuned global; the global must outlive this object.
    T& value_;
    T saved_;
};

// Two computer sides against each other on a flat 2560-pixel field while the battle runs; each side
// owns the units made for it.
struct BehaviourField {
    // Members are built in declaration order, so the world exists before `unit()` or the
    // constructor body use its data and event. The three tunings are put back in reverse order
    // when the field is destroyed.
    std::unique_ptr<gdtest::World> world = gdtest::load(kBehaviourWorld);
    battletest::FlatField field{2560, 2560};
    Enemy foes{Person::kSecondComputerKind};
    // The decision threshold is 3000 and the search threshold is 100; the expected numbers in the
    // tests below are traced from these two values.
    BehaviourTuning<int32_t> actionBdr{unitActionBdr, 3000};
    BehaviourTuning<int32_t> searchBdr{unitSearchBdr, 100};
    BehaviourTuning<bool> seenFromAbove{quotaView, false};

    // Gives each side the other as opponent, gives the foes the field's stage, marks the battle as
    // running and seeds the game's generator with 11, so every field starts from the same draws.
    BehaviourField() {
        field.side.setSide(nullptr, 0, &foes);
        foes.setSide(nullptr, 1, &field.side);
        foes.fieldStage = &field.stage;
        world->event.inBattle = true;
        plat::srand15(11);
    }

    // The friendly side is the flat field's own person; `foes` is the side set against it.
    Person& friends() { return field.side; }

    // Builds a fresh bhFoot record and a Unit owned by `owner` on the field's stage, at speed 100.
    // The unit joins the troop only when one is given. Inserting it into the field's model at its
    // foot position is what lets searches, adjacency and flight find it; a unit taken out of the
    // model is no longer seen there.
    Unit* unit(Person& owner, int32_t x, int32_t y, Troop* troop = nullptr) {
        UnitData* record = world->data->createPerson("bhFoot", false, false);
        auto* u = new Unit(nullptr, world->data.get(), &world->event, &field.stage, record, &owner, troop);
        if (troop)
            troop->addUnit(u);
        u->speed = 100;
        u->footX = x;
        u->footY = y;
        field.model.insertAt(x, y, u);
        return u;
    }

    // An open map of cells x cells with its route tables; the battle's field rectangle is the map's.
    void openMap(int32_t cells) {
        // The first two bytes give the map's size in cells, and cells x cells fill bytes follow.
        // Each size is cast to a byte, so `cells` must stay within 255; the tests use 80 and 100.
        std::vector<uint8_t> bytes{static_cast<uint8_t>(cells), static_cast<uint8_t>(cells)};
        bytes.insert(bytes.end(), static_cast<size_t>(cells) * static_cast<size_t>(cells), 0xFF);
        field.stage.loadMap(nullptr, nullptr, bytes, "stage/bh.map");
        world->event.battleBounds = field.stage.displayRect;
    }
};

// Writes a route as "(x,y)" pairs with no separator; an empty route gives an empty string. Tests
// compare whole routes or their endings as text.
std::string behaviourRoute(const std::vector<Point>& route) {
    std::string text;
    for (const Point& p : route)
        text += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
    return text;
}

// How many draws of the game's generator the action took: the draws that follow it are found again
// in the seed's sequence.
int32_t behaviourDrawsTaken(const std::function<void()>& action) {
    constexpr uint32_t kSeed = 4242;
    constexpr int32_t kProbe = 4;
    plat::srand15(kSeed);
    action();
    int32_t after[kProbe];
    for (int32_t& v : after)
        v = plat::rand15();
    std::vector<int32_t> sequence;
    plat::srand15(kSeed);
    // The extra kProbe values keep the four-value comparison inside the vector for every k up to
    // 199.
    for (int32_t k = 0; k < 200 + kProbe; ++k)
        sequence.push_back(plat::rand15());
    for (int32_t k = 0; k < 200; ++k) {
        if (std::equal(after, after + kProbe, sequence.begin() + k))
            return k;
    }
    return -1;
}

} // namespace

// The gauge rises by the unit's speed each frame, and a decision happens when it reaches the
// threshold plus a random 1..300. At speed 50, 3001/50 rounds up to 61 frames and 3300/50 is 66.
// At speed 300, both 3001 and 3300 need 11 frames.
TEST(UnitBehaviour, DecisionsFollowTheSpeed) {
    const struct {
        int32_t speed;
        int32_t shortest;
        int32_t longest;
    } cases[] = {
        // (3000 + 1..300) / 100.
        {100, 31, 33},
        {50, 61, 66},
        {300, 11, 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        BehaviourField f;
        Unit* u = f.unit(f.friends(), 500, 500);
        u->speed = c.speed;
        std::vector<int32_t> decisions;
        for (int32_t frame = 1; frame <= 2000; ++frame) {
            // A drop in the action gauge marks a decision, because only a decision spends the
            // gauge.
            const int32_t before = u->actionGauge;
            u->act();
            if (u->actionGauge < before)
                decisions.push_back(frame);
        }
        // A new unit decides on its first frame.
        ASSERT_FALSE(decisions.empty());
        EXPECT_EQ(decisions.front(), 1);
        int32_t shortest = INT_MAX, longest = 0;
        // Gaps are measured between consecutive decisions, so the decision on frame 1 only starts
        // the first gap.
        for (size_t k = 1; k < decisions.size(); ++k) {
            shortest = std::min(shortest, decisions[k] - decisions[k - 1]);
            longest = std::max(longest, decisions[k] - decisions[k - 1]);
        }
        EXPECT_EQ(shortest, c.shortest);
        EXPECT_EQ(longest, c.longest);
    }
}

// One frame of act for a live unit in a running battle raises the gauge from 0 by its speed of 100
// and the search counter from 100 to 101. A stopped battle or a dead unit leaves both unchanged.
TEST(UnitBehaviour, NothingHappensOutsideARunningBattleOrWhenDead) {
    const struct {
        bool running;
        bool dead;
        bool acts;
    } cases[] = {{true, false, true}, {false, false, false}, {true, true, false}};
    for (const auto& c : cases) {
        BehaviourField f;
        Unit* u = f.unit(f.friends(), 500, 500);
        f.world->event.inBattle = c.running;
        u->dead = c.dead;
        u->actionGauge = 0;
        u->act();
        EXPECT_EQ(u->actionGauge, c.acts ? 100 : 0) << c.running << c.dead;
        EXPECT_EQ(u->searchCounter, c.acts ? 101 : 100) << c.running << c.dead;
    }
}

// A counter that has reached the threshold triggers a search, which restarts it at a random value
// from -bdr/10 to bdr/10 - 1: -10..9 for 100 and -20..19 for 200. The 2000 trials are there to
// reach both ends.
TEST(UnitBehaviour, TargetSearchesRestartTheCounterAroundZero) {
    const struct {
        int32_t bdr;
        int32_t lowest;
        int32_t highest;
    } cases[] = {{100, -10, 9}, {200, -20, 19}};
    for (const auto& c : cases) {
        BehaviourField f;
        // Declared after the field, so it is destroyed first: the search threshold returns to the
        // field's 100 before the field restores the original value.
        const BehaviourTuning<int32_t> tuning(unitSearchBdr, c.bdr);
        Unit* u = f.unit(f.friends(), 500, 500);
        int32_t lowest = INT_MAX, highest = INT_MIN;
        for (int32_t k = 0; k < 2000; ++k) {
            u->searchCounter = c.bdr;
            u->chooseTarget();
            lowest = std::min(lowest, u->searchCounter);
            highest = std::max(highest, u->searchCounter);
        }
        EXPECT_EQ(lowest, c.lowest) << c.bdr;
        EXPECT_EQ(highest, c.highest) << c.bdr;
    }
}

// At (1000,1000) the foes are 300 pixels to the right and 200 below, so a full search picks index
// 1 at 200. An adjacent foe at 40 wins over both. Between searches (counter 50) only the adjacent
// enemy can become the target; without one the target is null and the distance is INT_MAX as a
// double. In every case nearestEnemy ends equal to target.
TEST(UnitBehaviour, SearchesFindTheNearestEnemyAndMeanwhileOnlyAnAdjacentOne) {
    const struct {
        const char* name;
        bool searchDue;
        bool opponent;
        bool adjacent;
        int32_t target;
        double distance;
    } cases[] = {
        // Foes at 300 and 200 pixels; an adjacent one at 40.
        {"search", true, true, false, 1, 200.0},
        {"search with a foe next to it", true, true, true, 2, 40.0},
        {"between searches", false, true, false, -1, 2147483647.0},
        {"between searches a foe comes close", false, true, true, 2, 40.0},
        // Watching play: no opponent, nothing found.
        {"no opponent", true, false, false, -1, 2147483647.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BehaviourField f;
        if (!c.opponent)
            f.field.side.opponent = nullptr;
        Unit* u = f.unit(f.friends(), 1000, 1000);
        // The third slot stays null unless the case puts a foe 40 pixels above the unit.
        Unit* foes[] = {f.unit(f.foes, 1300, 1000), f.unit(f.foes, 1000, 1200), nullptr};
        if (c.adjacent)
            foes[2] = f.unit(f.foes, 1000, 960);
        u->searchCounter = c.searchDue ? 100 : 50;
        // Set by hand here; a frame of act finds the adjacent enemy itself, as the contact test
        // shows.
        u->adjacentEnemy = foes[2];
        u->chooseTarget();
        EXPECT_EQ(u->target, c.target < 0 ? nullptr : foes[c.target]);
        EXPECT_EQ(u->nearestEnemy, u->target);
        EXPECT_DOUBLE_EQ(u->targetDistance, c.distance);
    }
}

// A healer's search lists only the living units of its own troop: itself first at distance 0, then
// the unit 100 pixels below. The dead troop member, the friend outside the troop and the foe are
// all left out.
TEST(UnitBehaviour, AHealerListsTheLivingTroopUnitsOfItsSide) {
    BehaviourField f;
    Troop* troop = new Troop(nullptr, &f.friends());
    Unit* healer = f.unit(f.friends(), 1000, 1000, troop);
    healer->hasHeal = 1;
    Unit* near = f.unit(f.friends(), 1000, 1100, troop);
    Unit* fallen = f.unit(f.friends(), 1000, 1200, troop);
    fallen->dead = 1;
    f.unit(f.friends(), 1000, 1300);
    f.unit(f.foes, 1500, 1000);
    healer->searchCounter = 100;
    healer->chooseTarget();
    ASSERT_EQ(healer->healTargets.size(), 2u);
    EXPECT_EQ(healer->healTargets[0].unit, healer);
    EXPECT_EQ(healer->healTargets[1].unit, near);
    EXPECT_DOUBLE_EQ(healer->healTargets[1].distance, 100.0);
}

// Each search adds 5% of the maximum morale, rounded, and caps the result at the maximum: 98 + 5
// gives 100. Morale at or below zero gets nothing.
TEST(UnitBehaviour, MoraleRecoversFivePercentAtEverySearch) {
    const struct {
        int32_t morale;
        int32_t maxMorale;
        int32_t expected;
    } cases[] = {
        {50, 100, 55}, {98, 100, 100}, {100, 100, 100},
        // Gone morale does not come back.
        {0, 100, 0}, {-5, 100, -5},
        // 30 x 0.05 = 1.5, rounded to 2.
        {1, 30, 3},
    };
    for (const auto& c : cases) {
        BehaviourField f;
        Unit* u = f.unit(f.friends(), 500, 500);
        u->noEscape = 1;
        u->morale = c.morale;
        u->maxMorale = c.maxMorale;
        u->searchCounter = 0;
        u->chooseTarget();
        EXPECT_EQ(u->morale, c.expected) << c.morale << "/" << c.maxMorale;
    }
}

// A retreat starts only when morale is zero or less, the unit is not already escaping and noEscape
// is clear. The return value is true only when the call starts a retreat. The escaping flag is set
// then, and an escaping unit keeps it.
TEST(UnitBehaviour, GoneMoraleStartsARetreatUnlessTheUnitNeverEscapes) {
    const struct {
        int32_t morale;
        bool escaping;
        bool noEscape;
        bool retreats;
    } cases[] = {
        {0, false, false, true}, {-3, false, false, true}, {1, false, false, false},
        {0, true, false, false}, {0, false, true, false},
    };
    for (const auto& c : cases) {
        BehaviourField f;
        Unit* u = f.unit(f.friends(), 500, 500);
        u->morale = c.morale;
        u->escaping = c.escaping;
        u->noEscape = c.noEscape;
        EXPECT_EQ(u->retreatIfMoraleGone(), c.retreats) << c.morale << c.escaping << c.noEscape;
        EXPECT_EQ(u->escaping != 0, c.retreats || c.escaping);
    }
}

// With the gauge at 0, this frame lifts it to 100, well short of a decision, so the draws counted
// come only from the contact step against the foe 40 pixels above. Stances 1 and 2 with a sword
// draw once; stance 0, and stance 1 without a sword, do not draw.
TEST(UnitBehaviour, ContactDrawsOnlyForAShooterThatKnowsASword) {
    const struct {
        int32_t stance;
        bool knowsSword;
        bool confused;
        int32_t draws;
    } cases[] = {
        {0, true, false, 0},
        {1, false, false, 0},
        {1, true, false, 1},
        {2, true, false, 1},
        // The adjacent-enemy pick rolls for a confused unit.
        {0, false, true, 1},
    };
    for (const auto& c : cases) {
        BehaviourField f;
        Unit* u = f.unit(f.friends(), 1000, 1000);
        f.unit(f.foes, 1000, 960);
        u->stance = c.stance;
        u->hasSword = c.knowsSword;
        if (c.confused)
            u->ailment[Unit::kConfusion] = -1;
        u->actionGauge = 0;
        EXPECT_EQ(behaviourDrawsTaken([u] { u->act(); }), c.draws) << c.stance << c.knowsSword << c.confused;
        // The adjacency check is skipped for the confused case, where the pick is random.
        if (!c.confused) {
            EXPECT_NE(u->adjacentEnemy, nullptr);
        }
    }
}

// Every search draws once for the counter's restart. Confusion adds one draw, and a confused
// healer adds another: 1 + 1 + 1 = 3. An unconfused healer's list costs no draw.
TEST(UnitBehaviour, SearchesDrawForConfusionOnlyWhenConfused) {
    const struct {
        bool confused;
        bool healer;
        int32_t draws;
    } cases[] = {
        // The counter's restart, then a roll for the searched side and one for the healed side.
        {false, false, 1},
        {false, true, 1},
        {true, false, 2},
        {true, true, 3},
    };
    for (const auto& c : cases) {
        BehaviourField f;
        Unit* u = f.unit(f.friends(), 1000, 1000);
        f.unit(f.foes, 1500, 1000);
        u->hasHeal = c.healer;
        if (c.confused)
            u->ailment[Unit::kConfusion] = -1;
        EXPECT_EQ(behaviourDrawsTaken([u] {
                      u->searchCounter = 100;
                      u->chooseTarget();
                  }),
                  c.draws)
            << c.confused << c.healer;
    }
}

// The foe 40 pixels below counts as adjacent, and leaving is refused while it is there. Once the
// foe is taken out of the model the same call succeeds, even though the Unit object still exists.
TEST(UnitBehaviour, AnEscapingUnitLeavesTheEdgeOnlyWithoutAnAdjacentEnemy) {
    BehaviourField f;
    // 150 pixels from the left edge, inside the 200-pixel margin.
    Unit* u = f.unit(f.friends(), 150, 1000);
    u->escaping = 1;
    Unit* foe = f.unit(f.foes, 150, 1040);
    u->route.push_back({100, 1000});
    EXPECT_FALSE(u->flee(false));
    EXPECT_FALSE(u->leftField);
    f.field.model.removeUnit(foe);
    EXPECT_TRUE(u->flee(false));
    EXPECT_TRUE(u->leftField);
}

// At 250 pixels the unit is outside the 200-pixel margin, so it stays even with a route pointing
// off the edge, and its speed factor reads 1.0.
TEST(UnitBehaviour, AnEscapingUnitInsideTheFieldStays) {
    BehaviourField f;
    Unit* u = f.unit(f.friends(), 250, 1000);
    u->escaping = 1;
    u->route.push_back({100, 1000});
    EXPECT_FALSE(u->flee(false));
    EXPECT_FALSE(u->leftField);
    EXPECT_EQ(u->speedFactor, 1.0);
}

// Flight under fear draws once to keep an existing avoid point and does not draw without one. In
// both cases it clears the speed timer and the factor.
TEST(UnitBehaviour, FlightKeepsAGoalSevenTimesInEight) {
    const struct {
        bool hasGoal;
        int32_t draws;
    } cases[] = {{false, 0}, {true, 1}};
    for (const auto& c : cases) {
        BehaviourField f;
        Unit* u = f.unit(f.friends(), 1000, 1000);
        u->ailment[Unit::kFear] = -1;
        u->speedTimer = 4;
        u->speedFactor = 3.0;
        if (c.hasGoal)
            u->avoidPoint = {900, 1000};
        EXPECT_EQ(behaviourDrawsTaken([u] { u->flee(false); }), c.draws) << c.hasGoal;
        // Flight ends speed effects.
        EXPECT_EQ(u->speedTimer, 0);
        EXPECT_EQ(u->speedFactor, 1.0);
    }
}

// Each value gains its recovery and is held between 0 and the maximum: 95 + 10 gives 100, and 50 -
// 60 gives 0. INT_MAX - 5 + INT_MAX would overflow int32, yet the result is INT_MAX, so regenerate
// must not form that sum unchecked.
TEST(UnitBehaviour, RegenerationStaysWithinTheMaximum) {
    const struct {
        int32_t value;
        int32_t maximum;
        int32_t recovery;
        int32_t expected;
    } cases[] = {
        {50, 100, 7, 57},
        {95, 100, 10, 100},
        {100, 100, 10, 100},
        // A full unit keeps a negative recovery away.
        {100, 100, -10, 100},
        {50, 100, -60, 0},
        // The sum would wrap.
        {INT_MAX - 5, INT_MAX, INT_MAX, INT_MAX},
    };
    for (const auto& c : cases) {
        BehaviourField f;
        Unit* u = f.unit(f.friends(), 500, 500);
        u->hp = u->mp = c.value;
        u->maxHp = u->maxMp = c.maximum;
        u->hprec = u->mprec = c.recovery;
        u->regenerate();
        EXPECT_EQ(u->hp, c.expected) << c.value << " " << c.recovery;
        EXPECT_EQ(u->mp, c.expected) << c.value << " " << c.recovery;
    }
}

// A gauge of 2900 plus this frame's 100 reaches the 3000 threshold, so the unit decides now; from
// 0 it does not. A decision regenerates (hp 10 + 1) only with the skill gauge at 2900 rather than
// 2899, or when the unit is frightened.
TEST(UnitBehaviour, DecisionsRegenerateWhenTheSkillGaugeIsFull) {
    const struct {
        const char* name;
        int32_t skillGauge;
        bool frightened;
        bool decides;
        int32_t hp;
    } cases[] = {
        {"full gauge", 2900, false, true, 11},
        {"gauge not full", 2899, false, true, 10},
        // A frightened unit regenerates at every decision.
        {"frightened", 0, true, true, 11},
        {"between decisions", 2900, false, false, 10},
    };
    for (const auto& c : cases) {
        BehaviourField f;
        Unit* u = f.unit(f.friends(), 1000, 1000);
        u->hp = 10;
        u->maxHp = 100;
        u->hprec = 1;
        u->skillGauge = c.skillGauge;
        u->actionGauge = c.decides ? 2900 : 0;
        if (c.frightened)
            u->ailment[Unit::kFear] = -1;
        u->act();
        EXPECT_EQ(u->hp, c.hp) << c.name;
    }
}

// With 37 of 100 hp the bar's fill step is 7. The timer starts at 150, and each act counts it
// down: after 149 frames the bar is still attached, and the 150th frame removes it and leaves the
// timer at 0.
TEST(UnitBehaviour, TheLifeBarShowsForOneHundredAndFiftyFrames) {
    BehaviourField f;
    Unit* u = f.unit(f.friends(), 1000, 1000);
    u->hp = 37;
    u->maxHp = 100;
    u->showLifeBar(true);
    EXPECT_EQ(u->lifeBar->fillStep, 7);
    EXPECT_TRUE(u->isAttached(u->lifeBar.get()));
    EXPECT_EQ(u->lifeBarTimer, 150);
    for (int32_t frame = 1; frame < 150; ++frame)
        u->act();
    EXPECT_TRUE(u->isAttached(u->lifeBar.get()));
    u->act();
    EXPECT_FALSE(u->isAttached(u->lifeBar.get()));
    EXPECT_EQ(u->lifeBarTimer, 0);

    // Shown twice, attached once; hidden at once on request; a dead unit shows nothing.
    u->showLifeBar(true);
    u->showLifeBar(true);
    u->detachChild(u->lifeBar.get());
    EXPECT_FALSE(u->isAttached(u->lifeBar.get()));
    u->showLifeBar(true);
    // Hiding on request removes the bar and zeroes the timer at once.
    u->showLifeBar(false);
    EXPECT_FALSE(u->isAttached(u->lifeBar.get()));
    EXPECT_EQ(u->lifeBarTimer, 0);
    u->dead = 1;
    u->showLifeBar(true);
    EXPECT_FALSE(u->isAttached(u->lifeBar.get()));
    EXPECT_EQ(u->lifeBarTimer, 0);
}

// Hits lower pendingDamage, and a flush runs from frame 1 onward. A showing is recorded when a
// flush empties a nonzero total. The first total shows on frame 1. Later hits are held until 50
// frames after the last showing: hits at 5, 20 and 40 sum to -11 and show on frame 51, while a hit
// at 60, more than 50 frames on, shows at once.
TEST(UnitBehaviour, DamageNumbersSumTheHitsOfFiftyFrames) {
    struct Hit {
        int32_t frame;
        int32_t amount;
    };
    struct Shown {
        int32_t frame;
        int32_t total;
    };
    const struct {
        std::vector<Hit> hits;
        std::vector<Shown> shown;
    } cases[] = {
        {{{0, 10}}, {{1, -10}}},
        // The first hit shows at once; the next three wait for the 50 frames.
        {{{0, 10}, {5, 4}, {20, 6}, {40, 1}}, {{1, -10}, {51, -11}}},
        {{{0, 3}, {60, 2}}, {{1, -3}, {60, -2}}},
        {{{0, 3}, {50, 2}}, {{1, -3}, {51, -2}}},
        // Healing and damage cancel out: nothing to show.
        {{{0, 3}, {0, -3}}, {}},
    };
    for (const auto& c : cases) {
        BehaviourField f;
        Unit* u = f.unit(f.friends(), 1000, 1000);
        std::vector<std::pair<int32_t, int32_t>> shown;
        for (int32_t frame = 0; frame <= 120; ++frame) {
            for (const Hit& hit : c.hits)
                if (hit.frame == frame)
                    u->pendingDamage -= hit.amount;
            // Read before the flush, because the flush empties the total and this is the value it
            // shows.
            const int32_t pending = u->pendingDamage;
            if (frame > 0)
                u->flushDamageNumber();
            // A hit and a heal on the same frame leave the total at 0, so no showing is recorded.
            if (pending != 0 && u->pendingDamage == 0)
                shown.emplace_back(frame, pending);
        }
        ASSERT_EQ(shown.size(), c.shown.size()) << c.hits.size();
        for (size_t k = 0; k < shown.size(); ++k) {
            EXPECT_EQ(shown[k].first, c.shown[k].frame);
            EXPECT_EQ(shown[k].second, c.shown[k].total);
        }
    }
}

// True only when the owner is set, is a different unit and is alive.
TEST(UnitBehaviour, ASatelliteOwnerIsAnotherLivingUnit) {
    const struct {
        const char* name;
        int32_t owner; // -1 none, 0 itself, 1 another
        bool ownerDead;
        bool expected;
    } cases[] = {
        {"none", -1, false, false},
        {"itself", 0, false, false},
        {"another", 1, false, true},
        {"another, dead", 1, true, false},
    };
    for (const auto& c : cases) {
        BehaviourField f;
        Unit* u = f.unit(f.friends(), 1000, 1000);
        Unit* other = f.unit(f.friends(), 1100, 1000);
        other->dead = c.ownerDead;
        u->satelliteOwner = c.owner < 0 ? nullptr : c.owner == 0 ? u : other;
        EXPECT_EQ(u->hasSatelliteOwner(), c.expected) << c.name;
    }
}

// An order is stored (point, delay and in-place flag) only for a computer unit that is not
// escaping and has no living satellite owner. Otherwise x stays kNoneValue and the delay and flag
// stay 0.
TEST(UnitBehaviour, PendingOrdersSkipPlayerEscapingAndHeldUnits) {
    const struct {
        const char* name;
        bool player;
        bool escaping;
        bool heldBySatellite;
        bool taken;
    } cases[] = {
        {"computer unit", false, false, false, true},
        {"player's unit", true, false, false, false},
        {"escaping", false, true, false, false},
        {"satellite", false, false, true, false},
    };
    for (const auto& c : cases) {
        BehaviourField f;
        Unit* u = f.unit(f.friends(), 1000, 1000);
        Unit* owner = f.unit(f.friends(), 1100, 1000);
        u->playerControlled = c.player;
        u->escaping = c.escaping;
        if (c.heldBySatellite)
            u->satelliteOwner = owner;
        u->setPendingOrder({400, 300}, 6, true);
        EXPECT_EQ(u->pendingOrder.x, c.taken ? 400 : kNoneValue) << c.name;
        EXPECT_EQ(u->pendingOrderDelay, c.taken ? 6 : 0) << c.name;
        EXPECT_EQ(u->pendingOrderInPlace, c.taken ? 1 : 0) << c.name;
    }
}

// The delay counts down once per frame. Delay 2 keeps the order after the first act, and the
// second act carries it out. A near member that is not in place and whose leader's route has at
// least two points copies that route and adds the order; otherwise its route becomes the order
// alone. Its own old route is dropped either way.
TEST(UnitBehaviour, MembersNearTheirLeaderFollowItsRouteToTheOrder) {
    const struct {
        const char* name;
        int32_t memberY;
        bool inPlace;
        std::vector<Point> leaderRoute;
        std::vector<Point> expected;
    } cases[] = {
        {"near, along the leader's route", 1100, false, {{1200, 1000}, {1400, 1000}}, {{1200, 1000}, {1400, 1000}, {2000, 900}}},
        {"near, the leader's route too short", 1100, false, {{1200, 1000}}, {{2000, 900}}},
        {"near, in place", 1100, true, {{1200, 1000}, {1400, 1000}}, {{2000, 900}}},
        // 191 pixels away still counts as near.
        {"just near", 1191, false, {{1200, 1000}, {1400, 1000}}, {{1200, 1000}, {1400, 1000}, {2000, 900}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BehaviourField f;
        Troop* troop = new Troop(nullptr, &f.friends());
        Unit* leader = f.unit(f.friends(), 1000, 1000, troop);
        // 191 pixels below the leader is near; the next test puts a member at 192, which counts as
        // far.
        Unit* member = f.unit(f.friends(), 1000, c.memberY, troop);
        leader->route = c.leaderRoute;
        member->route = {{10, 10}, {20, 20}, {30, 30}};
        // The gauge at 0 keeps the frame from making a decision, so the order is carried out apart
        // from any decision.
        member->actionGauge = 0;
        member->setPendingOrder({2000, 900}, 2, c.inPlace);
        member->act();
        EXPECT_EQ(member->pendingOrder.x, 2000);
        EXPECT_EQ(member->pendingOrderDelay, 1);
        member->act();
        EXPECT_EQ(member->pendingOrder.x, kNoneValue);
        ASSERT_EQ(member->route.size(), c.expected.size());
        for (size_t k = 0; k < c.expected.size(); ++k) {
            EXPECT_EQ(member->route[k].x, c.expected[k].x);
            EXPECT_EQ(member->route[k].y, c.expected[k].y);
        }
    }
}

// The avoid point lands 100 pixels straight away from a target 200 pixels below: (1000,900). A
// target 301 pixels away, no target, or order mode 1 clears the preset {5,5} to none, unless the
// side's command state is forced automatic. A unit with a living satellite owner keeps the preset.
TEST(UnitBehaviour, ShootersBackOffStraightAwayFromANearTarget) {
    const struct {
        const char* name;
        int32_t targetY; // 0: no target
        int32_t orderMode;
        int32_t sideState;
        bool heldBySatellite;
        Point expected;
    } cases[] = {
        {"target below", 1200, 0, Person::kFighting, false, {1000, 900}},
        // Each coordinate is rounded by adding a half and cutting toward zero: -100 + 0.5 gives -99.
        {"target to the right", 0, 0, Person::kFighting, false, {901, 1000}},
        {"out of escape range", 1301, 0, Person::kFighting, false, Unit::kNonePoint},
        {"no target", -1, 0, Person::kFighting, false, Unit::kNonePoint},
        {"fixed", 1200, 1, Person::kFighting, false, Unit::kNonePoint},
        {"fixed, forced automatic", 1200, 1, Person::kForcedAutomatic, false, {1000, 900}},
        // Keeps the point it had.
        {"satellite", 1200, 0, Person::kFighting, true, {5, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BehaviourField f;
        f.field.side.commandState = c.sideState;
        Unit* u = f.unit(f.friends(), 1000, 1000);
        Unit* owner = f.unit(f.friends(), 900, 900);
        if (c.heldBySatellite)
            u->satelliteOwner = owner;
        u->orderMode = c.orderMode;
        u->avoidPoint = {5, 5};
        if (c.targetY >= 0)
            u->target = c.targetY == 0 ? f.unit(f.foes, 1200, 1000) : f.unit(f.foes, 1000, c.targetY);
        u->keepDistance();
        EXPECT_EQ(u->avoidPoint.x, c.expected.x);
        EXPECT_EQ(u->avoidPoint.y, c.expected.y);
    }
}

// Fear makes the unit run. Starting 1500 pixels below the top edge with a threat 100 below, it
// heads 1000 pixels straight away from the threat, to (1600,500). A threat 1600 pixels off, a
// border within 1000, an escaping threat or no threat sends it to the border (1600,0). On a floor
// it heads for the entrance.
TEST(UnitBehaviour, FleeingUnitsRunForTheBorderUnlessAThreatIsNearer) {
    // On a floor the way out is the entrance at (1200, 1400), not the border.
    const struct {
        const char* name;
        Point at;
        Point threat; // x < 0: no target
        bool threatEscaping;
        bool floor;
        Point expected;
    } cases[] = {
        // The border 1500 pixels up, the threat 100 below: 1000 straight away from it.
        {"threat near, border far", {1600, 1500}, {1600, 1600}, false, false, {1600, 500}},
        {"threat beyond the border", {1600, 1500}, {1600, 3100}, false, false, {1600, 0}},
        {"border within 1000", {1600, 700}, {1600, 800}, false, false, {1600, 0}},
        {"escaping threat", {1600, 1500}, {1600, 1600}, true, false, {1600, 0}},
        {"no threat", {1600, 1500}, {-1, 0}, false, false, {1600, 0}},
        {"floor, no threat", {1600, 1500}, {-1, 0}, false, true, {1200, 1400}},
        {"floor, threat farther than the entrance", {1600, 1500}, {1600, 3100}, false, true, {1200, 1400}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BehaviourField f;
        f.openMap(100);
        DungeonFloorMap floor;
        DStart entrance;
        entrance.anchorX = 1200;
        entrance.anchorY = 1400;
        f.field.stage.dungeonEntrance = &entrance;
        if (c.floor)
            f.world->event.dungeonMap = &floor;
        Unit* u = f.unit(f.friends(), c.at.x, c.at.y);
        u->ailment[Unit::kFear] = -1;
        if (c.threat.x >= 0) {
            u->target = f.unit(f.foes, c.threat.x, c.threat.y);
            u->target->escaping = c.threatEscaping;
        }
        // No case is inside the edge margin, so flight only plans the route and returns false.
        EXPECT_FALSE(u->flee(false));
        ASSERT_FALSE(u->route.empty());
        EXPECT_EQ(u->route.back().x, c.expected.x);
        EXPECT_EQ(u->route.back().y, c.expected.y);
        // The floor and entrance are locals declared after the field, so they are destroyed before
        // it; the pointers are cleared before that happens.
        f.field.stage.dungeonEntrance = nullptr;
        f.world->event.dungeonMap = nullptr;
    }
}

// A member 192 pixels from its leader is too far to follow the leader's route and plans its own
// way to the order. In place, it goes to the leader first and then to the order. A leader plans to
// the order, or ends with no route when in place; the preset {5,5} is gone in every case. Only the
// route's ending is compared, because the planned path can pass through other points.
TEST(UnitBehaviour, FarMembersAndLeadersPlanTheirOwnWayToTheOrder) {
    const struct {
        const char* name;
        bool leader;
        bool inPlace;
        std::string routeEnd;
    } cases[] = {
        {"far member", false, false, "(1800,1000)"},
        // To the leader first, then to the order.
        {"far member, in place", false, true, "(1000,1000)(1800,1000)"},
        {"leader", true, false, "(1800,1000)"},
        {"leader, in place", true, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BehaviourField f;
        f.openMap(80);
        Troop* troop = new Troop(nullptr, &f.friends());
        Unit* leader = f.unit(f.friends(), 1000, 1000, troop);
        Unit* member = f.unit(f.friends(), 1000, 1192, troop);
        leader->route = {{1200, 1000}, {1400, 1000}};
        Unit* u = c.leader ? leader : member;
        u->route.push_back({5, 5});
        u->actionGauge = 0;
        u->setPendingOrder({1800, 1000}, 1, c.inPlace);
        u->act();
        const std::string route = behaviourRoute(u->route);
        // The min keeps substr valid when the route text is shorter than the expected ending.
        EXPECT_EQ(route.substr(route.size() - std::min(route.size(), c.routeEnd.size())), c.routeEnd) << route;
        if (c.routeEnd.empty()) {
            EXPECT_TRUE(u->route.empty()) << route;
        }
    }
}

// An ordered chase takes the target at 250 pixels but not at 301, and not in order mode 1. It also
// declines when the unit's route runs farther than 128 pixels. A chase sets chasePoint to the
// target's foot and drops the route; otherwise the preset {7,7} becomes kNoneValue. A free call
// never sets chaseTarget and plans a route ending at the target, even in order mode 1.
TEST(UnitBehaviour, ChasesFollowTheOrdersAndTheReach) {
    const struct {
        const char* name;
        bool free;
        int32_t orderMode;
        double targetDistance;
        int32_t routeLength;
        bool chases;
        bool routeToTarget;
    } cases[] = {
        {"ordered, in reach", false, 0, 250.0, 0, true, false},
        {"ordered, out of reach", false, 0, 301.0, 0, false, false},
        {"fixed", false, 1, 250.0, 0, false, false},
        // A computer unit keeps to a route longer than 128 pixels.
        {"ordered, long route", false, 0, 250.0, 129, false, false},
        {"ordered, route of 128", false, 0, 250.0, 128, true, false},
        {"free", true, 0, 250.0, 0, false, true},
        {"free, fixed", true, 1, 250.0, 0, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BehaviourField f;
        f.openMap(80);
        Troop* troop = new Troop(nullptr, &f.friends());
        Unit* u = f.unit(f.friends(), 1000, 1000, troop);
        Unit* foe = f.unit(f.foes, 1000, 1250);
        u->orderMode = c.orderMode;
        u->target = foe;
        u->targetDistance = c.targetDistance;
        u->chasePoint = {7, 7};
        if (c.routeLength > 0)
            u->route = {{1000 + c.routeLength, 1000}};
        u->chase(c.free);
        EXPECT_EQ(u->chaseTarget, c.chases ? foe : nullptr);
        EXPECT_EQ(u->chasePoint.x, c.chases ? 1000 : kNoneValue);
        EXPECT_EQ(u->chasePoint.y, c.chases ? 1250 : kNoneValue);
        if (c.routeToTarget) {
            ASSERT_FALSE(u->route.empty());
            EXPECT_EQ(u->route.back().x, 1000);
            EXPECT_EQ(u->route.back().y, 1250);
        }
        // A chase drops the route; a unit that keeps to its route keeps it.
        if (c.chases) {
            EXPECT_TRUE(u->route.empty());
        }
        if (c.routeLength > 128) {
            EXPECT_EQ(u->route.size(), 1u);
        }
    }
}

// With 100 pixels wanted, a satellite 300 pixels from its owner moves 200 toward it, to
// (1000,800). At 50 pixels it moves away. With the owner dead, it routes to the target at
// (1000,1250) instead.
TEST(UnitBehaviour, SatellitesKeepTheirDistanceFromTheirOwner) {
    const struct {
        const char* name;
        int32_t ownerY;
        bool ownerDead;
        Point expected;
    } cases[] = {
        // 300 pixels from the owner, 100 wanted: 200 toward it.
        {"far", 700, false, {1000, 800}},
        // 50 pixels, 100 wanted: away; -50 + 0.5 cuts to -49.
        {"close", 950, false, {1000, 1049}},
        // No living owner: the target.
        {"owner dead", 700, true, {1000, 1250}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BehaviourField f;
        f.openMap(80);
        Unit* u = f.unit(f.friends(), 1000, 1000);
        Unit* owner = f.unit(f.friends(), 1000, c.ownerY);
        owner->dead = c.ownerDead;
        u->satelliteOwner = owner;
        u->satelliteDistance = 100;
        u->target = f.unit(f.foes, 1000, 1250);
        u->targetDistance = 250.0;
        u->chase(true);
        ASSERT_FALSE(u->route.empty());
        EXPECT_EQ(u->route.back().x, c.expected.x);
        EXPECT_EQ(u->route.back().y, c.expected.y);
    }
}

// A player unit with a stuck count of 4 that is in order mode 0 and not chasing replans from its
// foot to the route's last point; on this open map that leaves only (1400,1000). A count of 3,
// order mode 2, or a set chase point keeps the old route.
TEST(UnitBehaviour, AStuckPlayerUnitPlansAgainFromWhereItStands) {
    const struct {
        const char* name;
        int32_t stuckCount;
        int32_t orderMode;
        bool chasing;
        bool replans;
    } cases[] = {
        {"stuck", 4, 0, false, true},
        {"not yet stuck", 3, 0, false, false},
        {"automatic", 4, 2, false, false},
        {"chasing", 4, 0, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BehaviourField f;
        f.openMap(80);
        Unit* u = f.unit(f.friends(), 1000, 1000);
        u->playerControlled = 1;
        u->isComputer = 0;
        u->stuckCount = c.stuckCount;
        u->orderMode = c.orderMode;
        if (c.chasing)
            u->chasePoint = {1100, 1100};
        u->route = {{500, 500}, {600, 600}, {1400, 1000}};
        u->searchCounter = 0;
        u->chooseTarget();
        EXPECT_EQ(behaviourRoute(u->route), c.replans ? "(1400,1000)" : "(500,500)(600,600)(1400,1000)");
    }
}

// A player unit backs off 100 pixels from a target 200 pixels below only when it has no route or
// 32 pixels or less of route left; order mode 2 backs off regardless. Otherwise the avoid point
// stays kNoneValue.
TEST(UnitBehaviour, PlayerUnitsBackOffOnlyNearTheEndOfTheirRoute) {
    const struct {
        const char* name;
        int32_t routeLength;
        int32_t orderMode;
        bool backsOff;
    } cases[] = {
        {"no route", 0, 0, true},
        {"32 pixels to go", 32, 0, true},
        {"33 pixels to go", 33, 0, false},
        {"automatic", 33, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BehaviourField f;
        f.openMap(80);
        Unit* u = f.unit(f.friends(), 1000, 1000);
        u->playerControlled = 1;
        u->isComputer = 0;
        u->orderMode = c.orderMode;
        if (c.routeLength > 0)
            u->route = {{1000 - c.routeLength, 1000}};
        u->target = f.unit(f.foes, 1000, 1200);
        u->keepDistance();
        EXPECT_EQ(u->avoidPoint.x, c.backsOff ? 1000 : kNoneValue);
        EXPECT_EQ(u->avoidPoint.y, c.backsOff ? 900 : kNoneValue);
    }
}

// A new unit decides on its first frame, so the single act here searches, finds the foe 200 pixels
// below and chooses. In a troop under orders, a sword chases and a bow or no skill backs off. On
// its own, or in order mode 2, it routes to the target at y 1200. A running order timer keeps the
// route to y 1100.
TEST(UnitBehaviour, DecisionsChaseWithSwordsAndBackOffWithBows) {
    const struct {
        const char* name;
        const char* skill;
        bool inTroop;
        int32_t orderMode;
        int32_t orderTimer;
        bool chases;
        bool backsOff;
        // The y of the route's end; 0 without a route.
        int32_t routeEnd;
    } cases[] = {
        // Under the troop's orders.
        {"sword", "bhSlash", true, 0, 0, true, false, 0},
        {"bow", "bhShot", true, 0, 0, false, true, 0},
        {"no skill", nullptr, true, 0, 0, false, true, 0},
        // On its own: a full route to the target, and a shooter backs off as well.
        {"free sword", "bhSlash", false, 0, 0, false, false, 1200},
        {"free bow", "bhShot", false, 0, 0, false, true, 1200},
        {"automatic sword", "bhSlash", true, 2, 0, false, false, 1200},
        // An order under way holds an automatic unit to its route.
        {"automatic sword under an order", "bhSlash", true, 2, 2, false, false, 1100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BehaviourField f;
        f.openMap(80);
        Troop* troop = c.inTroop ? new Troop(nullptr, &f.friends()) : nullptr;
        Unit* u = f.unit(f.friends(), 1000, 1000, troop);
        Unit* foe = f.unit(f.foes, 1000, 1200);
        // Cleared so that only the listed skill decides how the unit fights.
        u->usableSkills.clear();
        if (c.skill)
            u->usableSkills.push_back(f.world->data->getSkill(c.skill));
        // Stance 0 goes with the sword skill and stance 1 with any other, matching the stances in
        // the contact test.
        u->stance = c.skill && std::string(c.skill) == "bhSlash" ? 0 : 1;
        u->orderMode = c.orderMode;
        u->orderTimer = c.orderTimer;
        if (c.orderTimer > 0)
            u->route = {{1000, 1100}};
        u->act();
        EXPECT_EQ(u->target, foe);
        EXPECT_EQ(u->chaseTarget, c.chases ? foe : nullptr);
        EXPECT_EQ(u->avoidPoint.x == kNoneValue, !c.backsOff);
        EXPECT_EQ(u->route.empty() ? 0 : u->route.back().y, c.routeEnd);
    }
}

// A free chase with no target sends a player unit on a dungeon floor to the exit as a single-point
// route. A computer unit on a floor, or a player unit on a battle map, gets no route.
TEST(UnitBehaviour, AFreePlayerUnitWithoutATargetHeadsForTheDungeonExit) {
    const struct {
        const char* name;
        bool dungeon;
        bool player;
        bool heads;
    } cases[] = {
        {"player on a floor", true, true, true},
        {"computer on a floor", true, false, false},
        {"player on a battle map", false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BehaviourField f;
        f.openMap(80);
        DungeonFloorMap floor;
        DGoal exit;
        exit.anchorX = 1500;
        exit.anchorY = 700;
        f.field.stage.dungeonExit = &exit;
        if (c.dungeon)
            f.world->event.dungeonMap = &floor;
        Unit* u = f.unit(f.friends(), 1000, 1000);
        u->playerControlled = c.player;
        u->chase(true);
        EXPECT_EQ(behaviourRoute(u->route), c.heads ? "(1500,700)" : "");
        // Cleared before the loop body ends, because the exit and floor locals are destroyed
        // before the field.
        f.field.stage.dungeonExit = nullptr;
        f.world->event.dungeonMap = nullptr;
    }
}
