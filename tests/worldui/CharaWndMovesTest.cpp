// The unit moves of the troop formation window: every drop rule and its notice, the member lists
// that never grow past seven, missing members, and the highlight under a dragged unit.
#include "worldui/CharaWnd.h"

#include "flow/DialogWnd.h"
#include "gamedata/GameData.h"
#include "gamedata/UnitData.h"
#include "worldui/CharaWndFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Troops after the played person's: "leader=m1,m2 leader2=" in row order. Ids starting with "o"
// are of another race, with "k" a leader taking in women only, with "s" a leader taking in the
// woman "fa" alone, with "f" women, with "gone" nobody.
struct MoveCase {
    // Names the case in the failure trace, since every case runs inside one test.
    const char* note;
    // Each entry needs an "=": the leader comes before it and the comma list of member ids after
    // it, so "a=" is a leader with no members.
    const char* layout;
    // Set as the "capacity" variable before the window opens, so it decides both the row count and
    // whether a member may start a troop of its own.
    int32_t capacity;
    // Row 0 is always the played person's troop and later rows follow the layout's order. Column 0
    // is the leader cell and columns 1 to 7 are member cells, eight cells per row.
    int32_t fromRow, fromColumn, toRow, toColumn;
    const char* after; // the troops by priority, "" when nothing may change
    // The text of the last queued dialog notice, or "" when the move must leave the queue empty.
    const char* notice;
};

// Adds a parser that turns a layout string into persons and troops on the fixture's world.
class CharaMoves : public cwtest::Fixture {
  protected:
    // Layout leaders get priorities 1, 2, … in entry order, behind the played person's 0, so
    // layout order becomes row order.
    void lay(const std::string& layout) {
        std::istringstream in(layout);
        std::string entry;
        int32_t priority = 1;
        while (in >> entry) {
            // With no "=" the member part below would take the whole entry, so every layout entry
            // carries one.
            const size_t eq = entry.find('=');
            const std::string leader = entry.substr(0, eq);
            // make reuses a person that already exists, so a leader id that also appears as a
            // member elsewhere is the same record.
            UnitData& l = make(leader, classOf(leader));
            // Only leaders whose id starts with "f" are made women; members starting with "f" keep
            // the default sex.
            if (leader[0] == 'f')
                l.sex = 2;
            l.isLeader = true;
            l.sortPriority = priority++;
            std::istringstream members(entry.substr(eq + 1));
            std::string m;
            // getline over an empty member part yields nothing, which is how "a=" gives a lone
            // leader.
            while (std::getline(members, m, ',')) {
                l.troopMembers.push_back(m);
                // Ids starting with "gone" go into the troop list but get no person, so the troop
                // holds an id with no record behind it.
                if (m.rfind("gone", 0) != 0)
                    make(m, classOf(m));
            }
        }
        // Reasserted after the layout so the played person stays a leader at priority 0 and keeps
        // row 0.
        UnitData& p = person("cw_p");
        p.isLeader = true;
        p.sortPriority = 0;
    }
    // The id's first letter picks the class, matching the legend above; "f" ids fall through to
    // soldier.
    static std::string classOf(const std::string& id) {
        if (id[0] == 'o')
            return "brute";
        if (id[0] == 'k')
            return "picky";
        if (id[0] == 's')
            return "smitten";
        return "soldier";
    }
    // Joins the troops() lines with " | " so a whole arrangement compares as one string.
    std::string shown() {
        std::string out;
        for (const std::string& t : troops())
            out += (out.empty() ? "" : " | ") + t;
        return out;
    }
};

