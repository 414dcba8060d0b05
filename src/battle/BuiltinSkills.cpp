/*
 * Builds the ten built-in skill records once, as a namespace-scope constant, and hands out
 * pointers into it that stay valid for the whole run. Only func and attr are set; every other
 * field keeps what SkillData's initialiser gives.
 */
#include "battle/BuiltinSkills.h"

#include "gamedata/SkillData.h"

#include <array>

namespace {

constexpr size_t kEmpty = 0;
constexpr size_t kDefaultOrder = 1;
constexpr size_t kFirstKind = 2;
// Adding a kind name without raising kCount, or the reverse, fails to compile.
static_assert(kFirstKind + std::size(BuiltinSkills::kKindNames) == BuiltinSkills::kCount);

std::array<SkillData, BuiltinSkills::kCount> makeRecords() {
    std::array<SkillData, BuiltinSkills::kCount> records{};
    records[kEmpty].func = BuiltinSkills::kKindFunc;
    records[kDefaultOrder].func = BuiltinSkills::kDefaultOrderFunc;
    for (size_t k = 0; k < std::size(BuiltinSkills::kKindNames); ++k) {
        // The kind records share the func of the empty skill and differ from it only by their attr
        // text.
        records[kFirstKind + k].func = BuiltinSkills::kKindFunc;
        records[kFirstKind + k].attr = std::string(BuiltinSkills::kKindNames[k]);
    }
    return records;
}

// Made at program start, before any battle or window, and kept until its end.
const std::array<SkillData, BuiltinSkills::kCount> records = makeRecords();

} // namespace

const SkillData* BuiltinSkills::emptySkill() {
    return &records[kEmpty];
}

const SkillData* BuiltinSkills::defaultOrder() {
    return &records[kDefaultOrder];
}

// The search is linear over the eight names and matches exact text only.
const SkillData* BuiltinSkills::kindRecord(std::string_view attr) {
    for (size_t k = 0; k < std::size(kKindNames); ++k) {
        if (kKindNames[k] == attr)
            return &records[kFirstKind + k];
    }
    return nullptr;
}

std::span<const SkillData, BuiltinSkills::kCount> BuiltinSkills::all() {
    return records;
}
