// The ten built-in skill records: there before any game data or window, with their kind and text.
#include "battle/BuiltinSkills.h"
#include "gamedata/SkillData.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// The records appear in all() in this order: the empty skill, the default order, then the eight
// kinds. Only the default order has func 7; every other record has func 8. The addresses must all
// differ, and their count must match kCount.
TEST(BuiltinSkillsTest, TheTenRecordsCarryTheirKindAndText) {
    const struct {
        const SkillData* record;
        int32_t func;
        const char* attr;
    } cases[] = {
        {BuiltinSkills::emptySkill(), 8, ""},
        {BuiltinSkills::defaultOrder(), 7, ""},
        {BuiltinSkills::kindRecord("special"), 8, "special"},
        {BuiltinSkills::kindRecord("sword"), 8, "sword"},
        {BuiltinSkills::kindRecord("bow"), 8, "bow"},
        {BuiltinSkills::kindRecord("magic"), 8, "magic"},
        {BuiltinSkills::kindRecord("heal"), 8, "heal"},
        {BuiltinSkills::kindRecord("care"), 8, "care"},
        {BuiltinSkills::kindRecord("powerup"), 8, "powerup"},
        {BuiltinSkills::kindRecord("summon"), 8, "summon"},
    };
    std::set<const SkillData*> distinct;
    size_t k = 0;
    for (const auto& c : cases) {
        ASSERT_NE(c.record, nullptr) << c.attr;
        EXPECT_EQ(c.record->func, c.func) << c.attr;
        EXPECT_EQ(c.record->attr, c.attr);
        // k walks all() alongside the cases, so any swap in the list fails here.
        EXPECT_EQ(c.record, &BuiltinSkills::all()[k++]) << "listed in this order";
        distinct.insert(c.record);
        // Only made, never loaded: every other value is the record's default.
        EXPECT_TRUE(c.record->name.empty());
        EXPECT_EQ(c.record->rush, 0);
        EXPECT_EQ(c.record->range, 0);
        EXPECT_EQ(c.record->gameData, nullptr);
    }
    EXPECT_EQ(distinct.size(), BuiltinSkills::kCount);
}

// Only an exact, case-sensitive match finds a kind record: "Sword" and "summons" get none.
TEST(BuiltinSkillsTest, NoKindRecordForOtherTexts) {
    for (const char* text : {"", "Sword", "missile", "charge", "summons"})
        EXPECT_EQ(BuiltinSkills::kindRecord(text), nullptr) << text;
}

} // namespace
