#include "battle/BattleHost.h"

#include <cstdio>
#include <cstdlib>

namespace {

BattleHost* battleHostGiven = nullptr;

} // namespace

BattleState::~BattleState() = default;

BattleHost::~BattleHost() = default;

void setBattleHost(BattleHost* host) {
    battleHostGiven = host;
}

BattleHost& battleHost() {
    if (!battleHostGiven) {
        std::fprintf(stderr, "internal error: the battle asked the game flow before its host was given\n");
        std::abort();
    }
    return *battleHostGiven;
}
