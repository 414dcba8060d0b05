// The hero menu: what its panel shows of a person, what each button does for the person's
// standing and in watching play, leaving to roam and raising a banner, where the panel rests,
// the redraw only on change, and a shown person destroyed.
#include "worldui/HeroMenuWnd.h"

#include "battle/Enemy.h"
#include "base/Globals.h"
#include "engine/ui/ButtonFlashMark.h"
#include "engine/ui/FrameWndFixture.h"
#include "engine/ui/SharedFonts.h"
#include "flow/DialogWnd.h"
#include "flow/GameEvent.h"
#include "flow/Player.h"
#include "gamedata/GameDataTestUtil.h"
#include "gamedata/PowerData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "world/Spot.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// World script the hero menu tests load: hm_home holds hm_castle (lord, knight and hero) and
// hm_town, which has a dungeon; hm_free holds hm_fort and has free_raise on; hm_wild belongs to no
// power and has the same dungeon; hm_noraise has no_raise on. The scenario turns dungeons on,
// which is what makes the explore button appear.
const char* const kHeroMenuWorld = R"(
context
{
	executive_bdr = 50
	senior_bdr = 100
}
scenario hm_scen
{
	dungeon = on
}
dungeon hm_barrow
{
	name = 古墳
	max = 3
}
unit hm_lord
{
	name = 王
	talent = on
}
unit hm_hero
{
	name = 勇者
	talent = on
}
unit hm_knight
{
	name = 騎士
	talent = on
}
unit hm_aide
{
	name = 従者
	talent = on
}
unit hm_rival
{
	name = 敵将
	talent = on
}
power hm_home
{
	name = 本国
	master = hm_lord
	member = hm_castle, hm_town
}
power hm_free
{
	name = 自由国
	master = hm_rival
	member = hm_fort
	free_raise = on
}
spot hm_castle
{
	name = 城
	member = hm_lord, hm_knight, hm_hero
}
spot hm_town
{
	name = 墓村
	dungeon = hm_barrow
}
spot hm_fort
{
	name = 砦
	member = hm_rival
}
spot hm_wild
{
	name = 荒野
	dungeon = hm_barrow
}
spot hm_noraise
{
	name = 禁地
	no_raise = on
}
)";

// Overrides every hook that would open another window or show help, so a click leaves a plain
// string behind instead and outcome() can compare what happened as text.
class RecordingHeroMenu : public HeroMenuWnd {
  public:
    // Both vectors are in call order; calls holds one entry per window the panel asked to open,
    // helps one entry per help text it showed.
    std::vector<std::string> calls, helps;

  protected:
    void showHelp(std::string_view text) override { helps.emplace_back(text); }
    void openMembers(const Point&) override { calls.emplace_back("members"); }
    void openHiring(UnitData& employer, const Point&) override { calls.push_back("hire " + employer.id); }
    void openTools(const Point&) override { calls.emplace_back("tools"); }
    // Records the spot id and the tag, e.g. "dungeon hm_town hm_barrow" for the town's barrow.
    void openDungeon(const SpotData& spot, std::string_view tag) override {
        calls.push_back("dungeon " + spot.id + " " + std::string(tag));
    }
};

