/*
 * Builds and queries one person. initFromScript picks the unit structure or, when there is none, a
 * class of the same name, applies the class, sets the level and creates troop members. Script
 * look-ups go through Sources, with the scenario-keyed item tried before the plain one and the
 * unit before the class. Troops are kept as member ids that are resolved through GameData at each
 * use. Turn stamps compare against GameData::currentTurn, and the static comparators order persons
 * for the spot and power lists.
 */
#include "gamedata/UnitData.h"

#include "base/Utility.h"
#include "gamedata/GameData.h"
#include "gamedata/PowerData.h"
#include "gamedata/ScriptValue.h"
#include "gamedata/SkillData.h"
#include "gamedata/SpotData.h"

#include <algorithm>

namespace {

bool contains(const std::vector<std::string>& list, std::string_view s) {
    return std::find(list.begin(), list.end(), s) != list.end();
}

// A master counts as rank 4 whatever its rank field holds.
int32_t effectiveRank(const UnitData* p) {
    return p->isMaster ? 4 : p->rank;
}

} // namespace

UnitData::Sources UnitData::sources(bool withRace) const {
    // Empty names leave their source default, and the race is looked up only with withRace.
    Sources from;
    if (!unitName.empty())
        from.unit = gameData->source("unit", unitName);
    if (!className.empty())
        from.cls = gameData->source("class", className);
    if (withRace && !raceName.empty())
        from.race = gameData->source("race", raceName);
    return from;
}

const ScriptElement* UnitData::scenarioItem(const ScriptSource& from, std::string_view key) const {
    if (!from.structure)
        return nullptr;
    // The scenario-keyed item wins over the plain item of the same structure.
    if (const ScriptElement* e = gameData->findItem(from, gameData->scenarioKey(key)))
        return e;
    return gameData->findItem(from, key);
}

const ScriptElement* UnitData::plainItem(const ScriptSource& from, std::string_view key) const {
    return gameData->findItem(from, key);
}

void UnitData::initFromScript(GameData& data, std::string_view personId, bool addBaseLevel,
                              bool withMembers) {
    gameData = &data;
    id = std::string(personId);
    // The structure name is the text before the first '+', so "knight+3" uses the tag "knight".
    const std::string tag = id.substr(0, id.find('+'));
    if (data.hasStructValue("unit", tag)) {
        unitName = tag;
        className = data.getStructValue("unit", tag, "class").text;
        raceName = data.getStructValue("unit", tag, "race").text;
    } else {
        unitName = tag;
        className = tag;
        raceName = data.getStructValue("class", tag, "race").text;
    }
    const std::string sexText = getValue("sex").text;
    sex = sexText == "male" ? 1 : sexText == "female" ? 2 : 0;
    isTalent = getUnitValue("talent").text == "on";
    isActor = getUnitValue("actor").text == "on";
    trust = 100;

    // The class is applied before the level is set and the front line is chosen, since both read
    // what the class supplies.
    applyClass(false, false);

    const int32_t scriptLevel = getValue("level").number;
    // A script level of 0 becomes kNoneValue, which asks setLevel for the class's level.
    setLevel(scriptLevel == 0 ? kNoneValue : scriptLevel, addBaseLevel);

    appearanceTurn = getUnitValue("enable").number;
    const int32_t lastTurn = getUnitValue("enable_max").number;
    if (lastTurn >= appearanceTurn)
        appearanceTurn = randomInt(appearanceTurn, int64_t{lastTurn} + 1);
    updateFrontLine();
    money = getUnitValue("money").number;

    if (withMembers) {
        const Sources from = sources();
        const bool fromUnit = scenarioItem(from.unit, "member") != nullptr;
        // The unit's member list is used when the unit structure has one; otherwise the class's
        // list is used.
        const ScriptBlock list = data.getScenarioStructList(fromUnit ? from.unit : from.cls, "member");
        for (const ScriptElement* e : list.elements) {
            const auto* entry = dynamic_cast<const ScriptData*>(e);
            if (!entry)
                continue;
            if (const UnitData* existing = data.findPerson(entry->text);
                existing && existing->isMasterOrTalent())
                continue;
            data.countMemberPerson(list, troopMembers.size());
            // Members are created without members of their own.
            troopMembers.push_back(data.createPerson(entry->text, true, false)->id);
        }
    }
    learnSkills();
}

void UnitData::updateFrontLine() {
    frontLine = false;
    const std::string line = getValue("line").text;
    if (!line.empty()) {
        // An explicit line wins: any value other than "back" means the front.
        frontLine = line != "back";
        return;
    }
    // With no line, the front line is taken only when the first skill is a sword skill; with no
    // skills either, the person stays at the back.
    if (!skills.empty())
        frontLine = gameData->getSkill(skills.front())->func == SkillData::kSword;
}

