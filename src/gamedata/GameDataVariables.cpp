/*
 * Keeps the game's named script variables in a multimap from name to owned ScriptVar entries, so
 * one name can hold several entries told apart by their text. Every setter goes through
 * addVariable, where replace first erases all entries of the name, and setVariableInt also
 * range-checks "@gamemode". Relations between two powers are stored as variables whose names join
 * a prefix with both ids. Friendship and league names come from pairName and so do not depend on
 * argument order, while the truce name keeps the order given. Common fronts are entries of "@com_"
 * plus a power's id, with the partner's id as text and the end turn as value.
 */
#include "gamedata/GameData.h"

#include "scriptlang/GameException.h"
#include "scriptlang/ScriptTokenizer.h"

#include <algorithm>
#include <climits>
#include <string>

// The returned reference points at the heap ScriptVar owned by the entry, so it stays usable after
// later insertions until that entry is erased.
ScriptVar& GameData::addVariable(std::string_view name, std::string_view text, int32_t value, bool replace) {
    if (replace)
        eraseVariable(name);
    // Entries of one name keep the order they were added in.
    auto entry = std::make_unique<ScriptVar>(ScriptVar{std::string(text), value});
    return *variables.emplace(std::string(name), std::move(entry))->second;
}

// No range check is made here, unlike setVariableInt.
void GameData::setVariableText(std::string_view name, std::string_view text, bool replace) {
    addVariable(name, text, 0, replace);
}

void GameData::setVariableInt(std::string_view name, int32_t value, bool replace) {
    checkVariableValue(name, value);
    addVariable(name, std::string_view(), value, replace);
}

void GameData::checkVariableValue(std::string_view name, int32_t value) {
    // A loaded game takes its mode from here: a mode the game has not would make every save unreadable.
    if (name == "@gamemode" && (value < 0 || value >= kGameModeCount))
        throw LimitError("@gamemodeの値が範囲外です（0から" + std::to_string(kGameModeCount - 1) + "まで）",
                         false);
}

void GameData::eraseVariable(std::string_view name) {
    const auto [first, last] = variables.equal_range(name);
    variables.erase(first, last);
}

// Only this entry's text is compared. erase hands back the next iterator, and last stays valid
// because it lies outside the erased entries.
void GameData::eraseVariable(std::string_view name, std::string_view text) {
    auto [it, last] = variables.equal_range(name);
    while (it != last) {
        if (it->second->text == text)
            it = variables.erase(it);
        else
            ++it;
    }
}

bool GameData::variableExists(std::string_view name) const {
    return variables.find(name) != variables.end();
}

// lower_bound lands on the first entry of the name, that is, the oldest one. A read of an absent
// name creates an entry with empty text and 0, so variableExists is true for that name afterwards.
ScriptVar& GameData::getVariable(std::string_view name) {
    const auto it = variables.lower_bound(name);
    if (it != variables.end() && it->first == name)
        return *it->second;
    return addVariable(name, std::string_view(), 0, false);
}

// The returned vector is a member that is cleared by the next call, so a caller that makes further
// calls must copy it first.
const std::vector<ScriptVar*>& GameData::getVariableEntries(std::string_view name) {
    variableEntries_.clear();
    const auto [first, last] = variables.equal_range(name);
    for (auto it = first; it != last; ++it)
        variableEntries_.push_back(it->second.get());
    return variableEntries_;
}

const std::vector<ScriptVar*>& GameData::findVariableEntries(std::string_view name, std::string_view text) {
    foundVariableEntries_.clear();
    const auto [first, last] = variables.equal_range(name);
    for (auto it = first; it != last; ++it) {
        if (it->second->text == text)
            foundVariableEntries_.push_back(it->second.get());
    }
    return foundVariableEntries_;
}

