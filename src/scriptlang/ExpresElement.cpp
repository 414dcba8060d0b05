/*
 * Evaluates condition trees. Numbers give themselves. Words read number variables, and "@" words
 * give text through the reader the game state sets. Calls go to the runtime's condition functions.
 * Binary nodes apply their operator with 32-bit wrapping arithmetic, and comparisons and logic
 * give 0 or 1. Small text helpers for word arguments sit here as well.
 */
#include "scriptlang/ExpresElement.h"

#include "base/Globals.h"
#include "scriptlang/GameException.h"
#include "scriptlang/ScriptRuntime.h"

#include <string_view>
#include <typeinfo>

// Numbers and calls keep this empty text, so when the other side of "==" is an "@" word, they
// compare as the empty string.
std::string ExpresElement::evalString(ScriptRuntime&) const {
    return std::string();
}

bool ExpresElement::isString() const {
    return false;
}

int32_t ExpresNum::evalInt(ScriptRuntime&) const {
    return value;
}

int32_t ExpresString::evalInt(ScriptRuntime& game) const {
    return game.numberVariable(text);
}

namespace {

// Stays null until setWordReader runs; until then readWord falls back to the word's own text.
WordReader wordReader = nullptr;

} // namespace

void setWordReader(WordReader read) {
    wordReader = read;
}

std::string readWord(const GameEvent& event, const ExpresString& word) {
    return wordReader ? wordReader(event, word) : word.text;
}

std::string ExpresString::evalString(ScriptRuntime& game) const {
    return readWord(game.gameEvent(), *this);
}

// Only "@" words switch "==" and "!=" to text comparison. Other words compare by their number
// variable.
bool ExpresString::isString() const {
    return !text.empty() && text[0] == '@';
}

// A call the runtime does not answer evaluates to 0, or throws a GameException naming the function
// when debugMode is set.
int32_t ExpresFunc::evalInt(ScriptRuntime& game) const {
    if (const std::optional<int32_t> result = game.callConditionFunction(*this))
        return *result;
    if (debugMode)
        throw GameException(name + "：関数名が間違ってます");
    return 0;
}

namespace {

// Keeps the low 32 bits as a two's-complement value, so 2147483647 + 1 gives -2147483648.
int32_t wrap(int64_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

// Percent: right percent of left, half rounded up, from the wrapped product.
int32_t percent(int32_t left, int32_t right) {
    const int32_t product = wrap(static_cast<int64_t>(left) * right);
    // Example: 7 % 30 gives 210 * 0.01 + 0.5 = 2.6, which becomes 2. The cast truncates toward
    // zero, so a product of -210 gives -2.1 + 0.5 = -1.6, which becomes -1.
    return static_cast<int32_t>(static_cast<double>(product) * 0.01 + 0.5);
}

int32_t divide(int32_t left, int32_t right) {
    if (right == 0)
        return 0;
    // INT32_MIN / -1 would overflow, so the negation is done in 64 bits and wrapped, giving
    // INT32_MIN back. Division by zero gives 0, and other quotients truncate toward zero.
    if (right == -1)
        return wrap(-static_cast<int64_t>(left));
    return left / right;
}

} // namespace

namespace {

// In the order evaluation tests them.
constexpr std::string_view kOperatorTexts[] = {"==", "!=", "%", "+", "-",  "*", "/",
                                               "<=", ">=", "<", ">", "&&", "||"};

// Points operatorText at static texts, so the node does not depend on where the given text lives.
// An unknown text becomes empty, and such a node evaluates to 0.
std::string_view fixedOperatorText(std::string_view op) {
    if (op.empty() || op.size() > 2)
        return std::string_view();
    for (const std::string_view fixed : kOperatorTexts) {
        if (fixed[0] == op[0] && fixed == op)
            return fixed;
    }
    return std::string_view();
}

} // namespace

ExpresBin::ExpresBin(std::string_view op, std::unique_ptr<ExpresElement> l, std::unique_ptr<ExpresElement> r)
    : operatorText(fixedOperatorText(op)), left(std::move(l)), right(std::move(r)) {}

// Operands are evaluated right first for text equality and for ">" and ">=", and left first
// everywhere else.
int32_t ExpresBin::evalInt(ScriptRuntime& game) const {
    const std::string_view op = operatorText;
    if (op == "==" || op == "!=") {
        bool equal;
        if (!left->isString() && !right->isString()) {
            const int32_t l = left->evalInt(game);
            equal = l == right->evalInt(game);
        } else {
            const std::string r = right->evalString(game);
            equal = left->evalString(game) == r;
        }
        return (op == "==") == equal ? 1 : 0;
    }
    // "&&" and "||" skip the right operand once the left operand decides the result.
    if (op == "&&") {
        if (left->evalInt(game) == 0)
            return 0;
        return right->evalInt(game) != 0 ? 1 : 0;
    }
    if (op == "||") {
        if (left->evalInt(game) != 0)
            return 1;
        return right->evalInt(game) != 0 ? 1 : 0;
    }
    if (op == ">=" || op == ">") {
        const int32_t r = right->evalInt(game);
        const int32_t l = left->evalInt(game);
        return (op == ">=" ? l >= r : l > r) ? 1 : 0;
    }
    const int32_t l = left->evalInt(game);
    const int32_t r = right->evalInt(game);
    if (op == "%")
        return percent(l, r);
    if (op == "+")
        return wrap(static_cast<int64_t>(l) + r);
    if (op == "-")
        return wrap(static_cast<int64_t>(l) - r);
    if (op == "*")
        return wrap(static_cast<int64_t>(l) * r);
    if (op == "/")
        return divide(l, r);
    if (op == "<=")
        return l <= r ? 1 : 0;
    if (op == "<")
        return l < r ? 1 : 0;
    return 0;
}

void freeExpression(ExpresElement* node) {
    delete node;
}

const ExpresString& castToExpresString(const ExpresElement& node) {
    return dynamic_cast<const ExpresString&>(node);
}

// When there is no "+", find gives npos, so the whole text comes back.
std::string cutAtPlus(const std::string& text) {
    return text.substr(0, text.find('+'));
}

std::string stripAtPrefix(const std::string& text) {
    if (!text.empty() && text[0] == '@')
        return text.substr(1);
    return text;
}
