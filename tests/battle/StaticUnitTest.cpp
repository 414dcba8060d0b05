// Breakable map objects in a battle: their set-up from the map object, damage with the life bar,
// breaking with the breaking skill or the built-in flash and sound, the broken picture or none,
// and the way freed.
#include "battle/StaticUnit.h"
#include "battle/BattleHarness.h"
#include "battle/Enemy.h"
#include "battle/FlashObj.h"
#include "battle/MiniMapWnd.h"
#include "battle/Missile.h"
#include "battle/NewGameModel.h"
#include "battle/NewGameStage.h"
#include "battle/ObjectPool.h"
#include "battle/RushMissile.h"
#include "battle/SkillDamage.h"
#include "battle/UnitAttachments.h"
#include "flow/GameManager.h"
#include "engine/GameMouse.h"
#include "engine/GameTask.h"
#include "engine/GameView.h"
#include "engine/GameWindow.h"
#include "base/Globals.h"
#include "engine/ImageAtlas.h"
#include "flow/GameEvent.h"
#include "gamedata/GameDataTestUtil.h"
#include "gamedata/SkillData.h"
#include "platform/Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

// The world the fixture loads: suWall is a break2 object with size, radius and alpha; suRuin is a
// break object whose broken picture is 20 high and lies on the ground; suGate names the missile
// skill suBurst as its breaking skill.
const char* const kStaticUnitWorld = R"(
object suWall
{
	image = suWallPic
	type = break2
	w = 64
	h = 48
	radius = 20
	alpha = 200
}
object suRuin
{
	image = suWallPic
	type = break
	w = 64
	h = 48
	image2 = suRuinPic
	image2_h = 20
	ground = on
}
object suGate
{
	image = suWallPic
	type = break2
	breakfire = suBurst
}
skill suBurst
{
	func = missile
	image = suWallPic
	w = 16
	h = 16
	range = 10
	speed = 10
}
)";

// Builds the definition that make hands to setupFromObject. The radius 20 and alpha 200 set here
// are read back by the first test. The tests expect the name given to make, not this definition,
// to bring in the world entry's breaking skill and broken picture.
MapObjectDef staticUnitDef(int32_t type, const char* picture = "suWallPic", int32_t width = 64,
                           int32_t height = 48) {
    MapObjectDef def;
    def.type = type;
    def.width = width;
    def.height = height;
    def.radius = 20;
    def.alpha = 200;
    def.image = picture;
    return def;
}

} // namespace

// Names the sounds played.
class StaticUnitSoundRecorder : public GameManager {
  public:
    // Each name gets a trailing space, so one break sound reads "break " and a test can compare
    // the whole sequence as one string.
    void playSound(std::string_view name, const Chara*) override { sounds += std::string(name) + " "; }
    std::string sounds;
};

