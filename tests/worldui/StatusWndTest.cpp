// The unit status window: passive skills of the troop on the parameters and attributes, the skill
// icons, the buttons and what they do (training, the dismissal question and its answer), the hover
// window that lets a temporary record go, and persons destroyed while a window shows them.
#include "worldui/StatusWnd.h"

#include "base/Globals.h"
#include "e2e/RunGame.h"
#include "engine/ui/ButtonFlashMark.h"
#include "engine/ui/FrameWndFixture.h"
#include "engine/ui/SharedFonts.h"
#include "flow/DetailWnd.h"
#include "flow/DialogWnd.h"
#include "flow/HelpWnd.h"
#include "gamedata/GameDataTestUtil.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "platform/Session.h"
#include "worldui/CharaWnd.h"
#include "worldui/ClassChgWnd.h"
#include "worldui/MercenaryWnd.h"
#include "worldui/WorldWndFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using worldwndtest::pixelsOf;

// Builds the world script the fixture loads. The fighter class fixes the base parameters the cases
// compute from (attack 50, defense 10, speed 20, t_price 30). The sage class and the scholar unit
// carry learn lists for the hover help. The status skills cover types 0, 1 and 2, with direct and
// indirect changes to named attributes and to the unnamed fire, ice and dark levels.
std::string swWorldText() {
    std::string text = R"(
attribute
{
	fire = 炎
	ice = 氷
	dark = 闇
}
race sw_human
{
	name = 人
}
class sw_fighter
{
	name = 戦士
	race = sw_human
	exp = 10
	exp_mul = 100
	level_max = 50
	t_price = 30
	cost = 12
	attack = 50
	defense = 10
	speed = 20
}
unit sw_lord
{
	class = sw_fighter
	name = 領主
}
unit sw_soldier
{
	class = sw_fighter
	name = 兵
}
class sw_sage
{
	name = 賢者
	race = sw_human
	fkey = sw_fighter
	learn = 3, sw_might, -5, sw_guard, sw_might
}
unit sw_scholar
{
	class = sw_sage
	name = 学者
	learn = 7, sw_rally
}
unit sw_hero
{
	class = sw_fighter
	name = 勇者
}
spot sw_town
{
	name = 町
}
skill sw_might
{
	name = 剛力
	func = status
	attr = attack
	time = 20
	type = 0
}
skill sw_guard
{
	name = 守護
	func = status
	attr = defense
	time = 5
	direct = on
	type = 1
}
skill sw_rally
{
	name = 鼓舞
	func = status
	attr = speed
	time = 7
	direct = on
	type = 2
}
skill sw_fireward
{
	func = status
	attr = fire
	time = 3
	type = 1
}
skill sw_fireproof
{
	func = status
	attr = fire
	time = 100
	type = 1
}
skill sw_warm
{
	func = status
	attr = fire
	time = 6
	type = 1
}
skill sw_icecurse
{
	func = status
	attr = ice
	time = -100
	direct = on
	type = 1
}
skill sw_darkward
{
	func = status
	attr = dark
	time = 3
	type = 1
}
skill sw_darkbane
{
	func = status
	attr = dark
	time = -3
	type = 1
}
)";
    // The bound is inclusive, so this appends 101 sword skills, sw_k0 to sw_k100, each sorted by
    // its own number. That lets the icon test ask for one skill more than the 100 the window
    // shows.
    for (int i = 0; i <= 100; ++i)
        text += "skill sw_k" + std::to_string(i) + "\n{\n\tfunc = sword\n\tsortkey = " + std::to_string(i) + "\n}\n";
    return text;
}

using SwWindow = worldwndtest::RecordedWithHelp<StatusWnd>;

