/*
 * A power record is built either from scenario data (initFromScript) or from a lone person who
 * raises one (initFromPerson, whose id is the person's id plus "@np"). Owned spots are kept by
 * name and looked up through gameData on each call, and persons are reached through each spot's
 * members; counts and sums are gathered in 64 bits and saturated to 32. Diplomacy state is split
 * between the power's own turn maps (diplomacyTurns, peaceUntil) and GameData variables for
 * leagues and common fronts. A TotalValueMemo scope caches getTotalValue per power. gameData must
 * be set by one of the init methods before any other member is used.
 */
#include "gamedata/PowerData.h"

#include "base/Utility.h"
#include "gamedata/GameData.h"
#include "gamedata/IntMath.h"
#include "gamedata/ScriptValue.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "gamedata/WorldHooks.h"

#include <algorithm>
#include <climits>

namespace {

// Adding 0.5 and then truncating toward zero rounds 2.5 to 3, but -2.5 to -2.
int32_t roundHalfUp(double v) {
    return truncToInt32(v + 0.5);
}

} // namespace

void PowerData::initFromScript(std::string_view tag, GameData& data) {
    gameData = &data;
    id = std::string(tag);
    active = true;
    // master must be set before chooseFlag and updateAttitude, since both read the master's
    // record.
    master = getValue("master").text;
    money = getValue("money").number;
    flagImage = chooseFlag();
    updateAttitude();
    for (const ScriptElement* e : data.getScenarioStructList("power", id, "member").elements) {
        const ScriptData* entry = asData(e);
        if (!entry)
            continue;
        // A spot that a power built earlier owns stays with it.
        const SpotData* spot = data.findSpot(entry->text);
        if (spot && spot->isNeutral())
            spots.insert(entry->text);
    }
    for (const ScriptElement* e : data.getScenarioStructList("power", id, "merce").elements) {
        if (const ScriptData* entry = asData(e))
            merce.push_back(entry->text);
    }
    const ScriptSet staffSet = data.getScenarioStructSet("power", id, "staff");
    staff.insert(staffSet.names.begin(), staffSet.names.end());
    const std::string fixText = getValue("fix").text;
    // For example, "on" gives 1, "home" gives 2, and any other text gives 0.
    fix = fixText == "on" ? 1 : fixText == "home" ? 2 : 0;
}

void PowerData::initFromPerson(GameData& data, const UnitData& person, std::string_view spotName) {
    gameData = &data;
    id = person.id + "@np";
    active = true;
    playerControlled = person.isPlayerPerson;
    fix = 0;
    master = person.id;
    money = person.money;
    // The spot passed in becomes the power's only spot.
    spots.insert(std::string(spotName));
    flagImage = chooseFlag();
    updateAttitude();
}

std::string PowerData::getName() const {
    if (id.empty())
        return "中立勢力";
    std::string candidate;
    if (!nameKey.empty()) {
        const ScriptBlock list = gameData->getStructList("workspace", "workspace", nameKey, 0);
        const ScriptData* first = list.elements.empty() ? nullptr : asData(list.elements.front());
        // An empty workspace list falls back to the power's own value under nameKey; a first
        // element that is not data gives an empty candidate, which moves on to the later
        // fallbacks.
        candidate = list.elements.empty() ? getValue(nameKey).text : first ? first->text : std::string();
    } else {
        candidate = getValue("name").text;
    }
    if (!candidate.empty())
        return candidate;
    std::string lordsName = gameData->getStructValue("unit", master, "power_name").text;
    if (!lordsName.empty())
        return lordsName;
    if (const UnitData* lord = gameData->findPerson(master))
        return lord->getName();
    // A lord whose record is gone (dead in battle) still names the power he raised.
    return gameData->getUnitOrClassValue(master.substr(0, master.find('+')), "name").text;
}

ScriptData PowerData::getValue(std::string_view key) const {
    return gameData->getScenarioStructValue("power", id, key);
}