// Each test gets a window with its model, a 1280 by 1280 stage and a computer side. The recorder
// is installed as the world's event manager.
class StaticUnitTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The pools are emptied before and after each test, so shownFlash and Missile::liveCount
        // see only objects from the current test.
        ChildOwner::deleteLinkPool();
        ObjectPool::deleteAll();
        miniMapWnd.clearDots();
        // The global picture table is saved because the two entries below overwrite it; TearDown
        // puts it back.
        savedPictures_ = imageUVs;
        imageUVs["suWallPic"] = ImageUV{0.1f, 0.1f, 0.2f, 0.2f, 0.1f, 0.1f};
        imageUVs["suRuinPic"] = ImageUV{0.3f, 0.3f, 0.4f, 0.4f, 0.1f, 0.1f};
        world->data->images = nullptr;
        // Sounds played through the world's event land in the recorder, so tests read them from
        // sounds.sounds.
        world->event.manager = &sounds;
        window.setUp(&task, std::make_unique<NewGameModel>(101),
                     std::make_unique<GameView>(screenWidth, screenHeight),
                     std::make_unique<NewGameMouse>(screenWidth, screenHeight, nullptr));
        window.resetForStage(0);
        // The model the window created is kept as index, and make files each object in it.
        index = static_cast<NewGameModel*>(window.model());
        stage.reset(1280, 1280);
        index->attachStage(false, &stage);
        stage.setModel(index);
        side.setSide(nullptr, 1, nullptr);
        // Objects set up for this side are placed on the fixture's stage.
        side.fieldStage = &stage;
    }
    void TearDown() override {
        window.clear();
        task.resetForStage();
        side.releaseUnits();
        ObjectPool::deleteAll();
        ChildOwner::deleteLinkPool();
        miniMapWnd.clearDots();
        imageUVs = savedPictures_;
    }

    // On the field as the stage start puts the map's objects there.
    StaticUnit* make(const MapObjectDef& def, const char* name, int32_t strength, int32_t x = 400,
                     int32_t y = 400) {
        // Puts an object up as the stage start does: set up from the definition, then filed in the
        // spatial index and added to the window's characters. filed() checks the filing, which
        // breaking is expected to undo.
        StaticUnit* object = StaticUnit::setupFromObject(&window, x, y, def, name, strength, &side,
                                                         world->data.get(), &world->event, &stage);
        index->insertUnit(object);
        window.addChara(object);
        return object;
    }
    // Searches only the bucket at the object's own index point, so it answers whether the object
    // is filed where it stands.
    bool filed(const StaticUnit* object) const {
        for (const NewGameModel::Entry& entry : index->bucketAt(object->indexX, object->indexY))
            if (entry.object == object)
                return true;
        return false;
    }
    // Returns the first flash in the pool that is in use, or null. SetUp empties the pool, so a
    // hit here comes from the current test.
    static const FlashObj* shownFlash() {
        for (const F_Chara* f : ObjectPool::objectsOf(typeid(FlashObj).name()))
            if (f->inUse)
                return static_cast<const FlashObj*>(f);
        return nullptr;
    }

    // Loaded when the fixture is built, before SetUp runs and points the world's event at the
    // recorder.
    std::unique_ptr<gdtest::World> world = gdtest::load(kStaticUnitWorld);
    StaticUnitSoundRecorder sounds;
    GameTask task;
    GameWindow window;
    NewGameStage stage;
    NewGameModel* index = nullptr;
    Enemy side{Person::kMainComputerKind};
    std::map<std::string, ImageUV> savedPictures_;
};

// Worked numbers for width 64 and height 48 at map point (401, 400): the left edge is 369 and the
// right edge 433. The foot is 16 below the map point, so the bottom is 416 and the top is 368. The
// index row and the depth key stay at the map row, 400.
TEST_F(StaticUnitTest, TheObjectStandsWithItsFootBelowTheMapPointAndTheStrengthAsHitPoints) {
    StaticUnit* wall = make(staticUnitDef(kBreak2Object), "suWall", 300, 401, 400);
    EXPECT_EQ(wall->left, 401 - 32);
    EXPECT_EQ(wall->top, 400 + 16 - 48);
    EXPECT_EQ(wall->right, 401 + 32);
    EXPECT_EQ(wall->bottom, 416);
    EXPECT_EQ(wall->footX, 401);
    EXPECT_EQ(wall->indexY, 400);
    EXPECT_EQ(wall->depthKey(), 400);
    EXPECT_EQ(wall->radius, 20);
    EXPECT_EQ(wall->pressRadius, 20);
    EXPECT_EQ(wall->alpha(), 200);
    EXPECT_EQ(wall->hp, 300);
    EXPECT_EQ(wall->maxHp, 300);
    EXPECT_EQ(wall->isStatic, 1);
    EXPECT_EQ(wall->isBreakable, 1);
    EXPECT_EQ(wall->lifeBar->pictureSet, 2);
    EXPECT_EQ(wall->resistances.at("wall"), 0);
    EXPECT_EQ(wall->drawPass(), 0);
    // A static object is listed among the side's static objects, not its units, and is not counted
    // as living.
    EXPECT_EQ(side.staticObjects, std::vector<Unit*>{wall});
    EXPECT_TRUE(side.units.empty());
    EXPECT_EQ(side.livingUnits, 0);

    // With a strength of 0 the object is set up as not breakable.
    StaticUnit* low = make(staticUnitDef(kBreakObject), "suRuin", 0);
    EXPECT_EQ(low->isBreakable, 0);
}

