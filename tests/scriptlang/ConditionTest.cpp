// Condition trees: how they are read and what they are worth.
#include "scriptlang/ScriptTestUtil.h"

#include "scriptlang/ConditionParser.h"
#include "scriptlang/GameException.h"
#include "scriptlang/ScriptTokenizer.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace {

using namespace scripttest;

// Each text is parsed and dumped. The expected trees show that arithmetic and comparison operators
// share one level, read left to right, so 1 + 2 * 3 groups as (1 + 2) * 3. They also show that &&
// binds tighter than ||, and that words dump quoted while numbers dump bare. Nested parentheses, a
// call inside a call's argument list and a lone value that is a number are all refused.
TEST(Condition, Trees) {
    const struct {
        const char* text;
        const char* tree; // "" when refused
    } cases[] = {
        {"(1 + 2 * 3 == 9)", "(((1 + 2) * 3) == 9)"},
        {"(10 - 2 - 3 > 0)", "(((10 - 2) - 3) > 0)"},
        {"(a >= 10 && b < 3 || c)", "((('a' >= 10) && ('b' < 3)) || 'c')"},
        {"(a || b && c)", "('a' || ('b' && 'c'))"},
        {"(a < b == c)", "(('a' < 'b') == 'c')"},
        {"(a == 1 && b == 2)", "(('a' == 1) && ('b' == 2))"},
        {"(x % 50 != 0)", "(('x' % 50) != 0)"},
        {"(isPeace(powerA, powerB))", "isPeace('powerA', 'powerB')"},
        {"(f(1, -2))", "f(1, -2)"},
        {"(f())", "f()"},
        {"(f(a,))", "f('a')"},
        {"(f(@) == @)", "(f('@') == '')"},
        {"(count(x) + 1 > y)", "((count('x') + 1) > 'y')"},
        {"(x)", "'x'"},
        {"(-x)", "'-x'"},
        {"(x + 1 > 2)", "(('x' + 1) > 2)"},
        {"(x*2 > 3)", "(('x' * 2) > 3)"},
        {"(a\n ==\n\n b)", "('a' == 'b')"},
        // Forms the summary calls faulty that the algorithm accepts.
        {"(a b +)", "('a' + 'b')"},
        {"(+ a b)", "('a' + 'b')"},
        {"(1 == 1)", "(1 == 1)"},
        {"(a + f(1) g)", ""},
        // Refused.
        {"(1)", ""},
        {"()", ""},
        {"x", ""},
        {"(x+1 > 2)", ""},
        {"(a == )", ""},
        {"( == b)", ""},
        {"(a b)", ""},
        {"(- 5)", ""},
        {"((a + b) > 3)", ""},
        {"(f(a b))", ""},
        {"(f(g(1)))", ""},
        {"(f(a)", ""},
        {"(x ==", ""},
        {"(3(a))", ""},
        {"(a + + b)", ""},
    };
    for (const auto& c : cases) {
        const auto tree = condition(c.text);
        // A refused text gives a null tree, which is compared as the empty string so that it
        // matches the "" entries.
        EXPECT_EQ(tree ? dump(tree.get()) : "", c.tree) << c.text;
    }
}

// A condition may run over line breaks and leaves the tokenizer just past its closing parenthesis,
// so the next read gives "next". A condition cut off by the end of the text gives a null root and
// leaves nothing more to read.
TEST(Condition, ConditionsSpanLinesAndEndWithTheFile) {
    ScriptTokenizer tokens;
    tokens.reset("(a ==\n b) next\n(a ==\n");
    EXPECT_NE(parseCondition(tokens).root, nullptr);
    EXPECT_EQ(tokens.readToken(), "next");
    EXPECT_EQ(parseCondition(tokens).root, nullptr);
    EXPECT_EQ(tokens.readToken(), "");
}

int32_t valueOf(const std::string& text, StubRuntime& game) {
    const auto tree = condition(text);
    EXPECT_NE(tree, nullptr) << text;
    // For a refused text the helper returns INT32_MIN + 1, a value no case in this file expects,
    // so a parse failure cannot pass as a right answer.
    return tree ? tree->evalInt(game) : INT32_MIN + 1;
}

