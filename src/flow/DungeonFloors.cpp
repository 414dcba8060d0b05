// Dungeon floors: entering a floor, its end checks every frame and the way on to the next floor
// or back to the world map.
#include "battle/DungeonFloor.h"
#include "battle/Enemy.h"
#include "battle/NewGameStage.h"
#include "battle/TimeWnd.h"
#include "battle/Unit.h"
#include "flow/GameManager.h"
#include "base/Globals.h"
#include "engine/ui/FadeSheet.h"
#include "flow/DialogWnd.h"
#include "flow/GameEvent.h"
#include "base/HeadlessTrace.h"
#include "flow/Player.h"
#include "gamedata/GameData.h"
#include "gamedata/PowerData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "worldui/DungeonWnd.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int32_t kDungeonFloorsNoticeFrames = 100;
constexpr int32_t kFloorEndFrames = 500;

// Kept for the run: every floor is fought over this spot of no world.
SpotData& blankDungeonSpot() {
    static SpotData spot;
    return spot;
}

std::string dungeonName(GameData& data, std::string_view tag) {
    return data.getStructValue("dungeon", tag, "name").text;
}

std::string clearedVariable(std::string_view tag) {
    return "@dun_" + std::string(tag);
}

// A one-button notice, with the person's face when one is named; through the player, which
// cancels its pointer interaction first.
void notice(GameEvent& event, const std::string& text, int32_t frames, const char* sound,
            const std::string& face = std::string()) {
    if (event.player)
        event.player->showFaceDialog(text, "", 1, face, frames, sound);
    else
        dialogWnd.showDialog("", text, "", 1, frames, sound, face);
}

} // namespace

namespace {

// The floor read and its map made aside, so that a floor that cannot be made leaves everything
// as it was.
bool makeDungeonFloor(GameEvent& event, std::string_view tag, int32_t floorIndex, DungeonFloor& floor,
                      DungeonFloorMap& bytes) {
    GameData& data = *event.gameData;
    floor.read(data, tag, floorIndex);
    if (floor.generateMap(data, bytes))
        return true;
    const std::string text = dungeonName(data, tag) + "のフロアを生成できません";
    if (event.player)
        event.player->showError(text);
    else
        traceHeadless("error", text);
    return false;
}

void enterDungeonFloor(GameEvent& event, DungeonFloor&& floor, DungeonFloorMap&& bytes) {
    GameData& data = *event.gameData;
    UnitData* played = data.playerPerson;
    if (!debugMode && played)
        played->markTroopActed();
    if (event.manager)
        event.manager->playSound("army", nullptr);
    event.battleMapName.clear();
    event.battleBackground.clear();
    event.battleBackgroundEvent.clear();
    event.battleEventList.clear();

    SpotData& blank = blankDungeonSpot();
    blank.gameData = event.gameData;
    event.battleSpot = &blank;
    event.attackingPower = event.defendingPower = &data.neutralPower;
    event.playerAttacks = false;
    event.playerDefends = true;
    event.personTroopLeader.clear();
    event.bannerSpot.clear();
    event.battleParties.clear();
    event.battleParties.emplace(blank.id, 0);
    // The played person heads the party with its members, whether or not it carries the leader
    // flag: a roamer alone is a troop of one, not an empty floor.
    event.dungeonParty.clear();
    if (played)
        event.dungeonParty.push_back(played->id);

    event.floorCleared = false;
    event.currentDungeonFloor = std::move(floor);
    event.dungeonFloorMap = std::move(bytes);
    event.dungeonMap = &event.dungeonFloorMap;
    event.attackerCommander = event.enemy1;
    event.defenderCommander = event.player;
    traceHeadless("dungeon", event.currentDungeonFloor.tag + " floor " +
                                 std::to_string(int64_t{event.currentDungeonFloor.floorIndex} + 1));
    // The floor starts without a caption.
    if (event.manager)
        (new FadeOutSheet(event.manager, 2))->start();
}

} // namespace