// Hit points fall from 300 to 180, then to 60. The third hit of 120 takes them below zero, so
// takeDamage answers true only then.
TEST_F(StaticUnitTest, AWallOfThreeHundredBreaksOnTheThirdHitOfOneHundredTwenty) {
    StaticUnit* wall = make(staticUnitDef(kBreak2Object), "suWall", 300);
    for (int32_t hit = 1; hit <= 2; ++hit) {
        SCOPED_TRACE(hit);
        EXPECT_FALSE(wall->takeDamage(120, nullptr, nullptr));
        EXPECT_EQ(wall->hp, 300 - 120 * hit);
        // After each hit the life bar shows for 149 acts and is detached on the 150th.
        EXPECT_TRUE(wall->isAttached(wall->lifeBar.get()));
        for (int32_t frame = 0; frame < 149; ++frame)
            wall->act();
        EXPECT_TRUE(wall->isAttached(wall->lifeBar.get()));
        wall->act();
        EXPECT_FALSE(wall->isAttached(wall->lifeBar.get()));
    }
    EXPECT_TRUE(filed(wall));
    // The breaking hit removes the wall from the spatial index.
    EXPECT_TRUE(wall->takeDamage(120, nullptr, nullptr));
    EXPECT_EQ(wall->dead, 1);
    EXPECT_FALSE(filed(wall));
}

// A skill whose attr is "wall" breaks the object even at 100000 hit points. The first test reads
// the object's "wall" resistance as 0.
TEST_F(StaticUnitTest, ASkillOfTheWallAttributeBreaksWithItsFirstHit) {
    StaticUnit* wall = make(staticUnitDef(kBreak2Object), "suWall", 100000);
    SkillData ram;
    ram.attr = "wall";
    SkillHit hit;
    hit.skill = &ram;
    hit.applyValues = 1;
    applySkillDamage(hit, wall);
    EXPECT_EQ(wall->dead, 1);
}

TEST_F(StaticUnitTest, WithoutABreakingSkillTheBuiltInFlashShowsAndTheBreakSounds) {
    StaticUnit* wall = make(staticUnitDef(kBreak2Object), "suWall", 10);
    // Read before the hit, so the flash is checked against where the object stood.
    const int32_t centreX = (wall->left + wall->right) / 2, bottom = wall->bottom;
    EXPECT_TRUE(wall->takeDamage(10, nullptr, nullptr));
    EXPECT_EQ(sounds.sounds, "break ");
    const FlashObj* flash = shownFlash();
    ASSERT_NE(flash, nullptr);
    // With no breakfire in its entry, the flash uses the world's BreakFire skill.
    EXPECT_EQ(flash->definition, world->data->getSkill("BreakFire"));
    // Twice the smaller side, centred 23 px above the bottom.
    EXPECT_EQ(flash->right - flash->left, 96);
    EXPECT_EQ(flash->bottom - flash->top, 96);
    EXPECT_EQ((flash->left + flash->right) / 2, centreX);
    EXPECT_EQ((flash->top + flash->bottom) / 2, bottom - 23);
    // No broken picture: the object is gone from the field and the way is free.
    EXPECT_FALSE(filed(wall));
}

TEST_F(StaticUnitTest, ABreakingSkillFiresInsteadOfTheFlashAndSound) {
    StaticUnit* gate = make(staticUnitDef(kBreak2Object), "suGate", 10);
    EXPECT_EQ(gate->breakSkill, "suBurst");
    // Counted first so the check is relative to missiles already flying.
    const size_t flying = Missile::liveCount();
    EXPECT_TRUE(gate->takeDamage(50, nullptr, nullptr));
    EXPECT_EQ(Missile::liveCount(), flying + 1);
    EXPECT_EQ(gate->dead, 1);
    // The breaking skill replaces both the break sound and the built-in flash.
    EXPECT_EQ(sounds.sounds, "");
    EXPECT_EQ(shownFlash(), nullptr);

    // A breaking skill of several shots starts a volley at the object itself.
    world->data->getSkill("suBurst")->rush = 3;
    // Rush is raised on the shared skill data after the first gate broke, so only this gate fires
    // a volley.
    StaticUnit* second = make(staticUnitDef(kBreak2Object), "suGate", 10, 600, 400);
    EXPECT_TRUE(second->takeDamage(10, nullptr, nullptr));
    // Finds the in-use volley fired by this gate; its target is expected to be the gate itself.
    const auto volley =
        std::find_if(rushMissiles().begin(), rushMissiles().end(),
                     [second](const RushMissile* r) { return r->inUse && r->firer == second; });
    ASSERT_NE(volley, rushMissiles().end());
    EXPECT_EQ((*volley)->target, second);
    // SetUp and TearDown do not release rush missiles, so the test releases them itself.
    RushMissile::releaseAll();
}

