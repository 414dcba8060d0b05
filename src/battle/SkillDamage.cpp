/*
 * Resolves a skill landing on a unit. applySkillDamage rolls attack power, scaled by the target's
 * level for the skill's attribute, against a rolled defence. It then applies the range fall-off,
 * immunity, the kill level and the retreat scaling before the target takes the damage.
 * applySkillEffects makes one chance roll and then changes each named value within its bounds;
 * lowerings can be resisted. gainExperience rewards the attacker at most once per SkillHit and
 * reloads its statistics after a level-up. Every roll goes through randomInt, so the number and
 * order of draws shape the random sequence.
 */
#include "battle/SkillDamage.h"

#include "battle/FlyText.h"
#include "battle/Unit.h"
#include "engine/GameMngBase.h"
#include "base/Utility.h"
#include "gamedata/ContextSettings.h"
#include "gamedata/IntMath.h"
#include "gamedata/SkillData.h"
#include "gamedata/UnitData.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string_view>

namespace {

// Attribute levels run from 0, the kill level, through 5, neutral, to 10, immune.
constexpr int32_t kNeutralLevel = 5;
constexpr int32_t kKillLevel = 0;
constexpr int32_t kImmuneLevel = 10;
// This amount is what the target takes at the kill level, whatever was rolled.
constexpr int32_t kKillAmount = 1000000;
// Even a zero or negative roll deals at least this much.
constexpr int32_t kMinimumTaken = 10;
constexpr int32_t kMinimumGain = 10;
// Each further effect text is delayed by this much times its index: 0, 8, 16 and so on.
constexpr int32_t kTextDelayStep = 8;

// The game's arithmetic ran at single precision: its constants are the float values.
constexpr double single(float v) {
    return static_cast<double>(v);
}

// Indexed by attribute level. Level 5 multiplies by 1.0 and level 6 by 1/1.2, about 0.83. Level 10
// zeroes damage anyway, and loweringResisted replaces the level 0 entry with 10.
constexpr std::array<double, 11> kDamageFactor = {
    single(3.0f),         single(2.0f), single(1.75f),       single(1.5f),
    single(1.2f),         single(1.0f), single(1.0f / 1.2f), single(1.0f / 1.5f),
    single(1.0f / 1.75f), single(0.5f), single(1.0f / 3.0f)};

// u in [0, 1) from one 15-bit draw.
double unitDraw() {
    return static_cast<double>(randomInt(0, 32768)) / 32768.0;
}

int32_t percentDraw() {
    return randomInt(0, 100);
}

// The key order must match the rows of kEffects: hp, mp, one key per statistic bound, one per
// ailment gauge, then all.
enum EffectKey {
    kHpKey,
    kMpKey,
    kFirstStatKey,
    kLastStatKey = kFirstStatKey + Unit::kBoundCount - 1,
    kFirstGaugeKey,
    kLastGaugeKey = kFirstGaugeKey + Unit::kAilmentCount - 1,
    kAllKey,
    kEffectKeyCount
};

struct EffectName {
    std::string_view key;
    const char* riseText;
    const char* fallText;
};

// The rows assume kBoundCount is 9 and kAilmentCount is 7. hp has no texts because its change
// shows on the life bar.
constexpr EffectName kEffects[kEffectKeyCount] = {
    {"hp", nullptr, nullptr},
    {"mp", "t_mpUp", "t_mpDown"},
    {"attack", "t_attackUp", "t_attackDown"},
    {"defense", "t_defenseUp", "t_defenseDown"},
    {"magic", "t_magicUp", "t_magicDown"},
    {"magdef", "t_magdefUp", "t_magdefDown"},
    {"speed", "t_speedUp", "t_speedDown"},
    {"dext", "t_dextUp", "t_dextDown"},
    {"move", "t_moveUp", "t_moveDown"},
    {"hprec", "t_hprecUp", "t_hprecDown"},
    {"mprec", "t_mprecUp", "t_mprecDown"},
    {"poi", "t_poisonUp", "t_poison"},
    {"para", "t_paralysisUp", "t_paralysis"},
    {"sil", "t_silenceUp", "t_silence"},
    {"conf", "t_confusionUp", "t_confusion"},
    {"ill", "t_illusionUp", "t_illusion"},
    {"stone", "t_stoneUp", "t_stone"},
    {"fear", "t_fearUp", "t_fear"},
    {"all", "t_allUp", "t_allDown"},
};

// A linear scan by exact name. An unknown name gives −1.
int32_t effectKeyOf(std::string_view name) {
    for (int32_t k = 0; k < kEffectKeyCount; ++k) {
        if (kEffects[k].key == name)
            return k;
    }
    return -1;
}

// The statistics in the order of the effect keys, which is also the order of the unit's bounds.
int32_t* statOfKey(Unit& unit, int32_t key) {
    // Pointers are listed in bound order, so key must lie between kFirstStatKey and kLastStatKey.
    int32_t* const stats[Unit::kBoundCount] = {&unit.attack, &unit.defense, &unit.magic,
                                               &unit.magdef, &unit.speed,   &unit.dext,
                                               &unit.move,   &unit.hprec,   &unit.mprec};
    return stats[key - kFirstStatKey];
}

struct BoundedValue {
    int32_t* value;
    int32_t lower;
    int32_t upper;
};

// Ranges are: hp 0..maxHp, mp 0..maxMp, a statistic its statLower..statUpper, and a gauge
// unitStatusMin..ailmentCap. A key past the gauges falls to gauge 0; applySkillEffects handles
// kAllKey before calling this.
BoundedValue boundedValueOf(Unit& unit, int32_t key) {
    if (key == kHpKey)
        return {&unit.hp, 0, unit.maxHp};
    if (key == kMpKey)
        return {&unit.mp, 0, unit.maxMp};
    if (key <= kLastStatKey) {
        const int32_t bound = key - kFirstStatKey;
        return {statOfKey(unit, key), unit.statLower[bound], unit.statUpper[bound]};
    }
    const int32_t gauge = key <= kLastGaugeKey ? key - kFirstGaugeKey : 0;
    return {&unit.ailment[gauge], unitStatusMin, unit.ailmentCap};
}

// The name list is short and rebuilt on every call; one list is kept to spare the allocations.
std::vector<std::string>& effectNames(const SkillData& skill) {
    // The same static vector is returned each time, so each call overwrites what an earlier caller
    // got. The add2 list takes precedence, then attr, then add, which is used even when empty.
    static std::vector<std::string> names;
    names.clear();
    if (!skill.add2.empty())
        names = skill.add2;
    else if (!skill.attr.empty())
        names.push_back(skill.attr);
    else
        names.push_back(skill.add);
    return names;
}

// True when a lowering is resisted: by the roll on the target's "drain" level, then by dexterity.
bool loweringResisted(const Unit* attacker, const Unit& target) {
    const int32_t level = attributeLevel(&target, "drain");
    // A flat roll first: level 3 resists 9% of the time, and any level of 10 or more resists
    // always.
    if (percentDraw() < level * level)
        return true;
    const double factor = level == kKillLevel ? single(10.0f) : kDamageFactor[level];
    const double u1 = unitDraw();
    const double u2 = unitDraw();
    const double attackerDext = attacker ? attacker->dext : 0;
    // The attacker's dexterity is scaled by 0.5..1.0 and the factor, and the target's by 0.4..0.8.
    // For example, at level 5 with both draws at 0.5, dexterities 100 and 50 give 75 and 30. The
    // lead is 45, which is above 10, so the lowering goes through.
    const int32_t a = roundToInt((single(0.5f) + single(0.5f) * u1) * attackerDext * factor);
    const int32_t b = roundToInt((single(0.4f) + single(0.4f) * u2) * target.dext);
    return int64_t{a} - b <= 10;
}

void spawnEffectText(Unit& target, const char* picture, int32_t delay) {
    if (picture)
        FlyText::spawnMessage(&target, picture, false, delay);
}

// The attacker's statistics after a level-up; raises and lowerings on them end.
void reloadStatistics(Unit& unit, const UnitData& record) {
    // Values come straight from the record, so any raise or lowering made in battle is lost.
    unit.attack = record.attack;
    unit.defense = record.defense;
    unit.magic = record.magic;
    unit.magdef = record.magdef;
    unit.dext = record.dext;
    unit.speed = record.speed;
    unit.move = record.move;
    unit.hprec = record.hprec;
    unit.mprec = record.mprec;
}

double experienceShare(const SkillData& skill, int32_t amount, int32_t base) {
    // The share is amount over base, with 0 when base is 0. For example, 40 damage against 200 hp
    // gives 0.2, which fits within either clamp.
    const double ratio = base == 0 ? 0.0 : static_cast<double>(amount) / base;
    switch (skill.func) {
    case SkillData::kHeal:
        return single(0.02f);
    case SkillData::kSummon:
        return single(0.01f);
    case SkillData::kCharge:
        return std::clamp(ratio, single(0.01f), single(0.2f));
    default:
        return std::clamp(ratio, single(0.01f), single(0.33f));
    }
}

} // namespace

