// A skill reaching a unit: damage against defence and resistance, value changes and ailments with
// their texts, and the attacker's experience and level-up.
#include "battle/Enemy.h"
#include "battle/FlyText.h"
#include "battle/MiniMapWnd.h"
#include "battle/NewGameModel.h"
#include "battle/NewGameStage.h"
#include "battle/ObjectPool.h"
#include "battle/SkillDamage.h"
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
#include "gamedata/ContextSettings.h"
#include "gamedata/GameDataTestUtil.h"
#include "gamedata/SkillData.h"
#include "platform/Sys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Both units share sdClass; sdCapped only adds level_max = 1, which the level-up test uses for a
// unit that may not rise.
const char* const kSkillDamageWorld = R"(
class sdClass
{
	image = sol
	exp = 100
	exp_mul = 100
	attack = 40
	attackUp = 5
}
unit sdFoot
{
	class = sdClass
}
unit sdCapped
{
	class = sdClass
	level_max = 1
}
)";

// Pictures of the test, told apart by their left texture coordinate.
const char* const kSkillDamagePictures[] = {"t_attackUp", "t_defenseUp", "t_attackDown", "t_poison",
                                            "t_poisonUp", "t_allDown",   "t_levelup"};

// A seed whose first two draws lie within 40 of the middle, so that both damage factors are 1 to
// within a thousandth and every amount below 200 comes out exact.
uint32_t skillDamageNeutralSeed() {
    // Searches upward from seed 1 for the first seed whose first two rand15 draws both fall within
    // 40 of 16384, reseeding on each try; the loop has no bound. Callers reseed with the result
    // just before applySkillDamage, so that the damage reads these two draws.
    for (uint32_t seed = 1;; ++seed) {
        plat::srand15(seed);
        const int32_t a = plat::rand15(), b = plat::rand15();
        if (std::abs(a - 16384) < 40 && std::abs(b - 16384) < 40)
            return seed;
    }
}

// Builds a skill of the given kind whose strength is strKind scaled by ratio. addPer 100 lets
// every effect roll land unless the target resists, as the first case of the chance test shows.
SkillData skillDamageSkill(int32_t func, int32_t strKind, double ratio) {
    SkillData s;
    s.func = func;
    s.strKind = strKind;
    s.strFactor = ratio;
    s.addPer = 100;
    return s;
}

} // namespace

class SkillDamageTest : public UnitFieldTest {
  protected:
    SkillDamageTest() : UnitFieldTest(kSkillDamageWorld, kSkillDamagePictures) {}

    // On the field at the point, owned by the side, with wide bounds on every statistic.
    Unit* place(int32_t x, int32_t y, const char* unitName = "sdFoot", Troop* troop = nullptr) {
        Unit* u = buildUnit(unitName, troop);
        // statUpper and statLower are widened so that no raise or lowering here is clipped unless
        // a test narrows them. hp of 2000000 keeps every target alive, so the damage taken reads
        // as 2000000 minus hp.
        u->placeOnField(x, y, 4, 0);
        std::fill(std::begin(u->statUpper), std::end(u->statUpper), 100000);
        std::fill(std::begin(u->statLower), std::end(u->statLower), 0);
        u->hp = u->maxHp = 2000000;
        return u;
    }
    // A player's unit in a troop of its own, whose record is far from its next level.
    Unit* playerAttacker() {
        // gainExperience pays only a player-controlled unit in a troop. A nextExp of a million
        // keeps these gains from reaching a level-up.
        Unit* u = place(300, 300, "sdFoot", new Troop(nullptr, &side));
        u->playerControlled = 1;
        u->record->exp = 0;
        u->record->nextExp = 1000000;
        return u;
    }
    void releaseTexts() {
        // Releases every FlyText still in use, so that the next case's texts() sees only its own
        // texts.
        for (F_Chara* f : ObjectPool::objectsOf(typeid(FlyText).name()))
            if (f->inUse)
                static_cast<FlyText*>(f)->release();
    }
    // The texts shown, by picture name, with their delays.
    std::vector<std::pair<std::string, int32_t>> texts() const {
        // Each text in use is matched to a picture by its left texture coordinate. Its delay is
        // the negated age, so a text held back 8 frames reads 8.
        std::vector<std::pair<std::string, int32_t>> shown;
        for (const F_Chara* f : ObjectPool::objectsOf(typeid(FlyText).name())) {
            const auto* text = static_cast<const FlyText*>(f);
            if (!text->inUse)
                continue;
            for (const char* name : kSkillDamagePictures)
                if (imageUVs.at(name).left == text->picture.left)
                    shown.emplace_back(name, -text->age);
        }
        return shown;
    }
};

