// The troop command window: the skill order and the icon grid, where it opens and when it closes,
// what the header buttons do to the selected units and troops, choosing and blocking skills with
// their frames and crosses, the clear and retreat buttons and the help texts.
#include "battle/TroopWnd.h"

#include "battle/BuiltinSkills.h"
#include "battle/Troop.h"
#include "battle/Unit.h"
#include "engine/ui/FrameWndFixture.h"
#include "engine/ui/SharedFonts.h"
#include "flow/DialogWnd.h"
#include "flow/GameEvent.h"
#include "flow/GlobalWindows.h"
#include "flow/HelpWnd.h"
#include "gamedata/SkillData.h"

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <string>
#include <vector>

namespace {

// The value the stripTop link returns; an open window's bottom edge must equal it.
constexpr int32_t kTroopWndStripTop = 560;
// Links are plain lambdas without captures, so selectionChanged reaches the fixture's window
// through this pointer; SetUp sets it before installing the link and TearDown nulls it only after
// the saved links are back.
TroopWnd* troopWndUnderTest = nullptr;

// The four SkillData fields that the sort and layout tests vary, brace-initialised in the order
// special, allfunc, func, mp.
struct TroopWndSkillTraits {
    int32_t special;
    bool allfunc;
    int32_t func;
    int32_t mp;
};

// A deque is returned because the tests keep raw pointers to its elements, and appending to a
// deque never moves the elements already in it, as a vector could.
std::deque<SkillData> makeTroopWndSkills(const std::vector<TroopWndSkillTraits>& traits) {
    std::deque<SkillData> out;
    for (const auto& s : traits) {
        SkillData& d = out.emplace_back();
        d.special = s.special;
        d.allfunc = s.allfunc;
        d.func = s.func;
        d.mp = s.mp;
    }
    return out;
}

// The top byte is masked off so only the 24-bit RGB is compared; a pixel stored as 0x80FFFF00
// compares equal to 0xFFFF00.
uint32_t troopWndPixel(const MemoryDC& dc, int32_t x, int32_t y) {
    return dc.bitmap.pixel(x, y) & 0xFFFFFF;
}

// Counts matching pixels in the half-open box from left,top up to but not including right,bottom;
// the icon test uses it to tell a crossed-out cell (many magenta pixels) from a clear one (none).
int32_t troopWndCount(const MemoryDC& dc, const Rect& r, uint32_t colour) {
    int32_t n = 0;
    for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x)
            n += troopWndPixel(dc, x, y) == colour;
    return n;
}

class TroopWndTest : public wndtest::WndFixture {
  protected:
    // The player's gameEvent points at this fixture's battle, which is marked as in battle before
    // the window is reset. The links are saved before being overridden: commandsBattle lets
    // refresh open the window, stripTop pins where it sits, and selectionChanged re-runs refresh,
    // which is how the clear button ends up closing the window.
    void SetUp() override {
        WndFixture::SetUp();
        createSharedFonts();
        player.gameEvent = &battle;
        battle.gameMode = 2;
        battle.inBattle = true;
        dialogWnd.queue.clear();
        helpWnd.setup();
        helpWnd.reset(&game, &player);
        wnd.setup();
        wnd.reset(&game, &player);
        troopWndUnderTest = &wnd;
        savedLinks = TroopWnd::links;
        TroopWnd::links.commandsBattle = [] { return true; };
        TroopWnd::links.stripTop = [] { return kTroopWndStripTop; };
        TroopWnd::links.selectionChanged = [] { troopWndUnderTest->refresh(); };
    }
    // Links are restored first so that no callback can reach the pointer that is nulled next;
    // fonts go only after both windows are closed.
    void TearDown() override {
        TroopWnd::links = savedLinks;
        troopWndUnderTest = nullptr;
        wnd.close(false);
        helpWnd.close(false);
        helpWnd.reset(nullptr, nullptr);
        dialogWnd.queue.clear();
        // The units made by addUnit are held in player.units; releasing them here, and at the
        // start of each looped case, keeps units of one case out of the next.
        player.releaseUnits();
        deleteSharedFonts();
        WndFixture::TearDown();
    }

