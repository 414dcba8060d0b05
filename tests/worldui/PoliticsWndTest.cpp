// The politics windows: the entries a list's triples make and where they stand, the list of the
// player's state, where the list opens, its clicks and helps; the grid of a spot's persons, its
// rows of framed persons, its clicks, the deletion it asks and makes, and records destroyed while
// the windows show them.
#include "worldui/PoliticsWnd.h"

#include "base/Globals.h"
#include "engine/ui/ButtonFlashMark.h"
#include "engine/ui/FrameWndFixture.h"
#include "engine/ui/SharedFonts.h"
#include "flow/DialogWnd.h"
#include "flow/MenuWnd.h"
#include "flow/Player.h"
#include "gamedata/GameData.h"
#include "gamedata/GameDataTestUtil.h"
#include "gamedata/PowerData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "worldui/HeroMenuWnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// A small world for the politics tests: three units of one class that differ only by their
// politics key (none, fix, erase), two spots, and a detail block whose tags the context triples
// use as help texts. load appends a context block after it, so every case uses the same units and
// spots.
const char* const kPoliticsWorld = R"(
class pw_soldier
{
	name = 兵士
}
unit pw_plain
{
	class = pw_soldier
	name = 民
}
unit pw_fix
{
	class = pw_soldier
	name = 砦
	politics = fix
}
unit pw_erase
{
	class = pw_soldier
	name = 廃
	politics = erase
}
spot pw_town
{
	name = 町
}
spot pw_port
{
	name = 港
}
detail
{
	pw_help_town = 町の内政;
	pw_help_gold = 金の説明;
}
)";

// Records each help shown, each help close and each spot opened instead of acting on them, so a
// test can check which of these the list asked for and in what order.
class PwList : public PoliticsWnd {
  public:
    std::vector<std::string> helps, opened;
    int helpCloses = 0;

  protected:
    void showHelp(std::string_view text) override { helps.emplace_back(text); }
    void closeHelp() override { ++helpCloses; }
    void openSpot(SpotData& spot) override { opened.push_back(spot.id); }
};

// Records sounds, helps, details, hiring opens and hiring closes instead of performing them; each
// vector keeps call order, so an expectation reads as a trace of the window's calls.
class PwUnits : public PoliWnd {
  public:
    std::vector<std::string> sounds, helps;
    // A person's id for each detail shown, "" for each close.
    std::vector<std::string> details;
    // The employer's id and the screen point passed to each opening of the hiring window.
    std::vector<std::pair<std::string, Point>> hires;
    // The animation flag of every close of the hiring window.
    std::vector<bool> hiringCloses;
    int helpCloses = 0;

  protected:
    void playSoundNamed(std::string_view name) override { sounds.emplace_back(name); }
    void showHelp(std::string_view text) override { helps.emplace_back(text); }
    void closeHelp() override { ++helpCloses; }
    void showDetail(const UnitData* person) override { details.push_back(person ? person->id : std::string()); }
    void openHiring(UnitData& employer, const Point& p) override { hires.emplace_back(employer.id, p); }
    void closeHiring(bool animate) override { hiringCloses.push_back(animate); }
};