int32_t attributeLevel(const Unit* target, const std::string& name) {
    if (!target || name.empty())
        return kNeutralLevel;
    const auto found = target->resistances.find(name);
    if (found == target->resistances.end())
        return kNeutralLevel;
    // Stored levels are clamped to 0..10, so the result can always index kDamageFactor.
    return std::clamp(found->second, kKillLevel, kImmuneLevel);
}

int32_t attackPower(const Unit* attacker, const SkillData* skill) {
    if (!attacker || !skill)
        return 0;
    // Sums are taken in 64 bits before scaling by strFactor, so two large statistics cannot
    // overflow.
    int64_t power = 0;
    switch (skill->strKind) {
    case SkillData::kStrAttack:
        power = attacker->attack;
        break;
    case SkillData::kStrMagic:
        power = attacker->magic;
        break;
    case SkillData::kStrAttackMagic:
        power = int64_t{attacker->attack} + attacker->magic;
        break;
    case SkillData::kStrAttackDext:
        power = int64_t{attacker->attack} + attacker->dext;
        break;
    case SkillData::kStrMagicDext:
        power = int64_t{attacker->magic} + attacker->dext;
        break;
    default:
        return 0;
    }
    return roundToInt(static_cast<double>(power) * skill->strFactor);
}

int32_t defensePower(const SkillData* skill, const Unit* target) {
    if (!skill || !target)
        return 0;
    switch (skill->strKind) {
    case SkillData::kStrAttack:
    case SkillData::kStrAttackDext:
        return target->defense;
    case SkillData::kStrMagic:
    case SkillData::kStrMagicDext:
        return target->magdef;
    case SkillData::kStrAttackMagic:
        // Magic-plus-attack skills face the average of defence and magic defence, truncated toward
        // zero.
        return static_cast<int32_t>((int64_t{target->defense} + target->magdef) / 2);
    default:
        return 0;
    }
}

