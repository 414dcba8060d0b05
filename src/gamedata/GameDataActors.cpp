// Actor troops, the values of the battle's two powers and the soldiers' pay.
#include "gamedata/GameData.h"
#include "gamedata/PowerData.h"
#include "gamedata/UnitData.h"
#include "gamedata/WorldHooks.h"

#include <algorithm>
#include <string>

void GameData::bindPerson(const std::string& key, UnitData& person) const {
    LeaderFlag& flag = person.isLeader;
    if (flag.owner_ == this && flag.epoch_ == bindEpoch_)
        return;
    // A record taken over from another world by hand leaves that one's count behind; it finds out.
    flag.owner_ = const_cast<GameData*>(this);
    flag.epoch_ = bindEpoch_;
    flag.record_ = &person;
    flag.key_ = &key;
    flag.idHash_ = PersonIdIndex::hashOf(key);
    ++boundPersons_;
    personIds_.insert(flag.idHash_, &person);
    if (flag.value_)
        leaders_.emplace(key, &person);
}

void GameData::dropLeader(const LeaderFlag& flag) const {
    auto it = leaders_.find(*flag.key_);
    if (it == leaders_.end() || it->second != flag.record_)
        it = std::find_if(leaders_.begin(), leaders_.end(),
                          [&](const auto& entry) { return entry.second == flag.record_; });
    if (it != leaders_.end())
        leaders_.erase(it);
}

void GameData::dropPersonId(const LeaderFlag& flag) const {
    personIds_.erase(flag.idHash_, flag.record_);
}

bool GameData::bindsPerson(const UnitData& person) const {
    const LeaderFlag& flag = person.isLeader;
    return flag.owner_ == this && flag.epoch_ == bindEpoch_ && flag.record_ == &person;
}

void GameData::unbindPerson(UnitData& person) const {
    LeaderFlag& flag = person.isLeader;
    if (flag.owner_ != this)
        return;
    ++personsUnboundEpoch_;
    if (flag.epoch_ == bindEpoch_) {
        if (flag.value_)
            dropLeader(flag);
        dropPersonId(flag);
        --boundPersons_;
    }
    flag.owner_ = nullptr;
    flag.record_ = nullptr;
    flag.key_ = nullptr;
}

void GameData::unbindAllPersons() {
    ++personsUnboundEpoch_;
    for (const auto& [key, person] : persons)
        unbindPerson(*person);
    leaders_.clear();
    personIds_.clear();
    boundPersons_ = 0;
    ++bindEpoch_;
}

void GameData::rebuildIndexes() const {
    // Records bound before stay behind in the old binding: they no longer count.
    ++bindEpoch_;
    ++personsUnboundEpoch_;
    leaders_.clear();
    personIds_.clear();
    boundPersons_ = 0;
    for (const auto& [key, person] : persons)
        bindPerson(key, *person);
}

void GameData::leaderFlagChanged(LeaderFlag& flag) const {
    if (flag.epoch_ != bindEpoch_)
        return;
    if (flag.value_)
        leaders_.emplace(*flag.key_, flag.record_);
    else
        dropLeader(flag);
}

void GameData::leaderFlagGone(LeaderFlag& flag) const {
    ++personsUnboundEpoch_;
    if (flag.epoch_ != bindEpoch_)
        return;
    if (flag.value_)
        dropLeader(flag);
    dropPersonId(flag);
    --boundPersons_;
}

void GameData::checkIndexes() const {
    if (boundPersons_ != persons.size())
        rebuildIndexes();
}

const GameData::LeaderIndex& GameData::getLeaders() const {
    checkIndexes();
    return leaders_;
}

namespace {

// The power whose troops the player commands: the played one, else the played person's (the
// neutral power while it roams); none when nobody is played.
const PowerData* actorSide(const GameData& data) {
    if (data.playerPower)
        return data.playerPower;
    return data.playerPerson ? data.playerPerson->getPower() : nullptr;
}

// An actor stationed with another power leads that power's troop: the player neither commands nor
// pays it. Hires and roamers stand in no power's spot and stay with the player.
bool commandedBySide(const GameData& data, const PowerData* side, const UnitData& leader) {
    if (!side)
        return true;
    const PowerData* own = leader.getPower();
    return own == side || own == &data.neutralPower;
}

} // namespace

std::vector<UnitData*> GameData::getActorLeaders() const {
    std::vector<UnitData*> out;
    const PowerData* side = actorSide(*this);
    for (const auto& [id, p] : getLeaders()) {
        if (p->isActor && commandedBySide(*this, side, *p))
            out.push_back(p);
    }
    return out;
}

int32_t GameData::countActorLeaders() const {
    return static_cast<int32_t>(getActorLeaders().size());
}

namespace {

// The tag the variable holds; "@name" is the power the scripts keep in that string variable, which
// may be one raised in play, whose id no script can write.
std::string battlePowerTag(GameData& data, bool attacker) {
    // Reading the variable creates it, and saves carry it from then on.
    std::string tag = data.getVariable(attacker ? "atk_power" : "def_power").text;
    if (!tag.empty() && tag[0] == '@' && data.gameEvent)
        tag = gameEventHooks().firstStringVar(*data.gameEvent, std::string_view(tag).substr(1));
    return tag;
}

} // namespace

std::string GameData::getBattlePowerText(std::string_view item, bool attacker) {
    const std::string tag = battlePowerTag(*this, attacker);
    if (const ScriptData* d = findData("power", tag, item))
        return d->text;
    // A power raised in play has no structure: its record names it.
    if (item == "name")
        if (const PowerData* power = findPower(tag))
            if (!power->id.empty())
                return power->getName();
    return std::string();
}

int32_t GameData::getBattlePowerInt(std::string_view item, bool attacker) {
    const ScriptData* d = findData("power", battlePowerTag(*this, attacker), item);
    return d ? d->number : 0;
}

void GameData::paySoldierSalaries() {
    int64_t total = 0;
    for (const UnitData* leader : getActorLeaders()) {
        if (!leader->isPlayerPerson)
            total += leader->getValue("cost").number;
        for (const std::string& id : leader->troopMembers) {
            if (const auto found = persons.find(id); found != persons.end())
                total += found->second->getValue("cost").number;
        }
    }
    const auto paid = static_cast<int32_t>(static_cast<uint32_t>(total));
    if (paid == 0)
        return;
    ScriptVar& money = getVariable("money");
    money.value = static_cast<int32_t>(static_cast<uint32_t>(money.value) - static_cast<uint32_t>(paid));
    if (gameEvent)
        gameEventHooks().showPayNotice(*gameEvent,
                                       "配下の兵士達に合計 " + std::to_string(paid) + " の給料を支払いました");
}
