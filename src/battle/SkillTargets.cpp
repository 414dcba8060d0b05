// The heal skills' target orders over battle units, and the entries of a unit's skill queue.
#include "battle/SkillTargets.h"

#include "battle/Person.h"
#include "battle/Unit.h"
#include "base/Utility.h"

#include <algorithm>

namespace {

// A unit without a maximum has nothing a heal could fill: it counts as full, so that it comes
// after every wounded unit, and never as a division by zero.
double skillTargetsRatio(int32_t value, int32_t maximum) {
    return maximum <= 0 ? 1.0 : static_cast<double>(value) / static_cast<double>(maximum);
}

// Ties fall back to order, so the comparison is a strict ordering and equal ratios never compare
// as equivalent.
bool skillTargetsLessByRatio(double ra, double rb, const TargetCandidate& a, const TargetCandidate& b) {
    if (ra != rb)
        return ra < rb;
    return a.order < b.order;
}

// Higher values come first, and ties fall back to order.
template <int32_t Unit::*Value> bool skillTargetsLessByHigher(const TargetCandidate& a, const TargetCandidate& b) {
    const int32_t va = a.unit->*Value;
    const int32_t vb = b.unit->*Value;
    if (va != vb)
        return va > vb;
    return a.order < b.order;
}

// A unit is skipped once the statistic reaches its statUpper for the given bound, so each
// statistic must be paired with its own bound.
template <int32_t Unit::*Value, Unit::Bound Maximum> bool skillTargetsSkipAtMaximum(const TargetCandidate& c) {
    return c.unit->*Value >= c.unit->statUpper[Maximum];
}

// A unit already carrying this ailment, with a gauge above 0, is skipped.
template <Unit::Ailment Which> bool skillTargetsSkipAiling(const TargetCandidate& c) {
    return c.unit->ailment[Which] > 0;
}

} // namespace
bool targetLessHp(const TargetCandidate& a, const TargetCandidate& b) {
    // The lowest hp fraction comes first: 30 of 120, which is 0.25, sorts before 50 of 100, which
    // is 0.5.
    return skillTargetsLessByRatio(skillTargetsRatio(a.unit->hp, a.unit->maxHp), skillTargetsRatio(b.unit->hp, b.unit->maxHp), a, b);
}
bool targetLessMp(const TargetCandidate& a, const TargetCandidate& b) {
    return skillTargetsLessByRatio(skillTargetsRatio(a.unit->mp, a.unit->maxMp), skillTargetsRatio(b.unit->mp, b.unit->maxMp), a, b);
}
bool targetLessAttack(const TargetCandidate& a, const TargetCandidate& b) {
    return skillTargetsLessByHigher<&Unit::attack>(a, b);
}
bool targetLessDefense(const TargetCandidate& a, const TargetCandidate& b) {
    return skillTargetsLessByHigher<&Unit::defense>(a, b);
}
bool targetLessMagic(const TargetCandidate& a, const TargetCandidate& b) {
    return skillTargetsLessByHigher<&Unit::magic>(a, b);
}
bool targetLessMagdef(const TargetCandidate& a, const TargetCandidate& b) {
    return skillTargetsLessByHigher<&Unit::magdef>(a, b);
}
bool targetLessSpeed(const TargetCandidate& a, const TargetCandidate& b) {
    return skillTargetsLessByHigher<&Unit::speed>(a, b);
}
bool targetLessDext(const TargetCandidate& a, const TargetCandidate& b) {
    return skillTargetsLessByHigher<&Unit::dext>(a, b);
}
bool targetLessMove(const TargetCandidate& a, const TargetCandidate& b) {
    return skillTargetsLessByHigher<&Unit::move>(a, b);
}
bool targetLessHprec(const TargetCandidate& a, const TargetCandidate& b) {
    return skillTargetsLessByHigher<&Unit::hprec>(a, b);
}
bool targetLessMprec(const TargetCandidate& a, const TargetCandidate& b) {
    return skillTargetsLessByHigher<&Unit::mprec>(a, b);
}
bool targetLessRandom(const TargetCandidate& a, const TargetCandidate& b) {
    // Only order decides here.
    return a.order < b.order;
}

