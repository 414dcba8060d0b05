// The context catalogue, the getters with their caches, the tuning values and the built-in skills.
#include "gamedata/GameDataTestUtil.h"

#include "gamedata/ContextSettings.h"
#include "gamedata/SkillData.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

namespace {

using gdtest::joined;
using gdtest::load;

// Walks the whole catalogue against a world with no context struct, so every getter must give the
// catalogue's default.
TEST(ContextSettings, EveryCataloguedSettingAnswersItsDefault) {
    const auto w = load("");
    GameData& g = *w->data;
    std::set<std::string_view> keys;
    for (const ContextSetting& s : contextCatalogue()) {
        // insert returns false as its second value for a repeated key, which flags a key listed
        // twice.
        EXPECT_TRUE(keys.insert(s.key).second) << "twice: " << s.key;
        EXPECT_EQ(findContextSetting(s.key), &s);
        switch (s.type) {
        case ContextType::Int: {
            // An int setting with a fallback key answers with the number of the setting it falls
            // back to, and that setting must itself be catalogued.
            const ContextSetting* from = s.fallback.empty() ? &s : findContextSetting(s.fallback);
            ASSERT_NE(from, nullptr) << s.key;
            EXPECT_EQ(g.contextInt(s.key), from->number) << s.key;
            break;
        }
        case ContextType::Text:
            EXPECT_EQ(g.contextText(s.key), s.text) << s.key;
            break;
        case ContextType::List:
            EXPECT_TRUE(g.getContextList(s.key).elements.empty()) << s.key;
            break;
        }
    }
    EXPECT_EQ(findContextSetting("_menu"), nullptr);
    // contextInt throws std::logic_error for a key that is not in the catalogue, and for
    // race_label as well.
    EXPECT_THROW(g.contextInt("no_such_setting"), std::logic_error);
    EXPECT_THROW(g.contextInt("race_label"), std::logic_error);
}

TEST(ContextSettings, CatalogueHoldsTheSettingsOfEveryPiece) {
    struct Case {
        const char* key;
        int32_t number;
    };
    // A sample of int defaults, checked against an empty script.
    const Case ints[] = {{"btl_auto", 100},       {"btl_limit_c", 500},      {"btl_limit", 500},
                         {"unit_level_max", 100}, {"unit_slow_per", 75},     {"sound_volume", -2500},
                         {"raid_min", -50},       {"zone_radius", 72},       {"vassal_price_coe", 1000},
                         {"unit_hand_range", 24}, {"neutral_member_max", 7}, {"spot_capacity", 12}};
    const auto w = load("");
    for (const Case& c : ints)
        EXPECT_EQ(w->data->contextInt(c.key), c.number) << c.key;
    EXPECT_EQ(w->data->contextText("race_suffix"), "族");
    EXPECT_EQ(w->data->contextText("skillicon_special"), "@special.png");
    EXPECT_EQ(w->data->contextText("init_background"), "world0.jpg");
}

TEST(ContextSettings, TuningValuesFromTheScenario) {
    {
        const auto w = load("");
        // The tuning values are globals rather than members of GameData, so each load rewrites
        // them through readTuningValues.
        EXPECT_EQ(wndAlpha, 1.0);
        EXPECT_EQ(unitRetreatSpeed, 2.0);
        EXPECT_EQ(unitMoraleRec, 0.05);
        EXPECT_EQ(unitSpecialusePer, 10);
        EXPECT_TRUE(quotaView);
        EXPECT_TRUE(unitCastleCram);
        EXPECT_FALSE(battleFast);
        EXPECT_EQ(unitStatusMin, -500);
    }
    const auto w = load(R"(
context
{
	wnd_alpha = 50
	unit_castle_cram = yes
	unit_castle_forcefire = yes
	battle_fast = on
	unit_specialuse_per = 30
	unit_status_min = word
}
)");
    // wnd_alpha = 50 is read as 0.5.
    EXPECT_EQ(wndAlpha, 0.5);
    EXPECT_TRUE(unitCastleCram);
    EXPECT_FALSE(unitCastleForcefire);
    EXPECT_TRUE(battleFast);
    EXPECT_EQ(unitSpecialusePer, 30);
    // A word where a number is expected reads as 0, not as the default.
    EXPECT_EQ(unitStatusMin, 0);
    // Reloading an empty script puts the global tuning values back to their defaults for the tests
    // that run after this one.
    load("");
}

TEST(ContextSettings, FirstAnswerIsCachedPerForm) {
    const auto w = load(R"(
context
{
	three = 30, x, 10
	only_at = @
	spot_capacity = 9
	war_capacity@hard = 4
}
)");
    GameData& g = *w->data;
    // The first answer is cached, so a later default for the same key is ignored. The string
    // getter keeps its own cache and answers with its own default.
    EXPECT_EQ(g.getContextInt("missing", 5), 5);
    EXPECT_EQ(g.getContextInt("missing", 7), 5);
    EXPECT_EQ(g.getContextString("missing", "b"), "b");
    // A list value gives its first entry to the int and string getters and all of its entries to
    // the list getter.
    EXPECT_EQ(g.getContextInt("three", 1), 30);
    EXPECT_EQ(g.getContextString("three", ""), "30");
    EXPECT_EQ(joined(g.getContextList("three")), "30, x, 10");
    // A value of @ counts as absent for all three getters.
    EXPECT_EQ(g.getContextInt("only_at", 6), 6);
    EXPECT_EQ(g.getContextString("only_at", "d"), "d");
    EXPECT_TRUE(g.getContextList("only_at").elements.empty());
    EXPECT_TRUE(g.getContextList("nothing").elements.empty());
    // A key with an @ suffix and no entry of its own falls back to the plain key's value.
    // war_capacity@luna has no plain entry to fall back on and is expected to be 16, not the hard
    // value.
    EXPECT_EQ(g.contextInt("spot_capacity@easy"), 9);
    EXPECT_EQ(g.contextInt("war_capacity@hard"), 4);
    EXPECT_EQ(g.contextInt("war_capacity@luna"), 16);
    EXPECT_TRUE(g.hasStructValue("context", "context"));
    // A script with no context block has no such struct.
    EXPECT_FALSE(load("")->data->hasStructValue("context", "context"));
}

TEST(ContextSettings, BuiltinSkillsYieldToScriptedOnes) {
    const auto w = load(R"(
skill MissileFlash
{
	w = 10
}
)");
    GameData& g = *w->data;
    // A scripted skill with a built-in name replaces the built-in one entirely, so its anime reads
    // 0.
    EXPECT_EQ(g.getSkill("MissileFlash")->w, 10);
    EXPECT_EQ(g.getSkill("MissileFlash")->anime, 0);
    const SkillData* fire = g.getSkill("BreakFire");
    EXPECT_EQ(fire->a, 200);
    EXPECT_EQ(fire->anime, 8);
    EXPECT_EQ(fire->time, 32);
    EXPECT_EQ(fire->color, 255 * 65536 + 255 * 256 + 192);
    // The image index is read back through the recording source, which numbers names in the order
    // they were asked for.
    EXPECT_EQ(w->images.nameOf(fire->images[7]), "o_charge7");
    const SkillData* blood = g.getSkill("BloodFlash");
    EXPECT_EQ(blood->w, 96);
    EXPECT_EQ(blood->a, 128);
    EXPECT_EQ(blood->color, 0xFF0000);
    // Built-in skills also exist as script structs, each with a block entry.
    EXPECT_TRUE(g.findStruct("skill", "BloodFlash")->find("block"));
}

} // namespace
