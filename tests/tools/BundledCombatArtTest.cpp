// The bundled scenario carries what fighting shows and sounds: every picture its skills ask for,
// the hit and death flashes, the damage number glyphs, the floating texts of the effects, the
// level-up and the blocked firing line, and the screams, the level-up and the skills' sounds.
#include "tools/BundledArt.h"
#include "gamedata/GameDataTestUtil.h"

#include "engine/ImageAtlas.h"
#include "gamedata/SkillData.h"
#include "platform/Image.h"
#include "platform/Sfx.h"
#include "scriptlang/ScriptStruct.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every picture a bundled skill asks for when it is built (missile pictures, animation frames,
// the eight direct pictures, the flashes) is in one of the atlases and draws something, and every
// sound a skill of the bundled skill file names is there.
TEST(BundledCombatArt, EverySkillFindsItsPicturesAndSounds) {
    const auto w = gdtest::loadBundled("sc_border");
    w->data->images = &w->images;
    int skillsWithPictures = 0;
    for (const auto& [tag, s] : w->data->scripts.findKind("skill")->structs()) {
        w->images.asked.clear();
        const SkillData* skill = w->data->getSkill(tag);
        ASSERT_NE(skill, nullptr) << tag;
        bool any = false;
        for (const std::string& name : w->images.asked) {
            if (name.empty())
                continue;
            any = true;
            ASSERT_NE(bundledart::picture(name), nullptr) << tag << ": " << name;
            EXPECT_GT(bundledart::opaquePixels(name), 8) << tag << ": " << name;
        }
        skillsWithPictures += any;
        if (!tag.starts_with("sk_"))
            continue;
        for (const std::string& sound : skill->sound) {
            EXPECT_TRUE(bundledart::soundPlays(sound)) << tag << ": " << sound;
        }
    }
    EXPECT_GE(skillsWithPictures, 5);
}

// The arrow turns by its up and up-left pictures; the fireball animates; both fly with a size, so
// that they can hit.
TEST(BundledCombatArt, ArrowsAndFireballsHavePicturesOfTheirSize) {
    const auto w = gdtest::loadBundled("sc_border");
    w->data->images = &w->images;
    const SkillData* arrow = w->data->getSkill("sk_arrow");
    EXPECT_TRUE(arrow->direct);
    EXPECT_GT(arrow->w, 0);
    EXPECT_GT(arrow->h, 0);
    EXPECT_EQ(w->images.nameOf(arrow->images[0]), "arrowN");
    EXPECT_EQ(w->images.nameOf(arrow->images[1]), "arrowNW");
    const SkillData* fireball = w->data->getSkill("sk_fireball");
    EXPECT_GT(fireball->anime, 1);
    EXPECT_GT(fireball->w, 0);
    for (int32_t k = 0; k < fireball->anime; ++k)
        EXPECT_EQ(w->images.nameOf(fireball->images[k]), "fireball" + std::to_string(k));
    EXPECT_FALSE(fireball->sound.empty());
    for (const char* flash : {"MissileFlash", "BloodFlash"}) {
        const SkillData* skill = w->data->getSkill(flash);
        EXPECT_EQ(skill->anime, 8) << flash;
        for (int32_t k = 0; k < skill->anime; ++k)
            EXPECT_GT(bundledart::opaquePixels(w->images.nameOf(skill->images[k])), 8) << flash << k;
    }
}

// The texts the effects, the level-up, a blocked line and a damage number float over a unit.
TEST(BundledCombatArt, FloatingTextsAndNumberGlyphsAreThere) {
    std::vector<std::string> names = {"t_allUp", "t_allDown", "t_levelup", "t_cept", "t_retreat", "t_num_w+",
                                      "t_num_w-"};
    for (const char* value :
         {"mp", "attack", "defense", "magic", "magdef", "speed", "dext", "move", "hprec", "mprec"}) {
        names.push_back(std::string("t_") + value + "Up");
        names.push_back(std::string("t_") + value + "Down");
    }
    for (const char* ailment : {"poison", "paralysis", "silence", "confusion", "illusion", "stone", "fear"}) {
        names.push_back(std::string("t_") + ailment + "Up");
        names.push_back(std::string("t_") + ailment);
    }
    for (char digit = '0'; digit <= '9'; ++digit)
        names.push_back(std::string("t_num_w") + digit);
    for (const std::string& name : names) {
        const Rect* r = bundledart::picture(name);
        ASSERT_NE(r, nullptr) << name;
        EXPECT_GT(bundledart::opaquePixels(name), 10) << name;
    }
    // A number is drawn 8 pixels a glyph.
    EXPECT_EQ(bundledart::picture("t_num_w7")->right - bundledart::picture("t_num_w7")->left, 8);
}

TEST(BundledCombatArt, ScreamsAndTheLevelUpSound) {
    for (const char* name : {"scream", "scream_f", "scream_n", "levelup"})
        EXPECT_TRUE(bundledart::soundPlays(name)) << name;
}

} // namespace