// Owns a loaded world and one list window and one grid window bound to it; the shared windows it
// touches (dialog, menu, flash mark, fonts) are put back in TearDown so the next test starts from
// the same state.
class PoliticsWndTest : public wndtest::WndFixture {
  protected:
    // Fonts are created before either window is set up, and the dialog window is bound to the same
    // game and player the windows get. The default context gives a politics list of two triples (a
    // spot, then a variable) and a camp list of one spot. The menu's rect is saved here because
    // placement tests move it.
    void SetUp() override {
        WndFixture::SetUp();
        createSharedFonts();
        dialogWnd.reset(&game, &player);
        list.setup();
        units.setup();
        load("politics = 町, pw_town, pw_help_town, 金, money, pw_help_gold\n\tcamp = 港, pw_port, pw_help_town");
        menuRect = menuWnd.rect;
    }
    // Undoes SetUp in reverse: the windows close before the dialog is unbound and the fonts are
    // deleted.
    void TearDown() override {
        list.close(false);
        units.close(false);
        menuWnd.rect = menuRect;
        dialogWnd.queue.clear();
        dialogWnd.reset(nullptr, nullptr);
        buttonFlashMark.hide(&game);
        deleteSharedFonts();
        WndFixture::TearDown();
    }
    // A world whose context block holds the given lines; the windows reset to it.
    void load(const std::string& contextLines) {
        // The windows are closed before the world is replaced and reset to the new data after it,
        // so no test carries an open window across a reload.
        list.close(false);
        units.close(false);
        // For example load("politics = a, b, c") appends "context\n{\n\tpolitics = a, b, c\n}\n"
        // to the world text.
        world = gdtest::load(std::string(kPoliticsWorld) + "context\n{\n\t" + contextLines + "\n}\n");
        // Records are built for the two spots and for no powers.
        gdtest::buildRecords(*world->data, {"pw_town", "pw_port"}, {});
        player.gameData = world->data.get();
        player.gameEvent = &world->event;
        list.reset(&game, &player);
        units.reset(&game, &player);
    }
    GameData& data() { return *world->data; }
    SpotData& town() { return *data().findSpot("pw_town"); }
    // A power with no person makes the politics list the active one; campPlay below, a person with
    // no power, makes it the camp list.
    void powerPlay() {
        data().playerPower = &power;
        data().playerPerson = nullptr;
    }
    void campPlay() {
        data().playerPower = nullptr;
        data().playerPerson = &hero;
    }
    void openList() {
        // Twelve act ticks are more than the eight open steps the fade is checked to have, so the
        // window is fully shown before the test clicks it.
        list.open();
        for (int i = 0; i < 12; ++i)
            list.act();
    }
    void openUnits(SpotData* spot) {
        units.open(spot);
        for (int i = 0; i < 12; ++i)
            units.act();
        // Clearing these after the open leaves only what the test's own presses and closes record.
        units.sounds.clear();
        units.hiringCloses.clear();
    }
    // A person of the unit stationed at the town.
    UnitData* station(const char* tag, int32_t priority) {
        // The person's id goes into the town's member set; the grid reads members by id, so an id
        // with no record is possible and is tested below.
        UnitData* person = data().createPerson(tag, false, false);
        person->sortPriority = priority;
        town().members.insert(person->id);
        return person;
    }
    // A screen point eight pixels inside the top-left of r, where r is in content coordinates:
    // window origin plus the content view's offset plus r, less the scroll. With rect.left 100,
    // contentViewRect.left 10 and r.left 8, x is 126.
    static Point inContent(const FrameWnd& w, const Rect& r) {
        return Point{w.rect.left + w.contentViewRect.left + r.left + 8,
                     w.rect.top + w.contentViewRect.top + r.top + 8 - w.scrollOffset()};
    }
    Point onEntry(int32_t i) const { return inContent(list, list.entries[i].box); }
    Point onCell(int32_t i) const { return inContent(units, PoliWnd::cellRect(i)); }
    // Counts pixels of r, clipped to the bitmap, whose low 24 bits equal colour; the top byte is
    // masked off so alpha plays no part.
    static int32_t pixelsOf(const plat::Bitmap& b, const Rect& r, uint32_t colour) {
        int32_t n = 0;
        for (int32_t y = r.top; y < r.bottom && y < b.height(); ++y)
            for (int32_t x = r.left; x < r.right && x < b.width(); ++x)
                n += (b.pixel(x, y) & 0xFFFFFF) == colour;
        return n;
    }

    std::unique_ptr<gdtest::World> world;
    // power and hero are only ever pointed to as the player's power or person; their fields stay
    // default.
    PowerData power;
    UnitData hero;
    PwList list;
    PwUnits units;
    Rect menuRect;
};

TEST_F(PoliticsWndTest, SetUpLaysBothWindowsOutWithTheirHeaderRectangles) {
    EXPECT_EQ(list.name, "menu");
    EXPECT_FALSE(list.hasCloseBox);
    EXPECT_TRUE(list.movable);
    EXPECT_EQ(list.frameSkin, 0);
    EXPECT_EQ(list.skinAlpha, 224);
    EXPECT_EQ(list.headerHeight(), 32);
    EXPECT_EQ(list.contentDC.width(), 200);
    EXPECT_EQ(list.contentDC.height(), 500);
    const int32_t hl = list.clientRect.left, ht = list.clientRect.top;
    // The flag square is 32 by 32 at the client's top-left and the caption starts 8 pixels past
    // it, running to 200; both are as tall as the 32-pixel header.
    EXPECT_EQ(wndtest::box(list.flagRect), (std::array<int32_t, 4>{hl, ht, hl + 32, ht + 32}));
    EXPECT_EQ(wndtest::box(list.captionRect), (std::array<int32_t, 4>{hl + 40, ht, hl + 200, ht + 32}));
    EXPECT_EQ(list.entryCount, 0);

    EXPECT_EQ(units.name, "spot");
    EXPECT_TRUE(units.hasCloseBox);
    EXPECT_TRUE(units.movable);
    EXPECT_EQ(units.frameSkin, 1);
    EXPECT_EQ(units.skinAlpha, 224);
    EXPECT_EQ(units.headerHeight(), 30);
    EXPECT_EQ(units.contentDC.width(), 328);
    EXPECT_EQ(units.contentDC.height(), 648);
    EXPECT_EQ(wndtest::box(units.titleRect),
              (std::array<int32_t, 4>{units.clientRect.left + 8, units.clientRect.top, units.clientRect.right - 8,
                                      units.clientRect.top + 30}));
    EXPECT_EQ(units.cellCount, 0);
    EXPECT_TRUE(units.pressedLeft);
    // Cells are 40-pixel squares eight to a row: cell 9 is row 1, column 1, and cell 127 is row
    // 15, column 7, at (280, 600). Sixteen rows make 320 by 640, inside the 328 by 648 content.
    EXPECT_EQ(wndtest::box(units.cells[0]), (std::array<int32_t, 4>{0, 0, 40, 40}));
    EXPECT_EQ(wndtest::box(units.cells[9]), (std::array<int32_t, 4>{40, 40, 80, 80}));
    EXPECT_EQ(wndtest::box(units.cells[127]), (std::array<int32_t, 4>{280, 600, 320, 640}));
}

