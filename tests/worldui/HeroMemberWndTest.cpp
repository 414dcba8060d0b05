// The hero member window: the played person's troop in eight slots, the front/back toggles, the
// status window of a left click, the right drag that reorders the members, the hover, and
// records destroyed while the window shows them.
#include "worldui/HeroMemberWnd.h"

#include "base/Globals.h"
#include "engine/ui/ButtonFlashMark.h"
#include "engine/ui/FrameWndFixture.h"
#include "engine/ui/SharedFonts.h"
#include "flow/DialogWnd.h"
#include "flow/Player.h"
#include "gamedata/GameDataTestUtil.h"
#include "gamedata/UnitData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// One class and one leader unit; every member the tests make is a hmw_soldier.
const char* const kHeroMemberWorld = R"(
class hmw_soldier
{
	name = 兵士
	exp = 100
}
unit hmw_hero
{
	name = 勇者
	class = hmw_soldier
}
)";

// Replaces the window's side effects with records: sounds, help texts, the ids of shown status and
// temporary status, and counts of status and hover closes. statusPerson returns the last unit
// shown, so the window sees its own status as open until closeStatus clears it.
class RecordingMemberWnd : public HeroMemberWnd {
  public:
    std::vector<std::string> sounds, helps, statusShown, tempShown;
    int32_t statusCloses = 0;
    int32_t hoverCloses = 0;
    UnitData* statusUnit = nullptr;

  protected:
    void playSoundNamed(std::string_view name) override { sounds.emplace_back(name); }
    void showHelp(std::string_view text) override { helps.emplace_back(text); }
    void showStatus(UnitData& unit) override {
        statusUnit = &unit;
        statusShown.push_back(unit.id);
    }
    void closeStatus() override {
        statusUnit = nullptr;
        ++statusCloses;
    }
    UnitData* statusPerson() override { return statusUnit; }
    void showTempStatus(const UnitData& unit) override { tempShown.push_back(unit.id); }
    void closeHoverWindows() override { ++hoverCloses; }
};

class HeroMemberWndTest : public wndtest::WndFixture {
  protected:
    // World data and the player are wired before the dialog and the window are reset onto game and
    // player; the hero is then made leader and the played person.
    void SetUp() override {
        WndFixture::SetUp();
        createSharedFonts();
        window.setup();
        world = gdtest::load(kHeroMemberWorld);
        player.gameData = world->data.get();
        player.gameEvent = &world->event;
        dialogWnd.reset(&game, &player);
        window.reset(&game, &player);
        UnitData& h = make("hmw_hero");
        h.isLeader = true;
        data().setPlayerPerson(h);
    }
    // Closes and unbinds the window and the global dialog and hides the flash mark, so no state
    // outlives the test.
    void TearDown() override {
        window.close(false);
        window.reset(nullptr, nullptr);
        dialogWnd.queue.clear();
        dialogWnd.reset(nullptr, nullptr);
        buttonFlashMark.hide(&game);
        deleteSharedFonts();
        WndFixture::TearDown();
    }

    GameData& data() { return *world->data; }
    UnitData& hero() { return *data().playerPerson; }
    // Returns the person with this id, or creates a hmw_soldier and renames it; the map node is
    // extracted and reinserted so the persons key matches the new id.
    UnitData& make(const std::string& id) {
        UnitData* p = data().findPerson(id);
        if (!p) {
            p = data().createPerson("hmw_soldier", false, false);
            auto node = data().persons.extract(p->id);
            node.key() = id;
            p->id = id;
            data().persons.insert(std::move(node));
        }
        return *p;
    }
    // The hero's members; ids starting with "gone" get no record.
    void members(std::initializer_list<std::string> ids) {
        // Every id goes into the troop list, even those left without a record.
        hero().troopMembers.clear();
        for (const std::string& id : ids) {
            hero().troopMembers.push_back(id);
            // True when id does not start with gone, since rfind from position 0 only matches a
            // prefix.
            if (id.rfind("gone", 0) != 0)
                make(id);
        }
    }
    // Opens the window and runs 12 frames to finish opening, then drops the opening sounds so each
    // test sees only its own.
    void openWindow() {
        window.open(Point{100, 100});
        for (int i = 0; i < 12; ++i)
            window.act();
        window.sounds.clear();
    }
    // A screen point 4 pixels inside the top-left of a content rectangle, with the window's
    // position and content view offset added.
    Point at(const Rect& r) const {
        return Point{window.rect.left + window.contentViewRect.left + r.left + 4,
                     window.rect.top + window.contentViewRect.top + r.top + 4};
    }
    std::vector<std::string> shownIds() const {
        return std::vector<std::string>(window.slotIds.begin(), window.slotIds.end());
    }