ScriptData UnitData::getValue(std::string_view key) const {
    const Sources from = sources();
    if (const ScriptElement* e = scenarioItem(from.unit, key))
        return valueOf(e);
    return valueOf(scenarioItem(from.cls, key));
}

ScriptData UnitData::getUnitValue(std::string_view key) const {
    return valueOf(scenarioItem(sources().unit, key));
}

ScriptData UnitData::getUnitOrClassValue(std::string_view key) const {
    const Sources from = sources();
    return valueOf(scenarioItem(from.unit.structure ? from.unit : from.cls, key));
}

int32_t UnitData::getPercentValue(std::string_view key) const {
    const ScriptElement* e = scenarioItem(sources().unit, key);
    // Only the unit structure is read; the value is clamped to 0..100, and a missing item gives
    // 50.
    return e ? std::clamp(numberOf(e), 0, 100) : 50;
}

int32_t UnitData::getBrave() const {
    const Sources from = sources(true);
    const ScriptElement* e = scenarioItem(from.unit, "brave");
    // After the unit's scenario-first item, the class and then the race are read as plain items.
    if (!e)
        e = plainItem(from.cls, "brave");
    if (!e)
        e = plainItem(from.race, "brave");
    return e ? std::clamp(numberOf(e), 0, 100) : 50;
}

int32_t UnitData::getCost() {
    // The value is read once and kept until the cache is reset to kNoneValue.
    if (costCache == kNoneValue)
        costCache = getValue("cost").number;
    return costCache;
}

bool UnitData::isNoTraining() {
    if (noTrainingCache == kNoneValue)
        noTrainingCache = getValue("no_training").text == "on" ? 1 : 0;
    return noTrainingCache == 1;
}

std::string UnitData::getName() const {
    const Sources from = sources();
    std::string name = textOf(plainItem(from.unit, "name"));
    if (!name.empty())
        return name;
    return textOf(plainItem(from.cls, "name"));
}

std::string UnitData::getNameWithClass() const {
    // The class name is wrapped in full-width parentheses.
    return getName() + "（" + textOf(plainItem(sources().cls, "name")) + "）";
}

std::string UnitData::getImageName(bool variant) const {
    const ScriptSource cls = sources().cls;
    std::string image;
    // The image search runs in this order: the class's per-unit image, the unit's image, a female
    // image from the class, then the class image.
    if (const ScriptElement* e = plainItem(cls, "image@" + unitName))
        image = textOf(e);
    if (image.empty())
        image = getUnitValue("image").text;
    if (image.empty() && sex == 2)
        image = textOf(plainItem(cls, "image2"));
    if (image.empty())
        image = textOf(plainItem(cls, "image"));
    if (variant)
        image += "W0";
    return image;
}

const std::map<std::string, int32_t>& UnitData::getLeaderSkills() const {
    static std::map<std::string, int32_t> leaderSkills;
    // The static map is rebuilt on each call; emplace keeps the first number for a repeated skill
    // name.
    leaderSkills.clear();
    for (const ScriptElement* e : gameData->getScenarioStructList(sources().unit, "leader_skill").elements) {
        if (const auto* entry = dynamic_cast<const ScriptData*>(e))
            leaderSkills.emplace(entry->text, entry->number);
    }
    return leaderSkills;
}

PowerData* UnitData::getPower() const {
    // The spots are scanned only when no locationSpot is set; with one set, the result is the
    // neutral power.
    if (locationSpot.empty()) {
        for (const auto& [name, spot] : gameData->spots) {
            if (spot->members.count(id)) {
                // SpotData::getPower reads through the spot's gameData, so it is set before the
                // call.
                spot->gameData = gameData;
                return spot->getPower();
            }
        }
    }
    return &gameData->neutralPower;
}

SpotData* UnitData::getSpot() const {
    // The search order is the location spot, then the spot whose members hold this id, then the
    // leader's location spot.
    if (!locationSpot.empty())
        return gameData->findSpot(locationSpot);
    for (const auto& [name, spot] : gameData->spots) {
        if (spot->members.count(id)) {
            spot->gameData = gameData;
            return spot.get();
        }
    }
    const UnitData* leader = getLeader();
    if (leader && !leader->locationSpot.empty())
        return gameData->findSpot(leader->locationSpot);
    return nullptr;
}