// The expected values wrap at 32 bits, and % is not a remainder here. They fit (a * b + 50) / 100
// truncated toward zero: 7 % 50 gives (350 + 50) / 100 = 4, and -149 % 1 gives -99 / 100 = 0. With
// top, INT32_MAX * 200 wraps to -200, and (-200 + 50) / 100 = -1. Division by zero gives 0, and an
// oversized literal is held at INT32_MAX.
TEST(Condition, ArithmeticWrapsAt32Bits) {
    const struct {
        const char* text;
        int32_t value;
    } cases[] = {
        {"(200 % 15)", 30},
        {"(7 % 50)", 4},
        {"(-150 % 1)", -1},
        {"(-149 % 1)", 0},
        {"(5 % 0)", 0},
        {"(top % 200)", -1},
        {"(big % 1)", -21474835},
        {"(1 + 2 * 3)", 9},
        {"(7 / 2)", 3},
        {"(-7 / 2)", -3},
        {"(7 / 0)", 0},
        {"(0 / 0)", 0},
        {"(big / -1)", INT32_MIN},
        {"(big / 1)", INT32_MIN},
        {"(-5 / -1)", 5},
        {"(top + 1)", INT32_MIN},
        {"(big - 1)", INT32_MAX},
        {"(top * 2)", -2},
        {"(big * -1)", INT32_MIN},
        {"(99999999999 + 0)", INT32_MAX},
        {"(3 < 4)", 1},
        {"(4 <= 4)", 1},
        {"(4 > 4)", 0},
        {"(4 >= 4)", 1},
        {"(3 && 5)", 1},
        {"(0 || 0)", 0},
        {"(2 || 0)", 1},
    };
    for (const auto& c : cases) {
        // A fresh runtime for each case keeps number variables created by reads in one case out of
        // the next.
        StubRuntime game;
        game.numbers["big"] = INT32_MIN;
        game.numbers["top"] = INT32_MAX;
        EXPECT_EQ(valueOf(c.text, game), c.value) << c.text;
    }
}

TEST(Condition, WordsReadTheTwoVariableStores) {
    const struct {
        const char* text;
        int32_t value;
    } cases[] = {
        {"(x == 5)", 1},      {"(x)", 5},          {"(missing == 0)", 1}, {"(@a == abc)", 1},
        {"(@a == @b)", 0},    {"(@a == @c)", 1},   {"(abc == abc)", 1},   {"(@a != abc)", 0},
        {"(@empty == 5)", 1}, {"(@none == 5)", 1}, {"(@a == 5)", 0},      {"(@a > 3)", 1},
        {"(abc == ABC)", 1},
    };
    // An unset number such as "missing" reads as 0. "(@a > 3)" reads the number stored under "@a"
    // (4), while "(@a == abc)" compares the first text of string variable "a".
    for (const auto& c : cases) {
        StubRuntime game;
        game.numbers["x"] = 5;
        game.numbers["@a"] = 4;
        game.event.stringVars["a"] = {"abc", "second"};
        game.event.stringVars["b"] = {"xyz"};
        game.event.stringVars["c"] = {"abc"};
        game.event.stringVars["empty"] = {};
        EXPECT_EQ(valueOf(c.text, game), c.value) << c.text;
    }
}

// Reading an unset number variable returns 0 and also adds it to the store. A lone "@" reads the
// number variable whose name is empty.
TEST(Condition, ReadingANumberVariableCreatesIt) {
    StubRuntime game;
    EXPECT_EQ(valueOf("(x == 5)", game), 0);
    EXPECT_EQ(game.numbers.count("x"), 1u);
    EXPECT_EQ(valueOf("(@ == 0)", game), 1);
    EXPECT_EQ(game.numbers.count(""), 1u);
}

