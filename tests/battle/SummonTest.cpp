// Summons: the summoned person's level and its reuse, the point by facing or aim within the range,
// no free cell with and without the centre fallback, the flash's travel at any speed, the unit
// shown at the skill's time, the side's bound, the links the new unit gets, and a heal and a
// summon flash drawn in flight.
#include "battle/BattleHarness.h"
#include "battle/GrassMap.h"
#include "battle/Heal.h"
#include "battle/ObjectPool.h"
#include "battle/SummonFlash.h"
#include "battle/Troop.h"
#include "battle/Unit.h"
#include "battle/UnitField.h"
#include "flow/GameManager.h"
#include "engine/GameWindow.h"
#include "engine/ImageAtlas.h"
#include "gamedata/GameData.h"
#include "gamedata/SkillData.h"
#include "platform/Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

// The world for the summon tests: smMage sets summon_level 50, smPlain sets none, smBeast is the
// unit the skill calls up, and smSprite has satellite switched on.
const char* const kSummonWorld = R"(
class smClass
{
	image = sol
}
unit smMage
{
	class = smClass
	summon_level = 50
}
unit smPlain
{
	class = smClass
}
unit smBeast
{
	class = smClass
}
unit smSprite
{
	class = smClass
	satellite = on
}
)";

const char* const kSummonPictures[] = {"sm_none"};

// Scans the pool of SummonFlash objects, looked up by the type's name, and returns the first one
// in use that carries the given unit. It returns nullptr when no flash in use belongs to that
// unit.
SummonFlash* liveFlashOf(const Unit* unit) {
    for (F_Chara* f : ObjectPool::objectsOf(typeid(SummonFlash).name())) {
        auto* flash = static_cast<SummonFlash*>(f);
        if (flash->inUse && flash->unit == unit)
            return flash;
    }
    return nullptr;
}

} // namespace

class SummonTest : public UnitFieldTest {
  protected:
    SummonTest() : UnitFieldTest(kSummonWorld, kSummonPictures) {}

    // Every test starts from this skill. It summons smBeast up to 100 px away in a 32 x 32 flash
    // with alpha 180, and shows the unit 10 acts after the flash arrives. Tests change single
    // fields from here.
    void SetUp() override {
        UnitFieldTest::SetUp();
        skill.func = SkillData::kSummon;
        skill.add = "smBeast";
        skill.range = 100;
        skill.w = 32;
        skill.h = 32;
        skill.a = 180;
        skill.time = 10;
        skill.anime = 4;
        skill.animeInterval = 4;
        skill.images[0] = ImageUV{1, 0, 2, 1, 1, 1};
    }
    // Facing right.
    Unit* summoner(const char* name = "smMage", int32_t x = 400, int32_t y = 400, Troop* troop = nullptr) {
        // With no troop given, the unit is built outside any troop; the 6 passed to placeOnField
        // is the facing index.
        Unit* u = buildUnit(name, troop);
        u->placeOnField(x, y, 6, 0);
        return u;
    }
    // Frames until the flash has arrived; the frame of arrival, or 0 when it never does.
    static int32_t arrivalFrame(SummonFlash& flash, int32_t limit) {
        for (int32_t frame = 1; frame <= limit; ++frame) {
            flash.act();
            if (flash.phase >= 0)
                return frame;
        }
        return 0;
    }

    SkillData skill;
};

// Level 20 at summon_level 50 gives 10. smPlain has no summon_level, so 25 % of level 9 gives
// 2.25, which comes out as 2.
TEST_F(SummonTest, TheSummonedLevelComesFromTheSummonersShareAndItsPersonIsKept) {
    const struct {
        const char* name;
        const char* summonerName;
        int32_t level;
        int32_t expected;
    } cases[] = {
        {"summon_level 50 of level 20", "smMage", 20, 10},
        {"the setting's 25 % of level 9", "smPlain", 9, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Unit* mage = summoner(c.summonerName);
        mage->record->level = c.level;
        Unit* first = summonUnits(&skill, mage, 400, 400);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->record->level, c.expected);
        // The summoned unit's record is the summoner's stored record for that unit name, not a new
        // person each time.
        EXPECT_EQ(first->record, mage->findSummonRecord("smBeast"));
        // A second summon after the summoner reaches level 80 reuses the stored record and keeps
        // its first level. Both summoned units still count as children.
        mage->record->level = 80;
        Unit* second = summonUnits(&skill, mage, 400, 400);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(second->record, first->record);
        EXPECT_EQ(second->record->level, c.expected);
        EXPECT_EQ(mage->children.size(), 2u);
    }
}

