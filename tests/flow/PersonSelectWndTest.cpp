// The person selection list: who gets a row and who can be chosen, the cut at 200 rows, the
// question of a row click, hover texts and its place beside the power window.
#include "flow/PersonSelectWnd.h"

#include "base/Globals.h"
#include "engine/ui/ButtonFlashMark.h"
#include "engine/ui/FrameWndFixture.h"
#include "engine/ui/SharedFonts.h"
#include "flow/DetailWnd.h"
#include "flow/DialogWnd.h"
#include "flow/HelpWnd.h"
#include "flow/PowerSelectWnd.h"
#include "gamedata/GameDataTestUtil.h"
#include "gamedata/PowerData.h"
#include "gamedata/UnitData.h"
#include "worldui/PowersInfoWnd.h"
#include "worldui/StatusWnd.h"
#include "worldui/WorldWindowLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// World script for these tests. Every unit has talent on. pel_hidden has enable_select off, and
// the first test marks pel_page as placed. Only some units carry a sortkey. pel_closed has enable
// off and pel_quiet has enable_talent off, while the three scenarios differ only in enable_select
// and enable_talent. pel_free is neutral and gets the roamers wolf and crow beside pel_hermit.
// pel_abbey has politics on and gets the monk, whom the roamers' cases expect left out. pel_early
// and pel_late have no name and only fill the 200-row test.
const char* const kPelWorld = R"(
race human
{
	name = 人
}
class soldier
{
	name = 兵士
	race = human
}
unit pel_king
{
	class = soldier
	talent = on
	name = 王
}
unit pel_knight
{
	class = soldier
	talent = on
	name = 騎士
}
unit pel_page
{
	class = soldier
	talent = on
	name = 小姓
}
unit pel_hidden
{
	class = soldier
	talent = on
	name = 隠者
	enable_select = off
}
unit pel_duke
{
	class = soldier
	talent = on
	name = 公
}
unit pel_squire
{
	class = soldier
	talent = on
	name = 従者
}
unit pel_lord
{
	class = soldier
	talent = on
	name = 領主
	sortkey = 3
}
unit pel_hermit
{
	class = soldier
	talent = on
	name = 隠遁者
	sortkey = 3
}
unit pel_wolf
{
	class = soldier
	talent = on
	name = 狼
	sortkey = 2
}
unit pel_crow
{
	class = soldier
	talent = on
	name = 烏
	sortkey = 1
}
unit pel_monk
{
	class = soldier
	talent = on
	name = 僧
}
unit pel_early
{
	class = soldier
	talent = on
	sortkey = 1
}
unit pel_late
{
	class = soldier
	talent = on
	sortkey = 2
}
power pel_crown
{
	name = 王国
	master = pel_king
	member = pel_home
}
power pel_closed
{
	name = 閉国
	master = pel_duke
	member = pel_keep
	enable = off
}
power pel_quiet
{
	name = 静国
	master = pel_lord
	member = pel_hall
	enable_talent = off
}
scenario pel_main
{
	name = 北の章
}
scenario pel_shut
{
	name = 閉章
	enable_select = off
}
scenario pel_lonely
{
	name = 孤章
	enable_talent = off
}
spot pel_home
{
	member = pel_king, pel_knight, pel_page, pel_hidden, soldier
}
spot pel_keep
{
	member = pel_duke, pel_squire
}
spot pel_hall
{
	member = pel_lord
}
spot pel_free
{
	member = pel_hermit, soldier
}
spot pel_abbey
{
	politics = on
}
)";

// Power window with its sound and help seams silenced, so only the persons list records anything.
class PelPowerWindow : public PowerSelectWnd {
  protected:
    void playSoundNamed(std::string_view) override {}
    void showHelp(std::string_view) override {}
};

// Persons list whose sound and help seams record their arguments in call order, for the tests to
// compare.
class PelPersonList : public PersonSelectWnd {
  public:
    std::vector<std::string> sounds, helps;

  protected:
    void playSoundNamed(std::string_view name) override { sounds.emplace_back(name); }
    void showHelp(std::string_view text) override { helps.emplace_back(text); }
};