void applySkillDamage(SkillHit& hit, Unit* target) {
    const SkillData* skill = hit.skill;
    if (!target || !skill)
        return;
    // Without applyValues no damage or experience is given, but the flash below can still show.
    if (hit.applyValues) {
        const int32_t level = attributeLevel(target, skill->attr);
        int32_t atk = 0, def = 0;
        // A strKind of 0 leaves both sides at 0, so the rolled damage is 0.
        if (skill->strKind != 0) {
            // Each draw scales by a value from 0.8 to 1.2.
            const double u1 = unitDraw() * single(0.4f) + single(0.8f);
            const double u2 = unitDraw() * single(0.4f) + single(0.8f);
            atk = roundToInt(attackPower(hit.attacker, skill) * kDamageFactor[level] * u1);
            def = roundToInt(defensePower(skill, target) * u2);
        }
        // The rolled damage can be negative when defence wins.
        int32_t dmg = saturateInt32(int64_t{atk} - def);
        if (skill->damageRangeAdjust != 0 && hit.attacker) {
            const int64_t dx = int64_t{hit.attacker->footX} - target->footX;
            const int64_t dy = int64_t{hit.attacker->footY} - target->footY;
            const double d = std::sqrt(static_cast<double>(dx * dx + dy * dy));
            const double span = static_cast<double>(skill->range) - skill->damageRangeAdjust;
            // With no span the fall-off has no slope: full damage within range, none beyond.
            double f = span == 0.0 ? (d <= skill->range ? 1.0 : 0.0) : (skill->range - d) / span;
            f = std::min(f, 1.0);
            dmg = roundToInt(f * dmg);
        }
        // An immune target takes nothing, and experience below is then computed from 0.
        if (level == kImmuneLevel) {
            dmg = 0;
        } else {
            int32_t taken = kKillAmount;
            if (level != kKillLevel) {
                taken = dmg;
                if (target->escaping)
                    taken = truncToInt32(std::trunc(static_cast<double>(dmg) * unitRetreatDamage));
            }
            // The minimum applies after all scaling, so a negative roll still deals 10.
            target->takeDamage(std::max(taken, kMinimumTaken), hit.attacker, skill);
        }
        // Experience uses the damage as rolled, before retreat scaling and the minimum, measured
        // against the record's hp. Without a record the base is 0.
        gainExperience(hit, target, dmg, target->record ? target->record->hp : 0);
    }
    if (hit.showEffects && skill->flash > 0)
        target->showSkillFlash(skill->flashAnime, skill->flashImages.data(), skill->flash);
}

