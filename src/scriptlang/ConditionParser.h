#pragma once
// Reads the parenthesised condition of an if or while statement into an expression tree by
// operator precedence. There is no grouping and no unary operator.
#include "scriptlang/ExpresElement.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>

class ScriptTokenizer;

// Operator texts and their levels: a lower level binds more tightly.
extern const std::map<std::string_view, int32_t> operatorPriorities;

// Conditions are outside input; beyond this many operators one is refused.
constexpr int32_t kMaxConditionOperators = 4096;

struct ConditionResult {
    std::unique_ptr<ExpresElement> root; // none when the condition is invalid
    bool tooManyOperators = false;
};

// Reads from "(" up to and including the closing ")".
ConditionResult parseCondition(ScriptTokenizer& tokens);
