/*
 * Forwards number-variable reads to the game data, and condition calls to the free function with
 * both game data and game state.
 */
#include "flow/GameScriptRuntime.h"

#include "flow/ConditionFunctionCalls.h"
#include "gamedata/GameData.h"

int32_t GameScriptRuntime::numberVariable(const std::string& name) {
    return data_.getVariable(name).value;
}

std::optional<int32_t> GameScriptRuntime::callConditionFunction(const ExpresFunc& call) {
    return ::callConditionFunction(data_, event_, call);
}
