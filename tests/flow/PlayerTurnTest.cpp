// The player's world turn: its once-per-phase steps, the automatic save once per turn, the turn
// window's click that asks to end the power's turn, the notices of the turn end, and the turn
// start of single-person play with its governor, rank and roaming notices.
#include "e2e/RunGame.h"
#include "gamedata/GameDataTestUtil.h"

#include "base/Globals.h"
#include "flow/DialogWnd.h"
#include "flow/GlobalWindows.h"
#include "flow/HelpWnd.h"
#include "flow/MenuWnd.h"
#include "flow/PictureWnd.h"
#include "flow/Player.h"
#include "flow/ToolWnd.h"
#include "gamedata/PowerData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "world/Spot.h"
#include "worldui/HeroMenuWnd.h"
#include "worldui/PoliticsWnd.h"
#include "worldui/TurnWnd.h"
#include "worldui/WorldWindowLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// The home power holds two spots and the rival power one. The clerk's cost of 5 is the salary that
// the turn end reports.
const char* const kPlayerTurnWorld = R"(
context
{
	default_ending = off
	politics = pt_council
}
unit pt_lord
{
	name = 王
	talent = on
}
unit pt_clerk
{
	name = 書記
	talent = on
	cost = 5
}
unit pt_rival_lord
{
	name = 敵
	talent = on
}
power pt_home
{
	master = pt_lord
	member = pt_castle, pt_fort
}
power pt_rival
{
	master = pt_rival_lord
	member = pt_town
}
spot pt_castle
{
	member = pt_lord, pt_clerk
}
spot pt_fort
{
}
spot pt_town
{
	member = pt_rival_lord
}
)";

// The windows the turn start and end touch, off whatever screen an earlier test left them on.
void detachPlayerTurnWindows() {
    // The list covers every global window that the turn start and end may open.
    for (FrameWnd* window :
         std::initializer_list<FrameWnd*>{&turnWnd, &menuWnd, &menuWnd2, &helpWnd, &toolWnd, &pictureWnd[0],
                                         &heroMenuWnd})
        window->attach(nullptr, nullptr);
}

struct PlayerTurnRig {
    PlayerTurnRig() {
        // Records are built for the three spots and two powers before any Spot object looks them
        // up.
        world = gdtest::load(kPlayerTurnWorld);
        gdtest::buildRecords(data(), {"pt_castle", "pt_fort", "pt_town"}, {"pt_home", "pt_rival"});
        for (const char* name : {"pt_castle", "pt_fort", "pt_town"}) {
            // Each spot gets a shown Spot object so its mark can be checked after beginTurn.
            auto object = std::make_unique<Spot>(nullptr, 100, 100, "", data().findSpot(name));
            object->shown = true;
            world->event.spotObjects[name] = std::move(object);
        }
        world->event.gameMode = 1;
        world->event.player = &player;
        // With pt_home first in the power order, phase 2 is the player's phase, as the click
        // test's cases show against phases 1 and 3.
        world->ctrl.powerOrder = {"pt_home", "pt_rival"};
        world->ctrl.phase = 2;
        data().setPlayerPower(*data().findPower("pt_home"));
        player.gameData = &data();
        player.gameEvent = &world->event;
        politicsWnd.setup();
        politicsWnd.reset(nullptr, &player);
        // The dialog globals and the log are cleared so that questions and notices from an earlier
        // test are not counted.
        dialogWnd.queue.clear();
        dialogWnd.currentTag.clear();
        dialogWnd.answer = 0;
        worldWindowCloseLog.clear();
        detachPlayerTurnWindows();
    }
    ~PlayerTurnRig() {
        dialogWnd.queue.clear();
        dialogWnd.currentTag.clear();
        dialogWnd.answer = 0;
        worldWindowCloseLog.clear();
        heroMenuWnd.close(false);
        heroMenuWnd.setPerson(nullptr);
        politicsWnd.close(false);
        politicsWnd.reset(nullptr, nullptr);
        // The event's player pointer is dropped because the player dies with the rig.
        world->event.player = nullptr;
    }
    GameData& data() { return *world->data; }
    Spot& spot(const char* name) { return *world->event.findSpotObject(name); }
    // Counts how often a line appears in the window log.
    int32_t logged(const std::string& line) const {
        return static_cast<int32_t>(std::count(worldWindowCloseLog.begin(), worldWindowCloseLog.end(), line));
    }
    std::vector<std::string> dialogTexts() const {
        std::vector<std::string> texts;
        for (const DialogEntry& entry : dialogWnd.queue)
            texts.push_back(entry.text);
        return texts;
    }

