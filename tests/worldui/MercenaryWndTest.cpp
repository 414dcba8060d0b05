// The hiring window: the entries it lists and how, which troop a hire joins, the batches of a
// right click, the refusals, the money, where it opens, and an employer destroyed while it is open.
#include "worldui/MercenaryWnd.h"

#include "base/Globals.h"
#include "engine/ui/ButtonFlashMark.h"
#include "engine/ui/FrameWndFixture.h"
#include "engine/ui/SharedFonts.h"
#include "flow/DialogWnd.h"
#include "flow/Player.h"
#include "gamedata/GameData.h"
#include "gamedata/GameDataTestUtil.h"
#include "gamedata/UnitData.h"
#include "worldui/CharaWnd.h"
#include "worldui/StatusWnd.h"
#include "worldui/WorldWndFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

using worldwndtest::pixelsOf;

// Hiring script: soldier (100) and pikeman (50) share the fkey infantry; captain has no price and
// friend = allclass; the unit mw_sell is a soldier priced 70. mw_hire lists six tags, one of
// which, mw_nothing, names nothing. mw_many repeats archer 51 times.
const char* const kMercWorld = R"(
race human
{
	name = 人
}
race orc
{
	name = 鬼
}
class soldier
{
	name = 兵士
	race = human
	price = 100
	fkey = infantry
}
class pikeman
{
	name = 槍兵
	race = human
	price = 50
	fkey = infantry
}
class archer
{
	name = 弓兵
	race = human
	price = 30
	level = 3
}
class captain
{
	name = 隊長
	race = human
	friend = allclass
}
class brute
{
	name = 鬼兵
	race = orc
	price = 10
}
unit mw_sell
{
	class = soldier
	race = human
	name = 流れ者
	price = 70
}
context
{
	mw_hire = mw_sell, archer, soldier, mw_nothing, brute, pikeman
	mw_many = archer*51
}
)";

// Indices of the mw_hire entries, in list order.
enum : int32_t { kSell, kArcher, kSoldier, kNothing, kBrute, kPikeman };

using MwWindow = worldwndtest::RecordedWithHelp<MercenaryWnd>;

class MercenaryWndTest : public worldwndtest::WorldWndFixture<MwWindow> {
  protected:
    std::string worldText() const override { return kMercWorld; }
    // The window reads the hire list from the "mercenary" variable, so it is set to mw_hire before
    // any test opens the window.
    void setUpOthers() override {
        tempStatusWnd.setup();
        tempStatusWnd.reset(&game, &player);
        data().setVariableText("mercenary", "mw_hire", true);
    }
    void tearDownOthers() override {
        tempStatusWnd.close(false);
        tempStatusWnd.reset(nullptr, nullptr);
    }
    void money(int32_t amount) { data().setVariableInt("money", amount, true); }
    int32_t money() { return data().getVariable("money").value; }
    // An actor troop: the leader and its members of one tag.
    UnitData* troop(const char* tag, int32_t members, int32_t priority) {
        UnitData* leader = data().createPerson(tag, false, false);
        leader->isActor = leader->isLeader = true;
        leader->sortPriority = priority;
        for (int32_t k = 0; k < members; ++k) {
            UnitData* member = data().createPerson(tag, false, false);
            member->isActor = true;
            leader->troopMembers.push_back(member->id);
        }
        return leader;
    }
    // Opened beside a formation window standing at the given place, grown to its full size.
    void openBeside(UnitData* employer, const Rect& troops) {
        // The formation window counts as open at the given rect only during open(), which places
        // the window beside it. finishOpening then brings the window to full size.
        charaWnd.opened = true;
        charaWnd.rect = troops;
        window.open(employer, Point{troops.left + 20, troops.top + 20});
        charaWnd.opened = false;
        finishOpening();
    }
    // For this formation rect the window opens with its left edge at 512, the formation's right
    // edge.
    void openFor(UnitData* employer) { openBeside(employer, Rect{64, 142, 512, 626}); }
    // A screen point inside entry i's picture box, the list scrolled as it is.
    Point onEntry(int32_t i) const { return at(MercenaryWnd::pictureBox(i)); }
    void click(int32_t i, bool left) { clickAt(onEntry(i), left); }
    std::vector<UnitData*> actorLeaders() { return data().getActorLeaders(); }
};

