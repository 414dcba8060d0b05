// The answers to the tagged dialogs: each tag of the table with yes and with no, a tag outside the
// table dropped, and the notices the answers leave.
#include "gamedata/GameDataTestUtil.h"

#include "battle/FlatField.h"
#include "battle/StaticUnit.h"
#include "battle/Troop.h"
#include "battle/Unit.h"
#include "engine/ui/FadeSheet.h"
#include "engine/ui/SharedFonts.h"
#include "flow/DialogWnd.h"
#include "flow/GameManager.h"
#include "flow/Player.h"
#include "gamedata/PowerData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "worldui/DiploWnd.h"
#include "worldui/DungeonWnd.h"
#include "worldui/HeroMenuWnd.h"
#include "worldui/PoliticsWnd.h"
#include "worldui/PersonsInfoWnd.h"
#include "worldui/PowersInfoWnd.h"
#include "worldui/WarWnd.h"
#include "worldui/WorldWindowLog.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// World for the answer table: three powers, each with a master and one spot. The home castle also
// holds the clerk, and pa_hero is free to be played alone. default_ending is off.
const char* const kAnswersWorld = R"(
context
{
	default_ending = off
}
unit pa_lord
{
	name = 王
	talent = on
}
unit pa_clerk
{
	name = 書記
	talent = on
	cost = 5
}
unit pa_hero
{
	name = 勇者
	talent = on
}
unit pa_rival_lord
{
	name = 敵
	talent = on
}
unit pa_third_lord
{
	name = 隣
	talent = on
}
power pa_home
{
	master = pa_lord
	member = pa_castle
}
power pa_rival
{
	master = pa_rival_lord
	member = pa_town
}
power pa_third
{
	master = pa_third_lord
	member = pa_keep
}
spot pa_castle
{
	member = pa_lord, pa_clerk
}
spot pa_town
{
	member = pa_rival_lord
}
spot pa_keep
{
	member = pa_third_lord
}
)";

// The exact notice texts the answers are expected to queue.
const char* const kSalaryNotice = "各人材に合計5の維持費を支払いました";
const char* const kWatchNotice = "静観中はスペースキーか中央クリックを押し続ける事で\nポーズできます";
const char* const kClearNotice = "ゲームをクリアしました\n右クリックすると機能ウィンドウが出ます";

