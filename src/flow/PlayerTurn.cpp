// The player's world turn: its start in power play and in single-person play, its end with the
// notices of what the phase end settled, and the played person's music.
#include "flow/GameManager.h"
#include "base/Globals.h"
#include "flow/DialogWnd.h"
#include "flow/GameEvent.h"
#include "flow/GlobalWindows.h"
#include "flow/MenuWnd.h"
#include "flow/PictureWnd.h"
#include "flow/Player.h"
#include "gamedata/GameData.h"
#include "gamedata/PowerData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "world/GameCtrl.h"
#include "world/Spot.h"
#include "worldui/HeroMenuWnd.h"
#include "worldui/PoliticsWnd.h"
#include "worldui/TurnWnd.h"

#include <string>
#include <vector>

namespace {

// The picture beside a menu, its bottom corner at the menu's bottom corner on the screen's side.
void showTurnPicture(const std::string& picture, const Rect& menu) {
    // An empty picture value shows nothing, so a power or person without a "picture" key adds no
    // window.
    if (picture.empty())
        return;
    // The menu's horizontal centre is computed in 64 bits so the sum of two int32 edges cannot
    // overflow. For example, left 100 and right 300 give 200, which is in the left half of an
    // 800-wide screen. The picture is then anchored at the menu's left-bottom corner with 1;
    // otherwise it is anchored at the right-bottom corner with 3.
    const int64_t centre = (int64_t(menu.left) + menu.right) / 2;
    PictureWnd* window = centre < screenWidth / 2 ? showPicture(1, picture, menu.left, menu.bottom)
                                                  : showPicture(3, picture, menu.right, menu.bottom);
    // showPicture may return null. A window that does come back closes once the pointer hovers it.
    if (window)
        window->closeOnHover = true;
}

// Only ranks 1 to 3 have a notice. Any other rank gets null and no dialog, and so does a master,
// whom showStateNotice passes as 4.
const char* rankNotice(int32_t rank) {
    switch (rank) {
    case 1:
        return "「上士」身分ですので\n領内の移動と陪臣の雇用が可能です。";
    case 2:
        return "「重臣」身分ですので\n領内の移動と陪臣の雇用が可能です。\n所属勢力の部隊移動が可能です。";
    case 3:
        return "「宿将」身分ですので\n領内の移動と陪臣の雇用が可能です。\n所属勢力の部隊移動が可能です。";
    default:
        return nullptr;
    }
}

// A list counts as shown when it has elements and its hide variable is 0. Any nonzero value hides
// even a full list.
bool listShown(GameData& data, std::string_view list, std::string_view hideVariable) {
    return !data.getContextList(list).elements.empty() && data.getVariable(hideVariable).value == 0;
}

} // namespace

// Null when no game data is attached, so every caller checks the controller before using it.
GameCtrl* Player::turnCtrl() const {
    return gameData ? gameData->gameCtrl : nullptr;
}

// Plays through the owning manager when there is one, otherwise through the global gameManager.
void Player::playTurnSound(std::string_view sound) {
    (owner ? *owner : gameManager).playSound(sound, nullptr);
}

// Saves at most once per turn, because stageMarker keeps the last turn saved: after a save in turn
// 5, a second call in turn 5 returns false. A save also clears spotMusic, so playSpotMusic starts
// the person's music again in the new turn.
bool Player::autoSaveOncePerTurn() {
    const int32_t turn = gameData->currentTurn();
    if (stageMarker != kNoneValue && stageMarker >= turn)
        return false;
    gameData->autoSave();
    spotMusic = false;
    stageMarker = turn;
    return true;
}

// True only in game mode 1 with a running controller whose current power is the player's own,
// active, and a player power. Any missing piece gives false.
bool Player::isPowerTurnRunning() const {
    const GameCtrl* ctrl = turnCtrl();
    if (!ctrl || ctrl->stopped || !gameData->playerPower || !gameEvent || gameEvent->gameMode != 1)
        return false;
    const PowerData* power = ctrl->currentPower();
    return power && power->active && power == gameData->playerPower && power->isPlayerPower();
}