TEST_F(MercenaryWndTest, SetUpMakesTheMerceWindowWithRoomForFiftyEntries) {
    EXPECT_EQ(window.name, "merce");
    EXPECT_TRUE(window.hasCloseBox);
    EXPECT_TRUE(window.movable);
    EXPECT_EQ(window.frameSkin, 0);
    EXPECT_EQ(window.skinAlpha, 224);
    EXPECT_EQ(window.headerHeight(), 40);
    EXPECT_EQ(window.contentDC.width(), 280);
    // Room for fifty rows of 80 pixels plus 8: 4008 pixels.
    EXPECT_EQ(window.contentDC.height(), 50 * 80 + 8);
    EXPECT_EQ(window.entryCount, 0);
    EXPECT_EQ(window.pressed, kNoneValue);
    EXPECT_EQ(window.hovered, kNoneValue);
}

TEST_F(MercenaryWndTest, TheListTakesTheHireEntriesWithTheirPricesAndWhatMoneyAffords) {
    // With 70 money an entry is affordable when its price is no more than the money. mw_sell at
    // exactly 70 is affordable, soldier at 100 is not, and mw_nothing is never affordable despite
    // its price of 0.
    money(70);
    openFor(nullptr);
    ASSERT_EQ(window.entryCount, 6);
    struct Expected {
        const char* tag;
        int32_t price;
        bool affordable;
    };
    const std::array<Expected, 6> expected{{{"mw_sell", 70, true},
                                            {"archer", 30, true},
                                            {"soldier", 100, false},
                                            // Naming nothing: it would make an empty person.
                                            {"mw_nothing", 0, false},
                                            {"brute", 10, true},
                                            {"pikeman", 50, true}}};
    for (int32_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(expected[i].tag);
        EXPECT_EQ(window.entries[i].tag, expected[i].tag);
        EXPECT_EQ(window.entries[i].price, expected[i].price);
        EXPECT_EQ(window.entries[i].affordable, expected[i].affordable);
        // Row i's picture box is {4, 80i+4, 52, 80i+68}; for the soldier (i = 2) that is {4, 164,
        // 52, 228}. Six rows make the content 6*80+8 = 488 high.
        EXPECT_EQ(wndtest::box(window.entries[i].box), (std::array<int32_t, 4>{4, 80 * i + 4, 52, 80 * i + 68}));
    }
    EXPECT_EQ(window.contentRect.bottom, 6 * 80 + 8);
    EXPECT_TRUE(window.hasScrollBar);
    EXPECT_FALSE(MercenaryWnd::isHireable(data(), "mw_nothing"));
    EXPECT_TRUE(MercenaryWnd::isHireable(data(), "archer"));
    EXPECT_TRUE(MercenaryWnd::isHireable(data(), "mw_sell"));

    // A press on an entry money does not reach, or one naming nothing, is only taken.
    for (const int32_t i : {kSoldier, kNothing}) {
        const Point p = onEntry(i);
        EXPECT_EQ(window.onPress(true, p.x, p.y), kMouseHandled);
        EXPECT_EQ(window.pressed, kNoneValue);
    }
    const size_t before = data().persons.size();
    money(1000);
    // After more money and a rebuild, a click on mw_nothing still creates no person and takes no
    // money.
    window.buildList(true);
    click(kNothing, true);
    EXPECT_EQ(data().persons.size(), before);
    EXPECT_EQ(money(), 1000);

    // No list, or a list name naming nothing: only the title.
    for (const char* name : {"", "mw_unknown"}) {
        // An empty list name and a name that lists nothing both leave zero entries, and the
        // content is cut to the visible height.
        data().setVariableText("mercenary", name, true);
        window.buildList(true);
        EXPECT_EQ(window.entryCount, 0) << name;
        EXPECT_EQ(window.contentRect.bottom, MercenaryWnd::kVisibleHeight);
    }
}

