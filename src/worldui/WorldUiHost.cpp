/*
 * Keeps the installed WorldUiHost: setWorldUiHost stores it, and worldUiHost returns it or stops
 * with the message below.
 */
#include "worldui/WorldUiHost.h"

#include "base/Installed.h"

namespace {

constinit Installed<WorldUiHost>
    worldUiHostSet("a world-map window called the game flow before the game state was built");

} // namespace

void setWorldUiHost(WorldUiHost* host) {
    worldUiHostSet.set(host);
}

WorldUiHost& worldUiHost() {
    return worldUiHostSet.get();
}