bool PowerData::hasKey(std::string_view key) const {
    // The scenario-specific key is tried first, then the plain key.
    return gameData->hasStructValue("power", id, gameData->scenarioKey(key)) ||
           gameData->hasStructValue("power", id, key);
}

UnitData* PowerData::getMaster() const {
    if (UnitData* lord = gameData->findPerson(master))
        return lord;
    // Kept blank: whatever a caller wrote into it last time is dropped.
    static UnitData blank;
    // The blank record is shared by every power and reset on each miss, so the pointer is only
    // good until the next call that misses.
    blank = UnitData();
    blank.gameData = gameData;
    return &blank;
}

int32_t PowerData::getMasterPercentValue(std::string_view key) const {
    const UnitData* lord = getMaster();
    // For a master that is missing or no longer a lord, 50 is used as a neutral percentage.
    if (lord->isMaster && !lord->id.empty())
        return lord->getPercentValue(key);
    return 50;
}

std::string PowerData::chooseFlag() const {
    std::string flag = getValue("flag").text;
    if (!flag.empty())
        return flag;
    flag = getMaster()->getUnitValue("flag").text;
    if (!flag.empty())
        return flag;
    std::vector<std::string> choices;
    for (const ScriptElement* e : gameData->getContextList("newpower_flag").elements) {
        const ScriptData* entry = asData(e);
        // An entry that is not data still takes a place, as an empty flag.
        choices.push_back(entry ? entry->text : std::string());
    }
    if (choices.empty())
        return std::string();
    std::set<std::string> used;
    for (const auto& [key, power] : gameData->powers)
        used.insert(power->flagImage);
    randomShuffle(choices);
    for (const std::string& choice : choices) {
        if (!used.count(choice))
            return choice;
    }
    // When every flag is already used, the first of the shuffled list is taken, that is, a random
    // one.
    return choices.front();
}

std::vector<SpotData*> PowerData::getSpots() const {
    std::vector<SpotData*> result;
    for (const std::string& name : spots) {
        if (SpotData* spot = gameData->findSpot(name))
            result.push_back(spot);
    }
    return result;
}

std::vector<UnitData*> PowerData::getPersons() const {
    std::vector<UnitData*> result;
    for (const SpotData* spot : getSpots())
        spot->members.forEachRecord(*gameData, [&](UnitData& person) { result.push_back(&person); });
    return result;
}

int32_t PowerData::countPersons() const {
    int64_t count = 0;
    for (const SpotData* spot : getSpots())
        count += static_cast<int64_t>(spot->members.size());
    return saturateInt32(count);
}

std::vector<UnitData*> PowerData::getLeaders() const {
    bool presence = false;
    return getLeaders(presence);
}

// Besides returning the leaders, this writes workSpot and employAffinity into each of them. Any
// player person found, leader or not, sets playerPresence.
std::vector<UnitData*> PowerData::getLeaders(bool& playerPresence) const {
    std::vector<UnitData*> result;
    playerPresence = playerControlled;
    for (SpotData* spot : getSpots()) {
        spot->members.forEachRecord(*gameData, [&](UnitData& person) {
            if (person.isPlayerPerson)
                playerPresence = true;
            if (!person.isLeader)
                return;
            person.workSpot = spot;
            person.employAffinity = person.computeTroopStrength();
            result.push_back(&person);
        });
    }
    return result;
}

int32_t PowerData::countLeaders() const {
    int64_t count = 0;
    for (const SpotData* spot : getSpots())
        count += spot->countLeaders();
    return saturateInt32(count);
}

Spot* PowerData::getCapitalSpot() const {
    if (const UnitData* lord = gameData->findPerson(master); lord && !lord->id.empty()) {
        const SpotData* spot = lord->getSpot();
        // A lord whose record exists but who has no spot gives null, without falling back to the
        // owned spots.
        return spot ? spot->getMapObject() : nullptr;
    }
    const std::vector<SpotData*> owned = getSpots();
    return owned.empty() ? nullptr : owned.front()->getMapObject();
}

