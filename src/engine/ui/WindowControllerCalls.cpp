/*
 * The holder is constinit, so it exists before any global's constructor runs and can take the
 * table whenever the manager is built.
 */
#include "engine/ui/WindowControllerCalls.h"

#include "base/Installed.h"

namespace {

constinit Installed<const WindowControllerCalls>
    windowControllerTable("a window called its controller before the calls were given");

} // namespace

void setWindowControllerCalls(const WindowControllerCalls* calls) {
    windowControllerTable.set(calls);
}

const WindowControllerCalls& windowControllerCalls() {
    return windowControllerTable.get();
}