    std::unique_ptr<gdtest::World> world;
    RecordingMemberWnd window;
};

// Slot 2's picture is 40 wide and 52 tall at x 136; its front and back toggles sit in the 16
// pixels to its left, front above back.
TEST_F(HeroMemberWndTest, SetUpMakesAFramedWindowWithATitleBand) {
    EXPECT_EQ(window.name, "spot");
    EXPECT_TRUE(window.hasCloseBox);
    EXPECT_TRUE(window.movable);
    EXPECT_EQ(window.headerHeight(), 30);
    EXPECT_EQ(window.contentDC.width(), 464);
    EXPECT_EQ(window.contentDC.height(), 80);
    EXPECT_EQ(window.configuredSkinAlpha, 224);
    EXPECT_EQ(window.titleBand.right, window.clientRect.right - 24);
    EXPECT_EQ(window.titleText.left, window.titleBand.left + 16);
    EXPECT_EQ(wndtest::box(HeroMemberWnd::slotRect(2)), wndtest::box(Rect{136, 8, 176, 60}));
    EXPECT_EQ(wndtest::box(HeroMemberWnd::frontRect(2)), wndtest::box(Rect{120, 14, 136, 34}));
    EXPECT_EQ(wndtest::box(HeroMemberWnd::backRect(2)), wndtest::box(Rect{120, 34, 136, 54}));
}

TEST_F(HeroMemberWndTest, TheSlotsShowTheLeaderAndItsFirstSevenMembers) {
    members({"m1", "gone1", "m2", "m3", "m4", "m5", "m6", "m7"});
    openWindow();
    // Slot 0 is the leader and slots 1 to 7 take the first seven members in order: gone1 keeps its
    // place as an empty id with no person, and m7, the eighth member, is not shown.
    EXPECT_EQ(shownIds(), (std::vector<std::string>{"hmw_hero", "m1", "", "m2", "m3", "m4", "m5", "m6"}));
    EXPECT_EQ(window.slotPersons[2], nullptr);
    EXPECT_TRUE(window.isOpen(true));
    // The window is centred horizontally.
    EXPECT_EQ(window.rect.left, (screenWidth - (window.rect.right - window.rect.left)) / 2);
}

TEST_F(HeroMemberWndTest, TheTogglesSetTheFrontLineOfTheirSlotsPerson) {
    members({"m1", "gone1"});
    openWindow();
    // F sets frontLine and B clears it, each with the change sound and kMousePaged; an empty
    // slot's toggle is ignored and plays nothing.
    const struct {
        const char* note;
        Rect box;
        const char* id;
        bool front;
        int32_t answer;
    } cases[] = {
        {"the leader's B", HeroMemberWnd::backRect(0), "hmw_hero", false, kMousePaged},
        {"the leader's F", HeroMemberWnd::frontRect(0), "hmw_hero", true, kMousePaged},
        {"a member's B", HeroMemberWnd::backRect(1), "m1", false, kMousePaged},
        {"an empty slot's B", HeroMemberWnd::backRect(2), nullptr, false, kMouseIgnored},
    };
    for (const auto& c : cases) {
        window.sounds.clear();
        const Point p = at(c.box);
        EXPECT_EQ(window.onPress(true, p.x, p.y), c.answer) << c.note;
        if (c.id) {
            EXPECT_EQ(data().findPerson(c.id)->frontLine, c.front) << c.note;
            EXPECT_EQ(window.sounds, std::vector<std::string>{"change"}) << c.note;
        } else {
            EXPECT_TRUE(window.sounds.empty()) << c.note;
        }
    }
}