std::set<std::string> PowerData::getHomeSpots() const {
    std::set<std::string> names;
    for (const ScriptElement* e : gameData->getScenarioStructList("power", id, "home").elements) {
        if (const ScriptData* entry = asData(e))
            names.insert(entry->text);
    }
    return names;
}

bool PowerData::isOnMap() const {
    if (!active)
        return false;
    // Stops at the first shown spot rather than gathering every spot of a large power.
    return std::any_of(spots.begin(), spots.end(), [this](const std::string& name) {
        const SpotData* spot = gameData->findSpot(name);
        return spot && mapObjectHooks().isShown(*spot->getMapObject());
    });
}

bool PowerData::isPlayerPower() const {
    const GameCtrl* ctrl = gameData->gameCtrl;
    // Control handed over to the game controller makes the power count as not the player's.
    return playerControlled && !(ctrl && gameCtrlHooks().delegated(*ctrl));
}

bool PowerData::hasPlayerPresence() const {
    if (playerControlled)
        return true;
    for (const SpotData* spot : getSpots()) {
        for (const std::string& memberId : spot->members) {
            const UnitData* person = gameData->findPerson(memberId);
            if (person && person->isPlayerPerson)
                return true;
        }
    }
    return false;
}

// With gains of 120 and 80 and a gainPer of 50: 50 * 0.01 * 200 = 100.
int32_t PowerData::getIncome() const {
    int64_t sum = 0;
    for (const SpotData* spot : getSpots())
        sum += spot->gain;
    return roundHalfUp(gameData->gainPer * 0.01 * static_cast<double>(sum));
}

namespace {

// The sums of the open memo, by power; none while no memo is open.
std::map<const PowerData*, int32_t>* totalValueMemo = nullptr;

} // namespace

// Only the outermost memo installs its map, so nested memos share it. Sums are keyed by address
// and stay fixed until the outermost memo ends, so spot changes inside the scope are not seen.
PowerData::TotalValueMemo::TotalValueMemo() : outermost_(totalValueMemo == nullptr) {
    if (outermost_)
        totalValueMemo = &sums_;
}

PowerData::TotalValueMemo::~TotalValueMemo() {
    if (outermost_)
        totalValueMemo = nullptr;
}

int32_t PowerData::getTotalValue() const {
    if (totalValueMemo) {
        if (const auto known = totalValueMemo->find(this); known != totalValueMemo->end())
            return known->second;
    }
    int64_t total = 0;
    for (const SpotData* spot : getSpots())
        total += spot->getTotalValue();
    const int32_t value = saturateInt32(total);
    if (totalValueMemo)
        totalValueMemo->emplace(this, value);
    return value;
}

int32_t PowerData::getDiplomacyCost() const {
    // An income of 100 with diplo_cost_per 30 gives 30.
    return roundHalfUp(getIncome() * static_cast<double>(gameData->contextInt("diplo_cost_per")) * 0.01);
}

int32_t PowerData::getTrainingLevel() const {
    return getTrainingLevel(getPersons());
}

// Levels 10 and 13 average to 11 by integer division; with training_average 80 this gives 8.8,
// rounded to 9. With no masters or talents, the average is 1.
int32_t PowerData::getTrainingLevel(const std::vector<UnitData*>& persons) const {
    int64_t sum = 0;
    int64_t count = 0;
    for (const UnitData* person : persons) {
        if (!person->isMasterOrTalent())
            continue;
        sum += person->level;
        ++count;
    }
    const int64_t average = count == 0 ? 1 : sum / count;
    int32_t percent = gameData->contextInt("training_average");
    if (percent == 0)
        percent = 100;
    return roundHalfUp(percent * 0.01 * static_cast<double>(average));
}

bool PowerData::canUseDiplomacy() const {
    if (getValue("diplomacy").text == "off")
        return false;
    return getMaster()->getValue("diplomacy").text != "off";
}

