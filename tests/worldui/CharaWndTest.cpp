// The troop formation window: its rows and cells, the header, the level labels that train units,
// the status mark, the front and rear boxes, hover texts, the drag over the scroll bar, a drag
// cut short by the window's close, and persons destroyed while the window shows them.
#include "worldui/CharaWnd.h"

#include "base/Globals.h"
#include "flow/DialogWnd.h"
#include "gamedata/GameData.h"
#include "gamedata/UnitData.h"
#include "worldui/CharaWndFixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace {

struct RowCase {
    int64_t capacity;
    int64_t troops;
    int32_t rows;
};

// Traced cases: {3, 2} gives 3 rows from the capacity and {2, 4} gives 4 from the troops. {-5, 2}
// falls back to the troop count, 2. {30, 1} and {1, 40} are cut to 25, and INT64_MAX still gives
// 25, with no overflow into a narrower type.
TEST(CharaWndRows, RowsCoverTheCapacityAndEveryTroopUpToTwentyFive) {
    const std::vector<RowCase> cases = {
        {3, 2, 3}, {0, 0, 0}, {-5, 2, 2}, {-5, 0, 0}, {2, 4, 4}, {30, 1, 25}, {1, 40, 25}, {INT64_MAX, 0, 25},
    };
    for (const RowCase& c : cases)
        EXPECT_EQ(CharaWnd::rowCount(c.capacity, c.troops), c.rows) << c.capacity << " " << c.troops;
}

using CharaWndTest = cwtest::Fixture;

TEST_F(CharaWndTest, SetUpLaysOutTheSpotSkinnedWindowWithRoomForEveryRow) {
    EXPECT_EQ(window.name, "spot");
    EXPECT_TRUE(window.hasCloseBox);
    EXPECT_TRUE(window.movable);
    EXPECT_EQ(window.headerHeight(), 32);
    EXPECT_EQ(window.contentDC.width(), 416);
    // Room for 25 rows of 72 pixels each plus 4 pixels, so the bitmap never needs to grow when
    // rows are added.
    EXPECT_EQ(window.contentDC.height(), 25 * 72 + 4);
    EXPECT_EQ(window.dragCell, kNoneValue);
    EXPECT_EQ(window.markedCell, kNoneValue);
    EXPECT_EQ(window.hoverKey, kNoneValue);
}

// As in openWindow, 12 act calls are enough to finish the opening animation.
TEST_F(CharaWndTest, OpeningPutsTheRightEdgeAtTheScreenCentreAndTheHeaderCounts) {
    troop("a", {"a1"}, 1);
    window.open(Point{10, 10});
    EXPECT_EQ(window.sounds, std::vector<std::string>{"open"});
    EXPECT_EQ(window.openingStep, 0);
    for (int i = 0; i < 12; ++i)
        window.act();
    const int32_t w = window.windowRect.right, h = window.windowRect.bottom;
    // A left edge of (screenWidth - 2w) / 2 puts the right edge at screenWidth / 2 when the width
    // is even. For example, w 300 on a 640-wide screen gives left 20 and right 320.
    EXPECT_EQ(window.rect.left, (screenWidth - 2 * w) / 2);
    EXPECT_EQ(window.rect.top, (screenHeight - h) / 2);
    EXPECT_EQ(window.rows, 3);
    // Two troops, the played person's and a, out of a capacity of 3.
    EXPECT_EQ(window.shownHeader, "プレイヤーの部隊　　2/3");
    EXPECT_EQ(listed(&window), 1);
    // Opened again it stays where it is.
    window.rect = Rect{5, 6, 5 + w, 6 + h};
    window.open(Point{10, 10});
    EXPECT_EQ(window.rect.left, 5);
    EXPECT_EQ(window.sounds.back(), "open");
}

