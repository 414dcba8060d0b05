#include "worldui/WorldUiHost.h"

#include <cstdio>
#include <cstdlib>

namespace {

WorldUiHost* worldUiHostSet = nullptr;

} // namespace

void setWorldUiHost(WorldUiHost* host) {
    worldUiHostSet = host;
}

WorldUiHost& worldUiHost() {
    if (!worldUiHostSet) {
        std::fprintf(stderr,
                     "internal error: a world-map window called the game flow before the game state was built\n");
        std::abort();
    }
    return *worldUiHostSet;
}
