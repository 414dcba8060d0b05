// The powers list: which powers it lists and in which order, its sorts by each
// column (ties in id order, the player's own friendship 200, none without a player's power), the
// 99-row cap, the column heads' presses, the hover rings and treaties, the click that scrolls to a
// capital, and powers destroyed while the list shows them.
#include "worldui/PowersInfoWnd.h"

#include "engine/ui/FrameWndFixture.h"
#include "gamedata/GameData.h"
#include "gamedata/GameDataTestUtil.h"
#include "gamedata/PowerData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "world/Spot.h"
#include "worldui/InfoListFixture.h"
#include "worldui/InfoListKeys.h"
#include "worldui/WorldWndFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Four powers: pl_b and pl_c tie on 300 money, pl_c holds three spots, pl_b two and pl_a one, and
// pl_d's one spot is kept off the map by the fixture. pl_nobody is made into a person belonging to
// no spot.
const char* const kPowersListWorld = R"(
power pl_b
{
	name = 北国
	member = pl_s1, pl_s2
	money = 300
}
power pl_a
{
	name = 南国
	member = pl_s3
	money = 500
}
power pl_c
{
	name = 西国
	member = pl_s4, pl_s5, pl_s6
	money = 300
}
power pl_d
{
	name = 隠国
	member = pl_s7
	money = 900
}
unit pl_nobody
{
	name = 無名
}
spot pl_s1
{
	name = 一
}
spot pl_s2
{
	name = 二
}
spot pl_s3
{
	name = 三
}
spot pl_s4
{
	name = 四
}
spot pl_s5
{
	name = 五
}
spot pl_s6
{
	name = 六
}
spot pl_s7
{
	name = 七
}
)";

// Records each map scroll the window asks for, in place of moving the map.
class PlWindow : public worldwndtest::RecordedWithHelp<PowersInfoWnd> {
  public:
    std::vector<std::pair<int32_t, int32_t>> scrolls;

  protected:
    void scrollMapTo(int32_t x, int32_t y) override { scrolls.emplace_back(x, y); }
};

class PowersInfoWndTest : public infolisttest::InfoListFixture<PlWindow> {
  protected:
    std::string worldText() const override { return kPowersListWorld; }
    // Records are built for all seven spots and four powers, then the spots are placed on the map.
    void setUpOthers() override {
        gdtest::buildRecords(data(), {"pl_s1", "pl_s2", "pl_s3", "pl_s4", "pl_s5", "pl_s6", "pl_s7"},
                             {"pl_b", "pl_a", "pl_c", "pl_d"});
        placeSpots({"pl_s1", "pl_s2", "pl_s3", "pl_s4", "pl_s5", "pl_s6", "pl_s7"});
        // pl_d's only spot stays off the map.
        spot("pl_s7").shown = false;
    }
    PowerData& power(const char* id) { return *data().findPower(id); }

    // The ids of the window's rows in their current order.
    std::vector<std::string> order() const {
        std::vector<std::string> ids;
        for (const PowersInfoWnd::Row& row : window.rows)
            ids.push_back(row.id);
        return ids;
    }
};

TEST_F(PowersInfoWndTest, SetUpMakesRoomForNinetyNineRowsUnderAFortyEightPixelHeader) {
    EXPECT_EQ(window.name, "powerinfo");
    EXPECT_TRUE(window.hasCloseBox);
    EXPECT_TRUE(window.movable);
    EXPECT_EQ(window.headerHeight(), 48);
    EXPECT_EQ(window.contentDC.width(), 534);
    // The content is 99 rows of 24 plus 16: 99 * 24 + 16 = 2392.
    EXPECT_EQ(window.contentDC.height(), 2392);
    EXPECT_EQ(window.pressed, kNoneValue);
    EXPECT_EQ(window.hovered, kNoneValue);
    EXPECT_TRUE(window.rows.empty());
    // Head 6 spans 60 pixels from client left + 460, 32 high at the client's top.
    EXPECT_EQ(wndtest::box(window.headRect(6)),
              (std::array<int32_t, 4>{window.clientRect.left + 460, window.clientRect.top,
                                      window.clientRect.left + 520, window.clientRect.top + 32}));
}