TEST_F(CharaMoves, EveryDropFollowsItsRuleAndExplainsARefusal) {
    // Several cases share this capacity notice. For example, "three onto three" fills b to b1 b2
    // b3 a a1 a2 a3, seven members, and is allowed; three onto four would make eight and is
    // refused.
    const std::string kFull = "追加先部隊の定員を越えてしまいます";
    // In "a lone leader onto seven ids with a gap", the missing gone1 still takes one of b's seven
    // places, so even a single newcomer is refused.
    const std::vector<MoveCase> cases = {
        {"the played person stays", "a=a1 b=b1", 4, 0, 0, 3, 0, "", "プレイヤーは動かせません"},
        {"a troop goes before the troop it lands on", "a=a1,a2,a3 b=b1,b2,b3,b4", 4, 2, 0, 1, 0,
         "cw_p: | b: b1 b2 b3 b4 | a: a1 a2 a3", ""},
        {"a troop onto the played person", "a=a1", 4, 1, 0, 0, 0, "", "プレイヤーは動かせません"},
        {"a troop onto itself", "a=a1 b=b1", 4, 1, 0, 1, 0, "", ""},
        {"a troop onto an empty row goes last", "a=a1 b=b1", 4, 1, 0, 3, 0, "cw_p: | b: b1 | a: a1", ""},
        {"a troop onto a member does nothing", "a=a1 b=b1", 4, 1, 0, 2, 1, "", ""},
        {"a troop onto an empty member cell of an empty row", "a=a1 b=b1", 4, 1, 0, 3, 2,
         "cw_p: | b: b1 | a: a1", ""},
        {"three onto four members", "a=a1,a2,a3 b=b1,b2,b3,b4", 4, 1, 0, 2, 5, "", kFull.c_str()},
        {"three onto three members", "a=a1,a2,a3 b=b1,b2,b3", 4, 1, 0, 2, 4,
         "cw_p: | b: b1 b2 b3 a a1 a2 a3", ""},
        {"a lone leader onto seven ids with a gap", "a= b=b1,b2,gone1,b4,b5,b6,b7", 4, 1, 0, 2, 3, "",
         kFull.c_str()},
        {"a lone leader needs only its own welcome", "a= b=b1", 4, 1, 0, 2, 3, "cw_p: | b: b1 a", ""},
        {"a troop merged into the played person's", "a=a1", 4, 1, 0, 0, 1, "cw_p: a a1", ""},
        {"a leader of another race", "o=a1 b=b1", 4, 1, 0, 2, 3, "",
         "このユニットは、このリーダーの部隊に入れません"},
        {"a member of another race", "a=o1 b=b1", 4, 1, 0, 2, 3, "",
         "メンバー条件に適合しないのでこの入れ替えは出来ません"},
        {"a missing member", "a=gone1 b=b1", 4, 1, 0, 2, 3, "",
         "メンバー条件に適合しないのでこの入れ替えは出来ません"},
        {"a member onto its own leader takes the lead", "a=a1,a2,a3 b=b1", 4, 1, 2, 1, 0,
         "cw_p: | a2: a1 a a3 | b: b1", ""},
        {"a new leader that does not take a member", "a=a1,o1", 4, 1, 1, 1, 0, "",
         "所属可能条件に適合しないので$この入れ替えは出来ません"},
        {"a new leader with a missing member", "a=a1,gone1", 4, 1, 1, 1, 0, "",
         "所属可能条件に適合しないので$この入れ替えは出来ません"},
        {"a new leader that does not take itself", "fa=s1", 4, 1, 1, 1, 0, "",
         "所属可能条件に適合しないので$この入れ替えは出来ません"},
        {"a new leader that takes itself and the old one", "fa=a1", 4, 1, 1, 1, 0, "cw_p: | a1: fa", ""},
        {"a member starts a troop before another", "a=a1,a2 b=b1", 4, 1, 1, 2, 0,
         "cw_p: | a: a2 | a1: | b: b1", ""},
        {"a member cannot start a troop at the capacity", "a=a1,a2 b=b1", 3, 1, 1, 2, 0, "",
         "許容部隊数を越えてしまいます"},
        {"a member onto an empty row", "a=a1,a2", 4, 1, 1, 2, 4, "cw_p: | a: a2 | a1:", ""},
        {"a member onto the played person", "a=a1", 4, 1, 1, 0, 0, "", "プレイヤーは動かせません"},
        {"two members of two troops swap", "a=a1,a2 b=b1,b2", 4, 1, 1, 2, 2, "cw_p: | a: b2 a2 | b: b1 a1",
         ""},
        {"two members of one troop swap", "a=a1,a2,a3", 4, 1, 1, 1, 3, "cw_p: | a: a3 a2 a1", ""},
        {"a swap the source leader refuses", "a=a1 b=o1", 4, 1, 1, 2, 1, "",
         "所属可能条件に適合しないので$この入れ替えはできません"},
        {"a member onto itself", "a=a1,a2", 4, 1, 1, 1, 1, "", ""},
        {"a member joins another troop at its end", "a=a1,a2 b=b1", 4, 1, 1, 2, 4, "cw_p: | a: a2 | b: b1 a1",
         ""},
        {"a member moves to the end of its troop", "a=a1,a2,a3", 4, 1, 1, 1, 6, "cw_p: | a: a2 a3 a1", ""},
        {"a leader taking in women only", "a=a1 k=", 4, 1, 1, 2, 3, "",
         "このユニットは、このリーダーの部隊に入れません"},
        {"a member onto seven ids with a gap", "a=a1 b=b1,b2,gone1,b4,b5,b6,b7", 4, 1, 1, 2, 3, "",
         kFull.c_str()},
        {"a leader listed in its own troop stays", "a=a1,a", 4, 1, 2, 1, 0, "", ""},
        {"a long list keeps its length within itself", "a=a1,gone1,a3,a4,a5,a6,a7,a8,a9", 4, 1, 1, 1, 2,
         "cw_p: | a: gone1 a3 a4 a5 a6 a7 a8 a9 a1", ""},
    };
    // Each case rebuilds the world from scratch, so no arrangement, notice or drag state leaks
    // from one case into the next.
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.note);
        newWorld();
        lay(c.layout);
        // Set after lay and before openWindow, because the window reads the capacity when it
        // counts its rows.
        data().setVariableInt("capacity", c.capacity, true);
        openWindow();
        // Taken after opening, because opening already renumbers the priorities; an unchanged
        // layout is then compared with this renumbered form.
        const std::string before = shown();
        drag(c.fromRow, c.fromColumn, c.toRow, c.toColumn);
        // An empty after string means the drop must leave the arrangement exactly as it was.
        EXPECT_EQ(shown(), *c.after ? std::string(c.after) : before);
        EXPECT_EQ(lastNotice(), c.notice);
        // Whether a drop is taken or refused, the release must end the drag and take the dragged
        // unit's view off the screen.
        EXPECT_EQ(window.dragCell, kNoneValue);
        EXPECT_FALSE(inView(&window.dragView));
        // Every rebuild numbers the troops from 0 in their order.
        std::vector<UnitData*> leaders = data().getActorLeaders();
        std::stable_sort(leaders.begin(), leaders.end(), UnitData::compareSortPriority);
        for (size_t i = 0; i < leaders.size(); ++i)
            EXPECT_EQ(leaders[i]->sortPriority, static_cast<int32_t>(i));
        // Nine, not seven, is the bound here, because a layout may already start with nine ids ("a
        // long list…"). A move must not lengthen such a list, even though additions elsewhere are
        // capped at seven.
        for (const UnitData* l : leaders)
            EXPECT_LE(l->troopMembers.size(), 9u);
    }
}

