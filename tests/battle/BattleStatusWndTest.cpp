// The battle unit status window: its texts (name fallbacks, race and sex, morale, heal capacity,
// resistances), the icon and resistance layouts, the morale colour on the content, and the sliding in
// once per unit.
#include "battle/BattleStatusWnd.h"

#include "battle/Unit.h"
#include "base/Globals.h"
#include "engine/ui/FrameWndFixture.h"
#include "engine/ui/SharedFonts.h"
#include "gamedata/GameDataTestUtil.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// The game data for these tests: two attribute names, one named race and one unnamed race, a class
// with a name and race, and three units. One unit has a name, one has a name and member_name, and
// one has neither, so each naming fallback can be reached.
const char* const kBswWorld = R"(
attribute
{
	fire = 炎
	ice = 氷
}
race bsw_human
{
	name = 人
}
race bsw_nameless
{
}
class bsw_soldier
{
	name = 兵士
	race = bsw_human
}
unit bsw_hero
{
	class = bsw_soldier
	name = 勇者
}
unit bsw_lord
{
	class = bsw_soldier
	name = 領主
	member_name = 領主の兵
}
unit bsw_plain
{
	class = bsw_soldier
}
)";

// The side's power items a case offers.
using BswPowerItems = std::map<std::string, std::string>;

// The lambda captures the map by value, so it outlives the caller's map. An item the map lacks
// yields an empty string.
BattleStatusWnd::PowerText bswPower(const BswPowerItems& items) {
    return [items](std::string_view item) {
        const auto found = items.find(std::string(item));
        return found == items.end() ? std::string() : found->second;
    };
}

// Records the requested sound names instead of playing them, so tests can count opening sounds.
class BswRecordingWnd : public BattleStatusWnd {
  public:
    std::vector<std::string> sounds;

  protected:
    void playSoundNamed(std::string_view sound) override { sounds.emplace_back(sound); }
};

class BattleStatusWndTest : public wndtest::WndFixture {
  protected:
    // Each test loads its own world, so records and units never carry over between tests.
    void SetUp() override {
        WndFixture::SetUp();
        world = gdtest::load(kBswWorld);
    }

    // Records are held through unique_ptr, so the returned reference and the unit pointers into it
    // stay valid as more records are pushed.
    UnitData& bswRecord(const std::string& unitName, const std::string& raceName = "bsw_human") {
        auto rec = std::make_unique<UnitData>();
        rec->gameData = world->data.get();
        rec->unitName = unitName;
        rec->className = "bsw_soldier";
        rec->raceName = raceName;
        records.push_back(std::move(rec));
        return *records.back();
    }
    // Only the record and the game data are set; every other unit field keeps its default.
    Unit& bswUnit(UnitData& rec) {
        units.push_back(std::make_unique<Unit>());
        Unit& u = *units.back();
        u.record = &rec;
        u.gameData = world->data.get();
        return u;
    }

    std::unique_ptr<gdtest::World> world;
    std::vector<std::unique_ptr<UnitData>> records;
    std::vector<std::unique_ptr<Unit>> units;
};

// The name comes from the unit's own name first. Failing that, it comes from the power's names,
// chosen by the first matching flag in the order general, guard captain (captain and guard),
// captain, guard, soldier. Failing that, it is the leader record's member_name, and otherwise it
// is empty.
TEST_F(BattleStatusWndTest, TheNameFallsBackToThePowerThenToTheLeader) {
    const BswPowerItems full = {{"general_name", "将軍"}, {"guardcap_name", "近衛長"}, {"captain_name", "隊長"},
                                {"guard_name", "近衛兵"}, {"soldier_name", "兵卒"}};
    enum Leader { kNoLeader, kLordLeader, kSelfLeader };
    const struct {
        const char* name;
        const char* unitName;
        bool general, captain, guard;
        bool powerGivesNames;
        Leader leader;
        const char* expected;
    } cases[] = {
        {"its own name first", "bsw_hero", true, false, false, true, kLordLeader, "勇者"},
        {"general", "bsw_plain", true, false, false, true, kNoLeader, "将軍"},
        {"guard captain", "bsw_plain", false, true, true, true, kNoLeader, "近衛長"},
        {"captain", "bsw_plain", false, true, false, true, kNoLeader, "隊長"},
        {"guard", "bsw_plain", false, false, true, true, kNoLeader, "近衛兵"},
        {"soldier", "bsw_plain", false, false, false, true, kNoLeader, "兵卒"},
        {"soldier without class name", "", false, false, false, true, kLordLeader, "兵卒"},
        {"the leader's member name", "bsw_plain", false, false, false, false, kLordLeader, "領主の兵"},
        {"its own record as leader", "bsw_plain", false, false, false, false, kSelfLeader, ""},
        {"no one to name it", "bsw_plain", false, false, false, false, kNoLeader, ""},
    };
    // One lord record is shared by every case that uses kLordLeader.
    UnitData& lord = bswRecord("bsw_lord");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UnitData& rec = bswRecord(c.unitName);
        Unit& u = bswUnit(rec);
        u.isGeneral = c.general;
        u.isCaptain = c.captain;
        u.isGuard = c.guard;
        // kSelfLeader points the leader at the unit's own record, which has no member_name, so the
        // name ends up empty.
        u.leaderRecord = c.leader == kLordLeader ? &lord : c.leader == kSelfLeader ? &rec : nullptr;
        // With powerGivesNames false an empty map is passed, so every power item lookup returns an
        // empty string.
        const auto texts = BattleStatusWnd::composeTexts(u, bswPower(c.powerGivesNames ? full : BswPowerItems{}));
        EXPECT_EQ(texts.name, c.expected);
    }
}

