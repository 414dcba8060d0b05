/*
 * Tests the small pictures that follow a unit in battle: its circle, life bar, head label, flash,
 * ailment icon, retreat speech, body, destination mark and minimap dot. The fixture puts a
 * GameWindow on a GameTask, places one unit at 100,200 with size 32 by 48, so its centre is
 * 116,224, and registers atlas entries whose left texture coordinate is a distinct number per
 * picture, so pictureTag tells which picture an attachment draws. attachFiled checks that a chara
 * sits exactly once in the model cell under its centre, and attachActing checks that an actionable
 * is exactly once on the task's pending or active list. TearDown empties the window before
 * resetting the task, then removes the atlas entries and the link pool so no test sees another's
 * state.
 */
#include "battle/UnitAttachments.h"

#include "battle/Enemy.h"
#include "battle/MiniMapWnd.h"
#include "battle/NewGameModel.h"
#include "battle/Troop.h"
#include "battle/Unit.h"
#include "engine/GameMouse.h"
#include "engine/GameTask.h"
#include "engine/GameView.h"
#include "engine/GameWindow.h"
#include "base/Globals.h"
#include "engine/ImageAtlas.h"
#include "base/Utility.h"
#include "flow/GameEvent.h"
#include "flow/Player.h"
#include "gamedata/ContextSettings.h"
#include "gamedata/UnitData.h"
#include "platform/Sys.h"
#include "scriptlang/NoneValue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Atlas entries of the test: each picture is told apart by its left texture coordinate.
struct AttachPicture {
    // w and h are registered as the picture's rectangle, and attachments that draw the picture
    // take that size, such as the 24 by 4 life bar.
    const char* name;
    int32_t w, h;
};

class UnitAttachmentsTest : public ::testing::Test {
  protected:
    // The link pool and the LifeBar picture cache are cleared before anything is built, so
    // pictures and links from an earlier test cannot be reused.
    void SetUp() override {
        ChildOwner::deleteLinkPool();
        LifeBar::forgetPictures();
        window.setUp(&task, std::make_unique<NewGameModel>(101),
                     std::make_unique<GameView>(screenWidth, screenHeight),
                     std::make_unique<NewGameMouse>(screenWidth, screenHeight, nullptr));
        window.resetForStage(0);
        // Tags start at 1 and go up by one per picture, so no two pictures share a left
        // coordinate.
        float tag = 1;
        for (const AttachPicture& p : pictures) {
            imageRects[p.name] = Rect{0, 0, p.w, p.h};
            imageUVs[p.name] = ImageUV{tag, 0, tag + 1, 1, 1, 1};
            tag += 1;
        }
        // The numbers later tests work from: the unit spans 100 to 132 across and 200 to 248 down,
        // so its centre is 116,224.
        unit.place(&window, 100, 200, 32, 48);
        unit.side = &attacker;
        attacker.sideIndex = 0;
        defender.sideIndex = 1;
    }
    void TearDown() override {
        // The members go before the task: none may stay on its lists.
        window.clear();
        task.resetForStage();
        for (const AttachPicture& p : pictures) {
            imageRects.erase(p.name);
            imageUVs.erase(p.name);
        }
        LifeBar::forgetPictures();
        ChildOwner::deleteLinkPool();
    }
    float pictureTag(const std::string& name) const { return imageUVs.at(name).left; }
    // The centre uses half the size shifted right by one, so a label from 106 to 126 is looked up
    // at 116; a count of exactly 1 fails both for a missing chara and for one filed twice.
    bool attachFiled(const Chara& s) {
        GameModel::Cell* cell = window.model()->cellAt(s.left + ((s.right - s.left) >> 1),
                                                       s.top + ((s.bottom - s.top) >> 1), false);
        return cell && std::count(cell->begin(), cell->end(), &s) == 1;
    }
    // The two lists are summed, so a member on neither list, or on both, fails the check.
    bool attachActing(const Actionable& a) const {
        return std::count(task.pendingList().begin(), task.pendingList().end(), &a) +
                   std::count(task.activeList().begin(), task.activeList().end(), &a) ==
               1;
    }

