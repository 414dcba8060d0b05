// Levels, experience and learned skills of a person.
#include "gamedata/GameData.h"
#include "gamedata/IntMath.h"
#include "gamedata/ScriptValue.h"
#include "gamedata/SkillData.h"
#include "gamedata/UnitData.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

// Index i here is parameter(i). Each name is also a script key and, with "Up" or "Max" appended,
// the key of its growth or cap.
const std::string_view UnitData::parameterKeys[kParameterCount] = {
    "hp", "mp", "attack", "defense", "magic", "magdef", "speed", "dext", "move", "hprec", "mprec"};

namespace {

// The steps of the experience curve, walked forward one level at a time. Experience is unsigned
// 32-bit and wraps.
class ExpCurve {
public:
    // Reads exp as the first step, exp_mul as a percentage multiplier and exp_max as a step cap,
    // where 0 means no cap. The walk starts at level 1 with start 0.
    ExpCurve(const UnitData& p)
        : first_(static_cast<uint32_t>(p.getValue("exp").number)), mul_(p.getValue("exp_mul").number * 0.01),
          max_(static_cast<uint32_t>(p.getValue("exp_max").number)), step_(first_) {}

    // Levels below 1 start where level 1 does; the walk never goes past the level limit.
    void seek(int32_t level) {
        // A backward seek restarts from level 1, while forward seeks continue from the current
        // level, so one curve reused across rising levels costs only the new steps. Example: exp
        // 100, exp_mul 150, no cap: level 2 starts at 100 and level 3 at 250, with the next step
        // 225.
        const int32_t target = std::clamp(level, 1, UnitData::kLevelLimit);
        if (target < at_) {
            at_ = 1;
            base_ = 0;
            step_ = first_;
        }
        while (at_ < target) {
            // Unsigned addition, so totals wrap modulo 2^32.
            base_ += step_;
            step_ = nextStep(step_);
            ++at_;
        }
    }
    uint32_t levelStart() const { return base_; }
    uint32_t nextLevelStart() const { return base_ + step_; }

private:
    uint32_t nextStep(uint32_t step) const {
        // The product is truncated before the cap test. Past a nonzero max_ the cap is returned;
        // otherwise the value is reduced modulo 2^32, which also brings a negative product from a
        // negative multiplier into range.
        const double product = std::trunc(static_cast<double>(step) * mul_);
        if (max_ != 0 && product > static_cast<double>(max_))
            return max_;
        double wrapped = std::fmod(product, 4294967296.0);
        if (wrapped < 0)
            wrapped += 4294967296.0;
        return static_cast<uint32_t>(wrapped);
    }

    uint32_t first_;
    double mul_;
    uint32_t max_;
    int32_t at_ = 1;
    uint32_t base_ = 0;
    uint32_t step_;
};

// Widened so the magnitude of INT32_MIN fits.
int64_t unitDataLevelMagnitude(int32_t v) {
    return std::llabs(static_cast<int64_t>(v));
}

} // namespace

const ScriptElement* UnitData::unitElseClassItem(const Sources& from, std::string_view key) const {
    if (const ScriptElement* e = plainItem(from.unit, key))
        return e;
    return plainItem(from.cls, key);
}

// In each "multi" list, a nonzero number sets the running percentage and a zero-number entry gives
// its text that percentage. The running value restarts at 0 for each list, and emplace keeps the
// first value, so unit entries win over class entries. Example: 10, hp, mp, 5, attack gives hp
// 0.1, mp 0.1 and attack 0.05.
std::map<std::string, double> UnitData::growthFactors(const Sources& from) const {
    std::map<std::string, double> factors;
    for (const ScriptSource* list : {&from.unit, &from.cls}) {
        double running = 0.0;
        for (const ScriptElement* e : gameData->getStructList(*list, "multi", 0).elements) {
            const ScriptData* entry = asData(e);
            if (!entry)
                continue;
            if (entry->number != 0)
                running = entry->number * 0.01;
            else
                factors.emplace(entry->text, running);
        }
    }
    return factors;
}

// An explicit keyUp value wins; otherwise the growth is factor times base, rounded up. Example:
// factor 0.1 and base 33 give ceil(3.3) = 4. A key with no factor grows by 0.
int32_t UnitData::growthOf(const Sources& from, std::string_view key,
                           const std::map<std::string, double>& factors, int32_t base) const {
    if (const ScriptElement* e = unitElseClassItem(from, std::string(key) + "Up"))
        return numberOf(e);
    const auto it = factors.find(std::string(key));
    const double factor = it == factors.end() ? 0.0 : it->second;
    return truncToInt32(std::ceil(factor * base));
}

void UnitData::updateNextExp() {
    ExpCurve curve(*this);
    curve.seek(level);
    const uint32_t old = nextExp;
    nextExp = curve.nextLevelStart();
    // When the new threshold is not above the old one and exp lies past the level's start, exp is
    // pulled back to that start.
    if (nextExp <= old && exp > curve.levelStart())
        exp = curve.levelStart();
}