// Sets up the global windows the list works with (detail, status, powers info, help) beside the
// two windows under test, and ties them all to the fixture's game and player.
class PersonSelectTest : public wndtest::WndFixture {
  protected:
    void SetUp() override {
        WndFixture::SetUp();
        createSharedFonts();
        world = gdtest::load(kPelWorld, "pel_main");
        GameData& data = *world->data;
        gdtest::buildRecords(data, {"pel_home", "pel_keep", "pel_hall", "pel_free", "pel_abbey"},
                             {"pel_crown", "pel_closed", "pel_quiet"});
        // Person id and spot pairs: two roamers at the neutral pel_free and one at the politics
        // spot pel_abbey, which the roamers' list must skip.
        const char* const roamers[][2] = {
            {"pel_wolf", "pel_free"}, {"pel_crow", "pel_free"}, {"pel_monk", "pel_abbey"}};
        for (const auto& r : roamers)
            data.addRoamer(*data.createPerson(r[0], false, false), r[1]);
        powers.setup();
        persons.setup();
        // Links the power window and the list; the placement test expects the list's right edge to
        // meet the power window's left edge once both are open.
        pairSelectionWindows(powers, persons);
        detailWnd.setup();
        tempStatusWnd.setup();
        powersInfoWnd.setup();
        helpWnd.setup();
        // Every window starts closed and bound to game and player, the same state each table case
        // returns to.
        restart();
    }
    // Closes every window and resets the global ones to null, so none keeps pointers to this
    // fixture's game and player after it ends; the fonts go last, after the windows that draw with
    // them.
    void TearDown() override {
        powers.close(false);
        persons.close(false);
        detailWnd.close(false);
        detailWnd.reset(nullptr, nullptr);
        dialogWnd.reset(nullptr, nullptr);
        tempStatusWnd.close(false);
        tempStatusWnd.reset(nullptr, nullptr);
        powersInfoWnd.close(false);
        powersInfoWnd.reset(nullptr, nullptr);
        helpWnd.close(false);
        helpWnd.reset(nullptr, nullptr);
        deleteSharedFonts();
        WndFixture::TearDown();
    }
    // Closes before resetting, and clears the recorded sounds and helps, so each table case sees
    // only what its own opening produces, such as the single "open" sound.
    void restart() {
        powers.close(false);
        persons.close(false);
        powers.reset(&game, &player);
        persons.reset(&game, &player);
        persons.sounds.clear();
        persons.helps.clear();
        dialogWnd.reset(&game, &player);
        detailWnd.close(false);
        detailWnd.reset(&game, &player);
        tempStatusWnd.reset(&game, &player);
        powersInfoWnd.close(false);
        powersInfoWnd.reset(&game, &player);
        helpWnd.close(false);
        helpWnd.reset(&game, &player);
    }
    // An empty id stands for the neutral power, whose list holds the roamers and the neutral
    // spots' talents; any other id must name a power of the script.
    PowerData& power(const char* id) { return *id ? *world->data->findPower(id) : world->data->neutralPower; }
    // As the selection input does: a power's window and list, or the roamers' list alone.
    void openFor(const char* id) {
        // Only a power gets its window; for the roamers the list opens alone, which the placement
        // test checks.
        if (*id)
            powers.open(power(id));
        persons.open(power(id));
        // Steps both windows ten frames, alternating, before the caller reads rows and rects.
        for (int i = 0; i < 10; ++i) {
            powers.act();
            persons.act();
        }
    }
    // Screen point 8 px inside a row cell's top-left corner: the window origin, plus the content
    // view's offset, plus the cell, less the scroll offset vertically. With rect origin (100, 50),
    // content view offset (10, 30), scroll 0 and cell top-left (0, 20), this gives (118, 108).
    Point cellPoint(int32_t row) const {
        const Rect& r = persons.rows[row].cell;
        return Point{persons.rect.left + persons.contentViewRect.left + r.left + 8,
                     persons.rect.top + persons.contentViewRect.top - persons.scrollOffset() + r.top + 8};
    }
    // Point 150 px right of and 10 px below the content view's top-left, with scrolling ignored;
    // the tests use it as a place inside the list where no row is hit.
    Point offRows() const {
        return Point{persons.rect.left + persons.contentViewRect.left + 150,
                     persons.rect.top + persons.contentViewRect.top + 10};
    }

