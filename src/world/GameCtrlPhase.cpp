// The end of a phase and of a turn, and the start of the next phase.
#include "gamedata/GameData.h"
#include "gamedata/IntMath.h"
#include "gamedata/PowerData.h"
#include "gamedata/SkillData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "world/GameCtrl.h"
#include "world/PowerStanding.h"
#include "world/WorldHost.h"

#include <algorithm>
#include <map>
#include <unordered_map>

namespace {

constexpr int32_t kWorldMode = 1;
// endTurn caps a power's money after income here: 998,000 plus 5,000 of income gives 1,000,000.
constexpr int32_t kMoneyCap = 1000000;

// The time of the first training skill the leader knows; 0 without one, never below 0.
int64_t leaderTrainingBonus(GameData& data, const UnitData& leader) {
    for (const std::string& name : leader.skills) {
        const SkillData* skill = data.getSkill(name);
        // Only a status skill with the training attribute counts, and the first in the leader's
        // skill order wins.
        if (skill && skill->func == SkillData::kStatus && skill->attr == "training")
            return std::max(skill->time, 0);
    }
    return 0;
}

} // namespace

// With a player the text shows at once; otherwise it is queued with the same tag, frames and
// sound.
void GameCtrl::notify(std::string_view text, std::string_view tag, int32_t frames, const char* sound) {
    if (Player* p = player()) {
        worldHost().showDialog(*p, text, tag, 1, "", frames, sound);
        return;
    }
    worldHost().queueDialog(text, tag, 1, frames, sound, "");
}

void GameCtrl::notifyWithFace(std::string_view text, std::string_view face, int32_t frames) {
    if (Player* p = player()) {
        worldHost().showDialog(*p, text, "", 1, face, frames, "decide3");
        return;
    }
    worldHost().queueDialog(text, "", 1, frames, "decide3", face);
}

void GameCtrl::startWorldEvent() {
    if (GameEvent* e = event())
        worldHost().startEvent(*e, "world", kWorldMode, true, kWorldMode);
}

// Advances the phase: 0 goes to 1 with the persons list reset, 1 goes to 2, and a power phase ends
// that power's work and moves on. Past the last power it returns at once; the next act sees the
// phase out of range and calls this again, and that branch ends the turn. With 3 powers the phases
// run 0 to 4, and 5 ends the turn.
GameCtrl::TurnEndCounts GameCtrl::finishPhase() {
    // All turn flags are cleared on each call, so none carries into the next phase.
    delegated = playerTurnBegun = false;
    newTurn = playerTurn = playerEnd = computerTurn = false;
    TurnEndCounts counts;
    if (!gameData)
        return counts;
    const int64_t n = static_cast<int64_t>(powerOrder.size());
    const int64_t index = phase;
    if (index == 0) {
        phase = 1;
        personsList.clear();
        personsCursor = 0;
    } else if (index == 1) {
        phase = 2;
    } else if (index >= 2 && index < n + 2) {
        // A power gone from the data, or inactive, does no end-of-phase work, but its phase still
        // passes.
        if (PowerData* power = gameData->findPower(powerOrder[static_cast<size_t>(index - 2)]))
            if (power->active)
                endPowerPhase(*power, counts);
        // The order may have shrunk inside the phase's notices; the count is taken again.
        phase = static_cast<int32_t>(std::min<int64_t>(index + 1, INT32_MAX));
        // startNextPhase is left to the call that ends the turn.
        if (phase >= static_cast<int64_t>(powerOrder.size()) + 2)
            return counts;
    } else {
        endTurn();
    }
    startNextPhase();
    return counts;
}