// Each test starts with the same scene. The hero is the played person at level 10, and the lord is
// a leader with three soldier members. All of them are in sw_town, and money is set to 100.
class StatusWndTest : public worldwndtest::UnitWndFixture<SwWindow> {
  protected:
    std::string worldText() const override { return swWorldText(); }
    void setUpOthers() override {
        // The town's records are built before the base class sets up, so the town exists when
        // SetUp looks it up with findSpot.
        gdtest::buildRecords(data(), {"sw_town"}, {});
        UnitWndFixture::setUpOthers();
    }
    void SetUp() override {
        UnitWndFixture::SetUp();
        GameData& d = data();
        town = d.findSpot("sw_town");
        // The hero's level 10 is the training limit that the training cases and the hover help
        // expect.
        hero = &make("sw_hero", true);
        hero->level = 10;
        hero->isPlayerPerson = true;
        d.playerPerson = hero;
        lord = &make("sw_lord", true);
        // The soldiers' ids go into the lord's troopMembers, and the pointers are kept in members
        // for the tests to use.
        for (int i = 0; i < 3; ++i) {
            UnitData& m = make("sw_soldier", false);
            lord->troopMembers.push_back(m.id);
            members.push_back(&m);
        }
        // Cases that depend on money overwrite this 100 themselves.
        d.setVariableInt("money", 100, true);
        d.setVariableInt("training", 100, true);
    }
    // Creates a person from a unit or class tag and clears its skills, so only the skills a test
    // sets are counted. It also adds the person to the town's members, which the dismissal tests
    // check the person is removed from.
    UnitData& make(const char* tag, bool leader) {
        UnitData& p = *data().createPerson(tag, false, false);
        p.isLeader = leader;
        p.skills.clear();
        town->members.insert(p.id);
        return p;
    }
    // finishOpening is run so that layout and drawing are done before a test reads rectangles or
    // pixels.
    void openOn(UnitData& person) {
        window.open(person);
        finishOpening();
    }
    // Turns a rectangle in content coordinates into the screen point at its centre. It adds the
    // window origin, the content view offset and the rectangle's midpoint; for example, {190, 100,
    // 214, 124} adds (202, 112) to the two offsets.
    Point onContent(const Rect& r) const {
        return Point{window.rect.left + window.contentViewRect.left + (r.left + r.right) / 2,
                     window.rect.top + window.contentViewRect.top + (r.top + r.bottom) / 2};
    }
    Point onButton(int32_t button) const { return onContent(StatusWnd::kButtonRects[button]); }
    SpotData* town = nullptr;
    UnitData* hero = nullptr;
    UnitData* lord = nullptr;
    std::vector<UnitData*> members;
};

// leaderSkills go on the lord and ownSkills on the first member. onLeader shows the lord instead,
// and the member's skills are then left empty. key is either a parameter name or an attribute
// name.
struct SwPassiveCase {
    const char* note;
    std::vector<std::string> leaderSkills;
    std::vector<std::string> ownSkills;
    bool onLeader;
    const char* key;
    // An attribute's level before the skills; none when the person lacks it.
    std::optional<int32_t> startLevel;
    int32_t expected;
};

