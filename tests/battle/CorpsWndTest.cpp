// The corps strip: how many buttons it gets and how wide it is, when its buttons stand for single
// units, what its clicks select, what its first button switches, and its frames and crosses.
#include "battle/CorpsWnd.h"

#include "battle/Troop.h"
#include "battle/Unit.h"
#include "base/Globals.h"
#include "engine/ui/FrameWndFixture.h"
#include "engine/ui/SharedFonts.h"
#include "flow/GameEvent.h"
#include "flow/GlobalWindows.h"
#include "flow/HelpWnd.h"
#include "gamedata/GameData.h"
#include "gamedata/UnitData.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

// Fixture for the corps strip: it builds a battle state with the player as the strip's side and
// replaces the strip's calls into the minimap and life window with lambdas over plain flags and
// counters, so each test reads what the strip asked for without those windows existing.
class CorpsWndTest : public wndtest::WndFixture {
  protected:
    // The player is pointed at the battle and the game window before its selection is reset. The
    // help window is set up and reset before the strip, and the link lambdas are installed only
    // after the strip's own reset.
    void SetUp() override {
        WndFixture::SetUp();
        createSharedFonts();
        battle.gameMode = 2;
        battle.inBattle = true;
        battle.viewBounds = Rect{0, 0, 6000, 6000};
        player.gameEvent = &battle;
        player.gameWindow = &game;
        player.resetBattleSelection();
        helpWnd.setup();
        helpWnd.reset(&game, &player);
        corps.setup();
        corps.reset(&game, &player);
        // Each link only flips or reads a fixture flag or bumps a counter, so a test can seed the
        // flags before opening the strip and check them after a click or hover.
        corps.links.miniMapOpen = [this] { return miniMapOpen; };
        corps.links.showMiniMap = [this] { miniMapOpen = true; };
        corps.links.closeMiniMap = [this] { miniMapOpen = false; };
        corps.links.lifeWindowOpen = [this] { return lifeOpen; };
        corps.links.lifeWindowPinned = [this] { return lifePinned; };
        corps.links.setLifeWindowPinned = [this](bool pinned) { lifePinned = pinned; };
        corps.links.showLifeWindow = [this] { lifeOpen = true; };
        corps.links.closeLifeWindow = [this] { lifeOpen = false; };
        corps.links.updateLifeBars = [this] { ++lifeUpdates; };
        corps.links.refreshTroopWnd = [this] { ++troopRefreshes; };
    }
    // The teardown runs in the reverse order of SetUp: windows are closed and the help window is
    // detached from game and player before the units are released and the shared fonts deleted.
    void TearDown() override {
        corps.close(false);
        helpWnd.close(false);
        helpWnd.reset(nullptr, nullptr);
        player.releaseUnits();
        deleteSharedFonts();
        WndFixture::TearDown();
    }

    // The record lives in a deque because emplace_back on a deque keeps earlier elements in place,
    // so the record pointers of units made earlier stay valid. Units are laid out 100 apart by how
    // many the player already holds: the first spans x 1000 to 1032, the second 1100 to 1132, all
    // at y 2000 to 2032.
    Unit* corpsUnit(bool front = true, bool controlled = true) {
        auto* u = new Unit;
        u->side = &player;
        u->record = &records.emplace_back();
        // A person read from a scenario always knows its game data; the strip reads its picture.
        u->record->gameData = &corpsData;
        u->record->frontLine = front;
        u->playerControlled = controlled ? 1 : 0;
        const int32_t x = 1000 + 100 * static_cast<int32_t>(player.units.size());
        u->left = x;
        u->top = 2000;
        u->right = x + 32;
        u->bottom = 2032;
        player.units.push_back(u);
        return u;
    }
    // Every member shares the same front-line and control flags, and each one is also pushed onto
    // player.units by corpsUnit, so unit positions keep advancing across troops.
    Troop* corpsTroop(int32_t members = 1, bool front = true, bool controlled = true) {
        auto* t = new Troop(nullptr, &player);
        for (int32_t i = 0; i < members; ++i)
            t->addUnit(corpsUnit(front, controlled));
        return t;
    }
    // The list is built before the strip is shown, so buttonCount, buttonRects and the mode are
    // set by the time a test clicks.
    void openStrip() {
        corps.buildList();
        corps.show();
    }
    // The screen point of a button's middle.
    Point corpsPoint(int32_t button) const {
        // Button rects are relative to the content view, which is relative to the window rect, so
        // both offsets are added to reach screen coordinates.
        const Rect r = corps.buttonRects[button];
        return {corps.rect.left + corps.contentViewRect.left + (r.left + r.right) / 2,
                corps.rect.top + corps.contentViewRect.top + (r.top + r.bottom) / 2};
    }
    // A press and release at the same point; only the press's answer is returned, and the
    // release's answer is dropped.
    int32_t click(int32_t button, bool left) {
        const Point p = corpsPoint(button);
        const int32_t answer = corps.onPress(left, p.x, p.y);
        corps.onRelease(p.x, p.y);
        return answer;
    }
    // The top byte is masked off, so the expected colours compare as plain 0xRRGGBB.
    uint32_t corpsPixel(int32_t x, int32_t y) const { return corps.contentDC.bitmap.pixel(x, y) & 0xFFFFFF; }
    // The selection is copied into a vector so tests can compare it in order against expected
    // troops.
    std::vector<Troop*> selection() { return {player.troopSelection.begin(), player.troopSelection.end()}; }