TEST_F(MercenaryWndTest, TheTitleNamesTheEmployerAndTheEntriesShowWhatMoneyAffords) {
    if (!sharedFont(14, false))
        GTEST_SKIP() << "no font";
    money(70);
    UnitData* leader = troop("soldier", 0, 0);
    openFor(leader);
    const Rect& c = window.clientRect;
    const Rect titleBand{c.left, c.top, c.right, c.top + 32};
    // Yellow title pixels are counted in the top 32 pixels of the client area; with an employer
    // they are compared later against the plain title.
    const int32_t named = pixelsOf(window.windowPicture().bitmap, titleBand, 0xFFFF00);
    EXPECT_GT(named, 20);
    // Lines of an affordable entry in white with a raised edge; of a dear one in pink without.
    const auto lines = [](int32_t i) { return Rect{60, 80 * i, 280, 80 * i + 68}; };
    EXPECT_GT(pixelsOf(window.contentDC.bitmap, lines(kSell), 0xFFFFFF), 20);
    EXPECT_EQ(pixelsOf(window.contentDC.bitmap, lines(kSell), 0xFFA0A0), 0);
    EXPECT_GT(pixelsOf(window.contentDC.bitmap, lines(kSoldier), 0xFFA0A0), 5);
    EXPECT_EQ(pixelsOf(window.contentDC.bitmap, lines(kSoldier), 0xFFFFFF), 0);
    const Rect sell = MercenaryWnd::pictureBox(kSell), soldier = MercenaryWnd::pictureBox(kSoldier);
    // An affordable entry's picture box is drawn over; a dear entry's box is left at the text key
    // colour at its corner.
    EXPECT_NE(window.contentDC.bitmap.pixel(sell.left, sell.top) & 0xFFFFFF, plat::kTextKeyColour);
    EXPECT_EQ(window.contentDC.bitmap.pixel(soldier.left, soldier.top) & 0xFFFFFF, plat::kTextKeyColour);
    // Nothing below the last entry.
    EXPECT_EQ(pixelsOf(window.contentDC.bitmap, Rect{0, 6 * 80, 280, 12 * 80}, 0xFFFFFF), 0);

    // Without an employer the title is the plain one, which is shorter.
    window.close(false);
    openFor(nullptr);
    const int32_t plain = pixelsOf(window.windowPicture().bitmap, titleBand, 0xFFFF00);
    EXPECT_GT(plain, 20);
    EXPECT_NE(plain, named);
}

TEST_F(MercenaryWndTest, FiftyOneEntriesListFiftyAndTheLastIsHiredAfterScrolling) {
    data().setVariableText("mercenary", "mw_many", true);
    // Money for exactly one archer at 30. The list stops at fifty entries, and entry 49, reached
    // after scrolling to the end, still hires into the archer troop, leaving 0.
    money(30);
    troop("archer", 0, 0);
    openFor(nullptr);
    ASSERT_EQ(window.entryCount, 50);
    EXPECT_EQ(window.contentRect.bottom, 50 * 80 + 8);
    // Every row lies inside the content picture.
    EXPECT_LE(window.entries[49].box.bottom, window.contentDC.height());
    window.scrollBy(INT32_MAX);
    click(49, true);
    EXPECT_EQ(money(), 0);
    EXPECT_EQ(actorLeaders().front()->troopMembers.size(), 1u);
}

struct LeaderSpec {
    const char* tag;
    int32_t members;
    int32_t priority;
};

// Values of HireCase::into besides a leader index: a new troop was formed, or the hire was
// refused.
constexpr int32_t kNewTroop = -1;
constexpr int32_t kRefused = -2;

struct HireCase {
    const char* note;
    std::vector<LeaderSpec> leaders;
    int32_t employer; // an index into leaders, or -1
    // The "capacity" variable. A new troop is formed only while the number of troops is below it;
    // at or above it the hire must fit an existing troop.
    int32_t capacity;
    int32_t money;
    int32_t entry;
    bool left;
    int32_t into; // an index into leaders, kNewTroop or kRefused
    int32_t hired;
    int32_t moneyAfter;
};