// Worked numbers: attack 50 raised by a fifth gives 60, defense 10 + 5 gives 15, and speed 20 + 7
// gives 27. A missing fire level read as 8 after +3 means it starts from 5. Fire 5 + 6 gives 11,
// held to 9. Dark 3 - 3 gives 0, held to 1. Ice 7 with direct -100 gives 0.
TEST_F(StatusWndTest, PassiveSkillsOfTheLeaderAndOfThePersonChangeWhatIsShown) {
    const std::vector<SwPassiveCase> cases = {
        {"the leader's type 0 raises a member by a fifth", {"sw_might"}, {}, false, "attack", {}, 60},
        {"but not the leader itself", {"sw_might"}, {}, true, "attack", {}, 50},
        {"an own type 0 does nothing", {}, {"sw_might"}, false, "attack", {}, 50},
        {"an own type 1 adds directly", {}, {"sw_guard"}, false, "defense", {}, 15},
        {"a leader's type 1 is its own only", {"sw_guard"}, {}, false, "defense", {}, 10},
        {"type 2 for a member does nothing", {}, {"sw_rally"}, false, "speed", {}, 20},
        {"type 2 for a leader adds", {"sw_rally"}, {}, true, "speed", {}, 27},
        {"3 on a missing attribute", {}, {"sw_fireward"}, false, "fire", {}, 8},
        {"direct -100 is certain death", {}, {"sw_icecurse"}, false, "ice", 7, 0},
        {"level 10 kept for a raise", {}, {"sw_darkward"}, false, "dark", 10, 10},
        {"level 10 lowered", {}, {"sw_darkbane"}, false, "dark", 10, 7},
        {"100 and more is immunity", {}, {"sw_fireproof"}, false, "fire", {}, 10},
        {"otherwise at most 9", {}, {"sw_warm"}, false, "fire", {}, 9},
        {"and at least 1", {}, {"sw_darkbane"}, false, "dark", 3, 1},
    };
    // The order must match the indices of StatusFigures::effective; a key not found here is looked
    // up among the attributes instead.
    const char* const parameters[] = {"hp",    "mp",   "attack", "defense", "magic", "magdef",
                                      "speed", "dext", "hprec",  "mprec",   "move"};
    UnitData& member = *members[0];
    for (const SwPassiveCase& c : cases) {
        SCOPED_TRACE(c.note);
        // Skills and constitution are reset on every pass so that nothing from an earlier case
        // carries over into the next.
        lord->skills = c.leaderSkills;
        member.skills = c.onLeader ? std::vector<std::string>{} : c.ownSkills;
        UnitData& shown = c.onLeader ? *lord : member;
        shown.constitution.clear();
        if (c.startLevel)
            shown.constitution[c.key] = *c.startLevel;
        // computeFigures is called directly, so no window is opened for these cases.
        const StatusFigures f = StatusWnd::computeFigures(data(), shown);
        bool parameter = false;
        for (int i = 0; i < 11; ++i)
            if (std::string(parameters[i]) == c.key) {
                parameter = true;
                EXPECT_EQ(f.effective[i], c.expected);
            }
        // An attribute key must appear exactly once in the figures before its value is compared.
        if (!parameter) {
            ASSERT_EQ(f.attributes.count(c.key), 1u);
            EXPECT_EQ(f.attributes.at(c.key), c.expected);
        }
    }
    // These check the table's texts for levels 8 and 0. They also check its colours: yellow for 8
    // and green for 2.
    EXPECT_STREQ(StatusWnd::attributeText(8), "にとても強い");
    EXPECT_STREQ(StatusWnd::attributeText(0), "に即死");
    // Script levels outside the table show as its nearest end.
    EXPECT_STREQ(StatusWnd::attributeText(-4), "に即死");
    EXPECT_STREQ(StatusWnd::attributeText(40), "に無敵");
    EXPECT_EQ(StatusWnd::attributeColour(8), 0xFFFF00u);
    EXPECT_EQ(StatusWnd::attributeColour(2), 0x00FF00u);
}

// In debug mode an attribute without a display name is told once, not at every redraw.
TEST_F(StatusWndTest, AnUnnamedAttributeIsToldOnceInDebugMode) {
    // mist has no name in the attribute block, while fire has one. Only mist should be reported,
    // and it should be reported once over three openings, including an opening on another person
    // in between.
    UnitData& member = *members[0];
    member.constitution["mist"] = 3;
    member.constitution["fire"] = 8;
    // With the session headless, the message is expected on stderr, which the test captures.
    const plat::SessionOptions saved = plat::session();
    plat::SessionOptions headless = saved;
    headless.headless = true;
    plat::setSession(headless);
    const bool wasDebug = debugMode;
    debugMode = true;
    testing::internal::CaptureStderr();
    openOn(member);
    openOn(*lord);
    openOn(member);
    const std::string told = testing::internal::GetCapturedStderr();
    // The session and the debug flag are restored before the check, so a failure does not leave
    // later tests in debug mode.
    debugMode = wasDebug;
    plat::setSession(saved);
    EXPECT_EQ(told, e2e::utf8(u8"message: 未設定属性mistがあります。constiの記述を見直してください\n"));
}

// attackValue is the content area where the attack number is drawn. The member raised by its
// lord's type 0 skill has yellow pixels there. The lord gets no raise from its own skill, so its
// value has only white.
TEST_F(StatusWndTest, AMemberRaisedByItsLeaderShowsTheValueInYellowTheLeaderInWhite) {
    lord->skills = {"sw_might"};
    const Rect attackValue{76, 170, 166, 190};
    openOn(*members[0]);
    EXPECT_GT(pixelsOf(window.contentDC.bitmap, attackValue, 0xFFFF00), 0);
    openOn(*lord);
    EXPECT_EQ(pixelsOf(window.contentDC.bitmap, attackValue, 0xFFFF00), 0);
    EXPECT_GT(pixelsOf(window.contentDC.bitmap, attackValue, 0xFFFFFF), 0);
}

