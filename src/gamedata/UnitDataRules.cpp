// Strength, affinity, loyalty and the rules of taking persons into a troop.
#include "base/Utility.h"
#include "gamedata/ContextSettings.h"
#include "gamedata/GameData.h"
#include "gamedata/IntMath.h"
#include "gamedata/PowerData.h"
#include "gamedata/StrengthMemo.h"
#include "gamedata/UnitData.h"
#include "gamedata/WorldHooks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace {

// Phase 0 when there is no game controller.
int32_t phaseOf(const GameData& data) {
    return data.gameCtrl ? gameCtrlHooks().phase(*data.gameCtrl) : 0;
}

// The class's fkey text serves as its kind; it is empty when the class has none.
std::string classKind(const GameData& data, const std::string& className) {
    return data.getStructValue("class", className, "fkey").text;
}

// Holds ids, which callers test against another person's id.
std::set<std::string> enemiesOf(const UnitData& person) {
    return person.gameData->getScenarioStructSet("unit", person.unitName, "enemy").names;
}

// A value of "align", clamped to 0..100; nothing when the structure lacks it.
const ScriptData* alignOf(const GameData& data, std::string_view kind, const std::string& tag) {
    // An empty tag does no lookup and yields nothing.
    return tag.empty() ? nullptr : data.findData(kind, tag, "align");
}

int32_t clampPercent(int32_t v) {
    return std::clamp(v, 0, 100);
}

// Same race, and same class or the same class kind.
bool sameFamily(const UnitData& a, const UnitData& b) {
    if (b.raceName != a.raceName)
        return false;
    if (b.className == a.className)
        return true;
    const std::string kindA = classKind(*a.gameData, a.className);
    return !kindA.empty() && classKind(*b.gameData, b.className) == kindA;
}

// The script values computeStrength reads, for the world that filled them.
struct StrengthValues {
    // data binds the cache to one world. own maps unit and class names to element_max and value,
    // skills maps a skill name to its value, and summonMin caches unit_summon_min.
    const GameData* data = nullptr;
    // By unit and class name, looked up without copying the names.
    struct NamesLess {
        using is_transparent = void;
        // Compares as string_view pairs so find can take views of the names, in the same order as
        // the stored strings.
        template <class A, class B> bool operator()(const A& a, const B& b) const {
            return std::pair<std::string_view, std::string_view>(a.first, a.second) <
                   std::pair<std::string_view, std::string_view>(b.first, b.second);
        }
    };
    std::map<std::pair<std::string, std::string>, std::pair<int32_t, int32_t>, NamesLess> own;
    std::map<std::string, int32_t, std::less<>> skills;
    std::optional<int32_t> summonMin;
};

// Non-null only while an outermost StrengthMemo is alive.
StrengthValues* strengthMemo = nullptr;

// The memo for this world, or none: one world fills it.
StrengthValues* strengthMemoFor(const GameData* data) {
    // The first caller binds an unbound memo to its world; callers from any other world get null
    // and read the script directly.
    if (!strengthMemo)
        return nullptr;
    if (!strengthMemo->data)
        strengthMemo->data = data;
    return strengthMemo->data == data ? strengthMemo : nullptr;
}

// The troop sums of the open troop memo, by leader; none while no memo is open.
std::unordered_map<const UnitData*, int32_t>* troopStrengthMemo = nullptr;

} // namespace

// Only the outermost memo allocates and frees the map, so nested memos share it; the outermost
// must outlive those created inside it.
TroopStrengthMemo::TroopStrengthMemo() : outermost_(troopStrengthMemo == nullptr) {
    if (outermost_)
        troopStrengthMemo = new std::unordered_map<const UnitData*, int32_t>;
}

TroopStrengthMemo::~TroopStrengthMemo() {
    if (!outermost_)
        return;
    delete troopStrengthMemo;
    troopStrengthMemo = nullptr;
}

// Same nesting rule for the cache of script values.
StrengthMemo::StrengthMemo() : outermost_(strengthMemo == nullptr) {
    if (outermost_)
        strengthMemo = new StrengthValues;
}