// The summoner stands at (400, 400) facing right and the range is 100. An aim beyond the range is
// cut back to 100 px along its direction, so (700, 700) gives (471, 470). An aim within the range
// is used as given.
TEST_F(SummonTest, TheUnitStandsAtTheRangeAlongTheFacingOrTowardTheAimAndNoFarther) {
    const struct {
        const char* name;
        Point aim;
        Point foot;
    } cases[] = {
        {"no aim: the facing", Unit::kNonePoint, {500, 400}},
        {"an aim beyond the range to the right", {700, 400}, {500, 400}},
        {"an aim beyond the range above", {400, 0}, {400, 300}},
        {"an aim beyond the range down-right", {700, 700}, {471, 470}},
        {"an aim within the range", {480, 400}, {480, 400}},
        {"an aim on a unit: the nearest free cell beyond it", {420, 400}, {452, 400}},
    };
    // Each case moves the summoner 200 px further down. Aims and expected points are written as if
    // it stood at y 400 and are shifted by shift - 400.
    int32_t shift = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Apart, as a waiting unit keeps its place.
        shift += 200;
        Unit* mage = summoner("smMage", 400, shift);
        // The kNoneValue aim passes through unshifted, so the summon still uses the facing.
        const Point aim = c.aim.x == kNoneValue ? c.aim : Point{c.aim.x, c.aim.y - 400 + shift};
        Unit* unit = summonUnits(&skill, mage, 400, shift, aim);
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(unit->footX, c.foot.x);
        EXPECT_EQ(unit->footY, c.foot.y - 400 + shift);
        // The flash flies to the same point where the unit stands.
        SummonFlash* flash = liveFlashOf(unit);
        ASSERT_NE(flash, nullptr);
        EXPECT_EQ(flash->destX, c.foot.x);
        EXPECT_EQ(flash->destY, c.foot.y - 400 + shift);
    }
}

TEST_F(SummonTest, TheUnitWaitsHiddenAndIsShownAtTheSkillsTimeAfterTheFlashArrives) {
    Unit* mage = summoner();
    // The side's count goes up as soon as the summon is made, while the unit is still hidden.
    const int32_t living = side.livingUnits;
    Unit* unit = summonUnits(&skill, mage, 400, 400);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(side.livingUnits, living + 1);
    // The unit counts as dead while it waits, which keeps it hidden until the flash shows it.
    EXPECT_TRUE(unit->dead);
    EXPECT_EQ(unit->side, mage->side);
    SummonFlash* flash = liveFlashOf(unit);
    ASSERT_NE(flash, nullptr);
    // In flight the flash is 20 wide at full alpha, whatever the skill's size.
    EXPECT_EQ(flash->width(), 20);
    EXPECT_EQ(flash->alpha(), 255);

    ASSERT_GT(arrivalFrame(*flash, 100), 0);
    // On arrival it takes the skill's w of 32 and a of 180.
    EXPECT_EQ(flash->width(), 32);
    EXPECT_EQ(flash->alpha(), 180);
    // It is centred on the point: 16 is half of the 32 width, and its bottom rests on the foot.
    EXPECT_EQ(flash->left + 16, flash->destX);
    EXPECT_EQ(flash->bottom, flash->destY);
    // The unit stays hidden for 9 acts after arrival and is shown on the 10th, which matches
    // skill.time.
    for (int32_t k = 1; k < 10; ++k) {
        flash->act();
        ASSERT_TRUE(unit->dead) << k;
    }
    flash->act();
    EXPECT_FALSE(unit->dead);
    // The flash stays in use up to the 25th act after arrival and is freed on the 26th. The shown
    // unit stays alive.
    for (int32_t k = 11; k < 26; ++k) {
        flash->act();
        ASSERT_TRUE(flash->inUse) << k;
    }
    flash->act();
    EXPECT_FALSE(flash->inUse);
    EXPECT_FALSE(unit->dead);
}