// Icons are 24 wide with a 2-pixel gap. The seventh icon is at 190 + 6 × 26 = 346, and the eighth
// wraps back to 190. Up to 28 skills (four rows of seven), the height is 24; past 28 it drops to
// 20. 101 skills show only 100.
TEST_F(StatusWndTest, IconsRunSevenToARowAndShrinkPastTwentyEight) {
    const struct {
        int skills;
        int32_t shown;
        int32_t height;
    } cases[] = {{28, 28, 24}, {29, 29, 20}, {101, 100, 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.skills);
        members[0]->skills.clear();
        for (int i = 0; i < c.skills; ++i)
            members[0]->skills.push_back("sw_k" + std::to_string(i));
        openOn(*members[0]);
        ASSERT_EQ(window.skillCount, c.shown);
        EXPECT_EQ(wndtest::box(window.skillRects[0]), (std::array<int32_t, 4>{190, 100, 214, 100 + c.height}));
        EXPECT_EQ(wndtest::box(window.skillRects[6]), (std::array<int32_t, 4>{346, 100, 370, 100 + c.height}));
        EXPECT_EQ(window.skillRects[7].left, 190);
        EXPECT_EQ(window.skillRects[7].top, 100 + c.height + 2);
    }
}

TEST_F(StatusWndTest, ButtonsFollowLeadershipThePlayedPersonTheLimitAndTheMoney) {
    // guard is a leader that holds the hero as a member, so one case can show the leader of the
    // played person.
    UnitData& guard = make("sw_soldier", true);
    guard.troopMembers.push_back(hero->id);
    hero->isLeader = false;
    const struct {
        const char* note;
        UnitData* person;
        int32_t money;
        bool played;
        bool hire, dismiss, train;
        int32_t pressAnswer;
    } cases[] = {
        {"a leader", lord, 100, true, true, true, true, kMouseCapture},
        {"a member", members[0], 100, true, false, true, true, kMouseCapture},
        {"the played person", hero, 100, true, false, false, false, kMouseIgnored},
        {"the leader of the played person", &guard, 100, true, true, false, true, kMouseCapture},
        {"too little money", members[0], 29, true, false, true, false, kMouseCapture},
        {"no played person: limit 0", members[0], 100, false, false, true, false, kMouseCapture},
    };
    // A press on 転職 is captured while any of hire, dismiss or train is enabled, and ignored
    // otherwise. Money 29 is below the price of 30, and without a played person the limit is 0;
    // both disable training.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        data().setVariableInt("money", c.money, true);
        data().playerPerson = c.played ? hero : nullptr;
        openOn(*c.person);
        EXPECT_EQ(window.hireEnabled, c.hire);
        EXPECT_EQ(window.dismissEnabled, c.dismiss);
        EXPECT_EQ(window.trainEnabled, c.train);
        // 転職 takes a press only while one of the other three could.
        const Point p = onButton(StatusWnd::kClassChange);
        EXPECT_EQ(window.onPress(true, p.x, p.y), c.pressAnswer);
        // The release lands far outside the button so that it triggers nothing, while the pressed
        // state must still be cleared.
        window.onRelease(p.x + 1000, p.y);
        EXPECT_EQ(window.pressedButton, kNoneValue);
    }
}