TEST_F(CharaWndTest, RowsShowLeadersMembersGapsLevelsAndMarks) {
    UnitData& p = person("cw_p");
    p.frontLine = true;
    // Nine ids, but a row holds the leader and seven members, so a8 and a9 are not shown. The
    // missing gone1 leaves its cell empty.
    troop("a", {"a1", "gone1", "a3", "a4", "a5", "a6", "a7", "a8", "a9"}, 4);
    // An action turn equal to the current turn marks the unit as having acted this turn, which
    // draws the box checked below.
    person("a3").actionTurn = world->ctrl.turn;
    person("a4").frontLine = false;
    // b, with priority 2, sorts ahead of a, with priority 4, so b takes row 1 and a row 2.
    troop("b", {}, 2).frontLine = false;
    openWindow();

    EXPECT_EQ(window.shownHeader, "プレイヤーの部隊　　3/3");
    EXPECT_EQ(window.rows, 3);
    // Eight cells per row times three rows.
    EXPECT_EQ(window.cellCount, 24);
    // b sorts before a and the priorities are compacted.
    EXPECT_EQ(person("b").sortPriority, 1);
    EXPECT_EQ(person("a").sortPriority, 2);
    const std::vector<std::string> row2 = {"a", "a1", "", "a3", "a4", "a5", "a6", "a7"};
    for (int32_t k = 0; k < 8; ++k) {
        const UnitData* u = window.cellUnits[16 + k];
        EXPECT_EQ(u ? u->id : std::string(), row2[k]) << k;
    }
    EXPECT_EQ(window.cellUnits[8]->id, "b");
    EXPECT_EQ(window.cellUnits[9], nullptr);
    EXPECT_EQ(window.cellUnits[0], &p);

    const plat::Bitmap& b = window.contentDC.bitmap;
    // The "E" box is white with yellow writing, centred in the cell of the unit that acted.
    const Rect acted = CharaWnd::cellRect(2, 3);
    int32_t white = 0;
    for (int32_t y = acted.top; y < acted.bottom; ++y)
        for (int32_t x = acted.left; x < acted.right; ++x)
            white += (b.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
    EXPECT_GT(white, 10);
    // a4 has not acted, so nothing is drawn at the centre of its cell.
    const Rect idle = CharaWnd::cellRect(2, 4);
    EXPECT_EQ(b.pixel(idle.left + 24, idle.top + 24) & 0xFFFFFF, 0x000001u);
    // The front box of a front troop is dark red, the rear box of a rear troop dark blue.
    EXPECT_EQ(b.pixel(6, 3) & 0xFFFFFF, 0x800000u);
    EXPECT_EQ(b.pixel(6, 72 + 24 + 3) & 0xFFFFFF, 0x0000A0u);
    EXPECT_EQ(b.pixel(6, 72 + 3) & 0xFFFFFF, 0x000001u);
}

// 27 troops with priorities 100 down to 74, plus the played person at 200, make 28 leaders. That
// is more than the 25 rows.
TEST_F(CharaWndTest, TheTwentySixthTroopIsNotShownAndNothingIsWrittenPastTheTables) {
    data().setVariableInt("capacity", 40, true);
    person("cw_p").sortPriority = 200;
    for (int32_t i = 0; i < 27; ++i)
        troop("t" + std::to_string(100 + i), {"m" + std::to_string(100 + i)}, 100 - i);
    openWindow();
    EXPECT_EQ(window.rows, 25);
    EXPECT_EQ(window.cellCount, 200);
    EXPECT_EQ(window.shownHeader, "プレイヤーの部隊　　28/40");
    // The lowest priority, t126 at 74, takes row 0, and t102 takes row 24. t101, t100 and the
    // played person are not shown.
    EXPECT_EQ(window.cellUnits[0]->id, "t126");
    EXPECT_EQ(window.cellUnits[24 * 8]->id, "t102");
    // Renumbering covers every leader, shown or not, so t100 is 26th from 0 and the played person
    // 27th.
    EXPECT_EQ(person("t100").sortPriority, 26);
}

struct TrainCase {
    const char* note;
    bool left;
    bool releaseOnLabel;
    int32_t money;
    int32_t training;
    const char* cls;
    int32_t level;   // after
    int32_t moneyAfter;
};

TEST_F(CharaWndTest, LevelLabelsTrainForMoneyWithinTheLimitAndTheCap) {
    // The played person is at level 10: training 100 allows level 10, 50 level 5.
    const std::vector<TrainCase> cases = {
        {"left: one level", true, true, 10000, 100, "soldier", 2, 9900},
        {"right: ten levels up to the limit", false, true, 10000, 100, "soldier", 10, 9100},
        {"right: stopped by the limit", false, true, 10000, 50, "soldier", 5, 9600},
        {"right: stopped by the money", false, true, 350, 100, "soldier", 4, 50},
        {"right: stopped by the cap, unpaid beyond it", false, true, 10000, 100, "capped", 3, 9800},
        {"released outside the label", false, false, 10000, 100, "soldier", 1, 10000},
    };
    // Traced by the money, at 100 per level: one left click costs 100; nine levels up to the limit
    // of 10 cost 900; four up to 5 cost 400; 350 buys three levels, reaching 4 and leaving 50;
    // "capped" stops at level_max 3 after two paid levels.
    for (const TrainCase& c : cases) {
        SCOPED_TRACE(c.note);
        newWorld();
            // A lone leader in row 1, so its label is cell 8.
            UnitData& a = troop("a", {}, 1, c.cls);
        a.level = 1;
        // Recomputes the experience needed for the next level after the level is set by hand.
        a.updateNextExp();
        data().setVariableInt("money", c.money, true);
        data().setVariableInt("training", c.training, true);
        openWindow();
        ASSERT_TRUE(window.trainable[8]);
        EXPECT_FALSE(window.trainable[0]) << "the played person";
        const Point on = label(1, 0);
        // Both buttons capture on a trainable label; the level only changes on release.
        EXPECT_EQ(window.onPress(c.left, on.x, on.y), kMouseCapture);
        EXPECT_EQ(window.levelPressCell, 8);
        const Point off = cell(2, 3);
        const Point to = c.releaseOnLabel ? on : off;
        // A release away from the pressed label cancels: no level and no money change.
        window.onRelease(to.x, to.y);
        EXPECT_EQ(window.levelPressCell, kNoneValue);
        EXPECT_EQ(a.level, c.level);
        EXPECT_EQ(data().getVariable("money").value, c.moneyAfter);
        // The decide1 sound plays exactly when the release lands on the label.
        EXPECT_EQ(!window.sounds.empty() && window.sounds.back() == "decide1", c.releaseOnLabel);
    }
}

TEST_F(CharaWndTest, UntrainableLabelsTakeNoPress) {
    troop("a", {"a1"}, 1);
    // With training 100 and the played person at level 10, level 10 is the limit, so a1 cannot go
    // higher.
    person("a1").level = 10; // at the limit
    // 50 is below the cost of one level, so leader a cannot be trained either.
    data().setVariableInt("money", 50, true);
    openWindow();
    EXPECT_FALSE(window.trainable[8]) << "too little money";
    EXPECT_FALSE(window.trainable[9]) << "at the limit";
    const Point on = label(1, 0);
    // An untrainable label ignores the press and records no pressed cell.
    EXPECT_EQ(window.onPress(true, on.x, on.y), kMouseIgnored);
    EXPECT_EQ(window.levelPressCell, kNoneValue);
}

TEST_F(CharaWndTest, ALeftClickMarksTheUnitTheStatusWindowShows) {
    troop("a", {"a1"}, 1);
    openWindow();
    const Point first = cell(1, 0), second = cell(1, 1);
    // A left press on a unit cell is handled without capturing the mouse; the release selects the
    // unit.
    EXPECT_EQ(window.onPress(true, first.x, first.y), kMouseHandled);
    window.onRelease(first.x, first.y);
    EXPECT_EQ(window.markedCell, 8);
    EXPECT_EQ(window.statusShown, std::vector<std::string>{"a"});
    const plat::Bitmap& b = window.contentDC.bitmap;
    const Rect l8 = CharaWnd::levelRect(1, 0), l9 = CharaWnd::levelRect(1, 1);
    // The marked unit's level label is drawn inverted.
    EXPECT_EQ(b.pixel(l8.left + 3, l8.top + 3) & 0xFFFFFF, 0xFFFFFEu) << "inverted";
    window.onPress(true, second.x, second.y);
    window.onRelease(second.x, second.y);
    EXPECT_EQ(window.markedCell, 9);
    EXPECT_EQ(b.pixel(l8.left + 3, l8.top + 3) & 0xFFFFFF, 0x000001u);
    EXPECT_EQ(b.pixel(l9.left + 3, l9.top + 3) & 0xFFFFFF, 0xFFFFFEu);

    // The label of the unit shown takes no training press; the mark survives a rebuild.
    window.buildMemberList(true);
    EXPECT_EQ(window.markedCell, 9);
    EXPECT_EQ(b.pixel(l9.left + 3, l9.top + 3) & 0xFFFFFF, 0xFFFFFEu);
    ASSERT_TRUE(window.trainable[9]);
    const Point shownLabel = label(1, 1);
    // The label of the unit whose status is shown answers the press as paged instead of starting
    // training.
    EXPECT_EQ(window.onPress(true, shownLabel.x, shownLabel.y), kMousePaged);
    EXPECT_EQ(window.levelPressCell, kNoneValue);

    // The status window closing clears the mark.
    window.clearMark();
    EXPECT_EQ(window.markedCell, kNoneValue);
    EXPECT_EQ(b.pixel(l9.left + 3, l9.top + 3) & 0xFFFFFF, 0x000001u);
}

TEST_F(CharaWndTest, TheBoxesPutATroopInTheFrontOrRearLine) {
    troop("a", {"a1", "gone1"}, 1);
    openWindow();
    const Point rear = at(CharaWnd::rearBoxRect(1)), front = at(CharaWnd::frontBoxRect(1));
    // A box press switches the whole troop, leader and members; the missing gone1 in the list does
    // not stop it.
    EXPECT_EQ(window.onPress(true, rear.x, rear.y), kMousePaged);
    EXPECT_FALSE(person("a").frontLine);
    EXPECT_FALSE(person("a1").frontLine);
    EXPECT_EQ(window.contentDC.bitmap.pixel(6, 72 + 24 + 3) & 0xFFFFFF, 0x0000A0u);
    EXPECT_EQ(window.onPress(true, front.x, front.y), kMousePaged);
    EXPECT_TRUE(person("a1").frontLine);
    // Each box press plays "change" once.
    EXPECT_EQ(window.sounds, (std::vector<std::string>{"change", "change"}));
    // A row without a troop, a right click on empty content, a left one there.
    const Point emptyRow = at(CharaWnd::frontBoxRect(2));
    // A box on a row without a troop still takes the press.
    EXPECT_EQ(window.onPress(true, emptyRow.x, emptyRow.y), kMousePaged);
    const Point blank = at(Rect{400, 10, 404, 14});
    // A right click on empty content is taken, but a left click there is ignored.
    EXPECT_EQ(window.onPress(false, blank.x, blank.y), kMousePaged);
    EXPECT_EQ(window.onPress(true, blank.x, blank.y), kMouseIgnored);
}

TEST_F(CharaWndTest, HoversShowTheUnitTheLabelRulesAndTheWindowHelp) {
    troop("a", {"a1"}, 1);
    // With training 50 the limit is level 5, so a1 at level 10 cannot be trained.
    person("a1").level = 10;
    data().setVariableInt("training", 50, true);
    openWindow();
    const Point unit = cell(1, 0), trainLabel = label(1, 0), stuck = label(1, 1), blank = at(Rect{400, 10, 404, 14});
    EXPECT_EQ(window.onHover(unit.x, unit.y), kMouseHandled);
    // Hover keys use the cell index for unit cells.
    EXPECT_EQ(window.hoverKey, 8);
    EXPECT_EQ(window.tempShown, std::vector<std::string>{"a"});
    window.onHover(unit.x, unit.y);
    // A unit's temporary status is shown only when the hover key changes.
    EXPECT_EQ(window.tempShown.size(), 1u) << "shown once while the mouse stays";
    window.onHover(trainLabel.x, trainLabel.y);
    // Level labels use 1000 plus the cell index, so they never collide with unit cells.
    EXPECT_EQ(window.hoverKey, 1008);
    EXPECT_EQ(window.helps.back(), "「訓練」してレベルをあげます。$現在の訓練限界レベルは 5 です（プレイヤーのレベルに依存）$"
                                   "１レベル上昇の必要金額は 100 です。$$左クリックで１レベル、右クリックで１０レベル上がります。");
    window.onHover(stuck.x, stuck.y);
    EXPECT_EQ(window.helps.back(), "「訓練」してレベルをあげます。$現在の訓練限界レベルは 5 です（プレイヤーのレベルに依存）$"
                                   "１レベル上昇の必要金額は 100 です。$$このユニットは現在訓練出来ません。");
    EXPECT_EQ(window.onHover(blank.x, blank.y), kMouseHandled);
    // 9999 is the key for content outside every cell and label.
    EXPECT_EQ(window.hoverKey, 9999);
    // Hovering the same spot again with the key unchanged is ignored.
    EXPECT_EQ(window.onHover(blank.x, blank.y), kMouseIgnored);
    const size_t helps = window.helps.size();
    // Leaving clears the key without showing any new help.
    window.onLeave();
    EXPECT_EQ(window.hoverKey, kNoneValue);
    EXPECT_EQ(window.helps.size(), helps);
}

TEST_F(CharaWndTest, ADragOntoTheScrollBarEndsScrollsTheList) {
    // A capacity of 25 gives more rows than the view can show, so a scroll bar appears.
    data().setVariableInt("capacity", 25, true);
    troop("a", {"a1"}, 1);
    openWindow();
    ASSERT_TRUE(window.hasScrollBar);
    const Point from = cell(1, 1);
    ASSERT_EQ(window.onPress(false, from.x, from.y), kMouseCapture);
    EXPECT_TRUE(inView(&window.dragView));
    // The dragged unit's view is placed on layer 100.
    EXPECT_EQ(window.dragView.layer, 100);
    EXPECT_EQ(window.sounds.back(), "drag");
    // Just above the thumb's bottom end, on the track.
    const int32_t x = window.rect.left + window.trackRect.left + 2;
    const int32_t y = window.rect.top + window.thumbRect.bottom - 4;
    // Each drag move over the track below the thumb scrolls the list further down.
    for (int32_t frame = 1; frame <= 3; ++frame) {
        window.onPress(false, x, window.rect.top + window.thumbRect.bottom - 4);
        EXPECT_EQ(window.scrollOffset() > 0, true) << frame;
    }
    const int32_t scrolled = window.scrollOffset();
    EXPECT_GE(scrolled, 8);
    const int32_t yTop = window.rect.top + window.thumbRect.top + 4;
    // A move near the thumb's top scrolls back up.
    window.onPress(false, x, yTop);
    EXPECT_LT(window.scrollOffset(), scrolled);
    (void)y;
    // A release over the scroll bar drops nothing, so the troops stay as they were.
    window.onRelease(x, yTop);
    EXPECT_FALSE(inView(&window.dragView));
    EXPECT_EQ(troops(), (std::vector<std::string>{"cw_p:", "a: a1"}));
}

TEST_F(CharaWndTest, ClosingDuringADragDropsNothing) {
    troop("a", {"a1"}, 1);
    troop("b", {"b1"}, 2);
    openWindow();
    const Point from = cell(1, 1), to = cell(2, 3);
    ASSERT_EQ(window.onPress(false, from.x, from.y), kMouseCapture);
    window.onPress(false, to.x, to.y);
    // Closing mid-drag ends the drag and takes its view away, before any release arrives.
    window.close(true);
    EXPECT_EQ(window.dragCell, kNoneValue);
    EXPECT_FALSE(inView(&window.dragView));
    // The release after the close is ignored and must not apply the drop.
    EXPECT_EQ(window.onRelease(to.x, to.y), kMouseIgnored);
    EXPECT_EQ(troops(), (std::vector<std::string>{"cw_p:", "a: a1", "b: b1"}));
    // A drag ended by the stage's reset leaves nothing behind either.
    window.close(false);
    openWindow();
    ASSERT_EQ(window.onPress(false, from.x, from.y), kMouseCapture);
    // A reset mid-drag must clear the drag state just as a close does.
    window.reset(&game, &player);
    EXPECT_EQ(window.dragCell, kNoneValue);
    EXPECT_FALSE(inView(&window.dragView));
}

TEST_F(CharaWndTest, PersonsDestroyedWhileShownLeaveTheirCellsEmpty) {
    troop("a", {"a1", "a2"}, 1);
    troop("b", {"b1"}, 2);
    openWindow();
    // Hovered, then destroyed: the next hover finds the cell empty.
    const Point member = cell(1, 1);
    window.onHover(member.x, member.y);
    data().deletePerson(&person("a1"));
    // The next hover rebuilds the rows. a1's cell stays empty and a2 keeps its column instead of
    // moving up, so the key falls back to 9999.
    window.onHover(member.x, member.y);
    EXPECT_EQ(window.cellUnits[9], nullptr);
    EXPECT_EQ(window.cellUnits[10]->id, "a2");
    EXPECT_EQ(window.hoverKey, 9999);

    // Dragged, then destroyed: the drop does nothing.
    const Point dragged = cell(1, 2), onto = cell(2, 3);
    ASSERT_EQ(window.onPress(false, dragged.x, dragged.y), kMouseCapture);
    data().deletePerson(&person("a2"));
    // One act notices that the dragged person is gone and cancels the drag.
    window.act();
    EXPECT_EQ(window.dragCell, kNoneValue);
    EXPECT_FALSE(inView(&window.dragView));
    window.onPress(false, onto.x, onto.y);
    window.onRelease(onto.x, onto.y);
    // Deletion leaves the troop lists' ids as they were; only the window's cells empty out.
    EXPECT_EQ(troops(), (std::vector<std::string>{"cw_p:", "a: a1 a2", "b: b1"}));

    // A whole troop gone, leader first: the rows close up.
    UnitData* b = &person("b");
    const Point bLabel = label(2, 0);
    // The press captures b's trainable label, so its release runs after b is destroyed.
    ASSERT_EQ(window.onPress(true, bLabel.x, bLabel.y), kMouseCapture);
    data().deletePerson(b);
    // The release rebuilds the rows, so row 2 is empty and the header counts two troops.
    window.onRelease(bLabel.x, bLabel.y);
    EXPECT_EQ(window.cellUnits[16], nullptr);
    EXPECT_EQ(window.shownHeader, "プレイヤーの部隊　　2/3");
}

// A drop applied straight, as a release makes it, after the leader of the row it lands on was
// destroyed: the list is built again first, so the gone leader is not read (the address sanitizer
// tells when it is), and the member, dropped on a row now empty, leads a troop of its own.
TEST_F(CharaWndTest, ADropAfterTheTargetLeaderWentReadsNoDestroyedRecord) {
    troop("a", {"a1"}, 1);
    troop("b", {"b1"}, 2);
    openWindow();
    data().deletePerson(&person("b"));
    const Point onto = cell(2, 2);
    // Calls the drop directly, as a release would, after the target row's leader was destroyed.
    // The rebuild leaves row 2 empty, so a1 leads a new troop and a is left without members.
    window.dropUnit(&person("a"), person("a1"), 0, onto.x, onto.y);
    EXPECT_EQ(troops(), (std::vector<std::string>{"cw_p:", "a:", "a1:"}));
}

} // namespace
