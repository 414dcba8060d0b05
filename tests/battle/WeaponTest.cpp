// Weapon sprites: set-up from the unit's lists, the swing cycle of each kind, the view from behind,
// one weapon cutting off the other, and the tables shared by weapons set up alike.
#include "battle/Weapon.h"
#include "battle/BattleHarness.h"
#include "battle/Enemy.h"
#include "battle/MiniMapWnd.h"
#include "battle/NewGameModel.h"
#include "battle/NewGameStage.h"
#include "battle/ObjectPool.h"
#include "battle/Person.h"
#include "battle/Unit.h"
#include "flow/GameManager.h"
#include "engine/GameMouse.h"
#include "engine/GameTask.h"
#include "engine/GameView.h"
#include "engine/GameWindow.h"
#include "base/Globals.h"
#include "engine/ImageAtlas.h"
#include "gamedata/GameDataTestUtil.h"
#include "platform/Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Each weapon list gives picture, type, grip, width and height, then eight hand offsets read as
// four pairs. wpShort stops after five items and wpBare names a picture with no record in
// imageUVs.
const char* const kWeaponTestWorld = R"(
class wpClass
{
	image = sol
	weapon = wpBlade, sword, 50, 20, 40, 1, 2, 3, 4, 5, 6, 7, 8
}
unit wpFoot
{
	class = wpClass
}
unit wpArcher
{
	class = wpClass
	weapon2 = wpBow, bow, 0, 10, 30, 0, 0, 0, 0, 0, 0, 0, 0
}
unit wpShort
{
	class = wpClass
	weapon = wpBlade, sword, 50, 20, 40
}
unit wpBare
{
	class = wpClass
	weapon = wpNowhere, sword, 50, 20, 40, 0, 0, 0, 0, 0, 0, 0, 0
}
)";

// Eight zero hand offsets, for set-ups where the quad's place beside the hand does not matter.
constexpr std::array<int32_t, 8> kNoWeaponOffsets{};

// The vertex colour keeps its alpha in the top byte.
int32_t vertexAlpha(const QuadVertex& v) {
    return static_cast<int32_t>(v.colour >> 24);
}

} // namespace

// Each test gets emptied pools and dots, its own picture records, a window with a fresh model, a
// 1280 x 1280 stage tied to that model both ways, and one main computer side on that stage.
class WeaponTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ChildOwner::deleteLinkPool();
        ObjectPool::deleteAll();
        miniMapWnd.clearDots();
        // The records are copied before they are overwritten, so that TearDown can put the
        // originals back for later tests.
        savedPictures_ = imageUVs;
        // Distinct records, so that a vertex tells which picture it shows.
        imageUVs["wpBlade"] = ImageUV{0.1f, 0.2f, 0.3f, 0.4f, 0.2f, 0.2f};
        imageUVs["wpBlade_2"] = ImageUV{0.5f, 0.6f, 0.7f, 0.8f, 0.2f, 0.2f};
        imageUVs["wpBow"] = ImageUV{0.0f, 0.0f, 0.1f, 0.1f, 0.1f, 0.1f};
        imageUVs["wpGun"] = ImageUV{0.0f, 0.5f, 0.1f, 0.6f, 0.1f, 0.1f};
        imageUVs["wpSpear"] = ImageUV{0.5f, 0.0f, 0.6f, 0.1f, 0.1f, 0.1f};
        world->data->images = nullptr;
        window.setUp(&task, std::make_unique<NewGameModel>(101),
                     std::make_unique<GameView>(screenWidth, screenHeight),
                     std::make_unique<NewGameMouse>(screenWidth, screenHeight, nullptr));
        window.resetForStage(0);
        index = static_cast<NewGameModel*>(window.model());
        stage.reset(1280, 1280);
        index->attachStage(false, &stage);
        stage.setModel(index);
        // Side index 0 with no opponent; the units placed later find the stage through fieldStage.
        side.setSide(nullptr, 0, nullptr);
        side.fieldStage = &stage;
        world->event.inBattle = true;
    }
    // Undoes SetUp: releaseUnits deletes the side's units before the pools they used are emptied.
    void TearDown() override {
        window.clear();
        task.resetForStage();
        side.releaseUnits();
        ObjectPool::deleteAll();
        ChildOwner::deleteLinkPool();
        miniMapWnd.clearDots();
        imageUVs = savedPictures_;
    }

    // Facing 4 is down, as the back-view cases show; every unit stands at (400, 400).
    Unit* place(const char* id, int32_t facing = 4) {
        UnitData* record = world->data->createPerson(id, false, false);
        Unit* u = new Unit(&window, world->data.get(), &world->event, &stage, record, &side, nullptr);
        u->placeOnField(400, 400, facing, 0);
        return u;
    }

    std::unique_ptr<gdtest::World> world = gdtest::load(kWeaponTestWorld);
    GameTask task;
    GameWindow window;
    NewGameStage stage;
    NewGameModel* index = nullptr;
    Enemy side{Person::kMainComputerKind};
    std::map<std::string, ImageUV> savedPictures_;
};