// Each level costs 30. Right click wants five: with 100, only 3 are paid (90), giving level 4 and
// 10 left. With 1000, five levels cost 150, leaving 850. From level 8, the limit of 10 allows 2
// levels for 60.
TEST_F(StatusWndTest, TrainingPaysPerLevelLeftOneRightFiveWithinTheMoney) {
    const struct {
        const char* note;
        bool left;
        int32_t money;
        int32_t level;
        int32_t levelAfter;
        int32_t moneyAfter;
    } cases[] = {
        {"left: one level", true, 100, 1, 2, 70},
        {"right: as many of five as paid", false, 100, 1, 4, 10},
        {"right: five", false, 1000, 1, 6, 850},
        {"right: up to the limit", false, 1000, 8, 10, 940},
        {"at the limit: disabled", false, 1000, 10, 10, 1000},
        {"unaffordable: disabled", true, 29, 1, 1, 29},
    };
    UnitData& member = *members[0];
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        data().setVariableInt("money", c.money, true);
        member.setLevel(c.level, false);
        openOn(member);
        const Point p = onButton(StatusWnd::kTrain);
        // The press is captured only when it will train. Otherwise it is handled, and nothing is
        // bought.
        EXPECT_EQ(window.onPress(c.left, p.x, p.y), c.levelAfter != c.level ? kMouseCapture : kMouseHandled);
        window.onRelease(p.x, p.y);
        EXPECT_EQ(member.level, c.levelAfter);
        EXPECT_EQ(data().getVariable("money").value, c.moneyAfter);
        // decide1 plays only when a level was bought.
        EXPECT_EQ(window.sounds, c.levelAfter != c.level ? std::vector<std::string>{"decide1"}
                                                         : std::vector<std::string>{});
    }
}

// Clicking dismiss queues a question tagged "dispose" with two buttons and 50 frames. Its text
// warns that the troop goes too. Answering it removes the lord and its three members from the
// persons and from the town.
TEST_F(StatusWndTest, DismissingALeaderOfThreeDestroysFourAndClearsTheSpot) {
    openOn(*lord);
    const Point p = onButton(StatusWnd::kDismiss);
    clickAt(p);
    ASSERT_EQ(dialogWnd.queue.size(), 1u);
    EXPECT_EQ(dialogWnd.queue.front().text, "部隊のメンバーも全て解雇されます。\n" + lord->getName() + "を解雇しますか？");
    EXPECT_EQ(dialogWnd.queue.front().tag, "dispose");
    EXPECT_EQ(dialogWnd.queue.front().buttons, 2);
    EXPECT_EQ(dialogWnd.queue.front().frames, 50);

    // The ids are collected before the answer, because the records they belong to are destroyed by
    // it.
    std::vector<std::string> ids{lord->id};
    for (UnitData* m : members)
        ids.push_back(m->id);
    const size_t before = data().persons.size();
    // The question named the leader; the window shows someone else by the time it is answered.
    openOn(*hero);
    // dismissPerson acts on the id recorded when the question was asked (disposeId), not on the
    // hero now shown. It then closes the window and clears that id.
    window.dismissPerson();
    EXPECT_EQ(data().persons.size(), before - 4);
    for (const std::string& id : ids) {
        EXPECT_EQ(data().findPerson(id), nullptr) << id;
        EXPECT_EQ(town->members.count(id), 0u) << id;
    }
    EXPECT_EQ(town->members.count(hero->id), 1u);
    EXPECT_FALSE(window.isOpen(true));
    EXPECT_EQ(window.disposeId, "");
}

TEST_F(StatusWndTest, DismissingAMemberTakesItOffItsLeaderAndNothingElse) {
    UnitData& member = *members[1];
    const std::string id = member.id;
    openOn(member);
    clickAt(onButton(StatusWnd::kDismiss));
    ASSERT_EQ(dialogWnd.queue.size(), 1u);
    EXPECT_EQ(dialogWnd.queue.front().text, member.getName() + "を解雇しますか？");
    window.dismissPerson();
    EXPECT_EQ(data().findPerson(id), nullptr);
    // Only the dismissed member leaves the lord's troop, and the order of the other two is kept.
    EXPECT_EQ(lord->troopMembers, (std::vector<std::string>{members[0]->id, members[2]->id}));
    EXPECT_EQ(town->members.count(id), 0u);

    // The played person, a person gone and no question at all change nothing.
    const size_t before = data().persons.size();
    // The hero, the id just destroyed and an empty disposeId must each leave the count of persons
    // unchanged.
    for (const std::string& named : {hero->id, id, std::string()}) {
        window.disposeId = named;
        window.dismissPerson();
        EXPECT_EQ(data().persons.size(), before);
    }
}