// A talent's troop of soldiers that are no actors themselves, as the bundled world has them: a
// member that comes to lead keeps its troop in the window (and in the troops the game counts).
TEST_F(CharaMoves, AMemberThatIsNoActorKeepsItsTroopWhenItComesToLead) {
    // In these cases the drag always starts in row 1, the first layout troop, so only the source
    // column varies.
    const struct {
        const char* note;
        const char* layout;
        int32_t fromColumn, toRow, toColumn;
        const char* after;
    } cases[] = {
        {"onto an empty row's leader cell", "a=a1,a2", 1, 2, 0, "cw_p: | a: a2 | a1:"},
        {"onto an empty row's member cell", "a=a1,a2", 1, 2, 4, "cw_p: | a: a2 | a1:"},
        {"before another troop", "a=a1,a2 b=b1", 1, 2, 0, "cw_p: | a: a2 | a1: | b: b1"},
        {"onto its own leader", "a=a1,a2", 2, 1, 0, "cw_p: | a2: a1 a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        newWorld();
        lay(c.layout);
        // Cleared after lay, because make marks every person it touches as an actor.
        for (const char* id : {"a1", "a2"})
            person(id).isActor = false;
        data().setVariableInt("capacity", 4, true);
        openWindow();
        drag(1, c.fromColumn, c.toRow, c.toColumn);
        EXPECT_EQ(shown(), c.after);
        EXPECT_EQ(lastNotice(), "");
        // No leader is left that the window does not list.
        for (const auto& [id, p] : data().persons)
            EXPECT_TRUE(!p->isLeader || p->isActor) << id;
    }
}

// A capacity of 6 leaves room for the extra troop that the second drag creates.
TEST_F(CharaMoves, InsertingATroopShiftsOnlyTheTroopsFromItsRowOn) {
    lay("a=a1 b=b1 c=c1");
    data().setVariableInt("capacity", 6, true);
    openWindow();
    // Rows from the one dropped on keep their order behind the moved troop.
    drag(3, 0, 1, 0);
    EXPECT_EQ(shown(), "cw_p: | c: c1 | a: a1 | b: b1");
    // After the first drag, a sits in row 2. Its member a1 dropped on row 4's leader cell starts a
    // troop placed after every existing one.
    drag(2, 1, 4, 0);
    EXPECT_EQ(shown(), "cw_p: | c: c1 | a: | b: b1 | a1:");
    EXPECT_EQ(window.sounds.back(), "drop");
}

// Every leader gets the same priority, so the stable sort keeps the order that getActorLeaders
// returns.
TEST_F(CharaMoves, EqualPrioritiesKeepThePersonsOrder) {
    lay("d=d1 c=c1 a=a1");
    for (const char* id : {"cw_p", "d", "c", "a"})
        person(id).sortPriority = 7;
    openWindow();
    // That order follows the ids, not the layout's d, c, a, and renumbering then fixes it as
    // priorities 0 to 3.
    EXPECT_EQ(shown(), "a: a1 | c: c1 | cw_p: | d: d1");
    EXPECT_EQ(person("a").sortPriority, 0);
    EXPECT_EQ(person("d").sortPriority, 3);
}

struct HighlightCase {
    const char* note;
    int32_t fromRow, fromColumn, overRow, overColumn;
    // Whether the hover over the target cell should set a drop target at all.
    bool shown;
    Rect frame; // content rectangle framed
};

TEST_F(CharaMoves, TheHighlightShowsWhereTheDropWouldGo) {
    // The first frame is a thin bar, 6 pixels high, starting at y 144. That is the top of row 2,
    // since rows are 72 pixels apart in the content.
    const std::vector<HighlightCase> cases = {
        {"a member over another leader: a bar for a troop of its own", 1, 1, 2, 0, true,
         Rect{24, 144, 88, 150}},
        {"a member over its own leader", 1, 1, 1, 0, true, CharaWnd::cellRect(1, 0)},
        {"a member over an empty cell", 1, 1, 2, 5, true, CharaWnd::cellRect(2, 5)},
        {"a member over a member", 1, 1, 2, 1, true, CharaWnd::cellRect(2, 1)},
        {"a troop over a member: nothing", 1, 0, 2, 1, false, Rect{}},
        {"a troop over an empty member cell", 1, 0, 2, 5, true, CharaWnd::cellRect(2, 5)},
    };
    for (const HighlightCase& c : cases) {
        SCOPED_TRACE(c.note);
        newWorld();
        lay("a=a1,a2 b=b1");
        openWindow();
        const Point from = cell(c.fromRow, c.fromColumn), over = cell(c.overRow, c.overColumn);
        // The right press on a unit cell must capture the mouse, starting the drag.
        ASSERT_EQ(window.onPress(false, from.x, from.y), kMouseCapture);
        // A second right press acts as the mouse moving during the drag, as the fixture's drag
        // helper also uses it.
        window.onPress(false, over.x, over.y);
        if (!c.shown) {
            EXPECT_EQ(window.dropTargetCell, kNoneValue);
        } else {
            // The target is keyed as row * 8 + column, the same numbering as the window's cell
            // tables.
            EXPECT_EQ(window.dropTargetCell, c.overRow * 8 + c.overColumn);
            const plat::Bitmap& b = window.contentDC.bitmap;
            // The top-left and bottom-right corners of the expected frame are checked with the
            // alpha byte masked off.
            EXPECT_EQ(b.pixel(c.frame.left, c.frame.top) & 0xFFFFFF, 0x00FFFFu);
            EXPECT_EQ(b.pixel(c.frame.right - 2, c.frame.bottom - 2) & 0xFFFFFF, 0x00FFFFu);
        }
        // Off every cell the highlight goes.
        const Point off = at(Rect{0, 60, 4, 64});
        // A point at the content's left edge, outside every cell.
        window.onPress(false, off.x, off.y);
        EXPECT_EQ(window.dropTargetCell, kNoneValue);
        // Ends the drag off any cell so the next case starts clean.
        window.onRelease(off.x, off.y);
    }
}

} // namespace