TEST_F(SkillDamageTest, DamageWeighsStrengthAgainstDefenceAndResistance) {
    const uint32_t seed = skillDamageNeutralSeed();
    const struct {
        const char* name;
        int32_t strKind;
        int32_t attack, magic, dext;
        int32_t defense, magdef;
        int32_t fireLevel;
        bool escaping;
        int32_t taken; // 0: nothing is taken
    } cases[] = {
        {"attack 50 against defence 80", SkillData::kStrAttack, 50, 0, 0, 80, 0, 5, false, 10},
        {"plain", SkillData::kStrAttack, 120, 0, 0, 20, 0, 5, false, 100},
        // The factor of every level from 1 to 9; level 0's shows in the experience a kill gives, and
        // level 10's nowhere, as nothing is taken.
        {"level 1 takes double", SkillData::kStrAttack, 100, 0, 0, 0, 0, 1, false, 200},
        {"level 2 takes 1.75 times", SkillData::kStrAttack, 100, 0, 0, 0, 0, 2, false, 175},
        {"level 3 takes half again", SkillData::kStrAttack, 100, 0, 0, 0, 0, 3, false, 150},
        {"level 4 takes 1.2 times", SkillData::kStrAttack, 100, 0, 0, 0, 0, 4, false, 120},
        {"level 6 takes 1 / 1.2", SkillData::kStrAttack, 100, 0, 0, 0, 0, 6, false, 83},
        {"level 7 takes 1 / 1.5", SkillData::kStrAttack, 100, 0, 0, 0, 0, 7, false, 67},
        {"level 8 takes 1 / 1.75", SkillData::kStrAttack, 100, 0, 0, 0, 0, 8, false, 57},
        {"level 9 takes half", SkillData::kStrAttack, 100, 0, 0, 0, 0, 9, false, 50},
        {"level 0 kills", SkillData::kStrAttack, 50, 0, 0, 80, 0, 0, false, 1000000},
        {"level 10 takes nothing", SkillData::kStrAttack, 150, 0, 0, 0, 0, 10, false, 0},
        {"a level above 10 counts as 10", SkillData::kStrAttack, 150, 0, 0, 0, 0, 40, false, 0},
        {"escaping with 200", SkillData::kStrAttack, 200, 0, 0, 0, 0, 5, true, 40},
        {"escaping with 30", SkillData::kStrAttack, 30, 0, 0, 0, 0, 5, true, 10},
        {"magic against magdef", SkillData::kStrMagic, 5, 90, 0, 70, 30, 5, false, 60},
        {"both against half of both", SkillData::kStrAttackMagic, 60, 60, 0, 31, 40, 5, false, 85},
        {"attack and dext", SkillData::kStrAttackDext, 60, 0, 40, 30, 0, 5, false, 70},
        {"magic and dext", SkillData::kStrMagicDext, 0, 60, 40, 0, 30, 5, false, 70},
        {"no strength kind", 0, 100, 100, 100, 0, 0, 5, false, 10},
    };
    // Traced with neutral draws and fire level 5: attack 120 against defence 20 takes 100. Magic
    // 90 against magdef 30 takes 60, with defence ignored. Attack and magic of 60 each against
    // half of 31 plus 40 takes 120 - 35.5 = 84.5, shown as 85. Attack or magic 60 plus dext 40
    // against 30 takes 70. Escaping with 200 takes a fifth, 40. A small or negative result, as for
    // 50 against 80, no strength kind, or escaping with 30, is expected as 10.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Unit* attacker = place(300, 300);
        Unit* target = place(340, 300);
        attacker->attack = c.attack;
        attacker->magic = c.magic;
        attacker->dext = c.dext;
        target->defense = c.defense;
        target->magdef = c.magdef;
        // The target's fire level scales a result of 100: level 1 doubles it, 6 gives 100 / 1.2 =
        // 83.3 and 8 gives 57.1, each rounded to the nearest, and any level of 10 or more takes
        // nothing.
        target->resistances["fire"] = c.fireLevel;
        target->escaping = c.escaping ? 1 : 0;
        SkillData skill = skillDamageSkill(SkillData::kMissile, c.strKind, 1.0);
        skill.attr = "fire";
        // The last SkillHit field is the show-effects flag, as the flash test sets it.
        SkillHit hit{attacker, &skill, 0, 1, 1};
        // Reseeding before every hit makes each case read the same two neutral draws.
        plat::srand15(seed);
        applySkillDamage(hit, target);
        EXPECT_EQ(2000000 - target->hp, c.taken);
    }
}