// One expected entry: its target id, kind, detail tag and the top of its box.
struct PwEntry {
    std::string id;
    int32_t kind;
    std::string tag;
    int32_t top;
};

struct PwListCase {
    const char* note;
    std::string context;
    std::vector<PwEntry> entries;
    // The height expected from contentHeight for the whole list's element count.
    int32_t contentHeight;
};

TEST_F(PoliticsWndTest, TriplesMakeSpotAndVariableEntriesAndGaps) {
    using K = PoliticsWnd::Kind;
    // Each triple is label, target, help tag. Entries are 36 apart from a top of 4, each box 32
    // high from x 8 to 180, and the content is 36 per whole triple plus 4. A label of @ with a
    // non-spot target makes no entry and moves the next one by 12 only (top 52, not 76), yet its
    // triple still adds 36 to the height; with a spot target the @ label is passed over. Eight
    // values are two whole triples: 2 * 36 + 4 = 76.
    const std::vector<PwListCase> cases = {
        {"a spot and a variable",
         "politics = 町, pw_town, pw_help_town, 金, money, pw_help_gold",
         {{"pw_town", K::kSpotEntry, "pw_help_town", 4}, {"money", K::kVariableEntry, "pw_help_gold", 40}},
         2 * 36 + 4},
        {"an incomplete last triple is left out",
         "politics = 町, pw_town, pw_help_town, 金, money, pw_help_gold, 港, pw_port",
         {{"pw_town", K::kSpotEntry, "pw_help_town", 4}, {"money", K::kVariableEntry, "pw_help_gold", 40}},
         2 * 36 + 4},
        {"an @ leaves a gap of 12 yet counts a row",
         "politics = 町, pw_town, pw_help_town, @, none, none, 金, money, pw_help_gold",
         {{"pw_town", K::kSpotEntry, "pw_help_town", 4}, {"money", K::kVariableEntry, "pw_help_gold", 52}},
         3 * 36 + 4},
        {"a spot target beats the @ label",
         "politics = @, pw_port, pw_help_town",
         {{"pw_port", K::kSpotEntry, "pw_help_town", 4}},
         36 + 4},
        {"a target that is no spot reads a variable",
         "politics = 兵, pw_nothing, x",
         {{"pw_nothing", K::kVariableEntry, "x", 4}},
         36 + 4},
        {"no politics list", "camp = 港, pw_port, x", {}, 4},
    };
    for (const PwListCase& c : cases) {
        SCOPED_TRACE(c.note);
        load(c.context);
        powerPlay();
        list.refresh(false, false);
        ASSERT_EQ(list.entryCount, static_cast<int32_t>(c.entries.size()));
        for (size_t i = 0; i < c.entries.size(); ++i) {
            const PoliticsWnd::Entry& e = list.entries[i];
            EXPECT_EQ(e.id, c.entries[i].id);
            EXPECT_EQ(e.kind, c.entries[i].kind);
            EXPECT_EQ(e.detailTag, c.entries[i].tag);
            EXPECT_EQ(wndtest::box(e.box), (std::array<int32_t, 4>{8, c.entries[i].top, 180, c.entries[i].top + 32}));
        }
        // contentHeight takes the raw element count, not the number of entries made.
        EXPECT_EQ(PoliticsWnd::contentHeight(data().getContextList("politics").elements.size()), c.contentHeight);
        // The content never shrinks below the visible height, so a short list still fills the
        // view.
        EXPECT_EQ(list.contentRect.bottom, std::max(c.contentHeight, PoliticsWnd::kVisibleHeight));
    }
}

TEST_F(PoliticsWndTest, OnlyFiftyTriplesAreReadAndTheContentStopsThere) {
    // 151 values are 50 whole triples and one extra value, 300 are 100 triples; both stop at 50
    // entries, the last at 4 + 49 * 36 = 1768, with the content ending at 1804, which needs a
    // scroll bar.
    for (const int32_t values : {151, 300}) {
        SCOPED_TRACE(values);
        load("politics = pw_town*" + std::to_string(values));
        powerPlay();
        list.refresh(false, false);
        ASSERT_EQ(list.entryCount, 50);
        EXPECT_EQ(list.entries[49].box.top, 4 + 49 * 36);
        EXPECT_EQ(list.contentRect.bottom, 50 * 36 + 4);
        EXPECT_TRUE(list.hasScrollBar);
    }
    // The cap holds in contentHeight too, and five values count as one triple: 36 + 4.
    EXPECT_EQ(PoliticsWnd::contentHeight(151), 50 * 36 + 4);
    EXPECT_EQ(PoliticsWnd::contentHeight(5), 36 + 4);
}