    std::unique_ptr<gdtest::World> world;
    Player player;
};

TEST(PlayerTurn, TheTurnStartsStepsRunOncePerEntryIntoThePhaseAndPerWorldMap) {
    PlayerTurnRig rig;
    GameCtrl& ctrl = rig.world->ctrl;
    // Each frame states what to do before beginTurn and what must hold after it. Only the first
    // frame after entering the phase, or after a new world map, marks the spots and opens
    // politics.
    const struct {
        const char* note;
        bool hideMarksBefore;
        bool nextTurnBefore; // the phase ends and the next turn's phase of the power begins
        bool marked;
        bool politicsOpens; // the politics window, closed before the frame
        bool menuOpenBefore = false; // the main menu fully open before the frame
        bool newStageBefore = false; // the world map starts again within the phase
    } frames[] = {
        {"the first frame of the phase", false, false, true, true},
        {"a later frame reopens nothing", true, false, false, false},
        {"and marks nothing again", false, false, false, false},
        {"the next entry into the phase", true, true, true, true},
        {"a later frame of it", true, false, false, false},
        // The world map's start opens the menu before the phase comes: it holds nothing back.
        {"an entry with the menu already open", true, true, true, true, true},
        // Back from a battle, a floor or a load the stage reset closed what the start showed.
        {"a new world map in the same phase", true, false, true, true, false, true},
        {"a new world map with the menu already open", true, false, true, true, true, true},
        {"a later frame of that map", true, false, false, false},
    };
    for (const auto& f : frames) {
        if (f.hideMarksBefore)
            rig.world->event.hideSpotMarks();
        // Finishing the phase must clear the begun flag; the next turn then re-enters phase 2.
        if (f.nextTurnBefore) {
            ctrl.finishPhase();
            EXPECT_FALSE(ctrl.playerTurnBegun) << f.note;
            ctrl.turn += 1;
            ctrl.phase = 2;
        }
        if (f.newStageBefore) {
            // A new world map through clearUnits also clears the begun flag, so the steps run
            // again within the same phase.
            rig.player.clearUnits();
            EXPECT_FALSE(ctrl.playerTurnBegun) << f.note;
        }
        politicsWnd.close(false);
        menuWnd.close(false);
        if (f.menuOpenBefore) {
            menuWnd.open();
            // The menu's animation runs for at most 40 steps; the assert stops the test if it is
            // still animating.
            for (int step = 0; step < 40 && menuWnd.isAnimating(); ++step)
                menuWnd.act();
            ASSERT_FALSE(menuWnd.isAnimating()) << f.note;
        }
        rig.player.beginTurn();
        EXPECT_TRUE(ctrl.playerTurnBegun) << f.note;
        // Each entry brings back the main menu that the last turn's end closed.
        EXPECT_EQ(menuWnd.isOpen(true), f.marked || f.menuOpenBefore) << f.note;
        for (const char* name : {"pt_castle", "pt_fort"}) {
            EXPECT_EQ(rig.spot(name).mark.isShown(), f.marked) << f.note << " " << name;
            if (f.marked) {
                // Own spots get a mark of kind 3.
                EXPECT_EQ(rig.spot(name).mark.kind(), 3) << f.note;
            }
        }
        // The rival's spot is never marked.
        EXPECT_FALSE(rig.spot("pt_town").mark.isShown()) << f.note;
        EXPECT_EQ(politicsWnd.isOpen(true), f.politicsOpens) << f.note;
    }
    menuWnd.close(false);
}