    std::unique_ptr<gdtest::World> world;
    PelPowerWindow powers;
    PelPersonList persons;
};

// Ids in list order, so a wrong order fails the comparison as surely as a wrong member.
std::vector<std::string> pelIds(const std::vector<PersonRow>& rows) {
    std::vector<std::string> ids;
    for (const PersonRow& r : rows)
        ids.push_back(r.person->id);
    return ids;
}

std::vector<bool> pelChoosable(const std::vector<PersonRow>& rows) {
    std::vector<bool> flags;
    for (const PersonRow& r : rows)
        flags.push_back(r.choosable);
    return flags;
}

// One opening of a list: the scenario whose switches apply, the power whose list opens, and the
// rows and press answer expected.
struct PelRowsCase {
    const char* name;
    const char* scenario;
    const char* power; // empty: the roamers
    std::vector<std::string> ids;
    std::vector<bool> choosable;
    int32_t press; // the answer of a press on the first row
};

TEST_F(PersonSelectTest, MastersAndTalentsGetRowsThatTheSwitchesMayLock) {
    // pel_page is a talent of pel_home, but once placed the crown's list must leave it out.
    world->data->findPerson("pel_page")->isPlaced = true;
    // The king comes first as master, then the knight. The page (placed), the hidden one
    // (enable_select off) and the plain soldier class entry get no row. Roamers come by sortkey:
    // crow 1, wolf 2, hermit 3, and the monk at the politics spot is skipped. A press on a
    // choosable first row captures. A press on a locked row beside a choosable one is handled.
    // Where no row can be chosen, the press is ignored.
    const std::vector<PelRowsCase> cases = {
        {"a power: master first, no soldiers, no one placed or switched off",
         "pel_main",
         "pel_crown",
         {"pel_king", "pel_knight"},
         {true, true},
         kMouseCapture},
        {"a power with enable_talent off: etched rows",
         "pel_main",
         "pel_quiet",
         {"pel_lord"},
         {false},
         kMouseIgnored},
        {"beside an unchoosable power the master is locked",
         "pel_main",
         "pel_closed",
         {"pel_duke", "pel_squire"},
         {false, true},
         kMouseHandled},
        {"the scenario's enable_select off locks a power's list",
         "pel_shut",
         "pel_crown",
         {"pel_king", "pel_knight"},
         {false, false},
         kMouseIgnored},
        {"roamers and neutral spots' talents by sortkey, none at a politics spot",
         "pel_main",
         "",
         {"pel_crow", "pel_wolf", "pel_hermit"},
         {true, true, true},
         kMouseCapture},
        {"the scenario's enable_select off locks the roamers too",
         "pel_shut",
         "",
         {"pel_crow", "pel_wolf", "pel_hermit"},
         {false, false, false},
         kMouseIgnored},
        {"the scenario's enable_talent off locks only the roamers",
         "pel_lonely",
         "",
         {"pel_crow", "pel_wolf", "pel_hermit"},
         {false, false, false},
         kMouseIgnored},
        {"... not a power's list",
         "pel_lonely",
         "pel_crown",
         {"pel_king", "pel_knight"},
         {true, true},
         kMouseCapture},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The scenario name is set before restart so the reopened windows see that case's
        // switches.
        world->data->scenarioName = c.scenario;
        restart();
        openFor(c.power);
        ASSERT_TRUE(persons.isOpen(true));
        EXPECT_EQ(persons.rowCount, static_cast<int32_t>(c.ids.size()));
        EXPECT_EQ(pelIds(persons.rows), c.ids);
        EXPECT_EQ(pelChoosable(persons.rows), c.choosable);
        // Opening plays the open sound once; restart cleared what earlier cases recorded.
        EXPECT_EQ(persons.sounds, std::vector<std::string>{"open"});
        ASSERT_FALSE(persons.rows.empty());
        const Point p = cellPoint(0);
        // Any mouse button presses a row.
        EXPECT_EQ(persons.onPress(false, p.x, p.y), c.press);
        // A row is held only when the press captures; otherwise pressedRow stays kNoneValue.
        EXPECT_EQ(persons.pressedRow, c.press == kMouseCapture ? 0 : kNoneValue);
    }
}

