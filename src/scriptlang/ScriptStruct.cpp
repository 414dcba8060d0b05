/*
 * Builds a structure's item list lazily and keeps the table of one kind's structures by tag. add
 * and append only push items onto the end of the list. find and items first settle the list: they
 * sort it by name and keep the first element of each name, so lookups are binary searches. The
 * table owns its structures, finds them by tag without building a string, and hands one out
 * through remove.
 */
#include "scriptlang/ScriptStruct.h"

#include <algorithm>

void ScriptStruct::settle() const {
    // settled_ is the size the list had after the last settle. The list grows only through add and
    // append, so an equal size means nothing new has arrived since then.
    if (settled_ == items_.size())
        return;
    std::stable_sort(items_.begin(), items_.end(),
                     [](const Item& a, const Item& b) { return a.name < b.name; });
    // Equal names stay in the order they were read; the first one is kept.
    auto last = std::unique(items_.begin(), items_.end(),
                            [](const Item& a, const Item& b) { return a.name == b.name; });
    // Erasing the later duplicates frees their elements. An item added after a settle comes after
    // the older one of its name, so the older one wins.
    items_.erase(last, items_.end());
    settled_ = items_.size();
}

ScriptElement* ScriptStruct::find(std::string_view item) const {
    settle();
    // For items "a" and "c", looking up "b" lands on "c", whose name differs, so the answer is
    // nullptr.
    const auto it = std::lower_bound(items_.begin(), items_.end(), item,
                                     [](const Item& a, std::string_view name) { return a.name < name; });
    return it != items_.end() && it->name == item ? it->element.get() : nullptr;
}

void ScriptStruct::add(std::string_view item, ScriptElementPtr element) {
    items_.push_back(Item{std::string(item), std::move(element)});
}

void ScriptStruct::append(Items& items) {
    items_.reserve(items_.size() + items.size());
    for (Item& item : items)
        items_.push_back(std::move(item));
    items.clear();
}

const ScriptStruct::Items& ScriptStruct::items() const {
    settle();
    return items_;
}

ScriptStruct* ScriptStructTable::find(std::string_view tag) const {
    const auto it = structs_.find(tag);
    return it == structs_.end() ? nullptr : it->second.get();
}

ScriptStruct* ScriptStructTable::add(std::string_view tag, bool* created) {
    const auto it = structs_.lower_bound(tag);
    // One lower_bound both tests for the tag and serves as the insert hint, so a new tag costs a
    // single search.
    const bool absent = it == structs_.end() || it->first != tag;
    if (created)
        *created = absent;
    if (!absent)
        return it->second.get();
    return structs_.emplace_hint(it, std::string(tag), std::make_unique<ScriptStruct>())->second.get();
}

std::unique_ptr<ScriptStruct> ScriptStructTable::remove(std::string_view tag) {
    const auto it = structs_.find(tag);
    if (it == structs_.end())
        return nullptr;
    // The structure is moved out before its node is erased, so it outlives its entry.
    std::unique_ptr<ScriptStruct> taken = std::move(it->second);
    structs_.erase(it);
    return taken;
}
