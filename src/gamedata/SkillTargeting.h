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

bool targetLessHp(const TargetCandidate& a, const TargetCandidate& b);
bool targetLessMp(const TargetCandidate& a, const TargetCandidate& b);
bool targetLessAttack(const TargetCandidate& a, const TargetCandidate& b);
bool targetLessDefense(const TargetCandidate& a, const TargetCandidate& b);
bool targetLessMagic(const TargetCandidate& a, const TargetCandidate& b);
bool targetLessMagdef(const TargetCandidate& a, const TargetCandidate& b);
bool targetLessSpeed(const TargetCandidate& a, const TargetCandidate& b);
bool targetLessDext(const TargetCandidate& a, const TargetCandidate& b);
bool targetLessMove(const TargetCandidate& a, const TargetCandidate& b);
bool targetLessHprec(const TargetCandidate& a, const TargetCandidate& b);
bool targetLessMprec(const TargetCandidate& a, const TargetCandidate& b);
bool targetLessRandom(const TargetCandidate& a, const TargetCandidate& b);

bool targetSkipHp(const TargetCandidate& c);
bool targetSkipMp(const TargetCandidate& c);
bool targetSkipAttack(const TargetCandidate& c);
bool targetSkipDefense(const TargetCandidate& c);
bool targetSkipMagic(const TargetCandidate& c);
bool targetSkipMagdef(const TargetCandidate& c);
bool targetSkipSpeed(const TargetCandidate& c);
bool targetSkipDext(const TargetCandidate& c);
bool targetSkipMove(const TargetCandidate& c);
bool targetSkipHprec(const TargetCandidate& c);
bool targetSkipMprec(const TargetCandidate& c);
bool targetSkipPoison(const TargetCandidate& c);
bool targetSkipParalysis(const TargetCandidate& c);
bool targetSkipSilence(const TargetCandidate& c);
bool targetSkipConfusion(const TargetCandidate& c);
bool targetSkipIllusion(const TargetCandidate& c);
bool targetSkipStone(const TargetCandidate& c);
bool targetSkipFear(const TargetCandidate& c);
bool targetSkipHealthy(const TargetCandidate& c);

// The 19 heal "attr" keys in their fixed order; the index of a key, or -1.
extern const std::string_view kHealTargetKeys[19];
int healTargetIndex(std::string_view attr);

// Strikes out those the skill cannot help, then sorts the rest with its comparator, best first.
void orderTargets(const SkillData& skill, std::vector<TargetCandidate>& candidates);
// Skills to use first come first.
void orderSkillsForUse(std::vector<SkillData*>& skills, const SkillUseRequest& request);

SkillCandidate makeSkillCandidate(Unit* unit, int32_t kind, std::string_view skill);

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