// Only sex 1 and 2 get a text. Any other value gets no text and the same colour as 1. A race
// without a name gives no race text.
TEST_F(BattleStatusWndTest, RaceLevelClassAndSexTexts) {
    const struct {
        const char* name;
        const char* race;
        int32_t sex;
        const char* raceText;
        const char* sexText;
        uint32_t sexColour;
    } cases[] = {
        {"male", "bsw_human", 1, "  (人族)", " (男性)", 0xE0E0FF},
        {"female", "bsw_human", 2, "  (人族)", " (女性)", 0xFFE0E0},
        {"no sex", "bsw_human", 0, "  (人族)", "", 0xE0E0FF},
        {"other sex", "bsw_human", 7, "  (人族)", "", 0xE0E0FF},
        {"nameless race", "bsw_nameless", 1, "", " (男性)", 0xE0E0FF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UnitData& rec = bswRecord("bsw_hero", c.race);
        rec.sex = c.sex;
        rec.level = 12;
        // Both experience values are above INT32_MAX but fit in uint32, so the text shows they are
        // printed unsigned.
        rec.exp = 4000000000u;
        rec.nextExp = 4100000000u;
        // A default-constructed PowerText is passed; this test only reads texts that need no power
        // item.
        const auto texts = BattleStatusWnd::composeTexts(bswUnit(rec), {});
        EXPECT_EQ(texts.race, c.raceText);
        EXPECT_EQ(texts.sex, c.sexText);
        EXPECT_EQ(texts.sexColour, c.sexColour);
        EXPECT_EQ(texts.levelClass, "Lv12  兵士");
        EXPECT_EQ(texts.exp, "EXP 4000000000/4100000000");
    }
}

// Each stat row reads unit value over record value, except the first row, which shows handRange
// alone. The last row is morale over maxMorale. Morale of 0 or below turns the colour red, and
// heal capacity below zero is shown as 0.
TEST_F(BattleStatusWndTest, StatRowsMoraleColourAndHealCapacity) {
    const struct {
        const char* name;
        int32_t morale;
        int32_t healCap;
        uint32_t moraleColour;
        const char* heal;
    } cases[] = {
        {"steady", 1, 7, 0xFFC800, "回復残量 7"},
        {"broken", 0, 0, 0xFF0000, "回復残量 0"},
        {"below zero", -4, -5, 0xFF0000, "回復残量 0"},
    };
    // One record and one unit are reused across the cases, and only morale and healCap change
    // between them.
    UnitData& rec = bswRecord("bsw_hero");
    rec.attack = 10, rec.defense = 11, rec.magic = 12, rec.magdef = 13, rec.speed = 14, rec.dext = 15;
    rec.hprec = 16, rec.mprec = 17, rec.move = 18;
    Unit& u = bswUnit(rec);
    u.handRange = 32, u.hp = 30, u.maxHp = 40, u.mp = 0, u.maxMp = 5, u.maxMorale = 100;
    u.attack = 20, u.defense = 21, u.magic = 22, u.magdef = 23, u.speed = 24, u.dext = 25;
    u.hprec = 26, u.mprec = 27, u.move = 28;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        u.morale = c.morale;
        u.healCap = c.healCap;
        const auto texts = BattleStatusWnd::composeTexts(u, {});
        // The thirteen rows run, in this order: hand range, hp, mp, then the nine stats, then
        // morale.
        const std::array<std::string, BattleStatusTexts::kStatRows> expected = {
            "32",    "30/40", "0/5",   "20/10", "21/11", "22/12", "23/13",
            "24/14", "25/15", "26/16", "27/17", "28/18", std::to_string(c.morale) + "/100"};
        EXPECT_EQ(texts.values, expected);
        EXPECT_EQ(texts.moraleColour, c.moraleColour);
        EXPECT_EQ(texts.heal, c.heal);
    }
}

