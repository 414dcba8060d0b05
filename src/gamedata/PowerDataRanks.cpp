// Ranks of the persons of a power and the tags it may hire as mercenaries.
#include "gamedata/GameData.h"
#include "gamedata/PowerData.h"
#include "gamedata/ScriptValue.h"
#include "gamedata/UnitData.h"

#include <algorithm>
#include <cmath>

namespace {

// floor(percent x 0.01 x n), kept in range for any setting.
double quota(int32_t percent, size_t n) {
    // The product is a double, so a percent near the int32 limits times a large count cannot
    // overflow, and a negative percent gives a negative quota that no place reaches. For example,
    // 20 percent of 12 candidates is floor(2.4) = 2.
    return std::floor(percent * 0.01 * static_cast<double>(n));
}

int32_t quotaValue(double q) {
    // Clamping before the cast keeps the conversion defined for any double quota.
    return static_cast<int32_t>(std::clamp(q, -2147483648.0, 2147483647.0));
}

} // namespace

std::vector<UnitData*> PowerData::rankCandidates() const {
    std::vector<UnitData*> candidates;
    for (UnitData* person : getPersons()) {
        if (!person->isMaster && person->isLeader)
            candidates.push_back(person);
    }
    return candidates;
}

void PowerData::assignRanks() {
    if (id.empty())
        return;
    // Every person is reset first, so ranks from an earlier call never survive: masters get 4 and
    // all others 0 until they are raised below.
    for (UnitData* person : getPersons())
        person->rank = person->isMaster ? 4 : 0;
    std::vector<UnitData*> candidates = rankCandidates();
    const UnitData* lord = getMaster();
    for (UnitData* candidate : candidates) {
        if (!candidate->isTalent)
            continue;
        const UnitData* liege = gameData->findPerson(candidate->getUnitValue("loyal").text);
        // A talent whose "loyal" value names the lord is raised to 3, except the player's person
        // once it has left this power (leaveTurn set).
        if (liege && liege == lord && (!candidate->isPlayerPerson || leaveTurn == kNoneValue))
            candidate->rank = 3;
    }
    std::stable_sort(candidates.begin(), candidates.end(), UnitData::compareByRank);
    const double executives = quota(gameData->contextInt("executive_bdr"), candidates.size());
    const double seniors = quota(gameData->contextInt("senior_bdr"), candidates.size());
    // Rank-3 candidates keep their rank but still take up their places, so they count against the
    // quotas. With executive_bdr 20 and senior_bdr 50 over 12 candidates, places 0 and 1 get 2 and
    // places 2 to 5 get 1.
    for (size_t i = 0; i < candidates.size(); ++i) {
        UnitData* candidate = candidates[i];
        if (candidate->rank >= 3)
            continue;
        const double place = static_cast<double>(i);
        if (place < executives)
            candidate->rank = 2;
        else if (place < seniors)
            candidate->rank = 1;
    }
}

const RankStanding& PowerData::computeRankQuotas(const UnitData* person) const {
    static RankStanding standing;
    std::vector<UnitData*> candidates = rankCandidates();
    std::stable_sort(candidates.begin(), candidates.end(), UnitData::compareByRank);
    const int32_t n = static_cast<int32_t>(std::min<size_t>(candidates.size(), INT32_MAX));
    standing.position = n;
    standing.executiveQuota = quotaValue(quota(gameData->contextInt("executive_bdr"), candidates.size()));
    standing.seniorQuota = quotaValue(quota(gameData->contextInt("senior_bdr"), candidates.size()));
    standing.count = n;
    const auto it = std::find(candidates.begin(), candidates.end(), person);
    // A person outside the candidates keeps a position equal to the count; one that is found gets
    // its 1-based place in the same sorted order assignRanks uses.
    if (it != candidates.end())
        standing.position = static_cast<int32_t>(it - candidates.begin()) + 1;
    return standing;
}

std::vector<std::string> PowerData::getMercenaryCandidates() const {
    // A stored list wins outright; only when it is empty are tags drawn from the lord's scenario
    // unit and class.
    if (!merce.empty())
        return merce;
    const UnitData* lord = getMaster();
    std::vector<std::string> tags;
    for (const ScriptElement* e : gameData->getScenarioStructList("unit", lord->unitName, "merce").elements) {
        if (const ScriptData* entry = asData(e))
            tags.push_back(entry->text);
    }
    const std::string kind = gameData->getStructValue("class", lord->className, "fkey").text;
    if (kind.empty() || gameData->getStructValue("class", kind, "unique").text == "on")
        return tags;
    const std::string race = gameData->getStructValue("class", kind, "race").text;
    if (race.empty() || race == lord->raceName)
        tags.push_back(kind);
    return tags;
}