TEST_F(PoliticsWndTest, AVariableEntryShowsItsValueInYellowWithoutCreatingTheVariable) {
    load("politics = 金, money, pw_help_gold, 税, pw_unset, pw_help_gold");
    powerPlay();
    data().setVariableInt("money", 1234, true);
    list.refresh(false, false);
    ASSERT_EQ(list.entryCount, 2);
    const Rect money = list.entries[0].box;
    // The value is drawn in the box's right part, from 86 pixels past its left, in 0xFFFF00; the
    // label lies somewhere in the box in 0x00FFFF.
    const Rect rightHalf{money.left + 86, money.top, money.right, money.bottom};
    EXPECT_GT(pixelsOf(list.contentDC.bitmap, rightHalf, 0xFFFF00), 0);
    EXPECT_GT(pixelsOf(list.contentDC.bitmap, money, 0x00FFFF), 0);
    // Reading pw_unset for display leaves it absent.
    EXPECT_FALSE(data().variableExists("pw_unset"));
}

struct PwModeCase {
    const char* note;
    bool power;
    bool person;
    // The context list expected from listName, the caption expected from caption, and the id of
    // the first entry after a refresh.
    const char* list;
    const char* caption;
    const char* firstEntry;
};

TEST_F(PoliticsWndTest, ThePlayersStateChoosesTheListAndTheCaption) {
    // Only a person with no power selects the camp list; with both set the power wins, and with
    // neither the politics list is still used.
    const std::vector<PwModeCase> cases = {
        {"power play", true, false, "politics", "内政ウィンドウ", "pw_town"},
        {"a person without a power camps", false, true, "camp", "キャンプウィンドウ", "pw_port"},
        {"a master plays its power", true, true, "politics", "内政ウィンドウ", "pw_town"},
        {"nobody played", false, false, "politics", "内政ウィンドウ", "pw_town"},
    };
    for (const PwModeCase& c : cases) {
        SCOPED_TRACE(c.note);
        data().playerPower = c.power ? &power : nullptr;
        data().playerPerson = c.person ? &hero : nullptr;
        EXPECT_STREQ(PoliticsWnd::listName(data()), c.list);
        EXPECT_STREQ(PoliticsWnd::caption(data()), c.caption);
        list.refresh(false, false);
        ASSERT_GE(list.entryCount, 1);
        EXPECT_EQ(list.entries[0].id, c.firstEntry);
        // The caption is drawn into the window picture, in 0x00FFFF, within captionRect.
        EXPECT_GT(pixelsOf(list.windowPicture().bitmap, list.captionRect, 0x00FFFF), 0);
    }
}

struct PwPlaceCase {
    const char* note;
    // base is the menu rect to stand beside; leftOfBase tells which side of it the window is
    // expected on.
    Rect base;
    bool leftOfBase;
};

TEST_F(PoliticsWndTest, TheListStandsAtTheBottomBesideTheMenuAwayFromTheScreensEdge) {
    const int32_t half = screenWidth / 2;
    // A base starting at or right of the middle puts the window to its left (right edge at
    // base.left); a base left of the middle puts it to its right (left edge at base.right). Either
    // way the bottom is the screen's: a 240 by 236 window spans screenHeight - 236 to
    // screenHeight.
    const std::vector<PwPlaceCase> cases = {
        {"a menu on the right half", Rect{half + 10, 100, half + 210, 300}, true},
        {"a menu starting at the middle", Rect{half, 100, half + 200, 300}, true},
        {"a menu on the left half", Rect{half - 300, 100, half - 1, 300}, false},
    };
    for (const PwPlaceCase& c : cases) {
        SCOPED_TRACE(c.note);
        const Rect r = PoliticsWnd::placeBeside(c.base, 240, 236);
        const int32_t left = c.leftOfBase ? c.base.left - 240 : c.base.right;
        EXPECT_EQ(wndtest::box(r), (std::array<int32_t, 4>{left, screenHeight - 236, left + 240, screenHeight}));
    }

    powerPlay();
    // A menu 300 wide at the bottom right, so the opened list must end at screenWidth - 300 and
    // sit on the screen's bottom, sized by its windowRect.
    menuWnd.rect = Rect{screenWidth - 300, screenHeight - 400, screenWidth, screenHeight};
    openList();
    const int64_t w = rectWidth(list.windowRect), h = rectHeight(list.windowRect);
    EXPECT_EQ(wndtest::box(list.rect), (std::array<int32_t, 4>{static_cast<int32_t>(screenWidth - 300 - w),
                                                               static_cast<int32_t>(screenHeight - h), screenWidth - 300,
                                                               screenHeight}));
    // The fade starts at alpha 32, counted absolutely, over eight open steps.
    EXPECT_EQ(list.fade.startAlpha, 32);
    EXPECT_TRUE(list.fade.absolute);
    EXPECT_EQ(list.fade.openSteps, 8);

    // Camping it stands beside the hero menu, which rests at the bottom right.
    list.close(false);
    campPlay();
    // The hero menu is put where it rests, so its resting rect, checked next, equals its rect, and
    // the list's right edge meets its left at screenWidth - 282.
    heroMenuWnd.rect = Rect{screenWidth - 282, screenHeight - 262, screenWidth, screenHeight};
    openList();
    EXPECT_EQ(wndtest::box(heroMenuWnd.restingRect()), wndtest::box(heroMenuWnd.rect));
    EXPECT_EQ(list.rect.right, screenWidth - 282);
    EXPECT_EQ(list.rect.bottom, screenHeight);
    // heroMenuWnd is not restored by TearDown, so it is cleared here.
    heroMenuWnd.rect = Rect{};
}

