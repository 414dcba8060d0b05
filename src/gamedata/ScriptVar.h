#pragma once
// One entry of a script variable; a name may hold several.
#include <cstdint>
#include <string>

struct ScriptVar {
    std::string text;
    int32_t value = 0;
};
