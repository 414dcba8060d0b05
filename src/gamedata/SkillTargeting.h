#pragma once
// Whom a heal skill treats, in which order a unit uses its skills, and the entries of a unit's
// skill queue.
#include "gamedata/SkillData.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class Unit;

struct TargetCandidate {
    Unit* unit = nullptr;
    // Orders otherwise equal candidates, smaller first.
    double order = 0.0;
};

struct SkillUseRequest {
    int32_t mode = 0;
    // A "func" value.
    int32_t kind = 0;
    std::string attribute;
};

struct SkillCandidate {
    Unit* unit = nullptr;
    int32_t sideValue = 0;
    int32_t kind = 0;
    std::string skill;
    int32_t random = 0;
};

// At or below this a skill priority means none.
constexpr int32_t kNoPriority = -2147483547;

struct SkillTargetOrder {
    SkillData::TargetLess less;
    SkillData::TargetSkip skip;
};
// The battle gives its comparators, one to each of kHealTargetKeys, before a heal skill is bound;
// SkillData::bindTargetOrder stops the program with a message when it was not given.
void setSkillTargetOrders(const SkillTargetOrder (&orders)[19]);

// The 19 heal "attr" keys in their fixed order; the index of a key, or -1.
extern const std::string_view kHealTargetKeys[19];
int healTargetIndex(std::string_view attr);

// Strikes out those the skill cannot help, then sorts the rest with its comparator, best first.
void orderTargets(const SkillData& skill, std::vector<TargetCandidate>& candidates);
// Skills to use first come first.
void orderSkillsForUse(std::vector<SkillData*>& skills, const SkillUseRequest& request);

// A stable merge sort that takes b before a only when less(b, a): it stays in range, ends and gives
// one order whatever the comparator answers.
template <typename T, typename Less> void stableSortBy(std::vector<T>& items, Less less) {
    const size_t n = items.size();
    std::vector<T> scratch(items);
    for (size_t width = 1; width < n; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            const size_t mid = lo + width < n ? lo + width : n;
            const size_t hi = lo + 2 * width < n ? lo + 2 * width : n;
            size_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi)
                scratch[k++] = less(items[j], items[i]) ? items[j++] : items[i++];
            while (i < mid)
                scratch[k++] = items[i++];
            while (j < hi)
                scratch[k++] = items[j++];
        }
        items.swap(scratch);
    }
}
