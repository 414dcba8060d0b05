// The group and life-level windows: where they open, the slider's values and drag, the selection
// by health through the button, and the stored groups with persons that are absent, dead or on the
// other side when they are recalled.
#include "battle/GroupWnd.h"
#include "battle/LifeLevelWnd.h"

#include "battle/FlatField.h"
#include "battle/Troop.h"
#include "battle/Unit.h"
#include "flow/GameManager.h"
#include "engine/ImageManager.h"
#include "engine/ui/FrameWndFixture.h"
#include "engine/ui/SharedFonts.h"
#include "flow/GameEvent.h"
#include "flow/HelpWnd.h"
#include "gamedata/GameDataTestUtil.h"
#include "platform/Sys.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Only p1, p2, p3 and the class knight have entries; ids such as p4 or turncoat have none here.
constexpr const char* kGroupPersons = R"(
unit p1
{
	name = Aran
}
unit p2
{
	name = Bela
}
unit p3
{
	name = Cora
}
class knight
{
	name = Knight
}
)";

class GroupWndTest : public wndtest::WndFixture {
  protected:
    void SetUp() override {
        WndFixture::SetUp();
        // The earlier clock setting is saved so that teardown can put it back.
        wasFixed_ = plat::fixedClock();
        plat::setFixedClock(true);
        createSharedFonts();
        world_ = gdtest::load(kGroupPersons);
        // The player is bound to the loaded data, the event and the field's stage before the
        // windows are reset, because each reset takes the player.
        player.gameData = world_->data.get();
        player.gameEvent = &world_->event;
        player.setSide(nullptr, 0, nullptr);
        player.fieldStage = &field_.stage;
        player.resetBattleSelection();
        helpWnd.setup();
        helpWnd.reset(&game, &player);
        group.setup();
        group.reset(&game, &player);
        life.setup();
        life.reset(&game, &player);
    }
    void TearDown() override {
        // Puts back the minimap source that a test may have replaced.
        miniMapScreenRect = savedAnchor_;
        group.close(false);
        life.close(false);
        helpWnd.close(false);
        helpWnd.reset(nullptr, nullptr);
        // Units are released only after every window is closed and the help window is reset to
        // null.
        player.releaseUnits();
        deleteSharedFonts();
        plat::setFixedClock(wasFixed_);
        WndFixture::TearDown();
    }