void applySkillEffects(SkillHit& hit, Unit* target) {
    const SkillData* skill = hit.skill;
    if (!target || !skill)
        return;
    // One roll decides for every name: addPer of 100 or more always applies, and otherwise a draw
    // below addPer passes.
    if (skill->addPer < 100 && percentDraw() >= skill->addPer)
        return;
    const std::vector<std::string>& names = effectNames(*skill);
    for (size_t i = 0; i < names.size(); ++i) {
        const int32_t key = effectKeyOf(names[i]);
        // An unknown name ends the loop, so any names after it are not applied.
        if (key < 0)
            return;
        // A negative strFactor or statistic makes the amount negative, turning the effect into a
        // lowering. The same amount is used for every name.
        const int32_t amount = attackPower(hit.attacker, skill);
        if (amount < 0 && loweringResisted(hit.attacker, *target))
            return;
        bool wasAtFloor = false;
        if (hit.applyValues) {
            int32_t excess = 0;
            int32_t upper = target->ailmentCap;
            // All gauges move together, each clamped to its own range, and ailmentCap serves as
            // the experience base.
            if (key == kAllKey) {
                for (int32_t& gauge : target->ailment)
                    gauge = static_cast<int32_t>(
                        std::clamp<int64_t>(int64_t{gauge} + amount, unitStatusMin, target->ailmentCap));
            } else {
                const BoundedValue v = boundedValueOf(*target, key);
                upper = v.upper;
                // This remembers whether the value already sat at its floor, so that no fall text
                // shows when nothing could fall.
                wasAtFloor = amount < 0 && *v.value <= v.lower;
                const int64_t changed = int64_t{*v.value} + amount;
                // A rise past the upper bound pins the value and keeps the surplus. For example,
                // hp 90 of 100 plus 30 becomes 100 with an excess of 20.
                if (changed > v.upper) {
                    excess = saturateInt32(changed - v.upper);
                    *v.value = v.upper;
                } else {
                    *v.value = static_cast<int32_t>(std::max<int64_t>(changed, v.lower));
                }
            }
            if (amount >= 0)
                target->refreshAilmentIcons();
            // This is called once per name, but only the first call of a hit grants experience.
            gainExperience(hit, target, amount, upper);
            if (key == kHpKey)
                target->healCap = saturateInt32(int64_t{target->healCap} + excess - amount);
        }
        if (!hit.showEffects)
            continue;
        const int32_t delay = saturateInt32(int64_t{kTextDelayStep} * static_cast<int64_t>(i));
        if (key == kHpKey) {
            target->showLifeBar(true);
            // hp changes are added to pendingDamage with their sign.
            target->pendingDamage = saturateInt32(int64_t{target->pendingDamage} + amount);
        } else if (amount >= 0) {
            spawnEffectText(*target, kEffects[key].riseText, delay);
        } else if (!wasAtFloor) {
            spawnEffectText(*target, kEffects[key].fallText, delay);
        }
    }
}

void gainExperience(SkillHit& hit, Unit* target, int32_t amount, int32_t base) {
    Unit* attacker = hit.attacker;
    const SkillData* skill = hit.skill;
    // Only a player-controlled attacker with a troop and a record earns experience. The flag set
    // below makes any later call for the same hit a no-op.
    if (!attacker || !skill || !target || !attacker->troop || !attacker->playerControlled ||
        !attacker->record || hit.experienceGiven)
        return;
    hit.experienceGiven = 1;
    const double share = experienceShare(*skill, amount, base);
    // For example, a share of 0.2 against an expValue of 50 gives 10.
    int32_t gain = truncToInt32(std::ceil(share * target->expValue));
    // A nonzero expPer replaces every rule below. Otherwise, all-target or special skills are
    // forced to 10, a rush splits the gain (25 with a rush of 5 gives 5), and the result never
    // drops below 10.
    if (skill->expPer != 0.0) {
        gain = roundToInt(gain * skill->expPer);
    } else {
        if (skill->allfunc || skill->special > 0)
            gain = kMinimumGain;
        if (skill->rush > 0)
            gain /= skill->rush;
        gain = std::max(gain, kMinimumGain);
    }
    UnitData& record = *attacker->record;
    // A negative share from a script lowers the experience to 0 at most.
    record.exp = static_cast<uint32_t>(
        std::clamp<int64_t>(int64_t{record.exp} + gain, 0, std::numeric_limits<uint32_t>::max()));
    // levelUp is called once per gain, however far past the threshold the experience is.
    if (record.exp < record.nextExp)
        return;
    const int32_t levelBefore = record.level;
    record.levelUp();
    // At the level cap the experience stays past the threshold: no level is gained, nothing shows.
    if (record.level == levelBefore)
        return;
    if (hit.showEffects && attacker->playerControlled) {
        FlyText::spawnMessage(attacker, "t_levelup", false, 0);
        runningManager().playSound("levelup", attacker);
    }
    // Statistics are reloaded only when a level was actually gained.
    reloadStatistics(*attacker, record);
}