TEST_F(PersonSelectTest, AtMost200RowsInSortOrder) {
    GameData& data = *world->data;
    // Late ones are added before early ones, so the order checked below must come from the
    // sortkey, not from insertion.
    for (int i = 0; i < 100; ++i)
        data.addRoamer(*data.createPerson("pel_late", false, false), "pel_free");
    for (int i = 0; i < 150; ++i)
        data.addRoamer(*data.createPerson("pel_early", false, false), "pel_free");
    // With crow, wolf and hermit there are 253 candidates: 151 of sortkey 1 (crow and 150 early),
    // 101 of sortkey 2 (wolf and 100 late), and the hermit at 3. The cut at 200 keeps all 151,
    // then 49 of sortkey 2, and drops the hermit.
    const std::vector<UnitData*> listed = PersonSelectWnd::listPersons(data.neutralPower);
    ASSERT_EQ(listed.size(), 200u);
    // Sortkey 1: the crow and the 150 early ones; then sortkey 2: the wolf and the late ones.
    for (size_t k = 0; k < listed.size(); ++k) {
        // Created copies are matched by unitName, the crow by its id.
        const bool first = listed[k]->id == "pel_crow" || listed[k]->unitName == "pel_early";
        EXPECT_EQ(first, k < 151) << k << " " << listed[k]->id;
    }
}

// inside: whether the release lands on the pressed cell or off the rows; asked: whether the
// confirmation dialog is expected.
struct PelReleaseCase {
    const char* name;
    bool inside;
    bool asked;
};

