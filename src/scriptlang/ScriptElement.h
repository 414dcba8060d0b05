#pragma once
// The elements a script structure holds. Code vectors and list blocks hold plain pointers because a
// member list may repeat one entry and copies of a block share their entries; the owner frees a
// tree with freeScriptElement.
#include "scriptlang/ExpresElement.h"
#include "scriptlang/ScriptPool.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class ScriptElement;

// Code vectors and list blocks.
using ScriptElements = std::vector<ScriptElement*, ScriptPoolAllocator<ScriptElement*>>;

class ScriptElement {
public:
    virtual ~ScriptElement() = default;
    static void* operator new(size_t bytes) { return scriptPoolAllocate(bytes); }
    static void operator delete(void* p, size_t bytes) { scriptPoolFree(p, bytes); }
};

struct ScriptPlace;

class ScriptData : public ScriptElement {
public:
    ScriptData(std::string t, int32_t n) : text(std::move(t)), number(n) {}
    std::string text;
    int32_t number = 0;
    // Where the value was written (a line in the padding after number); none for built-in items.
    int32_t line = 0;
    const std::string* file = nullptr;
    ScriptPlace place() const;
};

class ScriptBlock : public ScriptElement {
public:
    ScriptElements elements;
};

class ScriptSet : public ScriptElement {
public:
    std::set<std::string> names;
};

// Where a statement was written, for the errors it raises when it runs.
struct ScriptPlace {
    const std::string* file = nullptr;
    int32_t line = 0;
};
inline ScriptPlace ScriptData::place() const {
    return ScriptPlace{file, line};
}
// One lasting copy per file name: the places of the statements point at it.
const std::string* internScriptFileName(std::string_view name);

class ScriptFunc : public ScriptElement {
public:
    explicit ScriptFunc(std::string n) : name(std::move(n)) {}
    std::string name;
    ExpresArguments arguments;
    ScriptPlace place;
};

class ScriptIF : public ScriptElement {
public:
    explicit ScriptIF(std::unique_ptr<ExpresElement> c) : condition(std::move(c)) {}
    std::unique_ptr<ExpresElement> condition;
    ScriptElements thenStatements;
    ScriptElements elseStatements;
    ScriptPlace place;
};

class ScriptWhile : public ScriptElement {
public:
    explicit ScriptWhile(std::unique_ptr<ExpresElement> c) : condition(std::move(c)) {}
    std::unique_ptr<ExpresElement> condition;
    ScriptElements body;
    ScriptPlace place;
};

class ScriptBattle : public ScriptElement {
public:
    ScriptElements body;
};

// Frees the element and everything it owns; an entry repeated in a block is freed once.
void freeScriptElement(ScriptElement* element);

struct ScriptElementFree {
    void operator()(ScriptElement* element) const { freeScriptElement(element); }
};
using ScriptElementPtr = std::unique_ptr<ScriptElement, ScriptElementFree>;