// A fresh world for each case: the player plays pa_home in phase 2 of game mode 1, with the three
// powers in turn order.
struct AnswersRig {
    AnswersRig() {
        world = gdtest::load(kAnswersWorld);
        gdtest::buildRecords(data(), {"pa_castle", "pa_town", "pa_keep"},
                             {"pa_home", "pa_rival", "pa_third"});
        world->event.gameMode = 1;
        world->event.player = &player;
        world->ctrl.powerOrder = {"pa_home", "pa_rival", "pa_third"};
        world->ctrl.phase = 2;
        data().setPlayerPower(*power("pa_home"));
        player.gameData = &data();
        player.gameEvent = &world->event;
        // Clears the global windows before use, since earlier tests share them.
        resetSeams();
        // What closing every world window leaves in the log, for the answers that do it.
        player.closeWorldWindows();
        closedAll = worldWindowCloseLog;
        worldWindowCloseLog.clear();
    }
    // Detaches the rig's player and manager from the event, and deletes the actors the fades
    // queued, before the world and player go.
    ~AnswersRig() {
        resetSeams();
        world->event.player = nullptr;
        world->event.manager = nullptr;
        if (fadeOwner)
            fadeOwner->task.deleteActors();
    }
    // Static so the constructor and destructor share it; every global window the answers touch
    // goes back to an empty state.
    static void resetSeams() {
        dialogWnd.queue.clear();
        dialogWnd.currentTag.clear();
        dialogWnd.answer = 0;
        // A window test before may have deleted the fonts the dialog still points at.
        dialogWnd.contentText.font = sharedFont(16, false);
        worldWindowCloseLog.clear();
        // Whole objects replaced by defaults, dropping any power ids or open state left behind.
        diploWnd = DiploWnd{};
        warWnd = WarWnd{};
        dungeonWnd.dungeonTag.clear();
        dungeonWnd.floorIndex = 0;
        heroMenuWnd.close(false);
        heroMenuWnd.setPerson(nullptr);
        powersInfoWnd.close(false);
        personsInfoWnd.replayPersonId.clear();
    }
    GameData& data() { return *world->data; }
    PowerData* power(const char* id) { return data().findPower(id); }
    // The tag answered with the first (1) or the second (2) button, taken in the next frame.
    void answer(const std::string& tag, int32_t button) {
        // Stands in for the dialog window having been answered. player.act reads the tag and
        // button and clears the tag, as every case asserts.
        dialogWnd.currentTag = tag;
        dialogWnd.answer = button;
        player.act();
    }
    // Queued dialog texts, oldest first.
    std::vector<std::string> notices() const {
        std::vector<std::string> texts;
        for (const DialogEntry& entry : dialogWnd.queue)
            texts.push_back(entry.text);
        return texts;
    }
    // A manager that takes the fades the answers start.
    void ownFades() {
        // Only cases that call this get a manager; fadesTo needs one.
        fadeOwner = std::make_unique<GameManager>();
        world->event.manager = fadeOwner.get();
    }
    // The stages the fades started so far lead to, in order.
    std::vector<int32_t> fadesTo() const {
        std::vector<int32_t> stages;
        // Keeps only darkening FadeSheets, so a fade that brightens is not counted.
        for (const Actionable* actor : fadeOwner->task.pendingList())
            if (const auto* fade = dynamic_cast<const FadeSheet*>(actor); fade && fade->darken)
                stages.push_back(fade->targetStage);
        return stages;
    }
    // The player plays the hero alone.
    UnitData& playHero() {
        // The power is cleared first so the hero plays alone, with no power.
        data().clearPlayerPower();
        UnitData* hero = data().createPerson("pa_hero", false, false);
        data().setPlayerPerson(*hero);
        return *hero;
    }

    std::unique_ptr<gdtest::World> world;
    Player player;
    // The log of closing every world window, captured before any case so "all" in a case can stand
    // for it.
    std::vector<std::string> closedAll;
    std::unique_ptr<GameManager> fadeOwner;
};

struct AnswerCase {
    // Tag and button fed to the answer, with a note printed beside any failure.
    const char* note;
    const char* tag;
    int32_t button;
    // Set up before the answer; may be empty.
    std::function<void(AnswersRig&)> before;
    // The log of the world-window seams: "all" stands for every world window closed.
    std::vector<std::string> logged;
    std::vector<std::string> notices;
    // The state the answer leaves; may be empty.
    std::function<void(AnswersRig&, const char* note)> check;
};

// Replaces each "all" with the captured full log at that place: {"all"} becomes the whole log,
// while other entries stay as they are.
std::vector<std::string> withAllClosed(const AnswersRig& rig, const std::vector<std::string>& logged) {
    std::vector<std::string> expanded;
    for (const std::string& line : logged) {
        if (line == "all")
            expanded.insert(expanded.end(), rig.closedAll.begin(), rig.closedAll.end());
        else
            expanded.push_back(line);
    }
    return expanded;
}

// The powers list is open beside the diplomacy: a proposal made closes it.
void openDiplomacyOnRival(AnswersRig& rig) {
    // Marking the powers list open lets the own-proposal cases see it close; the log from opening
    // diplomacy is cleared so only the answer's entries count.
    powersInfoWnd.opened = true;
    diploWnd.open(*rig.power("pa_rival"), *rig.power("pa_home"));
    worldWindowCloseLog.clear();
}

