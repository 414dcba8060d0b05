#include "world/WorldHost.h"

#include <cstdio>
#include <cstdlib>

namespace {

const WorldHost* worldHostTable = nullptr;

} // namespace

void setWorldHost(const WorldHost* host) {
    worldHostTable = host;
}

const WorldHost& worldHost() {
    if (!worldHostTable) {
        std::fprintf(stderr,
                     "internal error: the world turn called the game above it before its table was given\n");
        std::abort();
    }
    return *worldHostTable;
}