TEST_F(SkillDamageTest, DamageFallsOffBeyondTheAdjustedRange) {
    const uint32_t seed = skillDamageNeutralSeed();
    const struct {
        int32_t rangeAdjust;
        int32_t distance;
        int32_t taken;
    } cases[] = {
        {0, 280, 100},   {100, 200, 50}, {100, 100, 100}, {100, 40, 100},
        {100, 250, 25}, {300, 200, 100}, {300, 300, 100},
    };
    // The skill range is 300, and the target stands the given distance to the right. With an
    // adjust of 100, the damage stays at 100 up to 100 pixels and then falls linearly to 0 at 300:
    // 200 takes half and 250 a quarter. An adjust of 0, or one of 300 equal to the range, leaves
    // the damage full at every distance tested.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rangeAdjust << " at " << c.distance);
        Unit* attacker = place(300, 300);
        Unit* target = place(300 + c.distance, 300);
        attacker->attack = 100;
        target->defense = 0;
        SkillData skill = skillDamageSkill(SkillData::kMissile, SkillData::kStrAttack, 1.0);
        skill.range = 300;
        skill.damageRangeAdjust = c.rangeAdjust;
        SkillHit hit{attacker, &skill, 0, 1, 1};
        plat::srand15(seed);
        applySkillDamage(hit, target);
        EXPECT_EQ(2000000 - target->hp, c.taken);
    }
}

TEST_F(SkillDamageTest, TheFirstDrawWeighsTheAttackAndTheSecondTheDefence) {
    // Draws 0 and 32767 give the factors 0.8 and almost 1.2.
    uint32_t seed = 1;
    // Finds a seed whose first draw is below 300 and whose second is above 32400.
    for (;; ++seed) {
        plat::srand15(seed);
        const int32_t a = plat::rand15(), b = plat::rand15();
        if (a < 300 && b > 32400)
            break;
    }
    Unit* attacker = place(300, 300);
    Unit* target = place(340, 300);
    attacker->attack = 1000;
    target->defense = 100;
    SkillData skill = skillDamageSkill(SkillData::kMissile, SkillData::kStrAttack, 1.0);
    SkillHit hit{attacker, &skill, 0, 1, 1};
    plat::srand15(seed);
    applySkillDamage(hit, target);
    const int32_t taken = 2000000 - target->hp;
    // A first draw below 300 puts the attack factor at no more than about 0.8037, and a second
    // above 32400 puts the defence factor at about 1.1955 or more, taking the factor as linear in
    // the draw. So 1000 weighs 800 to 804, 100 weighs 119 to 120, and the damage lies between 680
    // and 685.
    EXPECT_GE(taken, 800 - 120);
    EXPECT_LE(taken, 804 - 119);
}