TEST_F(MercenaryWndTest, AHireJoinsTheEmployerAFittingTroopOrANewOneAndIsPaid) {
    // Right-click worked numbers: a troop of 2 has 5 places, so 300 money buys 3 soldiers and
    // leaves 0, while 1000 buys 5 and leaves 500. A new troop takes a leader plus 7 members, 8
    // hires for 800, leaving 9200. The employer's troop of 5 takes only 2, leaving 9800.
    const std::vector<HireCase> cases = {
        {"money equal to the price leaves 0", {{"soldier", 0, 0}}, -1, 1, 100, kSoldier, true, 0, 1, 0},
        {"the same class before a troop of higher priority",
         {{"captain", 0, 0}, {"soldier", 0, 1}}, -1, 2, 500, kSoldier, true, 1, 1, 400},
        {"the leaders are walked by priority, not by age",
         {{"soldier", 0, 5}, {"soldier", 0, 1}}, -1, 2, 500, kSoldier, true, 1, 1, 400},
        {"the same fkey counts as the same class",
         {{"captain", 0, 0}, {"pikeman", 0, 1}}, -1, 2, 500, kSoldier, true, 1, 1, 400},
        {"a unit hires as its class", {{"captain", 0, 0}, {"soldier", 0, 1}}, -1, 2, 500, kSell, true, 1, 1, 430},
        {"a full troop of the class is passed over",
         {{"soldier", 7, 0}, {"soldier", 0, 1}}, -1, 2, 500, kSoldier, true, 1, 1, 400},
        {"a new troop while below the capacity", {{"captain", 0, 0}}, -1, 2, 500, kArcher, true, kNewTroop, 1, 470},
        {"no troops yet", {}, -1, 1, 500, kArcher, true, kNewTroop, 1, 470},
        {"at the capacity any troop that takes it", {{"brute", 0, 0}, {"captain", 0, 1}}, -1, 2, 500, kArcher, true,
         1, 1, 470},
        {"the employer before every other", {{"soldier", 0, 0}, {"captain", 0, 1}}, 1, 2, 500, kSoldier, true, 1, 1,
         400},
        {"an employer that refuses is dropped at the first hire",
         {{"soldier", 0, 0}, {"brute", 0, 1}}, 1, 2, 500, kSoldier, true, 0, 1, 400},
        {"a full employer is dropped at the first hire",
         {{"soldier", 0, 0}, {"captain", 7, 1}}, 1, 2, 500, kSoldier, true, 0, 1, 400},
        {"right: money for three, five places", {{"soldier", 2, 0}}, -1, 1, 300, kSoldier, false, 0, 3, 0},
        {"right: money for ten fills the troop to seven", {{"soldier", 2, 0}}, -1, 1, 1000, kSoldier, false, 0, 5,
         500},
        {"right: a new troop fills up to seven members", {{"brute", 0, 0}}, -1, 2, 10000, kSoldier, false,
         kNewTroop, 8, 9200},
        {"right: the employer's troop only", {{"soldier", 0, 0}, {"captain", 5, 1}}, 1, 2, 10000, kSoldier, false, 1,
         2, 9800},
        {"no troop takes it and the capacity is reached", {{"brute", 0, 0}}, -1, 1, 500, kSoldier, true, kRefused, 0,
         500},
        {"a negative capacity", {{"brute", 0, 0}}, -1, -3, 500, kSoldier, false, kRefused, 0, 500},
        {"full troops at the capacity", {{"soldier", 7, 0}, {"captain", 7, 1}}, -1, 2, 500, kSoldier, true, kRefused,
         0, 500},
    };
    for (const HireCase& c : cases) {
        SCOPED_TRACE(c.note);
        // Each case reloads the world and points the player at it before the variables and troops
        // are made.
        world = gdtest::load(kMercWorld);
        player.gameData = world->data.get();
        data().setVariableText("mercenary", "mw_hire", true);
        data().setVariableInt("capacity", c.capacity, true);
        money(c.money);
        std::vector<UnitData*> leaders;
        for (const LeaderSpec& l : c.leaders)
            leaders.push_back(troop(l.tag, l.members, l.priority));
        const size_t before = data().persons.size();
        dialogWnd.queue.clear();
        window.close(false);
        openFor(c.employer >= 0 ? leaders[c.employer] : nullptr);

        click(c.entry, c.left);
        EXPECT_EQ(money(), c.moneyAfter);
        EXPECT_EQ(data().persons.size(), before + c.hired);
        // decide1 plays on every click, including the refused ones.
        EXPECT_EQ(window.sounds, std::vector<std::string>{"decide1"});
        for (size_t k = 0; k < leaders.size(); ++k) {
            // Only the troop named by into gains the hires; every other keeps its member count.
            const size_t joined = c.into == static_cast<int32_t>(k) ? c.hired : 0;
            EXPECT_EQ(leaders[k]->troopMembers.size(), c.leaders[k].members + joined) << k;
        }
        const std::vector<UnitData*> now = actorLeaders();
        EXPECT_EQ(now.size(), leaders.size() + (c.into == kNewTroop ? 1 : 0));
        if (c.into == kNewTroop) {
            for (UnitData* leader : now) {
                if (std::find(leaders.begin(), leaders.end(), leader) == leaders.end()) {
                    // The new troop's leader is itself one of the hires, so it holds hired - 1
                    // members.
                    EXPECT_EQ(leader->troopMembers.size(), static_cast<size_t>(c.hired - 1));
                }
            }
        }
        // Every hired person acts for the player; only one heading a new troop leads.
        int32_t actors = 0;
        for (const auto& [id, person] : data().persons)
            actors += person->isActor;
        int32_t listedBefore = 0;
        for (const LeaderSpec& l : c.leaders)
            listedBefore += 1 + l.members;
        // Actors are the listed leaders and members plus every hire.
        EXPECT_EQ(actors, listedBefore + c.hired);
        if (c.into == kRefused) {
            ASSERT_EQ(dialogWnd.queue.size(), 1u);
            const DialogEntry& e = dialogWnd.queue.front();
            EXPECT_EQ(e.text, "部隊の最大数を越えてしまいます");
            EXPECT_EQ(e.buttons, 1);
            EXPECT_EQ(e.tag, "");
            EXPECT_EQ(e.frames, 50);
            EXPECT_EQ(e.sound, "error1");
        } else {
            EXPECT_TRUE(dialogWnd.queue.empty());
        }
        // A troop never holds more than seven.
        for (UnitData* leader : now)
            EXPECT_LE(leader->troopMembers.size(), 7u);
    }
}

