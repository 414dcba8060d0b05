#include "battle/BattleHost.h"

#include "base/Installed.h"

namespace {

constinit Installed<BattleHost> battleHostGiven("the battle asked the game flow before its host was given");

} // namespace

BattleState::~BattleState() = default;

BattleHost::~BattleHost() = default;

void setBattleHost(BattleHost* host) {
    battleHostGiven.set(host);
}

BattleHost& battleHost() {
    return battleHostGiven.get();
}