bool targetSkipHp(const TargetCandidate& c) {
    // A unit is skipped when it is at full hp or when its healCap is 0 or less, so a unit with no
    // heal allowance left is never chosen.
    return !(c.unit->hp < c.unit->maxHp && c.unit->healCap > 0);
}
bool targetSkipMp(const TargetCandidate& c) {
    // A unit at or above its mp maximum is skipped.
    return c.unit->mp >= c.unit->maxMp;
}
bool targetSkipAttack(const TargetCandidate& c) {
    return skillTargetsSkipAtMaximum<&Unit::attack, Unit::kAttack>(c);
}
bool targetSkipDefense(const TargetCandidate& c) {
    return skillTargetsSkipAtMaximum<&Unit::defense, Unit::kDefense>(c);
}
bool targetSkipMagic(const TargetCandidate& c) {
    return skillTargetsSkipAtMaximum<&Unit::magic, Unit::kMagic>(c);
}
bool targetSkipMagdef(const TargetCandidate& c) {
    return skillTargetsSkipAtMaximum<&Unit::magdef, Unit::kMagdef>(c);
}
bool targetSkipSpeed(const TargetCandidate& c) {
    return skillTargetsSkipAtMaximum<&Unit::speed, Unit::kSpeed>(c);
}
bool targetSkipDext(const TargetCandidate& c) {
    return skillTargetsSkipAtMaximum<&Unit::dext, Unit::kDext>(c);
}
bool targetSkipMove(const TargetCandidate& c) {
    return skillTargetsSkipAtMaximum<&Unit::move, Unit::kMove>(c);
}
bool targetSkipHprec(const TargetCandidate& c) {
    return skillTargetsSkipAtMaximum<&Unit::hprec, Unit::kHprec>(c);
}
bool targetSkipMprec(const TargetCandidate& c) {
    return skillTargetsSkipAtMaximum<&Unit::mprec, Unit::kMprec>(c);
}
bool targetSkipPoison(const TargetCandidate& c) {
    return skillTargetsSkipAiling<Unit::kPoison>(c);
}
bool targetSkipParalysis(const TargetCandidate& c) {
    return skillTargetsSkipAiling<Unit::kParalysis>(c);
}
bool targetSkipSilence(const TargetCandidate& c) {
    return skillTargetsSkipAiling<Unit::kSilence>(c);
}
bool targetSkipConfusion(const TargetCandidate& c) {
    return skillTargetsSkipAiling<Unit::kConfusion>(c);
}
bool targetSkipIllusion(const TargetCandidate& c) {
    return skillTargetsSkipAiling<Unit::kIllusion>(c);
}
bool targetSkipStone(const TargetCandidate& c) {
    return skillTargetsSkipAiling<Unit::kStone>(c);
}
bool targetSkipFear(const TargetCandidate& c) {
    return skillTargetsSkipAiling<Unit::kFear>(c);
}
bool targetSkipHealthy(const TargetCandidate& c) {
    const auto& gauges = c.unit->ailment;
    // Skipped only when every gauge is above 0.
    return std::all_of(std::begin(gauges), std::end(gauges), [](int32_t gauge) { return gauge > 0; });
}

namespace {

// Rows run in this order: hp, mp, the nine statistics, the seven ailments, and a last row using
// targetSkipHealthy. The ailment rows and the last row order by order alone.
const SkillTargetOrder kSkillTargetOrders[19] = {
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

void installSkillTargetOrders() {
    // The table has static storage, so it stays valid for as long as it is used after
    // installation.
    setSkillTargetOrders(kSkillTargetOrders);
}

SkillCandidate makeSkillCandidate(Unit* unit, int32_t kind, std::string_view skill) {
    SkillCandidate c;
    c.unit = unit;
    // A null unit gets a sideValue of 0.
    c.sideValue = unit ? unit->sideValue() : 0;
    c.kind = kind;
    // The name is copied, so the view passed in need not outlive the candidate.
    c.skill = std::string(skill);
    // Each candidate takes one draw from randomInt(0, 100).
    c.random = randomInt(0, 100);
    return c;
}