TEST_F(MercenaryWndTest, AMissingMemberStillTakesAPlace) {
    // Six members plus the id "mw_gone", which names no person, fill the seven places. At capacity
    // 1 no new troop may be formed, so the right click is refused: one dialog and no money taken.
    UnitData* leader = troop("soldier", 6, 0);
    leader->troopMembers.push_back("mw_gone");
    data().setVariableInt("capacity", 1, true);
    money(1000);
    openFor(leader);
    click(kSoldier, false);
    EXPECT_EQ(leader->troopMembers.size(), 7u);
    EXPECT_EQ(money(), 1000);
    ASSERT_EQ(dialogWnd.queue.size(), 1u);
}

TEST_F(MercenaryWndTest, APressAndAReleaseOffTheBoxHireNothing) {
    troop("soldier", 0, 0);
    money(1000);
    openFor(nullptr);
    const Point first = onEntry(kSell), second = onEntry(kArcher);
    // A release with nothing pending is ignored.
    EXPECT_EQ(window.onRelease(first.x, first.y), kMouseIgnored);
    // A right press captures and is remembered with pressedLeft false.
    EXPECT_EQ(window.onPress(false, first.x, first.y), kMouseCapture);
    EXPECT_EQ(window.pressed, kSell);
    EXPECT_FALSE(window.pressedLeft);
    // A second press while one is pending is only taken.
    EXPECT_EQ(window.onPress(true, second.x, second.y), kMouseHandled);
    EXPECT_EQ(window.pressed, kSell);
    // Releasing over another entry clears the press without hiring.
    EXPECT_EQ(window.onRelease(second.x, second.y), kMouseHandled);
    EXPECT_EQ(window.pressed, kNoneValue);
    EXPECT_EQ(money(), 1000);
    // Content x 200 lies right of every picture box (x 4 to 52), so a press there is ignored. No
    // click ever reached an entry, so no sound played.
    const Point off{window.rect.left + window.contentViewRect.left + 200,
                    window.rect.top + window.contentViewRect.top + 4};
    EXPECT_EQ(window.onPress(true, off.x, off.y), kMouseIgnored);
    EXPECT_TRUE(window.sounds.empty());
}

TEST_F(MercenaryWndTest, ItOpensBesideTheFormationWindowOnTheSideAwayFromTheScreenCentre) {
    UnitData* leader = troop("soldier", 0, 0);
    openBeside(nullptr, Rect{64, 142, 512, 626});
    // windowRect's right and bottom are taken as the window's width and height.
    const int32_t w = window.windowRect.right, h = window.windowRect.bottom;
    EXPECT_EQ(wndtest::box(window.rect), (std::array<int32_t, 4>{512, 142, 512 + w, 142 + h}));
    // The header names the employer when there is one.
    EXPECT_TRUE(window.employerId.empty());
    window.close(false);
    const int32_t right = screenWidth - 40;
    // With the formation window at the screen's right, the window opens on its left side, its
    // right edge at right - 448.
    openBeside(leader, Rect{right - 448, 30, right, 514});
    EXPECT_EQ(wndtest::box(window.rect), (std::array<int32_t, 4>{right - 448 - w, 30, right - 448, 30 + h}));
    EXPECT_EQ(window.employerId, leader->id);
    EXPECT_EQ(window.employer(), leader);

    // Opened from the closed state it grows out of the click.
    window.close(false);
    charaWnd.opened = true;
    charaWnd.rect = Rect{64, 142, 512, 626};
    // Opened from closed, the window plays "open" and grows from the click at (300, 200). It
    // starts at alpha 48 and width 32, takes 8 steps each way, and ends at the same place as the
    // first opening.
    window.open(nullptr, Point{300, 200});
    charaWnd.opened = false;
    EXPECT_EQ(window.sounds, std::vector<std::string>{"open"});
    EXPECT_TRUE(window.isOpen(true));
    EXPECT_TRUE(window.fade.absolute);
    EXPECT_EQ(window.fade.anchor.x, 300);
    EXPECT_EQ(window.fade.anchor.y, 200);
    EXPECT_EQ(window.fade.startAlpha, 48);
    EXPECT_EQ(window.fade.startWidth, 32);
    EXPECT_EQ(window.fade.openSteps, 8);
    EXPECT_EQ(window.fade.closeSteps, 8);
    EXPECT_EQ(wndtest::box(window.finalRect), (std::array<int32_t, 4>{512, 142, 512 + w, 142 + h}));
    EXPECT_EQ(listed(&window), 1);
}

