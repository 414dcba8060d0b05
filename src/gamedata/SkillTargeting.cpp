#include "gamedata/SkillTargeting.h"

#include "battle/Person.h"
#include "battle/Unit.h"
#include "engine/base/Utility.h"

#include <algorithm>

namespace {

// A unit without a maximum has nothing to measure against: it counts as empty, never as a
// division by zero.
double ratio(int32_t value, int32_t maximum) {
    return maximum <= 0 ? 0.0 : static_cast<double>(value) / static_cast<double>(maximum);
}

bool lessByRatio(double ra, double rb, const TargetCandidate& a, const TargetCandidate& b) {
    if (ra != rb)
        return ra < rb;
    return a.order < b.order;
}

template <int32_t Unit::*Value> bool lessByHigher(const TargetCandidate& a, const TargetCandidate& b) {
    const int32_t va = a.unit->*Value;
    const int32_t vb = b.unit->*Value;
    if (va != vb)
        return va > vb;
    return a.order < b.order;
}

template <int32_t Unit::*Value, Unit::Bound Maximum> bool skipAtMaximum(const TargetCandidate& c) {
    return c.unit->*Value >= c.unit->statUpper[Maximum];
}

template <Unit::Ailment Which> bool skipAiling(const TargetCandidate& c) {
    return c.unit->ailment[Which] > 0;
}

struct TargetOrder {
    SkillData::TargetLess less;
    SkillData::TargetSkip skip;
};

const TargetOrder kTargetOrders[19] = {
    {targetLessHp, targetSkipHp},
    {targetLessMp, targetSkipMp},
    {targetLessAttack, targetSkipAttack},
    {targetLessDefense, targetSkipDefense},
    {targetLessMagic, targetSkipMagic},
    {targetLessMagdef, targetSkipMagdef},
    {targetLessSpeed, targetSkipSpeed},
    {targetLessDext, targetSkipDext},
    {targetLessMove, targetSkipMove},
    {targetLessHprec, targetSkipHprec},
    {targetLessMprec, targetSkipMprec},
    {targetLessRandom, targetSkipPoison},
    {targetLessRandom, targetSkipParalysis},
    {targetLessRandom, targetSkipSilence},
    {targetLessRandom, targetSkipConfusion},
    {targetLessRandom, targetSkipIllusion},
    {targetLessRandom, targetSkipStone},
    {targetLessRandom, targetSkipFear},
    {targetLessRandom, targetSkipHealthy},
};

} // namespace

const std::string_view kHealTargetKeys[19] = {"hp",   "mp",   "attack", "defense", "magic", "magdef", "speed",
                                              "dext", "move", "hprec",  "mprec",   "poi",   "para",   "sil",
                                              "conf", "ill",  "stone",  "fear",    "all"};

int healTargetIndex(std::string_view attr) {
    for (int i = 0; i < 19; ++i) {
        if (kHealTargetKeys[i] == attr)
            return i;
    }
    return -1;
}

bool targetLessHp(const TargetCandidate& a, const TargetCandidate& b) {
    return lessByRatio(ratio(a.unit->hp, a.unit->maxHp), ratio(b.unit->hp, b.unit->maxHp), a, b);
}
bool targetLessMp(const TargetCandidate& a, const TargetCandidate& b) {
    return lessByRatio(ratio(a.unit->mp, a.unit->maxMp), ratio(b.unit->mp, b.unit->maxMp), a, b);
}
bool targetLessAttack(const TargetCandidate& a, const TargetCandidate& b) {
    return lessByHigher<&Unit::attack>(a, b);
}
bool targetLessDefense(const TargetCandidate& a, const TargetCandidate& b) {
    return lessByHigher<&Unit::defense>(a, b);
}
bool targetLessMagic(const TargetCandidate& a, const TargetCandidate& b) {
    return lessByHigher<&Unit::magic>(a, b);
}
bool targetLessMagdef(const TargetCandidate& a, const TargetCandidate& b) {
    return lessByHigher<&Unit::magdef>(a, b);
}
bool targetLessSpeed(const TargetCandidate& a, const TargetCandidate& b) {
    return lessByHigher<&Unit::speed>(a, b);
}
bool targetLessDext(const TargetCandidate& a, const TargetCandidate& b) {
    return lessByHigher<&Unit::dext>(a, b);
}
bool targetLessMove(const TargetCandidate& a, const TargetCandidate& b) {
    return lessByHigher<&Unit::move>(a, b);
}
bool targetLessHprec(const TargetCandidate& a, const TargetCandidate& b) {
    return lessByHigher<&Unit::hprec>(a, b);
}
bool targetLessMprec(const TargetCandidate& a, const TargetCandidate& b) {
    return lessByHigher<&Unit::mprec>(a, b);
}
bool targetLessRandom(const TargetCandidate& a, const TargetCandidate& b) {
    return a.order < b.order;
}

