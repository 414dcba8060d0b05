#pragma once
// The dispatch that runs a condition function's call against the game: it reads the game data,
// the game state, the world turn and the battle, so it lives above them all.
#include <cstdint>
#include <optional>

class ExpresFunc;
class GameData;
class GameEvent;

// The function's answer; nothing when the table lacks the name. A missing argument, an argument
// of the wrong kind and any other error become GameException texts that start with the name.
std::optional<int32_t> callConditionFunction(GameData& data, const GameEvent& event, const ExpresFunc& call);