StrengthMemo::~StrengthMemo() {
    if (!outermost_)
        return;
    delete strengthMemo;
    strengthMemo = nullptr;
}

// Adds truncated weighted parameter terms, (value - 5) * fvConstiMul for each constitution entry
// and fvSummonMul for each element above unit_summon_min, and scales that sum by 0.1. It then adds
// skill values and the unit's own value, multiplies by level * fvLevelPer + 1 and rounds half up.
// Example: weighted sum 500, no constitution or summon part, skills 20 and own 10 give 50 + 20 +
// 10 = 80; with level 10 and fvLevelPer 0.1, 80 * 2 + 0.5 gives 160.
int32_t UnitData::computeStrength() {
    StrengthValues* memo = strengthMemoFor(gameData);
    const double w =
        std::trunc(static_cast<double>(int64_t{attack} + defense + magic + magdef + dext) * fvAttackPer) +
        std::trunc(static_cast<double>(int64_t{hprec} + mprec) * fvHprecPer) + std::trunc(move * fvMovePer) +
        std::trunc(speed * fvSpeedPer) + std::trunc(mp * fvMpPer) + std::trunc(hp * fvHpPer);
    int64_t skillPart = 0;
    for (const std::string& skill : skills) {
        if (!memo) {
            skillPart += gameData->getStructValue("skill", skill, "value").number;
            continue;
        }
        // Each skill value is read at most once while a memo is open.
        auto found = memo->skills.find(skill);
        if (found == memo->skills.end())
            found = memo->skills.emplace(skill, gameData->getStructValue("skill", skill, "value").number).first;
        skillPart += found->second;
    }
    int64_t constitutionPart = 0;
    for (const auto& [name, value] : constitution)
        constitutionPart += (int64_t{value} - 5) * fvConstiMul;
    // Both are read along the unit's and its class's structures only.
    std::pair<int32_t, int32_t> values;
    if (memo) {
        // Keyed by unit and class name, so a class change gives a new entry.
        auto it = memo->own.find(std::pair<std::string_view, std::string_view>(unitName, className));
        if (it == memo->own.end())
            it = memo->own
                     .emplace(std::make_pair(unitName, className),
                              std::make_pair(getValue("element_max").number, getValue("value").number))
                     .first;
        values = it->second;
    } else {
        values = {getValue("element_max").number, getValue("value").number};
    }
    const int64_t elements = values.first;
    if (memo && !memo->summonMin)
        memo->summonMin = gameData->contextInt("unit_summon_min");
    const int64_t summonMin = memo ? *memo->summonMin : gameData->contextInt("unit_summon_min");
    const int64_t summonPart = elements > summonMin ? (elements - summonMin) * fvSummonMul : 0;
    const double own = values.second;
    const double base =
        (w + static_cast<double>(constitutionPart + summonPart)) * 0.1 + static_cast<double>(skillPart) + own;
    strength = truncToInt32(base * (level * fvLevelPer + 1) + 0.5);
    return strength;
}

// Sums the leader and every member whose id resolves, skipping unknown ids, in 64 bits and
// saturated.
static int32_t sumTroopStrength(UnitData& leader) {
    int64_t total = leader.computeStrength();
    for (const std::string& memberId : leader.troopMembers) {
        if (UnitData* member = leader.gameData->findPerson(memberId))
            total += member->computeStrength();
    }
    return saturateInt32(total);
}

// Cached by the leader's address, so a sum is reused until the outermost TroopStrengthMemo ends,
// and changes to the troop in the meantime are not seen.
int32_t UnitData::computeTroopStrength() {
    // Only with the script values held too, and for this world's records alone.
    const bool memo = troopStrengthMemo && strengthMemoFor(gameData);
    if (memo) {
        if (const auto known = troopStrengthMemo->find(this); known != troopStrengthMemo->end())
            return known->second;
    }
    const int32_t total = sumTroopStrength(*this);
    if (memo)
        troopStrengthMemo->emplace(this, total);
    return total;
}