// Power play and single-person play split here. With no player power, a player person gets the
// state notices and nothing else.
void Player::beginTurn() {
    if (!gameData)
        return;
    PowerData* power = gameData->playerPower;
    if (!power) {
        if (gameData->playerPerson)
            showStateNotice();
        return;
    }
    // The save comes before the once-per-phase guard; its own turn check keeps a repeated call
    // from saving twice.
    autoSaveOncePerTurn();
    // Once per entry into the phase and per world map: repeated every frame they would reopen the
    // windows the player closed and cancel every click. The main menu standing open says nothing:
    // the world map's start opens it before the phase comes back to the player.
    GameCtrl* ctrl = turnCtrl();
    if (ctrl) {
        if (ctrl->playerTurnBegun)
            return;
        ctrl->playerTurnBegun = true;
    }
    playTurnSound("decide12");
    if (gameEvent)
        gameEvent->hideSpotMarks();
    menuWnd2.close(true);
    turnWnd.refresh();
    if (gameEvent)
        gameEvent->heroFlag.setPerson(gameData->playerPerson, nullptr);
    // Only sets a scroll target at the capital. A capital that is null or off the map leaves the
    // view where it is.
    scrollToSpot(power->getCapitalSpot());
    if (listShown(*gameData, "politics", "@politics_hide"))
        politicsWnd.open();
    // Each owned spot whose map object is on the map gets mark 3.
    for (SpotData* spot : power->getSpots())
        if (Spot* object = spot->getMapObject(); object->isOnMap())
            object->showMark(3);
    // The last turn's end closed the main menu, and with it the way to end this turn.
    menuWnd.open();
    showTurnPicture(power->getMaster()->getValue("picture").text, menuWnd.restingRect());
    playSpotMusic();
}

// The governor flag is cleared first and set again only when this person ranks highest at their
// spot, so a governorship lost since the last turn does not linger.
void Player::showStateNotice() {
    UnitData* person = gameData ? gameData->playerPerson : nullptr;
    // Open counts from the first frame of the panel's fade: the notices come once per turn start.
    if (!person || heroMenuWnd.isOpen(true))
        return;
    person->isGovernor = false;
    playTurnSound("decide12");
    if (gameEvent)
        gameEvent->hideSpotMarks();
    menuWnd.close(true);
    menuWnd2.close(true);
    turnWnd.refresh();
    // firstCall is true only once per turn. The first notice of the location-spot branch therefore
    // appears once, while the employment outlook shows on every call.
    const bool firstCall = autoSaveOncePerTurn();
    SpotData* spot = person->getSpot();
    if (!person->locationSpot.empty()) {
        if (firstCall)
            showDialog("現在放浪中です。\n領地を右クリックするとそこに移動します。", "", 1, 100, nullptr);
        if (const std::string* outlook = person->getEmploymentOutlook())
            showDialog(*outlook, "", 1, 50, nullptr);
    } else {
        if (spot && SpotData::isHighestRanked(*spot, *person)) {
            person->isGovernor = true;
            // A master, or a person of rank 2 or more, gets the longer of the two governor
            // notices.
            showDialog(person->isMaster || person->rank >= 2
                           ? "この領地の太守に任じられました\n独自の出陣と部隊移動が可能です"
                           : "この領地の太守に任じられました\n独自の出陣が可能です",
                       "", 1, 100, nullptr);
        }
        // A master is passed as 4 so that rankNotice returns null and no rank notice is shown,
        // whatever the master's rank.
        if (const char* notice = rankNotice(person->isMaster ? 4 : person->rank))
            showDialog(notice, "", 1, 100, nullptr);
    }
    heroMenuWnd.setPerson(person);
    heroMenuWnd.refresh();
    if (gameEvent) {
        gameEvent->heroFlag.setPerson(person, nullptr);
        gameEvent->heroFlag.markPersonSpot();
    }
    if (spot) {
        const Spot* object = spot->getMapObject();
        // The point is computed in 64 bits before narrowing. scrollTo then only sets the target,
        // which stepScroll reaches over later frames.
        scrollTo(static_cast<int32_t>(int64_t(object->centreX()) - screenWidth / 2),
                 static_cast<int32_t>(int64_t(object->centreY()) - screenHeight / 2));
        heroMenuWnd.moveAwayFromSpot(object);
    }
    // Single-person play checks the camp list under its own hide variable, but opens the same
    // politics window.
    if (listShown(*gameData, "camp", "@camp_hide"))
        politicsWnd.open();
    showTurnPicture(person->getValue("picture").text, heroMenuWnd.restingRect());
    playSpotMusic();
}