TEST(PlayerTurn, AutoSaveOncePerTurn) {
    e2e::TempDir dir;
    const std::string savedFolder = scenarioFolderHost;
    // Redirecting the scenario folder to a temporary directory puts the automatic save at auto.sav
    // inside it.
    scenarioFolderHost = dir.path();
    const std::string save = dir.path() + "/auto.sav";
    const struct {
        const char* note;
        int32_t marker; // the turn of the last save
        int32_t turn;
        bool saved;
    } cases[] = {
        {"no save yet", kNoneValue, 0, true},
        {"saved this turn", 0, 0, false},
        {"saved last turn", 0, 1, true},
        {"saved in a later turn of another game", 7, 3, false},
    };
    for (const auto& c : cases) {
        PlayerTurnRig rig;
        rig.player.stageMarker = c.marker;
        // The music flag starts true so that a save can be seen to clear it.
        rig.player.spotMusic = true;
        rig.world->ctrl.turn = c.turn;
        // The file is removed before and after each frame so the existence check sees only the
        // first frame's save.
        std::filesystem::remove(save);
        // Many frames of the phase save at most once.
        for (int frame = 0; frame < 3; ++frame) {
            rig.player.beginTurn();
            if (frame == 0) {
                EXPECT_EQ(std::filesystem::exists(save), c.saved) << c.note;
            }
            std::filesystem::remove(save);
        }
        // After all three frames the marker must hold the current turn when a save happened, and
        // its old value otherwise.
        EXPECT_EQ(rig.player.stageMarker, c.saved ? c.turn : c.marker) << c.note;
        // The save starts the person's music anew.
        EXPECT_EQ(rig.player.spotMusic, !c.saved) << c.note;
    }
    // The global folder is restored for other tests.
    scenarioFolderHost = savedFolder;
}

TEST(PlayerTurn, TheTurnWindowsClickAsksToEndThePowersTurn) {
    const struct {
        const char* note;
        int32_t phase;
        bool left;
        bool releaseInside;
        bool delegated;
        bool stopped;
        bool questionQueued;
        bool questionShown;
        int32_t pressAnswer;
        int32_t questions; // "turnend" questions queued afterwards
    } cases[] = {
        {"a left click in the player's phase", 2, true, true, false, false, false, false, kMouseCapture, 1},
        {"a right click", 2, false, true, false, false, false, false, kMouseIgnored, 0},
        {"released outside", 2, true, false, false, false, false, false, kMouseCapture, 0},
        {"a computer power's phase", 3, true, true, false, false, false, false, kMouseIgnored, 0},
        {"the persons phase", 1, true, true, false, false, false, false, kMouseIgnored, 0},
        {"handed to the computer", 2, true, true, true, false, false, false, kMouseIgnored, 0},
        {"the game has ended", 2, true, true, false, true, false, false, kMouseIgnored, 0},
        {"a question already waits", 2, true, true, false, false, true, false, kMouseCapture, 1},
        {"a question already shows", 2, true, true, false, false, false, true, kMouseCapture, 0},
    };
    for (const auto& c : cases) {
        PlayerTurnRig rig;
        GameCtrl& ctrl = rig.world->ctrl;
        ctrl.phase = c.phase;
        ctrl.delegated = c.delegated;
        ctrl.stopped = c.stopped;
        if (c.questionQueued)
            rig.player.showDialog(TurnWnd::kTurnEndQuestion, "turnend", 2, 50, nullptr);
        if (c.questionShown)
            dialogWnd.currentTag = "turnend";
        turnWnd.controller = &rig.player;
        // The window spans x 896..1024. The press at x 900 is inside, a release at 1000 is inside
        // and a release at 800 is outside.
        turnWnd.rect = Rect{896, 0, 1024, 64};
        EXPECT_EQ(turnWnd.onPress(c.left, 900, 10), c.pressAnswer) << c.note;
        turnWnd.onRelease(c.releaseInside ? 1000 : 800, 10);
        int32_t questions = 0;
        for (const DialogEntry& entry : dialogWnd.queue) {
            if (entry.tag != "turnend")
                continue;
            ++questions;
            EXPECT_EQ(entry.text, TurnWnd::kTurnEndQuestion) << c.note;
            EXPECT_EQ(entry.buttons, 2) << c.note;
            EXPECT_EQ(entry.frames, 50) << c.note;
        }
        EXPECT_EQ(questions, c.questions) << c.note;
        // The turn window is global and the rig's player is about to die, so its controller is
        // cleared.
        turnWnd.controller = nullptr;
    }
}

