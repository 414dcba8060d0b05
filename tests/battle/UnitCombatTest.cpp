// A battle unit taking damage: the shake, the life bar and damage numbers, death with its counters,
// flashes, falling body and the morale of its neighbours; hit flashes, ailment icons, summon
// records and the level-ups after a battle.
#include "battle/BattleHarness.h"
#include "battle/Enemy.h"
#include "battle/FlashObj.h"
#include "battle/MiniMapWnd.h"
#include "battle/NewGameModel.h"
#include "battle/NewGameStage.h"
#include "battle/NumberText.h"
#include "battle/ObjectPool.h"
#include "battle/SkillDamage.h"
#include "battle/Troop.h"
#include "battle/Unit.h"
#include "battle/UnitAttachments.h"
#include "battle/UnitField.h"
#include "flow/GameManager.h"
#include "engine/GameMouse.h"
#include "engine/GameTask.h"
#include "engine/GameView.h"
#include "engine/GameWindow.h"
#include "base/Globals.h"
#include "flow/GlobalWindows.h"
#include "flow/MessageWnd.h"
#include "flow/Player.h"
#include "gamedata/GameDataTestUtil.h"
#include "gamedata/SkillData.h"
#include "platform/Image.h"
#include "platform/Sys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

// World script for the fixture: a single class with fixed experience and attack growth, and the
// one unit kind ucFoot that place() builds. The level-up test relies on exp 10 and exp_mul 100,
// under which each level needs 10 more experience.
const char* const kUnitCombatWorld = R"(
class ucClass
{
	image = sol
	exp = 10
	exp_mul = 100
	attack = 40
	attackUp = 5
}
unit ucFoot
{
	class = ucClass
}
)";

} // namespace

// Adds a second, opposing side and two skill records that differ only in func. Damage is applied
// with one of these records, and the sword/missile choice changes what a hit shows.
class UnitCombatTest : public UnitFieldTest {
  protected:
    UnitCombatTest() : UnitFieldTest(kUnitCombatWorld, {}) {}

    // The base SetUp must run first so that side exists before the two sides are made each other's
    // enemy. foes gets the stage so its units can be placed on the field.
    void SetUp() override {
        UnitFieldTest::SetUp();
        side.setSide(nullptr, 0, &foes);
        foes.setSide(nullptr, 1, &side);
        foes.fieldStage = &stage;
        sword.func = SkillData::kSword;
        missile.func = SkillData::kMissile;
    }
    // Releases the units owned by foes. The table-driven tests below place new foes units on every
    // case without freeing them.
    void releaseOtherSides() override { foes.releaseUnits(); }

    // On the field, owned by its commander (the side unless given).
    Unit* place(int32_t x, int32_t y, Person* owner = nullptr, Troop* troop = nullptr) {
        // Builds from the world's only unit kind and puts it straight into play. Facing 4 and
        // placement mode 0 match what UnitDeathTest checks for a normal placement.
        Unit* u = buildUnit("ucFoot", troop, owner);
        u->placeOnField(x, y, 4, 0);
        return u;
    }

    Enemy foes{Person::kSecondComputerKind};
    SkillData sword;
    SkillData missile;
};

