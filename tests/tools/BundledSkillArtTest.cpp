// The bundled battle brings every kind of skill and what each one shows: the weapons its classes
// swing with their back views, the summoned creature with its picture, the breakable walls and
// gates of the castle with their broken pictures, the breaking flash and its sound.
#include "tools/BundledArt.h"
#include "gamedata/GameDataTestUtil.h"

#include "engine/ImageAtlas.h"
#include "gamedata/SkillData.h"
#include "platform/Image.h"
#include "platform/Sfx.h"
#include "scriptlang/ScriptStruct.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

std::vector<std::string> skillArtTexts(const ScriptBlock& list) {
    std::vector<std::string> out;
    for (const ScriptElement* e : list.elements)
        if (const auto* d = dynamic_cast<const ScriptData*>(e))
            out.push_back(d->text);
    return out;
}

// The skills of the classes that fight the world map's battles, skill sets opened.
std::vector<std::string> skillArtBattleSkills(GameData& data) {
    std::set<std::string> classes;
    for (const char* army : {"wardens", "raiders"})
        for (const std::string& name : skillArtTexts(data.getContextList(army)))
            classes.insert(name);
    EXPECT_GE(classes.size(), 3u);
    std::vector<std::string> skills;
    for (const std::string& cls : classes)
        for (const std::string& name : skillArtTexts(data.getStructList("class", cls, "skill", 0))) {
            if (data.hasStructValue("skillset", name)) {
                for (const std::string& member : skillArtTexts(data.getStructList("skillset", name, "member", 0)))
                    skills.push_back(member);
                continue;
            }
            skills.push_back(name);
        }
    return skills;
}

// Between them the two armies sword, shoot, heal, summon and charge, with a special of a use limit
// and a volley of several shots; the summoned creature exists and has its picture.
TEST(BundledSkillArt, TheBattlesArmiesCarryEveryKindOfSkill) {
    const auto w = gdtest::loadBundled("sc_border");
    w->data->images = &w->images;
    std::set<int32_t> kinds;
    bool limitedSpecial = false, volley = false;
    std::vector<std::string> summoned;
    for (const std::string& tag : skillArtBattleSkills(*w->data)) {
        const SkillData* skill = w->data->getSkill(tag);
        ASSERT_NE(skill, nullptr) << tag;
        kinds.insert(skill->func);
        limitedSpecial = limitedSpecial || (skill->special > 0 && skill->special < 100);
        volley = volley || (skill->func == SkillData::kMissile && skill->rush > 1);
        if (skill->func == SkillData::kSummon)
            summoned.push_back(skill->add);
    }
    for (const int32_t kind : {SkillData::kSword, SkillData::kMissile, SkillData::kHeal, SkillData::kSummon,
                               SkillData::kCharge})
        EXPECT_TRUE(kinds.count(kind)) << "kind " << kind;
    EXPECT_TRUE(limitedSpecial);
    EXPECT_TRUE(volley);
    ASSERT_FALSE(summoned.empty());
    for (const std::string& name : summoned) {
        ASSERT_TRUE(w->data->hasStructValue("unit", name)) << name;
        const std::string picture = w->data->getStructValue("unit", name, "image").text;
        for (const char* pose : {"", "N0", "W1", "S2"})
            EXPECT_GT(bundledart::opaquePixels(picture + pose), 40) << name << pose;
    }
}