// Hovering the train button shows the limit (10, from the hero's level) and the price of 30.
// Hovering again over the same item, or over the member's disabled hire button, adds no help.
TEST_F(StatusWndTest, HoverHelpsNameTheButtonsAndTheTrainingLimit) {
    openOn(*members[0]);
    const Point train = onButton(StatusWnd::kTrain);
    EXPECT_EQ(window.onHover(train.x, train.y), kMouseHandled);
    EXPECT_EQ(window.hoverKey, StatusWnd::kTrain);
    ASSERT_EQ(window.helps.size(), 1u);
    EXPECT_EQ(window.helps[0], "現在の訓練限界レベルは 10 です（プレイヤーのレベルに依存）$１レベル上昇の必要金額は 30 "
                               "です。$$左クリックで１レベル、右クリックで５レベル上がります。");
    // The same item again, and the hire button of a member, say nothing new.
    window.onHover(train.x + 1, train.y);
    const Point hire = onButton(StatusWnd::kHire);
    window.onHover(hire.x, hire.y);
    EXPECT_EQ(window.helps.size(), 1u);
    // This one-pixel rectangle is a place in the content with no item on it. Hovering there gives
    // the closing hint once; the second hover there is ignored.
    const Point empty = onContent(Rect{300, 60, 301, 61});
    EXPECT_EQ(window.onHover(empty.x, empty.y), kMouseHandled);
    EXPECT_EQ(window.helps.back(), "ウィンドウ内を右クリックするとウィンドウを閉じます。");
    EXPECT_EQ(window.onHover(empty.x, empty.y), kMouseIgnored);
    EXPECT_EQ(window.onLeave(), kMouseIgnored);
    EXPECT_EQ(window.hoverKey, kNoneValue);
}

// The sage's learn list is "3, sw_might, -5, sw_guard, sw_might". The help lists might at level 3
// and guard at level 5, and does not list might a second time. It also names the fkey class. The
// name line lists the unit's own learn list, and hovering the class line opens the detail window.
TEST_F(StatusWndTest, TheClassAndNameLinesTellWhatIsLearntAndOpenTheDetails) {
    UnitData& scholar = make("sw_scholar", true);
    openOn(scholar);
    const Point classLine = onContent(StatusWnd::kClassRect);
    EXPECT_EQ(window.onHover(classLine.x, classLine.y), kMouseHandled);
    ASSERT_EQ(window.helps.size(), 1u);
    EXPECT_EQ(window.helps[0], "賢者　（戦士系）\n剛力 をレベル3で習得します\n守護 をレベル5で習得します\n");
    EXPECT_TRUE(detailWnd.isOpen(true));
    const Point nameLine = onContent(StatusWnd::kNameRect);
    window.onHover(nameLine.x, nameLine.y);
    ASSERT_EQ(window.helps.size(), 2u);
    EXPECT_EQ(window.helps[1], scholar.getName() + "\n鼓舞 をレベル7で習得します\n");
    EXPECT_EQ(window.hoverKey, StatusWnd::kNameItem);
}

// The temporary record is destroyed when its scope ends. The window keeps only the id, and that id
// is in no list of persons, so shownPerson returns null. The window also takes no mouse input, so
// a press over it is ignored.
TEST_F(StatusWndTest, TheHoverWindowKeepsOnlyTheIdOfATemporaryRecord) {
    {
        UnitData temporary;
        data().makeTempPerson("sw_soldier", false, temporary);
        tempStatusWnd.showPerson(std::nullopt, 30, 40, temporary);
        EXPECT_EQ(tempStatusWnd.personId, temporary.id);
    }
    // Twelve frames finish the opening fade; the later tests use the same count.
    for (int i = 0; i < 12; ++i)
        tempStatusWnd.act();
    EXPECT_TRUE(tempStatusWnd.isOpen(true));
    EXPECT_EQ(tempStatusWnd.finalRect.left, 30);
    EXPECT_EQ(tempStatusWnd.finalRect.top, 40);
    EXPECT_EQ(tempStatusWnd.shownPerson(), nullptr);
    EXPECT_FALSE(tempStatusWnd.acceptsMouse());
    EXPECT_EQ(tempStatusWnd.onPress(true, 30 + 150, 40 + 400), kMouseIgnored);

    // While the real status window shows someone, the hover window gives way.
    statusWnd.open(*lord);
    EXPECT_FALSE(tempStatusWnd.isOpen(true));
    tempStatusWnd.showPerson(std::nullopt, 30, 40, *members[0]);
    EXPECT_FALSE(tempStatusWnd.isOpen(true));
    EXPECT_EQ(tempStatusWnd.personId, "");
}