// Returns 0 for a listed enemy. Unit aligns are used when both persons have one; otherwise this
// person's race align is used, and a missing race align on the other side copies it. With neither,
// both stay 50. The result 2 * | |a - b| - 50 | is 100 for equal aligns or aligns 100 apart, and 0
// for aligns 50 apart. Example: 30 and 70 give 2 * |40 - 50| = 20.
int32_t UnitData::getAffinity(const UnitData& other) const {
    if (enemiesOf(*this).count(other.id))
        return 0;
    const GameData& data = *gameData;
    int32_t a = 50;
    int32_t b = 50;
    const ScriptData* unitA = alignOf(data, "unit", unitName);
    const ScriptData* unitB = alignOf(data, "unit", other.unitName);
    if (unitA && unitB) {
        a = clampPercent(unitA->number);
        b = clampPercent(unitB->number);
    } else if (const ScriptData* raceA = alignOf(data, "race", raceName)) {
        a = clampPercent(raceA->number);
        const ScriptData* raceB = alignOf(data, "race", other.raceName);
        b = raceB ? clampPercent(raceB->number) : a;
    }
    int32_t value = 2 * std::abs(std::abs(a - b) - 50);
    // For player persons, trust shifts a positive value, floored at 1. Example: 20 with trust 60
    // gives -20, so 1.
    if (other.isPlayerPerson && value > 0)
        value = saturateInt32(std::max<int64_t>(int64_t{value} + other.trust - 100, 1));
    return value;
}

// Checked in order: no master gives 100; player persons, persons with no loyal and persons with an
// unknown liege get the master's plain affinity; an enemy gives 0; loyalty to the master gives
// 100.
int32_t UnitData::getAffinityToMaster(const UnitData& person, const UnitData* master) {
    if (!master)
        return 100;
    if (person.isPlayerPerson)
        return master->getAffinity(person);
    if (enemiesOf(person).count(master->id))
        return 0;
    const std::string loyalTo = person.getUnitValue("loyal").text;
    if (loyalTo.empty())
        return master->getAffinity(person);
    const bool lordsPhase = phaseOf(*person.gameData) <= 1;
    // Loyalty to oneself blocks every master in phases 0 and 1.
    if (loyalTo == person.id)
        return lordsPhase ? 0 : master->getAffinity(person);
    const UnitData* liege = person.gameData->findPerson(loyalTo);
    if (!liege)
        return master->getAffinity(person);
    if (liege == master)
        return 100;
    // A liege under another power, or a master whose power has an empty id, gives 0. In phases 0
    // and 1 the liege and the master must also share a leader.
    const PowerData* mastersPower = master->getPower();
    if (mastersPower->id.empty())
        return 0;
    if (liege->getPower() != mastersPower)
        return 0;
    if (lordsPhase && liege->getLeader() != master->getLeader())
        return 0;
    return master->getAffinity(person);
}

// True when loyal names the power's master, unless the person is a player person and the power's
// leaveTurn is set.
bool UnitData::isLoyalToPower(const PowerData& power, const UnitData& person) {
    const UnitData* liege = person.gameData->findPerson(person.getUnitValue("loyal").text);
    if (!liege || liege != power.getMaster())
        return false;
    return !(person.isPlayerPerson && power.leaveTurn != kNoneValue);
}

bool UnitData::rollLoyalty(const UnitData& person) {
    const ScriptData loyal = person.getUnitValue("loyal");
    // Both a target and a nonzero chance are required.
    if (loyal.text.empty() || loyal.number == 0)
        return false;
    if (person.isMaster) {
        if (loyal.text != person.id)
            return false;
    } else {
        const PowerData* power = person.getPower();
        if (loyal.text != power->master || !power->getMaster()->id.empty())
            return false;
        if (person.isPlayerPerson && power->leaveTurn != kNoneValue)
            return false;
    }
    // Larger loyal numbers pass the roll more often.
    return loyal.number > randomInt(0, 100);
}