// Each non-master person gets the merits bonus (unless it is the player's person) and pays its
// cost, and may be trained unless it is a talent. Talents who qualify are listed and desert after
// the walk. Sums are kept in 64 bits and saturated to int32 at the end.
void GameCtrl::endPowerPhase(PowerData& power, TurnEndCounts& counts) {
    GameData& data = *gameData;
    const std::vector<UnitData*> persons = power.getPersons();
    const int64_t trainingLevel = power.getTrainingLevel(persons);
    const int64_t meritsBonus = data.contextInt("merits_bonus");
    // A training_up of 0 reads as 1 and a negative one as 0, so -2 leaves only the leader's bonus.
    int64_t steps = data.getStructValue("scenario", data.scenarioName, "training_up").number;
    if (steps == 0)
        steps = 1;
    steps = std::max<int64_t>(steps, 0);
    // The player flag, so that desertion goes on under commission too.
    const bool playersPower = power.playerControlled;
    // Desertion needs the player's power and the @mode_escape variable set to exactly 1.
    const bool desertion =
        playersPower && data.variableExists("@mode_escape") && data.getVariable("@mode_escape").value == 1;
    const int32_t desertionBar = data.contextInt("loyal_escape_bdr");

    int64_t trained = 0, salaries = 0, earned = 0;
    std::vector<std::string> deserters;
    std::map<std::string, int64_t> bonuses;
    // UnitData::getLeader, the troops read once: the first leader in the map's order holding the
    // member. No troop changes in the loop.
    std::unordered_map<std::string_view, UnitData*> leaderOfMember;
    bool troopsRead = false;
    const auto leaderOf = [&](UnitData& person) -> UnitData* {
        if (person.isLeader)
            return &person;
        if (!troopsRead) {
            troopsRead = true;
            // The map is filled on the first non-leader that trains. Its keys view the leaders'
            // member strings, which stay in place since no troop changes here.
            for (const auto& [key, leader] : data.getLeaders())
                for (const std::string& member : leader->troopMembers)
                    leaderOfMember.try_emplace(member, leader);
        }
        const auto found = leaderOfMember.find(person.id);
        return found == leaderOfMember.end() ? nullptr : found->second;
    };
    for (UnitData* p : persons) {
        if (p->isMaster)
            continue;
        if (!p->isPlayerPerson)
            p->merits = saturateInt32(int64_t{p->merits} + meritsBonus);
        const int64_t cost = p->getCost();
        // A cost of 30 takes 30 from money and adds to salaries; a cost of -10 adds 10 to money
        // and counts as 10 earned.
        power.money = saturateInt32(int64_t{power.money} - cost);
        if (cost >= 0)
            salaries += cost;
        else
            earned -= cost;
        // Talents never train; a talent leader with loyalty at or below the bar and rank under 3
        // is listed to desert.
        if (p->isTalent) {
            if (desertion && p->isLeader && p->loyal <= desertionBar && p->rank < 3)
                deserters.push_back(p->id);
            continue;
        }
        if (p->level >= trainingLevel || p->actionTurn >= turn || p->isNoTraining())
            continue;
        ++trained;
        int64_t bonus = 0;
        if (const UnitData* leader = leaderOf(*p)) {
            auto found = bonuses.find(leader->id);
            if (found == bonuses.end())
                found = bonuses.emplace(leader->id, leaderTrainingBonus(data, *leader)).first;
            bonus = found->second;
        }
        // A huge step count ends at the first step that raises no level.
        for (int64_t k = 0; k < steps + bonus; ++k) {
            // Each step sets exp to nextExp and calls levelUp: 1 step with a leader bonus of 2
            // raises at most 3 levels.
            const int32_t before = p->level;
            p->exp = p->nextExp;
            p->levelUp();
            if (p->level == before)
                break;
        }
    }
    counts.trained = saturateInt32(trained);
    counts.salaries = saturateInt32(salaries);
    counts.earned = saturateInt32(earned);

    // Deserters leave after the walk, so the persons and troops it reads stay unchanged; each is
    // looked up again, and one without a spot stays.
    for (const std::string& id : deserters) {
        UnitData* p = data.findPerson(id);
        if (!p)
            continue;
        SpotData* spot = p->getSpot();
        if (!spot)
            continue;
        spot->removeTroop(*p, false);
        p->desertionTurn = turn;
        data.addRoamer(*p, spot->id);
        notifyWithFace(p->getName() + "が出奔しました", p->id, 40);
    }

    // When this was the last power phase, the player's power starts the world event here.
    if (playersPower) {
        playerEnd = true;
        if (static_cast<int64_t>(phase) + 1 >= static_cast<int64_t>(powerOrder.size()) + 2)
            startWorldEvent();
    }
}

// Clears the computer's plans and resets raidValue to 100. A power phase then assigns ranks, draws
// the raid value and sets the player or computer turn flag; in person mode, phase 0 assigns the
// ranks of the person's named power.
void GameCtrl::startNextPhase() {
    targetList.clear();
    moveList.clear();
    aiStage = kNoneValue;
    replan = false;
    raidValue = 100;
    GameData& data = *gameData;
    if (phase >= 2 && static_cast<int64_t>(phase) < static_cast<int64_t>(powerOrder.size()) + 2) {
        PowerData* power = data.findPower(powerOrder[static_cast<size_t>(phase - 2)]);
        if (!power)
            return;
        power->assignRanks();
        raidValue = drawRaidValue(data, *power);
        if (power->playerControlled)
            playerTurn = true;
        else
            computerTurn = true;
        startWorldEvent();
        return;
    }
    if (phase == 0 && data.isPersonMode()) {
        PowerData* own = data.playerPerson->getPower();
        if (own && !own->id.empty())
            own->assignRanks();
    }
}

