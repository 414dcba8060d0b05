#pragma once
// The condition functions that scripts call inside if and while conditions: the table of their
// names and numbers. The game answers the calls (flow/ConditionFunctionCalls.h).
#include <cstdint>
#include <map>
#include <string>

using ConditionFunctionTable = std::map<std::string, int32_t, std::less<>>;

// Filled once at start-up; a second call changes nothing.
void buildConditionFunctionTable();
const ConditionFunctionTable& conditionFunctionTable();