TEST_F(StaticUnitTest, ABrokenPictureStaysOnTheGroundBeneathTheUnitsAndFreesTheWay) {
    StaticUnit* ruin = make(staticUnitDef(kBreakObject), "suRuin", 10);
    // Half the width of 64 gives the centre, so the kept centre can be checked after the rectangle
    // shrinks to the broken height.
    const int32_t centre = ruin->left + 32, bottom = ruin->bottom;
    EXPECT_EQ(ruin->getImage().uv, &ruin->picture);
    EXPECT_TRUE(ruin->takeDamage(10, nullptr, nullptr));
    EXPECT_EQ(ruin->getImage().uv, &ruin->brokenPicture);
    EXPECT_EQ(ruin->brokenPicture.left, imageUVs["suRuinPic"].left);
    // A draw pass of -1 draws the broken object before units, which use pass 0.
    EXPECT_EQ(ruin->drawPass(), -1);
    // Width kept (no "image2_w"), height 20, bottom and centre kept, alpha kept.
    EXPECT_EQ(ruin->right - ruin->left, 64);
    EXPECT_EQ(ruin->left + 32, centre);
    EXPECT_EQ(ruin->bottom, bottom);
    EXPECT_EQ(ruin->top, bottom - 20);
    EXPECT_EQ(ruin->alpha(), 200);
    EXPECT_FALSE(filed(ruin));
    std::array<QuadVertex, 6> out{};
    EXPECT_EQ(ruin->buildQuad(out), 6);
    // The first vertex takes its u from the broken picture, not from the standing one.
    EXPECT_FLOAT_EQ(out[0].u, imageUVs["suRuinPic"].left);
}

// Once broken, a hit still answers true but leaves the hit points, sounds, rectangle and life bar
// as they were.
TEST_F(StaticUnitTest, ABrokenObjectHitAgainAnswersBrokenAndNothingChanges) {
    StaticUnit* ruin = make(staticUnitDef(kBreakObject), "suRuin", 10);
    ASSERT_TRUE(ruin->takeDamage(10, nullptr, nullptr));
    const std::string heard = sounds.sounds;
    const int32_t left = ruin->left, top = ruin->top;
    const int32_t hp = ruin->hp;
    EXPECT_TRUE(ruin->takeDamage(500, nullptr, nullptr));
    EXPECT_EQ(ruin->hp, hp);
    EXPECT_EQ(sounds.sounds, heard);
    EXPECT_EQ(ruin->left, left);
    EXPECT_EQ(ruin->top, top);
    EXPECT_FALSE(ruin->isAttached(ruin->lifeBar.get()));
}

namespace {

// A blue gate and a green ruin in both atlases.
void writeStaticSceneAtlas(battletest::BattleHarness& harness) {
    // Colours are matched to names by index: ss_gate gets the first and ss_ruin the second.
    harness.writeTileAtlas({0xFF0000FFu, 0xFF00FF00u}, {{"ss_gate", 0}, {"ss_ruin", 1}});
}

// ssGate is break2, 32 by 48, with no broken picture. ssWall is break, with a broken picture 16
// high that lies on the ground.
const char* const kStaticSceneScript =
    "context {\n}\nfield grass {\n image = grass\n}\n"
    "object ssGate {\n image = ss_gate\n type = break2\n w = 32\n h = 48\n}\n"
    "object ssWall {\n image = ss_gate\n type = break\n w = 32\n h = 48\n"
    " image2 = ss_ruin\n image2_h = 16\n ground = on\n}\n";

// A gate right of the start and a wall left of it.
std::string staticSceneMap() {
    // Two bytes of value 12 come first, then 144 cells in row order. Each cell is a null byte, the
    // field name, any entries, and a closing 0xFF byte. The gate is at column 8 and the wall at
    // column 4, both in row 6, with the entry at column 6 between them.
    std::string out{12, 12};
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 12; ++c) {
            out += '\0';
            out += "grass";
            if (c == 6 && r == 6)
                out += "\xFE\x16@";
            if (c == 8 && r == 6)
                out += "\xFE\x01ssGate";
            if (c == 4 && r == 6)
                out += "\xFE\x01ssWall";
            out += '\xFF';
        }
    return out;
}