class HeroMenuWndTest : public wndtest::WndFixture {
  protected:
    // Fonts are created before window.setup(), and fresh() runs last so every test starts on the
    // same world with the hero shown.
    void SetUp() override {
        WndFixture::SetUp();
        createSharedFonts();
        window.setup();
        fresh();
    }
    // A new world with the hero as the played person, the panel reset on it, as at a stage start.
    void fresh() {
        // The window is closed and its records cleared first, because the case loops call fresh()
        // again and nothing from the previous case may carry over.
        window.close(false);
        window.calls.clear();
        window.helps.clear();
        // The world is reloaded rather than patched, so changes made by one case's arrange step
        // are gone in the next.
        world = gdtest::load(kHeroMenuWorld, "hm_scen");
        gdtest::buildRecords(data(), {"hm_castle", "hm_town", "hm_fort", "hm_wild", "hm_noraise"},
                             {"hm_home", "hm_free"});
        // Turn 5 is the turn every "acted" and "leave" check compares with: acted() sets
        // actionTurn to 5, and roaming is expected to stamp 5 on persons and powers.
        world->ctrl.turn = 5;
        player.gameData = world->data.get();
        player.gameEvent = &world->event;
        // The dialog window is tied to this game and player and its queue emptied, so outcome()
        // sees only dialogs raised after this point.
        dialogWnd.reset(&game, &player);
        dialogWnd.queue.clear();
        window.reset(&game, &player);
        // Hero and knight are both leaders of hm_home, with the hero at rank 1 behind the knight
        // at rank 2. That gives the default status "上士" and "序列 2/2位". Money 1234 is what every
        // status case expects back.
        UnitData& h = hero();
        h.isLeader = true;
        h.isMaster = false;
        h.rank = 1;
        h.merits = 50;
        h.money = 1234;
        UnitData& k = person("hm_knight");
        k.isLeader = true;
        k.isMaster = false;
        k.rank = 2;
        person("hm_lord").isMaster = true;
        // The hero is made the played person first and then the person the panel shows.
        data().setPlayerPerson(h);
        window.setPerson(&h);
    }
    // Undoes SetUp in reverse: the panel is closed and the dialog window released before the fonts
    // and the base fixture go.
    void TearDown() override {
        window.close(false);
        dialogWnd.queue.clear();
        dialogWnd.reset(nullptr, nullptr);
        buttonFlashMark.hide(&game);
        deleteSharedFonts();
        WndFixture::TearDown();
    }

  public:
    // These lookups dereference at once, so each id passed must exist in the loaded world.
    GameData& data() { return *world->data; }
    UnitData& person(const char* id) { return *data().findPerson(id); }
    UnitData& hero() { return person("hm_hero"); }
    SpotData& spot(const char* id) { return *data().findSpot(id); }

    // The hero taken from the castle to another spot of the map.
    void moveHeroTo(const char* id) {
        spot("hm_castle").members.erase("hm_hero");
        spot(id).members.insert("hm_hero");
    }
    // The hero leaves the castle and becomes a roamer at the given id. "hm_nowhere" names no spot
    // and stands for a roamer with no spot at all.
    void roamAt(const char* id) {
        spot("hm_castle").members.erase("hm_hero");
        data().addRoamer(hero(), id);
    }
    // A member of the knight's troop, as a retainer.
    void makeRetainer() {
        spot("hm_castle").members.erase("hm_hero");
        hero().isLeader = false;
        hero().isUniqueMember = true;
        person("hm_knight").troopMembers = {"hm_hero"};
        spot("hm_castle").members.insert("hm_hero");
    }
    void acted() { hero().actionTurn = 5; }
    // The hero is named by the @hero variable while the played person is dropped, which is the
    // state in which play is only watched.
    void watch() {
        data().setVariableText("@hero", "hm_hero", true);
        data().playerPerson->isPlayerPerson = false;
        data().playerPerson = nullptr;
    }

    // act() is stepped twelve times after refresh() so the opening has run its course before
    // anything is clicked or checked.
    void openPanel() {
        window.refresh();
        for (int i = 0; i < 12; ++i)
            window.act();
    }
    // A point 4 pixels inside the button's top-left corner, built from the window origin plus the
    // content view offset plus the button rect. For kExplore, whose rect starts at {4, 194}, this
    // is content point (8, 198).
    Point at(int32_t button) const {
        const Rect& r = HeroMenuWnd::kButtonRects[button];
        return Point{window.rect.left + window.contentViewRect.left + r.left + 4,
                     window.rect.top + window.contentViewRect.top + r.top + 4};
    }
    // A press alone only captures the mouse; the action runs on the release at the same point (see
    // APressReleasedOffItsButtonOnlyRestoresTheEdge).
    void click(int32_t button) {
        const Point p = at(button);
        window.onPress(true, p.x, p.y);
        window.onRelease(p.x, p.y);
    }
    // The windows opened, then each dialog as "text [tag]".
    std::string outcome() const {
        std::string out;
        for (const std::string& call : window.calls)
            out += (out.empty() ? "" : " | ") + call;
        for (const DialogEntry& entry : dialogWnd.queue)
            out += (out.empty() ? "" : " | ") + entry.text + " [" + entry.tag + "]";
        return out;
    }

