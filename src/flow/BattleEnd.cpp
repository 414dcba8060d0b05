// The end of a battle, the fall of a power and the fate of its persons.
#include "flow/GameManager.h"
#include "base/Globals.h"
#include "engine/ui/MessageSheet.h"
#include "flow/DialogWnd.h"
#include "flow/GameEvent.h"
#include "base/HeadlessTrace.h"
#include "flow/Player.h"
#include "gamedata/GameData.h"
#include "gamedata/PowerData.h"
#include "gamedata/SaveFile.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "platform/Files.h"
#include "world/Spot.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// kWorldMap and kHardMode are gameMode values; kBreakOff is a result of endBattle, which then
// returns before anything is paid.
constexpr int32_t kWorldMap = 1;
constexpr int32_t kHardMode = 2;
constexpr int32_t kBreakOff = 3;

// Script arithmetic wraps at 32 bits.
int32_t battleEndWrapAdd(int32_t a, int64_t b) {
    // The sum is taken in unsigned arithmetic so that overflow wraps: b is cut to its low 32 bits
    // first, and INT32_MAX + 1 gives INT32_MIN.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(static_cast<uint64_t>(b)));
}

// trunc(factor × sum + 0.5), held inside int32.
int32_t scaledAmount(double factor, int64_t sum) {
    const double value = std::trunc(factor * static_cast<double>(sum) + 0.5);
    // The negated test also sends NaN to the minimum. Factor 0.5 and sum 7 give trunc(4.0) = 4,
    // and a sum of -5 gives trunc(-2.0) = -2.
    if (!(value > std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (value >= std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

// The bonus sum over one group of four kill counters: general, guard, captain, soldier.
int64_t killBonus(GameData& data, const int32_t* kills) {
    // kills must point at four counters in this order; each bonus is widened to 64 bits before
    // multiplying, so the products cannot overflow int32.
    return int64_t{data.getVariable("bonus_general").value} * kills[0] +
           int64_t{data.getVariable("bonus_guard").value} * kills[1] +
           int64_t{data.getVariable("bonus_cap").value} * kills[2] +
           int64_t{data.getVariable("bonus_sld").value} * kills[3];
}

// The factor of a lost or drawn battle; any other result pays in full.
double resultFactor(GameData& data, int32_t result) {
    // Result 1 is a loss and 2 a draw, as battleEndCaptions reads them; the variables are
    // percentages, so 50 gives 0.5.
    if (result == 1)
        return data.getVariable("bonus_lose").value * 0.01;
    if (result == 2)
        return data.getVariable("bonus_draw").value * 0.01;
    return 1.0;
}

void addToVariable(GameData& data, const char* name, int64_t amount) {
    data.setVariableInt(name, battleEndWrapAdd(data.getVariable(name).value, amount), true);
}

void deletePersonRecord(GameData& data, UnitData& person) {
    // The played person is cleared first so that the game data does not keep pointing at the
    // deleted record.
    if (data.playerPerson == &person)
        data.clearPlayerPerson();
    data.deletePerson(&person);
}

// Steps 3 to 5 of the battle end: battle-only persons, dead members, dead leaders.
void cleanUpBattlePersons(GameData& data) {
    // The walk deletes battle-only persons and collects leaders and the dead; the first pass then
    // cuts dead members from their leaders' troops and deletes them, and the second hands each
    // dead leader's troop to a successor before deleting the leader.
    std::vector<UnitData*> leaders;
    // Keyed by the persons map's own keys, each dropped before its record goes.
    std::unordered_map<std::string_view, GameData::RecordMap<UnitData>::iterator> dead;
    // The loop advances only when it keeps the person; after a deletion it goes on from the
    // iterator deletePerson returns.
    for (auto it = data.persons.begin(); it != data.persons.end();) {
        UnitData& person = *it->second;
        // The played person has its actor flag cleared, and the world's other persons need not
        // have it: only those made during the battle are battle-only.
        const bool actor = person.isActor || person.predatesBattle || &person == data.playerPerson;
        if (!actor) {
            it = data.deletePerson(it);
            continue;
        }
        if (person.isLeader)
            leaders.push_back(&person);
        // The played person is never collected as dead, so this function never deletes it, even
        // when it fell.
        if (person.isDead && &person != data.playerPerson)
            dead.emplace(it->first, it);
        ++it;
    }
    if (dead.empty())
        return;
    // The spots would otherwise keep the ids of records that are gone.
    std::unordered_map<std::string_view, SpotData*> spotOf;
    // Each member id maps to the first spot that lists it; emplace keeps the first on a duplicate.
    for (const auto& [name, spot] : data.spots)
        for (const std::string& id : spot->members)
            spotOf.emplace(id, spot.get());
    // A leader may itself be deleted as another's dead member.
    std::unordered_set<const UnitData*> deleted;
    // Takes the person out of its spot's members and marks it deleted, then deletes the record by
    // the kept iterator when it is among the dead, else through deletePersonRecord.
    const auto remove = [&](UnitData& person) {
        if (const auto found = spotOf.find(person.id); found != spotOf.end()) {
            SpotData* spot = found->second;
            spotOf.erase(found);
            spot->members.erase(person.id);
        }
        deleted.insert(&person);
        // The entry kept from the walk spares a search of the persons map.
        const auto found = dead.find(person.id);
        if (found == dead.end()) {
            deletePersonRecord(data, person);
            return;
        }
        const auto entry = found->second;
        dead.erase(found);
        data.deletePerson(entry);
    };
    // Members are deleted only after erase_if has finished, so the dead map is not changed while
    // the lambda searches it.
    for (UnitData* leader : leaders) {
        if (deleted.count(leader))
            continue;
        std::vector<UnitData*> dying;
        std::erase_if(leader->troopMembers, [&](const std::string& id) {
            const auto found = dead.find(id);
            // A leader listing itself stays in its own list; its fate is decided in the second
            // pass.
            if (found == dead.end() || found->second->second.get() == leader)
                return false;
            dying.push_back(found->second->second.get());
            return true;
        });
        for (UnitData* member : dying)
            if (!deleted.count(member))
                remove(*member);
    }
    // Only dead leaders other than the played person are handled here; living leaders keep their
    // troops.
    for (UnitData* leader : leaders) {
        if (deleted.count(leader) || !leader->isDead || leader == data.playerPerson)
            continue;
        // The first member that still has a record succeeds.
        UnitData* successor = nullptr;
        // The first pass has deleted the dead members, so findPerson skips them, and ids of any
        // other missing records are passed over as well.
        for (const std::string& memberId : leader->troopMembers) {
            UnitData* member = data.findPerson(memberId);
            if (member && member != leader) {
                successor = member;
                break;
            }
        }
        if (successor) {
            successor->isLeader = true;
            // For a dead leader L with the troop [L, A, B], A succeeds: A's own list loses A and
            // gains B.
            std::erase(successor->troopMembers, successor->id);
            for (const std::string& memberId : leader->troopMembers)
                if (memberId != successor->id && memberId != leader->id)
                    successor->troopMembers.push_back(memberId);
        }
        // The leader is deleted whether or not a successor was found.
        remove(*leader);
    }
}

} // namespace

std::vector<std::pair<int32_t, std::string>>
GameEvent::battleEndCaptions(int32_t result, std::string_view powerName, int32_t reward, int32_t cost) {
    std::string line;
    // Result 0 is a win and 1 a loss for the named side, 2 a draw; any other result leaves the
    // line empty.
    if (result == 0)
        line = "（" + std::string(powerName) + "の勝利）";
    else if (result == 1)
        line = "（" + std::string(powerName) + "の敗北）";
    else if (result == 2)
        line = "（引き分け）";
    // Each caption pairs a vertical offset from the screen's middle with its text; the spending
    // line is added only for a positive cost.
    std::vector<std::pair<int32_t, std::string>> captions = {
        {-160, "戦闘終了"},
        {-90, line},
        {0, "報酬金額　　" + std::to_string(reward)},
    };
    if (cost > 0)
        captions.emplace_back(70, "傭兵団への支出　　" + std::to_string(cost));
    return captions;
}

bool GameEvent::mayAutoSave() const {
    SaveHeader header;
    try {
        // The header of the existing auto save tells which game mode wrote it.
        header = readSaveHeaderFromFile(plat::joinPath(scenarioFolderHost, "auto.sav"));
    } catch (const std::exception&) {
        // No file, or a header too short or damaged to read: it is rewritten.
        return true;
    }
    // An auto save written in hard mode is overwritten only from a hard-mode game; one written in
    // any other mode is overwritten from any game.
    return header.gameMode != kHardMode || gameData->gameMode == kHardMode;
}

void GameEvent::endBattle(int32_t result) {
    // The stack is cleared below, so the battle events' modal is ended here, as runBattleEvents
    // ends it when its stack empties.
    endMessage();
    if (manager)
        manager->task.endModal("btlevent");

    inBattle = false;
    siegeFlag = false;
    siegeFlag2 = false;
    battleEventStack.clear();
    // Clearing the fired set lets each battle event fire again in a later battle.
    firedBattleEvents.clear();
    for (Person* commander : std::initializer_list<Person*>{player, enemy1, enemy2})
        if (commander)
            commander->levelUpUnits();
    if (manager)
        manager->task.setFrameRate(25);

    GameData& data = *gameData;
    // Cleaned up before the banner power is founded, so its filter of the person's troop drops the
    // members deleted here.
    cleanUpBattlePersons(data);
    data.eraseVariable("brigade_entry");
    data.eraseVariable("brigade_employ");
    // Read before foundBannerPower may set a new played power.
    const std::string powerName = sideName(data, true);
    if (result == 0)
        foundBannerPower();
    // The person's troop and its banner belong to this battle: a later one, a script's among them,
    // fights with neither.
    personTroopLeader.clear();
    bannerSpot.clear();
    // A broken-off battle changes neither region nor money, shows no captions and makes no auto
    // save.
    if (result == kBreakOff)
        return;

    // region rises by region_tick on a win and falls by it on a loss; a draw leaves it as it is.
    const int32_t tick = data.getVariable("region_tick").value;
    if (result == 0)
        addToVariable(data, "region", tick);
    else if (result == 1)
        addToVariable(data, "region", -int64_t{tick});

    // With brigade_mode 1 the reward is paid in full whatever the result. Otherwise, with
    // bonus_lose 50, a loss with a kill bonus of 301 pays trunc(150.5 + 0.5) = 151.
    const double rewardFactor =
        data.getVariable("brigade_mode").value == 1 ? 1.0 : resultFactor(data, result);
    const int32_t reward = scaledAmount(rewardFactor, killBonus(data, killCounts));
    addToVariable(data, "money", reward);
    // killCounts + 4 is the second group of four counters, priced by the same bonus variables; the
    // cost always takes the result's factor.
    const int32_t cost = scaledAmount(resultFactor(data, result), killBonus(data, killCounts + 4));
    addToVariable(data, "money", -int64_t{cost});

    const auto captions = battleEndCaptions(result, powerName, reward, cost);
    for (const auto& caption : captions)
        traceHeadless("caption", caption.second);
    if (manager) {
        // The sheets are built from the last caption back, each handed the one built before it as
        // next, so next ends as the first caption's sheet; captions always holds at least three
        // entries, so it is set when started.
        const int32_t middle = static_cast<int32_t>(std::lround(screenHeight * 0.5));
        Sheet* next = nullptr;
        for (size_t i = captions.size(); i-- > 0;) {
            const int32_t y = middle + captions[i].first;
            if (i + 1 == captions.size())
                next = new MessageSheet2(20, next, captions[i].second, manager, y);
            else
                next = new MessageSheet(y, 50, manager, captions[i].second, next, 20);
        }
        next->start();
    }

    if (mayAutoSave())
        data.autoSave();
}

namespace {

// A notice of the fall: a dialog on the world map, the notice log elsewhere.
void fallNotice(GameEvent& event, const std::string& text, int32_t dialogFrames, int32_t logFrames) {
    // A dialog is shown only on the world map, through the player when there is one, else through
    // the shared dialog window.
    if (event.gameMode != kWorldMap) {
        event.logNotice(text, logFrames, "decide3", "");
        return;
    }
    if (event.player)
        event.player->showDialog(text, "", 1, dialogFrames, "decide3");
    else
        dialogWnd.showDialog("", text, "", 1, dialogFrames, "decide3", "");
}

// A notice about one person, with the person's face.
void fateNotice(GameEvent& event, const UnitData& person, const std::string& text, int32_t frames,
                const char* dialogSound, const char* logSound) {
    if (event.gameMode != kWorldMap) {
        event.logNotice(text, frames, logSound, person.id);
        return;
    }
    if (event.player)
        event.player->showFaceDialog(text, "", 1, person.id, frames, dialogSound);
    else
        dialogWnd.showDialog("", text, "", 1, frames, dialogSound, person.id);
}

} // namespace

void GameEvent::decideSpotPersonsFates(PowerData* power, SpotData& spot, const UnitData* spared) {
    std::vector<std::string> ids;
    // Unique members are left out; the ids are copied first because the fates below may delete
    // records.
    for (const UnitData* person : spot.getPersonsInOrder())
        if (!person->isUniqueMember)
            ids.push_back(person->id);
    // A person listed twice meets its fate once.
    std::set<std::string> decided;
    for (const std::string& id : ids) {
        UnitData* person = gameData->findPerson(id);
        if (!person || person == spared || !decided.insert(id).second)
            continue;
        // The dead flag is cleared before each fate, so a fallen spot's persons never take the
        // death branch and roll loyalty instead.
        person->isDead = false;
        decidePersonsFate(power, *person, spot.id, false);
    }
}

void GameEvent::removePower(PowerData& power) {
    GameData& data = *gameData;
    const std::string name = power.getName();
    // The neutral power keeps its played status.
    if (data.playerPower == &power && &power != &data.neutralPower) {
        power.playerControlled = false;
        data.playerPower = nullptr;
    }
    power.active = false;
    fallNotice(*this, name + "のマスターが失われた為\n全ての領地は消滅します", 30, 25);

    // A copy: the fates below read the power's spots.
    const std::set<std::string> spotNames = power.spots;
    power.spots.clear();
    for (const std::string& spotName : spotNames) {
        SpotData* spot = data.findSpot(spotName);
        if (!spot)
            continue;
        decideSpotPersonsFates(&power, *spot, nullptr);
        spot->members.clear();
        if (gameMode == kWorldMap) {
            Spot* object = spot->getMapObject();
            // On the world map each shown spot object also gets its fire shown.
            if (object && object->isShown())
                object->fire.show(true);
        }
    }
    data.populateNeutralSpots();
    if (gameMode == kWorldMap && player)
        player->clearSelection();
    fallNotice(*this, name + "が滅亡しました", 50, 50);
}

void GameEvent::decidePersonsFate(PowerData* power, UnitData& person, std::string_view spot,
                                  bool dropMembers) {
    GameData& data = *gameData;
    const bool played = &person == data.playerPerson;
    // Notice frames: 500 for the played person, 25 for persons of the player's power, 10 for all
    // others.
    const int32_t frames = played ? 500 : power && power == data.playerPower ? 25 : 10;
    const char* sound = played ? "decide3" : "decide11";
    // Persons that are neither master nor talent are deleted without a notice.
    if (!person.isMaster && !person.isTalent) {
        deletePersonRecord(data, person);
        return;
    }
    if (person.isMaster) {
        const std::string name = person.getName();
        if (person.isDead) {
            fateNotice(*this, person, name + "が死亡しました", 50, "scream", "scream");
            deletePersonRecord(data, person);
            return;
        }
        // A true roll means the master refuses to roam and dies; otherwise it roams from the spot
        // with an empty troop.
        if (UnitData::rollLoyalty(person)) {
            fateNotice(*this, person, name + "は野に下るのを潔しとせず\n自決しました", 50, "scream",
                       "scream");
            deletePersonRecord(data, person);
            return;
        }
        fateNotice(*this, person, name + "は野に下りました", frames, nullptr, sound);
        person.troopMembers.clear();
        data.addRoamer(person, spot);
        // When the played person roams, the played power is cleared as well.
        if (played)
            data.clearPlayerPower();
        return;
    }
    const std::string name = person.getNameWithClass();
    if (person.isDead) {
        fateNotice(*this, person, name + "が死亡しました", 25, "scream", "scream");
        deletePersonRecord(data, person);
        return;
    }
    if (UnitData::rollLoyalty(person)) {
        fateNotice(*this, person, name + "は殉死しました", 25, "scream", "scream");
        deletePersonRecord(data, person);
        return;
    }
    fateNotice(*this, person, name + "は放浪しました", frames, nullptr, sound);
    // A roaming leader without dropMembers keeps only unique members that still have records; with
    // dropMembers, or for a non-leader, the list is emptied.
    if (!dropMembers && person.isLeader) {
        std::erase_if(person.troopMembers, [&](const std::string& id) {
            const UnitData* member = data.findPerson(id);
            return !member || !member->isUniqueMember;
        });
    } else {
        person.troopMembers.clear();
    }
    data.addRoamer(person, spot);
}
