/*
 * Evaluates script condition functions. callConditionFunction looks the name up in the condition
 * table, and the number found selects a case of Functions::run. Each case reads its arguments
 * through Arguments and answers with an integer, most often a 0-or-1 flag. A name missing from the
 * table yields no value. A missing argument surfaces as std::out_of_range and a mistyped one as
 * std::bad_cast; both are turned into GameExceptions that name the function, while LimitError
 * passes through.
 */
#include "flow/ConditionFunctionCalls.h"

#include "battle/DungeonFloor.h"
#include "battle/Enemy.h"
#include "battle/TimeWnd.h"
#include "base/Utility.h"
#include "flow/GameEvent.h"
#include "flow/Player.h"
#include "gamedata/GameData.h"
#include "gamedata/PowerData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "scriptlang/ConditionFunctions.h"
#include "scriptlang/ExpresElement.h"
#include "scriptlang/GameException.h"
#include "world/GameCtrl.h"
#include "world/GraphSearch.h"
#include "world/Spot.h"

#include <algorithm>
#include <climits>
#include <set>
#include <stdexcept>
#include <typeinfo>

namespace {

int32_t flag(bool b) {
    return b ? 1 : 0;
}

int32_t countOf(size_t n) {
    // Sizes beyond INT32_MAX are clamped rather than wrapped into negative counts.
    return static_cast<int32_t>(std::min<size_t>(n, INT32_MAX));
}

// Names are reduced by cutAtPlus, and those that become equal collapse into one set entry.
std::set<std::string> cutAll(const std::vector<std::string>& names) {
    std::set<std::string> cut;
    for (const std::string& name : names)
        cut.insert(cutAtPlus(name));
    return cut;
}

// The arguments of one call, read the ways the functions need them. A missing argument throws
// std::out_of_range, one of the wrong kind std::bad_cast.
class Arguments {
  public:
    Arguments(const ExpresArguments& args, const GameEvent& event) : args_(args), event_(event) {}

    size_t size() const { return args_.size(); }
    bool empty() const { return args_.empty(); }

    const ExpresString& word(size_t i) const { return castToExpresString(node(i)); }
    // The raw text of a word, not evaluated.
    const std::string& asWritten(size_t i) const { return word(i).text; }
    std::string value(size_t i) const { return ExpresString::evaluate(event_, word(i)); }
    std::vector<std::string> list(size_t i) const { return ExpresString::evaluateList(event_, word(i)); }
    // The word read as the name of a string variable, giving that variable's whole list.
    std::vector<std::string> variableList(size_t i) const { return event_.stringVarList(word(i)); }
    std::string variableValue(size_t i) const { return event_.stringVarValue(word(i)); }
    int32_t number(size_t i) const { return dynamic_cast<const ExpresNum&>(node(i)).value; }

  private:
    const ExpresElement& node(size_t i) const {
        // at() throws std::out_of_range for a missing argument, and a null slot counts as a wrong
        // kind, just like a mistyped one.
        const ExpresElement* e = args_.at(i).get();
        if (!e)
            throw std::bad_cast();
        return *e;
    }

    const ExpresArguments& args_;
    const GameEvent& event_;
};

// One evaluation: binds the game data, the event and the call's arguments, and run dispatches on
// the table number.
class Functions {
  public:
    Functions(GameData& data, const GameEvent& event, const ExpresArguments& args)
        : data_(data), event_(event), args_(args, event) {}

    int32_t run(int32_t number);

  private:
    const GameCtrl* ctrl() const { return data_.gameCtrl; }
    // False whenever there is no GameCtrl, so the cases that test its flags then give 0.
    bool ctrlFlag(bool GameCtrl::*member) const { return ctrl() && ctrl()->*member; }

    int32_t isComTurn();
    int32_t personFlag(bool (*test)(const UnitData&));
    int32_t countGain();
    int32_t countMoney();
    int32_t countPower();
    int32_t isWar();
    int32_t isLeague();
    int32_t isInvade();
    int32_t isDungeon();
    int32_t inVar();
    int32_t conVar();
    int32_t eqVar();
    int32_t isPlayer();
    int32_t isNpc();
    int32_t isAlive();
    int32_t isEnemy();
    int32_t inPower();
    int32_t inSpot();
    int32_t inRoamSpot();
    int32_t isJoin();
    int32_t ptest();
    int32_t inBattle();
    int32_t isDead();
    int32_t isAllDead();
    int32_t isPlayerDead();
    int32_t sideDead(const Unit* general, const Person* commander);

