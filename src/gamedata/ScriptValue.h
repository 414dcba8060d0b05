#pragma once
// Reading script elements as values: an element of another class reads as the empty value.
#include "scriptlang/ScriptElement.h"

#include <cstdint>
#include <string>

inline const ScriptData* asData(const ScriptElement* e) {
    return dynamic_cast<const ScriptData*>(e);
}

inline int32_t numberOf(const ScriptElement* e) {
    const ScriptData* data = asData(e);
    return data ? data->number : 0;
}

inline const std::string& textOf(const ScriptElement* e) {
    static const std::string empty;
    const ScriptData* data = asData(e);
    return data ? data->text : empty;
}

inline ScriptData valueOf(const ScriptElement* e) {
    const ScriptData* data = asData(e);
    return data ? ScriptData(data->text, data->number) : ScriptData(std::string(), 0);
}