TEST_F(PowersInfoWndTest, OpeningListsThePowersOnTheMapInReverseIdOrderCentred) {
    // With pl_c inactive and pl_d showing no spot, pl_b and pl_a remain, in the reverse of their
    // id order.
    power("pl_c").active = false;
    openList();
    EXPECT_TRUE(window.isOpen(true));
    // pl_d shows no spot and pl_c is inactive.
    EXPECT_EQ(order(), (std::vector<std::string>{"pl_b", "pl_a"}));
    EXPECT_EQ(window.drawnRows, 2);
    EXPECT_EQ(window.rect.left, (screenWidth - (window.rect.right - window.rect.left)) / 2);
    EXPECT_EQ(window.rect.top, (screenHeight - (window.rect.bottom - window.rect.top)) / 2);
    window.open();
    EXPECT_EQ(window.sounds, (std::vector<std::string>{"open"}));
}

struct SortCase {
    const char* note;
    int32_t column;
    bool descending;
    std::vector<std::string> order;
};

TEST_F(PowersInfoWndTest, EachColumnSortsBothWaysAndTiesKeepTheIdOrder) {
    // pl_b is the player's power, with friendship 60 to both pl_a and pl_c, so those two tie on
    // column 1.
    data().setPlayerPower(power("pl_b"));
    data().setFriendship(power("pl_b"), power("pl_a"), 60);
    data().setFriendship(power("pl_b"), power("pl_c"), 60);
    // Column 1 ranks pl_b at 200 above the tied 60s, the tie kept as pl_a before pl_c either way;
    // column 4 ties pl_b and pl_c on 300 below pl_a's 500, again in id order both ways; column 5
    // counts spots: 3, 2, 1.
    const std::vector<SortCase> cases = {
        {"names ascending", 0, false, {"pl_c", "pl_b", "pl_a"}},
        {"names descending", 0, true, {"pl_a", "pl_b", "pl_c"}},
        {"friendship: the player's own power counts 200", 1, true, {"pl_b", "pl_a", "pl_c"}},
        {"friendship ascending, the tie in id order", 1, false, {"pl_a", "pl_c", "pl_b"}},
        {"funds descending, the tie in id order", 4, true, {"pl_a", "pl_b", "pl_c"}},
        {"funds ascending", 4, false, {"pl_b", "pl_c", "pl_a"}},
        {"territories descending", 5, true, {"pl_c", "pl_b", "pl_a"}},
        {"territories ascending", 5, false, {"pl_a", "pl_b", "pl_c"}},
    };
    openList();
    for (const SortCase& c : cases) {
        // buildList takes the column, whether to sort descending, and a third flag set true here.
        window.buildList(c.column, c.descending, true);
        EXPECT_EQ(order(), c.order) << c.note;
    }
}

TEST_F(PowersInfoWndTest, FriendshipKeysFollowTheReferencePower) {
    data().setFriendship(power("pl_b"), power("pl_a"), 70);
    // The variable count is taken so the reads below can be shown to create none.
    const size_t variables = data().variables.size();
    // Nobody played: every key is none and nothing was written.
    EXPECT_EQ(PowersInfoWnd::referencePower(data()), nullptr);
    for (const char* id : {"pl_a", "pl_b", "pl_c"})
        EXPECT_EQ(PowersInfoWnd::sortKey(data(), power(id), nullptr, 1), kNoneValue) << id;
    data().setPlayerPower(power("pl_b"));
    PowerData* reference = PowersInfoWnd::referencePower(data());
    ASSERT_EQ(reference, &power("pl_b"));
    EXPECT_EQ(PowersInfoWnd::sortKey(data(), power("pl_b"), reference, 1), 200);
    EXPECT_EQ(PowersInfoWnd::sortKey(data(), power("pl_a"), reference, 1), 70);
    // A pair never set reads 0, as the game reads it, and is not created by looking.
    EXPECT_EQ(PowersInfoWnd::sortKey(data(), power("pl_c"), reference, 1), 0);
    EXPECT_EQ(data().variables.size(), variables + 0);
    EXPECT_FALSE(PowersInfoWnd::allied(data(), power("pl_b"), power("pl_a")));
    // A league of -1 counts as allied; at turn 5 a league of 5 does not and one of 6 does.
    data().setLeague(power("pl_b"), power("pl_a"), -1);
    EXPECT_TRUE(PowersInfoWnd::allied(data(), power("pl_b"), power("pl_a")));
    world->ctrl.turn = 5;
    data().setLeague(power("pl_b"), power("pl_a"), 5);
    EXPECT_FALSE(PowersInfoWnd::allied(data(), power("pl_b"), power("pl_a")));
    data().setLeague(power("pl_b"), power("pl_a"), 6);
    EXPECT_TRUE(PowersInfoWnd::allied(data(), power("pl_b"), power("pl_a")));
}