    GameData& data_;
    const GameEvent& event_;
    Arguments args_;
};

int32_t Functions::run(int32_t number) {
    switch (number) {
    case 0:
        return flag(ctrlFlag(&GameCtrl::gameClear));
    case 1:
        return flag(data_.gameCtrl && data_.gameCtrl->isPeace());
    case 2:
        return flag(data_.isSpectator());
    case 3:
        return flag(event_.gameMode == 1);
    case 4:
        return flag(event_.gameMode == 2);
    case 5:
        // 1 while the variable formed from "@evtend_" and the word as written still holds 0.
        return flag(data_.getVariable("@evtend_" + args_.asWritten(0)).value == 0);
    case 6:
        // A random number from randomInt(0, 100), not a flag.
        return randomInt(0, 100);
    case 7:
        return flag(ctrlFlag(&GameCtrl::newTurn));
    case 8:
        return flag(!event_.worldMusicFlag);
    case 9:
        return flag(ctrlFlag(&GameCtrl::playerTurn));
    case 10:
        return flag(ctrlFlag(&GameCtrl::playerEnd));
    case 11:
        return flag(args_.asWritten(0) == data_.scenarioName);
    case 12:
        return isComTurn();
    case 100:
        return isPlayer();
    case 101:
        return isNpc();
    case 102:
        return isAlive();
    case 103:
        // Cases 103 to 110 test one person, found by the evaluated first argument; an unknown
        // person gives 0.
        return personFlag([](const UnitData& p) { return p.isMaster; });
    case 104:
        return personFlag([](const UnitData& p) { return p.getPower()->id.empty(); });
    case 105:
        return isEnemy();
    case 106:
        return personFlag([](const UnitData& p) -> bool { return p.isLeader; });
    case 107:
        return personFlag([](const UnitData& p) { return p.isUniqueMember; });
    case 108:
        return personFlag([](const UnitData& p) { return !p.locationSpot.empty(); });
    case 109:
        return personFlag([](const UnitData& p) { return p.isMasterOrTalent(); });
    case 110:
        return personFlag([](const UnitData& p) { return p.isAvailable(); });
    case 200:
        // One-based turn count, added in unsigned arithmetic so it cannot overflow as a signed
        // value: internal turn 0 gives 1.
        return static_cast<int32_t>(static_cast<uint32_t>(data_.currentTurn()) + 1u);
    case 201: {
        const PowerData* power = data_.findPower(args_.value(0));
        // An unknown power gives 0 rather than an error.
        return power ? countOf(power->spots.size()) : 0;
    }
    case 202: {
        const PowerData* power = data_.findPower(args_.value(0));
        return power ? power->getTotalValue() : 0;
    }
    case 203:
        return countGain();
    case 204:
        return countMoney();
    case 205:
        return data_.gameMode;
    case 206:
        return countPower();
    case 300:
        return inPower();
    case 301:
        return inSpot();
    case 302:
        return inBattle();
    case 303:
        return inRoamSpot();
    case 400:
        return isJoin();
    case 401:
        return isWar();
    case 402:
        return isLeague();
    case 403:
        return isInvade();
    case 404:
        return isDungeon();
    case 405:
        // Returns the variable's value itself, not a flag.
        return data_.getVariable("@dun_" + args_.asWritten(0)).value;
    case 500:
        // The number of entries in the string variable that the first argument names.
        return countOf(args_.variableList(0).size());
    case 501:
        return inVar();
    case 502:
        return conVar();
    case 503:
        return eqVar();
    case 600:
        return isDead();
    case 601:
        return isAllDead();
    case 700:
        return isPlayerDead();
    case 701:
        // Cases 701 and 702 test the two sides: the first general unit with the player, and the
        // second with enemy1.
        return sideDead(event_.generalUnits[0], event_.player);
    case 702:
        return sideDead(event_.generalUnits[1], event_.enemy1);
    case 703:
        // 1 once the battle clock shows zero or less time left.
        return flag(timeWnd.timeLeft() <= 0);
    case 900:
        return ptest();
    default:
        return 0;
    }
}

int32_t Functions::isComTurn() {
    if (!ctrlFlag(&GameCtrl::computerTurn))
        return 0;
    // ctrl() is not null here, since ctrlFlag returned false without it.
    const PowerData* current = ctrl()->currentPower();
    // With no argument: any power not under player control. With one argument: exactly the named
    // power.
    if (args_.empty())
        return flag(current && !current->playerControlled);
    const std::string id = args_.value(0);
    return flag(current && current->id == id);
}

int32_t Functions::personFlag(bool (*test)(const UnitData&)) {
    const UnitData* person = data_.findPerson(args_.value(0));
    return flag(person && test(*person));
}

int32_t Functions::countGain() {
    const std::string name = args_.value(0);
    // A power name is tried before a spot name, so a name shared by both gives the power's income.
    if (const PowerData* power = data_.findPower(name))
        return power->getIncome();
    if (const SpotData* spot = data_.findSpot(name))
        return spot->gain;
    return 0;
}

int32_t Functions::countMoney() {
    const std::string name = args_.value(0);
    if (const PowerData* power = data_.findPower(name))
        return power->money;
    if (const UnitData* person = data_.findPerson(name))
        return person->money;
    return 0;
}

int32_t Functions::countPower() {
    // Only powers whose active flag is set are counted.
    return countOf(static_cast<size_t>(std::count_if(
        data_.powers.begin(), data_.powers.end(), [](const auto& entry) { return entry.second->active; })));
}

int32_t Functions::isWar() {
    const std::string a = args_.value(0);
    const std::string b = args_.value(1);
    const PowerData* powerA = data_.findPower(a);
    const PowerData* powerB = data_.findPower(b);
    if (!powerA || !powerB)
        return 0;
    // 1 when the pair's war variable is positive; an unknown power on either side gives 0.
    return flag(data_.getPairVariable(*powerA, *powerB, "war") > 0);
}

int32_t Functions::isLeague() {
    const std::string a = args_.value(0);
    const std::string b = args_.value(1);
    const PowerData* powerA = data_.findPower(a);
    const PowerData* powerB = data_.findPower(b);
    if (!powerA || !powerB)
        return 0;
    return flag(data_.getLeagueTurnsLeft(powerA, powerB) > 0);
}

int32_t Functions::isInvade() {
    const PowerData* power = data_.findPower(args_.value(0));
    return flag(power && power->id == data_.getVariable("@battleattack").text);
}

int32_t Functions::isDungeon() {
    if (!event_.dungeonMap)
        return 0;
    if (args_.empty())
        return 1;
    // With one argument only the floor tag is compared. With two, the floor number is also
    // compared, written one-based against the zero-based floorIndex: floorIndex 2 matches 3. The
    // sum is done in 64 bits.
    if (args_.size() == 1)
        return flag(args_.asWritten(0) == event_.currentDungeonFloor.tag);
    const int64_t floor = args_.number(1);
    const DungeonFloor& current = event_.currentDungeonFloor;
    return flag(args_.asWritten(0) == current.tag && floor == int64_t{current.floorIndex} + 1);
}

int32_t Functions::inVar() {
    if (args_.empty())
        return 0;
    // 1 when every name from argument 1 onward, after list expansion, is in the variable's list,
    // with both sides compared after cutAtPlus. Given only the variable, the answer is 1.
    const std::set<std::string> entries = cutAll(args_.variableList(0));
    for (size_t i = 1; i < args_.size(); ++i) {
        for (const std::string& name : args_.list(i)) {
            if (!entries.count(cutAtPlus(name)))
                return 0;
        }
    }
    return 1;
}

int32_t Functions::conVar() {
    if (args_.empty())
        return 0;
    std::vector<std::string> entries = args_.variableList(0);
    for (std::string& entry : entries)
        entry = cutAtPlus(entry);
    // Counts occurrences, not distinct names: entries [a, a, b] and names [a, b] give 2 + 1 = 3.
    // Only argument 1 is searched for.
    int64_t total = 0;
    for (const std::string& name : args_.list(1))
        total += std::count(entries.begin(), entries.end(), cutAtPlus(name));
    return countOf(static_cast<size_t>(total));
}

int32_t Functions::eqVar() {
    if (args_.empty())
        return 0;
    const std::string first = args_.variableValue(0);
    const std::string other = args_.value(1);
    // Both the variable's value and the evaluated second argument pass through cutAtPlus before
    // they are compared.
    return flag(cutAtPlus(first) == cutAtPlus(other));
}

int32_t Functions::isPlayer() {
    const std::string name = args_.value(0);
    // A power is the player's when it is under player control or its master is the hero person.
    // The power lookup wins over a person of the same name.
    if (const PowerData* power = data_.findPower(name)) {
        if (power->playerControlled)
            return 1;
        const UnitData* hero = data_.getHeroPerson();
        return flag(hero && hero == power->getMaster());
    }
    if (const UnitData* person = data_.findPerson(name))
        return flag(person->isPlayerPerson || person == data_.getHeroPerson());
    return 0;
}

int32_t Functions::isNpc() {
    // Gives 0 as soon as a named power is player-controlled or a named person is a player person.
    // Unknown names are skipped, and no arguments give 1.
    for (size_t i = 0; i < args_.size(); ++i) {
        for (const std::string& name : args_.list(i)) {
            if (const PowerData* power = data_.findPower(name)) {
                if (power->playerControlled)
                    return 0;
            } else if (const UnitData* person = data_.findPerson(name); person && person->isPlayerPerson) {
                return 0;
            }
        }
    }
    return 1;
}

int32_t Functions::isAlive() {
    // Every named power must be active, and every other name must be a known person; an unknown
    // name gives 0.
    for (size_t i = 0; i < args_.size(); ++i) {
        for (const std::string& name : args_.list(i)) {
            if (const PowerData* power = data_.findPower(name)) {
                if (!power->active)
                    return 0;
            } else if (!data_.findPerson(name)) {
                return 0;
            }
        }
    }
    return 1;
}

int32_t Functions::isEnemy() {
    const std::string a = args_.value(0);
    const std::string b = args_.value(1);
    const UnitData* personA = data_.findPerson(a);
    const UnitData* personB = data_.findPerson(b);
    if (!personA || !personB)
        return 0;
    const PowerData* powerA = personA->getPower();
    // Persons in different powers are enemies. Within one power with a non-empty id they are not.
    // Persons whose power has an empty id are enemies only under different leaders.
    if (powerA != personB->getPower())
        return 1;
    if (!powerA->id.empty())
        return 0;
    return flag(personA->getLeader() != personB->getLeader());
}

int32_t Functions::inPower() {
    const PowerData* power = data_.findPower(args_.value(0));
    if (!power || !power->active)
        return 0;
    std::set<std::string> tags;
    // Argument names are not cut, so a person must be written as its cut id to match a tag. A spot
    // name must instead be a spot held by this power.
    for (const UnitData* person : power->getPersons())
        tags.insert(cutAtPlus(person->id));
    for (size_t i = 1; i < args_.size(); ++i) {
        for (const std::string& name : args_.list(i)) {
            if (const SpotData* spot = data_.findSpot(name)) {
                if (spot->getPower() != power)
                    return 0;
            } else if (!tags.count(name)) {
                return 0;
            }
        }
    }
    return 1;
}

int32_t Functions::inSpot() {
    const SpotData* spot = data_.findSpot(args_.value(0));
    if (!spot)
        return 0;
    std::set<std::string> tags;
    // Same test as inPower, against the spot's member set: every listed name must equal a member's
    // cut id.
    for (const std::string& id : spot->members)
        tags.insert(cutAtPlus(id));
    for (size_t i = 1; i < args_.size(); ++i) {
        for (const std::string& name : args_.list(i)) {
            if (!tags.count(name))
                return 0;
        }
    }
    return 1;
}

int32_t Functions::inRoamSpot() {
    const SpotData* spot = data_.findSpot(args_.value(0));
    if (!spot)
        return 0;
    for (size_t i = 1; i < args_.size(); ++i) {
        for (const std::string& name : args_.list(i)) {
            // Each named person must exist and stand at the spot by getSpot; the spot's member set
            // plays no part.
            const UnitData* person = data_.findPerson(name);
            if (!person || person->getSpot() != spot)
                return 0;
        }
    }
    return 1;
}

int32_t Functions::isJoin() {
    const std::string a = args_.value(0);
    const std::string b = args_.value(1);
    const PowerData* powerA = data_.findPower(a);
    const PowerData* powerB = data_.findPower(b);
    if (!powerA || !powerB)
        return 0;
    SpotSet borders;
    for (const SpotData* spot : powerA->getSpots()) {
        // borders gathers what collectAdjacentSpots finds for powerB around each of powerA's
        // spots, and the first non-empty result gives 1.
        collectAdjacentSpots(borders, spot->getMapObject(), powerB, 0);
        if (!borders.empty())
            return 1;
    }
    return 0;
}

int32_t Functions::ptest() {
    if (args_.empty())
        return 0;
    const SpotData* spot = data_.findSpot(args_.asWritten(0));
    if (!spot)
        return 0;
    // Counts the spot's members whose cut id equals the second argument; both arguments are read
    // as written, not evaluated.
    const std::string& name = args_.asWritten(1);
    return countOf(
        static_cast<size_t>(std::count_if(spot->members.begin(), spot->members.end(),
                                          [&](const std::string& id) { return cutAtPlus(id) == name; })));
}

int32_t Functions::inBattle() {
    if (args_.empty())
        return 0;
    for (size_t i = 0; i < args_.size(); ++i) {
        for (const std::string& name : args_.list(i)) {
            // In game mode 2 units are looked up through the event, otherwise through battleWnd;
            // one missing name gives 0.
            const Unit* unit =
                event_.gameMode == 2 ? event_.findBattleUnit(name, true) : battleWnd.findUnit(name);
            if (!unit)
                return 0;
        }
    }
    return 1;
}

int32_t Functions::isDead() {
    if (args_.empty())
        return 0;
    for (size_t i = 0; i < args_.size(); ++i) {
        // A name not found counts as dead, and a single living unit gives 0.
        const Unit* unit = event_.findBattleUnit(args_.asWritten(i), true);
        if (unit && !unit->dead)
            return 0;
    }
    return 1;
}

int32_t Functions::isAllDead() {
    if (args_.empty())
        return 0;
    const Unit* unit = event_.findBattleUnit(args_.asWritten(0), true);
    if (!unit)
        return 0;
    // The named unit's side must have all its units dead and corpseCount at 0.
    return flag(Person::allUnitsDead(unit->side) && event_.corpseCount == 0);
}

int32_t Functions::isPlayerDead() {
    // While corpseCount is positive the answer is 0. Then: no player person gives 1; a player not
    // found in battle, or alive, gives 0; any argument gives 1; otherwise the stored isDead flag
    // decides.
    if (event_.corpseCount > 0)
        return 0;
    const UnitData* player = data_.playerPerson;
    if (!player)
        return 1;
    const Unit* unit = event_.findBattleUnit(player->id, false);
    if (!unit || !unit->dead)
        return 0;
    if (!args_.empty())
        return 1;
    return flag(player->isDead);
}

int32_t Functions::sideDead(const Unit* general, const Person* commander) {
    if (event_.corpseCount > 0)
        return 0;
    // The general's death decides at once; otherwise every unit under the commander must be dead.
    if (general && general->dead)
        return 1;
    return flag(Person::allUnitsDead(commander));
}

} // namespace

std::optional<int32_t> callConditionFunction(GameData& data, const GameEvent& event, const ExpresFunc& call) {
    const ConditionFunctionTable& table = conditionFunctionTable();
    const auto it = table.find(call.name);
    if (it == table.end())
        return std::nullopt;
    try {
        return Functions(data, event, call.arguments).run(it->second);
    } catch (const std::out_of_range&) {
        throw GameException(call.name + "：条件式関数でエラーが発生しました\n引数の個数が間違ってます");
    } catch (const std::bad_cast&) {
        throw GameException(
            call.name + "：関数でエラーが発生しました\n引数の指定が間違ってます\n（数値と文字列の指定違い）");
    } catch (const LimitError&) {
        throw;
    } catch (const std::exception&) {
        throw GameException(call.name + "：条件式関数でエラーが発生しました");
    }
}