TEST_F(MercenaryWndTest, AnEmployerDestroyedWhileOpenIsNoEmployer) {
    UnitData* soldiers = troop("soldier", 0, 0);
    UnitData* captain = troop("captain", 0, 1);
    data().setVariableInt("capacity", 2, true);
    money(1000);
    openFor(captain);
    ASSERT_EQ(window.employer(), captain);
    // Deleting the employer clears employerId. After a rebuild, a soldier hire goes to the soldier
    // troop by class and costs 100.
    data().deletePerson(captain);
    EXPECT_EQ(window.employer(), nullptr);
    EXPECT_TRUE(window.employerId.empty());
    window.buildList(true);
    click(kSoldier, true);
    EXPECT_EQ(soldiers->troopMembers.size(), 1u);
    EXPECT_EQ(money(), 900);

    // A world swapped under the window: the id is looked up in the new one.
    UnitData* other = troop("captain", 0, 2);
    openFor(other);
    // In the new world, whose recordGeneration is set to 7, the stored id finds no person and
    // employer() gives null.
    world = gdtest::load(kMercWorld);
    player.gameData = world->data.get();
    world->data->recordGeneration = 7;
    EXPECT_EQ(window.employer(), nullptr);
}

TEST_F(MercenaryWndTest, HoverFlashesTheEntryAndOffTheEntriesShowsTheHelpOnce) {
    money(1000);
    openFor(nullptr);
    const Point first = onEntry(kSell);
    EXPECT_EQ(window.onHover(first.x, first.y), kMouseHandled);
    EXPECT_EQ(window.hovered, kSell);
    EXPECT_TRUE(inView(&buttonFlashMark));
    // Hovering the same entry again is ignored; only a change of what is hovered is handled.
    EXPECT_EQ(window.onHover(first.x, first.y), kMouseIgnored);
    const Point off{window.rect.left + window.contentViewRect.left + 200,
                    window.rect.top + window.contentViewRect.top + 4};
    // Off the entries, hovered becomes kWindowHovered, the flash mark is hidden and the help is
    // shown once.
    EXPECT_EQ(window.onHover(off.x, off.y), kMouseHandled);
    EXPECT_EQ(window.hovered, MercenaryWnd::kWindowHovered);
    EXPECT_FALSE(inView(&buttonFlashMark));
    EXPECT_EQ(window.onHover(off.x, off.y), kMouseIgnored);
    EXPECT_EQ(window.helps, std::vector<std::string>{"左クリックすると一人雇います。\n右クリックすると一部隊単位でまとめて雇えます。"});
    window.onHover(onEntry(kArcher).x, onEntry(kArcher).y);
    // Leaving is ignored as a mouse event, but it still clears hovered and hides the flash mark.
    EXPECT_EQ(window.onLeave(), kMouseIgnored);
    EXPECT_EQ(window.hovered, kNoneValue);
    EXPECT_FALSE(inView(&buttonFlashMark));
}

TEST_F(MercenaryWndTest, ResetForgetsTheEntriesAndTheIndices) {
    money(1000);
    openFor(nullptr);
    const Point p = onEntry(kSell);
    window.onPress(true, p.x, p.y);
    window.onHover(p.x, p.y);
    window.close(false);
    // reset() forgets the entries and any pending press or hover from before the close.
    window.reset(&game, &player);
    EXPECT_EQ(window.entryCount, 0);
    EXPECT_EQ(window.pressed, kNoneValue);
    EXPECT_EQ(window.hovered, kNoneValue);
}

} // namespace