// wpShort's short list leaves both weapons at their defaults, with no picture and width 0.
// wpBare's full list still sets width 20, but its picture never shows. wpFoot's second weapon
// copies the class list, and wpArcher's second list makes it a bow 10 wide.
TEST_F(WeaponTest, TheListsSetUpBothWeaponsAndTheSecondListReplacesWeaponTwo) {
    const struct {
        const char* unit;
        int32_t kind2;
        int32_t width2;
        bool shown;
    } cases[] = {
        {"wpFoot", Weapon::kPlain, 20, true},
        {"wpArcher", Weapon::kBow, 10, true},
        // Fewer than thirteen items leave the weapons as they were: without a picture.
        {"wpShort", Weapon::kPlain, 0, false},
        {"wpBare", Weapon::kPlain, 20, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        Unit* u = place(c.unit);
        EXPECT_EQ(u->weapon1->hasPicture(), c.shown);
        EXPECT_EQ(u->weapon2->kind, c.kind2);
        EXPECT_EQ(u->weapon2->pictureWidth, c.width2);
        // Pair 3, item 1 is the eighth offset, which is 8 in the full class list and 0 otherwise.
        EXPECT_EQ(u->weapon1->handOffsets[3][1], c.shown ? 8 : 0);
    }
}

TEST_F(WeaponTest, AWeaponWithoutItsPictureNeverShows) {
    Unit* u = place("wpBare");
    Weapon& w = *u->weapon1;
    // Links counted before the swing, so any link left over by startSwing, tick or hide would show
    // at the end.
    const size_t links = ChildOwner::linksInUse();
    w.startSwing();
    w.tick();
    EXPECT_EQ(w.visible, 0);
    EXPECT_EQ(w.frame, 0);
    EXPECT_FALSE(u->isAttached(&w));
    std::array<QuadVertex, 6> out{};
    EXPECT_EQ(w.buildQuad(out), 0);
    w.hide();
    EXPECT_EQ(ChildOwner::linksInUse(), links);
}

// The back picture is the record with the _2 suffix. The weapon's depth key is always one below
// the unit's, so it sorts just before it.
TEST_F(WeaponTest, FacingUpShowsTheBackPictureInPassZeroAndOtherFacingsTheMainOneInPassOne) {
    const ImageUV front = imageUVs["wpBlade"], back = imageUVs["wpBlade_2"];
    const struct {
        int32_t facing;
        int32_t pass;
        // The texture coordinates of the quad's top-left corner.
        float u, v;
    } cases[] = {
        {0, 0, back.left, back.top},
        {2, 1, front.left, front.top},
        // Facing down the picture is flipped top to bottom, facing right mirrored.
        {4, 1, front.left, front.bottom},
        {6, 1, front.right, front.top},
    };
    Unit* u = place("wpFoot");
    // One swing serves all cases; only the facing changes between them.
    u->weapon1->startSwing();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.facing);
        u->facing = c.facing;
        std::array<QuadVertex, 6> out{};
        ASSERT_EQ(u->weapon1->buildQuad(out), 6);
        EXPECT_EQ(u->weapon1->drawPass(), c.pass);
        EXPECT_FLOAT_EQ(out[0].u, c.u);
        EXPECT_FLOAT_EQ(out[0].v, c.v);
        EXPECT_EQ(u->weapon1->depthKey(), u->depthKey() - 1);
    }
}