// Traced over the rows: the 30 damage kills exactly when hp is 30. Only a surviving missile target
// shakes. The life bar appears for a missile hit, or for a sword hit when the player controls
// either unit. Damage is queued as a number (-30) only when the player controls either unit.
TEST_F(UnitCombatTest, DamageShakesShowsTheBarAndCountsForTheNumberOnlyWhereItShould) {
    const struct {
        const char* name;
        int32_t hp;
        bool swordHit;
        bool playerTarget, playerAttacker;
        bool died, shakes, bar;
        int32_t pending;
    } cases[] = {
        {"30 on 30 kills", 30, false, false, false, true, false, false, 0},
        {"30 on 31 shakes", 31, false, false, false, false, true, true, 0},
        {"a computer's sword on a computer shows nothing", 31, true, false, false, false, false, false, 0},
        {"the player's sword shows the bar and counts", 31, true, false, true, false, false, true, -30},
        {"a sword on the player's unit too", 31, true, true, false, false, false, true, -30},
        {"a missile on the player's unit", 31, false, true, false, false, true, true, -30},
    };
    // Each case places fresh units at the same spots. Units from earlier cases stay in play but do
    // not touch these assertions.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Unit* attacker = place(300, 300, &foes);
        Unit* target = place(340, 300);
        attacker->playerControlled = c.playerAttacker ? 1 : 0;
        target->playerControlled = c.playerTarget ? 1 : 0;
        target->hp = c.hp;
        // The timer starts at 3 so an untouched timer can be told apart from a shake, which sets
        // it to 147.
        target->hitTimer = 3;
        // takeDamage reports whether this hit killed the target.
        EXPECT_EQ(target->takeDamage(30, attacker, c.swordHit ? &sword : &missile), c.died);
        EXPECT_EQ(target->dead != 0, c.died);
        EXPECT_EQ(target->hp, c.died ? 0 : c.hp - 30);
        EXPECT_EQ(target->record->hasFallen, c.died);
        EXPECT_EQ(target->hitTimer, c.shakes ? 147 : 3);
        EXPECT_EQ(target->isAttached(target->lifeBar.get()), c.bar);
        // Pending damage is kept as a negative running sum until it is shown as a number.
        EXPECT_EQ(target->pendingDamage, c.pending);
    }
}

// Hits of 10 and 15 on the player's unit build up -25 before one flush turns them into a single
// pooled NumberText and clears the sum.
TEST_F(UnitCombatTest, TwoHitsMakeOneNumberAndADeathShowsTheRestAtOnce) {
    Unit* attacker = place(300, 300, &foes);
    Unit* target = place(340, 300);
    target->playerControlled = 1;
    target->hp = 100;
    target->takeDamage(10, attacker, &missile);
    target->takeDamage(15, attacker, &missile);
    EXPECT_EQ(target->pendingDamage, -25);
    target->flushDamageNumber();
    EXPECT_EQ(pooledInUse<NumberText>(), 1);
    EXPECT_EQ(target->pendingDamage, 0);

    // Within the number's pause the next hit waits, and the death shows it at once.
    target->takeDamage(20, attacker, &missile);
    target->flushDamageNumber();
    EXPECT_EQ(pooledInUse<NumberText>(), 1);
    // hp is 100 - 10 - 15 - 20 = 55 by now, so 60 kills. The death releases the waiting -20 number
    // at once as a second NumberText, without waiting for the pause.
    EXPECT_TRUE(target->takeDamage(60, attacker, &missile));
    EXPECT_EQ(pooledInUse<NumberText>(), 2);
    EXPECT_EQ(target->pendingDamage, 0);
}

// hp is set again after die() so the check can tell whether the later hit touches it. The hit
// reports the unit dead, removes no hp and spawns no flash. A null attacker is accepted.
TEST_F(UnitCombatTest, TheDeadTakeNothing) {
    Unit* target = place(340, 300);
    target->hp = 40;
    target->die();
    target->hp = 40;
    EXPECT_TRUE(target->takeDamage(10, nullptr, &missile));
    EXPECT_EQ(target->hp, 40);
    EXPECT_EQ(pooledInUse<FlashObj>(), 0);
}