    std::unique_ptr<gdtest::World> world;
    RecordingHeroMenu window;
};

TEST_F(HeroMenuWndTest, SetUpMakesAPanelWithoutCloseBoxAndTheSevenButtons) {
    EXPECT_EQ(window.name, "heromenu");
    EXPECT_FALSE(window.hasCloseBox);
    EXPECT_TRUE(window.movable);
    EXPECT_EQ(window.headerHeight(), 0);
    EXPECT_EQ(window.contentDC.width(), 250);
    EXPECT_EQ(window.contentDC.height(), 230);
    EXPECT_EQ(window.configuredSkinAlpha, 216);
    // The explore box {4, 194, 64, 226} is the one at() aims inside.
    EXPECT_EQ(wndtest::box(window.buttons[HeroMenuWnd::kExplore]), wndtest::box(Rect{4, 194, 64, 226}));
    EXPECT_EQ(window.pressed, kNoneValue);
    EXPECT_EQ(window.hovered, kNoneValue);
}

TEST_F(HeroMenuWndTest, WithoutDungeonOnTheExploreButtonIsNeitherDrawnNorHit) {
    // A scenario name the script does not define leaves dungeons off. After reset() the explore
    // button has zero width, so a click there reaches nothing.
    world->data->scenarioName = "hm_other";
    window.reset(&game, &player);
    EXPECT_EQ(window.buttons[HeroMenuWnd::kExplore].right - window.buttons[HeroMenuWnd::kExplore].left, 0);
    openPanel();
    click(HeroMenuWnd::kExplore);
    EXPECT_EQ(outcome(), "");
}

// note labels a failure; arrange runs after fresh() to set up the person's standing; outcome is
// the expected outcome() string.
struct HmButtonCase {
    const char* note;
    std::function<void(HeroMenuWndTest&)> arrange;
    int32_t button;
    const char* outcome;
};