TEST_F(PoliticsWndTest, ASpotEntryPressedAndReleasedOpensItsSpotAndVariablesNeverPress) {
    powerPlay();
    openList();
    ASSERT_EQ(list.entryCount, 2);
    const Point spot = onEntry(0), gold = onEntry(1);
    // A left press on a variable entry is ignored, and a right press on a spot entry is taken but
    // presses nothing; a release with nothing pressed is ignored.
    EXPECT_EQ(list.onPress(true, gold.x, gold.y), kMouseIgnored);
    EXPECT_EQ(list.onPress(false, spot.x, spot.y), kMouseHandled);
    EXPECT_EQ(list.pressed, kNoneValue);
    EXPECT_EQ(list.onRelease(spot.x, spot.y), kMouseIgnored);

    // A left press captures and marks entry 0 pressed; another press while pressed is only
    // handled, and a release on another entry clears the press without opening anything.
    EXPECT_EQ(list.onPress(true, spot.x, spot.y), kMouseCapture);
    EXPECT_EQ(list.pressed, 0);
    EXPECT_EQ(list.onPress(true, spot.x, spot.y), kMouseHandled);
    EXPECT_EQ(list.onRelease(gold.x, gold.y), kMouseHandled);
    EXPECT_TRUE(list.opened.empty());

    // Press and release on the same spot entry open that spot and clear the press.
    EXPECT_EQ(list.onPress(true, spot.x, spot.y), kMouseCapture);
    EXPECT_EQ(list.onRelease(spot.x, spot.y), kMouseHandled);
    EXPECT_EQ(list.opened, std::vector<std::string>{"pw_town"});
    EXPECT_EQ(list.pressed, kNoneValue);
}

TEST_F(PoliticsWndTest, HoveringAnEntryOfEitherKindShowsItsHelpOnce) {
    powerPlay();
    openList();
    const Point spot = onEntry(0), gold = onEntry(1);
    // Help is shown only when the hovered entry changes, so the repeated hover on the same entry
    // is ignored and adds no help.
    EXPECT_EQ(list.onHover(gold.x, gold.y), kMouseHandled);
    EXPECT_EQ(list.onHover(gold.x, gold.y), kMouseIgnored);
    EXPECT_EQ(list.onHover(spot.x, spot.y), kMouseHandled);
    EXPECT_EQ(list.helps, (std::vector<std::string>{"金の説明", "町の内政"}));
    EXPECT_EQ(list.hovered, 0);
    // Off every entry the help goes.
    EXPECT_EQ(list.onHover(list.rect.left + 2, list.rect.top + 2), kMouseIgnored);
    EXPECT_EQ(list.hovered, kNoneValue);
    EXPECT_EQ(list.helpCloses, 1);
    // With nothing hovered, leaving closes no help a second time.
    EXPECT_EQ(list.onLeave(), kMouseIgnored);
    EXPECT_EQ(list.helpCloses, 1);
}

TEST_F(PoliticsWndTest, ARefreshOnlyIfOpenLeavesAClosedListAlone) {
    powerPlay();
    // The first flag is the one for refreshing only when open: the closed list builds nothing.
    list.refresh(true, false);
    EXPECT_EQ(list.entryCount, 0);
    openList();
    EXPECT_EQ(list.entryCount, 2);
    load("politics = 町, pw_town, pw_help_town");
    powerPlay();
    openList();
    // After the reload to one triple, the open list holds that one entry.
    list.refresh(true, true);
    EXPECT_EQ(list.entryCount, 1);
}

struct PwCellCase {
    const char* note;
    // priorities are given already sorted; cells are the cell index expected for each placed
    // person, in the same order.
    std::vector<int32_t> priorities;
    std::vector<int32_t> cells;
};