TEST_F(SkillDamageTest, ExperienceComesFromTheRawDamage) {
    const uint32_t seed = skillDamageNeutralSeed();
    const struct {
        const char* name;
        int32_t fireLevel;
        int32_t attack;
        uint32_t exp;
    } cases[] = {
        // 10 of a maximum of 200: ceil(0.05 x 150) = 8, raised to 10.
        {"plain", 5, 10, 10},
        // The kill counts as the 30 it would have dealt at three times the strength: ceil(0.15 x
        // 150) = 23; a million would have given a third.
        {"level 0", 0, 10, 23},
        // Nothing taken, the least share: ceil(0.01 x 150) = 2, raised to 10.
        {"level 10", 10, 10, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Unit* attacker = playerAttacker();
        Unit* target = place(340, 300);
        // record->hp of 200 is the maximum the dealt amount is measured against; expValue of 150
        // is the target's worth.
        target->record->hp = 200;
        target->expValue = 150;
        attacker->attack = c.attack;
        target->defense = 0;
        target->resistances["fire"] = c.fireLevel;
        SkillData skill = skillDamageSkill(SkillData::kSword, SkillData::kStrAttack, 1.0);
        skill.attr = "fire";
        SkillHit hit{attacker, &skill, 0, 1, 1};
        plat::srand15(seed);
        applySkillDamage(hit, target);
        EXPECT_EQ(attacker->record->exp, c.exp);
        // experienceGiven marks the hit record as having paid out, which the once-per-record test
        // relies on.
        EXPECT_EQ(hit.experienceGiven, 1);
    }
}

TEST_F(SkillDamageTest, TheHitFlashShowsOnlyWithEffectsAndAFlashLength) {
    const struct {
        uint8_t showEffects;
        int32_t flash;
        bool shown;
    } cases[] = {{1, 3, true}, {0, 3, false}, {1, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.showEffects) << " " << c.flash);
        Unit* attacker = place(300, 300);
        Unit* target = place(340, 300);
        SkillData skill = skillDamageSkill(SkillData::kMissile, SkillData::kStrAttack, 1.0);
        skill.flash = c.flash;
        skill.flashAnime = 2;
        skill.flashImages[0] = ImageUV{1, 0, 2, 1, 1, 1};
        SkillHit hit{attacker, &skill, 0, 0, c.showEffects};
        // The target keeps all its hp in every case, so only the flash is checked.
        applySkillDamage(hit, target);
        EXPECT_EQ(target->hp, 2000000);
        // The flash shows only when effects are shown and the skill's flash length is above 0.
        EXPECT_EQ(target->hitFlashes[1]->shown != 0, c.shown);
    }
}