TEST_F(HeroMenuWndTest, EachButtonActsOnThePersonsStanding) {
    using B = HeroMenuWnd::Button;
    const auto none = [](HeroMenuWndTest&) {};
    const auto acted = [](HeroMenuWndTest& t) { t.acted(); };
    const auto retainer = [](HeroMenuWndTest& t) { t.makeRetainer(); };
    const auto watching = [](HeroMenuWndTest& t) { t.watch(); };
    const auto roamWild = [](HeroMenuWndTest& t) { t.roamAt("hm_wild"); };
    const auto rank0 = [](HeroMenuWndTest& t) { t.hero().rank = 0; };
    const auto inTown = [](HeroMenuWndTest& t) { t.moveHeroTo("hm_town"); };
    // A master standing on a neutral spot is refused hiring even though its rank of 1 would
    // otherwise allow it.
    const auto masterInWild = [](HeroMenuWndTest& t) {
        auto& f = t;
        f.moveHeroTo("hm_wild");
        f.hero().isMaster = true;
    };
    // A dialog outcome ends in its bracketed tag. An empty tag marks a plain message, while
    // turnend, all_auto, roam_hero and raise_hero mark the questions. Once play is only watched,
    // tools is the only button that still does anything.
    const std::vector<HmButtonCase> cases = {
        {"turn end asks", none, B::kTurnEnd, "プレイヤーのターンを終了します [turnend]"},
        {"状態 opens the troop", none, B::kTroop, "members"},
        {"機能 opens the tools", none, B::kTools, "tools"},
        {"静観 asks", none, B::kWatch,
         "静観して勇者の今後を見守りますか？\n勇者がクリアするとエンディングが見れます [all_auto]"},
        {"放浪 from a power", none, B::kRoam, "本国の陣営を離れて野に下りますか？ [roam_hero]"},
        {"放浪 as a retainer", retainer, B::kRoam, "今のリーダーの元を離れて野に下りますか？ [roam_hero]"},
        {"放浪 after acting", acted, B::kRoam, "すでに行動済みです []"},
        {"旗上げ on a neutral spot", roamWild, B::kRoam, "この地で旗上げしますか？ [raise_hero]"},
        {"旗上げ where no_raise is on",
         [](HeroMenuWndTest& t) { t.roamAt("hm_noraise"); }, B::kRoam,
         "この領地では旗上げできません\n（中立領地のみ可） []"},
        {"旗上げ in a power's spot",
         [](HeroMenuWndTest& t) { t.roamAt("hm_town"); }, B::kRoam,
         "この領地では旗上げできません\n（中立領地のみ可） []"},
        {"旗上げ where the owner allows it",
         [](HeroMenuWndTest& t) { t.roamAt("hm_fort"); }, B::kRoam,
         "この地で旗上げしますか？ [raise_hero]"},
        {"旗上げ after acting",
         [](HeroMenuWndTest& t) {
             auto& f = t;
             f.roamAt("hm_wild");
             f.acted();
         },
         B::kRoam, "すでに行動済みです []"},
        {"旗上げ without spot",
         [](HeroMenuWndTest& t) { t.roamAt("hm_nowhere"); }, B::kRoam,
         "この領地では旗上げできません\n（中立領地のみ可） []"},
        {"陪臣雇用 as 上士", none, B::kHire, "hire hm_hero"},
        {"陪臣雇用 as 一般", rank0, B::kHire, "陪臣雇用は「上士」以上の身分でのみ可能です []"},
        {"陪臣雇用 as a master on a neutral spot", masterInWild, B::kHire,
         "陪臣雇用は「上士」以上の身分でのみ可能です []"},
        {"陪臣雇用 without spot",
         [](HeroMenuWndTest& t) { t.roamAt("hm_nowhere"); }, B::kHire,
         "陪臣雇用は「上士」以上の身分でのみ可能です []"},
        {"探索 of a spot with a dungeon", inTown, B::kExplore, "dungeon hm_town hm_barrow"},
        {"探索 of a spot without", none, B::kExplore, "城に探索箇所はありません []"},
        {"探索 of a disabled dungeon",
         [](HeroMenuWndTest& t) {
             auto& f = t;
             f.moveHeroTo("hm_town");
             f.data().setVariableInt("@dun_disable_hm_town", 1, true);
         },
         B::kExplore, "墓村に探索舞台はありません []"},
        {"探索 after acting", acted, B::kExplore, "すでに行動済みです []"},
        {"探索 without spot",
         [](HeroMenuWndTest& t) { t.roamAt("hm_nowhere"); }, B::kExplore, ""},
        {"探索 with no played person to make the party",
         [](HeroMenuWndTest& t) {
             auto& f = t;
             f.moveHeroTo("hm_town");
             f.data().playerPower = f.hero().getPower();
             f.data().playerPerson->isPlayerPerson = false;
             f.data().playerPerson = nullptr;
         },
         B::kExplore, "探索する人物がいません []"},
        {"watching: 行動終了 does nothing", watching, B::kTurnEnd, ""},
        {"watching: 状態 does nothing", watching, B::kTroop, ""},
        {"watching: 放浪 does nothing", watching, B::kRoam, ""},
        {"watching: 陪臣雇用 does nothing", watching, B::kHire, ""},
        {"watching: 静観 does nothing", watching, B::kWatch, ""},
        {"watching: 探索 does nothing", watching, B::kExplore, ""},
        {"watching: 機能 opens the tools", watching, B::kTools, "tools"},
    };
    // Each case gets a new world, its arrangement and an open panel. The records are then cleared
    // so only what the click itself causes is compared.
    for (const HmButtonCase& c : cases) {
        fresh();
        c.arrange(*this);
        openPanel();
        window.calls.clear();
        dialogWnd.queue.clear();
        click(c.button);
        EXPECT_EQ(outcome(), c.outcome) << c.note;
    }
}

