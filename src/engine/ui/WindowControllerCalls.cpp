#include "engine/ui/WindowControllerCalls.h"

#include <cstdio>
#include <cstdlib>

namespace {

const WindowControllerCalls* windowControllerTable = nullptr;

} // namespace

void setWindowControllerCalls(const WindowControllerCalls* calls) {
    windowControllerTable = calls;
}

const WindowControllerCalls& windowControllerCalls() {
    if (!windowControllerTable) {
        std::fprintf(stderr, "internal error: a window called its controller before the calls were given\n");
        std::abort();
    }
    return *windowControllerTable;
}