TEST(PlayerTurn, TheTurnEndsNoticesShowOnlyCountsOfOneOrMore) {
    const std::string trained =
        "レベル7未満の未行動の兵士たちが訓練され\nレベルアップします（対象：3ユニット）";
    const std::string paid = "各人材に合計5の維持費を支払いました";
    const std::string earned = "財テク人材が合計20を国庫に納めました";
    const struct {
        GameCtrl::TurnEndCounts counts;
        std::vector<std::string> notices;
    } cases[] = {
        {{0, 0, 0}, {}},
        {{0, 5, 0}, {paid}},
        {{3, 5, 20}, {trained, paid, earned}},
        {{3, 0, 20}, {trained, earned}},
        {{-1, -5, 0}, {}},
    };
    // Notices come in a fixed order (trained, paid, earned), each only for a count of one or more;
    // negative counts give none.
    for (const auto& c : cases)
        EXPECT_EQ(Player::turnEndNotices(7, c.counts), c.notices)
            << c.counts.trained << " " << c.counts.salaries << " " << c.counts.earned;

    // The answer ends the phase; the clerk's salary is the one count; a cleared game shows none.
    for (const bool cleared : {false, true}) {
        // With a cleared game, answering still moves the phase from 2 to 3 but queues no notice.
        PlayerTurnRig rig;
        rig.world->ctrl.gameClear = cleared;
        rig.player.answerTurnEnd();
        EXPECT_EQ(rig.world->ctrl.phase, 3) << cleared;
        const std::vector<std::string> texts = rig.dialogTexts();
        EXPECT_EQ(std::count(texts.begin(), texts.end(), paid), cleared ? 0 : 1) << cleared;
        EXPECT_EQ(texts.size(), cleared ? 0u : 1u) << cleared;
    }
}

TEST(PlayerTurn, TheTurnEndAnswerIsTakenByItsTag) {
    PlayerTurnRig rig;
    // Answer 1 ends the phase, moving it to 3, while answer 2 leaves it at 2. Either answer clears
    // the current tag.
    for (const int32_t answer : {2, 1}) {
        dialogWnd.currentTag = "turnend";
        dialogWnd.answer = answer;
        rig.player.act();
        EXPECT_TRUE(dialogWnd.currentTag.empty()) << answer;
        EXPECT_EQ(rig.world->ctrl.phase, answer == 1 ? 3 : 2) << answer;
    }
}

// ps_one holds the tower alone, ps_two shares the keep with the master, and ps_wild belongs to no
// power.
const char* const kPersonTurnWorld = R"(
unit ps_lord
{
	name = 城主
	talent = on
}
unit ps_one
{
	name = 一
	talent = on
}
unit ps_two
{
	name = 二
	talent = on
}
power ps_realm
{
	master = ps_lord
	member = ps_keep, ps_tower
}
spot ps_keep
{
	member = ps_lord, ps_two
}
spot ps_tower
{
	member = ps_one
}
spot ps_wild
{
}
)";