TEST_F(PowersInfoWndTest, APersonPlayedAloneRefersToItsPowerButNeverTheNeutralOne) {
    UnitData* person = data().createPerson("pl_nobody", false, false);
    // A person in no spot yields no reference power; once it is a member of pl_s3 the reference is
    // pl_a, which holds that spot.
    data().setPlayerPerson(*person);
    EXPECT_EQ(PowersInfoWnd::referencePower(data()), nullptr);
    data().findSpot("pl_s3")->members.insert(person->id);
    EXPECT_EQ(PowersInfoWnd::referencePower(data()), &power("pl_a"));
}

TEST_F(PowersInfoWndTest, AnAllianceAddsItsMarkInTheFriendshipCell) {
    data().setPlayerPower(power("pl_b"));
    data().setFriendship(power("pl_b"), power("pl_a"), 80);
    openList();
    // Rows pl_c, pl_b, pl_a: the friendship cell of pl_a.
    const Rect cell{160, 48, 230, 72};
    // Counts pixels other than the text key colour inside the cell less a one-pixel border; the
    // same count is taken after the league is set and the list rebuilt, so the mark shows as more
    // drawn pixels.
    const int32_t plain = [&] {
        int32_t n = 0;
        for (int32_t y = cell.top + 1; y < cell.bottom - 1; ++y)
            for (int32_t x = cell.left + 1; x < cell.right - 1; ++x)
                n += (window.contentDC.bitmap.pixel(x, y) & 0xFFFFFF) != plat::kTextKeyColour;
        return n;
    }();
    EXPECT_GT(plain, 0);
    data().setLeague(power("pl_b"), power("pl_a"), -1);
    window.buildList(0, false, true);
    int32_t allied = 0;
    for (int32_t y = cell.top + 1; y < cell.bottom - 1; ++y)
        for (int32_t x = cell.left + 1; x < cell.right - 1; ++x)
            allied += (window.contentDC.bitmap.pixel(x, y) & 0xFFFFFF) != plat::kTextKeyColour;
    EXPECT_GT(allied, plain);
}

TEST_F(PowersInfoWndTest, NinetyNineRowsAtMostAreDrawnAndTheContentFitsThem) {
    // 120 more active powers, each holding pl_s1, with ids pl_x1000 to pl_x1119 so their order by
    // id follows their numbers.
    for (int32_t i = 0; i < 120; ++i) {
        auto extra = std::make_unique<PowerData>();
        extra->gameData = &data();
        extra->id = "pl_x" + std::to_string(1000 + i);
        extra->active = true;
        extra->spots.insert("pl_s1");
        data().powers.emplace(extra->id, std::move(extra));
    }
    openList();
    // 123 rows are kept (pl_a, pl_b, pl_c and the 120; pl_d shows no spot) but only 99 are drawn,
    // and the content ends at 24 * 99 + 16 = 2392.
    EXPECT_EQ(window.rows.size(), 123u);
    EXPECT_EQ(window.drawnRows, 99);
    EXPECT_EQ(window.contentRect.bottom, 24 * 99 + 16);
    // The last drawn row takes hovers; nothing below it does.
    window.scrollBy(100000);
    Point last = onRow(98);
    EXPECT_EQ(window.onHover(last.x, last.y), 1);
    EXPECT_EQ(window.hovered, PowersInfoWnd::kRowItem + 98);
}

TEST_F(PowersInfoWndTest, AHeadReleasedOnItselfSortsLeftDescendingRightAscending) {
    openList();
    // A left press and release on head 5 sorts territories descending with sound decide12; a right
    // one sorts ascending with decide4.
    pressHead(5, true);
    EXPECT_EQ(order(), (std::vector<std::string>{"pl_c", "pl_b", "pl_a"}));
    EXPECT_EQ(window.sounds, (std::vector<std::string>{"decide12"}));
    pressHead(5, false);
    EXPECT_EQ(order(), (std::vector<std::string>{"pl_a", "pl_b", "pl_c"}));
    EXPECT_EQ(window.sounds, (std::vector<std::string>{"decide12", "decide4"}));

    // Released elsewhere: the head only rises again.
    const Point p = head(4);
    // Head 4 is pressed; a second press is only handled, a release 200 pixels below clears the
    // press without sorting or sound, and a later release with nothing pressed is ignored.
    EXPECT_EQ(window.onPress(true, p.x, p.y), kMouseCapture);
    EXPECT_EQ(window.pressed, 4);
    EXPECT_EQ(window.onPress(true, p.x, p.y), kMouseHandled);
    EXPECT_EQ(window.onRelease(p.x, p.y + 200), kMouseHandled);
    EXPECT_EQ(window.pressed, kNoneValue);
    EXPECT_EQ(order(), (std::vector<std::string>{"pl_a", "pl_b", "pl_c"}));
    EXPECT_EQ(window.sounds.size(), 2u);
    EXPECT_EQ(window.onRelease(p.x, p.y), kMouseIgnored);
}