TEST(PoliWndCells, AFramedRunEndsItsRowAndNothingGoesPastTheLastCell) {
    // 129 unframed persons for a full grid, and 127 framed persons followed by one unframed one,
    // whose new row would start at cell 128, one past the last.
    std::vector<int32_t> many(129, 5), manyCells(128);
    for (int32_t i = 0; i < 128; ++i)
        manyCells[i] = i;
    std::vector<int32_t> framedRun(127, -100), framedRunCells(manyCells.begin(), manyCells.end() - 1);
    framedRun.push_back(5);
    std::vector<int32_t> eightFramed(8, -100), eightFramedCells{0, 1, 2, 3, 4, 5, 6, 7, 8};
    eightFramed.push_back(3);
    // In these cases -100 and -200 are framed and positive priorities are not. A run of framed
    // persons stays together even with different priorities, and the first unframed person after a
    // run starts the next row (cell 8). Eight framed persons fill row 0 exactly, so the person
    // after them goes to cell 8, not 16. Past cell 127 nothing is placed, so the output can be
    // shorter than the input.
    const std::vector<PwCellCase> cases = {
        {"two framed then one", {-100, -100, 5}, {0, 1, 8}},
        {"unframed first stays at the start", {5, 7}, {0, 1}},
        {"a framed person after others runs on", {-200, -100, 1}, {0, 1, 8}},
        {"framed at a row's end", eightFramed, eightFramedCells},
        {"none", {}, {}},
        {"129 persons take 128 cells", many, manyCells},
        {"a new row past the last cell places nothing", framedRun, framedRunCells},
    };
    for (const PwCellCase& c : cases)
        EXPECT_EQ(PoliWnd::placeCells(c.priorities), c.cells) << c.note;
}

TEST_F(PoliticsWndTest, TheGridSortsTheSpotsPersonsAndFramesTheGroupEnders) {
    // Priorities 5, -100 and -100 sort the two -100 persons first, in either order, then a row
    // break puts the 5 at cell 8. pw_gone has no record and takes no cell; cellCount 9 is one past
    // the last filled cell.
    UnitData* late = station("pw_plain", 5);
    UnitData* first = station("pw_fix", -100);
    UnitData* second = station("pw_erase", -100);
    town().members.insert("pw_gone");
    openUnits(&town());
    EXPECT_EQ(units.cellCount, 9);
    EXPECT_EQ(units.cellPerson(0)->sortPriority, -100);
    EXPECT_EQ(units.cellPerson(1)->sortPriority, -100);
    EXPECT_TRUE((units.cellPerson(0) == first && units.cellPerson(1) == second) ||
                (units.cellPerson(0) == second && units.cellPerson(1) == first));
    EXPECT_EQ(units.cellPerson(8), late);
    for (int32_t i = 2; i < 8; ++i)
        EXPECT_EQ(units.cellPerson(i), nullptr) << i;
    // The framed cell 0 draws 0x00FFFF pixels and the unframed cell 8 none; the title is drawn in
    // white.
    EXPECT_GT(pixelsOf(units.contentDC.bitmap, PoliWnd::cellRect(0), 0x00FFFF), 0);
    EXPECT_EQ(pixelsOf(units.contentDC.bitmap, PoliWnd::cellRect(8), 0x00FFFF), 0);
    EXPECT_GT(pixelsOf(units.windowPicture().bitmap, units.titleRect, 0xFFFFFF), 0);
    // Centred on the screen.
    EXPECT_EQ(units.rect.left, static_cast<int32_t>((screenWidth - rectWidth(units.windowRect)) / 2));
    EXPECT_EQ(units.rect.top, static_cast<int32_t>((screenHeight - rectHeight(units.windowRect)) / 2));
}

TEST_F(PoliticsWndTest, OpeningPlaysOpenAndClosesTheHiringWindowFirst) {
    station("pw_plain", 5);
    // open is called directly, without ticks, and with the list cleared only its own hiring close
    // is recorded.
    units.hiringCloses.clear();
    units.open(&town());
    EXPECT_EQ(units.sounds, std::vector<std::string>{"open"});
    // Opening closes the hiring window with true and plays "open" once.
    EXPECT_EQ(units.hiringCloses, std::vector<bool>{true});
    EXPECT_EQ(units.fade.startAlpha, 32);
    EXPECT_TRUE(units.fade.absolute);
    // The fade closes over eight steps from alpha 32.
    EXPECT_EQ(units.fade.closeSteps, 8);
    EXPECT_EQ(units.shownSpot(), &town());
}

TEST_F(PoliticsWndTest, MorePersonsThanCellsFillEveryCell) {
    // Priorities 0 to 128 sort ascending, so the 128 cells hold 0 to 127 and priority 128 is left
    // out.
    for (int32_t i = 0; i < 129; ++i)
        station("pw_plain", i);
    openUnits(&town());
    EXPECT_EQ(units.cellCount, 128);
    EXPECT_EQ(units.cellPerson(127)->sortPriority, 127);
}