void UnitData::resetExpToLevelStart() {
    ExpCurve curve(*this);
    curve.seek(level);
    exp = curve.levelStart();
}

// Returns at once while exp is below nextExp. Growth and caps are read once from the base values,
// so every level adds the same amounts. The loop stops at the level cap even with experience left.
void UnitData::levelUp() {
    if (exp < nextExp)
        return;
    ExpCurve curve(*this);
    // A flat curve climbs to the cap in one call, so the script is read once, not once a level.
    int32_t levelCap = getValue("level_max").number;
    // A level_max of 0 falls back to the context's unit_level_max; either value is then held to
    // kLevelLimit.
    if (levelCap == 0)
        levelCap = gameData->contextInt("unit_level_max");
    levelCap = std::min(levelCap, kLevelLimit);
    const Sources from = sources();
    const std::map<std::string, double> factors = growthFactors(from);
    std::array<int32_t, kParameterCount> growth{};
    std::array<const ScriptElement*, kParameterCount> ceilings{};
    for (int i = 0; i < kParameterCount; ++i) {
        const std::string_view key = parameterKeys[i];
        growth[i] = growthOf(from, key, factors, numberOf(unitElseClassItem(from, key)));
        ceilings[i] = unitElseClassItem(from, std::string(key) + "Max");
    }
    while (exp >= nextExp) {
        if (level >= levelCap)
            return;
        ++level;
        for (int i = 0; i < kParameterCount; ++i) {
            int32_t& value = parameter(i);
            // Summed in 64 bits and saturated, then lowered to the cap when there is one.
            value = saturateInt32(static_cast<int64_t>(value) + growth[i]);
            if (ceilings[i])
                value = std::min(value, numberOf(ceilings[i]));
        }
        // Skills are learned for each level before the next threshold is read.
        learnSkills();
        curve.seek(level);
        const uint32_t old = nextExp;
        nextExp = curve.nextLevelStart();
        // Same trim as in updateNextExp.
        if (nextExp <= old && exp > curve.levelStart())
            exp = curve.levelStart();
    }
}

// Uses the unit's scenario learn list, or the class's list when that is empty. Returns early when
// every skill reached at the highest reached level is already held; otherwise it rebuilds skills
// with applyClass(true, false) and adds just those top-level skills.
void UnitData::learnSkills() {
    GameData& g = *gameData;
    const Sources from = sources();
    ScriptBlock list = g.getScenarioStructList(from.unit, "learn");
    if (list.elements.empty())
        list = g.getStructList(from.cls, "learn", 0);
    if (list.elements.empty())
        return;

    // Nonzero numbers are level markers, starting from 1. A zero-number entry is learned at the
    // magnitude of the marker before it, and a negative marker places its skills at the front.
    // reached keeps the last qualifying marker for each name. Example: 3, fire, -5, ice at level 6
    // gives fire at 3 and ice at -5, so top is 5 and only ice is checked; if it is missing, it is
    // inserted at the front.
    int32_t marker = 1;
    int64_t top = 0;
    std::map<std::string, int32_t> reached;
    for (const ScriptElement* e : list.elements) {
        const ScriptData* entry = asData(e);
        if (!entry)
            continue;
        if (entry->number != 0) {
            marker = entry->number;
        } else if (level >= unitDataLevelMagnitude(marker)) {
            top = std::max(top, unitDataLevelMagnitude(marker));
            reached[entry->text] = marker;
        }
    }
    const bool complete = std::all_of(reached.begin(), reached.end(), [&](const auto& r) {
        return unitDataLevelMagnitude(r.second) != top || std::find(skills.begin(), skills.end(), r.first) != skills.end();
    });
    if (complete)
        return;

    applyClass(true, false);
    marker = 1;
    size_t front = 0;
    for (const ScriptElement* e : list.elements) {
        const ScriptData* entry = asData(e);
        if (!entry)
            continue;
        if (entry->number != 0) {
            marker = entry->number;
            continue;
        }
        // Both the entry's own marker and its recorded marker must be at top, so a name listed
        // again under a later reached marker is added only under that one.
        if (unitDataLevelMagnitude(marker) != top)
            continue;
        const auto found = reached.find(entry->text);
        if (found == reached.end() || unitDataLevelMagnitude(found->second) != top)
            continue;
        const int32_t learnedAt = found->second;
        for (const SkillData* skill : g.expandSkillset(entry->text)) {
            if (learnedAt >= 0)
                skills.push_back(skill->name);
            else
                skills.insert(skills.begin() + static_cast<std::ptrdiff_t>(front++), skill->name);
        }
    }
    // Each name loses one copy, without skillset expansion.
    for (const std::string& name : g.getScenarioStructSet(from.unit, "delskill2").names) {
        const auto it = std::find(skills.begin(), skills.end(), name);
        if (it != skills.end())
            skills.erase(it);
    }
    normalizeSkillList(g, skills);
}