TEST_F(HeroMenuWndTest, ARoamingPersonSeesTheBannerAndTheRoamingHelp) {
    // Taken before the hero roams, so it holds the help text for a person who is not roaming.
    const std::string settledHelp = HeroMenuWnd::panelHelp(false);
    roamAt("hm_wild");
    openPanel();
    // Caption's second argument chooses the roaming caption: true gives the banner caption, false
    // the plain roam caption.
    EXPECT_EQ(HeroMenuWnd::caption(HeroMenuWnd::kRoam, true), "旗上げ");
    EXPECT_EQ(HeroMenuWnd::caption(HeroMenuWnd::kRoam, false), "放浪");
    const Point p = at(HeroMenuWnd::kRoam);
    // Hovering the same point twice records the button's help only once, as the two-entry helps
    // vector shows.
    window.onHover(p.x, p.y);
    window.onHover(p.x, p.y);
    // Content point (100, 60) lies off every button, so the panel's own help is shown and hovered
    // becomes kPanelHovered.
    window.onHover(window.rect.left + window.contentViewRect.left + 100, window.rect.top + window.contentViewRect.top + 60);
    EXPECT_EQ(window.helps, (std::vector<std::string>{"中立領地で独立勢力を興します",
                                                      "※領地を右クリックするとそこまで移動します。"}));
    EXPECT_EQ(window.hovered, HeroMenuWnd::kPanelHovered);
    EXPECT_NE(settledHelp.find("太守は独自に出陣できます"), std::string::npos);
    window.onLeave();
    EXPECT_EQ(window.hovered, kNoneValue);
}

TEST_F(HeroMenuWndTest, APressReleasedOffItsButtonOnlyRestoresTheEdge) {
    openPanel();
    const Point p = at(HeroMenuWnd::kTurnEnd);
    // A right press (false) is handled but presses nothing.
    EXPECT_EQ(window.onPress(false, p.x, p.y), kMouseHandled);
    EXPECT_EQ(window.pressed, kNoneValue);
    EXPECT_EQ(window.onPress(true, p.x, p.y), kMouseCapture);
    // A second left press while one is pending is only handled and does not start another capture.
    EXPECT_EQ(window.onPress(true, p.x, p.y), kMouseHandled);
    const Point off = at(HeroMenuWnd::kTools);
    // Releasing over a different button clears the pending press without acting. A further release
    // finds nothing pending and is ignored.
    EXPECT_EQ(window.onRelease(off.x, off.y), kMouseHandled);
    EXPECT_EQ(outcome(), "");
    EXPECT_EQ(window.onRelease(off.x, off.y), kMouseIgnored);
}

struct HmStatusCase {
    const char* note;
    std::function<void(HeroMenuWndTest&)> arrange;
    const char* rank;
    const char* precedence;
    const char* quota;
    // Also decides wandering: a case expects s.wandering exactly when this is empty.
    const char* power; // "" for 放浪中
};

// In these cases precedence follows rank among the power's two leaders, hero and knight (rank 2).
// At rank 1 or 0 the hero is 2nd of 2; at rank 3 or 7 it is 1st of 2. A retainer counts within the
// knight's troop (1/1); on a neutral spot there is no one to count (0/0).
TEST_F(HeroMenuWndTest, TheStatusShowsRankPrecedenceAndPower) {
    const std::vector<HmStatusCase> cases = {
        {"上士 behind a 重臣", [](HeroMenuWndTest&) {}, "上士", "序列 2/2位", "重臣1位、上士2位以上", "本国"},
        {"宿将 first", [](HeroMenuWndTest& t) { t.hero().rank = 3; }, "宿将",
         "序列 1/2位", "", "本国"},
        {"一般", [](HeroMenuWndTest& t) { t.hero().rank = 0; }, "一般",
         "序列 2/2位", "重臣1位、上士2位以上", "本国"},
        {"an unknown rank", [](HeroMenuWndTest& t) { t.hero().rank = 7; }, "",
         "序列 1/2位", "", "本国"},
        {"a master",
         [](HeroMenuWndTest& t) {
             auto& f = t;
             f.hero().isMaster = true;
         },
         "マスター", "", "", "本国"},
        {"a retainer", [](HeroMenuWndTest& t) { t.makeRetainer(); }, "騎士の陪臣",
         "序列 1/1位", "重臣0位、上士1位以上", "本国"},
        {"roaming", [](HeroMenuWndTest& t) { t.roamAt("hm_fort"); }, "浪人", "",
         "", ""},
        {"on a neutral spot", [](HeroMenuWndTest& t) { t.moveHeroTo("hm_wild"); },
         "上士", "序列 0/0位", "重臣0位、上士0位以上", ""},
    };
    for (const HmStatusCase& c : cases) {
        fresh();
        c.arrange(*this);
        const HeroMenuWnd::Status s = HeroMenuWnd::describe(data(), hero(), false, true);
        EXPECT_EQ(s.rankText, c.rank) << c.note;
        EXPECT_EQ(s.precedence, c.precedence) << c.note;
        EXPECT_EQ(s.quota, c.quota) << c.note;
        EXPECT_EQ(s.wandering, std::string(c.power).empty()) << c.note;
        EXPECT_EQ(s.powerName, c.power) << c.note;
        EXPECT_EQ(s.money, 1234) << c.note;
    }
}