// A soldier made from its class alone has no unit block: the name line names it by its class, in
// white before the race, instead of leaving the race alone on the line.
TEST_F(StatusWndTest, ASoldierOfNoUnitBlockIsNamedByItsClass) {
    // sw_fighter is a class tag, so the person's name is the class name. The name line needs both
    // white pixels (the name) and 0xE0FFE0 pixels (the race).
    UnitData& soldier = make("sw_fighter", false);
    ASSERT_EQ(soldier.getName(), "戦士");
    openOn(soldier);
    EXPECT_GT(pixelsOf(window.contentDC.bitmap, StatusWnd::kNameRect, 0xFFFFFF), 20);
    EXPECT_GT(pixelsOf(window.contentDC.bitmap, StatusWnd::kNameRect, 0xE0FFE0), 20);
}

// The hover window lets every press through to the window below it, so it shows no close box that
// could not be pressed; the status window opened by a click keeps its own.
TEST_F(StatusWndTest, OnlyTheWindowThatTakesPressesShowsACloseBox) {
    EXPECT_TRUE(statusWnd.hasCloseBox);
    EXPECT_FALSE(tempStatusWnd.hasCloseBox);
    // The real window is opened only to read where its close box lies. It is closed before the
    // hover window is shown, because an open status window would block the hover window.
    statusWnd.open(*lord);
    const Rect box = statusWnd.closeBoxRect;
    ASSERT_GT(rectWidth(box), 0);
    statusWnd.close(false);
    tempStatusWnd.showPerson(std::nullopt, 0, 0, *lord);
    const plat::Bitmap& withBox = statusWnd.windowPicture().bitmap;
    const plat::Bitmap& without = tempStatusWnd.windowPicture().bitmap;
    // More than 20 pixels inside the box must differ between the two window pictures.
    int32_t differing = 0;
    for (int32_t y = box.top; y < box.bottom; ++y)
        for (int32_t x = box.left; x < box.right; ++x)
            differing += withBox.pixel(x, y) != without.pixel(x, y);
    EXPECT_GT(differing, 20);
    tempStatusWnd.close(false);
}

TEST_F(StatusWndTest, TheHoverWindowSlidesInWholeFromTheNearerSide) {
    // No start size is given to its fade: it starts at its full size, a quarter of the screen
    // further out, and fades in from nothing.
    const struct {
        int32_t x;
        int32_t shift;
    } cases[] = {{30, -(screenWidth / 4)}, {screenWidth - 400, screenWidth / 4}};
    for (const auto& c : cases) {
        tempStatusWnd.close(false);
        tempStatusWnd.showPerson(std::nullopt, c.x, 40, *members[1]);
        const Rect& laid = tempStatusWnd.finalRect;
        EXPECT_EQ(rectWidth(tempStatusWnd.rect), rectWidth(laid)) << c.x;
        EXPECT_EQ(rectHeight(tempStatusWnd.rect), rectHeight(laid)) << c.x;
        EXPECT_EQ(tempStatusWnd.rect.left, laid.left + c.shift) << c.x;
        EXPECT_EQ(tempStatusWnd.rect.top, laid.top) << c.x;
        EXPECT_EQ(tempStatusWnd.alpha, 0) << c.x;
    }
    tempStatusWnd.close(false);
}

