/*
 * Frees element trees and keeps one lasting copy of each script file name. freeScriptElement frees
 * the children that blocks, battles, ifs and whiles own, then deletes the node itself. A block's
 * entries go through freeDistinct because a member list may hold the same pointer several times.
 */
#include "scriptlang/ScriptElement.h"

#include <set>
#include <unordered_set>

namespace {

void freeAll(const ScriptElements& elements) {
    for (ScriptElement* e : elements)
        freeScriptElement(e);
}

// Up to 16 entries, an entry is freed only if no earlier slot holds the same pointer, which avoids
// building a set; larger blocks record what was freed in a hash set.
void freeDistinct(const ScriptElements& elements) {
    // Repeats come from member-list counts; a set keeps large blocks linear.
    if (elements.size() <= 16) {
        for (size_t i = 0; i < elements.size(); ++i) {
            bool earlier = false;
            for (size_t j = 0; j < i && !earlier; ++j)
                earlier = elements[j] == elements[i];
            if (!earlier)
                freeScriptElement(elements[i]);
        }
        return;
    }
    std::unordered_set<ScriptElement*> freed;
    for (ScriptElement* e : elements) {
        if (freed.insert(e).second)
            freeScriptElement(e);
    }
}

} // namespace

void freeScriptElement(ScriptElement* element) {
    if (!element)
        return;
    if (auto* block = dynamic_cast<ScriptBlock*>(element))
        freeDistinct(block->elements);
    else if (auto* battle = dynamic_cast<ScriptBattle*>(element))
        freeAll(battle->body);
    else if (auto* sif = dynamic_cast<ScriptIF*>(element)) {
        freeAll(sif->thenStatements);
        freeAll(sif->elseStatements);
    } else if (auto* loop = dynamic_cast<ScriptWhile*>(element))
        freeAll(loop->body);
    delete element;
}

const std::string* internScriptFileName(std::string_view name) {
    static std::set<std::string, std::less<>> names;
    const auto it = names.find(name);
    if (it != names.end())
        return &*it;
    return &*names.emplace(name).first;
}