TEST_F(PoliticsWndTest, ALeftClickHiresWithThePersonAndARightClickAsksToDelete) {
    UnitData* plain = station("pw_plain", 1);
    openUnits(&town());
    const Point p = onCell(0);
    // The left press captures cell 0; a right press during it captures too, but pressedLeft stays
    // true, so the release acts as a left click.
    EXPECT_EQ(units.onPress(true, p.x, p.y), kMouseCapture);
    EXPECT_EQ(units.onPress(false, p.x, p.y), kMouseCapture);
    EXPECT_TRUE(units.pressedLeft);
    // The left click closes the hiring window with false and opens it for the person at the press
    // point; no dialog is queued and no erase candidate is set.
    EXPECT_EQ(units.onRelease(p.x, p.y), kMouseHandled);
    ASSERT_EQ(units.hires.size(), 1u);
    EXPECT_EQ(units.hires[0].first, plain->id);
    EXPECT_EQ(units.hires[0].second.x, p.x);
    EXPECT_EQ(units.hiringCloses, std::vector<bool>{false});
    EXPECT_TRUE(dialogWnd.queue.empty());
    EXPECT_EQ(units.eraseCandidate(), nullptr);

    units.hiringCloses.clear();
    // A right press and release on the same cell make the person the erase candidate and queue one
    // two-button dialog tagged erase_poli for 50 frames, closing the hiring window with true; no
    // hire is made.
    EXPECT_EQ(units.onPress(false, p.x, p.y), kMouseCapture);
    EXPECT_FALSE(units.pressedLeft);
    EXPECT_EQ(units.onRelease(p.x, p.y), kMouseHandled);
    EXPECT_EQ(units.hires.size(), 1u);
    EXPECT_EQ(units.eraseCandidate(), plain);
    ASSERT_EQ(dialogWnd.queue.size(), 1u);
    const DialogEntry& e = dialogWnd.queue.front();
    EXPECT_EQ(e.text, "この内政ユニットを削除しますか？");
    EXPECT_EQ(e.tag, "erase_poli");
    EXPECT_EQ(e.buttons, 2);
    EXPECT_EQ(e.frames, 50);
    EXPECT_EQ(units.hiringCloses, std::vector<bool>{true});
}

TEST_F(PoliticsWndTest, AReleaseOffThePressedCellOrAPressOnAnEmptyCellDoesNothing) {
    station("pw_plain", 1);
    openUnits(&town());
    const Point p = onCell(0), empty = onCell(3);
    // A press on an empty cell and a release with nothing pressed are ignored; a release off the
    // pressed cell is handled but only clears the press.
    EXPECT_EQ(units.onPress(true, empty.x, empty.y), kMouseIgnored);
    EXPECT_EQ(units.onRelease(empty.x, empty.y), kMouseIgnored);
    EXPECT_EQ(units.onPress(false, p.x, p.y), kMouseCapture);
    EXPECT_EQ(units.onRelease(empty.x, empty.y), kMouseHandled);
    EXPECT_EQ(units.pressed, kNoneValue);
    EXPECT_TRUE(units.hires.empty());
    EXPECT_TRUE(dialogWnd.queue.empty());
}

struct PwRefuseCase {
    const char* note;
    const char* tag;
    bool master;
    bool talent;
};

TEST_F(PoliticsWndTest, FixedUnitsMastersAndTalentsCannotBeDeleted) {
    // Each case refuses for one reason: the pw_fix unit's politics key, a master flag on a plain
    // unit, or a talent flag on the pw_erase unit, which refuses it even with erase as its
    // politics key.
    const std::vector<PwRefuseCase> cases = {
        {"politics fix", "pw_fix", false, false},
        {"a master", "pw_plain", true, false},
        {"a talent", "pw_erase", false, true},
    };
    for (const PwRefuseCase& c : cases) {
        SCOPED_TRACE(c.note);
        // The members are cleared so the one person stationed sits in cell 0.
        town().members.clear();
        UnitData* person = station(c.tag, 1);
        person->isMaster = c.master;
        person->isTalent = c.talent;
        openUnits(&town());
        const Point p = onCell(0);
        units.onPress(false, p.x, p.y);
        units.onRelease(p.x, p.y);
        ASSERT_EQ(dialogWnd.queue.size(), 1u);
        // A refusal queues an error dialog with sound error1, sets no candidate and leaves the
        // hiring window alone.
        EXPECT_EQ(dialogWnd.queue.front().text, "この内政ユニットは削除できません");
        EXPECT_EQ(dialogWnd.queue.front().sound, "error1");
        EXPECT_EQ(units.eraseCandidate(), nullptr);
        EXPECT_TRUE(units.hiringCloses.empty());
        dialogWnd.queue.clear();
    }
}