// The case names give a script speed of 50 as 0.5 and a speed of 0 as the default 10. Whether the
// speed is small, negative or zero, the flash must still land exactly on the foot within 2000
// acts.
TEST_F(SummonTest, AFlashArrivesWhateverItsSpeed) {
    const struct {
        const char* name;
        double speed;
        Point aim;
    } cases[] = {
        {"script speed 50 to the right", 0.5, {700, 400}},
        {"script speed 50 on a slant", 0.5, {460, 331}},
        {"a negative speed", -3.0, {330, 470}},
        {"the default 10 upward", 0.0, {400, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        skill.speed = c.speed;
        Unit* mage = summoner();
        Unit* unit = summonUnits(&skill, mage, 400, 400, c.aim);
        ASSERT_NE(unit, nullptr);
        SummonFlash* flash = liveFlashOf(unit);
        ASSERT_NE(flash, nullptr);
        ASSERT_GT(arrivalFrame(*flash, 2000), 0);
        EXPECT_EQ(flash->left + 16, unit->footX);
        EXPECT_EQ(flash->bottom, unit->footY);
        // Each case's summoner dies before the next case places a new one at the same point.
        mage->die();
    }
}

TEST_F(SummonTest, AFlashWithoutAPictureTravelsAsAPointAndTakesTheSkillsSizeOnArrival) {
    // An empty ImageUV gives a flash of 0 x 0 in flight, unlike the 20-wide flash drawn from a
    // picture.
    skill.images[0] = ImageUV{};
    Unit* mage = summoner();
    Unit* unit = summonUnits(&skill, mage, 400, 400);
    ASSERT_NE(unit, nullptr);
    SummonFlash* flash = liveFlashOf(unit);
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(flash->width(), 0);
    EXPECT_EQ(flash->height(), 0);
    ASSERT_GT(arrivalFrame(*flash, 100), 0);
    EXPECT_EQ(flash->width(), 32);
    EXPECT_EQ(flash->bottom, unit->footY);
}

TEST_F(SummonTest, WithoutAFreeCellNoUnitRemainsUnlessTheSkillFallsBackOnTheCentre) {
    // The centre key is set only on the second pass, so the first pass runs without the fallback.
    for (const bool centre : {false, true}) {
        SCOPED_TRACE(centre);
        if (centre)
            skill.yorozu["center"] = 1;
        // The point lies beyond the field's right edge.
        Unit* mage = summoner("smMage", 1250, 400);
        const int32_t living = side.livingUnits;
        Unit* unit = summonUnits(&skill, mage, 1250, 400);
        // With no fallback, nothing is left behind: no unit, no living count, no child and no
        // flash in use.
        if (!centre) {
            EXPECT_EQ(unit, nullptr);
            EXPECT_EQ(side.livingUnits, living);
            EXPECT_TRUE(mage->children.empty());
            EXPECT_EQ(pooledInUse<SummonFlash>(), 0);
            continue;
        }
        ASSERT_NE(unit, nullptr);
        // The fallback puts the unit at the stage's display centre.
        EXPECT_EQ(unit->footX, stage.displayCentre.x);
        EXPECT_EQ(unit->footY, stage.displayCentre.y);
        EXPECT_EQ(side.livingUnits, living + 1);
    }
}

TEST_F(SummonTest, NothingIsSummonedWithoutANameOrPastTheSidesBound) {
    Unit* mage = summoner();
    skill.add.clear();
    // An empty add with no add2 summons nothing. With add empty, the name comes from add2.
    EXPECT_EQ(summonUnits(&skill, mage, 400, 400), nullptr);
    skill.add2 = {"smBeast"};
    EXPECT_NE(summonUnits(&skill, mage, 400, 400), nullptr);

    const int32_t living = side.livingUnits;
    // The side's bound is 5000 living units: at 5000 the summon is refused, and at 4999 it goes
    // through. The real count is put back afterwards.
    side.livingUnits = 5000;
    EXPECT_EQ(summonUnits(&skill, mage, 400, 400), nullptr);
    side.livingUnits = 4999;
    EXPECT_NE(summonUnits(&skill, mage, 400, 400), nullptr);
    side.livingUnits = living;
}

TEST_F(SummonTest, TheUnitJoinsTheSummonersSideAndTroopWithoutBecomingAMember) {
    Troop* troop = new Troop(nullptr, &side);
    // The summoner is built as an actor leading a troop, so that it comes out player controlled.
    UnitData* leaderRecord = world->data->createPerson("smMage", false, false);
    leaderRecord->isActor = true;
    Unit* mage = new Unit(&window, world->data.get(), &world->event, &stage, leaderRecord, &side, troop);
    troop->addUnit(mage);
    mage->placeOnField(400, 400, 6, 0);
    ASSERT_TRUE(mage->playerControlled);

    Unit* beast = summonUnits(&skill, mage, 400, 400);
    ASSERT_NE(beast, nullptr);
    EXPECT_EQ(beast->troop, troop);
    EXPECT_EQ(beast->side, &side);
    // The beast points to the summoner's troop but is not added to its members list.
    EXPECT_EQ(troop->members.size(), 1u);
    // The beast takes on player control and orderMode 2 from the summoner.
    EXPECT_TRUE(beast->playerControlled);
    EXPECT_EQ(beast->orderMode, 2);
    EXPECT_EQ(beast->satelliteOwner, nullptr);

    skill.add = "smSprite";
    Unit* sprite = summonUnits(&skill, mage, 400, 400);
    ASSERT_NE(sprite, nullptr);
    // Only a unit with satellite = on, here smSprite, gets the summoner as its satelliteOwner.
    EXPECT_EQ(sprite->satelliteOwner, mage);
    EXPECT_EQ(mage->children.size(), 2u);
}

namespace {

// The atlas colours the screenshot is searched for, each written as ARGB with full alpha.
constexpr uint32_t kHsGreen = 0xFF00FF00;
constexpr uint32_t kHsMagenta = 0xFFFF00FF;
constexpr uint32_t kHsGrey = 0xFF808080;

// The test's own atlases: grey where the units' missing pictures sample, a green heal and a
// magenta summon flash, 8 x 8 each.
void writeHealSceneAtlas(battletest::BattleHarness& harness) {
    // Both draw in the glow pass, from the second atlas; the first holds the same pictures.
    harness.writeTileAtlas({kHsGrey, kHsGreen, kHsMagenta}, {{"hs_heal", 1}, {"hs_flash", 2}});
}

// The box of the pixels of a colour within reach of a screen point.
struct HealSceneBox {
    // The box starts inverted, so when no pixel matches, left > right and width and height report
    // 0.
    int32_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
    int32_t width() const { return left > right ? 0 : right - left + 1; }
    int32_t height() const { return left > right ? 0 : bottom - top + 1; }
};

// Looks at the square of side 2 * reach + 1 centred on the point, clipped to the bitmap.
HealSceneBox healSceneBox(const plat::Bitmap& shot, const Point& near, uint32_t colour, int32_t reach) {
    HealSceneBox box;
    for (int32_t y = std::max(0, near.y - reach); y <= std::min(shot.height() - 1, near.y + reach); ++y)
        for (int32_t x = std::max(0, near.x - reach); x <= std::min(shot.width() - 1, near.x + reach); ++x)
            if (shot.pixel(x, y) == colour) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

// Gives the integer midpoint of the chara's bounds in field coordinates.
Point healSceneCentre(const Chara& c) {
    return {c.left + (c.right - c.left) / 2, c.top + (c.bottom - c.top) / 2};
}

} // namespace

TEST(HealAndSummonScene, AHealArcAndASummonFlashAreDrawnInFlight) {
    battletest::BattleHarness harness;
    writeHealSceneAtlas(harness);
    harness.write("stage/field.map", battletest::grassMapBytes(20));
    ASSERT_TRUE(harness.startUp(
        "context {\n}\nfield grass {\n image = grass\n}\nclass hsClass {\n image = hs_none\n}\n"
        "unit hsMage {\n class = hsClass\n}\nunit hsBeast {\n class = hsClass\n}\n",
        5));
    harness.setMapBattle("field");
    harness.startBattleStage();
    // The opening caption holds every actor while it shows.
    for (int i = 0; i < 2000 && harness.manager().task.isModal(); ++i)
        harness.runFrames(1);
    ASSERT_FALSE(harness.manager().task.isModal());
    GameManager& m = harness.manager();
    GameWindow& window = m.gameWindow;
    const Rect view = window.rect();
    Person& side = *harness.commanders().at(1);
    // Places each unit relative to the view's top-left corner, on the second commander's side,
    // with no troop.
    const auto unitAt = [&](const char* name, int32_t x, int32_t y) {
        Unit* u = new Unit(&window, &m.gameData, &m.gameEvent, &harness.stage(),
                           m.gameData.createPerson(name, false, false), &side, nullptr);
        u->placeOnField(view.left + x, view.top + y, 6, 0);
        return u;
    };
    Unit* caster = unitAt("hsMage", 100, 380);
    Unit* target = unitAt("hsMage", 500, 380);
    Unit* mage = unitAt("hsMage", 200, 200);

    SkillData heal;
    heal.func = SkillData::kHeal;
    heal.w = heal.h = 16;
    heal.speed = 10.0;
    heal.color = 0xFFFFFF;
    heal.images[0] = imageUVs["hs_heal"];
    SkillData summon;
    summon.func = SkillData::kSummon;
    summon.add = "hsBeast";
    summon.range = 200;
    summon.speed = 4.0;
    summon.w = summon.h = 32;
    summon.time = 10;
    summon.color = 0xFFFFFF;
    summon.images[0] = imageUVs["hs_flash"];

    spawnHeal(&heal, caster, target);
    // The aim is 300 px to the right, beyond the range of 200, so the summon point is cut back.
    Unit* beast = summonUnits(&summon, mage, mage->footX, mage->footY, {mage->footX + 300, mage->footY});
    ASSERT_NE(beast, nullptr);
    Heal* arc = nullptr;
    // Keeps the last heal in use from the pool. After the setup above, it is expected to be the
    // one just spawned.
    for (F_Chara* f : ObjectPool::objectsOf(typeid(Heal).name()))
        if (f->inUse)
            arc = static_cast<Heal*>(f);
    SummonFlash* flash = nullptr;
    for (F_Chara* f : ObjectPool::objectsOf(typeid(SummonFlash).name()))
        if (f->inUse)
            flash = static_cast<SummonFlash*>(f);
    ASSERT_NE(arc, nullptr);
    ASSERT_NE(flash, nullptr);
    const Point flashStart = healSceneCentre(*flash);
    // Half-way along the arc; the flash some 30 px on its way.
    for (int frame = 0; frame < 9; ++frame) {
        arc->act();
        flash->act();
    }
    // After 9 acts the heal's phase is 90, half-way along the arc, and the flash's phase of -1
    // shows it is still in flight.
    ASSERT_EQ(arc->phase, 90);
    ASSERT_EQ(flash->phase, -1);
    EXPECT_GT(healSceneCentre(*flash).x, flashStart.x + 20);
    EXPECT_LT(healSceneCentre(*arc).y, target->top - 40) << "the arc rises above the line between the two";
    EXPECT_TRUE(beast->dead) << "the unit waits for the flash";

    const plat::Bitmap shot = harness.screenshot();
    // The screenshot is in window coordinates, so field points are shifted by the window's
    // top-left corner.
    const auto onScreen = [&](const Point& p) {
        return Point{p.x - window.rect().left, p.y - window.rect().top};
    };
    const HealSceneBox healBox = healSceneBox(shot, onScreen(healSceneCentre(*arc)), kHsGreen, 16);
    // At the top of its hop the heal is nearer the camera, so drawn a little larger.
    EXPECT_GT(healBox.width(), 16);
    EXPECT_LT(healBox.width(), 24);
    EXPECT_NEAR(healBox.height(), healBox.width(), 1);
    const HealSceneBox flashBox = healSceneBox(shot, onScreen(healSceneCentre(*flash)), kHsMagenta, 16);
    // In flight the flash is drawn about 20 px square, not at the skill's 32.
    EXPECT_NEAR(flashBox.width(), 20, 1);
    EXPECT_NEAR(flashBox.height(), 20, 1);
}
