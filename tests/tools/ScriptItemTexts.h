#pragma once
// The texts of a structure's item: one for a plain value, each entry's for a list.
#include "scriptlang/ScriptElement.h"
#include "scriptlang/ScriptStruct.h"

#include <string>
#include <vector>

namespace toolstest {

inline std::vector<std::string> itemTexts(const ScriptStruct& s, const char* item) {
    const ScriptElement* e = s.find(item);
    if (const auto* data = dynamic_cast<const ScriptData*>(e))
        return {data->text};
    std::vector<std::string> texts;
    if (const auto* list = dynamic_cast<const ScriptBlock*>(e))
        for (const ScriptElement* entry : list->elements)
            if (const auto* data = dynamic_cast<const ScriptData*>(entry))
                texts.push_back(data->text);
    return texts;
}

// The first text, empty when there is none.
inline std::string itemText(const ScriptStruct& s, const char* item) {
    const std::vector<std::string> texts = itemTexts(s, item);
    return texts.empty() ? std::string() : texts.front();
}

} // namespace toolstest