TEST_F(HeroMenuWndTest, WatchingShowsTheRetainersAtAlpha48AndOpensAtOnce) {
    // The aide is a unique member and will be the only retainer listed. "hm_gone" names no person
    // and the knight is not a unique member, so both are left out.
    UnitData& aide = *data().createPerson("hm_aide", false, false);
    aide.isUniqueMember = true;
    hero().troopMembers = {"hm_gone", aide.id, "hm_knight"};
    watch();
    window.setPerson(data().getHeroPerson());
    // While watching, one refresh opens the panel at once with no animation, at the watching
    // alpha, in the screen's bottom-right corner.
    window.refresh();
    EXPECT_TRUE(window.isOpen(true));
    EXPECT_FALSE(window.isAnimating());
    EXPECT_EQ(window.skinAlpha, HeroMenuWnd::kWatchingAlpha);
    ASSERT_TRUE(window.drawn.has_value());
    EXPECT_TRUE(window.drawn->watching);
    EXPECT_EQ(window.drawn->retainers, "陪臣：従者");
    EXPECT_EQ(window.rect.right, screenWidth);
    EXPECT_EQ(window.rect.bottom, screenHeight);

    // Once the aide is no longer a unique member, no retainer is left and the retainers line is
    // empty.
    aide.isUniqueMember = false;
    window.refresh();
    EXPECT_EQ(window.drawn->retainers, "");
}

TEST_F(HeroMenuWndTest, ARefreshDrawsAgainOnlyWhatChanged) {
    openPanel();
    EXPECT_EQ(window.skinAlpha, window.configuredSkinAlpha);
    plat::Bitmap& content = window.contentDC.bitmap;
    // A 2x2 mark at the content origin. If the mark survives, nothing was drawn over it.
    const auto scribble = [&] { plat::fillRect(content, Rect{0, 0, 2, 2}, 0x123456); };
    const auto scribbled = [&] { return (content.pixel(0, 0) & 0xFFFFFF) == 0x123456; };
    scribble();
    window.refresh();
    // drawStatus(true) also leaves the content alone while nothing it shows has changed.
    window.drawStatus(true);
    EXPECT_TRUE(scribbled()) << "nothing changed";
    hero().money = 99;
    window.refresh();
    EXPECT_FALSE(scribbled()) << "the money changed";
    scribble();
    // The governor flag alone is enough to make drawStatus(true) draw again.
    hero().isGovernor = true;
    window.drawStatus(true);
    EXPECT_FALSE(scribbled()) << "the governor mark";
}

TEST_F(HeroMenuWndTest, NoShownPersonClosesThePanel) {
    openPanel();
    // With no person to show, the next refresh closes the panel.
    window.setPerson(nullptr);
    window.refresh();
    EXPECT_FALSE(window.isOpen(true));
}

TEST_F(HeroMenuWndTest, ADestroyedPersonIsForgottenAndThePanelCloses) {
    openPanel();
    UnitData* h = &hero();
    // The hero is taken off its spot and out of the played person before deletePerson. The panel
    // then forgets it (no shown person, empty personId), and every later call does nothing until
    // refresh closes it.
    spot("hm_castle").members.erase("hm_hero");
    data().playerPerson = nullptr;
    data().deletePerson(h);
    EXPECT_EQ(window.shownPerson(), nullptr);
    EXPECT_EQ(window.personId, "");
    window.drawStatus(true);
    click(HeroMenuWnd::kRoam);
    window.roamAway();
    window.raiseBanner();
    EXPECT_EQ(outcome(), "");
    window.refresh();
    EXPECT_FALSE(window.isOpen(true));
}