TEST_F(PowersInfoWndTest, HoveringARowRingsThePowersShownSpotsAndShowsItsTreaties) {
    openList();
    spot("pl_s3").showMark(1);
    const Point row0 = onRow(1); // pl_c, pl_b, pl_a: pl_b with pl_s1, pl_s2
    // Hovering pl_b's row returns 1 and rings both its spots with mark kind 29 in 0xFF2020.
    EXPECT_EQ(window.onHover(row0.x, row0.y), 1);
    EXPECT_EQ(window.hovered, PowersInfoWnd::kRowItem + 1);
    for (const char* name : {"pl_s1", "pl_s2"}) {
        EXPECT_TRUE(spot(name).mark.isShown()) << name;
        EXPECT_EQ(spot(name).mark.kind(), 29) << name;
        EXPECT_EQ(spot(name).mark.colour(), 0xFF2020u) << name;
    }
    // Every other ring went.
    EXPECT_FALSE(spot("pl_s3").mark.isShown());
    EXPECT_EQ(window.helps.size(), 1u);
    // The help shown is the hovered power's treaty text.
    EXPECT_EQ(window.helps.back(), power("pl_b").getTreatyText());

    // The same row again changes nothing; a head hides the rings and explains the sort.
    window.onHover(row0.x, row0.y);
    EXPECT_EQ(window.helps.size(), 1u);
    const Point h = head(2);
    window.onHover(h.x, h.y);
    EXPECT_EQ(window.hovered, 2);
    EXPECT_FALSE(spot("pl_s1").mark.isShown());
    EXPECT_EQ(window.helps.back(), "左クリックで降順、右クリックで昇順でソートします。");

    window.onHover(row0.x, row0.y);
    // Leaving returns 0, clears the hover and leaves no ring shown.
    EXPECT_EQ(window.onLeave(), 0);
    EXPECT_EQ(window.hovered, kNoneValue);
    EXPECT_FALSE(spot("pl_s1").mark.isShown());
}

TEST_F(PowersInfoWndTest, ANameClickScrollsToTheCapitalOnlyWhenItIsShown) {
    openList();
    const Point row1 = onRow(2); // pl_a: its capital pl_s3 at (300, 200)
    // The press returns kMousePaged and scrolls the map so the capital's centre lands at the
    // screen's centre: its centre less half the screen on each axis.
    EXPECT_EQ(window.onPress(true, row1.x, row1.y), kMousePaged);
    ASSERT_EQ(window.scrolls.size(), 1u);
    EXPECT_EQ(window.scrolls[0], std::make_pair(spot("pl_s3").centreX() - screenWidth / 2,
                                                spot("pl_s3").centreY() - screenHeight / 2));
    spot("pl_s3").shown = false;
    spot("pl_s1").shown = true;
    // With pl_s3 hidden, the press, here with the right button, is ignored and scrolls nothing.
    EXPECT_EQ(window.onPress(false, row1.x, row1.y), kMouseIgnored);
    EXPECT_EQ(window.scrolls.size(), 1u);
}

TEST_F(PowersInfoWndTest, APowerDestroyedWhileListedIsFoundNoMore) {
    openList();
    const Point row0 = onRow(1); // pl_c, pl_b, pl_a
    // With pl_b erased and the generation raised, its row stands but resolves to null: the hover
    // returns 1 without marking that row, the press is ignored, the other rows still resolve, and
    // a rebuild drops the row.
    data().powers.erase("pl_b");
    ++data().recordGeneration;
    EXPECT_EQ(window.rowPower(1), nullptr);
    EXPECT_EQ(window.onHover(row0.x, row0.y), 1);
    EXPECT_NE(window.hovered, PowersInfoWnd::kRowItem + 1);
    EXPECT_EQ(window.onPress(true, row0.x, row0.y), kMouseIgnored);
    EXPECT_EQ(window.rowPower(2), &power("pl_a"));
    window.buildList(0, false, true);
    EXPECT_EQ(order(), (std::vector<std::string>{"pl_c", "pl_a"}));
}

} // namespace