    CorpsWnd corps;
    GameEvent battle;
    GameData corpsData;
    std::deque<UnitData> records;
    bool miniMapOpen = false, lifeOpen = false, lifePinned = false;
    int32_t lifeUpdates = 0, troopRefreshes = 0;
};

// Each own troop adds one button after the fixed ones, and each button widens the content by 36:
// 76 with none, 76 + 36 = 112 with one, 76 + 5 x 36 = 256 with five. The count stops at 27, three
// fixed plus 24 troops, so 30 own troops give 76 + 24 x 36 = 940 and the last six get no button.
TEST_F(CorpsWndTest, OneButtonPerOwnTroopUpToTwentySevenAndTheWidthFollows) {
    const struct {
        const char* name;
        int32_t own;
        int32_t count;
        int32_t width;
    } cases[] = {
        {"no own troop", 0, 3, 76},
        {"one troop", 1, 4, 112},
        {"five troops", 5, 8, 256},
        {"thirty troops: the last six have no button", 30, 27, 940},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        player.releaseUnits();
        std::vector<Troop*> own;
        // Each pass makes three troops and only the first qualifies, so the rejected kinds sit
        // between the own ones and must not shift the button order.
        for (int32_t i = 0; i < c.own; ++i) {
            own.push_back(corpsTroop());
            // Neither a troop placed with the map nor one led by a computer unit gets a button.
            corpsTroop()->mapPlaced = 1;
            corpsTroop(1, true, false);
        }
        openStrip();
        EXPECT_EQ(corps.buttonCount, c.count);
        EXPECT_EQ(rectWidth(corps.contentViewRect), c.width);
        EXPECT_EQ(rectWidth(corps.rect), rectWidth(corps.windowRect));
        EXPECT_EQ(corps.rect.left, 0);
        EXPECT_EQ(corps.rect.bottom, screenHeight);
        // Button i stands for own troop i minus kFixedButtons, and the entry just past the last
        // button stays null.
        for (int32_t i = CorpsWnd::kFixedButtons; i < c.count; ++i)
            EXPECT_EQ(corps.buttonTroops[i], own[i - CorpsWnd::kFixedButtons]);
        EXPECT_EQ(corps.buttonTroops[c.count], nullptr);
        corps.close(false);
    }
}