UnitData* UnitData::getLeader() const {
    if (isLeader)
        return const_cast<UnitData*>(this);
    // A non-leader's leader is the first in GameData::getLeaders order whose troop lists this id.
    for (const auto& [key, leader] : gameData->getLeaders()) {
        if (contains(leader->troopMembers, id))
            return leader;
    }
    return nullptr;
}

std::vector<UnitData*> UnitData::getTroop() const {
    // The person comes first; member ids that find no record are skipped.
    std::vector<UnitData*> troop{const_cast<UnitData*>(this)};
    for (const std::string& member : troopMembers) {
        if (UnitData* p = gameData->findPerson(member))
            troop.push_back(p);
    }
    return troop;
}

bool UnitData::isInPlayerPower() const {
    const SpotData* spot = getSpot();
    return spot && spot->getPower()->playerControlled;
}

bool UnitData::isAvailable() const {
    return appearanceTurn <= gameData->currentTurn();
}

bool UnitData::hasUniqueMember() const {
    return std::any_of(troopMembers.begin(), troopMembers.end(), [this](const std::string& member) {
        const UnitData* p = gameData->findPerson(member);
        return p && p->isUniqueMember;
    });
}

bool UnitData::hasActedThisTurn() const {
    // The default actionTurn of -1 reads as not yet acted.
    return actionTurn >= gameData->currentTurn();
}

bool UnitData::troopHasActed() const {
    const int32_t turn = gameData->currentTurn();
    // The troop counts as acted if the person, its leader or any member of the leader's troop
    // carries this turn's stamp.
    if (actionTurn >= turn)
        return true;
    const UnitData* leader = getLeader();
    if (!leader)
        return false;
    if (leader->actionTurn >= turn)
        return true;
    return std::any_of(leader->troopMembers.begin(), leader->troopMembers.end(),
                       [&](const std::string& member) {
                           const UnitData* p = gameData->findPerson(member);
                           return p && p->actionTurn >= turn;
                       });
}

void UnitData::markTroopActed() {
    // The leader and every found member share one stamp.
    actionTurn = gameData->currentTurn();
    for (const std::string& member : troopMembers) {
        if (UnitData* p = gameData->findPerson(member))
            p->actionTurn = actionTurn;
    }
}

void UnitData::setFrontLineOfTroop(bool front) {
    frontLine = front;
    for (const std::string& member : troopMembers) {
        if (UnitData* p = gameData->findPerson(member))
            p->frontLine = front;
    }
}

bool UnitData::compareSortPriority(const UnitData* a, const UnitData* b) {
    return a->sortPriority < b->sortPriority;
}

bool UnitData::compareAmbition(const UnitData* a, const UnitData* b) {
    // The higher "yabo" percentage comes first.
    return a->getPercentValue("yabo") > b->getPercentValue("yabo");
}

bool UnitData::compareBySortkey(const UnitData* a, const UnitData* b) {
    const int32_t ka = a->getValue("sortkey").number;
    const int32_t kb = b->getValue("sortkey").number;
    if (ka != kb)
        return ka < kb;
    if (a->className != b->className)
        return a->className < b->className;
    return a->unitName < b->unitName;
}

bool UnitData::compareByRank(const UnitData* a, const UnitData* b) {
    // Rank falls back in this order: higher effective rank, more merits, smaller sortkey, then
    // class name.
    if (effectiveRank(a) != effectiveRank(b))
        return effectiveRank(a) > effectiveRank(b);
    if (a->merits != b->merits)
        return a->merits > b->merits;
    const int32_t ka = a->getValue("sortkey").number;
    const int32_t kb = b->getValue("sortkey").number;
    if (ka != kb)
        return ka < kb;
    return a->className < b->className;
}

bool UnitData::compareByRankTalentFirst(const UnitData* a, const UnitData* b) {
    if (effectiveRank(a) != effectiveRank(b))
        return effectiveRank(a) > effectiveRank(b);
    if (a->merits != b->merits)
        return a->merits > b->merits;
    // Masters and talents come before the others at equal rank and merits.
    if (a->isMasterOrTalent() != b->isMasterOrTalent())
        return a->isMasterOrTalent();
    const int32_t ka = a->getValue("sortkey").number;
    const int32_t kb = b->getValue("sortkey").number;
    if (ka != kb)
        return ka < kb;
    if (a->className != b->className)
        return a->className < b->className;
    return a->unitName < b->unitName;
}

int32_t& UnitData::parameter(int index) {
    // The index must lie in 0..kParameterCount-1, and it follows this list's order, in which speed
    // comes before dext.
    int32_t* const fields[kParameterCount] = {&hp,    &mp,   &attack, &defense, &magic, &magdef,
                                              &speed, &dext, &move,   &hprec,   &mprec};
    return *fields[index];
}