TEST_F(WeaponTest, TheQuadSitsAtTheHandOfTheDirectionClass) {
    // Grip 50 of 20 x 40: the grip point is (10, 20); facing up the blade starts at 45 degrees.
    Unit* u = place("wpFoot", 0);
    u->weapon1->startSwing();
    std::array<QuadVertex, 6> out{};
    ASSERT_EQ(u->weapon1->buildQuad(out), 6);
    // r is both cos and sin of 45 degrees. The first corner lies 10 left and 20 up from the grip
    // (10, 20), is turned 45 degrees, then is moved by the hand pair (1, 2) that facing up takes
    // from the list.
    const double r = std::sqrt(0.5);
    EXPECT_NEAR(out[0].x, u->weapon1->left + 1 + (-10 * r - 20 * r), 1e-3);
    EXPECT_NEAR(out[0].y, u->weapon1->top + 2 - (-10 * r + 20 * r), 1e-3);
    // The six vertices form two triangles sharing corners, so vertex 3 repeats vertex 1's x and
    // vertex 4 repeats vertex 2's y.
    EXPECT_EQ(out[3].x, out[1].x);
    EXPECT_EQ(out[4].y, out[2].y);
}

// Sword, bow and spire run 30 frames and the gun 40. After frames - 1 ticks the weapon still
// shows, and the next tick hides it, resets the frame and detaches it.
TEST_F(WeaponTest, EachKindRunsItsCycleAndHidesAtItsEnd) {
    const struct {
        const char* picture;
        const char* type;
        int32_t frames;
    } cases[] = {
        {"wpBlade", "sword", 30}, {"wpBow", "bow", 30}, {"wpGun", "gun", 40}, {"wpSpear", "spire", 30}};
    Unit* u = place("wpFoot");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        Weapon& w = *u->weapon1;
        // The same weapon is set up again for each kind, each time from a hidden state left by the
        // previous cycle.
        w.setup(u, c.picture, c.type, 50, 10, 10, kNoWeaponOffsets);
        w.startSwing();
        for (int32_t i = 1; i < c.frames; ++i)
            w.tick();
        EXPECT_EQ(w.frame, c.frames - 1);
        EXPECT_TRUE(u->isAttached(&w));
        w.tick();
        EXPECT_EQ(w.visible, 0);
        EXPECT_EQ(w.frame, 0);
        EXPECT_FALSE(u->isAttached(&w));
    }
}

// Restarting mid-cycle resets the frame but keeps one link. After 29 more ticks the weapon is
// still shown, so the cycle counts from the restart.
TEST_F(WeaponTest, ASecondSwingRestartsAtFrameZeroWithoutASecondAttachment) {
    Unit* u = place("wpFoot");
    Weapon& w = *u->weapon1;
    const size_t links = ChildOwner::linksInUse();
    w.startSwing();
    for (int32_t i = 0; i < 12; ++i)
        w.tick();
    w.startSwing();
    EXPECT_EQ(w.frame, 0);
    EXPECT_EQ(w.visible, 1);
    EXPECT_EQ(ChildOwner::linksInUse(), links + 1);
    // The restarted swing lasts a whole cycle again.
    for (int32_t i = 0; i < 29; ++i)
        w.tick();
    EXPECT_EQ(w.visible, 1);
}

// Alpha drops 16 a frame after the fade starts: the bow at frame 29 has 255 - 16 x (29 - 20) =
// 111, and the gun at 39 the same after 30.
TEST_F(WeaponTest, TheBowFadesFromFrameTwentyOneAndTheGunFromThirtyOne) {
    const struct {
        const char* picture;
        const char* type;
        int32_t frame;
        int32_t alpha;
    } cases[] = {
        {"wpBow", "bow", 20, 255}, {"wpBow", "bow", 21, 239}, {"wpBow", "bow", 29, 111},
        {"wpGun", "gun", 30, 255}, {"wpGun", "gun", 31, 239}, {"wpGun", "gun", 39, 111},
    };
    Unit* u = place("wpFoot");
    Weapon& w = *u->weapon2;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.frame));
        w.setup(u, c.picture, c.type, 0, 10, 30, kNoWeaponOffsets);
        w.startSwing();
        w.frame = c.frame;
        std::array<QuadVertex, 6> out{};
        ASSERT_EQ(w.buildQuad(out), 6);
        for (const QuadVertex& v : out)
            EXPECT_EQ(vertexAlpha(v), c.alpha);
        // Hiding ends each case, so the next set-up and swing start from a hidden weapon.
        w.hide();
    }
}

