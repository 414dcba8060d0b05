#pragma once
// One structure of a script (its items by name) and the table of the structures of one kind (by
// tag). Keys sort by bytes.
#include "scriptlang/ScriptElement.h"
#include "scriptlang/ScriptPool.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ScriptStruct {
public:
    struct Item {
        std::string name;
        ScriptElementPtr element;
    };
    using Items = std::vector<Item, ScriptPoolAllocator<Item>>;

    static void* operator new(size_t bytes) { return scriptPoolAllocate(bytes); }
    static void operator delete(void* p, size_t bytes) { scriptPoolFree(p, bytes); }

    // Nothing when the item is absent.
    ScriptElement* find(std::string_view item) const;
    // An item keeps its first element: a later one for the same name is freed.
    void add(std::string_view item, ScriptElementPtr element);
    // Adds the items in their order and leaves the list empty.
    void append(Items& items);
    // In order of their names.
    const Items& items() const;

    // Whether a head of this structure was met in the given parser pass.
    bool seenIn(uint32_t pass) const { return seenInPass_ == pass; }
    void markSeen(uint32_t pass) { seenInPass_ = pass; }

private:
    // Items are appended as they are read and put in order when first looked at, so that a
    // structure of any size is built in n log n.
    void settle() const;

    mutable Items items_;
    mutable size_t settled_ = 0;
    uint32_t seenInPass_ = 0;
};

class ScriptStructTable {
public:
    using Structs =
        std::map<std::string, std::unique_ptr<ScriptStruct>, std::less<>,
                 ScriptPoolAllocator<std::pair<const std::string, std::unique_ptr<ScriptStruct>>>>;

    ScriptStruct* find(std::string_view tag) const;
    // The structure under the tag, created empty when absent.
    ScriptStruct* add(std::string_view tag, bool* created = nullptr);
    // Takes the structure out of the table; nothing when absent.
    std::unique_ptr<ScriptStruct> remove(std::string_view tag);
    const Structs& structs() const { return structs_; }

private:
    Structs structs_;
};