void openCommonFrontAgainstThird(AnswersRig& rig) {
    powersInfoWnd.opened = true;
    // As above but with pa_third as the second power; the cases still expect pa_home to have acted
    // toward pa_rival.
    diploWnd.open(*rig.power("pa_rival"), *rig.power("pa_third"));
    worldWindowCloseLog.clear();
}

// Watching play, the persons list having asked about the rival's lord.
void watchAndChooseRivalLord(AnswersRig& rig) {
    // releasePlayer(false) leaves a spectator, as the refused replay case checks, and the persons
    // list's choice is the rival's master.
    rig.data().releasePlayer(false);
    personsInfoWnd.replayPersonId = rig.power("pa_rival")->master;
}

// The rival's phase, with a question about to be answered.
void rivalAsksAtFifty(AnswersRig& rig) {
    rig.world->ctrl.phase = 3;
    // Friendship starts at 50, so the taken gift must leave it above 50 and the refused one below.
    rig.data().setFriendship(*rig.power("pa_rival"), *rig.power("pa_home"), 50);
}

TEST(PlayerAnswers, EveryTagWithYesAndNo) {
    // Each helper binds an expected value and returns a check that takes the rig and the case's
    // note.
    const auto phaseIs = [](int32_t phase) {
        return
            [phase](AnswersRig& rig, const char* note) { EXPECT_EQ(rig.world->ctrl.phase, phase) << note; };
    };
    const auto delegatedIs = [](bool delegated) {
        return [delegated](AnswersRig& rig, const char* note) {
            EXPECT_EQ(rig.world->ctrl.delegated, delegated) << note;
        };
    };
    const auto battlesAre = [](int32_t count) {
        return [count](AnswersRig& rig, const char* note) {
            EXPECT_EQ(rig.world->event.battlePreparations, count) << note;
        };
    };
    const auto homeActedTowardRival = [](bool acted) {
        return [acted](AnswersRig& rig, const char* note) {
            EXPECT_EQ(rig.power("pa_home")->hasActedToward("pa_rival"), acted) << note;
        };
    };
    const auto friendshipIs = [](bool raised) {
        return [raised](AnswersRig& rig, const char* note) {
            const int32_t f = rig.data().getFriendship(rig.power("pa_rival"), rig.power("pa_home"));
            if (raised) {
                EXPECT_GT(f, 50) << note;
            } else {
                EXPECT_LT(f, 50) << note;
            }
        };
    };
    const auto scriptCleared = [](bool cleared) {
        return [cleared](AnswersRig& rig, const char* note) {
            EXPECT_EQ(rig.world->event.scriptFrames.empty(), cleared) << note;
        };
    };
    // A script frame that game over and game clear must clear, and that their second buttons must
    // leave.
    const auto pushFrame = [](AnswersRig& rig) { rig.world->event.scriptFrames.emplace_back(); };
    const auto ownFades = [](AnswersRig& rig) { rig.ownFades(); };
    const auto fadesTo = [](std::vector<int32_t> stages) {
        return [stages](AnswersRig& rig, const char* note) { EXPECT_EQ(rig.fadesTo(), stages) << note; };
    };
    const auto playsHome = [](bool plays) {
        return [plays](AnswersRig& rig, const char* note) {
            EXPECT_EQ(rig.data().playerPower == rig.power("pa_home"), plays) << note;
        };
    };
    // The unit window shows the castle and asks about the clerk.
    const auto askToErase = [](AnswersRig& rig) {
        // The global politics window is bound to the rig's player and names the castle and the
        // clerk.
        poliWnd.reset(nullptr, &rig.player);
        poliWnd.spotId = "pa_castle";
        poliWnd.candidateId = "pa_clerk";
    };
    const auto clerkStays = [](bool stays) {
        return [stays](AnswersRig& rig, const char* note) {
            EXPECT_EQ(rig.data().findSpot("pa_castle")->members.count("pa_clerk"), stays ? 1u : 0u) << note;
            // Only the spot lets the person go.
            EXPECT_NE(rig.data().findPerson("pa_clerk"), nullptr) << note;
            // The candidate is dropped only when the clerk is erased.
            EXPECT_EQ(poliWnd.candidateId.empty(), !stays) << note;
            // Cleared because the politics window is global and would carry these to the next
            // case.
            poliWnd.spotId.clear();
            poliWnd.candidateId.clear();
        };
    };
    // The first button acts. The second mostly refuses; where it acts, as on the rival's gift, the
    // check says so. "all" marks an answer that closes every world window. simplebattle, dispose,
    // extract_vassal and the rival's league and common front show no effect in this world.
    const std::vector<AnswerCase> cases = {
        {"turn end: the phase ends, the salary notice alone",
         "turnend",
         1,
         {},
         {"all"},
         {kSalaryNotice},
         phaseIs(3)},
        {"turn end refused", "turnend", 2, {}, {}, {}, phaseIs(2)},
        {"commission", "commission", 1, {}, {"all"}, {}, delegatedIs(true)},
        {"commission refused", "commission", 2, {}, {}, {}, delegatedIs(false)},
        {"the auto-resolved battle is not asked", "simplebattle", 1, {}, {}, {}, battlesAre(0)},
        {"the auto-resolved battle, second button", "simplebattle", 2, {}, {}, {}, battlesAre(0)},
        {"before the war", "prewar", 1, {}, {"warWnd open"}, {}, {}},
        {"before the war refused", "prewar", 2, {}, {}, {}, {}},
        {"war", "war", 1, {}, {}, {}, battlesAre(1)},
        {"war refused", "war", 2, {}, {}, {}, battlesAre(0)},
        {"dismissal with no one asked about", "dispose", 1, {}, {}, {}, {}},
        {"dismissal refused", "dispose", 2, {}, {}, {}, {}},
        {"direct vassal changes nothing", "extract_vassal", 1, {}, {}, {}, {}},
        {"direct vassal refused", "extract_vassal", 2, {}, {}, {}, {}},
        {"own gift",
         "diplo_friendly",
         1,
         openDiplomacyOnRival,
         {"diploWnd refresh"},
         {},
         homeActedTowardRival(true)},
        {"own gift refused", "diplo_friendly", 2, openDiplomacyOnRival, {}, {}, homeActedTowardRival(false)},
        {"own alliance",
         "diplo_league",
         1,
         openDiplomacyOnRival,
         {"diploWnd refresh"},
         {},
         homeActedTowardRival(true)},
        {"own alliance refused",
         "diplo_league",
         2,
         openDiplomacyOnRival,
         {},
         {},
         homeActedTowardRival(false)},
        {"own common front",
         "diplo_common",
         1,
         openCommonFrontAgainstThird,
         {"diploWnd refresh"},
         {},
         homeActedTowardRival(true)},
        {"own common front refused",
         "diplo_common",
         2,
         openCommonFrontAgainstThird,
         {},
         {},
         homeActedTowardRival(false)},
        {"the rival's gift taken", "diplo_friendly_test", 1, rivalAsksAtFifty, {}, {}, friendshipIs(true)},
        {"the rival's gift refused", "diplo_friendly_test", 2, rivalAsksAtFifty, {}, {}, friendshipIs(false)},
        {"the rival's alliance", "diplo_league_test", 1, {}, {}, {}, {}},
        {"the rival's alliance refused", "diplo_league_test", 2, {}, {}, {}, {}},
        {"the rival's common front", "diplo_common_test", 1, {}, {}, {}, {}},
        {"the rival's common front refused", "diplo_common_test", 2, {}, {}, {}, {}},
        {"back to the title", "title", 1, ownFades, {}, {}, fadesTo({0})},
        {"back to the title refused", "title", 2, ownFades, {}, {}, fadesTo({})},
        // Without a person on the hero menu: see TheHeroMenuAnswersActOnItsPerson.
        {"roaming", "roam_hero", 1, {}, {}, {}, {}},
        {"roaming refused", "roam_hero", 2, {}, {}, {}, {}},
        {"a banner", "raise_hero", 1, {}, {}, {}, {}},
        {"a banner refused", "raise_hero", 2, {}, {}, {}, {}},
        {"game over", "gameover", 1, pushFrame, {"all"}, {}, scriptCleared(true)},
        {"game over, second button", "gameover", 2, pushFrame, {}, {}, scriptCleared(false)},
        {"replay: the rival's lord is played with its power",
         "npm_replay",
         1,
         watchAndChooseRivalLord,
         {"all"},
         {},
         [](AnswersRig& rig, const char* note) {
             EXPECT_TRUE(rig.player.pauseRequested) << note;
             ASSERT_NE(rig.data().playerPerson, nullptr) << note;
             EXPECT_EQ(rig.data().playerPerson->id, rig.power("pa_rival")->master) << note;
             EXPECT_EQ(rig.data().playerPower, rig.power("pa_rival")) << note;
             EXPECT_TRUE(rig.power("pa_rival")->playerControlled) << note;
         }},
        {"replay refused: nothing changes",
         "npm_replay",
         2,
         watchAndChooseRivalLord,
         {},
         {},
         [](AnswersRig& rig, const char* note) {
             EXPECT_FALSE(rig.player.pauseRequested) << note;
             EXPECT_TRUE(rig.data().isSpectator()) << note;
         }},
        {"replay of a person gone meanwhile: nothing changes",
         "npm_replay",
         1,
         [](AnswersRig& rig) {
             watchAndChooseRivalLord(rig);
             personsInfoWnd.replayPersonId = "pa_nobody";
         },
         {},
         {},
         [](AnswersRig& rig, const char* note) {
             EXPECT_FALSE(rig.player.pauseRequested) << note;
             EXPECT_TRUE(rig.data().isSpectator()) << note;
         }},
        {"watch everything", "all_auto", 1, {}, {"all"}, {kWatchNotice}, playsHome(false)},
        {"watch everything refused", "all_auto", 2, {}, {}, {}, playsHome(true)},
        {"game clear", "gameclear", 1, pushFrame, {"all"}, {kClearNotice}, scriptCleared(true)},
        {"game clear, second button", "gameclear", 2, pushFrame, {}, {}, scriptCleared(false)},
        {"a new game refused", "power_select", 2, {}, {}, {}, playsHome(true)},
        {"a new game as a person refused", "person_select", 2, {}, {}, {}, playsHome(true)},
        {"a spectator's game refused", "nopower", 2, {}, {}, {}, playsHome(true)},
        {"a politics unit erased", "erase_poli", 1, askToErase, {}, {}, clerkStays(false)},
        {"a politics unit kept", "erase_poli", 2, askToErase, {}, {}, clerkStays(true)},
    };
    // A new rig per case, so no answer sees another's changes beyond what resetSeams clears.
    for (const AnswerCase& c : cases) {
        AnswersRig rig;
        if (c.before)
            c.before(rig);
        rig.answer(c.tag, c.button);
        // Every answer, known or not, clears the tag.
        EXPECT_TRUE(dialogWnd.currentTag.empty()) << c.note;
        EXPECT_EQ(worldWindowCloseLog, withAllClosed(rig, c.logged)) << c.note;
        // The diplomacy's own notices are its tests' business.
        if (std::string(c.tag).rfind("diplo_", 0) != 0) {
            EXPECT_EQ(rig.notices(), c.notices) << c.note;
        }
        if (c.check)
            c.check(rig, c.note);
        const std::string tag = c.tag;
        if (tag == "diplo_friendly" || tag == "diplo_league" || tag == "diplo_common") {
            // An own proposal made with the first button closes the powers list opened before;
            // refused, the list stays open.
            EXPECT_EQ(powersInfoWnd.isOpen(true), c.button != 1) << c.note;
        }
    }
}