    const std::vector<AttachPicture> pictures{
        {"t_circle", 64, 32},   {"t_stone", 20, 20},    {"t_poison", 16, 12},   {"t_fear", 18, 18},
        {"hl_cap", 20, 10},     {"t_life0", 24, 4},     {"t_life15", 24, 4},    {"t_lifeE20", 24, 4},
        {"t_lifeN3", 24, 4},    {"o_dest1N", 20, 20},   {"o_dest2N", 20, 20},   {"t_retmsg0", 40, 16},
        {"t_retmsg1", 40, 16},  {"t_retmsg2", 40, 16},  {"t_retmsg3", 40, 16},  {"t_retmsg4", 40, 16},
        {"t_retmsg5", 40, 16},  {"t_retmsg6", 40, 16},  {"t_retmsg7", 40, 16},  {"t_retmsg8", 40, 16},
        {"t_retmsg9", 40, 16},  {"t_retmsgf0", 40, 16}, {"t_retmsgf1", 40, 16}, {"t_retmsgf2", 40, 16},
        {"t_retmsgf3", 40, 16}, {"t_retmsgf4", 40, 16}, {"t_retmsgf5", 40, 16}, {"t_retmsgf6", 40, 16},
        {"t_retmsgf7", 40, 16}, {"t_retmsgf8", 40, 16}, {"t_retmsgf9", 40, 16}};
    GameTask task;
    GameWindow window;
    Enemy attacker{2}, defender{4};
    // Commands the unit in the tests of the player's orders.
    Player commander;
    Unit unit;
    CircleMark circle;
    LifeBar bar;
    HeadLabel label;
    UnitFlash flash;
    SickFlash icon;
    RetreatVoice voice;
    Corpse body;
    DestinationMark mark;
    Dot dot;
};

// The expected sizes fit a width of 2.4 times the radius rounded (7 gives 16.8, so 17) and a
// height of half the width rounded down. The colour follows the side: a player unit on the
// defending side is index 6 with alpha 64, a computer defender index 3 and a computer attacker
// index 4, both at 96. The circle's depth key is one below the unit's, so it is drawn beneath it.
TEST_F(UnitAttachmentsTest, TheCircleTakesItsSizeFromTheRadiusAndItsColourFromTheSide) {
    const struct {
        int32_t radius;
        bool player;
        bool defending;
        int32_t w, h, index;
        uint32_t rgb;
        int32_t alpha;
    } cases[] = {
        {10, true, true, 24, 12, 6, 0x80FF80, 64},
        {7, false, true, 17, 8, 3, 0x0000FF, 96},
        {60, false, false, 144, 72, 4, 0xFF0000, 96},
    };
    for (const auto& c : cases) {
        unit.radius = c.radius;
        unit.playerControlled = c.player ? 1 : 0;
        unit.side = c.defending ? &defender : &attacker;
        circle.init(&window, &unit);
        EXPECT_EQ(circle.width(), c.w) << c.radius;
        EXPECT_EQ(circle.height(), c.h) << c.radius;
        EXPECT_EQ(circle.colourIndex, c.index) << c.radius;
        EXPECT_EQ(circle.colour(), c.rgb) << c.radius;
        EXPECT_EQ(circle.alpha(), c.alpha) << c.radius;
        EXPECT_EQ(circle.getImage().uv->left, pictureTag("t_circle"));
        EXPECT_EQ(circle.depthKey(), unit.depthKey() - 1);
    }
}

