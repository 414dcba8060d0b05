// Group 3's variable commands: arithmetic on script variables, values of the world pushed into
// them, string variables as lists, and the battle's generals.
#include "battle/BattleWnd.h"
#include "battle/MiniMapWnd.h"
#include "battle/Person.h"
#include "battle/Unit.h"
#include "base/Utility.h"
#include "flow/CommandDispatch.h"
#include "flow/GameEvent.h"
#include "gamedata/GameData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "scriptlang/GameException.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// Wrapping arithmetic, as the conditions' operators do it.
int32_t wrapAdd(int32_t a, int32_t b) {
    // The sum is done in unsigned arithmetic so that overflow wraps instead of being undefined.
    // INT32_MAX + 1 gives INT32_MIN.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int32_t wrapSub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

int32_t wrapMul(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// Division by zero yields 0. Division by -1 is a wrapping negation, because INT32_MIN / -1
// overflows; it yields INT32_MIN itself.
int32_t safeDiv(int32_t a, int32_t b) {
    if (b == 0)
        return 0;
    if (b == -1)
        return wrapSub(0, a);
    return a / b;
}

// A divisor of zero or -1 yields 0. Any value modulo -1 is 0, and INT32_MIN % -1 would overflow.
int32_t safeMod(int32_t a, int32_t b) {
    if (b == 0 || b == -1)
        return 0;
    return a % b;
}

// The wrapped product is divided by 100 and rounded by adding 0.5 and truncating. For example, 25
// * 10 = 250 gives 3.0, which is 3, and -250 gives -2.0, which is -2.
int32_t percent(int32_t a, int32_t b) {
    return static_cast<int32_t>(std::trunc(static_cast<double>(wrapMul(a, b)) * 0.01 + 0.5));
}

// Applies Op to the variable's current value and the operand. The result is checked against the
// variable's rules before it is written back through the same reference.
template <int32_t (*Op)(int32_t, int32_t)> bool arithmetic(CommandArgs& a) {
    const std::string& name = a.scriptVar(0);
    const int32_t value = a.integer(1);
    ScriptVar& var = a.event.gameData->getVariable(name);
    const int32_t result = Op(var.value, value);
    GameData::checkVariableValue(name, result);
    var.value = result;
    return false;
}

bool setCommand(CommandArgs& a) {
    const std::string& name = a.scriptVar(0);
    a.event.gameData->setVariableInt(name, a.integer(1), true);
    return false;
}

// Stores the argument's written text, not an evaluated value.
bool setudCommand(CommandArgs& a) {
    const std::string& name = a.scriptVar(0);
    a.event.gameData->setVariableText(name, a.literal(1), true);
    return false;
}

// Copies the script variable's text into the named string variable as a single entry.
bool storeUDCommand(CommandArgs& a) {
    const std::string& name = a.scriptVar(0);
    const std::string target = a.stringVar(1);
    a.event.setStringVar(target, {a.event.gameData->getVariable(name).text});
    return false;
}

// Re-reads the variable name at varIndex and stores the value as an integer.
void setNumber(CommandArgs& a, size_t varIndex, int32_t value) {
    a.event.gameData->setVariableInt(a.scriptVar(varIndex), value, true);
}

bool pushTurnCommand(CommandArgs& a) {
    a.scriptVar(0);
    // Stores currentTurn() plus one, wrapping on overflow.
    setNumber(a, 0, wrapAdd(a.event.gameData->currentTurn(), 1));
    return false;
}

bool pushRandCommand(CommandArgs& a) {
    a.scriptVar(0);
    setNumber(a, 0, randomInt(0, 100));
    return false;
}

bool pushRand2Command(CommandArgs& a) {
    a.scriptVar(0);
    setNumber(a, 0, randomInt(0, INT32_MAX));
    return false;
}

// A power name takes precedence over a person with the same name. If neither exists, the variable
// is left unchanged.
bool pushMoneyCommand(CommandArgs& a) {
    const std::string name = a.text(0);
    a.scriptVar(1);
    if (const PowerData* power = a.event.gameData->findPower(name))
        setNumber(a, 1, power->money);
    else if (const UnitData* person = a.event.gameData->findPerson(name))
        setNumber(a, 1, person->money);
    return false;
}

// Counts only the registered powers whose active flag is set.
bool pushCountPowerCommand(CommandArgs& a) {
    a.scriptVar(0);
    int32_t count = 0;
    for (const auto& [id, power] : a.event.gameData->powers)
        count += power->active ? 1 : 0;
    setNumber(a, 0, count);
    return false;
}

// An unknown power leaves the variable unchanged.
template <int32_t (*Value)(const PowerData&)> bool pushOfPower(CommandArgs& a) {
    const std::string name = a.text(0);
    a.scriptVar(1);
    if (const PowerData* power = a.event.gameData->findPower(name))
        setNumber(a, 1, Value(*power));
    return false;
}

// The spot count is capped at INT32_MAX so that the cast cannot overflow.
int32_t spotCount(const PowerData& p) {
    return static_cast<int32_t>(std::min<size_t>(p.spots.size(), INT32_MAX));
}

int32_t totalValue(const PowerData& p) {
    return p.getTotalValue();
}

// Stores a power's income, otherwise a spot's gain; anything else leaves the variable unchanged.
bool pushGainCommand(CommandArgs& a) {
    const std::string name = a.text(0);
    a.scriptVar(1);
    if (const PowerData* power = a.event.gameData->findPower(name))
        setNumber(a, 1, power->getIncome());
    else if (const SpotData* spot = a.event.gameData->findSpot(name))
        setNumber(a, 1, spot->gain);
    return false;
}

bool pushCastleCommand(CommandArgs& a) {
    const std::string name = a.text(0);
    a.scriptVar(1);
    if (const SpotData* spot = a.event.gameData->findSpot(name))
        setNumber(a, 1, spot->castle);
    return false;
}

// Both powers must exist, or the variable is left unchanged.
bool pushDiploCommand(CommandArgs& a) {
    const std::string first = a.text(0);
    const std::string second = a.text(1);
    a.scriptVar(2);
    GameData& data = *a.event.gameData;
    const PowerData* p = data.findPower(first);
    const PowerData* q = data.findPower(second);
    if (p && q)
        setNumber(a, 2, data.getFriendship(p, q));
    return false;
}

// Unlike the power commands, an unknown person stores 0.
template <int32_t UnitData::*Field> bool pushOfPerson(CommandArgs& a) {
    const std::string name = a.text(0);
    a.scriptVar(1);
    const UnitData* person = a.event.gameData->findPerson(name);
    setNumber(a, 1, person ? person->*Field : 0);
    return false;
}

// Counts the spot members whose cutAtPlus form equals the tag. Members a, a and b with tag a give
// 2. An unknown spot leaves the variable unchanged.
bool pushConCommand(CommandArgs& a) {
    const std::string spotName = a.text(0);
    const std::string tag = a.text(1);
    a.scriptVar(2);
    const SpotData* spot = a.event.gameData->findSpot(spotName);
    if (!spot)
        return false;
    int32_t count = 0;
    for (const std::string& id : spot->members)
        count += cutAtPlus(id) == tag ? 1 : 0;
    setNumber(a, 2, count);
    return false;
}

// With fewer than three arguments it stores the list's length. Otherwise it sums, for each name's
// tag, that tag's occurrences in the list. For example, entries {x, y, x} give 2 for names {x} and
// 4 for {x, x}.
bool pushVarCommand(CommandArgs& a) {
    const std::vector<std::string>& entries = a.event.stringVarRef(a.stringVar(0));
    if (a.count() < 3) {
        a.scriptVar(1);
        setNumber(a, 1, static_cast<int32_t>(entries.size()));
        return false;
    }
    const std::vector<std::string> names = a.list(1);
    a.scriptVar(2);
    int32_t count = 0;
    for (const std::string& name : names) {
        const std::string tag = cutAtPlus(name);
        count = wrapAdd(count, static_cast<int32_t>(std::count(entries.begin(), entries.end(), tag)));
    }
    setNumber(a, 2, count);
    return false;
}

// Replaces the whole list.
bool setVarCommand(CommandArgs& a) {
    const std::string name = a.stringVar(0);
    a.event.setStringVar(name, a.list(1));
    return false;
}

// The limit is checked before appending, so the list stays unchanged when the error is thrown.
bool addVarCommand(CommandArgs& a) {
    const std::string name = a.stringVar(0);
    const std::vector<std::string> more = a.list(1);
    std::vector<std::string> entries = a.event.stringVarList(name);
    if (entries.size() + more.size() > GameEvent::kMaxStringVarEntries)
        throw LimitError(GameEvent::kStringVarLimitText, false);
    entries.insert(entries.end(), more.begin(), more.end());
    a.event.setStringVar(name, std::move(entries));
    return false;
}

// Removes every occurrence of any listed entry; entries not listed keep their order.
bool subVarCommand(CommandArgs& a) {
    const std::string name = a.stringVar(0);
    const std::vector<std::string> removed = a.list(1);
    std::vector<std::string> entries = a.event.stringVarList(name);
    std::erase_if(entries, [&](const std::string& entry) {
        return std::find(removed.begin(), removed.end(), entry) != removed.end();
    });
    a.event.setStringVar(name, std::move(entries));
    return false;
}

// A missing variable is not created, and a present one is emptied rather than erased.
bool clearVarCommand(CommandArgs& a) {
    const auto it = a.event.stringVars.find(a.stringVar(0));
    if (it != a.event.stringVars.end())
        it->second.clear();
    return false;
}

bool shuffleVarCommand(CommandArgs& a) {
    const auto it = a.event.stringVars.find(a.stringVar(0));
    if (it == a.event.stringVars.end())
        return false;
    randomShuffle(it->second);
    return false;
}

// The index is clamped: with 3 entries, 7 gives entry 2 and -1 gives entry 0. An empty list gives
// an empty result list.
bool storeIndexVarCommand(CommandArgs& a) {
    const std::string name = a.stringVar(0);
    const int32_t index = a.integer(1);
    const std::string result = a.stringVar(2);
    const std::vector<std::string>& entries = a.event.stringVarRef(name);
    if (entries.empty()) {
        a.event.setStringVar(result, {});
        return false;
    }
    const int64_t at = std::clamp<int64_t>(index, 0, static_cast<int64_t>(entries.size()) - 1);
    a.event.setStringVar(result, {entries[static_cast<size_t>(at)]});
    return false;
}

// Side 0 is used by storeAtk and side 1 by storeDef. A missing general or record leaves the
// variable unchanged.
template <int Side> bool storeGeneral(CommandArgs& a) {
    const std::string name = a.stringVar(0);
    const Unit* general = a.event.generalUnits[Side];
    if (general && general->record)
        a.event.setStringVar(name, {general->record->id});
    return false;
}

// Only the texts of the two variables are emptied; their integer values stay.
bool clearBattleRecordCommand(CommandArgs& a) {
    a.event.gameData->getVariable("@battlefield").text.clear();
    a.event.gameData->getVariable("@battleattack").text.clear();
    return false;
}

} // namespace

// Built once on first call. The names map to handlers, including the template instances.
const std::vector<CommandEntry>& variableCommands() {
    static const std::vector<CommandEntry> table = {
        {"set", setCommand},
        {"add", arithmetic<wrapAdd>},
        {"sub", arithmetic<wrapSub>},
        {"mul", arithmetic<wrapMul>},
        {"div", arithmetic<safeDiv>},
        {"mod", arithmetic<safeMod>},
        {"per", arithmetic<percent>},
        {"setud", setudCommand},
        {"storeUD", storeUDCommand},
        {"pushTurn", pushTurnCommand},
        {"pushRand", pushRandCommand},
        {"pushRand2", pushRand2Command},
        {"pushMoney", pushMoneyCommand},
        {"pushCountPower", pushCountPowerCommand},
        {"pushSpot", pushOfPower<spotCount>},
        {"pushForce", pushOfPower<totalValue>},
        {"pushGain", pushGainCommand},
        {"pushCastle", pushCastleCommand},
        {"pushDiplo", pushDiploCommand},
        {"pushLevel", pushOfPerson<&UnitData::level>},
        {"pushLoyal", pushOfPerson<&UnitData::loyal>},
        {"pushMerits", pushOfPerson<&UnitData::merits>},
        {"pushCon", pushConCommand},
        {"pushVar", pushVarCommand},
        {"setVar", setVarCommand},
        {"addVar", addVarCommand},
        {"subVar", subVarCommand},
        {"clearVar", clearVarCommand},
        {"shuffleVar", shuffleVarCommand},
        {"storeIndexVar", storeIndexVarCommand},
        {"storeAtk", storeGeneral<0>},
        {"storeDef", storeGeneral<1>},
        {"clearBattleRecord", clearBattleRecordCommand},
    };
    return table;
}