TEST(PlayerAnswers, AnUnknownTagIsDroppedAndTheNextDialogShows) {
    AnswersRig rig;
    // A notice queued before the answer must survive it.
    rig.player.showDialog("次の知らせ", "", 1, 50, nullptr);
    // A tag outside the table: no window closes, the phase stays 2 and no answer stays pending.
    rig.answer("no_such_tag", 1);
    EXPECT_TRUE(dialogWnd.currentTag.empty());
    EXPECT_TRUE(worldWindowCloseLog.empty());
    EXPECT_EQ(rig.world->ctrl.phase, 2);
    EXPECT_FALSE(dialogWnd.hasPendingAnswer());
    // The queued notice shows as soon as the window acts.
    dialogWnd.act();
    ASSERT_EQ(dialogWnd.queue.size(), 1u);
    EXPECT_EQ(dialogWnd.queue.front().text, "次の知らせ");
}

TEST(PlayerAnswers, ATaggedNoticeThatClosedByItselfCountsAsYes) {
    AnswersRig rig;
    rivalAsksAtFifty(rig);
    // What the dialog window leaves when a tagged one-button notice's time runs out.
    dialogWnd.buttonCount = 1;
    dialogWnd.currentTag = "diplo_friendly_test";
    dialogWnd.answer = 1;
    rig.player.act();
    EXPECT_TRUE(dialogWnd.currentTag.empty());
    // The timeout leaves answer 1, read like a yes: the rival's gift is taken and friendship rises
    // above 50.
    EXPECT_GT(rig.data().getFriendship(rig.power("pa_rival"), rig.power("pa_home")), 50);
}