// Every weapon list of a class or unit that sets up a weapon names a picture and its back view of the size the list
// gives, and the bundled weapons cover the blade, the bow, the gun and the spear.
TEST(BundledSkillArt, EveryWeaponHasItsPictureAndBackView) {
    const auto w = gdtest::loadBundled("sc_border");
    std::set<std::string> kinds;
    int lists = 0;
    for (const char* kind : {"class", "unit"})
        for (const auto& [tag, s] : w->data->scripts.findKind(kind)->structs())
            for (const char* key : {"weapon", "weapon2"}) {
                if (!w->data->hasStructValue(kind, tag, key))
                    continue;
                const ScriptBlock list = w->data->getStructList(kind, tag, key, 0);
                // A shorter list sets up no weapon.
                if (list.elements.size() < 13)
                    continue;
                const auto* picture = dynamic_cast<const ScriptData*>(list.elements[0]);
                const auto* type = dynamic_cast<const ScriptData*>(list.elements[1]);
                const auto* width = dynamic_cast<const ScriptData*>(list.elements[3]);
                const auto* height = dynamic_cast<const ScriptData*>(list.elements[4]);
                ASSERT_TRUE(picture && type && width && height) << tag;
                ++lists;
                kinds.insert(type->text);
                for (const std::string& name : {picture->text, picture->text + "_2"}) {
                    const Rect* r = bundledart::picture(name);
                    ASSERT_NE(r, nullptr) << tag << ": " << name;
                    EXPECT_EQ(r->right - r->left, width->number) << name;
                    EXPECT_EQ(r->bottom - r->top, height->number) << name;
                    EXPECT_GT(bundledart::opaquePixels(name), 40) << name;
                }
            }
    EXPECT_GE(lists, 3);
    // Not yet carried by a class, the gun's pictures are bundled all the same.
    for (const char* name : {"w_sword", "w_sword_2", "w_bow", "w_bow_2", "w_gun", "w_gun_2", "w_spear", "w_spear_2"})
        EXPECT_GT(bundledart::opaquePixels(name), 40) << name;
    EXPECT_TRUE(kinds.count("bow"));
    EXPECT_TRUE(kinds.count("spire"));
}

// Walls and gates that break have their pictures, whole and broken; they break with their own
// flash or the built-in one, which has its frames, and with the breaking sound.
TEST(BundledSkillArt, BreakableObjectsShowTheirBreaking) {
    const auto w = gdtest::loadBundled("sc_border");
    w->data->images = &w->images;
    std::vector<std::string> breakable;
    for (const auto& [tag, s] : w->data->scripts.findKind("object")->structs()) {
        const std::string type = w->data->getStructValue("object", tag, "type").text;
        if (type != "break" && type != "break2")
            continue;
        breakable.push_back(tag);
        const std::string image = w->data->getStructValue("object", tag, "image").text;
        EXPECT_GT(bundledart::opaquePixels(image.empty() ? tag : image), 100) << tag;
        if (w->data->hasStructValue("object", tag, "image2")) {
            const std::string broken = w->data->getStructValue("object", tag, "image2").text;
            EXPECT_GT(bundledart::opaquePixels(broken), 40) << tag << ": " << broken;
        }
        const std::string flash = w->data->getStructValue("object", tag, "breakfire").text;
        const SkillData* skill = w->data->getSkill(flash.empty() ? "BreakFire" : flash);
        ASSERT_NE(skill, nullptr) << tag;
        EXPECT_GT(skill->anime, 1) << tag;
        for (int32_t k = 0; k < skill->anime; ++k)
            EXPECT_GT(bundledart::opaquePixels(w->images.nameOf(skill->images[k])), 8) << tag << k;
    }
    EXPECT_GE(breakable.size(), 3u);
    EXPECT_TRUE(bundledart::soundPlays("break"));

    // The castle's map stands walls that break and gates that break beside its plain walls.
    const std::string castle = e2e::readFile(bundledart::kScenario + "stage/test02.map");
    for (const char* name : {"wall_weak", "gate", "wall"}) {
        const std::string layer = std::string("\x01") + name;
        EXPECT_TRUE(castle.find(layer + "\xFE") != std::string::npos || castle.find(layer + "\xFF") != std::string::npos)
            << name;
    }
}

// A heal flies as a glow and a summon as a swirl, each with its frames.
TEST(BundledSkillArt, HealsAndSummonsHaveTheirFrames) {
    const auto w = gdtest::loadBundled("sc_border");
    w->data->images = &w->images;
    int checked = 0;
    for (const auto& [tag, s] : w->data->scripts.findKind("skill")->structs()) {
        const SkillData* skill = w->data->getSkill(tag);
        if (!skill || (skill->func != SkillData::kHeal && skill->func != SkillData::kSummon) || skill->anime == 0)
            continue;
        ++checked;
        for (int32_t k = 0; k < skill->anime; ++k)
            EXPECT_GT(bundledart::opaquePixels(w->images.nameOf(skill->images[k])), 40) << tag << k;
    }
    EXPECT_GE(checked, 2);
}

} // namespace
