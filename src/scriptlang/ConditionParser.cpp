/*
 * Parses a condition with a shunting-yard scheme. An operand token pushes a leaf node. An operator
 * token first folds the stacked operators of equal or tighter level into binary nodes, then stacks
 * itself. A "(" after a word turns that word into a call. Malformed input never throws: it returns
 * a result with no root.
 */
#include "scriptlang/ConditionParser.h"

#include "scriptlang/ScriptTokenizer.h"

#include <string>
#include <vector>

const std::map<std::string_view, int32_t> operatorPriorities = {
    {"==", 1}, {"!=", 1}, {">=", 1}, {"<=", 1}, {"&&", 2}, {"||", 3}, {"<", 1},
    {">", 1},  {"+", 0},  {"-", 0},  {"%", 0},  {"*", 0},  {"/", 0},
};

namespace {

// Numeric tokens become numbers. A lone "@" becomes an empty word among the condition's operands
// but stays the word "@" as a call argument.
std::unique_ptr<ExpresElement> operandNode(std::string_view token, bool loneAtIsEmpty) {
    if (isScriptNumber(token))
        return std::make_unique<ExpresNum>(parseScriptNumber(token));
    if (loneAtIsEmpty && token == "@")
        return std::make_unique<ExpresString>(std::string());
    return std::make_unique<ExpresString>(std::string(token));
}

constexpr CharSet kOperatorStarts("=!<>&|+-%*/");

// Most tokens of a condition are operands; they are told apart by their first byte.
std::map<std::string_view, int32_t>::const_iterator findOperator(std::string_view t) {
    // Words and other tokens longer than two bytes never reach the map lookup.
    if (t.empty() || t.size() > 2 || !kOperatorStarts.has(static_cast<unsigned char>(t[0])))
        return operatorPriorities.end();
    return operatorPriorities.find(t);
}

class Shunt {
public:
    // Pops the right operand first, then the left, and replaces both with one node for the top
    // operator. It returns false when fewer than two operands stand, as with "a == == b", which
    // has no unary reading.
    bool reduce() {
        if (operands.size() < 2)
            return false;
        auto right = std::move(operands.back());
        operands.pop_back();
        auto left = std::move(operands.back());
        operands.pop_back();
        operands.push_back(
            std::make_unique<ExpresBin>(operators.back().first, std::move(left), std::move(right)));
        operators.pop_back();
        return true;
    }

    std::vector<std::unique_ptr<ExpresElement>> operands;
    std::vector<std::pair<std::string_view, int32_t>> operators;
};

// Turns the word before "(" into a call and reads its single-token arguments.
bool readCall(ScriptTokenizer& tokens, Shunt& shunt) {
    if (shunt.operands.empty())
        return false;
    // Only a bare word can name a call. A "(" after a number or after a finished call is refused,
    // and a "(" with no operand before it is refused too, because there is no grouping.
    const auto* word = dynamic_cast<const ExpresString*>(shunt.operands.back().get());
    if (!word)
        return false;
    auto call = std::make_unique<ExpresFunc>(word->text);
    call->arguments.reserve(2);
    for (;;) {
        // Each argument is a single token, so "f(a b)" fails at the separator check. An empty
        // token means the input ran out. "f()" gives a call with no arguments.
        const std::string_view a = tokens.readToken();
        if (a.empty())
            return false;
        if (a == ")")
            break;
        call->arguments.push_back(operandNode(a, false));
        const std::string_view s = tokens.readToken();
        if (s == ")")
            break;
        if (s != ",")
            return false;
    }
    // The call takes its name's place, so the operators around it see it as one operand.
    shunt.operands.back() = std::move(call);
    return true;
}

} // namespace

ConditionResult parseCondition(ScriptTokenizer& tokens) {
    ConditionResult result;
    if (tokens.readToken() != "(")
        return result;
    Shunt shunt;
    shunt.operands.reserve(8);
    shunt.operators.reserve(8);
    int32_t operatorCount = 0;
    for (;;) {
        const std::string_view t = tokens.readToken();
        if (t == ")")
            break;
        if (t.empty())
            return result;
        if (const auto op = findOperator(t); op != operatorPriorities.end()) {
            // The count covers the whole condition, so an overlong chain is refused before its
            // tree grows. The flag lets the caller tell this case from a syntax error.
            if (++operatorCount > kMaxConditionOperators) {
                result.tooManyOperators = true;
                return result;
            }
            // Folding on equal levels makes one level group from the left. For "a + b == 3", the
            // "==" (level 1) first folds "a + b" (level 0), and the end of input then builds (a +
            // b) == 3.
            while (!shunt.operators.empty() && op->second >= shunt.operators.back().second) {
                if (!shunt.reduce())
                    return result;
            }
            shunt.operators.emplace_back(op->first, op->second);
            continue;
        }
        if (t == "(") {
            if (!readCall(tokens, shunt))
                return result;
            continue;
        }
        shunt.operands.push_back(operandNode(t, true));
    }
    while (!shunt.operators.empty()) {
        if (!shunt.reduce())
            return result;
    }
    // A condition must reduce to a single tree, and a lone number is refused. So "(1)" is invalid,
    // while "(x)" and "(1 == 1)" are accepted.
    if (shunt.operands.size() != 1 || dynamic_cast<const ExpresNum*>(shunt.operands.front().get()))
        return result;
    result.root = std::move(shunt.operands.front());
    return result;
}