TEST(PlayerAnswers, TheTurnEndsNoticesAreLeftOutWhenTheGameIsCleared) {
    for (const bool cleared : {false, true}) {
        AnswersRig rig;
        // With gameClear set, the turn still ends but queues no salary notice.
        rig.world->ctrl.gameClear = cleared;
        rig.answer("turnend", 1);
        EXPECT_EQ(rig.notices(),
                  cleared ? std::vector<std::string>{} : std::vector<std::string>{kSalaryNotice})
            << cleared;
    }
}

TEST(PlayerAnswers, TheRefusedOfferNamesThePlayedPerson) {
    for (const int32_t button : {1, 2}) {
        AnswersRig rig;
        // The offer goes to the hero played alone. Button 1 queues nothing; button 2 queues a
        // refusal notice naming the hero.
        rig.playHero();
        rig.answer("employ_hero", button);
        EXPECT_TRUE(dialogWnd.currentTag.empty()) << button;
        if (button == 1) {
            EXPECT_TRUE(rig.notices().empty());
            continue;
        }
        ASSERT_EQ(dialogWnd.queue.size(), 1u);
        const DialogEntry& entry = dialogWnd.queue.front();
        EXPECT_EQ(entry.text, "勇者は仕官を断りました");
        // A one-button, untagged notice shown for 100 frames with sound decide3.
        EXPECT_EQ(entry.frames, 100);
        EXPECT_EQ(entry.sound, "decide3");
        EXPECT_EQ(entry.buttons, 1);
        EXPECT_TRUE(entry.tag.empty());
    }
}