// dropMember works on the member list, where slot s is list entry s − 1 and slot 0 is the leader.
// Dropping a onto c's slot 3 swaps them; a drop past the end moves the member to the back, e.g. b
// onto slot 4 gives a, c, b. The leader's slot, the member's own slot, or a dragged slot beyond
// the list leave the order as it was.
TEST(HeroMemberDrop, AMemberDropSwapsAppendsOrKeepsTheOrder) {
    const struct {
        const char* note;
        int32_t dragged;
        int32_t target;
        std::vector<std::string> after;
    } cases[] = {
        {"on another member", 1, 3, {"c", "b", "a"}},
        {"past the last member", 1, 5, {"b", "c", "a"}},
        {"on the slot right after the last", 2, 4, {"a", "c", "b"}},
        {"on the leader", 2, 0, {"a", "b", "c"}},
        {"on its own slot", 2, 2, {"a", "b", "c"}},
        {"a slot the list no longer has", 5, 1, {"a", "b", "c"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> list = {"a", "b", "c"};
        HeroMemberWnd::dropMember(list, c.dragged, c.target);
        EXPECT_EQ(list, c.after) << c.note;
    }
}

TEST_F(HeroMemberWndTest, ARightDragDropsOnTheLastFramedSlot) {
    members({"m1", "m2", "m3"});
    openWindow();
    const Point leader = at(HeroMemberWnd::pictureRect(0));
    // A right press on the leader is handled without starting a drag.
    EXPECT_EQ(window.onPress(false, leader.x, leader.y), kMousePaged) << "the leader stays";
    EXPECT_EQ(window.draggedSlot, kNoneValue);

    const Point from = at(HeroMemberWnd::pictureRect(3));
    // A right press on a member captures the mouse, remembers its slot and shows the drag view;
    // further presses move the drop target.
    EXPECT_EQ(window.onPress(false, from.x, from.y), kMouseCapture);
    EXPECT_EQ(window.draggedSlot, 3);
    EXPECT_TRUE(inView(&window.dragView));
    const Point over = at(HeroMemberWnd::slotRect(1));
    window.onPress(false, over.x, over.y);
    EXPECT_EQ(window.dropSlot, 1);
    // Released far off every slot: the last framed slot takes it.
    window.onPress(false, 5, 5);
    window.onRelease(5, 5);
    // m3 from slot 3 is swapped with m1 in slot 1, the last framed slot before the release; the
    // drag plays drag then drop and closes the status once.
    EXPECT_EQ(hero().troopMembers, (std::vector<std::string>{"m3", "m2", "m1"}));
    EXPECT_EQ(window.draggedSlot, kNoneValue);
    EXPECT_FALSE(inView(&window.dragView));
    EXPECT_EQ(window.sounds, (std::vector<std::string>{"drag", "drop"}));
    EXPECT_EQ(window.statusCloses, 1);

    // Slot 3 now holds m1; slot 6 is past the last member, so the drop moves m1 to the back, where
    // it already is.
    window.onPress(false, from.x, from.y);
    const Point empty = at(HeroMemberWnd::slotRect(6));
    window.onPress(false, empty.x, empty.y);
    window.onRelease(empty.x, empty.y);
    EXPECT_EQ(hero().troopMembers, (std::vector<std::string>{"m3", "m2", "m1"})) << "m1 was already last";
    // Dragging m3 from slot 1 onto slot 6 moves it to the back.
    window.onPress(false, at(HeroMemberWnd::pictureRect(1)).x, at(HeroMemberWnd::pictureRect(1)).y);
    window.onPress(false, empty.x, empty.y);
    window.onRelease(empty.x, empty.y);
    EXPECT_EQ(hero().troopMembers, (std::vector<std::string>{"m2", "m1", "m3"}));
}

TEST_F(HeroMemberWndTest, AHeldLeftPressOpensTheStatusOnceAndCloseClosesIt) {
    members({"m1"});
    openWindow();
    const Point p = at(HeroMemberWnd::pictureRect(1));
    // A press held over three frames shows m1's status only once.
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_EQ(window.onPress(true, p.x, p.y), kMouseHandled);
    EXPECT_EQ(window.statusShown, std::vector<std::string>{"m1"});
    EXPECT_EQ(window.selectedSlot, 1);
    // After a hover the next press counts as new and shows the status again; pressing the leader
    // selects slot 0.
    window.onHover(p.x, p.y);
    window.onPress(true, p.x, p.y);
    EXPECT_EQ(window.statusShown.size(), 2u) << "a new press after the mouse moved";
    const Point leader = at(HeroMemberWnd::pictureRect(0));
    window.onHover(leader.x, leader.y);
    window.onPress(true, leader.x, leader.y);
    EXPECT_EQ(window.selectedSlot, 0);
    EXPECT_EQ(window.statusShown.back(), "hmw_hero");

    // Closing the window closes the status it opened and clears both the selection and its held
    // flag.
    window.close(false);
    EXPECT_EQ(window.statusCloses, 1);
    EXPECT_EQ(window.selectedSlot, kNoneValue);
    EXPECT_FALSE(window.selectionHeld);
}

TEST_F(HeroMemberWndTest, HoverShowsTheTemporaryStatusOnceAndTheHelpElsewhere) {
    members({"m1"});
    openWindow();
    const Point p = at(HeroMemberWnd::pictureRect(1));
    // The first hover on m1 shows its temporary status; the same hover again is ignored.
    EXPECT_EQ(window.onHover(p.x, p.y), kMouseHandled);
    EXPECT_EQ(window.onHover(p.x, p.y), kMouseIgnored);
    EXPECT_EQ(window.tempShown, std::vector<std::string>{"m1"});
    const Point off = at(HeroMemberWnd::slotRect(5));
    // An empty slot counts as hovering the window itself and shows the usage help, the second help
    // recorded here.
    EXPECT_EQ(window.onHover(off.x, off.y), kMouseHandled);
    EXPECT_EQ(window.hoveredSlot, HeroMemberWnd::kWindowHovered);
    ASSERT_EQ(window.helps.size(), 2u);
    EXPECT_EQ(window.helps[1], "キャラを左クリックするとステータスが表示されます\n"
                               "リーダー以外のキャラを右ドラッグすると位置を変更できます");
    window.onLeave();
    EXPECT_EQ(window.hoveredSlot, kNoneValue);
    // Three hover-window closes are recorded by the end of the hovers and the leave.
    EXPECT_EQ(window.hoverCloses, 3);
}

TEST_F(HeroMemberWndTest, DestroyedMembersLeaveTheirSlotsAndEndADrag) {
    members({"m1", "m2"});
    openWindow();
    const Point from = at(HeroMemberWnd::pictureRect(2));
    window.onPress(false, from.x, from.y);
    ASSERT_EQ(window.draggedSlot, 2);
    // m2's record is deleted mid-drag, and the next frame notices it.
    data().deletePerson(data().findPerson("m2"));
    window.act();
    EXPECT_EQ(window.draggedSlot, kNoneValue);
    EXPECT_FALSE(inView(&window.dragView));
    // The drag ends and m2's slot is emptied.
    EXPECT_EQ(shownIds(), (std::vector<std::string>{"hmw_hero", "m1", "", "", "", "", "", ""}));
    window.onRelease(from.x, from.y);
    // The release after the drag has ended changes nothing, and the id m2 stays in the troop list.
    EXPECT_EQ(hero().troopMembers, (std::vector<std::string>{"m1", "m2"}));
    const Point gone = at(HeroMemberWnd::pictureRect(2));
    // A left press on the emptied slot is ignored and opens no status.
    EXPECT_EQ(window.onPress(true, gone.x, gone.y), kMouseIgnored);
    EXPECT_TRUE(window.statusShown.empty());
}

} // namespace