// The friend list is the unit's when the unit gives one under either key, else the class's. Sex
// words filter first and a listed id admits; then come the phase rules, the family check and the
// list's race and class entries.
bool UnitData::acceptsAsMember(const UnitData& leader, const UnitData& candidate) {
    GameData& data = *leader.gameData;
    const bool fromUnit = data.hasStructValue("unit", leader.unitName, data.scenarioKey("friend")) ||
                          data.hasStructValue("unit", leader.unitName, "friend");
    const std::set<std::string> friends =
        data.getScenarioStructSet(fromUnit ? "unit" : "class", fromUnit ? leader.unitName : leader.className,
                                  "friend")
            .names;
    // sex 1, 2 and 0 match male, female and neuter.
    if ((friends.count("male") && candidate.sex != 1) || (friends.count("female") && candidate.sex != 2) ||
        (friends.count("neuter") && candidate.sex != 0))
        return false;
    if (friends.count(candidate.id))
        return true;

    const int32_t phase = phaseOf(data);
    const bool loyalToLeader = candidate.getUnitValue("loyal").text == leader.id;
    // In phase 0, a player person's troop takes any candidate of its race or any candidate loyal
    // to it.
    if (phase == 0 && leader.isPlayerPerson) {
        if (candidate.raceName == leader.raceName || loyalToLeader)
            return true;
    } else if (phase == 1 && leader.isActor && data.getHeroPerson() != &leader) {
        // In phase 1, for a non-hero actor, too low an affinity with the leader's power refuses
        // the candidate before the family and list checks.
        if (PowerData::getAffinityOf(*leader.getPower(), candidate) <= data.contextInt("compati_bad"))
            return false;
        if (!leader.isInPlayerPower() &&
            getAffinityToMaster(candidate, &leader) >= data.contextInt("compati_vassal_bdr"))
            return true;
        if (loyalToLeader)
            return true;
    } else if (candidate.isPlayerPerson &&
               getAffinityToMaster(candidate, &leader) >= data.contextInt("compati_vassal_bdr")) {
        return true;
    }

    // Any same_friend value but "off" turns on family matching and lets the leader's own race and
    // class stand in for list entries.
    const bool sameFriend = leader.getValue("same_friend").text != "off";
    if (sameFriend && sameFamily(leader, candidate))
        return true;
    if (friends.empty())
        return false;
    const std::string candidateKind = classKind(data, candidate.className);
    const bool raceListed = friends.count(candidate.raceName) > 0;
    const bool classListed = friends.count(candidate.className) > 0 || friends.count(candidateKind) > 0;
    // allclass drops the class test. Example: an elf leader with friends {allclass} and
    // same_friend on admits any elf.
    if (friends.count("allclass")) {
        if (sameFriend ? candidate.raceName == leader.raceName || raceListed : raceListed)
            return true;
    }
    if (!sameFriend)
        return classListed && raceListed;
    // Example: with same_friend on and friends {knight}, a candidate needs the leader's class, the
    // class knight or a class of kind knight, and also either the leader's race or a listed race.
    return (candidate.className == leader.className || classListed) &&
           (candidate.raceName == leader.raceName || raceListed);
}

bool UnitData::canEmploy(const UnitData& leader, const UnitData& candidate) {
    if (acceptsAsMember(leader, candidate))
        return true;
    // Falls back to family matching under same_call, even when same_friend is off.
    return leader.getValue("same_call").text != "off" && sameFamily(leader, candidate);
}

bool UnitData::canBeLeaderIn(const PowerData& power) const {
    // Masters and talents qualify in any power. Otherwise the staff set is the power's, else the
    // lord's scenario staff, else the lord's race plus the lord's class kind unless that kind is
    // marked unique "on". The person's race must be in it, and so must its class or class kind.
    if (isMasterOrTalent())
        return true;
    const GameData& data = *gameData;
    std::set<std::string> staff = power.staff;
    const UnitData* lord = power.getMaster();
    if (staff.empty())
        staff = data.getScenarioStructSet("unit", lord->unitName, "staff").names;
    if (staff.empty()) {
        if (!lord->raceName.empty())
            staff.insert(lord->raceName);
        const std::string lordsKind = classKind(data, lord->className);
        if (!lordsKind.empty() && data.getStructValue("class", lordsKind, "unique").text != "on")
            staff.insert(lordsKind);
    }
    if (!staff.count(raceName))
        return false;
    return staff.count(className) > 0 || staff.count(classKind(data, className)) > 0;
}
