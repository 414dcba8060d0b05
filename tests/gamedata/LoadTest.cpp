// Start-up loading of a scenario folder: the parse, the built-in skills and the tuning values.
#include "gamedata/GameDataTestUtil.h"

#include "gamedata/ContextSettings.h"
#include "gamedata/SkillData.h"
#include "scriptlang/ScriptTestUtil.h"

#include <gtest/gtest.h>

namespace {

TEST(Load, ScenarioFolderWithSettings) {
    const scripttest::GlobalsGuard guard;
    scenarioFolderHost = std::string(MARCHLANDS_SOURCE_DIR) + "/tests/data/gamedata/tuned";
    scenarioFolder = "tuned/";
    gdtest::RecordingImages images;
    // An image is requested before loading, so the stoned-unit image is not the first one
    // registered.
    images.getImageUV("first");
    {
        // The GameData lives only in this scope, so it is gone before the empty reload below.
        GameData data;
        data.images = &images;
        data.loadScriptsAndSettings();
        EXPECT_DOUBLE_EQ(wndAlpha, 0.4);
        EXPECT_DOUBLE_EQ(unitRetreatSpeed, 1.5);
        EXPECT_FALSE(unitCastleCram);
        EXPECT_FALSE(quotaView);
        EXPECT_EQ(images.nameOf(stonedUnitImage), "stoned_unit");
        EXPECT_EQ(data.getSkill("BreakFire")->a, 90);
        EXPECT_EQ(data.getSkill("BreakFire")->anime, 0);
        EXPECT_EQ(data.getSkill("MissileFlash")->w, 64);
    }
    // An empty load and a cleared stonedUnitImage replace the values this folder set.
    gdtest::load("");
    stonedUnitImage = ImageUV();
}

} // namespace