TEST(PlayerAnswers, WarInSinglePersonPlayStampsThePersonAndClosesTheHeroMenu) {
    AnswersRig rig;
    UnitData& hero = rig.playHero();
    rig.world->ctrl.turn = 7;
    heroMenuWnd.opened = true;
    // The war answer prepares one battle, stamps the hero's actionTurn with the current turn, 7,
    // and closes the hero menu without logging any other world window.
    rig.answer("war", 1);
    EXPECT_EQ(rig.world->event.battlePreparations, 1);
    EXPECT_EQ(hero.actionTurn, 7);
    EXPECT_FALSE(heroMenuWnd.isOpen(true));
    EXPECT_TRUE(worldWindowCloseLog.empty()) << "no other window closes";
}

TEST(PlayerAnswers, TheHeroMenuAnswersActOnItsPerson) {
    for (const char* tag : {"roam_hero", "raise_hero"}) {
        AnswersRig rig;
        UnitData& hero = rig.playHero();
        // The hero is made a leader and a castle member, so both answers have a person at a spot
        // to act on.
        hero.isLeader = true;
        rig.data().findSpot("pa_castle")->members.insert(hero.id);
        rig.world->ctrl.turn = 4;
        heroMenuWnd.reset(nullptr, &rig.player);
        heroMenuWnd.setPerson(&hero);
        rig.answer(tag, 1);
        if (std::string(tag) == "roam_hero") {
            // Roaming keeps the hero at the castle, records turn 4 as pa_home's leaveTurn and
            // queues a notice naming the hero.
            EXPECT_EQ(hero.locationSpot, "pa_castle");
            EXPECT_EQ(rig.power("pa_home")->leaveTurn, 4);
            EXPECT_EQ(rig.notices(), std::vector<std::string>{"勇者は放浪しました"});
        } else {
            // A banner prepares one battle and stamps the hero with turn 4.
            EXPECT_EQ(rig.world->event.battlePreparations, 1);
            EXPECT_EQ(hero.actionTurn, 4);
        }
        // The global menu lets go of the hero before the rig deletes the world.
        heroMenuWnd.setPerson(nullptr);
        heroMenuWnd.reset(nullptr, nullptr);
    }
}