    // The given list becomes the unit's skills, usable skills and known set all at once, and
    // skillMode starts at emptySkill, which the tests treat as the standard mode. The unit is
    // registered both on the player and in the troop, since the window reaches units through the
    // selected troops.
    Unit* addUnit(Troop* troop, bool playerControlled, std::vector<const SkillData*> skills = {}) {
        auto* u = new Unit();
        u->playerControlled = playerControlled;
        u->side = &player;
        u->troop = troop;
        u->skillMode = BuiltinSkills::emptySkill();
        u->skills = skills;
        u->usableSkills = skills;
        u->knownSkills = {skills.begin(), skills.end()};
        player.units.push_back(u);
        troop->members.push_back(u);
        return u;
    }
    Troop* addTroop() { return new Troop(nullptr, &player); }

    // The screen point of a button's middle.
    Point at(int32_t button) const {
        // Header buttons are laid out in window coordinates; skill icons are in content
        // coordinates, so they are shifted by the content view and moved up by the scroll offset.
        // An icon cell 12,48,44,80 has its middle at 28,64 inside the content.
        const Rect r = wnd.buttonRects[button];
        const Point mid{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        if (button < TroopWnd::kHeaderButtons)
            return {wnd.rect.left + mid.x, wnd.rect.top + mid.y};
        return {wnd.rect.left + wnd.contentViewRect.left + mid.x,
                wnd.rect.top + wnd.contentViewRect.top + mid.y - wnd.scrollOffset()};
    }
    // Returns onPress's answer: kMousePaged for buttons that act on press, kMouseCapture for those
    // that act on release, kMouseIgnored when nothing happens, and kMouseHandled while another
    // button is still held.
    int32_t press(int32_t button, bool left = true) {
        const Point p = at(button);
        return wnd.onPress(left, p.x, p.y);
    }
    // The pixel of a header button's frame, one pixel inside its edge.
    uint32_t frameColour(int32_t button) {
        const Rect r = wnd.buttonRects[button];
        // Reads the window picture one pixel in from the left edge at the vertical middle, where
        // the state frame is drawn.
        return troopWndPixel(wnd.windowPicture(), r.left + 1, (r.top + r.bottom) / 2);
    }

    GameEvent battle;
    TroopWnd wnd;
    TroopWnd::Links savedLinks;
};

// The order keys are: limited skills (special nonzero) before the rest, then those with allfunc
// before others, then ascending func, then cost zero before any cost, keeping input order for
// ties. The last case traces as: limited ones are 1 to 4; 2 acts on all and comes first; 3 and 4
// share func 2 and 4 has no cost, so 4, 3; then 1 with func 4; then the ordinary 0. The case with
// costs 5, 7 and 1 shows that only zero against nonzero counts, not the size of the cost.
TEST(TroopWndSort, LimitedThenOnAllThenKindThenWithoutCostKeepingTheFirstSeenOrder) {
    struct Case {
        const char* name;
        std::vector<TroopWndSkillTraits> traits;
        std::vector<int32_t> order;
    };
    const std::vector<Case> cases = {
        {"limited first", {{0, false, 1, 0}, {2, false, 2, 0}}, {1, 0}},
        {"acting on all before the others", {{0, false, 1, 0}, {0, true, 3, 0}}, {1, 0}},
        {"ascending kind", {{0, false, 4, 0}, {0, false, 2, 0}, {0, false, 3, 0}}, {1, 2, 0}},
        {"same kind: no cost first", {{0, false, 2, 5}, {0, false, 2, 0}}, {1, 0}},
        {"equal ones keep their order", {{0, false, 2, 5}, {0, false, 2, 7}, {0, false, 2, 1}}, {0, 1, 2}},
        {"limited ones sort among themselves too",
         {{0, false, 1, 0}, {3, false, 4, 0}, {1, true, 5, 0}, {1, false, 2, 9}, {1, false, 2, 0}},
         {2, 4, 3, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::deque<SkillData> skills = makeTroopWndSkills(c.traits);
        std::vector<const SkillData*> list;
        for (const SkillData& s : skills)
            list.push_back(&s);
        TroopWnd::sortSkills(list);
        // Each sorted pointer is mapped back to its index in the deque by address, so the result
        // reads as a permutation of the input.
        std::vector<int32_t> got;
        for (const SkillData* s : list)
            for (size_t i = 0; i < skills.size(); ++i)
                if (&skills[i] == s)
                    got.push_back(static_cast<int32_t>(i));
        EXPECT_EQ(got, c.order);
    }
}

// Ordinary icons are 32 square on a 36 pitch from margin 12, eight to a row, so the eighth ends at
// 264 to 296; limited icons are 64 wide, four to a row. Rows are 36 apart, the ordinary block
// starts 40 below the limited block, and the height adds the bottom margin of 12: one limited row
// and two ordinary rows give 12 + 40 + 36 + 32 + 12 = 132. An empty list still yields a height of
// 6 and no cells.
TEST(TroopWndLayout, RowsOfEightOrFourLimitedAndTheContentFollowsTheRows) {
    struct Case {
        const char* name;
        int32_t limitedCount;
        int32_t ordinaryCount;
        int32_t height;
        std::array<int32_t, 4> last; // the last cell
    };
    const std::vector<Case> cases = {
        {"9 ordinary: a second row", 0, 9, 12 + 36 + 32 + 12, {12, 48, 44, 80}},
        {"10 ordinary", 0, 10, 92, {48, 48, 80, 80}},
        {"11 ordinary stay in two rows", 0, 11, 92, {84, 48, 116, 80}},
        {"8 ordinary: one row", 0, 8, 12 + 32 + 12, {264, 12, 296, 44}},
        {"5 limited wrap after four", 5, 0, 92, {12, 48, 76, 80}},
        {"1 limited and 9 ordinary: the ordinary start 40 lower", 1, 9, 12 + 40 + 36 + 32 + 12, {12, 88, 44, 120}},
        {"3 limited and 8 ordinary", 3, 8, 12 + 40 + 32 + 12, {264, 52, 296, 84}},
        {"none", 0, 0, 6, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Limited traits (special 1) come first in the list, as sortSkills would place them.
        std::vector<TroopWndSkillTraits> traits(c.limitedCount, {1, false, 1, 0});
        traits.insert(traits.end(), c.ordinaryCount, {0, false, 1, 0});
        std::deque<SkillData> skills = makeTroopWndSkills(traits);
        std::vector<const SkillData*> list;
        for (const SkillData& s : skills)
            list.push_back(&s);
        int32_t height = 0;
        const std::vector<Rect> cells = TroopWnd::layoutIcons(list, height);
        ASSERT_EQ(cells.size(), list.size());
        EXPECT_EQ(height, c.height);
        if (!cells.empty()) {
            EXPECT_EQ(wndtest::box(cells.back()), c.last);
        }
        // No cell may reach into the right margin of the window.
        for (const Rect& r : cells)
            EXPECT_LE(r.right, TroopWnd::kWidth - TroopWnd::kIconMargin);
    }
}

// 250 icons are more than fit; the layout returns exactly kMaxIcons cells for both limited and
// ordinary skills, and the height it reports covers the last cell without exceeding the content
// surface.
TEST(TroopWndLayout, EveryDrawableIconFitsTheSurfaceAndTheRestAreLeftOut) {
    for (const int32_t special : {0, 1}) {
        SCOPED_TRACE(special);
        std::deque<SkillData> skills = makeTroopWndSkills(std::vector<TroopWndSkillTraits>(250, {special, false, 1, 0}));
        std::vector<const SkillData*> list;
        for (const SkillData& s : skills)
            list.push_back(&s);
        int32_t height = 0;
        const std::vector<Rect> cells = TroopWnd::layoutIcons(list, height);
        ASSERT_EQ(cells.size(), size_t{TroopWnd::kMaxIcons});
        EXPECT_LE(cells.back().bottom, height);
        EXPECT_LE(height, TroopWnd::kContentSurfaceHeight);
    }
}

// Opening, placing and closing are all driven by refresh, which reads the troop selection and the
// commandsBattle link.
TEST_F(TroopWndTest, OpensAboveTheStripWithASelectionAndClosesWithout) {
    Troop* troop = addTroop();
    addUnit(troop, true);
    wnd.refresh();
    EXPECT_FALSE(wnd.isOpen(false)) << "nothing selected";
    player.troopSelection.push_back(troop);
    wnd.refresh();
    ASSERT_TRUE(wnd.isOpen(false));
    EXPECT_EQ(listed(&wnd), 1);
    EXPECT_EQ(wnd.rect.left, 4);
    EXPECT_EQ(wnd.rect.bottom, kTroopWndStripTop);
    EXPECT_EQ(wnd.buttonCount, TroopWnd::kHeaderButtons);
    // Opening the window arms the retreat button.
    EXPECT_TRUE(wnd.retreatArmed);

    player.troopSelection.clear();
    wnd.refresh();
    EXPECT_FALSE(wnd.isOpen(false));
    EXPECT_EQ(listed(&wnd), 0);

    // Hidden, it only leaves the open-window list.
    player.troopSelection.push_back(troop);
    wnd.refresh();
    wnd.hide();
    // The hidden window is put back on the open-window list by hand, so the check after the next
    // refresh shows that refresh takes it off the list and also clears hidden.
    player.addOpenWindow(&wnd);
    player.troopSelection.clear();
    wnd.refresh();
    EXPECT_FALSE(wnd.hidden);
    EXPECT_EQ(listed(&wnd), 0);

    // A battle the player does not command leaves it alone.
    TroopWnd::links.commandsBattle = [] { return false; };
    player.troopSelection.push_back(troop);
    wnd.refresh();
    EXPECT_FALSE(wnd.isOpen(false));
}

// Each case builds three members: a live player unit, a live computer unit and a dead player unit,
// all with a one-point route so that stopping shows. Only the live player unit may change. These
// buttons act on the press itself, so no button is left held. Afterwards the pressed button shows
// a frame in its group's colour: yellow for orders, green for the army formation, lighter green
// for the troop formation, and 0x000020 where no frame is drawn, as after 停止 or a right press.
TEST_F(TroopWndTest, TheHeaderButtonsOrderTheSelectedPlayersUnitsAndTroops) {
    struct Case {
        const char* name;
        int32_t button;
        bool left;
        int32_t answer;
        int32_t orderMode;   // of the player's unit
        int32_t formation;   // of the troop
        int32_t army;        // the player's army formation
        bool stopped;        // the player's unit lost its route
        uint32_t frame;      // the pressed button's frame afterwards
    };
    const std::vector<Case> cases = {
        {"自動", TroopWnd::kAuto, true, kMousePaged, 2, 0, 1, false, 0xFFFF00},
        {"手動", TroopWnd::kManual, true, kMousePaged, 0, 0, 1, false, 0xFFFF00},
        {"固定", TroopWnd::kFixed, true, kMousePaged, 1, 0, 1, false, 0xFFFF00},
        {"横列", TroopWnd::kArmyLine, true, kMousePaged, 0, 0, 1, false, 0x00FF00},
        {"密集", TroopWnd::kArmyDense, true, kMousePaged, 0, 0, 2, false, 0x00FF00},
        {"停止", TroopWnd::kStop, true, kMousePaged, 0, 0, 1, true, 0x000020},
        {"方隊", TroopWnd::kSquare, true, kMousePaged, 0, 0, 1, false, 0x80FF00},
        {"横隊", TroopWnd::kLine, true, kMousePaged, 0, 1, 1, false, 0x80FF00},
        {"a right press does nothing", TroopWnd::kAuto, false, kMouseIgnored, 0, 0, 1, false, 0x000020},
        {"a right press on 横隊 does nothing", TroopWnd::kLine, false, kMouseIgnored, 0, 0, 1, false, 0x000020},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from fresh units and a fresh troop, with the army formation back at 1,
        // so earlier presses leave no trace.
        player.releaseUnits();
        player.armyFormation = 1;
        Troop* troop = addTroop();
        Unit* alive = addUnit(troop, true);
        Unit* computerAlive = addUnit(troop, false);
        Unit* dead = addUnit(troop, true);
        dead->dead = 1;
        for (Unit* u : {alive, computerAlive, dead})
            u->route = {Point{1, 1}};
        player.troopSelection = {troop};
        wnd.refresh();
        ASSERT_TRUE(wnd.isOpen(false));
        EXPECT_EQ(press(c.button, c.left), c.answer);
        EXPECT_EQ(alive->orderMode, c.orderMode);
        EXPECT_EQ(computerAlive->orderMode, 0);
        EXPECT_EQ(troop->formation, c.formation);
        EXPECT_EQ(player.armyFormation, c.army);
        EXPECT_EQ(alive->route.empty(), c.stopped);
        EXPECT_FALSE(computerAlive->route.empty()) << "a computer member is never stopped";
        EXPECT_EQ(dead->orderMode, 0);
        EXPECT_FALSE(dead->route.empty());
        EXPECT_EQ(frameColour(c.button), c.frame);
        EXPECT_EQ(wnd.pressedButton, kNoneValue);
    }
}

// A frame marks every value held by any selected unit: with one unit at 2 and one at 1, both 自動
// and 固定 are framed, but 手動, which stands for 0, is not.
TEST_F(TroopWndTest, TheFramesShowTheCurrentSettings) {
    Troop* troop = addTroop();
    Unit* a = addUnit(troop, true);
    Unit* b = addUnit(troop, true);
    a->orderMode = 2;
    b->orderMode = 1;
    troop->formation = Troop::kLine;
    player.armyFormation = 2;
    player.troopSelection = {troop};
    wnd.refresh();
    EXPECT_EQ(frameColour(TroopWnd::kAuto), 0xFFFF00u);
    EXPECT_EQ(frameColour(TroopWnd::kFixed), 0xFFFF00u);
    EXPECT_NE(frameColour(TroopWnd::kManual), 0xFFFF00u);
    EXPECT_EQ(frameColour(TroopWnd::kLine), 0x80FF00u);
    EXPECT_NE(frameColour(TroopWnd::kSquare), 0x80FF00u);
    EXPECT_EQ(frameColour(TroopWnd::kArmyDense), 0x00FF00u);
    EXPECT_NE(frameColour(TroopWnd::kArmyLine), 0x00FF00u);
    // 標準 is every unit's mode: the cyan frame one pixel in.
    const Rect s = wnd.buttonRects[TroopWnd::kStandard];
    EXPECT_EQ(troopWndPixel(wnd.windowPicture(), s.left + 1, (s.top + s.bottom) / 2), 0x00FFFFu);
    const Rect f = wnd.buttonRects[TroopWnd::kForbid];
    EXPECT_NE(troopWndPixel(wnd.windowPicture(), f.left + 1, (f.top + f.bottom) / 2), 0x00FFFFu);
}

// The troop's units together know three distinct skills, so three icon buttons follow the header;
// after sorting, bolt is the second. Marks are read from contentDC in content coordinates, where
// the cell rectangle applies directly.
TEST_F(TroopWndTest, IconsChooseAndBlockSkillsWithTheirMarks) {
    SkillData sword;
    sword.func = SkillData::kSword;
    SkillData bolt;
    bolt.func = SkillData::kMissile;
    SkillData other;
    other.func = SkillData::kMissile;
    Troop* troop = addTroop();
    Unit* knows = addUnit(troop, true, {&sword, &bolt});
    Unit* lacks = addUnit(troop, true, {&other});
    player.troopSelection = {troop};
    wnd.refresh();
    ASSERT_EQ(wnd.buttonCount, TroopWnd::kHeaderButtons + 3);
    const int32_t boltButton = TroopWnd::kHeaderButtons + 1;
    ASSERT_EQ(wnd.buttonSkills[boltButton], &bolt);
    const Rect cell = wnd.buttonRects[boltButton];

    // A left press makes it the mode of those that know it.
    EXPECT_EQ(press(boltButton), kMousePaged);
    EXPECT_EQ(knows->skillMode, &bolt);
    EXPECT_EQ(lacks->skillMode, BuiltinSkills::emptySkill());
    // The chosen skill gets the cyan frame one pixel inside its cell.
    EXPECT_EQ(troopWndPixel(wnd.contentDC, cell.left + 1, (cell.top + cell.bottom) / 2), 0x00FFFFu);
    EXPECT_EQ(troopWndCount(wnd.contentDC, cell, 0xFF00FF), 0);

    // A right press blocks it and crosses it out; again, it is free again.
    EXPECT_EQ(press(boltButton, false), kMousePaged);
    EXPECT_EQ(knows->blockedSkills.count(&bolt), 1u);
    EXPECT_TRUE(lacks->blockedSkills.empty());
    // More than 30 magenta pixels in the cell is taken as the drawn cross.
    EXPECT_GT(troopWndCount(wnd.contentDC, cell, 0xFF00FF), 30);
    EXPECT_EQ(press(boltButton, false), kMousePaged);
    EXPECT_TRUE(knows->blockedSkills.empty());
    EXPECT_EQ(troopWndCount(wnd.contentDC, cell, 0xFF00FF), 0);

    // 禁止 with either button, then 標準.
    EXPECT_EQ(press(TroopWnd::kForbid, false), kMousePaged);
    // 禁止 gives every selected player unit the default order, including the one that does not know
    // the skill just pressed.
    EXPECT_EQ(knows->skillMode, BuiltinSkills::defaultOrder());
    EXPECT_EQ(lacks->skillMode, BuiltinSkills::defaultOrder());
    EXPECT_EQ(press(TroopWnd::kStandard), kMousePaged);
    EXPECT_EQ(knows->skillMode, BuiltinSkills::emptySkill());
}

// A limited skill is set as the mode already on the press, and the press returns kMouseCapture
// because the button stays down until release. While it is held, any other press is swallowed as
// handled. Releasing it raises the button and queues no dialog.
TEST_F(TroopWndTest, ALimitedSkillIsOrderedOnPressAndTheButtonComesUpOnRelease) {
    SkillData blast;
    blast.func = SkillData::kMissile;
    blast.special = 2;
    Troop* troop = addTroop();
    Unit* u = addUnit(troop, true, {&blast});
    u->hasSpecial = true;
    player.troopSelection = {troop};
    wnd.refresh();
    ASSERT_EQ(wnd.buttonCount, TroopWnd::kHeaderButtons + 1);
    const int32_t button = TroopWnd::kHeaderButtons;
    EXPECT_EQ(press(button), kMouseCapture);
    EXPECT_EQ(u->skillMode, &blast);
    EXPECT_EQ(wnd.pressedButton, button);
    EXPECT_EQ(press(TroopWnd::kAuto), kMouseHandled) << "busy while a button is held";
    const Point p = at(button);
    EXPECT_EQ(wnd.onRelease(p.x, p.y), kMouseHandled);
    EXPECT_EQ(wnd.pressedButton, kNoneValue);
    EXPECT_TRUE(dialogWnd.queue.empty());
}

// Retreat acts only when both press and release are on the button: a release elsewhere in the
// window drops it, and a right press is ignored. The question is queued with its tag and two
// buttons, and the selection stays until it is answered.
TEST_F(TroopWndTest, RetreatAsksOnlyWhenReleasedOnTheButton) {
    Troop* troop = addTroop();
    addUnit(troop, true);
    player.troopSelection = {troop};
    wnd.refresh();
    // Inside the window's bottom-left corner, but away from the retreat button.
    const Point outside{wnd.rect.left + 2, wnd.rect.bottom - 2};
    EXPECT_EQ(press(TroopWnd::kRetreat), kMouseCapture);
    EXPECT_EQ(wnd.onRelease(outside.x, outside.y), kMouseHandled);
    EXPECT_TRUE(dialogWnd.queue.empty());
    EXPECT_EQ(press(TroopWnd::kRetreat, false), kMouseIgnored);
    EXPECT_EQ(press(TroopWnd::kRetreat), kMouseCapture);
    const Point p = at(TroopWnd::kRetreat);
    EXPECT_EQ(wnd.onRelease(p.x, p.y), kMouseHandled);
    ASSERT_EQ(dialogWnd.queue.size(), 1u);
    EXPECT_EQ(dialogWnd.queue.front().tag, "retreat_ok");
    EXPECT_EQ(dialogWnd.queue.front().text, "選択部隊を退却させますか？");
    EXPECT_EQ(dialogWnd.queue.front().buttons, 2);
    EXPECT_EQ(player.troopSelection.size(), 1u) << "the question keeps the selection";
}

// Clear acts on release. It empties both the troop selection and the single-unit troop, and the
// selectionChanged link then refreshes the window, which closes it because nothing is selected.
TEST_F(TroopWndTest, TheClearButtonEmptiesTheSelectionAndTheWindowCloses) {
    Troop* troop = addTroop();
    addUnit(troop, true);
    Troop* single = &player.unitSelectionTroop;
    player.troopSelection = {troop};
    wnd.refresh();
    ASSERT_TRUE(wnd.isOpen(false));
    EXPECT_EQ(press(TroopWnd::kClear), kMouseCapture);
    EXPECT_TRUE(wnd.isOpen(false)) << "acts on release";
    const Point p = at(TroopWnd::kClear);
    EXPECT_EQ(wnd.onRelease(p.x, p.y), kMouseHandled);
    EXPECT_TRUE(player.troopSelection.empty());
    EXPECT_TRUE(single->members.empty());
    EXPECT_FALSE(wnd.isOpen(false));
}

// The first hover over a button records it and opens the help window; a second hover over the same
// button is ignored, so the help is not shown again. Leaving also answers ignored but forgets the
// hovered button.
TEST_F(TroopWndTest, HoveringShowsEachButtonsHelpOnce) {
    Troop* troop = addTroop();
    addUnit(troop, true);
    player.troopSelection = {troop};
    wnd.refresh();
    for (const int32_t button : {TroopWnd::kClear, TroopWnd::kAuto, TroopWnd::kForbid}) {
        SCOPED_TRACE(button);
        const Point p = at(button);
        EXPECT_EQ(wnd.onHover(p.x, p.y), kMouseHandled);
        EXPECT_EQ(wnd.hoveredButton, button);
        EXPECT_TRUE(helpWnd.isOpen(false));
        EXPECT_EQ(wnd.onHover(p.x, p.y), kMouseIgnored) << "the same button again";
    }
    EXPECT_EQ(std::string(TroopWnd::helpText(TroopWnd::kFixed)), "固定モードにします\n敵が近くにいても一切動きません");
    EXPECT_EQ(wnd.onLeave(), kMouseIgnored);
    EXPECT_EQ(wnd.hoveredButton, kNoneValue);
}

// 射撃 and 剣 set their mode with a left press. A right press drops a mode only when that mode is the
// current one; 剣 right while shooting leaves the shooting mode as it is. Going back to the
// standard mode also makes every skill usable again.
TEST_F(TroopWndTest, ShootAndSwordAreChosenLeftAndDroppedRightOnlyWhenTheyAreTheMode) {
    struct Case {
        const char* name;
        const char* startMode; // a kind record's "attr", or empty for the standard mode
        int32_t button;
        bool left;
        const char* endMode;
    };
    const std::vector<Case> cases = {
        {"射撃 left", "", TroopWnd::kShoot, true, "special"},
        {"剣 left", "", TroopWnd::kSword, true, "sword"},
        {"射撃 right while shooting", "special", TroopWnd::kShoot, false, ""},
        {"剣 right while shooting", "special", TroopWnd::kSword, false, "special"},
        {"剣 right while in the sword mode", "sword", TroopWnd::kSword, false, ""},
    };
    SkillData blade;
    blade.func = SkillData::kSword;
    SkillData blast;
    blast.func = SkillData::kMissile;
    blast.special = 3;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        player.releaseUnits();
        Troop* troop = addTroop();
        Unit* u = addUnit(troop, true, {&blade, &blast});
        // These flags let the unit take the sword and shooting modes at all.
        u->hasSword = u->hasSpecial = 1;
        // An empty startMode leaves the unit in the emptySkill mode that addUnit gave it.
        if (*c.startMode) {
            ASSERT_TRUE(u->setSkillMode(BuiltinSkills::kindRecord(c.startMode)));
        }
        player.troopSelection = {troop};
        wnd.refresh();
        EXPECT_EQ(press(c.button, c.left), kMousePaged);
        const SkillData* expected = *c.endMode ? BuiltinSkills::kindRecord(c.endMode) : BuiltinSkills::emptySkill();
        EXPECT_EQ(u->skillMode, expected);
        if (!*c.endMode) {
            EXPECT_EQ(u->usableSkills, u->skills);
        }
    }
}

} // namespace