// Two troops of 4 and 3 members are built each time. In troop mode there are 3 + 2 = 5 buttons; in
// unit mode the buttons after the fixed three stand for the first troop's four members, giving 3 +
// 4 = 7.
TEST_F(CorpsWndTest, ButtonsStandForUnitsOnDungeonFloorsAndInSinglePersonPlayWithoutTheSide) {
    GameData data;
    UnitData hero;
    PowerData power;
    const DungeonFloorMap floor;
    battle.gameData = &data;
    player.sideIndex = 1;
    const struct {
        const char* name;
        bool dungeon;
        bool person;
        bool power;
        bool defends;
        uint8_t troopMode;
        int32_t count;
    } cases[] = {
        {"power play", false, true, true, false, 1, 5},
        {"a dungeon floor", true, true, true, true, 0, 7},
        {"single-person play without the side", false, true, false, false, 0, 7},
        {"single-person play commanding the side", false, true, false, true, 1, 5},
        {"watching without a person", false, false, false, false, 1, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        player.releaseUnits();
        Troop* first = corpsTroop(4);
        corpsTroop(3);
        battle.dungeonMap = c.dungeon ? &floor : nullptr;
        data.playerPerson = c.person ? &hero : nullptr;
        data.playerPower = c.power ? &power : nullptr;
        // Set on every pass, so only the dungeon, person, power and defends fields differ between
        // cases.
        hero.isGovernor = true;
        battle.playerDefends = c.defends;
        openStrip();
        EXPECT_EQ(corps.troopMode, c.troopMode);
        EXPECT_EQ(CorpsWnd::commandsTroops(player), c.troopMode == 1);
        EXPECT_EQ(corps.buttonCount, c.count);
        // In unit mode each member button carries its unit and no troop.
        if (!c.troopMode)
            for (int32_t i = 0; i < 4; ++i) {
                EXPECT_EQ(corps.buttonUnits[3 + i], first->members[i]);
                EXPECT_EQ(corps.buttonTroops[3 + i], nullptr);
            }
        corps.close(false);
    }
    // Both pointers refer to locals of this test, so they are cleared before the locals go out of
    // scope.
    battle.dungeonMap = nullptr;
    battle.gameData = nullptr;
}

// Buttons 3 and 4 are two-member troops and button 5 is a troop whose only member is dead and that
// is marked wiped out. Left clicks answer kMousePaged and right clicks kMouseCapture, except on
// the wiped-out button, where the previous answer stands.
TEST_F(CorpsWndTest, TroopButtonsSelectAndToggleWhileWipedOutOnesChangeNothing) {
    struct Step {
        int32_t button;
        bool left;
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
        std::vector<int32_t> selected; // button indices
        int32_t lastAnswer;
        bool scrolled;
    } cases[] = {
        {"a left click selects that troop alone", {{4, false}, {3, true}}, {3}, kMousePaged, false},
        {"a second left click centres the view and keeps the troop alone", {{3, true}, {4, false}, {3, true}},
         {3}, kMousePaged, true},
        {"right clicks add", {{3, false}, {4, false}}, {3, 4}, kMouseCapture, false},
        {"a right click takes a selected troop out", {{3, false}, {4, false}, {3, false}}, {4}, kMouseCapture,
         false},
        {"a wiped-out troop's button changes nothing", {{3, true}, {5, true}}, {3}, kMousePaged, false},
        {"nor does a right click on it", {{3, true}, {5, false}}, {3}, kMousePaged, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        player.releaseUnits();
        player.resetBattleSelection();
        // The scroll target starts at kNoneValue, so a changed value shows that a click centred
        // the view.
        player.scrollTargetX = player.scrollTargetY = kNoneValue;
        corpsTroop(2);
        corpsTroop(2);
        Troop* gone = corpsTroop(1);
        gone->members.front()->dead = 1;
        gone->wipedOut = 1;
        openStrip();
        int32_t answer = kNoneValue;
        for (const Step& s : c.steps)
            answer = click(s.button, s.left);
        EXPECT_EQ(answer, c.lastAnswer);
        std::vector<Troop*> expected;
        for (int32_t b : c.selected)
            expected.push_back(corps.buttonTroops[b]);
        EXPECT_EQ(selection(), expected);
        EXPECT_EQ(corps.pressedButton, kNoneValue);
        // The view centres on the troop's first unit: its middle x is (1000 + 1032) / 2 = 1016 and
        // y is 2016, each less half the screen.
        if (c.scrolled) {
            const Unit* lead = corps.buttonTroops[3]->members.front();
            EXPECT_EQ(player.scrollTargetX, (lead->left + lead->right) / 2 - screenWidth / 2);
            EXPECT_EQ(player.scrollTargetY, (lead->top + lead->bottom) / 2 - screenHeight / 2);
        } else {
            EXPECT_EQ(player.scrollTargetX, kNoneValue);
        }
        corps.close(false);
    }
}

// A second press while the first is held over the same troop answers kMouseHandled and does not
// toggle again, so the troop stays selected once. The release then clears pressedButton.
TEST_F(CorpsWndTest, HoldingARightPressOverTheSameTroopTogglesItOnce) {
    corpsTroop();
    openStrip();
    const Point p = corpsPoint(3);
    EXPECT_EQ(corps.onPress(false, p.x, p.y), kMouseCapture);
    EXPECT_EQ(corps.onPress(false, p.x, p.y), kMouseHandled);
    EXPECT_EQ(selection(), std::vector<Troop*>{corps.buttonTroops[3]});
    EXPECT_EQ(corps.onRelease(p.x, p.y), kMouseHandled);
    EXPECT_EQ(corps.pressedButton, kNoneValue);
}

// Pressing button 0 only records pressKind and captures the mouse; nothing is selected or switched
// until the release, and a release outside the strip just clears the press.
TEST_F(CorpsWndTest, TheFirstButtonSelectsEverythingOrSwitchesThePanelsAtTheRelease) {
    const struct {
        const char* name;
        bool left;
        bool releaseInside;
        bool mapOpenBefore;
        bool pinnedBefore;
        size_t selected;
        bool mapOpenAfter;
        bool pinnedAfter;
        bool lifeOpenAfter;
    } cases[] = {
        {"a left click selects every troop", true, true, false, true, 2, false, true, true},
        {"a left release outside does nothing", true, false, false, true, 0, false, true, true},
        {"a right click opens the minimap and pins the life window", false, true, false, false, 0, true, true,
         true},
        {"a right click closes the minimap and unpins the life window", false, true, true, true, 0, false,
         false, false},
        {"a right release outside does nothing", false, false, true, true, 0, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        player.releaseUnits();
        player.resetBattleSelection();
        corpsTroop();
        corpsTroop(1, false);
        miniMapOpen = c.mapOpenBefore;
        // Open and pinned start equal, so the right click either opens both panels or closes both.
        lifePinned = lifeOpen = c.pinnedBefore;
        openStrip();
        const Point p = corpsPoint(0);
        EXPECT_EQ(corps.onPress(c.left, p.x, p.y), kMouseCapture);
        EXPECT_EQ(corps.pressKind, c.left ? CorpsWnd::kAllLeft : CorpsWnd::kAllRight);
        EXPECT_TRUE(player.troopSelection.empty());
        // Fifty pixels above the strip's top edge is off the strip.
        const int32_t y = c.releaseInside ? p.y : corps.rect.top - 50;
        EXPECT_EQ(corps.onRelease(p.x, y), kMouseHandled);
        EXPECT_EQ(corps.pressKind, CorpsWnd::kNoPress);
        EXPECT_EQ(player.troopSelection.size(), c.selected);
        EXPECT_EQ(miniMapOpen, c.mapOpenAfter);
        EXPECT_EQ(lifePinned, c.pinnedAfter);
        EXPECT_EQ(lifeOpen, c.lifeOpenAfter);
        corps.close(false);
    }
}

// Button 1 picks front-line and button 2 rear-line entries. In troop mode the three troops are
// front, rear, front, giving {0, 2} and {1}. In unit mode the first troop's members are front,
// rear, dead front, rear, so the dead one drops out: front gives {0} and rear {1, 3}.
TEST_F(CorpsWndTest, TheLineButtonsSelectByTheFrontLineFlag) {
    const struct {
        const char* name;
        bool dungeon;
        int32_t button;
        std::vector<int32_t> expected; // troop-mode troop indices or unit-mode member indices
    } cases[] = {
        {"front troops", false, 1, {0, 2}},
        {"rear troops", false, 2, {1}},
        {"living front units of the own troop", true, 1, {0}},
        {"rear units of the own troop", true, 2, {1, 3}},
    };
    const DungeonFloorMap floor;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        player.releaseUnits();
        player.resetBattleSelection();
        battle.dungeonMap = c.dungeon ? &floor : nullptr;
        // Troop mode: three troops, front, rear, front. Unit mode: the first troop's members.
        Troop* first = corpsTroop(1, true);
        for (const bool front : {false, true, false})
            first->addUnit(corpsUnit(front));
        first->members[2]->dead = 1;
        Troop* rear = corpsTroop(1, false);
        Troop* front = corpsTroop(1, true);
        const std::vector<Troop*> troops{first, rear, front};
        openStrip();
        const int32_t updatesBefore = lifeUpdates;
        // With the life window open, a unit-mode line click asks for exactly one life bar update
        // and leaves the troop selection empty.
        lifeOpen = true;
        EXPECT_EQ(click(c.button, true), kMouseCapture);
        if (c.dungeon) {
            std::vector<Unit*> expected;
            for (int32_t k : c.expected)
                expected.push_back(first->members[k]);
            EXPECT_EQ(player.unitSelectionTroop.members, expected);
            EXPECT_EQ(lifeUpdates, updatesBefore + 1);
            EXPECT_TRUE(player.troopSelection.empty());
        } else {
            std::vector<Troop*> expected;
            for (int32_t k : c.expected)
                expected.push_back(troops[k]);
            EXPECT_EQ(selection(), expected);
        }
        corps.close(false);
    }
    battle.dungeonMap = nullptr;
}

// Member 2 is dead. Right clicks on buttons 3 and 4 add members 0 and 1; a left click on the dead
// member's button answers kMousePaged and changes nothing; a left click on button 4 keeps member 1
// alone and centres on it, at x (1100 + 1132) / 2 = 1116 less half the screen.
TEST_F(CorpsWndTest, UnitButtonsSelectAndToggleUnitsAndSkipTheDead) {
    const DungeonFloorMap floor;
    battle.dungeonMap = &floor;
    Troop* own = corpsTroop(3);
    own->members[2]->dead = 1;
    openStrip();
    EXPECT_EQ(click(3, false), kMouseCapture);
    EXPECT_EQ(click(4, false), kMouseCapture);
    EXPECT_EQ(player.unitSelectionTroop.members, (std::vector<Unit*>{own->members[0], own->members[1]}));
    EXPECT_EQ(click(5, true), kMousePaged);
    EXPECT_EQ(player.unitSelectionTroop.members.size(), 2u);
    EXPECT_EQ(click(4, true), kMousePaged);
    EXPECT_EQ(player.unitSelectionTroop.members, std::vector<Unit*>{own->members[1]});
    const Unit* u = own->members[1];
    EXPECT_EQ(player.scrollTargetX, (u->left + u->right) / 2 - screenWidth / 2);
    battle.dungeonMap = nullptr;
}

// The frame colour sits on both of the button's top two rows, and a crossed button has red ten
// pixels in from each upper corner. In unit mode with the troop selected, every member button is
// framed cyan, including the dead member's, which is still crossed.
TEST_F(CorpsWndTest, FramesShowTheSelectionAndCrossesTheWipedOut) {
    constexpr uint32_t blue = 0x0000C8, cyan = 0x00FFFF, yellow = 0xFFFF00, red = 0xFF0000;
    const DungeonFloorMap floor;
    const struct {
        const char* name;
        bool dungeon;
        bool group; // the ad-hoc group holds the first unit, else the first troop is selected
        std::vector<uint32_t> frames; // buttons 3, 4, 5; button 5 is crossed out
    } cases[] = {
        {"troop mode", false, false, {cyan, blue, blue}},
        {"unit mode with a group", true, true, {yellow, blue, blue}},
        {"unit mode with the troop selected", true, false, {cyan, cyan, cyan}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        player.releaseUnits();
        player.resetBattleSelection();
        battle.dungeonMap = c.dungeon ? &floor : nullptr;
        Troop* first = corpsTroop(c.dungeon ? 3 : 1);
        corpsTroop(1);
        Troop* gone = corpsTroop(1);
        if (c.dungeon) {
            first->members[2]->dead = 1;
        } else {
            gone->members.front()->dead = 1;
            gone->wipedOut = 1;
        }
        openStrip();
        if (c.group)
            player.addUnitToSelection(first->members[0]);
        else
            player.selectTroop(first);
        // The rows are redrawn here because the selection changed after the strip was opened.
        corps.drawRows(true);
        for (int32_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const Rect r = corps.buttonRects[3 + i];
            // Both frame lines at the middle of the top edge; the two diagonals inside.
            EXPECT_EQ(corpsPixel((r.left + r.right) / 2, r.top), c.frames[i]);
            EXPECT_EQ(corpsPixel((r.left + r.right) / 2, r.top + 1), c.frames[i]);
            EXPECT_EQ(corpsPixel(r.left + 10, r.top + 10) == red, i == 2);
            EXPECT_EQ(corpsPixel(r.right - 10, r.top + 10) == red, i == 2);
        }
        corps.close(false);
    }
    battle.dungeonMap = nullptr;
}

// Hovering over each of buttons 0 to 3 sets hoveredButton. An unpinned life window is opened while
// the pointer is over the strip and closed when it leaves; a pinned one is left open.
TEST_F(CorpsWndTest, HoverShowsHelpAndTheUnpinnedLifeWindowUntilThePointerLeaves) {
    corpsTroop();
    openStrip();
    const struct {
        const char* name;
        bool pinned;
        bool openWhileOver;
        bool openAfter;
    } cases[] = {
        {"unpinned: shown while over the strip", false, true, false},
        {"pinned: left as it is", true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lifePinned = lifeOpen = c.pinned;
        for (const int32_t b : {0, 1, 2, 3}) {
            const Point p = corpsPoint(b);
            EXPECT_EQ(corps.onHover(p.x, p.y), kMouseHandled);
            EXPECT_EQ(corps.hoveredButton, b);
        }
        EXPECT_EQ(lifeOpen, c.openWhileOver);
        EXPECT_EQ(corps.onLeave(), kMouseIgnored);
        EXPECT_EQ(corps.hoveredButton, kNoneValue);
        EXPECT_EQ(lifeOpen, c.openAfter);
    }
    EXPECT_STREQ(CorpsWnd::helpText(1), "前衛部隊を選択します");
    // Only these two indices are checked: the last troop button, 26, shows the same help as the
    // first, 3.
    EXPECT_STREQ(CorpsWnd::helpText(26), CorpsWnd::helpText(3));
}

} // namespace
