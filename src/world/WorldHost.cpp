/*
 * Keeps the one installed WorldHost table: setWorldHost stores it, and worldHost returns it or
 * stops with the message.
 */
#include "world/WorldHost.h"

#include "base/Installed.h"

namespace {

constinit Installed<const WorldHost>
    worldHostTable("the world turn called the game above it before its table was given");

} // namespace

void setWorldHost(const WorldHost* host) {
    worldHostTable.set(host);
}

const WorldHost& worldHost() {
    return worldHostTable.get();
}