bool GameEvent::setupDungeonFloor(std::string_view tag, int32_t floorIndex) {
    if (!gameData)
        return false;
    // Nobody to explore with: a floor without a party would only fail.
    if (!gameData->playerPerson) {
        notice(*this, std::string(DungeonWnd::kNoExplorerText), kDungeonFloorsNoticeFrames, nullptr);
        return false;
    }
    DungeonFloor floor;
    DungeonFloorMap bytes;
    if (!makeDungeonFloor(*this, tag, floorIndex, floor, bytes))
        return false;
    enterDungeonFloor(*this, std::move(floor), std::move(bytes));
    return true;
}

void GameEvent::checkDungeonEnd() {
    if (messageWait || isDialogBusy())
        return;
    runClockStep();
    if (!battleEventStack.empty())
        return;
    // Withdrawal waits for the last falling body, and goes before the clock.
    if (Person::allUnitsDead(player) && corpseCount <= 0) {
        notice(*this, "全ユニットが撤収しました", kDungeonFloorsNoticeFrames, nullptr);
        changeDungeonFloor(false);
    } else if (timeWnd.timeLeft() <= 0) {
        notice(*this, "時間切れです", kDungeonFloorsNoticeFrames, nullptr);
        changeDungeonFloor(false);
    } else if (floorCleared) {
        notice(*this, std::to_string(int64_t{currentDungeonFloor.floorIndex} + 1) + "階をクリアしました",
               kDungeonFloorsNoticeFrames, nullptr);
        changeDungeonFloor(true);
    }
}

void GameEvent::changeDungeonFloor(bool cleared) {
    GameData& data = *gameData;
    gameMode = 2;
    inBattle = false;
    siegeFlag = siegeFlag2 = false;
    battleEventStack.clear();
    firedBattleEvents.clear();
    for (Person* commander : std::initializer_list<Person*>{player, enemy1, enemy2})
        if (commander)
            commander->levelUpUnits();
    if (manager) {
        manager->task.setFrameRate(25);
        manager->stage.removeDungeonObjects();
    }

    // Dead members leave their leaders; a talent's death goes to the notice log.
    for (const std::string& leaderId : dungeonParty) {
        UnitData* leader = data.findPerson(leaderId);
        if (!leader)
            continue;
        SpotData* spot = leader->getSpot();
        const std::vector<std::string> members = leader->troopMembers;
        for (const std::string& memberId : members) {
            UnitData* member = data.findPerson(memberId);
            if (!member || !member->isDead)
                continue;
            if (spot)
                spot->members.erase(memberId);
            auto& list = leader->troopMembers;
            list.erase(std::remove(list.begin(), list.end(), memberId), list.end());
            decidePersonsFate(&data.neutralPower, *member, spot ? std::string_view(spot->id) : std::string_view(),
                              true);
        }
    }

    const std::string tag = currentDungeonFloor.tag;
    const int32_t floorIndex = currentDungeonFloor.floorIndex;
    const std::string name = dungeonName(data, tag);
    const std::string face = data.playerPerson ? data.playerPerson->id : std::string();
    if (cleared) {
        ScriptVar& progress = data.getVariable(clearedVariable(tag));
        const int64_t reached = int64_t{floorIndex} + 1;
        if (progress.value < reached)
            data.setVariableInt(clearedVariable(tag), static_cast<int32_t>(reached), true);
        const int32_t floors = data.getStructValue("dungeon", tag, "max").number;
        if (reached >= floors) {
            notice(*this, name + "の全フロアを踏破しました$帰還します", kFloorEndFrames, "army", face);
            return;
        }
        // A next floor that cannot be made ends the visit as a failed one.
        DungeonFloor next;
        DungeonFloorMap bytes;
        if (makeDungeonFloor(*this, tag, static_cast<int32_t>(reached), next, bytes)) {
            notice(*this, "次のフロアへ進みます", kFloorEndFrames, "army", face);
            enterDungeonFloor(*this, std::move(next), std::move(bytes));
            return;
        }
    }
    notice(*this, "探索に失敗しました$" + name + "から脱出します", kFloorEndFrames, "army");
}

bool GameEvent::enemyHasActiveUnit() const {
    if (!attackerCommander)
        return false;
    return std::any_of(attackerCommander->units.begin(), attackerCommander->units.end(),
                       [](const Unit* unit) { return unit && !unit->dead; });
}