// The bow turns 6 degrees a frame for eight frames and keeps 48 degrees to the cycle's end.
TEST_F(WeaponTest, TheBowTurnsFortyEightDegreesInEightFramesAndThenHolds) {
    Unit* u = place("wpFoot", 4);
    Weapon& w = *u->weapon2;
    // Grip 0: the grip point is the top-left corner, which facing down lies at (0, h) with y up.
    w.setup(u, "wpBow", "bow", 0, 10, 30, kNoWeaponOffsets);
    w.startSwing();
    const auto angleAt = [&](int32_t frame) {
        w.frame = frame;
        std::array<QuadVertex, 6> out{};
        w.buildQuad(out);
        // The bottom-left corner is (0, 0) and the top-left (0, 30) before turning.
        const double dx = out[0].x - out[2].x, dy = -(out[0].y - out[2].y);
        return std::atan2(dy, dx) * 180.0 / 3.14159265358979323846 - 90.0;
    };
    EXPECT_NEAR(angleAt(0), 0.0, 1e-3);
    EXPECT_NEAR(angleAt(8), 48.0, 1e-3);
    EXPECT_NEAR(angleAt(29), 48.0, 1e-3);
}

// Facing 0 is up, 2 left, 4 down and 6 right. Frame 10 is the full thrust, and by frame 29 the
// spear has come back to within 5 or 6 pixels of rest.
TEST_F(WeaponTest, TheSpearThrustsThirtyPixelsUpOrRightButTwentyNineLeftOrDown) {
    const struct {
        int32_t facing;
        float dx, dy;
        // The distance left at the cycle's last frame.
        float last;
    } cases[] = {{0, 0, -30, 6}, {2, -29, 0, 5}, {4, 0, 29, 5}, {6, 30, 0, 6}};
    Unit* u = place("wpFoot");
    Weapon& w = *u->weapon1;
    w.setup(u, "wpSpear", "spire", 50, 10, 40, kNoWeaponOffsets);
    w.startSwing();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.facing);
        u->facing = c.facing;
        std::array<QuadVertex, 6> rest{}, out{};
        // The quad at frame 0 is the rest position each offset is measured from.
        w.frame = 0;
        w.buildQuad(rest);
        w.frame = 10;
        w.buildQuad(out);
        EXPECT_NEAR(out[0].x - rest[0].x, c.dx, 1e-3);
        EXPECT_NEAR(out[0].y - rest[0].y, c.dy, 1e-3);
        w.frame = 29;
        w.buildQuad(out);
        EXPECT_NEAR(std::abs(out[0].x - rest[0].x) + std::abs(out[0].y - rest[0].y), c.last, 1e-3);
    }
}

// act advances whichever weapon swings. A swing of weapon 1 hides and detaches weapon 2 on the
// next act. Weapon 1's 30 frames end after the first act plus 29 more, and weapon 2 can then
// advance again.
TEST_F(WeaponTest, ASwingOfWeaponOneHidesWeaponTwoOnTheNextFrame) {
    Unit* u = place("wpArcher");
    u->weapon2->startSwing();
    u->act();
    EXPECT_EQ(u->weapon2->frame, 1);
    u->weapon1->startSwing();
    u->act();
    EXPECT_EQ(u->weapon1->frame, 1);
    EXPECT_EQ(u->weapon2->visible, 0);
    EXPECT_FALSE(u->isAttached(u->weapon2.get()));
    // Once weapon 1 is done, weapon 2 advances again when it swings.
    for (int32_t i = 0; i < 29; ++i)
        u->act();
    EXPECT_EQ(u->weapon1->visible, 0);
    u->weapon2->startSwing();
    u->act();
    EXPECT_EQ(u->weapon2->frame, 1);
}

TEST_F(WeaponTest, LeavingTheFieldDetachesBothWeapons) {
    Unit* u = place("wpArcher");
    u->weapon1->startSwing();
    u->weapon2->startSwing();
    u->detachFromField();
    EXPECT_FALSE(u->isAttached(u->weapon1.get()));
    EXPECT_FALSE(u->isAttached(u->weapon2.get()));
}

