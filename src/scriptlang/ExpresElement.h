#pragma once
// Condition trees and the single-node arguments of commands and condition functions. A tree is
// evaluated against the running game to a signed 32-bit value: 0 is false.
#include "scriptlang/ScriptPool.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class GameEvent;
class ScriptRuntime;

class ExpresElement;

// The arguments of a call.
using ExpresArguments =
    std::vector<std::unique_ptr<ExpresElement>, ScriptPoolAllocator<std::unique_ptr<ExpresElement>>>;

class ExpresElement {
public:
    virtual ~ExpresElement() = default;
    static void* operator new(size_t bytes) { return scriptPoolAllocate(bytes); }
    static void operator delete(void* p, size_t bytes) { scriptPoolFree(p, bytes); }
    virtual int32_t evalInt(ScriptRuntime& game) const = 0;
    virtual std::string evalString(ScriptRuntime& game) const;
    virtual bool isString() const;
};

class ExpresNum : public ExpresElement {
public:
    explicit ExpresNum(int32_t v) : value(v) {}
    int32_t evalInt(ScriptRuntime& game) const override;
    int32_t value = 0;
};

class ExpresString : public ExpresElement {
public:
    explicit ExpresString(std::string t) : text(std::move(t)) {}
    // The number variable named by the text as written.
    int32_t evalInt(ScriptRuntime& game) const override;
    // An "@" word reads the event runner's string variable; any other word is itself.
    std::string evalString(ScriptRuntime& game) const override;
    bool isString() const override;

    // The first entry of the string variable an "@" word names (empty when it has none); any other
    // word unchanged.
    static std::string evaluate(const GameEvent& event, const ExpresString& word);
    // All entries of the string variable an "@" word names; any other word as a one-entry list.
    static std::vector<std::string> evaluateList(const GameEvent& event, const ExpresString& word);

    std::string text;
};

// How evalString reads a word against the game state. The game state owns the string variables and
// sets this to ExpresString::evaluate when it is built, so every runtime's game state has set it.
using WordReader = std::string (*)(const GameEvent& event, const ExpresString& word);
void setWordReader(WordReader read);
// The word read with the reader the game state set, as evalString reads it; the word itself while
// none is set.
std::string readWord(const GameEvent& event, const ExpresString& word);

class ExpresFunc : public ExpresElement {
public:
    explicit ExpresFunc(std::string n) : name(std::move(n)) {}
    int32_t evalInt(ScriptRuntime& game) const override;
    std::string name;
    ExpresArguments arguments;
};

class ExpresBin : public ExpresElement {
public:
    // The text views one of the fixed operator texts; any other is kept as an empty text.
    ExpresBin(std::string_view op, std::unique_ptr<ExpresElement> l, std::unique_ptr<ExpresElement> r);
    int32_t evalInt(ScriptRuntime& game) const override;
    std::string_view operatorText;
    std::unique_ptr<ExpresElement> left;
    std::unique_ptr<ExpresElement> right;
};

// Frees a tree; the operands go with their operator.
void freeExpression(ExpresElement* node);

// The node as a word; std::bad_cast when it is of another class.
const ExpresString& castToExpresString(const ExpresElement& node);
// The part before the first "+": a person id gives back its unit tag.
std::string cutAtPlus(const std::string& text);
// The text without a leading "@".
std::string stripAtPrefix(const std::string& text);