// Levels below 0 read like 0, and levels above 10 read like 10. INT32_MAX checks that the clamp
// holds at the top of the int range.
TEST_F(BattleStatusWndTest, ResistanceLevelsClampToTheTable) {
    const struct {
        int32_t level;
        const char* text;
        uint32_t colour;
    } cases[] = {
        {-7, "に即死", 0x00FF00},      {0, "に即死", 0x00FF00},     {3, "に弱い", 0x00FF00},
        {4, "に少し弱い", 0xFFFFFF},   {6, "に少し強い", 0xFFFFFF}, {7, "に強い", 0xFFFF00},
        {10, "に無敵", 0xFFFF00},      {11, "に無敵", 0xFFFF00},    {INT32_MAX, "に無敵", 0xFFFF00},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_STREQ(BattleStatusWnd::resistanceText(c.level), c.text);
        EXPECT_EQ(BattleStatusWnd::resistanceColour(c.level), c.colour);
    }
}

// Level 5 is neutral and makes no line. Up to eight lines share one column of 20-pixel rows from y
// 210 between x 190 and 370. Nine or more switch to small 13-pixel rows in 90-wide columns of
// fourteen rows each. The ninth line's top is 210 + 8 × 13 = 314, the fifteenth starts at x 280,
// and the twenty-ninth starts at x 370.
TEST_F(BattleStatusWndTest, ResistanceLinesSkipNeutralAndSwitchToSmallColumns) {
    const struct {
        const char* name;
        int32_t entries;
        int32_t neutral;
        size_t lines;
        bool small;
        // The last line's rectangle.
        std::array<int32_t, 4> last;
    } cases[] = {
        {"only neutral", 0, 3, 0, false, {}},
        {"eight in one column", 8, 2, 8, false, {190, 350, 370, 370}},
        {"nine switch to the small font", 9, 0, 9, true, {190, 314, 280, 327}},
        {"fifteenth opens a second column", 15, 0, 15, true, {280, 210, 370, 223}},
        {"twenty-ninth past the right edge", 29, 0, 29, true, {370, 210, 460, 223}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UnitData& rec = bswRecord("bsw_hero");
        Unit& u = bswUnit(rec);
        for (int32_t i = 0; i < c.entries; ++i)
            u.resistances["a" + std::to_string(100 + i)] = i % 2 ? 9 : 2;
        for (int32_t i = 0; i < c.neutral; ++i)
            u.resistances["n" + std::to_string(i)] = 5;
        bool small = false;
        // small is an output parameter that the call sets.
        const auto lines = BattleStatusWnd::resistanceLines(u, small);
        ASSERT_EQ(lines.size(), c.lines);
        EXPECT_EQ(small, c.small);
        if (!lines.empty()) {
            EXPECT_EQ(wndtest::box(lines.back().rect), c.last);
        }
    }
}

// ice is inserted first but fire comes out first, so lines follow sorted key order. The neutral
// dark entry makes no line. Line texts start with the attribute's name from the world's attribute
// table, not its key.
TEST_F(BattleStatusWndTest, ResistanceLinesNameTheAttributeInKeyOrder) {
    UnitData& rec = bswRecord("bsw_hero");
    Unit& u = bswUnit(rec);
    u.resistances = {{"ice", 12}, {"fire", 1}, {"dark", 5}};
    // Starting from true shows that resistanceLines writes false rather than leaving the flag as
    // it found it.
    bool small = true;
    const auto lines = BattleStatusWnd::resistanceLines(u, small);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_FALSE(small);
    EXPECT_EQ(lines[0].text, "炎に致命的");
    EXPECT_EQ(lines[0].colour, 0x00FF00u);
    EXPECT_EQ(wndtest::box(lines[0].rect), (std::array<int32_t, 4>{190, 210, 370, 230}));
    EXPECT_EQ(lines[1].text, "氷に無敵");
    EXPECT_EQ(lines[1].colour, 0xFFFF00u);
    EXPECT_EQ(wndtest::box(lines[1].rect), (std::array<int32_t, 4>{190, 230, 370, 250}));
}

// Cells are 24 pixels wide on a 26-pixel step, so the seventh starts at 190 + 6 × 26 = 346 and
// ends at 370. The eighth wraps to a new row. Normal rows are 24 high on a 26 step; short rows are
// 20 high on a 22 step, so the eighth short cell starts at y 122 and the fifteenth at y 144.
TEST_F(BattleStatusWndTest, IconCellsWrapAfterSevenAndShrinkForLongLists) {
    const struct {
        const char* name;
        bool shortCells;
        size_t index;
        std::array<int32_t, 4> cell;
    } cases[] = {
        {"first", false, 0, {190, 100, 214, 124}},
        {"seventh ends at the limit", false, 6, {346, 100, 370, 124}},
        {"eighth wraps", false, 7, {190, 126, 214, 150}},
        {"short eighth wraps", true, 7, {190, 122, 214, 142}},
        {"short fifteenth", true, 14, {190, 144, 214, 164}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto cells = BattleStatusWnd::iconCells(15, c.shortCells);
        ASSERT_EQ(cells.size(), 15u);
        EXPECT_EQ(wndtest::box(cells[c.index]), c.cell);
    }
}

// Shared fonts are created before setup, and the window is reset with the fixture's game and
// player so showUnit can draw.
class BattleStatusShowTest : public BattleStatusWndTest {
  protected:
    void SetUp() override {
        BattleStatusWndTest::SetUp();
        createSharedFonts();
        wnd.setup();
        wnd.reset(&game, &player);
    }
    // Undoes SetUp in reverse: it closes the window, clears its game and player, then frees the
    // fonts.
    void TearDown() override {
        wnd.close(false);
        wnd.reset(nullptr, nullptr);
        deleteSharedFonts();
        BattleStatusWndTest::TearDown();
    }
    // Counts the pixels in r whose lower 24 bits equal colour, ignoring the top byte.
    int32_t bswPixels(const Rect& r, uint32_t colour) const {
        const plat::Bitmap& b = wnd.contentDC.bitmap;
        int32_t n = 0;
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x)
                n += (b.pixel(x, y) & 0xFFFFFF) == colour;
        return n;
    }

    BswRecordingWnd wnd;
};

// The window sits at the top right of the screen at its own size. It opens with alpha 0 to the
// right of its final place and plays "open" once. Showing the same unit again neither restarts the
// slide nor plays a sound. After nine act calls in all, it stands at its final place.
TEST_F(BattleStatusShowTest, SlidesInOncePerUnitAtTheTopRight) {
    Unit& first = bswUnit(bswRecord("bsw_hero"));
    Unit& second = bswUnit(bswRecord("bsw_lord"));
    const int64_t w = rectWidth(wnd.windowRect), h = rectHeight(wnd.windowRect);
    wnd.showUnit(&first);
    EXPECT_TRUE(wnd.isOpen(false));
    EXPECT_EQ(wnd.shownUnit(), &first);
    EXPECT_EQ(wndtest::box(wnd.finalRect),
              (std::array<int32_t, 4>{static_cast<int32_t>(screenWidth - w), 0, screenWidth, static_cast<int32_t>(h)}));
    EXPECT_EQ(wnd.alpha, 0);
    EXPECT_GT(wnd.rect.left, wnd.finalRect.left);
    EXPECT_EQ(wnd.sounds, std::vector<std::string>{"open"});
    wnd.act();
    const Rect midway = wnd.rect;
    // Hovered again it goes on as it was.
    wnd.showUnit(&first);
    EXPECT_EQ(wndtest::box(wnd.rect), wndtest::box(midway));
    EXPECT_EQ(wnd.sounds.size(), 1u);
    // Together with the act call above, this makes nine steps, enough to finish the slide.
    for (int32_t i = 0; i < 8; ++i)
        wnd.act();
    EXPECT_EQ(wndtest::box(wnd.rect), wndtest::box(wnd.finalRect));
    // Another unit starts afresh.
    wnd.showUnit(&second);
    EXPECT_EQ(wnd.shownUnit(), &second);
    EXPECT_EQ(wnd.alpha, 0);
    EXPECT_EQ(wnd.sounds.size(), 2u);
    // Closing forgets the unit, so the same one slides in again.
    wnd.close(true);
    EXPECT_EQ(wnd.shownUnit(), nullptr);
    wnd.showUnit(&second);
    EXPECT_EQ(wnd.sounds.size(), 3u);
}

// Only the morale value cell turns red when morale is 0; the hp value cell stays white either way.
TEST_F(BattleStatusShowTest, OnlyTheMoraleValueTurnsRedWhenBroken) {
    // The morale cell is the thirteenth 20-pixel row below the hp cell, at y 350 instead of 130.
    const Rect moraleCell{76, 350, 166, 370};
    const Rect hpCell{76, 130, 166, 150};
    const struct {
        const char* name;
        int32_t morale;
        bool red;
    } cases[] = {{"broken", 0, true}, {"steady", 40, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Unit& u = bswUnit(bswRecord("bsw_hero"));
        u.hp = 30, u.maxHp = 40, u.morale = c.morale, u.maxMorale = 100;
        wnd.showUnit(&u);
        EXPECT_EQ(bswPixels(moraleCell, 0xFF0000) > 0, c.red);
        EXPECT_EQ(bswPixels(moraleCell, 0xFFC800) > 0, !c.red);
        EXPECT_GT(bswPixels(hpCell, 0xFFFFFF), 0);
        EXPECT_EQ(bswPixels(hpCell, 0xFF0000), 0);
    }
}

} // namespace