TEST_F(HeroMenuWndTest, RoamingLeavesTheLeaderTheSpotAndDropsMissingMembers) {
    // The hero becomes a retainer in the knight's troop with its own troop: one real member
    // standing in the castle and one id, "hm_gone", that names no person.
    makeRetainer();
    const std::string aide = data().createPerson("hm_aide", false, false)->id;
    hero().troopMembers = {aide, "hm_gone"};
    spot("hm_castle").members.insert(aide);
    openPanel();
    // Roaming keeps the hero's locationSpot but makes it a roamer at rank 0 and no longer a unique
    // member. It also empties the knight's troop, keeps only existing troop members and takes hero
    // and aide out of the castle. Both are marked acted on turn 5, hm_home's leaveTurn is set to
    // 5, and a 500-frame message is queued.
    window.roamAway();
    UnitData& h = hero();
    EXPECT_EQ(h.locationSpot, "hm_castle");
    EXPECT_TRUE(data().roamers.count(&h));
    EXPECT_FALSE(h.isUniqueMember);
    EXPECT_EQ(h.rank, 0);
    EXPECT_EQ(h.troopMembers, std::vector<std::string>{aide});
    EXPECT_TRUE(person("hm_knight").troopMembers.empty());
    EXPECT_FALSE(spot("hm_castle").members.count("hm_hero"));
    EXPECT_FALSE(spot("hm_castle").members.count(aide));
    EXPECT_EQ(h.actionTurn, 5);
    EXPECT_EQ(data().findPerson(aide)->actionTurn, 5);
    EXPECT_EQ(data().findPower("hm_home")->leaveTurn, 5) << "a retainer leaving a power";
    ASSERT_FALSE(dialogWnd.queue.empty());
    EXPECT_EQ(dialogWnd.queue.back().text, "勇者は放浪しました");
    EXPECT_EQ(dialogWnd.queue.back().frames, 500);

    dialogWnd.queue.clear();
    // A person already roaming gets no second message.
    window.roamAway();
    EXPECT_TRUE(dialogWnd.queue.empty()) << "already roaming";
}

TEST_F(HeroMenuWndTest, TheLeaveTurnIsKeptForARetainerOfTheNeutralPower) {
    const struct {
        const char* note;
        bool retainer;
        int32_t leaveTurn;
    } cases[] = {{"a retainer", true, kNoneValue}, {"a leader", false, 5}};
    for (const auto& c : cases) {
        fresh();
        moveHeroTo("hm_wild");
        hero().isUniqueMember = c.retainer;
        window.roamAway();
        EXPECT_EQ(hero().locationSpot, "hm_wild") << c.note;
        EXPECT_EQ(data().neutralPower.leaveTurn, c.leaveTurn) << c.note;
        data().neutralPower.leaveTurn = kNoneValue;
    }
}

TEST_F(HeroMenuWndTest, ABannerMakesALeaderThatActedAndPreparesTheBattle) {
    roamAt("hm_wild");
    hero().isLeader = false;
    // Raising a banner makes the roamer a leader, marks it acted on turn 5 and asks the event for
    // one battle preparation.
    window.raiseBanner();
    EXPECT_TRUE(hero().isLeader);
    EXPECT_EQ(hero().actionTurn, 5);
    EXPECT_EQ(world->event.battlePreparations, 1);
}

