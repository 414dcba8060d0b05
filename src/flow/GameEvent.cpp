/*
 * Keeps the event runner's string variables and name lookups, and wires the runner into the rest
 * of the game. Reads of variable names drop one leading '@', and a missing name reads as an empty
 * string or list. The constructor registers the word reader, the game-data hook table, the world
 * host, the world-UI host and the battle host, so those parts call back into this runner. reset
 * releases a battle's units, objects and pools; teardown runs reset and then frees images,
 * characters, the commanders' units and deleted persons, in that order.
 */
#include "flow/GameEvent.h"

#include "battle/BattleWnd.h"
#include "battle/MiniMapWnd.h"
#include "battle/Person.h"
#include "battle/Unit.h"
#include "battle/Block.h"
#include "engine/ui/ChildOwner.h"
#include "battle/Enemy.h"
#include "battle/Missile.h"
#include "battle/ObjectPool.h"
#include "battle/RushMissile.h"
#include "flow/GameManager.h"
#include "engine/GameView.h"
#include "base/Globals.h"
#include "base/Utility.h"
#include "engine/ui/FrontView.h"
#include "flow/GameBattleHost.h"
#include "flow/GameWorldHost.h"
#include "flow/GameWorldUiHost.h"
#include "flow/Player.h"
#include "base/HeadlessTrace.h"
#include "gamedata/UnitData.h"
#include "gamedata/WorldHooks.h"
#include "platform/Encoding.h"
#include "scriptlang/ExpresElement.h"
#include "scriptlang/GameException.h"
#include "scriptlang/ScriptTokenizer.h"
#include "world/Spot.h"

#include <cstdio>
#include <stdexcept>
#include <string_view>

namespace {

std::string_view withoutAt(std::string_view text) {
    // Only one '@' is removed: "@@x" is looked up as "@x".
    if (!text.empty() && text[0] == '@')
        text.remove_prefix(1);
    return text;
}

const std::vector<std::string>* findVar(const GameEvent& event, std::string_view name) {
    const auto it = event.stringVars.find(name);
    return it == event.stringVars.end() ? nullptr : &it->second;
}

std::string firstEntry(const GameEvent& event, std::string_view name) {
    const auto* entries = findVar(event, name);
    // A missing variable and an empty list both read as an empty string.
    if (!entries || entries->empty())
        return std::string();
    return entries->front();
}

std::vector<std::string> allEntries(const GameEvent& event, std::string_view name) {
    const auto* entries = findVar(event, name);
    return entries ? *entries : std::vector<std::string>();
}

} // namespace

std::string GameEvent::stringVarValue(std::string_view name) const {
    return firstEntry(*this, withoutAt(name));
}

std::string GameEvent::stringVarValue(const ExpresString& word) const {
    return stringVarValue(std::string_view(word.text));
}

std::vector<std::string> GameEvent::stringVarList(std::string_view name) const {
    return allEntries(*this, withoutAt(name));
}

const std::vector<std::string>& GameEvent::stringVarRef(std::string_view name) const {
    // Missing names get one shared empty list, so the returned reference always refers to a living
    // vector.
    static const std::vector<std::string> none;
    const auto* entries = findVar(*this, withoutAt(name));
    return entries ? *entries : none;
}

std::vector<std::string> GameEvent::stringVarList(const ExpresString& word) const {
    return stringVarList(std::string_view(word.text));
}

// Rejects a list over kMaxStringVarEntries before storing anything, so the old value stays on a
// throw; names are stored as given, without dropping '@'.
void GameEvent::setStringVar(std::string_view name, std::vector<std::string> entries) {
    // A list doubled in a loop would otherwise eat the memory.
    if (entries.size() > kMaxStringVarEntries)
        throw LimitError(kStringVarLimitText, false);
    const auto it = stringVars.find(name);
    if (it != stringVars.end())
        it->second = std::move(entries);
    else
        stringVars.emplace(std::string(name), std::move(entries));
}

std::string ExpresString::evaluate(const GameEvent& event, const ExpresString& word) {
    // A word without a leading '@' is its own value; "@x" reads the first entry of variable x.
    if (word.text.empty() || word.text[0] != '@')
        return word.text;
    return firstEntry(event, std::string_view(word.text).substr(1));
}

std::vector<std::string> ExpresString::evaluateList(const GameEvent& event, const ExpresString& word) {
    // A literal becomes a one-entry list, while a missing variable gives an empty list.
    if (word.text.empty() || word.text[0] != '@')
        return {word.text};
    return allEntries(event, std::string_view(word.text).substr(1));
}

