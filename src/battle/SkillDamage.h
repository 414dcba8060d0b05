#pragma once
// Resolution of a skill that reaches a unit: damage against defence and resistances, value changes
// and ailments, and the attacker's experience with its level-up.
#include <cstdint>
#include <string>

class SkillData;
class Unit;
struct SkillHit;

// Damage by the skill's strength against the target's defence; the target takes it.
void applySkillDamage(SkillHit& hit, Unit* target);
// Raises or lowers the values the skill names, heals, inflicts and cures ailments.
void applySkillEffects(SkillHit& hit, Unit* target);
// Experience for the attacker once per hit record; amount against base decides the share.
void gainExperience(SkillHit& hit, Unit* target, int32_t amount, int32_t base);

// The attacker's strength for the skill's str kind and ratio; 0 for an unknown kind.
int32_t attackPower(const Unit* attacker, const SkillData* skill);
// The target's defence for the skill's str kind.
int32_t defensePower(const SkillData* skill, const Unit* target);
// The target's level 0..10 for an attribute name; 5 when it has none.
int32_t attributeLevel(const Unit* target, const std::string& name);
