#pragma once
// The condition functions that scripts call inside if and while conditions: the table of their
// names and numbers, and the dispatch that runs a call against the game.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

class ExpresFunc;
class GameData;
class GameEvent;

using ConditionFunctionTable = std::map<std::string, int32_t, std::less<>>;

// Filled once at start-up; a second call changes nothing.
void buildConditionFunctionTable();
const ConditionFunctionTable& conditionFunctionTable();

// The function's answer; nothing when the table lacks the name. A missing argument, an argument
// of the wrong kind and any other error become GameException texts that start with the name.
std::optional<int32_t> callConditionFunction(GameData& data, const GameEvent& event, const ExpresFunc& call);