TEST_F(HeroMenuWndTest, TheBannersBattleIsFoughtAtTheSpotWithTheTroopAttackingItsHolder) {
    const struct {
        const char* spot;
        const char* holder; // "" for the neutral power
    } cases[] = {{"hm_wild", ""}, {"hm_fort", "hm_free"}};
    // The event's player and enemy1 must be set before raiseBanner so it can name the commanders.
    // They are cleared after each case because enemy is a local.
    Enemy enemy(0);
    for (const auto& c : cases) {
        fresh();
        GameEvent& event = world->event;
        event.player = &player;
        event.enemy1 = &enemy;
        roamAt(c.spot);
        window.raiseBanner();
        ASSERT_NE(event.battleSpot, nullptr) << c.spot;
        EXPECT_EQ(event.battleSpot, &spot(c.spot)) << c.spot;
        EXPECT_EQ(event.battleParties.size(), 1u) << c.spot;
        EXPECT_EQ(event.battleParties.count(c.spot), 1u) << c.spot;
        // In both cases the neutral power attacks with the player commanding. The defender is
        // whoever holds the spot: the neutral power with an empty id for hm_wild, hm_free for
        // hm_fort.
        EXPECT_EQ(event.attackingPower, &data().neutralPower) << c.spot;
        ASSERT_NE(event.defendingPower, nullptr) << c.spot;
        EXPECT_EQ(event.defendingPower->id, c.holder) << c.spot;
        EXPECT_EQ(event.attackerCommander, &player) << c.spot;
        EXPECT_EQ(event.defenderCommander, &enemy) << c.spot;
        EXPECT_TRUE(event.playerAttacks) << c.spot;
        EXPECT_FALSE(event.playerDefends) << c.spot;
        event.player = nullptr;
        event.enemy1 = nullptr;
    }
}

TEST(HeroMenuPlace, ThePanelMovesToTheOtherSideOnlyWhenItCoversTheObject) {
    // awayLeft gives the panel's new left edge. It goes to the other side only when the panel's
    // rect overlaps the object; otherwise it stays. The last check shows that an object under the
    // other side does not move a panel that covers nothing.
    const int32_t w = 282;
    const Rect right{screenWidth - w, screenHeight - 262, screenWidth, screenHeight};
    const Rect left{0, screenHeight - 262, w, screenHeight};
    const Rect overRight{screenWidth - 100, screenHeight - 100, screenWidth - 36, screenHeight - 36};
    const Rect overLeft{40, screenHeight - 100, 104, screenHeight - 36};
    const Rect elsewhere{300, 10, 364, 74};
    EXPECT_EQ(HeroMenuWnd::awayLeft(right, overRight, w), 0);
    EXPECT_EQ(HeroMenuWnd::awayLeft(left, overLeft, w), screenWidth - w);
    EXPECT_EQ(HeroMenuWnd::awayLeft(right, elsewhere, w), screenWidth - w);
    EXPECT_EQ(HeroMenuWnd::awayLeft(left, elsewhere, w), 0);
    EXPECT_EQ(HeroMenuWnd::awayLeft(right, overLeft, w), screenWidth - w);
}

TEST_F(HeroMenuWndTest, MovingAwayMeasuresTheSpotFromThePendingScroll) {
    openPanel();
    const int32_t w = window.rect.right - window.rect.left;
    // A spot near the map's bottom right: under the panel once the view has scrolled there.
    Spot object(nullptr, 2000 + screenWidth - 60, 1000 + screenHeight - 60, "", nullptr);
    window.moveAwayFromSpot(&object);
    EXPECT_EQ(window.rect.left, screenWidth - w) << "the view still at the origin";
    // Once scrolled to (2000, 1000) the spot sits at screen point (screenWidth - 60, screenHeight
    // - 60), under the right-hand panel, so the panel moves to the left edge.
    player.scrollTargetX = 2000;
    player.scrollTargetY = 1000;
    window.moveAwayFromSpot(&object);
    EXPECT_EQ(window.rect.left, 0);
    EXPECT_EQ(window.rect.bottom, screenHeight);
    window.moveAwayFromSpot(&object);
    EXPECT_EQ(window.rect.left, 0) << "the left side covers nothing";
    // Scrolling x to 2000 + screenWidth - 200 puts the spot at screen x 140, under the left-hand
    // panel, so the panel moves back to the right.
    player.scrollTargetX = 2000 + screenWidth - 200;
    Spot leftObject(nullptr, 2000 + screenWidth - 60, 1000 + screenHeight - 60, "", nullptr);
    window.moveAwayFromSpot(&leftObject);
    EXPECT_EQ(window.rect.left, screenWidth - w) << "the spot now lies under the left side";
    // The scroll targets are put back to kNoneValue so later tests see no pending scroll.
    player.scrollTargetX = player.scrollTargetY = kNoneValue;
}

} // namespace