// Pixels of the colour inside the object's rectangle on the screen.
int32_t staticScenePixels(const plat::Bitmap& shot, const Rect& view, const Chara& object, uint32_t colour) {
    // Moves the object's rectangle into screen coordinates by the view's top-left and clips it to
    // the bitmap, so an object partly off screen counts only its visible pixels.
    int32_t count = 0;
    for (int32_t y = std::max(0, object.top - view.top);
         y < std::min(shot.height(), object.bottom - view.top); ++y)
        for (int32_t x = std::max(0, object.left - view.left);
             x < std::min(shot.width(), object.right - view.left); ++x)
            count += shot.pixel(x, y) == colour ? 1 : 0;
    return count;
}

} // namespace

TEST(StaticUnitScene, TheMapsGateAndWallStandThenBreakAndFreeTheWay) {
    battletest::BattleHarness harness;
    writeStaticSceneAtlas(harness);
    harness.write("stage/castle.map", staticSceneMap());
    ASSERT_TRUE(harness.startUp(kStaticSceneScript));
    harness.setMapBattle("castle");
    harness.startBattleStage();
    harness.runFrames(40);

    GameEvent& event = harness.manager().gameEvent;
    StaticUnit* gate = nullptr;
    StaticUnit* wall = nullptr;
    // Any StaticUnit not named ssGate is taken as the wall; the map places only these two.
    for (Chara* object : harness.stage().placedObjects)
        if (auto* s = dynamic_cast<StaticUnit*>(object))
            (s->name == "ssGate" ? gate : wall) = s;
    ASSERT_TRUE(gate && wall);
    // Only the gate's kind is among the breakable targets; both are battle objects of the loader's
    // commander, filed in the spatial index.
    EXPECT_EQ(event.breakableUnits, std::vector<StaticUnit*>{gate});
    EXPECT_NE(std::find(event.battleObjects.begin(), event.battleObjects.end(), wall),
              event.battleObjects.end());
    EXPECT_EQ(gate->side, event.attackerCommander);
    // No castle gives a strength, so the strength is 0 and the first hit below breaks the object.
    EXPECT_EQ(gate->maxHp, 0);
    NewGameModel* index = harness.index();
    ASSERT_NE(index, nullptr);
    // The same bucket search as the fixture's filed, against the harness's model.
    const auto filedIn = [index](const StaticUnit* s) {
        for (const NewGameModel::Entry& entry : index->bucketAt(s->indexX, s->indexY))
            if (entry.object == s)
                return true;
        return false;
    };
    EXPECT_TRUE(filedIn(gate) && filedIn(wall));

    const Rect view = harness.manager().gameWindow.rect();
    const plat::Bitmap before = harness.screenshot();
    // Both objects draw ss_gate over 32 by 48, which is 1536 pixels. More than 32 * 40 = 1280 of
    // them must show its colour, so nearly all of each picture is on screen.
    EXPECT_GT(staticScenePixels(before, view, *gate, 0xFF0000FFu), 32 * 40);
    EXPECT_GT(staticScenePixels(before, view, *wall, 0xFF0000FFu), 32 * 40);

    // Without a castle the strength is 0: the first hit breaks.
    EXPECT_TRUE(gate->takeDamage(10, nullptr, nullptr));
    EXPECT_TRUE(wall->takeDamage(10, nullptr, nullptr));
    // One frame is run so the screenshot shows the broken state.
    harness.runFrames(1);
    const plat::Bitmap after = harness.screenshot();
    EXPECT_EQ(staticScenePixels(after, view, *gate, 0xFF0000FFu), 0);
    EXPECT_EQ(staticScenePixels(after, view, *wall, 0xFF0000FFu), 0);
    // The ruin is 32 wide and 16 high, 512 pixels. More than 32 * 12 = 384 of them must show
    // ss_ruin's colour.
    EXPECT_GT(staticScenePixels(after, view, *wall, 0xFF00FF00u), 32 * 12);
    EXPECT_FALSE(filedIn(gate) || filedIn(wall));
}
