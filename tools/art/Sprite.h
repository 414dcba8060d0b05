#pragma once
// A named picture of an atlas: its size and the code that draws it.
#include "Canvas.h"

#include <functional>
#include <string>

namespace art {

using Painter = std::function<void(Bitmap&)>;

struct Drawing {
    std::string name;
    int32_t w, h;
    Painter paint;
};

} // namespace art
