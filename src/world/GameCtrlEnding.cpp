// The ends of a game: lost, cleared by a script, or won at peace with every text of the ending.
#include "flow/GameManager.h"
#include "engine/base/Globals.h"
#include "engine/base/Utility.h"
#include "engine/ui/MessageSheet.h"
#include "flow/DialogWnd.h"
#include "flow/GameEvent.h"
#include "flow/Player.h"
#include "gamedata/GameData.h"
#include "gamedata/PowerData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "world/GameCtrl.h"
#include "world/GraphSearch.h"
#include "world/Spot.h"

// Returns true while the player is defeated outside spectator mode, and stops the game marked as
// not cleared. Only the call that stops a running game shows the notice, so later calls return
// true silently.
bool GameCtrl::checkGameOver() {
    if (!gameData || gameData->isSpectator() || !gameData->isPlayerDefeated())
        return false;
    const bool running = !stopped;
    stopped = true;
    gameClear = false;
    if (running)
        notify("プレイヤーの担当ユニットが死亡しました\nゲームオーバーです", "gameover", 500, "decide3");
    return true;
}

// True when no active power in the order borders a spot that is ownerless, or held by a power
// whose league with it reads other than INT32_MAX turns left. Missing game data or a game over
// reads as no peace, and an empty order reads as peace.
bool GameCtrl::isPeace() {
    if (!gameData || checkGameOver())
        return false;
    GameData& data = *gameData;
    SpotSet others;
    for (const std::string& id : powerOrder) {
        PowerData* power = data.findPower(id);
        if (!power || !power->active)
            continue;
        for (const SpotData* spot : power->getSpots()) {
            // Mode 1 refills others with the spots this spot first meets through segments that the
            // power does not own; each call clears the set first.
            collectAdjacentSpots(others, spot->getMapObject(), power, 1);
            for (const Spot* next : others) {
                const PowerData* owner = next->record->getPower();
                // An ownerless neighbour is never an ally.
                if (!owner || owner->id.empty())
                    return false;
                if (data.getLeagueTurnsLeft(power, owner) != INT32_MAX)
                    return false;
            }
        }
    }
    return true;
}

// doGameEnding calls this first, and may set gameClear back to false for the endings that are game
// overs.
void GameCtrl::setGameClear() {
    stopped = true;
    gameClear = true;
    if (Player* p = player())
        p->closeWorldWindows();
    if (GameEvent* e = event())
        e->hideSpotMarks();
}

// The capital of the player's power, else the player person's spot; with neither, scrollToSpot
// gets a null target.
void GameCtrl::scrollToEndingSpot() {
    Player* p = player();
    if (!p || !gameData)
        return;
    const Spot* target = nullptr;
    if (gameData->playerPower) {
        target = gameData->playerPower->getCapitalSpot();
    } else if (const SpotData* spot = gameData->playerPerson->getSpot()) {
        target = spot->getMapObject();
    }
    p->scrollToSpot(target);
}

void GameCtrl::celebrate() {
    GameEvent* e = event();
    GameManager* manager = e ? e->manager : nullptr;
    if (!manager)
        return;
    // 40% of the screen height: a height of 600 gives 240.
    const int32_t y = roundToInt(0.4 * screenHeight);
    (new MessageSheet(y, 50, manager, "Congratulation", nullptr, 40))->start();
    manager->music.play("_fanfare.mid", 0, false, kNoneValue, false);
    manager->music.setVolume(-1000, false);
}

void GameCtrl::doGameEnding() {
    if (!gameData)
        return;
    GameData& data = *gameData;
    setGameClear();
    data.restoreHeroPlayer();
    if (data.isSpectator()) {
        notify("大陸の戦乱が終わりました", "gameclear", 500, nullptr);
        return;
    }
    scrollToEndingSpot();

    // Without a power of their own, the player plays a person, and three endings follow, two of
    // them game overs.
    if (!data.playerPower) {
        UnitData& person = *data.playerPerson;
        const std::string name = person.getName();
        // A non-empty locationSpot takes the roaming ending, a game over.
        if (!person.locationSpot.empty()) {
            notify("大陸の戦乱が終わりました", "", 500, nullptr);
            notify(name + "は浪人の身分のまま終わり、\n世に聞こえる事なく歴史の中に姿を消しました",
                   "gameover", 1000, "decide3");
            gameClear = false;
            return;
        }
        const PowerData* lord = person.getPower();
        const std::string lordName = lord ? lord->getName() : std::string();
        // rivals picks the wording of the lord's win: it is true when any active power other than
        // the lord's is still in the order.
        bool rivals = false;
        for (const std::string& id : powerOrder) {
            const PowerData* power = data.findPower(id);
            rivals = rivals || (power && power->active && power != lord);
        }
        notify("主家の" + lordName + (rivals ? "が敵対勢力を全て倒しました" : "が大陸を制覇しました"), "",
               500, nullptr);
        // A person who is neither master nor of rank 2 or above sees the lord win, but their own
        // ending is a game over.
        if (!person.isMaster && person.rank < 2) {
            notify("しかし、" + name + "は\n" + lordName +
                       "の名も無き家臣のまま終り、\n世に聞こえる事なく歴史の中に姿を消しました",
                   "gameover", 1000, "decide3");
            gameClear = false;
            return;
        }
        notify(name + "は" + lordName + "の忠臣として\n大陸の歴史に名を残しました！", "", 500, nullptr);
        celebrate();
        return;
    }

    const PowerData& own = *data.playerPower;
    bool rivals = false;
    for (const std::string& id : powerOrder) {
        const PowerData* power = data.findPower(id);
        rivals = rivals || (power && power->active && !power->playerControlled);
    }
    notify(own.getName() + (rivals ? "は敵対勢力を全て倒しました！" : "は大陸を制覇しました！"), "", 500,
           nullptr);
    if (Player* p = player())
        p->clearSelection();
    dialogWnd.showDialog("", own.getMaster()->getName() + "は大陸の覇者として歴史に名を残しました！！", "", 1,
                         500, nullptr, "");
    celebrate();
}