TEST(PlayerTurn, SinglePersonPlayShowsTheGovernorRankAndRoamingNotices) {
    const std::string governs = "この領地の太守に任じられました\n独自の出陣が可能です";
    const std::string governsAndMoves = "この領地の太守に任じられました\n独自の出陣と部隊移動が可能です";
    const std::string rank1 = "「上士」身分ですので\n領内の移動と陪臣の雇用が可能です。";
    const std::string rank2 =
        "「重臣」身分ですので\n領内の移動と陪臣の雇用が可能です。\n所属勢力の部隊移動が可能です。";
    const std::string roaming = "現在放浪中です。\n領地を右クリックするとそこに移動します。";
    const struct {
        const char* note;
        const char* person;
        int32_t rank;
        bool roams;
        int32_t marker; // the turn of the last save; the current turn is 0
        std::vector<std::string> notices;
        // The expected notices depend on the person and rank. ps_one alone in the tower is made
        // governor at rank 1 or 2, with the rank 2 text adding troop movement. ps_two sits under a
        // higher rank and the master gets no notices. A roamer sees the roaming notice only while
        // the marker is not yet the current turn 0.
        bool governor;
    } cases[] = {
        {"a governor of rank 1", "ps_one", 1, false, kNoneValue, {governs, rank1}, true},
        {"a governor of rank 2", "ps_one", 2, false, kNoneValue, {governsAndMoves, rank2}, true},
        {"rank 2 under a higher rank", "ps_two", 2, false, kNoneValue, {rank2}, false},
        {"the master", "ps_lord", 3, false, kNoneValue, {}, false},
        {"a roamer at the turn's first call", "ps_one", 1, true, kNoneValue, {roaming}, false},
        {"a roamer later in the turn", "ps_one", 1, true, 0, {}, false},
    };
    for (const auto& c : cases) {
        auto world = gdtest::load(kPersonTurnWorld);
        GameData& data = *world->data;
        gdtest::buildRecords(data, {"ps_keep", "ps_tower", "ps_wild"}, {"ps_realm"});
        UnitData* person = nullptr;
        for (const auto& [id, p] : data.persons)
            if (p->unitName == c.person)
                person = p.get();
        ASSERT_NE(person, nullptr) << c.note;
        // Ranks are assigned first and then overridden with the case's rank.
        data.findPower("ps_realm")->assignRanks();
        person->rank = c.rank;
        if (std::string(c.person) == "ps_two")
            data.persons.find(data.findPower("ps_realm")->master)->second->rank = 4;
        if (c.roams) {
            // The person leaves the tower and roams in the wild spot.
            data.findSpot("ps_tower")->removeTroop(*person, false);
            data.addRoamer(*person, "ps_wild");
        }
        data.setPlayerPerson(*person);
        // A player person without a player power makes this single-person play.
        data.playerPower = nullptr;
        Player player;
        player.gameData = &data;
        player.gameEvent = &world->event;
        player.stageMarker = c.marker;
        detachPlayerTurnWindows();
        world->event.gameMode = 1;
        dialogWnd.queue.clear();
        heroMenuWnd.close(false);
        heroMenuWnd.reset(nullptr, &player);
        // The flag starts true so the test can see showStateNotice set it back to false where the
        // person does not govern.
        person->isGovernor = true;
        player.showStateNotice();
        std::vector<std::string> texts;
        for (const DialogEntry& entry : dialogWnd.queue)
            texts.push_back(entry.text);
        EXPECT_EQ(texts, c.notices) << c.note;
        EXPECT_EQ(person->isGovernor, c.governor) << c.note;
        // The hero menu opens showing the player's person in every case.
        EXPECT_TRUE(heroMenuWnd.isOpen(true)) << c.note;
        EXPECT_EQ(heroMenuWnd.shownPerson(), person) << c.note;
        // With the hero menu open the turn start waits.
        dialogWnd.queue.clear();
        player.showStateNotice();
        EXPECT_TRUE(dialogWnd.queue.empty()) << c.note;
        // The turn end takes the governor's seat away again.
        player.endTurn();
        EXPECT_FALSE(person->isGovernor) << c.note;
        dialogWnd.queue.clear();
        heroMenuWnd.close(false);
        heroMenuWnd.setPerson(nullptr);
        heroMenuWnd.reset(nullptr, nullptr);
        // Clearing the globals keeps the next case, which loads a fresh world, from seeing this
        // case's dialog queue, hero menu or log.
        worldWindowCloseLog.clear();
    }
}

} // namespace