// The eight kill counters run in two groups of four: general, guard, captain and other. The first
// group counts the player's kills, the second the brigade's. A guard captain adds to both its
// guard and captain slots.
TEST_F(UnitCombatTest, KillsCountByTheRankOfTheFallenAndTheKindOfTheKiller) {
    enum Killer { kPlayer, kBrigade, kComputer };
    const struct {
        const char* name;
        Killer killer;
        bool general, guard, captain;
        std::array<int32_t, 8> counts;
    } cases[] = {
        {"a general", kPlayer, true, false, false, {1, 0, 0, 0, 0, 0, 0, 0}},
        {"a guard", kPlayer, false, true, false, {0, 1, 0, 0, 0, 0, 0, 0}},
        {"a guard captain counts twice", kPlayer, false, true, true, {0, 1, 1, 0, 0, 0, 0, 0}},
        {"a captain", kPlayer, false, false, true, {0, 0, 1, 0, 0, 0, 0, 0}},
        {"any other", kPlayer, false, false, false, {0, 0, 0, 1, 0, 0, 0, 0}},
        {"the brigade's general", kBrigade, true, false, false, {0, 0, 0, 0, 1, 0, 0, 0}},
        {"the brigade's guard captain", kBrigade, false, true, true, {0, 0, 0, 0, 0, 1, 1, 0}},
        {"the brigade's other", kBrigade, false, false, false, {0, 0, 0, 0, 0, 0, 0, 1}},
        {"a computer's kill counts nowhere", kComputer, true, false, false, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The event's counters belong to the shared world, so each case zeroes them before
        // counting.
        std::fill(std::begin(world->event.killCounts), std::end(world->event.killCounts), 0);
        Unit* attacker = place(300, 300, &foes);
        attacker->playerControlled = c.killer == kPlayer ? 1 : 0;
        attacker->isBrigade = c.killer == kBrigade ? 1 : 0;
        Unit* target = place(340, 300);
        target->isGeneral = c.general ? 1 : 0;
        target->isGuard = c.guard ? 1 : 0;
        target->isCaptain = c.captain ? 1 : 0;
        // 5 hp under a 10 hit makes every case a kill.
        target->hp = 5;
        target->takeDamage(10, attacker, &missile);
        // std::to_array copies the C array, so the whole row compares in one assertion.
        const std::array<int32_t, 8> counts = std::to_array(world->event.killCounts);
        EXPECT_EQ(counts, c.counts);
    }
}

TEST_F(UnitCombatTest, TheFallOfTheEnemyGeneralIsAnnouncedToThePlayer) {
    // The message window is global: a harness run before this test leaves it the font, game
    // window and controller of a manager it has freed. Only the text is checked here, so the
    // window lays nothing out and raises itself nowhere.
    const plat::Font* const laidOutWith = messageWnd.contentText.font;
    GameWindow* const shownIn = messageWnd.gameWindow;
    Player* const heldBy = messageWnd.controller;
    messageWnd.contentText.font = nullptr;
    messageWnd.gameWindow = nullptr;
    messageWnd.controller = nullptr;
    // A local player is hooked into the event so the announcement has a recipient. It is unhooked
    // before leaving scope.
    Player player;
    world->event.player = &player;
    Unit* attacker = place(300, 300, &foes);
    attacker->playerControlled = 1;
    Unit* general = place(340, 300);
    general->isGeneral = 1;
    general->hp = 5;
    general->takeDamage(10, attacker, &missile);
    EXPECT_EQ(messageWnd.text, "敵の大将を討ち取りました！");
    EXPECT_TRUE(gameManager.gameEvent.messageWait);
    world->event.player = nullptr;
    // The wait flag is cleared and the window closed before the saved fields go back, so later
    // tests find the global window as they left it.
    gameManager.gameEvent.messageWait = false;
    messageWnd.close(false);
    messageWnd.contentText.font = laidOutWith;
    messageWnd.gameWindow = shownIn;
    messageWnd.controller = heldBy;
}

// Only the unit linked through addSummoned dies with the target. The unrelated unit at 500 lives
// on.
TEST_F(UnitCombatTest, ADeathBleedsDropsTheBodyAndTakesTheSummonedAlong) {
    Unit* attacker = place(300, 300, &foes);
    Unit* target = place(340, 300);
    Unit* summoned = place(400, 300);
    Unit* other = place(500, 300);
    target->addSummoned(summoned);
    target->hp = 5;
    EXPECT_TRUE(target->takeDamage(10, attacker, &missile));
    EXPECT_TRUE(summoned->dead);
    EXPECT_FALSE(other->dead);
    // The blood on the fallen, a flash on the summoned unit.
    EXPECT_EQ(pooledInUse<FlashObj>(), 2);
    EXPECT_TRUE(target->corpse->falling);
    EXPECT_TRUE(target->record->isDead);
    // Only the unit struck down is recorded as fallen. A summon that dies with it is not.
    EXPECT_FALSE(summoned->record->hasFallen);
}

// In these rows only a computer unit of the fallen's side, 100 away, with maxMorale below 100,
// loses morale (80 to 70). A 250 gap, a maxMorale of 100, the player's control or the other side
// leaves it at 80.
TEST_F(UnitCombatTest, NeighboursOfTheFallenLoseMoraleUnlessSteadfast) {
    const struct {
        const char* name;
        bool sameSide;
        bool player;
        int32_t maxMorale;
        int32_t distance;
        int32_t morale;
    } cases[] = {
        {"a computer unit near", true, false, 80, 100, 70},
        {"a steadfast unit", true, false, 100, 100, 80},
        {"beyond the square", true, false, 80, 250, 80},
        {"the player's unit", true, true, 80, 100, 80},
        {"the other side", false, false, 80, 100, 80},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Unit* fallen = place(600, 600);
        // The fallen unit is always at 600,600, so the neighbour stands 100 or 250 to its right.
        Unit* near = place(600 + c.distance, 600, c.sameSide ? &side : &foes);
        near->playerControlled = c.player ? 1 : 0;
        near->maxMorale = c.maxMorale;
        near->morale = 80;
        fallen->hp = 1;
        // A null attacker is enough for the death to reach the neighbours.
        fallen->takeDamage(10, nullptr, &missile);
        EXPECT_EQ(near->morale, c.morale);
        // The neighbour is killed at the end of each case so later deaths do not count it as a
        // neighbour.
        near->die();
    }
}

// Each call advances flashIndex before showing, and wraps modulo 8. Calls 1 to 9 use slots 1..7,
// then 0, then 1 again.
TEST_F(UnitCombatTest, HitFlashesTakeTheNextOfTheEightSlots) {
    Unit* u = place(340, 300);
    const ImageUV pictures[2] = {ImageUV{1, 0, 2, 1, 1, 1}, ImageUV{2, 0, 3, 1, 1, 1}};
    for (int32_t k = 1; k <= 9; ++k) {
        // The count argument 2 matches the two pictures passed.
        u->showSkillFlash(1, pictures, 2);
        EXPECT_EQ(u->flashIndex, k % 8);
        EXPECT_TRUE(u->hitFlashes[k % 8]->shown);
    }
    const struct {
        const char* name;
        bool dead, isStatic;
    } cases[] = {{"dead", true, false}, {"static", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Unit* v = place(440, 300);
        v->dead = c.dead ? 1 : 0;
        v->isStatic = c.isStatic ? 1 : 0;
        v->showSkillFlash(1, pictures, 2);
        EXPECT_EQ(v->flashIndex, 0);
        EXPECT_FALSE(v->hitFlashes[1]->shown);
        v->dead = 0;
    }
}

// The three icons are added first, then the unit's own counters decide what survives the refresh.
// With poison at 0, stone at -1 and fear at 50, only stone stays.
TEST_F(UnitCombatTest, TheIconKeepsOnlyTheAilmentsStillInForce) {
    Unit* u = place(340, 300);
    u->ailmentIcon->addAilment(SickFlash::kPoison);
    u->ailmentIcon->addAilment(SickFlash::kStone);
    u->ailmentIcon->addAilment(SickFlash::kFear);
    u->ailment[Unit::kPoison] = 0;
    u->ailment[Unit::kStone] = -1;
    u->ailment[Unit::kFear] = 50;
    u->refreshAilmentIcons();
    EXPECT_EQ(u->ailmentIcon->kinds, (std::set<int32_t>{SickFlash::kStone}));
}

TEST_F(UnitCombatTest, SummonedUnitsAndTheirRecordsStayWithTheSummoner) {
    Unit* summoner = place(300, 300);
    Unit* follower = place(340, 300);
    Unit* free = place(380, 300);
    // The follower points at itself before it is summoned, so the test can see addSummoned
    // re-point it.
    follower->satelliteOwner = follower;
    summoner->addSummoned(follower);
    summoner->addSummoned(free);
    // addSummoned appends in call order. It re-points satelliteOwner only for the unit that
    // already had one; free keeps null.
    EXPECT_EQ(summoner->children, (std::vector<Unit*>{follower, free}));
    EXPECT_EQ(follower->satelliteOwner, summoner);
    EXPECT_EQ(free->satelliteOwner, nullptr);

    // An unknown name gives null rather than a new record.
    EXPECT_EQ(summoner->findSummonRecord("ghost"), nullptr);
    UnitData first;
    first.level = 3;
    UnitData* kept = summoner->keepSummonRecord("ghost", first);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->level, 3);
    UnitData second;
    second.level = 9;
    // Keeping a record under a name already kept returns the stored one unchanged. The later data
    // (level 9) is ignored.
    EXPECT_EQ(summoner->keepSummonRecord("ghost", second), kept);
    EXPECT_EQ(kept->level, 3);
    EXPECT_EQ(summoner->findSummonRecord("ghost"), kept);
}

// Only a player-controlled unit in a troop rises. levelUpsApplied is set to 1 in every case, risen
// or not.
TEST_F(UnitCombatTest, AfterTheBattleThePlayersUnitsRiseByTheirExperience) {
    const struct {
        const char* name;
        bool player, inTroop;
        int32_t levels;
    } cases[] = {
        {"the player's unit in a troop", true, true, 2},
        {"a computer unit", false, true, 0},
        {"without a troop", true, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Unit* u = place(300, 300, nullptr, c.inTroop ? new Troop(nullptr, &side) : nullptr);
        u->playerControlled = c.player ? 1 : 0;
        UnitData& record = *u->record;
        const int32_t level = record.level;
        const int32_t attack = record.attack;
        // Past the next level and the one after it: each takes 10 more.
        record.exp = record.nextExp + 15;
        // A non-empty route shows whether rising clears it: it is emptied only when levels were
        // gained.
        u->route = {{400, 300}, {500, 300}};
        u->applyLevelUps();
        EXPECT_EQ(u->levelUpsApplied, 1);
        EXPECT_EQ(record.level, level + c.levels);
        EXPECT_EQ(record.attack > attack, c.levels > 0);
        EXPECT_EQ(u->route.empty(), c.levels > 0);
    }
}

namespace {

// Packed 32-bit pixel colours written into the atlas. The checks in runCombatScene find them again
// by their 8-bit channels.
constexpr uint32_t kCombatSceneBody = 0xFFFF00FF;
constexpr uint32_t kCombatSceneText = 0xFFFFFF00;
constexpr uint32_t kCombatSceneGlyph = 0xFFFFFFFF;

// Appends one table entry: the name with its terminating null, then each rectangle value as 4 raw
// bytes in host byte order.
void combatSceneEntry(std::string& table, const std::string& name, std::initializer_list<int32_t> rect) {
    table += name + '\0';
    for (int32_t v : rect)
        table += std::string(reinterpret_cast<const char*>(&v), 4);
}

// The scene's own atlas: every unit frame a magenta square, a yellow level-up text and white glyphs
// for the numbers.
void writeCombatSceneAtlas(battletest::BattleHarness& harness) {
    // A 64x16 atlas cut into columns: 0..15 for the body, 16..47 for the text and 48..63 for the
    // glyphs. The rectangles in the table match this cut.
    plat::Bitmap atlas(64, 16);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 64; ++x)
            atlas.setPixel(x, y, x < 16 ? kCombatSceneBody : x < 48 ? kCombatSceneText : kCombatSceneGlyph);
    const std::vector<uint8_t> bmp = plat::encodeBmp32(atlas);
    harness.write("image/image.dat", std::string(bmp.begin(), bmp.end()));
    std::string table(12, '\0');
    table[8] = 0x01;
    // Nine frame names, ucs plus N/S/W plus 0..2, all map to the same body square. The script's
    // class draws with image ucs.
    for (const char* facing : {"N", "S", "W"})
        for (const char* frame : {"0", "1", "2"})
            combatSceneEntry(table, std::string("ucs") + facing + frame, {0, 0, 16, 16});
    combatSceneEntry(table, "t_levelup", {16, 0, 48, 12});
    // Every sign and digit of the white number font shares one glyph rectangle, so any number
    // draws as solid blocks.
    for (const char* glyph : {"-", "+", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9"})
        combatSceneEntry(table, std::string("t_num_w") + glyph, {48, 0, 56, 16});
    harness.write("image/imagedata.dat", table);
}

// The scene's class gives 50 hp and the same experience growth as the fixture world.
const char* const kCombatSceneScript = "context {\n}\n"
                                       "field grass {\n image = grass\n}\n"
                                       "class ucsClass {\n image = ucs\n exp = 10\n exp_mul = 100\n hp = 50\n}\n"
                                       "unit ucsFoot {\n class = ucsClass\n}\n";

// Pixels of the shot inside the rectangle that pass the test.
template <typename Test> int32_t combatScenePixels(const plat::Bitmap& shot, const Rect& area, Test test) {
    // Clamps the rectangle to the screenshot, so parts off screen count nothing. The right and
    // bottom edges are exclusive.
    int32_t count = 0;
    for (int32_t y = std::max(area.top, 0); y < std::min(area.bottom, shot.height()); ++y)
        for (int32_t x = std::max(area.left, 0); x < std::min(area.right, shot.width()); ++x)
            count += test(shot.pixel(x, y)) ? 1 : 0;
    return count;
}

int32_t combatSceneChannel(uint32_t c, int32_t shift) { return static_cast<int32_t>((c >> shift) & 0xFF); }

struct CombatSceneResult {
    int32_t levelText = 0;
    int32_t number = 0;
    int32_t body = 0;
    uint64_t digest = 0;
};

// A player's unit strikes one enemy and kills another: a damage number, its level-up and a falling
// body, drawn by the real frame loop.
CombatSceneResult runCombatScene(uint32_t seed) {
    battletest::BattleHarness harness;
    writeCombatSceneAtlas(harness);
    // A 20 by 20 map, the two size bytes then 400 identical cells. Each cell is the 6 bytes of
    // "\0grass" plus 0xFF.
    harness.write("stage/field.map", std::string{20, 20} + [] {
        std::string cells;
        for (int i = 0; i < 400; ++i)
            cells += std::string("\0grass", 6) + '\xFF';
        return cells;
    }());
    // The seed fixes the random stream, which the digest later folds in to check that the run
    // repeats.
    EXPECT_TRUE(harness.startUp(kCombatSceneScript, seed));
    harness.setMapBattle("field");
    harness.startBattleStage();
    // Past the fade-in of the stage.
    harness.runFrames(40);
    GameManager& manager = harness.manager();
    GameWindow& window = manager.gameWindow;
    Person* ours = harness.commanders().at(1);
    Person* theirs = harness.commanders().at(2);
    const Rect view = window.rect();
    // Creates a record and unit, joins the troop when given and places the unit 300 below the
    // view's top, at x from the view's left, so it lands on screen.
    const auto make = [&](Person* owner, Troop* troop, int32_t x) {
        UnitData* record = manager.gameData.createPerson("ucsFoot", false, false);
        Unit* u = new Unit(&window, &manager.gameData, &manager.gameEvent, &harness.stage(), record, owner, troop);
        if (troop)
            troop->addUnit(u);
        u->placeOnField(view.left + x, view.top + 300, 4, 0);
        return u;
    };
    Unit* attacker = make(ours, new Troop(&manager, ours), 100);
    Unit* struck = make(theirs, nullptr, 300);
    Unit* fallen = make(theirs, nullptr, 500);
    attacker->playerControlled = 1;
    attacker->attack = 300;
    // One experience short of the next level, so the experience the hits earn is expected to raise
    // the attacker above level 1.
    attacker->record->exp = attacker->record->nextExp - 1;
    // 5000 hp keeps the struck unit alive to carry a damage number. The 10 hp of the fallen unit
    // cannot survive an attack of 300.
    struck->hp = 5000;
    struck->expValue = 40;
    fallen->hp = 10;

    SkillData skill;
    skill.func = SkillData::kMissile;
    skill.strKind = SkillData::kStrAttack;
    skill.strFactor = 1.0;
    SkillHit first{attacker, &skill, 0, 1, 1};
    applySkillDamage(first, struck);
    SkillHit second{attacker, &skill, 0, 1, 1};
    applySkillDamage(second, fallen);
    // The struck unit's pending damage only becomes a drawable number when flushed. Eight frames
    // then let the number, level text and fall reach the screen.
    struck->flushDamageNumber();
    harness.runFrames(8);
    const plat::Bitmap shot = harness.screenshot();

    CombatSceneResult out;
    // Maps a unit's world rectangle to screenshot pixels by subtracting the view origin. It widens
    // by margin, and by three margins upward to catch text drawn above the head.
    const auto onScreen = [&](const Unit* u, int32_t margin) {
        return Rect{u->left - view.left - margin, u->top - view.top - 3 * margin, u->right - view.left + margin,
                    u->bottom - view.top + margin};
    };
    out.levelText = combatScenePixels(shot, onScreen(attacker, 40), [](uint32_t c) {
        return combatSceneChannel(c, 16) > 150 && combatSceneChannel(c, 8) > 150 && combatSceneChannel(c, 0) < 80;
    });
    // The glyphs take the defenders' damage colour.
    out.number = combatScenePixels(shot, onScreen(struck, 40), [](uint32_t c) {
        // Only the low 24 bits are compared, so alpha plays no part.
        return (c & 0xFFFFFF) == NumberText::kDefenderDamageColour;
    });
    out.body = combatScenePixels(shot, onScreen(fallen, 40), [](uint32_t c) {
        return combatSceneChannel(c, 16) > 150 && combatSceneChannel(c, 0) > 150 && combatSceneChannel(c, 8) < 80;
    });
    EXPECT_TRUE(fallen->dead);
    EXPECT_TRUE(fallen->corpse->falling);
    EXPECT_GT(attacker->record->level, 1);
    // Folds every pixel into a 64-bit hash by xor then multiply. Then it mixes in the struck
    // unit's hp and the next random value, so equal digests mean equal frames, state and random
    // stream.
    uint64_t h = 1469598103934665603ull;
    for (int32_t y = 0; y < shot.height(); ++y)
        for (int32_t x = 0; x < shot.width(); ++x) {
            h ^= shot.pixel(x, y);
            h *= 1099511628211ull;
        }
    h ^= static_cast<uint64_t>(struck->hp) << 32 | static_cast<uint32_t>(plat::rand15());
    out.digest = h;
    return out;
}

} // namespace

TEST(UnitCombatScene, ADamageNumberALevelUpAndAFallingBodyAreDrawn) {
    const CombatSceneResult first = runCombatScene(9);
    EXPECT_GT(first.levelText, 20);
    EXPECT_GT(first.number, 8);
    EXPECT_GT(first.body, 20);
    // A second run from seed 9 must reproduce the first run's digest.
    const CombatSceneResult again = runCombatScene(9);
    EXPECT_EQ(first.digest, again.digest);
}