Unit* GameEvent::findBattleUnit(std::string_view name, bool allowDisplayName) const {
    const auto it = battleUnits.find(name);
    if (it != battleUnits.end())
        return it->second;
    // By display name only when allowed: a linear scan over the units' record names returns the
    // first match in the map's order, so with two units of one name the map's order decides.
    if (!allowDisplayName)
        return nullptr;
    for (const auto& [id, unit] : battleUnits) {
        if (unit && unit->record && unit->record->unitName == name)
            return unit;
    }
    return nullptr;
}

Spot* GameEvent::findSpotObject(std::string_view name) const {
    // Null both when no object has the name and when the object is not a Spot.
    return dynamic_cast<Spot*>(findMapObject(name));
}

SpotElm* GameEvent::findMapObject(std::string_view name) const {
    const auto it = spotObjects.find(name);
    return it == spotObjects.end() ? nullptr : it->second.get();
}

namespace {

// Entries are matched by position, so their order must follow GameEventHooks' declaration.
const GameEventHooks kGameEventHooks = {
    [](GameEvent& event) { event.clearSpotObjects(); },
    [](GameEvent& event) { event.clearScript(); },
    [](GameEvent& event, std::string_view text, int32_t number, std::string_view sound, std::string_view face) {
        event.logNotice(text, number, sound, face);
    },
    [](const GameEvent& event, std::string_view name) { return event.findSpotObject(name); },
    [](GameEvent& event, const std::string& text) {
        // Without a player the text is not shown at all.
        Player* player = event.playerController();
        if (!player)
            return;
        player->clearSelection();
        player->showDialog(text, "", 1, 100, nullptr);
        player->redrawMainMenu();
    },
    [](GameEvent& event) {
        if (Player* player = event.playerController())
            player->spotMusic = false;
        // The next world stage tiles the loaded game's picture again.
        if (GameView* view = event.manager ? event.manager->gameWindow.view() : nullptr)
            view->releaseWorldTiles();
    },
    [](const GameEvent& event, std::string_view name) {
        // Goes through stringVarRef, so a leading '@' is dropped and no list is copied.
        const std::vector<std::string>& entries = event.stringVarRef(name);
        return entries.empty() ? std::string() : entries.front();
    },
};

} // namespace

// waitCounter starts at kNoneValue, so the first wait command loads its count instead of counting
// down.
GameEvent::GameEvent() : waitCounter(kNoneValue) {
    setWordReader(&ExpresString::evaluate);
    // The game data calls the runner through this table.
    setGameEventHooks(&kGameEventHooks);
    // The world turn calls the runner, the player and the windows through this one.
    installWorldHost();
    // The world-map windows call the flow through this host.
    setWorldUiHost(&gameWorldUiHost());
    // The battle asks the player's side and the windows through its host.
    installBattleHost();
}

plat::Rect GameEvent::screenBounds() {
    return plat::Rect{0, 0, screenWidth, screenHeight};
}

GameEvent::~GameEvent() = default;

void GameEvent::reset() {
    for (BattleMsgBoard& board : msgBoards)
        board.makeIdle();
    // Clears the lookups that findBattleUnit reads.
    battleUnits.clear();
    battleObjects.clear();
    breakableUnits.clear();
    tileSet.clear();
    ObjectPool::releaseAll();
    Missile::resetCapNotice();
    ChildOwner::releaseAllLinks();
    Block::resetPool();
    RushMissile::releaseAll();
}

void GameEvent::teardown() {
    reset();
    eventImages.clear();
    eventCharas.clear();
    // Commanders' units are released after reset has cleared the unit and object maps.
    for (Person* commander : std::initializer_list<Person*>{player, enemy1, enemy2})
        if (commander)
            commander->releaseUnits();
    // After the units, which point at their records.
    if (manager)
        manager->gameData.releaseDeletedPersons();
}

bool GameEvent::isBusy() const {
    // Busy while any script frame remains or the hero flag or the first extra flag is still
    // moving.
    return !scriptFrames.empty() || heroFlag.isMoving() || extraFlags[0].isMoving();
}

void GameEvent::clearScript() {
    scriptFrames.clear();
    raisedPowerNotices.clear();
    stepsWithoutYield_ = 0;
    // Clearing the string variables makes every '@' word evaluate to empty afterwards.
    stringVars.clear();
    worldMusicFlag = false;
}

void GameEvent::logNotice(std::string_view text, int32_t number, std::string_view sound, std::string_view face) {
    // Each notice adds four entries in a fixed order (text, number as text, sound, face), so
    // readers step through the log by four.
    noticeLog.emplace_back(text);
    noticeLog.push_back(formatInt(number));
    noticeLog.emplace_back(sound);
    noticeLog.emplace_back(face);
    traceHeadless("notice", text);
}
