#pragma once
// What evaluating a condition needs of the running game. The game manager provides it once the
// game data and the condition-function table exist.
#include <cstdint>
#include <optional>
#include <string>

class ExpresFunc;
class GameEvent;

class ScriptRuntime {
public:
    virtual ~ScriptRuntime() = default;
    // The number of the game data's variable of that name; a missing variable is created with an
    // empty text and 0.
    virtual int32_t numberVariable(const std::string& name) = 0;
    // The game-state object that holds the event runner's string variables.
    virtual const GameEvent& gameEvent() = 0;
    // The condition-function table's answer to the call; nothing when the table has no such name.
    virtual std::optional<int32_t> callConditionFunction(const ExpresFunc& call) = 0;
};