TEST_F(PersonSelectTest, AReleasedRowIsChosenAndOnlyInsideItsCellAsked) {
    const std::vector<PelReleaseCase> cases = {
        {"released on its cell", true, true},
        {"released outside it", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        worldWindowCloseLog.clear();
        openFor("pel_crown");
        // Row 1 is the knight under pel_crown.
        const Point p = cellPoint(1);
        const Point q = c.inside ? p : offRows();
        // The powers list beside it closes with the question.
        powersInfoWnd.open();
        ASSERT_EQ(persons.onPress(true, p.x, p.y), kMouseCapture);
        // The first release ends the hold; a second one finds nothing held and is ignored.
        EXPECT_EQ(persons.onRelease(q.x, q.y), kMouseHandled);
        EXPECT_EQ(persons.onRelease(q.x, q.y), kMouseIgnored);
        // The knight is chosen even when released off the rows; only the question depends on where
        // the release lands.
        EXPECT_EQ(persons.chosenPerson(), world->data->findPerson("pel_knight"));
        EXPECT_EQ(dialogWnd.queue.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            const DialogEntry& e = dialogWnd.queue.front();
            // The question names the game mode, the scenario's name from the script and the
            // knight's name.
            EXPECT_EQ(e.text,
                      "ゲームモード：  Easy\nシナリオ：  北の章\n人物：  騎士\n\nこれでよろしいですか？");
            EXPECT_EQ(e.tag, "person_select");
            EXPECT_EQ(e.buttons, 2);
            EXPECT_EQ(e.frames, 50);
        }
        // Asking closes the list, the power window and the powers info window together; without
        // the question all three stay open.
        EXPECT_EQ(persons.isOpen(true), !c.asked);
        EXPECT_EQ(powers.isOpen(true), !c.asked);
        EXPECT_EQ(powersInfoWnd.isOpen(true), !c.asked);
    }
}

TEST_F(PersonSelectTest, HoverShowsThePersonAndOffTheRowsTheGeneralHelp) {
    openFor("pel_crown");
    UnitData& knight = *world->data->findPerson("pel_knight");
    // The general help shown while the pointer is in the list but off its rows.
    const std::string general = "勢力ではなく、一人の人材を選択してプレイします。";
    const Point p = cellPoint(1);
    EXPECT_EQ(persons.onHover(p.x, p.y), kMouseHandled);
    EXPECT_EQ(persons.hoveredRow, 1);
    EXPECT_EQ(persons.helps, std::vector<std::string>{knight.getMemberHelpText()});
    EXPECT_EQ(tempStatusWnd.personId, knight.id);
    EXPECT_TRUE(tempStatusWnd.isOpen(true));
    // The status window stands against the list's right edge, 80 px above the list's top.
    EXPECT_EQ(tempStatusWnd.finalRect.left, persons.rect.right);
    EXPECT_EQ(tempStatusWnd.finalRect.top, persons.rect.top - 80);
    EXPECT_TRUE(detailWnd.isOpen(true));
    EXPECT_TRUE(inView(&buttonFlashMark));
    // The same row again changes nothing.
    persons.onHover(p.x, p.y + 1);
    EXPECT_EQ(persons.helps.size(), 1u);

    const Point off = offRows();
    // Two hovers off the rows add only one help text: hoveredRow becomes kHelpShown after the
    // first, so the second adds nothing. The person windows close, the status window forgets its
    // person, and the flash mark goes.
    EXPECT_EQ(persons.onHover(off.x, off.y), kMouseHandled);
    EXPECT_EQ(persons.onHover(off.x, off.y), kMouseHandled);
    EXPECT_EQ(persons.hoveredRow, PersonSelectWnd::kHelpShown);
    EXPECT_EQ(persons.helps.back(), general);
    EXPECT_EQ(persons.helps.size(), 2u);
    EXPECT_FALSE(tempStatusWnd.isOpen(true));
    EXPECT_EQ(tempStatusWnd.personId, "");
    EXPECT_FALSE(detailWnd.isOpen(true));
    EXPECT_FALSE(inView(&buttonFlashMark));

    // Back onto a row, then out of the list: onLeave returns ignored, resets hoveredRow to
    // kNoneValue and closes what the hover opened.
    persons.onHover(p.x, p.y);
    EXPECT_EQ(persons.onLeave(), kMouseIgnored);
    EXPECT_EQ(persons.hoveredRow, kNoneValue);
    EXPECT_FALSE(tempStatusWnd.isOpen(true));
    EXPECT_FALSE(detailWnd.isOpen(true));
    EXPECT_FALSE(inView(&buttonFlashMark));
}

TEST_F(PersonSelectTest, TheListStandsLeftOfThePowerWindowOrAloneInTheMiddle) {
    openFor("pel_crown");
    // With a screen height of 600 and a window height of 400, vertical centring gives a top of
    // 100.
    EXPECT_EQ(persons.rect.right, powers.rect.left);
    EXPECT_EQ(persons.rect.top, (screenHeight - rectHeight(persons.rect)) / 2);
    EXPECT_EQ(powers.rect.top, (screenHeight - rectHeight(powers.rect)) / 2);

    restart();
    // The roamers' list opens alone: the power window stays closed and the list keeps its vertical
    // centring.
    openFor("");
    EXPECT_FALSE(powers.isOpen(false));
    EXPECT_TRUE(persons.isOpen(true));
    EXPECT_EQ(persons.rect.top, (screenHeight - rectHeight(persons.rect)) / 2);
}

// A spot's summary stands at the top-left corner, where beside a power's window it would cover the
// persons list's title: while the list stands the summary moves to the bottom-left corner, one
// already shown as the list opens too, and it comes back to the top once the list has gone.
TEST_F(PersonSelectTest, TheSpotSummaryLeavesTheListsTitleClear) {
    const SpotData& home = *world->data->findSpot("pel_home");
    helpWnd.showSpotSummary(home);
    // Opened by the summary call alone, at the top of the screen.
    ASSERT_TRUE(helpWnd.isOpen(false));
    EXPECT_EQ(helpWnd.rect.top, 0);
    openFor("pel_crown");
    // Once the list opens, the summary already shown moves to the bottom-left corner, its top more
    // than 40 px below the list's top.
    EXPECT_EQ(helpWnd.rect.left, 0);
    EXPECT_EQ(helpWnd.rect.bottom, screenHeight);
    EXPECT_GT(helpWnd.rect.top, persons.rect.top + 40);
    // A summary shown while the list stands goes to the bottom too.
    helpWnd.showSpotSummary(*world->data->findSpot("pel_keep"));
    EXPECT_EQ(helpWnd.rect.bottom, screenHeight);
    persons.close(false);
    // After the list closes, the next summary is back at the top.
    helpWnd.showSpotSummary(home);
    EXPECT_EQ(helpWnd.rect.top, 0);
}

} // namespace