// blink adds delta to the counter and never lets it go below 0: 2 - 5 gives 0. An odd count shows
// the highlight colour and an even count the base colour, for example magenta over green for index
// 0. For indexes 3 and 6 the highlight equals their base colours from the previous test. Alpha
// does not change.
TEST_F(UnitAttachmentsTest, ABlinkingCircleShowsItsHighlightOnOddCounts) {
    const struct {
        int32_t index;
        int32_t startCount;
        int32_t delta;
        int32_t count;
        uint32_t rgb;
    } cases[] = {
        {0, 0, 1, 1, 0xFF00FF},  {0, 1, 1, 2, 0x00FF00},  {1, 0, 3, 3, 0xFF00FF}, {2, 4, 2, 6, 0x00FFFF},
        {5, 0, 1, 1, 0xFFA0FF},  {5, 1, 1, 2, 0xFF00FF},  {3, 0, 1, 1, 0x0000FF}, {6, 0, 1, 1, 0x80FF80},
        {0, 0, -1, 0, 0x00FF00}, {0, 2, -5, 0, 0x00FF00},
    };
    for (const auto& c : cases) {
        circle.init(&window, &unit);
        circle.setColour(c.index);
        circle.blinkCounter = c.startCount;
        const int32_t alphaBefore = circle.alpha();
        circle.blink(c.delta);
        EXPECT_EQ(circle.blinkCounter, c.count) << c.index << " " << c.startCount;
        EXPECT_EQ(circle.colour(), c.rgb) << c.index << " " << c.startCount;
        EXPECT_EQ(circle.alpha(), alphaBefore);
    }
}

// Non-static attackers draw t_life plus the step, non-static defenders t_lifeE plus the step, and
// static units t_lifeN plus the step whatever their side. Each init refills the bar to kFullStep.
TEST_F(UnitAttachmentsTest, TheLifeBarDrawsThePictureOfItsSetAndStep) {
    const struct {
        bool isStatic;
        bool defending;
        int32_t step;
        const char* picture;
    } cases[] = {
        {false, false, 0, "t_life0"},
        {false, false, 15, "t_life15"},
        {false, true, 20, "t_lifeE20"},
        {true, true, 3, "t_lifeN3"},
    };
    for (const auto& c : cases) {
        unit.isStatic = c.isStatic ? 1 : 0;
        unit.side = c.defending ? &defender : &attacker;
        bar.init(&window, &unit);
        EXPECT_EQ(bar.width(), 24);
        EXPECT_EQ(bar.height(), 4);
        EXPECT_EQ(bar.fillStep, LifeBar::kFullStep);
        bar.fillStep = c.step;
        EXPECT_EQ(bar.getImage().uv->left, pictureTag(c.picture)) << c.picture;
    }
}

// The label is centred over the unit and sits on its top edge: (32 - 20) / 2 gives left 106, and
// top 200 - 10 = 190. Placing the foot at 400,300 moves the unit to 384,252, and the label follows
// to 390,242.
TEST_F(UnitAttachmentsTest, TheHeadLabelRidesCentredJustAboveTheUnit) {
    label.show("hl_cap", &unit);
    EXPECT_EQ(label.left, 106);
    EXPECT_EQ(label.top, 190);
    EXPECT_EQ(label.width(), 20);
    EXPECT_EQ(label.getImage().uv->left, pictureTag("hl_cap"));
    EXPECT_TRUE(attachFiled(label));
    window.placeCharaFoot(&unit, 400, 300);
    EXPECT_EQ(label.left, 390);
    EXPECT_EQ(label.top, 242);
    // Shown again, it keeps one link.
    label.show("hl_cap", &unit);
    EXPECT_EQ(unit.links.size(), 1u);
    // The unit is taken off the model together with its label before the fixture is torn down.
    window.removeChara(&unit, false);
}