TEST_F(SkillDamageTest, EffectsChangeTheNamedValuesUntilANameIsNoEffect) {
    const struct {
        const char* name;
        std::vector<std::string> add2;
        std::string attr;
        std::string add;
        double ratio;
        int32_t attack, defense, poison;
        std::vector<std::pair<std::string, int32_t>> texts;
    } cases[] = {
        {"a name that is no effect ends the list", {"attack", "bogus", "defense"}, "", "", 0.2, 120, 50, 100,
         {{"t_attackUp", 0}}},
        {"texts 8 frames apart", {"attack", "defense"}, "", "", 0.2, 120, 70, 100,
         {{"t_attackUp", 0}, {"t_defenseUp", 8}}},
        {"the attribute before the add", {}, "defense", "attack", 0.2, 100, 70, 100, {{"t_defenseUp", 0}}},
        {"the add last", {}, "", "attack", 0.2, 120, 50, 100, {{"t_attackUp", 0}}},
        {"a lowering down to the bound", {"attack"}, "", "", -2.0, 10, 50, 100, {{"t_attackDown", 0}}},
        // -150 + 0.5 truncated toward zero.
        {"a poison", {"poi"}, "", "", -1.5, 100, 50, -49, {{"t_poison", 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        releaseTexts();
        Unit* attacker = place(300, 300);
        Unit* target = place(340, 300);
        attacker->attack = 100;
        attacker->dext = 1000;
        target->dext = 0;
        target->resistances["drain"] = 0;
        target->attack = 100;
        target->defense = 50;
        target->statLower[Unit::kAttack] = 10;
        // The attacker's attack of 100 is the base each ratio scales: 0.2 gives 20, so attack 100
        // becomes 120 and defence 50 becomes 70. Dext 1000 against 0 and a drain level of 0 keep
        // every lowering from being resisted, and statLower holds attack at 10 or more.
        SkillData skill = skillDamageSkill(SkillData::kMissile, SkillData::kStrAttack, c.ratio);
        skill.add2 = c.add2;
        skill.attr = c.attr;
        skill.add = c.add;
        SkillHit hit{attacker, &skill, 0, 1, 1};
        // From the table: add2 entries apply in turn, each text 8 frames after the last, stopping
        // at the first name that is no effect. With both attr and add set, only the attr (defence)
        // changes. A ratio of -2.0 would take attack to -100 but stops at 10, and the poison
        // change of -149 takes the gauge from 100 to -49.
        applySkillEffects(hit, target);
        EXPECT_EQ(target->attack, c.attack);
        EXPECT_EQ(target->defense, c.defense);
        EXPECT_EQ(target->ailment[Unit::kPoison], c.poison);
        EXPECT_EQ(texts(), c.texts);
    }
}

TEST_F(SkillDamageTest, APoisonOnAGaugeAtTheFloorStaysThereWithoutItsText) {
    Unit* attacker = place(300, 300);
    Unit* target = place(340, 300);
    attacker->attack = 100;
    attacker->dext = 1000;
    target->resistances["drain"] = 0;
    target->ailment[Unit::kPoison] = -500;
    SkillData skill = skillDamageSkill(SkillData::kMissile, SkillData::kStrAttack, -1.0);
    skill.add2 = {"poi"};
    SkillHit hit{attacker, &skill, 0, 1, 1};
    // A lowering of 100 from -500 changes nothing, since -500 is already the floor, and no text is
    // shown for it.
    applySkillEffects(hit, target);
    EXPECT_EQ(target->ailment[Unit::kPoison], -500);
    EXPECT_TRUE(texts().empty());
}

TEST_F(SkillDamageTest, AllGaugesMoveTogetherWithinTheirBounds) {
    Unit* attacker = place(300, 300);
    Unit* target = place(340, 300);
    attacker->attack = 100;
    attacker->dext = 1000;
    target->resistances["drain"] = 0;
    std::fill(std::begin(target->ailment), std::end(target->ailment), 100);
    target->ailment[Unit::kFear] = -450;
    SkillData skill = skillDamageSkill(SkillData::kMissile, SkillData::kStrAttack, -1.0);
    skill.add2 = {"all"};
    SkillHit hit{attacker, &skill, 0, 1, 1};
    // One lowering of 99 hits every gauge. The gauges at 100 drop to 1, and fear's -450 would
    // reach -549 but stops at unitStatusMin. A single t_allDown text stands for all of them.
    applySkillEffects(hit, target);
    // -100 + 0.5 truncated toward zero.
    EXPECT_EQ(target->ailment[Unit::kPoison], 1);
    EXPECT_EQ(target->ailment[Unit::kStone], 1);
    EXPECT_EQ(target->ailment[Unit::kFear], unitStatusMin);
    EXPECT_EQ(texts(), (std::vector<std::pair<std::string, int32_t>>{{"t_allDown", 0}}));
}

TEST_F(SkillDamageTest, AHealRestoresUpToTheMaximumAndSpendsTheAllowanceByWhatItRestored) {
    const struct {
        const char* name;
        int32_t amountRatio; // of an attack of 100, in percent
        int32_t hp, healCap, pending;
    } cases[] = {
        {"50 on 30 below", 50, 100, 70, 50},
        {"20 on 30 below", 20, 90, 80, 20},
        // -20 + 0.5 truncated toward zero.
        {"a wound of 19", -20, 51, 119, -19},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Unit* healer = place(300, 300);
        Unit* target = place(340, 300);
        healer->attack = 100;
        healer->dext = 1000;
        target->resistances["drain"] = 0;
        target->maxHp = 100;
        target->hp = 70;
        target->healCap = 100;
        SkillData skill = skillDamageSkill(SkillData::kHeal, SkillData::kStrAttack, c.amountRatio / 100.0);
        skill.add2 = {"hp"};
        SkillHit hit{healer, &skill, 0, 1, 1};
        // The amount is the ratio of an attack of 100. A heal of 50 on a unit 30 below its maximum
        // restores 30, spends 30 of the healCap of 100, and still records the full 50 as
        // pendingDamage. A heal of 20 restores 20, leaving healCap at 80. A ratio of -0.2 gives
        // -19, which wounds the unit to 51 and raises healCap by 19 to 119. The life bar is
        // attached either way, and no text is shown.
        applySkillEffects(hit, target);
        EXPECT_EQ(target->hp, c.hp);
        EXPECT_EQ(target->healCap, c.healCap);
        EXPECT_EQ(target->pendingDamage, c.pending);
        EXPECT_TRUE(target->isAttached(target->lifeBar.get()));
        EXPECT_TRUE(texts().empty());
    }
}

TEST_F(SkillDamageTest, TheChanceAndTheDrainLevelDecideHowOftenEffectsLand) {
    const struct {
        const char* name;
        int32_t addPer;
        int32_t drainLevel;
        double ratio;
        int32_t least, most; // of 10000 hits
    } cases[] = {
        {"a raise always lands", 100, 5, 1.0, 10000, 10000},
        {"a chance of 30 %", 30, 5, 1.0, 2800, 3200},
        {"a lowering against drain 5 is resisted a quarter of the time", 100, 5, -0.1, 7300, 7700},
        {"drain 0 never resists by the roll", 100, 0, -0.1, 10000, 10000},
        {"drain 10 always resists", 100, 10, -0.1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Unit* attacker = place(300, 300);
        Unit* target = place(340, 300);
        attacker->attack = 100;
        attacker->dext = 1000;
        target->dext = 0;
        target->resistances["drain"] = c.drainLevel;
        SkillData skill = skillDamageSkill(SkillData::kMissile, SkillData::kStrAttack, c.ratio);
        skill.addPer = c.addPer;
        skill.add2 = {"attack"};
        // Effects are not shown, so the 10000 hits make no texts.
        SkillHit hit{attacker, &skill, 0, 1, 0};
        // A fixed seed makes the 10000 rolls repeatable, so the counts fall in the bands: about
        // 3000 for a 30 % chance and about 7500 for a lowering against drain 5. A raise lands
        // every time even against drain 5, while drain 0 never resists by the roll and drain 10
        // always resists.
        plat::srand15(26);
        int32_t landed = 0;
        for (int32_t k = 0; k < 10000; ++k) {
            // Attack goes back to 500 before each hit, so any effect that lands (a lowering of 10
            // or a raise of 100) shows as a change.
            target->attack = 500;
            applySkillEffects(hit, target);
            landed += target->attack != 500 ? 1 : 0;
        }
        EXPECT_GE(landed, c.least);
        EXPECT_LE(landed, c.most);
    }
}

TEST_F(SkillDamageTest, AnAttackerWithoutTheDexterityIsResistedByTheContest) {
    const struct {
        int32_t attackerDext, targetDext;
        bool lands;
    } cases[] = {{0, 0, false}, {100, 0, true}, {100, 5000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.attackerDext << " against " << c.targetDext);
        Unit* attacker = place(300, 300);
        Unit* target = place(340, 300);
        attacker->attack = 100;
        attacker->dext = c.attackerDext;
        target->dext = c.targetDext;
        target->resistances["drain"] = 0;
        target->attack = 500;
        SkillData skill = skillDamageSkill(SkillData::kMissile, SkillData::kStrAttack, -0.1);
        skill.add2 = {"attack"};
        SkillHit hit{attacker, &skill, 0, 1, 0};
        applySkillEffects(hit, target);
        // With dext 0 on both sides the lowering is resisted, 100 against 0 lands, and 100 against
        // 5000 is resisted. Drain is 0 here, so the roll against drain never resists.
        EXPECT_EQ(target->attack != 500, c.lands);
    }
}

TEST_F(SkillDamageTest, ACureTakesTheMendedAilmentsOffTheIcon) {
    Unit* attacker = place(300, 300);
    Unit* target = place(340, 300);
    attacker->attack = 100;
    target->ailment[Unit::kPoison] = -30;
    target->ailment[Unit::kStone] = -200;
    target->ailmentIcon->addAilment(SickFlash::kPoison);
    target->ailmentIcon->addAilment(SickFlash::kStone);
    SkillData skill = skillDamageSkill(SkillData::kHeal, SkillData::kStrAttack, 0.5);
    skill.add2 = {"poi"};
    SkillHit hit{attacker, &skill, 0, 1, 0};
    // Half of 100 mends poison from -30 to 20. Stone stays at -200, and only poison leaves the
    // icon's kinds.
    applySkillEffects(hit, target);
    EXPECT_EQ(target->ailment[Unit::kPoison], 20);
    EXPECT_EQ(target->ailmentIcon->kinds, (std::set<int32_t>{SickFlash::kStone}));
}

TEST_F(SkillDamageTest, ExperienceIsASharedOfTheTargetsWorthOncePerHitRecord) {
    const struct {
        const char* name;
        int32_t func;
        double expPer;
        bool allfunc;
        int32_t rush;
        int32_t amount, base, worth;
        uint32_t gain;
    } cases[] = {
        {"7 is raised to 10", SkillData::kSword, 0.0, false, 0, 40, 100, 20, 10},
        {"exp_per 50 gives 4", SkillData::kSword, 0.5, false, 0, 40, 100, 20, 4},
        {"the share stops at a third", SkillData::kMissile, 0.0, false, 0, 100, 100, 150, 50},
        {"the share is at least 1 %", SkillData::kMissile, 0.0, false, 0, 0, 100, 1250, 13},
        {"a base of 0 takes the least share", SkillData::kMissile, 0.0, false, 0, 50, 0, 1250, 13},
        {"heals take 2 %", SkillData::kHeal, 0.0, false, 0, 100, 100, 1230, 25},
        {"summons take 1 %", SkillData::kSummon, 0.0, false, 0, 100, 100, 1250, 13},
        {"charges stop at a fifth", SkillData::kCharge, 0.0, false, 0, 100, 100, 152, 31},
        {"allfunc gives 10", SkillData::kMissile, 0.0, true, 0, 100, 100, 1250, 10},
        {"a rush divides", SkillData::kMissile, 0.0, false, 2, 100, 100, 150, 25},
        {"a target worth nothing", SkillData::kSword, 0.0, false, 0, 40, 100, 0, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Unit* attacker = playerAttacker();
        Unit* target = place(340, 300);
        target->expValue = c.worth;
        SkillData skill = skillDamageSkill(c.func, SkillData::kStrAttack, 1.0);
        skill.expPer = c.expPer;
        skill.allfunc = c.allfunc;
        skill.rush = c.rush;
        SkillHit hit{attacker, &skill, 0, 1, 1};
        // gainExperience takes the dealt amount and the base it is measured against. The 40 of 100
        // is capped at a third, and 20 / 3 = 6.7 rounds up to 7, which is raised to the least gain
        // of 10. exp_per 50 halves 6.7 to 3.3, which rounds up to 4 with no such raise. Heals take
        // 2 % of 1230, 24.6, giving 25. Charges take a fifth of 152, 30.4, giving 31. A rush of 2
        // halves a third of 150 to 25, and allfunc gives a flat 10.
        gainExperience(hit, target, c.amount, c.base);
        EXPECT_EQ(attacker->record->exp, c.gain);
        // A second call with the same hit record gives nothing more.
        gainExperience(hit, target, c.amount, c.base);
        EXPECT_EQ(attacker->record->exp, c.gain);
    }
}

TEST_F(SkillDamageTest, OnlyThePlayersUnitsInATroopGainExperience) {
    const struct {
        const char* name;
        bool player, inTroop;
    } cases[] = {{"a computer unit", false, true}, {"no troop", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Unit* attacker = place(300, 300, "sdFoot", c.inTroop ? new Troop(nullptr, &side) : nullptr);
        attacker->playerControlled = c.player ? 1 : 0;
        attacker->record->exp = 0;
        Unit* target = place(340, 300);
        target->expValue = 100;
        SkillData skill = skillDamageSkill(SkillData::kSword, SkillData::kStrAttack, 1.0);
        SkillHit hit{attacker, &skill, 0, 1, 1};
        // A computer unit in a troop and a player's unit without one both get nothing, and the hit
        // record stays unmarked.
        gainExperience(hit, target, 40, 100);
        EXPECT_EQ(attacker->record->exp, 0u);
        EXPECT_EQ(hit.experienceGiven, 0);
    }
}

TEST_F(SkillDamageTest, ALevelUpShowsItsTextAndResetsTheBattleValues) {
    const struct {
        const char* name;
        const char* unitName;
        uint8_t showEffects;
        bool rises, text;
    } cases[] = {
        {"shown", "sdFoot", 1, true, true},
        {"unshown", "sdFoot", 0, true, false},
        // At the cap the experience stays past the threshold and no level is gained.
        {"at the level cap", "sdCapped", 1, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        releaseTexts();
        Unit* attacker = place(300, 300, c.unitName, new Troop(nullptr, &side));
        attacker->playerControlled = 1;
        UnitData& record = *attacker->record;
        const int32_t level = record.level;
        // Five short of the next level, a gain of at least 10 (a third of 20, raised to the least
        // gain) crosses the threshold.
        record.exp = record.nextExp - 5;
        attacker->attack = 1;
        attacker->move = 2;
        // Attack and move are set away from their record values, and hp to 7, so the test sees
        // which values a level-up resets: attack and move return to the record's values, and hp is
        // left alone.
        attacker->hp = 7;
        Unit* target = place(340, 300);
        target->expValue = 20;
        SkillData skill = skillDamageSkill(SkillData::kSword, SkillData::kStrAttack, 1.0);
        SkillHit hit{attacker, &skill, 0, 1, c.showEffects};
        gainExperience(hit, target, 40, 100);
        EXPECT_EQ(record.level, c.rises ? level + 1 : level);
        EXPECT_EQ(attacker->attack, c.rises ? record.attack : 1);
        EXPECT_EQ(attacker->move, c.rises ? record.move : 2);
        EXPECT_EQ(attacker->hp, 7);
        // The level text appears only when effects are shown and a level was gained. At level_max
        // 1 nothing rises, and the battle values stay as set.
        EXPECT_EQ(texts().size(), c.text ? 1u : 0u);
        if (c.rises) {
            // After the rise, the record's attack is above the class's 40.
            EXPECT_GT(record.attack, 40);
        }
    }
}