bool targetSkipHp(const TargetCandidate& c) {
    return !(c.unit->hp < c.unit->maxHp && c.unit->healCap > 0);
}
bool targetSkipMp(const TargetCandidate& c) {
    return c.unit->mp >= c.unit->maxMp;
}
bool targetSkipAttack(const TargetCandidate& c) {
    return skipAtMaximum<&Unit::attack, Unit::kAttack>(c);
}
bool targetSkipDefense(const TargetCandidate& c) {
    return skipAtMaximum<&Unit::defense, Unit::kDefense>(c);
}
bool targetSkipMagic(const TargetCandidate& c) {
    return skipAtMaximum<&Unit::magic, Unit::kMagic>(c);
}
bool targetSkipMagdef(const TargetCandidate& c) {
    return skipAtMaximum<&Unit::magdef, Unit::kMagdef>(c);
}
bool targetSkipSpeed(const TargetCandidate& c) {
    return skipAtMaximum<&Unit::speed, Unit::kSpeed>(c);
}
bool targetSkipDext(const TargetCandidate& c) {
    return skipAtMaximum<&Unit::dext, Unit::kDext>(c);
}
bool targetSkipMove(const TargetCandidate& c) {
    return skipAtMaximum<&Unit::move, Unit::kMove>(c);
}
bool targetSkipHprec(const TargetCandidate& c) {
    return skipAtMaximum<&Unit::hprec, Unit::kHprec>(c);
}
bool targetSkipMprec(const TargetCandidate& c) {
    return skipAtMaximum<&Unit::mprec, Unit::kMprec>(c);
}
bool targetSkipPoison(const TargetCandidate& c) {
    return skipAiling<Unit::kPoison>(c);
}
bool targetSkipParalysis(const TargetCandidate& c) {
    return skipAiling<Unit::kParalysis>(c);
}
bool targetSkipSilence(const TargetCandidate& c) {
    return skipAiling<Unit::kSilence>(c);
}
bool targetSkipConfusion(const TargetCandidate& c) {
    return skipAiling<Unit::kConfusion>(c);
}
bool targetSkipIllusion(const TargetCandidate& c) {
    return skipAiling<Unit::kIllusion>(c);
}
bool targetSkipStone(const TargetCandidate& c) {
    return skipAiling<Unit::kStone>(c);
}
bool targetSkipFear(const TargetCandidate& c) {
    return skipAiling<Unit::kFear>(c);
}
bool targetSkipHealthy(const TargetCandidate& c) {
    const auto& gauges = c.unit->ailment;
    return std::all_of(std::begin(gauges), std::end(gauges), [](int32_t gauge) { return gauge > 0; });
}

void SkillData::bindTargetOrder() {
    targetLess = nullptr;
    targetSkip = nullptr;
    const int index = healTargetIndex(attr);
    if (index < 0)
        return;
    targetLess = kTargetOrders[index].less;
    targetSkip = kTargetOrders[index].skip;
}

void SkillData::randomizeTieBreak() {
    tieBreak = randomInt(-4, 4);
}

bool SkillData::compareForUse(const SkillData& a, const SkillData& b, const SkillUseRequest& request) {
    // Wide enough that a tie-break never overflows.
    const auto priorityOf = [&](const SkillData& s) -> int64_t {
        const int32_t p = request.mode == 2 ? s.priority1 : s.priority2;
        return p > kNoPriority ? int64_t{p} + s.tieBreak : int64_t{p};
    };
    const int64_t pa = priorityOf(a);
    const int64_t pb = priorityOf(b);
    if (pa != pb) {
        if (pa <= kNoPriority)
            return false;
        if (pb <= kNoPriority)
            return true;
    }
    if (!request.attribute.empty()) {
        const bool ma = a.func == request.kind && a.attr == request.attribute;
        const bool mb = b.func == request.kind && b.attr == request.attribute;
        if (ma != mb)
            return ma;
    }
    if (a.special > 0 && b.special == 0)
        return true;
    if (b.special > 0 && a.special == 0)
        return false;
    const bool ka = a.func == request.kind;
    const bool kb = b.func == request.kind;
    if (ka != kb)
        return ka;
    if (pa != pb)
        return pa > pb;
    const bool ta = !a.talent.empty();
    const bool tb = !b.talent.empty();
    if (ta != tb)
        return ta;
    return std::max(a.range, a.check) < std::max(b.range, b.check);
}

void orderTargets(const SkillData& skill, std::vector<TargetCandidate>& candidates) {
    candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                    [&](const TargetCandidate& c) {
                                        return !c.unit || (skill.targetSkip && skill.targetSkip(c));
                                    }),
                     candidates.end());
    if (skill.targetLess)
        stableSortBy(candidates, skill.targetLess);
}

void orderSkillsForUse(std::vector<SkillData*>& skills, const SkillUseRequest& request) {
    skills.erase(std::remove(skills.begin(), skills.end(), nullptr), skills.end());
    stableSortBy(skills, [&](const SkillData* a, const SkillData* b) {
        return SkillData::compareForUse(*a, *b, request);
    });
}

SkillCandidate makeSkillCandidate(Unit* unit, int32_t kind, std::string_view skill) {
    SkillCandidate c;
    c.unit = unit;
    c.sideValue = unit ? unit->sideValue() : 0;
    c.kind = kind;
    c.skill = std::string(skill);
    c.random = randomInt(0, 100);
    return c;
}
