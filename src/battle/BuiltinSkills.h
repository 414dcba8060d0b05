#pragma once
// The ten skill records the battle keeps for the whole run: the empty skill (no skill chosen, the
// standard mode), the default-order record (the forbidding mode) and eight kind records. They are
// never loaded from a script and never fired; their kind and text are set where they are made, so
// that no window has to be set up before a battle can use them.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

class SkillData;

class BuiltinSkills {
  public:
    // "func" values that only these records carry.
    static constexpr int32_t kDefaultOrderFunc = 7;
    static constexpr int32_t kKindFunc = 8;
    static constexpr size_t kCount = 10;
    // The "attr" texts of the kind records, in their order.
    static constexpr std::string_view kKindNames[] = {"special", "sword", "bow",     "magic",
                                                      "heal",    "care",  "powerup", "summon"};

    static const SkillData* emptySkill();
    static const SkillData* defaultOrder();
    // None for a text that names no kind record.
    static const SkillData* kindRecord(std::string_view attr);
    // The empty skill, the default-order record, then the kind records in kKindNames order.
    static std::span<const SkillData, kCount> all();
};
