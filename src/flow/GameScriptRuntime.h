#pragma once
// The running game as conditions see it: the game data's number variables, the game state's
// string variables and the condition functions.
#include "scriptlang/ScriptRuntime.h"

class GameData;

class GameScriptRuntime : public ScriptRuntime {
  public:
    GameScriptRuntime(GameData& data, GameEvent& event) : data_(data), event_(event) {}

    int32_t numberVariable(const std::string& name) override;
    const GameEvent& gameEvent() override { return event_; }
    std::optional<int32_t> callConditionFunction(const ExpresFunc& call) override;

  private:
    GameData& data_;
    GameEvent& event_;
};