// Shown beside a window near an edge, the hover window moves in until all of it is on the screen;
// where it fits it stands where it was asked to.
TEST_F(StatusWndTest, TheHoverWindowStaysWhollyOnTheScreen) {
    // The width and height come from the window's rectangle before it is shown. Each expected
    // position is the requested point held within [0, screen - size], so x = -50 becomes 0 and
    // screenWidth + 100 becomes screenWidth - w.
    const int32_t w = static_cast<int32_t>(rectWidth(tempStatusWnd.rect));
    const int32_t h = static_cast<int32_t>(rectHeight(tempStatusWnd.rect));
    ASSERT_GT(w, 0);
    ASSERT_LT(w, screenWidth);
    ASSERT_LT(h, screenHeight);
    const struct {
        int32_t x, y, left, top;
    } cases[] = {
        {30, 40, 30, 40},
        {screenWidth - w / 2, 40, screenWidth - w, 40},
        {screenWidth + 100, screenHeight, screenWidth - w, screenHeight - h},
        {-50, -20, 0, 0},
    };
    for (const auto& c : cases) {
        tempStatusWnd.showPerson(std::nullopt, c.x, c.y, *members[0]);
        for (int i = 0; i < 12; ++i)
            tempStatusWnd.act();
        ASSERT_TRUE(tempStatusWnd.isOpen(true)) << c.x << "," << c.y;
        EXPECT_EQ(tempStatusWnd.finalRect.left, c.left) << c.x << "," << c.y;
        EXPECT_EQ(tempStatusWnd.finalRect.top, c.top) << c.x << "," << c.y;
        tempStatusWnd.close(false);
    }
}

// Destroying the person closes the hover window on its next frame and clears its id. The status
// and class change windows are then tested the same way.
TEST_F(StatusWndTest, APersonDestroyedWhileShownClosesEveryWindowShowingIt) {
    tempStatusWnd.showPerson(std::nullopt, 0, 0, *members[1]);
    for (int i = 0; i < 12; ++i)
        tempStatusWnd.act();
    ASSERT_TRUE(tempStatusWnd.isOpen(true));
    data().deletePerson(members[1]);
    tempStatusWnd.act();
    EXPECT_FALSE(tempStatusWnd.isOpen(true));
    EXPECT_EQ(tempStatusWnd.personId, "");

    UnitData& member = *members[0];
    // Two skills give the window an icon at {190, 100, 214, 124}, which is hovered below. The
    // assertion on trainEnabled makes sure that pressing the train button would act.
    member.skills = {"sw_k1", "sw_k2"};
    statusWnd.open(member);
    classChgWnd.open(member, Point{10, 10});
    for (int i = 0; i < 12; ++i) {
        statusWnd.act();
        classChgWnd.act();
    }
    ASSERT_TRUE(statusWnd.trainEnabled);
    // shownPerson becomes null as soon as the record is deleted, before either window runs another
    // frame.
    data().deletePerson(&member);
    EXPECT_EQ(statusWnd.shownPerson(), nullptr);
    // Nothing the windows still answer reads the record.
    statusWnd.drawStats(true);
    statusWnd.drawSkills();
    const Point origin{statusWnd.rect.left + statusWnd.contentViewRect.left,
                       statusWnd.rect.top + statusWnd.contentViewRect.top};
    // The name line, the class line, two buttons and the first skill icon are each hovered,
    // pressed and released. This happens after the record is gone.
    for (const Rect& r : {StatusWnd::kNameRect, StatusWnd::kClassRect, StatusWnd::kButtonRects[3],
                          StatusWnd::kButtonRects[2], Rect{190, 100, 214, 124}}) {
        const Point p{origin.x + (r.left + r.right) / 2, origin.y + (r.top + r.bottom) / 2};
        statusWnd.onHover(p.x, p.y);
        statusWnd.onPress(true, p.x, p.y);
        statusWnd.onRelease(p.x, p.y);
    }
    statusWnd.trainUnit(1);
    // The point is set 8 pixels inside the first row of the class change list.
    const Rect first = ClassChgWnd::buttonRect(0);
    const Point row{classChgWnd.rect.left + classChgWnd.contentViewRect.left + first.left + 8,
                    classChgWnd.rect.top + classChgWnd.contentViewRect.top + first.top + 8};
    classChgWnd.onHover(row.x, row.y);
    classChgWnd.onPress(true, row.x, row.y);
    classChgWnd.onRelease(row.x, row.y);
    classChgWnd.buildList();
    // One more frame of each window closes both of them and clears their ids.
    statusWnd.act();
    classChgWnd.act();
    EXPECT_FALSE(statusWnd.isOpen(true));
    EXPECT_FALSE(classChgWnd.isOpen(true));
    EXPECT_EQ(statusWnd.personId, "");
    EXPECT_EQ(classChgWnd.personId, "");
}

} // namespace