void PowerData::setDiplomacyTurn(const PowerData& other) {
    diplomacyTurns[other.id] = gameData->currentTurn();
}

bool PowerData::hasActedToward(std::string_view otherId) const {
    const auto it = diplomacyTurns.find(std::string(otherId));
    // This is true only while the stored turn has not passed, that is, during the turn the action
    // was taken.
    return it != diplomacyTurns.end() && it->second >= gameData->currentTurn();
}

void PowerData::setPeace(const PowerData& other) {
    // The last turn counts: at turn 10 with diplo_frd_peace 3, peace lasts through turn 12.
    const int64_t last = int64_t{gameData->currentTurn()} + gameData->contextInt("diplo_frd_peace") - 1;
    peaceUntil[other.id] = saturateInt32(last);
}

bool PowerData::isAtPeaceWith(std::string_view otherId) const {
    const auto it = peaceUntil.find(std::string(otherId));
    return it != peaceUntil.end() && it->second >= gameData->currentTurn();
}

const std::string& PowerData::getTreatyText() const {
    // A single static buffer is returned and rewritten by the next call.
    static std::string text;
    text.clear();
    GameData& data = *gameData;
    for (const auto& [key, other] : data.powers) {
        if (!other->isOnMap())
            continue;
        const int32_t left = data.getLeagueTurnsLeft(this, other.get());
        // INT32_MAX comes from an end turn of -1 in turnsLeft.
        if (left == INT32_MAX)
            text += other->getName() + "と同盟中（無期限）\n";
        else if (left > 0)
            text += other->getName() + "と同盟中（残り" + std::to_string(left) + "ターン）\n";
    }
    const int32_t turn = data.currentTurn();
    std::vector<ScriptVar> fronts;
    // The entries are copied so that the loop does not depend on the shared vector, which the next
    // getVariableEntries call clears.
    for (const ScriptVar* entry : data.getVariableEntries("@com_" + id))
        fronts.push_back(*entry);
    for (const ScriptVar& front : fronts) {
        if (front.value <= turn)
            continue;
        const PowerData* partner = data.findPower(front.text);
        if (!partner || !partner->isOnMap())
            continue;
        const int64_t left = int64_t{front.value} - turn;
        text += partner->getName() + "に対して共闘中（残り" + std::to_string(left) + "ターン）\n";
    }
    if (!text.empty())
        text.pop_back();
    return text;
}

void PowerData::updateAttitude() {
    const int32_t ambition = getMasterPercentValue("yabo");
    // A yabo of 80 gives a low bound of 40, so v is drawn between 40 and 80.
    const int32_t low = truncToInt32(ambition * 0.5 + 0.5);
    const int32_t v = randomInt(low, ambition);
    attitude = v >= 75 ? 0 : v >= 50 ? 1 : v >= 25 ? 2 : 3;
    // When a player person exists without a player power, the power where that person serves is
    // kept from the lowest attitude.
    if (attitude == 3 && gameData->playerPerson && !gameData->playerPower && hasPlayerPresence())
        attitude = 2;
}

int32_t PowerData::getAffinityOf(const PowerData& power, const UnitData& person) {
    if (person.isPlayerPerson && power.leaveTurn != kNoneValue) {
        // A player person who left this power fewer than leave_period turns ago gets 0.
        const int64_t since = int64_t{power.gameData->currentTurn()} - power.leaveTurn;
        if (since < power.gameData->contextInt("leave_period"))
            return 0;
    }
    return UnitData::getAffinityToMaster(person, power.getMaster());
}

// The bands are 0, then below 20, 40, 60, 80 and 100, and 100 or more is the top band.
std::string friendshipLevelName(int32_t value) {
    if (value == kNoneValue)
        return std::string();
    if (value == 0)
        return "宿敵";
    if (value < 20)
        return "険悪";
    if (value < 40)
        return "疎遠";
    if (value < 60)
        return "普通";
    if (value < 80)
        return "良好";
    if (value < 100)
        return "親密";
    return "友邦";
}