// Warns of each alliance of this power that ends this turn. testedPairs is shared over one
// endTurn, so a pair key already tested is not tested or announced again.
void GameCtrl::expireAlliances(PowerData& power, std::vector<std::string>& testedPairs) {
    GameData& data = *gameData;
    // A copy: a notice must not change the map under the walk.
    std::vector<std::string> others;
    for (const auto& [name, lastTurn] : power.diplomacyTurns)
        others.push_back(name);
    for (const std::string& name : others) {
        PowerData* other = data.findPower(name);
        if (!other || !other->active || other == &power)
            continue;
        const std::string key = GameData::pairName("@leg_", power.id, other->id);
        if (std::find(testedPairs.begin(), testedPairs.end(), key) != testedPairs.end())
            continue;
        testedPairs.push_back(key);
        // Only a pair whose variable holds exactly the current turn expires now.
        if (data.getVariable(key).value != turn)
            continue;
        const PowerData* partner = nullptr;
        if (power.playerControlled)
            partner = other;
        else if (other->playerControlled)
            partner = &power;
        if (partner) {
            notifyWithFace(partner->getName() + "との同盟期限が切れました", partner->getMaster()->id, 500);
            continue;
        }
        notify(power.getName() + "と" + other->getName() + "の同盟期限が切れました", "", 50, "decide3");
    }
}

// Each pair of active powers is walked once, in order. Common-front partners lose commonDown;
// adjacent pairs with no league turns left and no peace lasting to this turn lose plainDown, and a
// pair can lose both. Values of 0 or below and kNoneValue stay, and others never fall below 1: 5
// with a down of 3 gives 2, and 2 gives 1.
void GameCtrl::decayFriendships() {
    GameData& data = *gameData;
    std::vector<PowerData*> living;
    for (const std::string& id : powerOrder) {
        PowerData* power = data.findPower(id);
        if (power && power->active)
            living.push_back(power);
    }
    const int32_t commonDown = data.contextInt("diplo_com_turndown");
    const int32_t plainDown = data.contextInt("diplo_frd_turndown");
    auto lowered = [](int32_t value, int32_t down) { return std::max<int64_t>(1, int64_t{value} - down); };
    for (size_t i = 0; i < living.size(); ++i) {
        PowerData& p = *living[i];
        for (size_t j = i + 1; j < living.size(); ++j) {
            PowerData& q = *living[j];
            const bool partner = data.getCommonFrontPartners(&p).count(&q) != 0;
            int32_t friendship = data.getFriendship(&p, &q);
            if (partner && friendship > 0 && friendship != kNoneValue)
                data.setFriendship(p, q, static_cast<int32_t>(lowered(friendship, commonDown)));
            if (data.getLeagueTurnsLeft(&p, &q) > 0)
                continue;
            const auto peace = p.peaceUntil.find(q.id);
            if (peace != p.peaceUntil.end() && peace->second >= turn)
                continue;
            if (!arePowersAdjacent(p, q))
                continue;
            // Read again, since the first decrease may have changed it.
            friendship = data.getFriendship(&p, &q);
            if (friendship > 0 && friendship != kNoneValue)
                data.setFriendship(p, q, static_cast<int32_t>(lowered(friendship, plainDown)));
        }
    }
}

// Counts the turn, drops inactive powers while adding income and announcing expiring alliances,
// then decays friendships, moves roamers, starts the world event, tests for an ending, and
// autosaves a running spectator game.
void GameCtrl::endTurn() {
    GameData& data = *gameData;
    // The counter stops at the largest turn rather than wrapping into the past.
    if (turn < INT32_MAX)
        ++turn;
    phase = 0;
    std::vector<std::string> testedPairs;
    for (size_t i = 0; i < powerOrder.size();) {
        PowerData* power = data.findPower(powerOrder[i]);
        // The index stays put after an erase, so the next id is not skipped.
        if (!power || !power->active) {
            powerOrder.erase(powerOrder.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        const int64_t money = int64_t{power->money} + power->getIncome();
        power->money = saturateInt32(std::min<int64_t>(money, kMoneyCap));
        expireAlliances(*power, testedPairs);
        ++i;
    }
    decayFriendships();
    if (GameEvent* e = event())
        worldHost().hideSpotMarks(*e);
    data.moveRoamers();
    newTurn = true;
    startWorldEvent();
    // With default_ending on, peace ends the game, and isPeace tests for a game over first.
    if (data.contextText("default_ending") == "on") {
        if (isPeace())
            doGameEnding();
    } else {
        checkGameOver();
    }
    if (Player* p = player())
        worldHost().closeWorldWindows(*p);
    if (data.isSpectator() && !stopped)
        data.autoSave();
}