// The recorded calls show that && and || skip their right side once the left side decides the
// result. The operators > and >= evaluate their right operand before the left; every other binary
// operator here goes left first.
TEST(Condition, OrderOfEvaluation) {
    const struct {
        const char* text;
        std::vector<std::string> calls;
    } cases[] = {
        {"(0 && f())", {}},
        {"(1 || f())", {}},
        {"(1 && f())", {"f"}},
        {"(0 || f())", {"f"}},
        {"(l() == r())", {"l", "r"}},
        {"(l() != r())", {"l", "r"}},
        // A function compared as a text has an empty text and is not called.
        {"(@s == r())", {}},
        {"(l() + r())", {"l", "r"}},
        {"(l() % r())", {"l", "r"}},
        {"(l() <= r())", {"l", "r"}},
        {"(l() < r())", {"l", "r"}},
        {"(l() >= r())", {"r", "l"}},
        {"(l() > r())", {"r", "l"}},
    };
    for (const auto& c : cases) {
        StubRuntime game;
        game.functions = {{"f", 1}, {"l", 2}, {"r", 3}};
        valueOf(c.text, game);
        EXPECT_EQ(game.calls, c.calls) << c.text;
    }
}

// With debugMode off, an unknown function yields 0, so the comparison with 0 holds. With it on,
// evaluating the tree throws a GameException that names the function.
TEST(Condition, UnknownConditionFunction) {
    GlobalsGuard guard;
    StubRuntime game;
    debugMode = false;
    EXPECT_EQ(valueOf("(nothing(1) == 0)", game), 1);
    debugMode = true;
    const auto tree = condition("(1 + nothing(1))");
    try {
        tree->evalInt(game);
        FAIL() << "no error";
    } catch (const GameException& e) {
        EXPECT_STREQ(e.what(), "nothing：関数名が間違ってます");
    }
}

// evaluate and evaluateList resolve "@" words through the string variables and return a plain word
// as itself. stringVarValue and stringVarList look the word up as a variable name, with or without
// "@". An empty or missing variable gives "" and an empty list, and the empty word evaluates to a
// list holding one "".
TEST(Condition, StringVariableServices) {
    GameEvent event;
    event.stringVars["list"] = {"a", "b"};
    event.stringVars["none"] = {};
    const struct {
        const char* word;
        std::string value;
        std::string varValue;
        std::vector<std::string> list;
        std::vector<std::string> varList;
    } cases[] = {
        {"@list", "a", "a", {"a", "b"}, {"a", "b"}},
        {"list", "list", "a", {"list"}, {"a", "b"}},
        {"@none", "", "", {}, {}},
        {"@missing", "", "", {}, {}},
        {"", "", "", {""}, {}},
        {"@", "", "", {}, {}},
    };
    for (const auto& c : cases) {
        const ExpresString word(c.word);
        EXPECT_EQ(ExpresString::evaluate(event, word), c.value) << c.word;
        EXPECT_EQ(event.stringVarValue(word), c.varValue) << c.word;
        EXPECT_EQ(ExpresString::evaluateList(event, word), c.list) << c.word;
        EXPECT_EQ(event.stringVarList(word), c.varList) << c.word;
    }
}

// castToExpresString hands back the same object or throws std::bad_cast. isString holds only for a
// word starting with "@". cutAtPlus keeps the text before the first "+", or all of it when there
// is none. stripAtPrefix drops exactly one leading "@".
TEST(Condition, NodeHelpers) {
    const ExpresNum number(3);
    const ExpresString word("@w");
    EXPECT_EQ(&castToExpresString(word), &word);
    EXPECT_THROW(castToExpresString(number), std::bad_cast);
    EXPECT_TRUE(word.isString());
    EXPECT_FALSE(ExpresString("w@").isString());
    EXPECT_FALSE(ExpresString("").isString());
    EXPECT_FALSE(number.isString());
    EXPECT_EQ(cutAtPlus("knight+2"), "knight");
    EXPECT_EQ(cutAtPlus("knight"), "knight");
    EXPECT_EQ(cutAtPlus("+1"), "");
    EXPECT_EQ(stripAtPrefix("@@x"), "@x");
    EXPECT_EQ(stripAtPrefix("x@"), "x@");
    EXPECT_EQ(stripAtPrefix(""), "");
}

} // namespace