TEST(PlayerAnswers, TheDungeonAnswerEntersTheFloorTheWindowNames) {
    for (const int32_t button : {1, 2}) {
        AnswersRig rig;
        // The event is given the game data before it enters a dungeon.
        rig.world->event.gameData = &rig.data();
        rig.playHero();
        dungeonWnd.dungeonTag = "pa_cave";
        dungeonWnd.floorIndex = 3;
        // Button 1 enters floor 3 of pa_cave and builds a map; button 2 leaves an empty tag, floor
        // 0 and no map.
        rig.answer("dungeon", button);
        EXPECT_EQ(rig.world->event.currentDungeonFloor.tag, button == 1 ? "pa_cave" : "") << button;
        EXPECT_EQ(rig.world->event.currentDungeonFloor.floorIndex, button == 1 ? 3 : 0) << button;
        EXPECT_EQ(rig.world->event.dungeonMap != nullptr, button == 1) << button;
    }
}

TEST(PlayerAnswers, OwnProposalsWithAPowerGoneDoNothing) {
    for (const char* tag : {"diplo_friendly", "diplo_league", "diplo_common"}) {
        AnswersRig rig;
        openDiplomacyOnRival(rig);
        // The chosen power id names no power: all three proposals do nothing, log nothing and
        // record no diplomacy turn.
        diploWnd.chosenPower = "pa_fallen";
        rig.answer(tag, 1);
        EXPECT_TRUE(dialogWnd.currentTag.empty()) << tag;
        EXPECT_TRUE(worldWindowCloseLog.empty()) << tag;
        EXPECT_TRUE(rig.power("pa_home")->diplomacyTurns.empty()) << tag;
    }
}

