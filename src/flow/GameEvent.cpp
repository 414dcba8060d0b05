#include "flow/GameEvent.h"

#include "battle/BattleStandIn.h"
#include "battle/Enemy.h"
#include "engine/GameManager.h"
#include "flow/Player.h"
#include "gamedata/UnitData.h"
#include "scriptlang/ExpresElement.h"

#include <string_view>

namespace {

std::string_view withoutAt(std::string_view text) {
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
    if (!entries || entries->empty())
        return std::string();
    return entries->front();
}

std::vector<std::string> allEntries(const GameEvent& event, std::string_view name) {
    const auto* entries = findVar(event, name);
    return entries ? *entries : std::vector<std::string>();
}

} // namespace

std::string GameEvent::stringVarValue(const ExpresString& word) const {
    return firstEntry(*this, withoutAt(word.text));
}

std::vector<std::string> GameEvent::stringVarList(const ExpresString& word) const {
    return allEntries(*this, withoutAt(word.text));
}

std::string ExpresString::evaluate(const GameEvent& event, const ExpresString& word) {
    if (word.text.empty() || word.text[0] != '@')
        return word.text;
    return firstEntry(event, std::string_view(word.text).substr(1));
}

std::vector<std::string> ExpresString::evaluateList(const GameEvent& event, const ExpresString& word) {
    if (word.text.empty() || word.text[0] != '@')
        return {word.text};
    return allEntries(event, std::string_view(word.text).substr(1));
}

Unit* GameEvent::findBattleUnit(std::string_view name, bool allowDisplayName) const {
    const auto it = battleUnits.find(name);
    if (it != battleUnits.end())
        return it->second;
    if (!allowDisplayName)
        return nullptr;
    for (const auto& [id, unit] : battleUnits) {
        if (unit && unit->person && unit->person->unitName == name)
            return unit;
    }
    return nullptr;
}

Spot* GameEvent::findSpotObject(std::string_view name) const {
    const auto it = spotObjects.find(name);
    return it == spotObjects.end() ? nullptr : it->second;
}

GameEvent::GameEvent() = default;
GameEvent::~GameEvent() = default;

void GameEvent::setupTitleMenu(GameManager& owner) {
    manager = &owner;
    if (!player_) {
        player_ = std::make_unique<Player>();
        enemies_[0] = std::make_unique<Enemy>(2);
        enemies_[1] = std::make_unique<Enemy>(4);
    }
    player = player_.get();
    enemy = enemies_[0].get();
}

void GameEvent::startEmptyStage(int32_t mode) {
    gameMode = mode;
    if (!manager)
        return;
    manager->gameWindow.resetForStage(0);
    manager->task.resetForStage();
}

void GameEvent::startTitleStage() {
    startEmptyStage(0);
}

void GameEvent::startWorldStage() {
    startEmptyStage(1);
}

void GameEvent::startBattleStage() {
    battleRunning = false;
    startEmptyStage(2);
}

void GameEvent::startPrologueStage() {
    startEmptyStage(4);
}

void GameEvent::startSelectStage() {
    startEmptyStage(5);
}

void GameEvent::teardown() {}

void GameEvent::hideSpotMarks() {}