// Example: prefix "@frd_" with ids "B" and "A" swaps the ids and gives "@frd_AB", the same name as
// ("A", "B").
std::string GameData::pairName(std::string_view prefix, std::string_view idA, std::string_view idB) {
    // Byte order, unsigned, a prefix before the longer text; two pairs may share a name ("ab" + "c"
    // and "a" + "bc"), which save files rely on.
    const bool swap = idB < idA;
    std::string name(prefix);
    name.append(swap ? idB : idA);
    name.append(swap ? idA : idB);
    return name;
}

int32_t GameData::getFriendship(const PowerData* a, const PowerData* b) {
    if (!a || !b)
        return kNoneValue;
    return getVariable(pairName("@frd_", a->id, b->id)).value;
}

void GameData::setFriendship(const PowerData& a, const PowerData& b, int32_t value) {
    // kNoneValue is stored as it is; other values are clamped, so 150 becomes 100 and -5 becomes
    // 0. Replacing keeps at most one entry per pair.
    if (value != kNoneValue)
        value = std::clamp(value, 0, 100);
    setVariableInt(pairName("@frd_", a.id, b.id), value, true);
}

bool GameData::hasFriendship(const PowerData& a, const PowerData& b) const {
    return variableExists(pairName("@frd_", a.id, b.id));
}

namespace {

// An end turn of -1 means no end. The difference is taken in 64 bits so that it cannot overflow:
// end 10 at turn 7 gives 3, and end 5 at turn 7 is clamped to 0.
int32_t turnsLeft(int32_t endTurn, int32_t turn) {
    if (endTurn == -1)
        return INT32_MAX;
    const int64_t left = static_cast<int64_t>(endTurn) - turn;
    return static_cast<int32_t>(std::clamp<int64_t>(left, 0, INT32_MAX));
}

} // namespace

int32_t GameData::getLeagueTurnsLeft(const PowerData* a, const PowerData* b) {
    if (!a || !b)
        return 0;
    return turnsLeft(getVariable(pairName("@leg_", a->id, b->id)).value, currentTurn());
}

void GameData::setLeague(const PowerData& a, const PowerData& b, int32_t endTurn) {
    setVariableInt(pairName("@leg_", a.id, b.id), endTurn, true);
}

int32_t GameData::getTruceTurnsLeft(const PowerData* a, const PowerData* b) {
    if (!a || !b)
        return 0;
    // The name is not put through pairName, so truces between (a, b) and (b, a) are separate
    // entries.
    return turnsLeft(getVariable("@trc_" + a->id + b->id).value, currentTurn());
}

void GameData::setTruce(const PowerData& a, const PowerData& b, int32_t endTurn) {
    setVariableInt("@trc_" + a.id + b.id, endTurn, true);
}

const std::set<PowerData*>& GameData::getCommonFrontPartners(const PowerData* power) {
    commonFrontPartners_.clear();
    if (!power)
        return commonFrontPartners_;
    const int32_t turn = currentTurn();
    for (const ScriptVar* entry : getVariableEntries("@com_" + power->id)) {
        // An entry whose end turn equals the current turn is already over. Unknown partner ids are
        // skipped, and the set drops duplicates.
        if (entry->value <= turn)
            continue;
        if (PowerData* partner = findPower(entry->text))
            commonFrontPartners_.insert(partner);
    }
    return commonFrontPartners_;
}

void GameData::setCommonFront(const PowerData& partner, const PowerData& power, int32_t endTurn) {
    const std::string name = "@com_" + power.id;
    const std::vector<ScriptVar*>& entries = findVariableEntries(name, partner.id);
    // The first entry with this partner's id is reused, so repeated calls update one entry instead
    // of adding more.
    ScriptVar& entry = entries.empty() ? addVariable(name, partner.id, 0, false) : *entries.front();
    entry.value = endTurn;
}

int32_t GameData::getPairVariable(const PowerData& a, const PowerData& b, std::string_view prefix) {
    // For example, the prefix "frd" becomes "@frd_", the same name getFriendship reads.
    std::string fullPrefix = "@";
    fullPrefix.append(prefix);
    fullPrefix += '_';
    return getVariable(pairName(fullPrefix, a.id, b.id)).value;
}