// A flash shows each picture for six frames, so its length is 6 times the count (3 gives 18, 25
// gives 120); a count of 0 shows nothing and attaches nothing. Size is 16 plus 16 per level and
// alpha 64 plus 32 per level, both kept between 0 and their top: level 6 would give alpha 256,
// kept at 255, and level -3 gives 0 for both. After length - 1 acts it is still shown; the next
// act ends it, detaches it and unfiles it.
TEST_F(UnitAttachmentsTest, AFlashLastsSixFramesAPictureAndKeepsItsSizeAndAlphaInRange) {
    const ImageUV frames[25] = {};
    const struct {
        int32_t level;
        int32_t count;
        bool shown;
        int32_t size, alpha, length;
    } cases[] = {
        {0, 3, true, 16, 64, 18}, {1, 1, true, 32, 96, 6},    {6, 2, true, 112, 255, 12},
        {-3, 2, true, 0, 0, 12},  {0, 25, true, 16, 64, 120}, {2, 0, false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        flash.init(&unit);
        flash.show(c.level, frames, c.count);
        EXPECT_EQ(flash.shown != 0, c.shown) << c.level << " " << c.count;
        EXPECT_EQ(unit.isAttached(&flash), c.shown);
        if (!c.shown)
            continue;
        EXPECT_EQ(flash.width(), c.size) << c.level;
        EXPECT_EQ(flash.alpha(), c.alpha) << c.level;
        EXPECT_EQ(flash.length, c.length) << c.count;
        // Centred on the unit.
        EXPECT_EQ(flash.left, 100 + (32 - c.size) / 2);
        EXPECT_EQ(flash.top, 200 + (48 - c.size) / 2);
        for (int32_t frame = 1; frame < c.length; ++frame)
            flash.act();
        EXPECT_TRUE(flash.shown);
        flash.act();
        EXPECT_FALSE(flash.shown);
        EXPECT_FALSE(unit.isAttached(&flash));
        EXPECT_FALSE(attachFiled(flash));
    }
}

// After 13 acts at six frames per picture, the third picture (left 12) is drawn. Showing again
// restarts at the first picture and counter 0, with still one link on the unit and one in the
// pool, and the flash stays filed.
TEST_F(UnitAttachmentsTest, ShowingAFlashThatIsStillShownRestartsIt) {
    ImageUV frames[3];
    for (int k = 0; k < 3; ++k)
        frames[k] = ImageUV{float(10 + k), 0, float(11 + k), 1, 1, 1};
    flash.init(&unit);
    flash.show(0, frames, 3);
    for (int k = 0; k < 13; ++k)
        flash.act();
    EXPECT_EQ(flash.getImage().uv->left, 12.0f);
    flash.show(1, frames, 3);
    EXPECT_EQ(flash.counter, 0);
    EXPECT_EQ(unit.links.size(), 1u);
    EXPECT_EQ(ChildOwner::linksInUse(), 1u);
    EXPECT_EQ(flash.getImage().uv->left, 10.0f);
    EXPECT_TRUE(attachFiled(flash));
}

// Ailments are kept as a set: stone added twice is gone after one removal. Stone is drawn in
// preference to poison, centred on the unit's centre (20 wide gives 106,214). Losing one ailment
// keeps the rise cycle running and only swaps the picture; removing one that is absent changes
// nothing. The last removal hides the icon, sets its counter to kNoneValue and takes it off both
// the model and the task.
TEST_F(UnitAttachmentsTest, StoneShowsOverPoisonAndTheIconLeavesWhenTheLastAilmentEnds) {
    icon.init(&unit);
    EXPECT_FALSE(icon.isShown());
    icon.addAilment(SickFlash::kPoison);
    icon.addAilment(SickFlash::kStone);
    icon.addAilment(SickFlash::kStone);
    EXPECT_EQ(icon.getImage().uv->left, pictureTag("t_stone"));
    EXPECT_EQ(icon.width(), 20);
    EXPECT_EQ(icon.left, 116 - 10);
    EXPECT_EQ(icon.top, 224 - 10);
    EXPECT_TRUE(attachFiled(icon));
    EXPECT_TRUE(attachActing(icon));

    icon.act();
    icon.removeAilment(SickFlash::kStone);
    EXPECT_TRUE(icon.isShown());
    EXPECT_EQ(icon.counter, 1) << "the cycle goes on";
    EXPECT_EQ(icon.getImage().uv->left, pictureTag("t_poison"));
    EXPECT_EQ(icon.width(), 16);
    EXPECT_TRUE(attachFiled(icon));

    icon.removeAilment(SickFlash::kFear); // not present
    EXPECT_TRUE(icon.isShown());
    icon.removeAilment(SickFlash::kPoison);
    EXPECT_FALSE(icon.isShown());
    EXPECT_EQ(icon.counter, kNoneValue);
    EXPECT_FALSE(attachFiled(icon));
    EXPECT_FALSE(attachActing(icon));
}

// Each act lifts the icon 2 pixels and lowers its alpha by 4, so 40 acts give top - 80 and alpha
// 95. The 41st act restarts the cycle at counter 0 with the first top and full alpha.
TEST_F(UnitAttachmentsTest, TheIconRisesAndFadesInA41FrameCycle) {
    icon.init(&unit);
    icon.addAilment(SickFlash::kFear);
    const int32_t top = icon.top;
    for (int k = 0; k < 40; ++k)
        icon.act();
    EXPECT_EQ(icon.top, top - 80);
    EXPECT_EQ(icon.alpha(), 255 - 160);
    EXPECT_TRUE(attachFiled(icon));
    icon.act();
    EXPECT_EQ(icon.counter, 0);
    EXPECT_EQ(icon.top, top);
    EXPECT_EQ(icon.alpha(), 255);
    EXPECT_TRUE(attachFiled(icon));
}

// start picks a random wait from 1 to 64 frames, stored as a negative counter, during which the
// speech acts but is not filed. The act that takes the counter from 0 to 1 shows a 40-pixel
// message centred at 116, with top 200 + 32 / 5 - 8 = 198. Over 64 more acts it rises 2 pixels a
// frame, to 198 - 128, fades to 0 and sets the counter back to 0 for the next message. hide leaves
// the counter at 0.
TEST_F(UnitAttachmentsTest, TheRetreatSpeechWaitsThenShowsAMessageAboveTheUnit) {
    for (uint32_t seed : {1u, 77u, 4242u}) {
        plat::srand15(seed);
        voice.init(&unit);
        voice.start();
        EXPECT_GE(voice.counter, -64);
        EXPECT_LE(voice.counter, -1);
        EXPECT_TRUE(attachActing(voice));
        EXPECT_FALSE(attachFiled(voice));
        const int32_t wait = -voice.counter;
        for (int k = 0; k < wait; ++k)
            voice.act();
        EXPECT_FALSE(attachFiled(voice));
        voice.act();
        EXPECT_EQ(voice.counter, 1);
        EXPECT_EQ(voice.width(), 40);
        // Centred at the unit's middle, a fifth of its width below its top.
        EXPECT_EQ(voice.left, 116 - 20);
        EXPECT_EQ(voice.top, 206 - 8);
        EXPECT_TRUE(attachFiled(voice));
        for (int k = 0; k < 64; ++k)
            voice.act();
        EXPECT_EQ(voice.counter, 0) << "a new message comes next";
        EXPECT_EQ(voice.top, 198 - 128);
        EXPECT_EQ(voice.alpha(), 0);
        voice.hide();
        EXPECT_FALSE(attachFiled(voice));
        EXPECT_FALSE(attachActing(voice));
        EXPECT_EQ(voice.counter, 0);
    }
}

// A body is counted in the event's corpseCount while falling only for a general or for the
// player's own person. Its depth key lies half its height below its bottom, and its tilt is random
// between -75 and 74 degrees. progress grows by 4 for 21 frames, to 84, then by 6 to reach 180 on
// the 37th. On the 38th act it rests: the count drops to 0, it leaves the task but stays filed,
// moves down 29, and keeps a white colour with a random alpha from 160 to 239.
TEST_F(UnitAttachmentsTest, ABodyFallsFor37FramesAndRestsOnThe38th) {
    GameEvent event;
    UnitData person;
    unit.gameEvent = &event;
    unit.record = &person;
    const struct {
        uint32_t seed;
        bool general;
        bool ownPerson;
        int32_t counted;
    } cases[] = {{3, true, false, 1}, {99, false, true, 1}, {12345, false, false, 0}};
    for (const auto& c : cases) {
        plat::srand15(c.seed);
        unit.isGeneral = c.general ? 1 : 0;
        person.isPlayerPerson = c.ownPerson;
        body.show(&unit, ImageUV{0.25f, 0.5f, 0.75f, 1.0f, 0.5f, 0.5f});
        EXPECT_EQ(body.width(), 38);
        EXPECT_EQ(body.height(), 58);
        EXPECT_EQ(body.depthKey(), body.bottom + 29);
        EXPECT_GE(body.tilt, -75 * kDegree);
        EXPECT_LE(body.tilt, 74 * kDegree);
        EXPECT_EQ(event.corpseCount, c.counted);
        EXPECT_TRUE(attachActing(body));
        EXPECT_EQ(body.drawPass(), 0);
        // Mirrored bodies swap the picture's left and right.
        QuadVertex quad[6];
        ASSERT_EQ(body.buildQuad(std::span<QuadVertex, 6>(quad)), 6);
        EXPECT_EQ(quad[0].u, body.mirror ? 0.75f : 0.25f);
        const int32_t top = body.top;

        std::vector<int32_t> progress;
        for (int frame = 0; frame < 37; ++frame) {
            body.act();
            progress.push_back(body.progress);
        }
        EXPECT_EQ(progress.front(), 4);
        EXPECT_EQ(progress[20], 84);
        EXPECT_EQ(progress[21], 90);
        EXPECT_EQ(progress.back(), 180);
        EXPECT_EQ(body.drawPass(), 0);
        EXPECT_EQ(event.corpseCount, c.counted);

        body.act();
        EXPECT_EQ(body.drawPass(), -1);
        EXPECT_EQ(event.corpseCount, 0);
        EXPECT_FALSE(attachActing(body));
        EXPECT_TRUE(attachFiled(body));
        EXPECT_EQ(body.top, top + 29);
        ASSERT_EQ(body.buildQuad(std::span<QuadVertex, 6>(quad)), 6);
        const uint32_t alpha = quad[0].colour >> 24;
        EXPECT_GE(alpha, 160u);
        EXPECT_LE(alpha, 239u);
        EXPECT_EQ(quad[0].colour & 0xFFFFFFu, 0xFFFFFFu);
        // A resting body stays on the model, so it is removed by hand before the next case shows
        // it again.
        window.removeChara(&body, false);
    }
}

// The mark is centred on the point (20 square at 300,400 gives 290,390) and sorts by the point's
// y. For a unit whose side is not a commanding player it has no picture and builds no quad. For a
// selected unit of the commander it takes the selection troop's heading, draws style 1 for
// formation mode 2, and is white at the mark's alpha of 128.
TEST_F(UnitAttachmentsTest, TheDestinationMarkShowsOnlyForTheSelectionInTheStyleOfTheOrder) {
    mark.init(&window, &unit);
    EXPECT_EQ(mark.alpha(), 128);
    mark.showAt(300, 400);
    EXPECT_EQ(mark.left, 290);
    EXPECT_EQ(mark.top, 390);
    EXPECT_EQ(mark.depthKey(), 400);
    EXPECT_TRUE(attachFiled(mark));
    QuadVertex quad[6];
    EXPECT_EQ(mark.getImage().uv, nullptr);
    EXPECT_EQ(mark.buildQuad(std::span<QuadVertex, 6>(quad)), 0);

    unit.side = &commander;
    unit.selected = 1;
    commander.unitSelectionTroop.heading = kHalfPi;
    commander.setFormationMode(2);
    mark.showAt(300, 400);
    EXPECT_EQ(mark.heading, kHalfPi);
    EXPECT_EQ(mark.pictureStyle, 1);
    EXPECT_EQ(mark.getImage().uv->left, pictureTag("o_dest2N"));
    ASSERT_EQ(mark.buildQuad(std::span<QuadVertex, 6>(quad)), 6);
    EXPECT_EQ(quad[0].colour, 0x80FFFFFFu);
    // A quarter turn counter-clockwise takes the top-left corner to the bottom-left.
    EXPECT_NEAR(quad[0].x, 289.5f, 1e-3f);
    EXPECT_NEAR(quad[0].y, 409.5f, 1e-3f);
    window.removeChara(&mark, false);
}

// Outside the selection the mark is drawn only while its troop is highlighted, and then takes the
// troop's own heading. Its style is 1 unless the order mode is 2 and the troop's first member, the
// leader, is not on the front line. Once the unit or its troop is selected, the selection troop's
// heading of 2.0 and style 1 apply at mode 2 as well.
TEST_F(UnitAttachmentsTest, AMarkOutsideTheSelectionTakesItsTroopsHeadingAndLeadersLine) {
    Troop troop(nullptr, nullptr);
    UnitData leaderRecord;
    Unit leader;
    leader.record = &leaderRecord;
    troop.members = {&leader, &unit};
    troop.heading = 1.0;
    unit.troop = &troop;
    unit.side = &commander;
    commander.unitSelectionTroop.heading = 2.0;
    const struct {
        bool selected, troopSelected, highlighted;
        int32_t orderMode;
        bool frontLine;
        bool drawn;
        int32_t style;
        double heading;
    } cases[] = {
        {false, false, true, 0, false, true, 1, 1.0}, {false, false, true, 2, false, true, 0, 1.0},
        {false, false, true, 2, true, true, 1, 1.0},  {false, false, false, 2, false, false, 0, 1.0},
        {false, true, false, 2, false, true, 1, 2.0}, {true, false, false, 2, false, true, 1, 2.0},
    };
    for (const auto& c : cases) {
        unit.selected = c.selected ? 1 : 0;
        commander.troopSelection.clear();
        if (c.troopSelected)
            commander.troopSelection.push_back(&troop);
        troop.highlighted = c.highlighted ? 1 : 0;
        commander.setFormationMode(c.orderMode);
        leaderRecord.frontLine = c.frontLine;
        mark.init(&window, &unit);
        mark.showAt(50, 60);
        EXPECT_EQ(mark.pictureStyle, c.style) << c.orderMode << c.frontLine;
        EXPECT_EQ(mark.heading, c.heading);
        if (!c.drawn) {
            EXPECT_EQ(mark.getImage().uv, nullptr);
            continue;
        }
        EXPECT_EQ(mark.getImage().uv->left, pictureTag(c.style ? "o_dest2N" : "o_dest1N"));
    }
    window.removeChara(&mark, false);
}

// The minimap is given twice the content width and four times the content height, so points scale
// by 0.5 and 0.25: 101,60 becomes 50.5,15, and the dot of width 2 is expected at 50,14. Placing
// the same dot again moves it without adding a second entry, and removeDot takes it off.
TEST_F(UnitAttachmentsTest, DotsGoOnTheMinimapAtTheScaledPointAndComeOffAgain) {
    MiniMapWnd minimap;
    const Point content = MiniMapWnd::contentSize(MiniMapWnd::kGridCells, MiniMapWnd::kGridCells, quotaView);
    minimap.build(&window, nullptr, 40, 40, Rect{0, 0, 2 * content.x, 4 * content.y});
    EXPECT_EQ(minimap.displayScaleX, 0.5);
    EXPECT_EQ(minimap.displayScaleY, 0.25);
    dot.init(&window, &unit);
    EXPECT_EQ(dot.ownerUnit(), &unit);
    EXPECT_EQ(dot.width(), 2);
    minimap.placeDot(&dot, 101, 60);
    EXPECT_EQ(dot.left, 50);
    EXPECT_EQ(dot.top, 14);
    minimap.placeDot(&dot, 10, 10);
    EXPECT_TRUE(minimap.hasDot(&dot));
    EXPECT_EQ(minimap.dotCount(), 1);
    minimap.removeDot(&dot);
    EXPECT_FALSE(minimap.hasDot(&dot));
    EXPECT_EQ(minimap.dotCount(), 0);
}

} // namespace