// Weapons set up with the same list share a table, as weapon 2 of wpFoot copies the class list.
// The bow and a grip of 49 instead of 50 each get their own, so at least three tables exist.
TEST_F(WeaponTest, WeaponsSetUpAlikeShareOneTable) {
    Unit* a = place("wpFoot");
    Unit* b = place("wpFoot");
    Unit* c = place("wpArcher");
    EXPECT_EQ(a->weapon1->vertexTable, b->weapon2->vertexTable);
    EXPECT_EQ(a->weapon1->vertexTable, c->weapon1->vertexTable);
    EXPECT_NE(a->weapon1->vertexTable, c->weapon2->vertexTable);
    Weapon other;
    other.setup(a, "wpBlade", "sword", 49, 20, 40, {1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_NE(other.vertexTable, a->weapon1->vertexTable);
    EXPECT_GE(Weapon::sharedTableCount(), 3u);
}

namespace {

// A red blade and a yellow back view in both atlases, as the bundled pictures would be.
void writeWeaponSceneAtlas(battletest::BattleHarness& harness) {
    // Two one-colour tiles, indexed 0 and 1, named for the blade and its back view.
    harness.writeTileAtlas({0xFFFF0000u, 0xFFFFFF00u}, {{"wp_blade", 0}, {"wp_blade_2", 1}});
}

// The string starts with two bytes of value 12, then one record per cell, row by row. Each record
// is a zero byte and "grass", the centre cell (6, 6) has three more bytes, and each record closes
// with 0xFF.
std::string weaponSceneMap() {
    std::string out{12, 12};
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 12; ++c) {
            out += '\0';
            out += "grass";
            if (c == 6 && r == 6)
                out += "\xFE\x16@";
            out += '\xFF';
        }
    return out;
}

// Bounds start at the extremes so the first matching pixel sets them; with count 0 they stay
// there.
struct WeaponSceneBox {
    int32_t count = 0;
    int32_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
};

// Pixels near the colour (red or yellow) within the rectangle.
WeaponSceneBox weaponSceneBox(const plat::Bitmap& shot, const Rect& area, bool yellow) {
    WeaponSceneBox box;
    // The area is clamped to the screenshot. The box edges are the inclusive extremes of matching
    // pixels.
    for (int32_t y = std::max(0, area.top); y < std::min(shot.height(), area.bottom); ++y)
        for (int32_t x = std::max(0, area.left); x < std::min(shot.width(), area.right); ++x) {
            const uint32_t p = shot.pixel(x, y);
            const uint32_t r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
            // Both colours need red at least 200 and blue at most 60. Yellow also needs green at
            // least 200, red needs green at most 60.
            if (r < 200 || b > 60 || (yellow ? g < 200 : g > 60))
                continue;
            ++box.count;
            box.left = std::min(box.left, x);
            box.top = std::min(box.top, y);
            box.right = std::max(box.right, x);
            box.bottom = std::max(box.bottom, y);
        }
    return box;
}

} // namespace

TEST(WeaponScene, ASwingSweepsTheBladeAndTheBackViewShowsFacingUp) {
    battletest::BattleHarness harness;
    writeWeaponSceneAtlas(harness);
    harness.write("stage/swing.map", weaponSceneMap());
    ASSERT_TRUE(harness.startUp("context {\n}\nfield grass {\n image = grass\n}\n"));
    harness.setMapBattle("swing");
    harness.startBattleStage();
    // Forty frames run before the unit is added, with no unit of the test on the field.
    harness.runFrames(40);

    GameWindow& window = harness.manager().gameWindow;
    const Rect view = window.rect();
    Person& side = *harness.commanders().at(1);
    auto* unit = new Unit;
    side.units.push_back(unit);
    unit->place(&window, view.left + 300, view.top + 200, 32, 32);
    unit->facing = 4;
    unit->weapon1 = std::make_unique<Weapon>();
    unit->weapon1->setup(unit, "wp_blade", "sword", 50, 8, 32, {16, 16, 16, 16, 16, 16, 16, 16});
    unit->weapon1->startSwing();
    // The area runs from 260 to 372 across and 160 to 272 down, 40 pixels around the unit's spot
    // and 72 past it.
    const Rect around{300 - 40, 200 - 40, 300 + 72, 200 + 72};

    // Frame 0 of the swing, then frame 7 after seven ticks.
    const WeaponSceneBox start = weaponSceneBox(harness.screenshot(), around, false);
    for (int32_t i = 0; i < 7; ++i)
        unit->weapon1->tick();
    const WeaponSceneBox middle = weaponSceneBox(harness.screenshot(), around, false);
    EXPECT_GT(start.count, 100);
    EXPECT_GT(middle.count, 100);
    // Facing down the blade starts leaning at -45 degrees and stands almost upright by frame 7:
    // a narrower, taller box about the same grip.
    EXPECT_LT(middle.right - middle.left + 8, start.right - start.left);
    EXPECT_GT(middle.bottom - middle.top, start.bottom - start.top);

    // Facing up draws only the yellow back picture, and no red pixel is left in the area.
    unit->facing = 0;
    const plat::Bitmap back = harness.screenshot();
    EXPECT_GT(weaponSceneBox(back, around, true).count, 100);
    EXPECT_EQ(weaponSceneBox(back, around, false).count, 0);
    // Once hidden, nothing of the weapon stays on screen.
    unit->weapon1->hide();
    EXPECT_EQ(weaponSceneBox(harness.screenshot(), around, true).count, 0);
}