    // A unit of the player (or of the other side) under a person id, in the battle's index.
    Unit* groupUnit(const std::string& id, int32_t hp = 100, Person* side = nullptr) {
        // Every unit has radius 8 and belongs to the player unless another side is given.
        Unit* u = field_.addUnit<Unit>(side ? *side : player, 8);
        u->playerControlled = side ? 0 : 1;
        u->hp = hp;
        u->maxHp = 100;
        u->record->id = id;
        // Group recall looks up persons in this battle index, so removing an id makes that person
        // absent.
        world_->event.battleUnits[id] = u;
        return u;
    }
    Troop* groupTroop(std::vector<Unit*> members, Person* commander = nullptr) {
        // The commander defaults to the player.
        auto* t = new Troop(nullptr, commander ? commander : &player);
        for (Unit* u : members)
            t->addUnit(u);
        return t;
    }
    // The screen point of a content point of a window.
    static Point groupScreen(const FrameWnd& w, int32_t cx, int32_t cy) {
        // Adds the window's position and its content view's offset to the content point.
        return Point{w.rect.left + w.contentViewRect.left + cx, w.rect.top + w.contentViewRect.top + cy};
    }
    Point buttonPoint(int32_t button) const {
        const Rect r = GroupWnd::buttonRect(button);
        return groupScreen(group, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    void clickGroup(int32_t button, bool left) {
        const Point p = buttonPoint(button);
        // A press on a button captures the mouse, and a release over it is handled.
        EXPECT_EQ(group.onPress(left, p.x, p.y), kMouseCapture);
        EXPECT_EQ(group.onRelease(p.x, p.y), kMouseHandled);
    }
    // The person ids of the selection: the leaders of the selected troops, or the single units.
    std::string groupSelection() {
        std::string ids;
        for (const Troop* t : player.selectedTroops())
            for (const Unit* u : t->members)
                if (t == &player.unitSelectionTroop || u == t->members.front())
                    ids += (ids.empty() ? "" : ",") + u->record->id;
        return ids;
    }
    // Setting the dungeon map puts the group window in unit mode: groups then hold units, and the
    // help names them without the troop suffix.
    void unitModeOn() { world_->event.dungeonMap = &floor_; }
    // The sound has been played since the clock last moved on: its repeat guard refuses it now.
    static bool groupPlayed(const char* sound) { return !gameManager.soundAllowed(sound, nullptr); }
    // A one-second sleep moves the clock past the sound's repeat guard, so the next play is
    // allowed.
    static void groupQuiet() { plat::sleepMs(1000); }

    GroupWnd group;
    LifeLevelWnd life;
    std::unique_ptr<gdtest::World> world_;
    battletest::FlatField field_{4096, 4096};
    DungeonFloorMap floor_;

  private:
    // Read during construction and put back in teardown.
    ScreenRectSource savedAnchor_ = miniMapScreenRect;
    bool wasFixed_ = false;
};

TEST_F(GroupWndTest, BothPanelsOpenAgainstTheMinimapAndKeepTheirPlaceWhenShownAgain) {
    // In this test the minimap spans 580 to 800 across and 470 to 600 down.
    miniMapScreenRect = [] { return Rect{580, 470, 800, 600}; };
    const int64_t gw = rectWidth(group.rect), gh = rectHeight(group.rect);
    const int64_t lw = rectWidth(life.rect), lh = rectHeight(life.rect);
    life.show();
    group.show();
    // The group panel opens with its right edge on the minimap's right and its bottom on the
    // minimap's top. The life panel opens to the minimap's left, with its bottom on the minimap's
    // bottom.
    EXPECT_EQ(wndtest::box(group.rect), (std::array<int32_t, 4>{static_cast<int32_t>(800 - gw),
                                                                static_cast<int32_t>(470 - gh), 800, 470}));
    EXPECT_EQ(wndtest::box(life.rect), (std::array<int32_t, 4>{static_cast<int32_t>(580 - lw),
                                                               static_cast<int32_t>(600 - lh), 580, 600}));
    EXPECT_EQ(group.layer, 20);
    EXPECT_EQ(listed(&group), 1);
    EXPECT_EQ(listed(&life), 1);
    // A panel that was moved and is shown again keeps its place and is still listed only once.
    group.rect = Rect{10, 10, static_cast<int32_t>(10 + gw), static_cast<int32_t>(10 + gh)};
    group.show();
    EXPECT_EQ(group.rect.left, 10);
    EXPECT_EQ(listed(&group), 1);
}

TEST_F(GroupWndTest, TheSliderValueFollowsTheHandleAndItsLabelRoundsHalfUp) {
    const struct {
        int32_t top;
        double value;
        int32_t label;
    } cases[] = {
        {34, 1.0, 100}, {35, 1.0 - 1.0 / 66, 98}, {67, 0.5, 50}, {84, 1.0 - 50.0 / 66, 24},
        {99, 1.0 / 66, 2}, {100, 0.0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.top);
        life.handleRect.top = c.top;
        EXPECT_NEAR(life.threshold(), c.value, 1e-12);
        EXPECT_EQ(LifeLevelWnd::percentLabel(life.threshold()), c.label);
    }
}

TEST_F(GroupWndTest, TheHandleIsDraggedWithinTheTrackAlsoOffThePanel) {
    life.show();
    // Grabbed 8 pixels below its top.
    const Point grab = groupScreen(life, 12, 42);
    // With the handle's top at 34, a grab at content y 42 keeps an offset of 8.
    ASSERT_EQ(life.onPress(true, grab.x, grab.y), kMouseCapture);
    ASSERT_TRUE(life.dragStart.has_value());
    const struct {
        const char* name;
        int32_t x, contentY;
        int32_t top;
    } moves[] = {
        {"down", 12, 80, 72},
        {"far below stops at the bottom", 12, 500, 100},
        {"far above stops at the top", 12, -300, 34},
        {"beside the narrow panel the drag goes on", 200, 75, 67},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(m.name);
        const Point p = groupScreen(life, m.x, m.contentY);
        EXPECT_EQ(life.onPress(true, p.x, p.y), kMouseHandled);
        EXPECT_EQ(life.handleRect.top, m.top);
        EXPECT_EQ(life.handleRect.bottom, m.top + LifeLevelWnd::kHandleHeight);
    }
    EXPECT_EQ(life.onRelease(grab.x, grab.y), kMouseHandled);
    EXPECT_FALSE(life.dragStart.has_value());
    // The final top of 67 is 50 %.
    EXPECT_EQ(LifeLevelWnd::percentLabel(life.threshold()), 50);
    // A new battle puts the handle back at the top.
    life.reset(&game, &player);
    EXPECT_EQ(life.handleRect.top, LifeLevelWnd::kTrackTop);
}

TEST_F(GroupWndTest, TheSelectButtonPicksUnitsAtOrBelowOrAtOrAboveThePercentage) {
    // Only units in a troop that are neither escaping nor dead can be picked; the loose, escaping
    // and dead units never are.
    groupTroop({groupUnit("full", 100), groupUnit("half", 50), groupUnit("low", 49)});
    Unit* escaping = groupUnit("escaping", 10);
    escaping->escaping = 1;
    Unit* dead = groupUnit("dead", 0);
    dead->dead = 1;
    groupTroop({escaping, dead});
    groupUnit("loose", 20); // in no troop
    const struct {
        const char* name;
        int32_t top;
        bool left;
        bool releaseInside;
        const char* selected;
    } cases[] = {
        {"50 % left: at or below", 67, true, true, "half,low"},
        {"50 % right: at or above", 67, false, true, "full,half"},
        {"100 % left: every eligible unit", 34, true, true, "full,half,low"},
        {"100 % right: only full health", 34, false, true, "full"},
        {"0 % right: every eligible unit", 100, false, true, "full,half,low"},
        {"0 % left: none", 100, true, true, ""},
        {"a release off the button selects nothing", 67, true, false, ""},
    };
    life.show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The selection is reset for each case.
        player.prepareBattleSelection();
        player.refreshUnitSelection();
        life.handleRect.top = c.top;
        life.handleRect.bottom = c.top + LifeLevelWnd::kHandleHeight;
        // Waiting first ensures the sound check sees only this case's play.
        groupQuiet();
        const Point button = groupScreen(life, 12, 16);
        const Point off = groupScreen(life, 12, 60);
        ASSERT_EQ(life.onPress(c.left, button.x, button.y), kMouseCapture);
        // Moving while held does not drag the handle, because the pressed part stays the button.
        EXPECT_EQ(life.onPress(c.left, off.x, off.y), kMouseHandled) << "held, the button stays the pressed part";
        const Point release = c.releaseInside ? button : off;
        EXPECT_EQ(life.onRelease(release.x, release.y), kMouseHandled);
        EXPECT_EQ(groupSelection(), c.selected);
        EXPECT_EQ(groupPlayed("change"), c.releaseInside);
        // After every release, right-button ones included, pressLeft reads true and no part is
        // pressed.
        EXPECT_TRUE(life.pressLeft);
        EXPECT_EQ(life.pressedPart, kNoneValue);
    }
}

TEST_F(GroupWndTest, TroopGroupsAreStoredByTheirLeadersAndRecalledWithoutTheAbsent) {
    Troop* a = groupTroop({groupUnit("p1"), groupUnit("p2")});
    Troop* b = groupTroop({groupUnit("p3")});
    // p4 has no person entry in the loaded data.
    Troop* c = groupTroop({groupUnit("p4")});
    group.show();
    player.selectTroop(a);
    player.selectTroop(c);
    // A right click stores the selected troops by their leaders' ids, in selection order.
    clickGroup(3, false);
    EXPECT_EQ(group.storedGroups[3], (std::vector<std::string>{"p1", "p4"}));
    EXPECT_EQ(group.hoveredButton, 3) << "the new contents are shown at once";
    EXPECT_TRUE(groupPlayed("decide1"));

    // Between battles the stored groups stay; only the start-up empties them.
    group.reset(&game, &player);
    group.show();
    EXPECT_EQ(group.storedGroups[3].size(), 2u);

    struct RecallCase {
        const char* name;
        std::vector<std::string> stored;
        std::vector<std::string> absent;
        const char* selected;
    };
    // The other side has index 1; its unit is indexed like the player's.
    Enemy other{2};
    other.setSide(nullptr, 1, nullptr);
    groupTroop({groupUnit("turncoat", 100, &other)}, &other);
    const std::vector<RecallCase> cases = {
        {"every person present", {"p1", "p4"}, {}, "p1,p4"},
        {"an absent person is skipped", {"p1", "p4"}, {"p4"}, "p1"},
        {"a member finds its troop once", {"p2", "p1", "p3"}, {}, "p1,p3"},
        {"nobody present selects nothing", {"p1", "p4"}, {"p1", "p4"}, ""},
        {"a person on the other side is not taken", {"turncoat", "p3"}, {}, "p3"},
    };
    for (const auto& rc : cases) {
        SCOPED_TRACE(rc.name);
        auto& index = world_->event.battleUnits;
        std::map<std::string, Unit*> removed;
        // Absent ids are taken out of the index for this case only and put back after it.
        for (const auto& id : rc.absent) {
            removed[id] = index[id];
            index.erase(id);
        }
        // Selecting b first shows that a recall replaces the earlier selection: when nobody is
        // present, b is not left selected.
        player.selectTroop(b);
        group.storedGroups[4] = rc.stored;
        groupQuiet();
        clickGroup(4, true);
        EXPECT_EQ(groupSelection(), rc.selected);
        // The change sound plays only when something gets selected.
        EXPECT_EQ(groupPlayed("change"), *rc.selected != 0);
        EXPECT_EQ(group.storedGroups[4], rc.stored) << "a recall keeps the group";
        for (auto& [id, u] : removed)
            index[id] = u;
    }
    // setup empties the stored groups.
    group.setup();
    EXPECT_TRUE(group.storedGroups[3].empty());
}

TEST_F(GroupWndTest, UnitGroupsHoldTheLivingSelectedUnitsAndRecallThoseStillAlive) {
    Unit* u1 = groupUnit("p1");
    Unit* u2 = groupUnit("p2");
    Unit* u3 = groupUnit("p3");
    groupTroop({u1, u2, u3});
    unitModeOn();
    group.show();
    player.addUnitToSelection(u3);
    player.addUnitToSelection(u1);
    u2->dead = 1;
    // The dead u2 is added to the selection but is not stored.
    player.addUnitToSelection(u2);
    clickGroup(5, false);
    // Units are stored in the order they were selected.
    EXPECT_EQ(group.storedGroups[5], (std::vector<std::string>{"p3", "p1"}));
    EXPECT_EQ(group.helpText(5), "Cora\nAran");

    // After refreshing the selection and with u3 dead, the recall brings back only p1.
    player.refreshUnitSelection();
    u3->dead = 1;
    clickGroup(5, true);
    EXPECT_EQ(groupSelection(), "p1");

    // Storing with nothing selected empties the group.
    player.refreshUnitSelection();
    clickGroup(5, false);
    EXPECT_TRUE(group.storedGroups[5].empty());
}

TEST_F(GroupWndTest, APressOnTheLineButtonsSelectsOnlyWithTheLeftButton) {
    Unit* front = groupUnit("p1");
    front->record->frontLine = true;
    Unit* rear = groupUnit("p2");
    rear->record->frontLine = false;
    groupTroop({front});
    groupTroop({rear});
    group.show();
    const struct {
        int32_t button;
        bool left;
        const char* selected;
    } cases[] = {
        {0, true, "p1,p2"}, {1, true, "p1"}, {2, true, "p2"}, {0, false, ""}, {1, false, ""}, {2, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button * 2 + c.left);
        player.prepareBattleSelection();
        clickGroup(c.button, c.left);
        EXPECT_EQ(groupSelection(), c.selected);
        // The line buttons never write to the stored groups.
        for (const auto& stored : group.storedGroups)
            EXPECT_TRUE(stored.empty());
    }
}

TEST_F(GroupWndTest, TheHelpNamesTheStoredPersonsWithoutTheLastLineBreak) {
    const struct {
        const char* name;
        int32_t button;
        std::vector<std::string> stored;
        bool unitMode;
        std::string help;
    } cases[] = {
        {"the line buttons", 1, {"p1"}, false,
         "黄色は全部隊、赤は前衛、青は後衛を選択します。\nこのウィンドウは動かせます。"},
        {"an empty group offers to register", 3, {}, false,
         "右クリックすると現在選択中の全部隊を\nこのグループボタンに登録します\n左クリックするとその登録部隊を選択できます"},
        {"troops", 3, {"p1", "p2"}, false, "Aran部隊\nBela部隊"},
        {"units", 4, {"p2", "p3"}, true, "Bela\nCora"},
        {"a class name stands in", 4, {"knight"}, false, "Knight部隊"},
        {"an unknown id has an empty name", 5, {"p1", "nobody"}, true, "Aran\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The dungeon map is set or cleared in each case so that the view mode matches the case.
        world_->event.dungeonMap = c.unitMode ? &floor_ : nullptr;
        group.storedGroups[c.button] = c.stored;
        EXPECT_EQ(group.helpText(c.button), c.help);
    }
}

TEST_F(GroupWndTest, StoredButtonsShowTheGroupPictureAndTheLineButtonsTheirColours) {
    // The shared group picture is swapped for a 4 by 4 green one and put back at the end.
    MemoryDC saved;
    std::swap(saved.bitmap, alltpPicture.bitmap);
    createMemoryDC(alltpPicture, 4, 4);
    plat::fillRect(alltpPicture.bitmap, Rect{0, 0, 4, 4}, 0x00FF00);
    group.storedGroups[4] = {"p1"};
    group.show();
    // The line buttons show yellow, red and blue. Stored button 4 shows the picture, while empty
    // buttons 3 and 5 show the text key colour.
    const uint32_t expected[GroupWnd::kButtonCount] = {0xFFFF00, 0xFF0000, 0x0000FF, plat::kTextKeyColour,
                                                       0x00FF00, plat::kTextKeyColour};
    for (int32_t i = 0; i < GroupWnd::kButtonCount; ++i) {
        const Rect r = GroupWnd::buttonRect(i);
        // Samples the centre column of each button at content row 12.
        EXPECT_EQ(group.contentDC.bitmap.pixel((r.left + r.right) / 2, 12) & 0xFFFFFF, expected[i]) << i;
    }
    std::swap(saved.bitmap, alltpPicture.bitmap);
}

} // namespace