TEST_F(PoliticsWndTest, EraseSelectedTakesTheIdOffTheSpotOnly) {
    UnitData* keep = station("pw_plain", 1);
    UnitData* gone = station("pw_plain", 2);
    const std::string goneId = gone->id;
    openUnits(&town());
    // Without a candidate nothing happens.
    units.eraseSelected();
    EXPECT_EQ(town().members.size(), 2u);

    // The higher priority puts gone in cell 1.
    const Point p = onCell(1);
    units.onPress(false, p.x, p.y);
    units.onRelease(p.x, p.y);
    ASSERT_EQ(units.eraseCandidate(), gone);
    units.eraseSelected();
    // Only the id leaves the town's members; the person record is still found by its id.
    EXPECT_EQ(town().members, std::set<std::string>{keep->id});
    EXPECT_EQ(data().findPerson(goneId), gone);
    // The candidate is cleared and the grid rebuilt to the one remaining person, so a second call
    // changes nothing.
    EXPECT_EQ(units.eraseCandidate(), nullptr);
    EXPECT_EQ(units.cellCount, 1);
    EXPECT_EQ(units.cellPerson(0), keep);
    units.eraseSelected();
    EXPECT_EQ(town().members.size(), 1u);
}

TEST_F(PoliticsWndTest, HoverShowsAPersonsDetailAndElsewhereTheHelp) {
    UnitData* plain = station("pw_plain", 1);
    openUnits(&town());
    const Point p = onCell(0), empty = onCell(5);
    EXPECT_EQ(units.onHover(p.x, p.y), kMouseHandled);
    // The second hover on the same person is handled but shows no second detail.
    EXPECT_EQ(units.onHover(p.x, p.y), kMouseHandled);
    EXPECT_EQ(units.details, std::vector<std::string>{plain->id});
    EXPECT_EQ(units.hovered, 0);
    // An empty cell is the window's background.
    EXPECT_EQ(units.onHover(empty.x, empty.y), kMouseHandled);
    // The first hover on an empty cell hides the detail (the "" entry) and shows the window's help
    // once; the repeat is ignored.
    EXPECT_EQ(units.onHover(empty.x, empty.y), kMouseIgnored);
    EXPECT_EQ(units.hovered, PoliWnd::kWindowHovered);
    ASSERT_EQ(units.helps.size(), 1u);
    EXPECT_EQ(units.helps[0].rfind("キャラを左クリックすると", 0), 0u);
    EXPECT_EQ(units.details, (std::vector<std::string>{plain->id, ""}));
    // Leaving clears the hover, closes the help once and hides the detail again.
    EXPECT_EQ(units.onLeave(), kMouseIgnored);
    EXPECT_EQ(units.hovered, kNoneValue);
    EXPECT_EQ(units.helpCloses, 1);
    EXPECT_EQ(units.details.size(), 3u);
}

TEST_F(PoliticsWndTest, ClosingClosesTheHiringWindowUnlessOnlyHidden) {
    station("pw_plain", 1);
    openUnits(&town());
    // A hidden window closed with false does not close the hiring window; a shown window closed
    // with true closes it once, with true.
    units.hide();
    units.close(false);
    EXPECT_TRUE(units.hiringCloses.empty());
    openUnits(&town());
    units.close(true);
    EXPECT_EQ(units.hiringCloses, std::vector<bool>{true});
}

TEST_F(PoliticsWndTest, RecordsDestroyedWhileShownAreFoundGoneByTheirIds) {
    UnitData* shown = station("pw_plain", 1);
    UnitData* candidate = station("pw_plain", 2);
    openUnits(&town());
    const Point p = onCell(0), q = onCell(1);
    // Cell 1's person becomes the erase candidate; the queued dialog is cleared as it plays no
    // part here.
    units.onPress(false, q.x, q.y);
    units.onRelease(q.x, q.y);
    ASSERT_EQ(units.eraseCandidate(), candidate);
    dialogWnd.queue.clear();

    data().deletePerson(shown);
    data().deletePerson(candidate);
    // The grid keeps ids, so destroyed persons read as null: the press is ignored, the hover falls
    // to the window's background, and erasing the gone candidate leaves both ids in the members.
    EXPECT_EQ(units.cellPerson(0), nullptr);
    EXPECT_EQ(units.onPress(true, p.x, p.y), kMouseIgnored);
    EXPECT_EQ(units.onHover(p.x, p.y), kMouseHandled);
    EXPECT_EQ(units.hovered, PoliWnd::kWindowHovered);
    units.eraseSelected();
    EXPECT_EQ(town().members.size(), 2u);

    // The spot itself goes, as with a new world.
    data().spots.erase("pw_town");
    // With the generation raised along with the erase, the shown spot reads as null and a refresh
    // empties the grid.
    ++data().recordGeneration;
    EXPECT_EQ(units.shownSpot(), nullptr);
    units.refresh(true);
    EXPECT_EQ(units.cellCount, 0);
    EXPECT_EQ(units.onPress(true, p.x, p.y), kMouseIgnored);

    // The list's entry for a spot gone opens nothing.
    powerPlay();
    load("politics = 町, pw_town, pw_help_town");
    powerPlay();
    openList();
    // The spot is erased after the list is built, so its entry still stands but the release finds
    // no spot to open.
    data().spots.erase("pw_town");
    ++data().recordGeneration;
    const Point e = onEntry(0);
    list.onPress(true, e.x, e.y);
    list.onRelease(e.x, e.y);
    EXPECT_TRUE(list.opened.empty());
}

} // namespace