// A battle the player fights on a flat field: its side, troops and breakable objects.
struct RetreatField {
    explicit RetreatField(AnswersRig& rig) : rig(rig) {
        // The player fights for pa_home on this field in game mode 2, with command state 1 as the
        // value the cases compare against.
        rig.player.setSide(rig.power("pa_home"), 0, nullptr);
        rig.player.fieldStage = &field.stage;
        rig.world->event.gameMode = 2;
        rig.world->event.inBattle = true;
        rig.player.commandState = 1;
    }
    // Empties the breakable list, which holds the test's own gate, and releases the player's units
    // before the field goes.
    ~RetreatField() {
        rig.world->event.breakableUnits.clear();
        rig.player.releaseUnits();
    }
    Troop* troop(bool escaping, bool wipedOut) {
        // Each troop holds one player-controlled unit with 100 HP; escaping and wipedOut decide
        // how the retreat answer counts it.
        auto* t = new Troop(nullptr, &rig.player);
        Unit* u = field.addUnit<Unit>(rig.player, 8);
        u->playerControlled = 1;
        u->hp = u->maxHp = 100;
        // In the middle of the field: a unit at its edge would leave it at once.
        u->footX = u->indexX = u->footY = u->indexY = 1000;
        u->escaping = escaping;
        t->addUnit(u);
        t->wipedOut = wipedOut;
        return t;
    }
    AnswersRig& rig;
    battletest::FlatField field{2000, 2000};
};

TEST(PlayerAnswers, ARetreatBreaksTheBreakablesAndTestsTheWholeSideBeforeTheOrders) {
    // Each case gives the player's side, whether pa_home attacks, whether the two other troops are
    // leaving, and the button. It also gives whether the gate breaks, the command state after, and
    // whether the selected troop retreats.
    const struct {
        const char* note;
        int32_t side;
        bool attackerIsPlayers;
        bool othersLeaving; // the troop that is not selected escapes or is wiped out
        int32_t button;
        bool broken;
        int32_t state;
        bool selectedRetreats;
    } cases[] = {
        {"attacking, another troop still fights", 0, true, false, 1, true, 1, true},
        // The selected troop counts as still fighting: the test comes before the orders.
        {"attacking, the others leave already", 0, true, true, 1, true, 1, true},
        {"attacking for a neutral power", 0, false, true, 1, false, 1, true},
        {"defending", 1, true, true, 1, false, 1, true},
        {"refused", 0, true, true, 2, false, 1, false},
    };
    for (const auto& c : cases) {
        AnswersRig rig;
        RetreatField field(rig);
        rig.player.sideIndex = static_cast<uint8_t>(c.side);
        rig.world->event.attackingPower =
            c.attackerIsPlayers ? rig.power("pa_home") : &rig.data().neutralPower;
        // A gate with 50 HP, registered as breakable. In these cases it breaks only when side 0
        // answers yes while pa_home is the attacker, and breaking also empties the list.
        StaticUnit gate;
        gate.hp = 50;
        rig.world->event.addBreakableUnit(&gate);
        // The selected troop fights. With othersLeaving, one other troop escapes and one is wiped
        // out; otherwise both still fight.
        Troop* selected = field.troop(false, false);
        field.troop(c.othersLeaving, false);
        field.troop(false, c.othersLeaving);
        rig.player.selectTroop(selected);
        // The state stays 1 in every case, since the selected troop still counts as fighting when
        // the side is tested.
        rig.answer("retreat_ok", c.button);
        EXPECT_EQ(gate.dead != 0, c.broken) << c.note;
        EXPECT_EQ(rig.world->event.breakableUnits.empty(), c.broken) << c.note;
        EXPECT_EQ(rig.player.commandState, c.state) << c.note;
        EXPECT_EQ(selected->anyMemberEscaping(), c.selectedRetreats) << c.note;
    }
}

TEST(PlayerAnswers, ARetreatOfTheWholeSideSetsTheSideLeaving) {
    AnswersRig rig;
    RetreatField field(rig);
    rig.world->event.attackingPower = rig.power("pa_home");
    // One troop escapes and one is wiped out, and the selected one already escapes. No troop of
    // the side still fights, so the state becomes 4, unlike in the cases above.
    field.troop(true, false);
    field.troop(false, true);
    Troop* selected = field.troop(true, false);
    rig.player.selectTroop(selected);
    rig.answer("retreat_ok", 1);
    EXPECT_EQ(rig.player.commandState, 4);
}

} // namespace