// Clears single-person governorship, the selection, the windows and the marks, then has the
// controller finish the phase. Without a controller the counts are value-initialised.
GameCtrl::TurnEndCounts Player::endTurn() {
    if (gameData && gameData->playerPerson && !gameData->playerPower)
        gameData->playerPerson->isGovernor = false;
    clearSelection();
    closeWorldWindows();
    if (gameEvent) {
        gameEvent->hideSpotMarks();
        gameEvent->hideExtraFlags();
    }
    GameCtrl* ctrl = turnCtrl();
    return ctrl ? ctrl->finishPhase() : GameCtrl::TurnEndCounts{};
}

void Player::answerTurnEnd() {
    // The power is taken first: the phase end may take it from the player.
    const PowerData* power = gameData ? gameData->playerPower : nullptr;
    // With no power the level is 0.
    const int32_t level = power ? power->getTrainingLevel() : 0;
    const GameCtrl::TurnEndCounts counts = endTurn();
    const GameCtrl* ctrl = turnCtrl();
    // After a game clear, no turn-end notices are shown.
    if (ctrl && ctrl->gameClear)
        return;
    // Each notice opens its own dialog, in the order training, salaries, earnings.
    for (const std::string& notice : turnEndNotices(level, counts))
        showDialog(notice, "", 1, 250, nullptr);
}

std::vector<std::string> Player::turnEndNotices(int32_t trainingLevel,
                                                const GameCtrl::TurnEndCounts& counts) {
    std::vector<std::string> notices;
    // Each count adds a notice only when it is at least 1. For example, trained 3, salaries 0 and
    // earned 120 give two notices: the training one with the level and 3, and the earnings one
    // with 120.
    if (counts.trained >= 1)
        notices.push_back("レベル" + std::to_string(trainingLevel) +
                          "未満の未行動の兵士たちが訓練され\nレベルアップします（対象：" +
                          std::to_string(counts.trained) + "ユニット）");
    if (counts.salaries >= 1)
        notices.push_back("各人材に合計" + std::to_string(counts.salaries) + "の維持費を支払いました");
    if (counts.earned >= 1)
        notices.push_back("財テク人材が合計" + std::to_string(counts.earned) + "を国庫に納めました");
    return notices;
}

// The music follows the player person. When there is neither a person nor a power, it follows the
// hero person. spotMusic stops the track restarting on every call. A person with no bgm clears the
// flag, so the next person who has one starts their music.
void Player::playSpotMusic() {
    if (!gameData)
        return;
    const UnitData* person = gameData->playerPerson;
    if (!person && !gameData->playerPower)
        person = gameData->getHeroPerson();
    if (!person)
        return;
    const std::string name = person->getUnitValue("bgm").text;
    if (name.empty()) {
        spotMusic = false;
        return;
    }
    if (spotMusic)
        return;
    // The bgm name gets ".mid" appended, and a volume of 0 is passed as kNoneValue instead of 0.
    const int32_t volume = person->getUnitValue("volume").number;
    (owner ? *owner : gameManager)
        .music.play(name + ".mid", 0, true, volume == 0 ? kNoneValue : volume, true);
    spotMusic = true;
}
