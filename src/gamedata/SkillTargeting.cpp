/*
 * Binds each heal skill to the target comparator and skip test that the battle supplies for its
 * "attr" key, filters and sorts a skill's target candidates, and orders a unit's skills for use.
 * setSkillTargetOrders must run before any skill whose attr is one of kHealTargetKeys is bound;
 * skills with other attrs bind without it. The bound function pointers live on the SkillData, so
 * orderTargets reads only the skill. Skill order is a chain of tie-breaks in compareForUse,
 * applied with the stable merge sort stableSortBy.
 */
#include "gamedata/SkillTargeting.h"

#include "base/Utility.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// The battle's comparators, given once before any heal skill is bound.
const SkillTargetOrder* skillTargetingOrders = nullptr;

// Reached only for a heal attr, so a missing setup stops the program here instead of reading
// through a null array.
const SkillTargetOrder* skillTargetOrders() {
    if (!skillTargetingOrders) {
        std::fprintf(stderr, "internal error: a heal skill was bound before the battle gave its target orders\n");
        std::abort();
    }
    return skillTargetingOrders;
}

} // namespace

// Only the array's address is kept, so it must stay alive while skills are being bound; slot i
// pairs with kHealTargetKeys[i].
void setSkillTargetOrders(const SkillTargetOrder (&orders)[19]) {
    skillTargetingOrders = orders;
}

const std::string_view kHealTargetKeys[19] = {"hp",   "mp",   "attack", "defense", "magic", "magdef", "speed",
                                              "dext", "move", "hprec",  "mprec",   "poi",   "para",   "sil",
                                              "conf", "ill",  "stone",  "fear",    "all"};

// A linear scan; any key not in the table gives -1.
int healTargetIndex(std::string_view attr) {
    for (int i = 0; i < 19; ++i) {
        if (kHealTargetKeys[i] == attr)
            return i;
    }
    return -1;
}

void SkillData::bindTargetOrder() {
    // Both are cleared first so a rebound skill whose attr is not a heal key keeps no comparator
    // from an earlier binding.
    targetLess = nullptr;
    targetSkip = nullptr;
    const int index = healTargetIndex(attr);
    if (index < 0)
        return;
    const SkillTargetOrder& order = skillTargetOrders()[index];
    targetLess = order.less;
    targetSkip = order.skip;
}

void SkillData::randomizeTieBreak() {
    // compareForUse adds this offset only to a real priority, so equal priorities can come out in
    // a different order each time it is rolled.
    tieBreak = randomInt(-4, 4);
}

// Cascade: a missing priority sinks, then an exact func and attr match with the request, a special
// skill, a func match, the higher priority, having a talent, and finally the smaller of max(range,
// check).
bool SkillData::compareForUse(const SkillData& a, const SkillData& b, const SkillUseRequest& request) {
    // Wide enough that a tie-break never overflows.
    const auto priorityOf = [&](const SkillData& s) -> int64_t {
        // Mode 2 reads priority1; every other mode reads priority2.
        const int32_t p = request.mode == 2 ? s.priority1 : s.priority2;
        // A missing priority gets no offset, so adding up to 4 can never lift it above
        // kNoPriority.
        return p > kNoPriority ? int64_t{p} + s.tieBreak : int64_t{p};
    };
    const int64_t pa = priorityOf(a);
    const int64_t pb = priorityOf(b);
    // For example, pa = 10 + 2 = 12 and pb = kNoPriority make a come first; when both are missing,
    // the later steps decide.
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
                                        // Null units are dropped, and so is any candidate the
                                        // skill's skip test rejects.
                                        return !c.unit || (skill.targetSkip && skill.targetSkip(c));
                                    }),
                     candidates.end());
    if (skill.targetLess)
        stableSortBy(candidates, skill.targetLess);
}

void orderSkillsForUse(std::vector<SkillData*>& skills, const SkillUseRequest& request) {
    // Nulls go first because the comparator dereferences both pointers.
    skills.erase(std::remove(skills.begin(), skills.end(), nullptr), skills.end());
    stableSortBy(skills, [&](const SkillData* a, const SkillData* b) {
        return SkillData::compareForUse(*a, *b, request);
    });
}

