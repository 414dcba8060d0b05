/*
 * Keeps the one battle host the game flow installs, and names each side of a battle. The host sits
 * in a constinit Installed, so asking for it before setBattleHost stops the program with its
 * message instead of calling through a null pointer.
 */
#include "battle/BattleHost.h"

#include "base/Installed.h"
#include "gamedata/GameData.h"
#include "gamedata/PowerData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"

namespace {

constinit Installed<BattleHost> battleHostGiven("the battle asked the game flow before its host was given");

} // namespace

BattleState::~BattleState() = default;

std::string BattleState::sideName(GameData& data, bool attacker) const {
    const UnitData* played = data.playerPerson;
    // On a dungeon floor the attacker is named from the dungeon structure of the current floor's
    // tag. The defender is named after the player's power, unless that is none or the neutral
    // power; then it takes the played person's name.
    if (dungeonMap) {
        // The floor's monsters attack the party.
        if (attacker)
            return data.getStructValue("dungeon", currentDungeonFloor.tag, "name").text;
        if (data.playerPower && data.playerPower != &data.neutralPower)
            return data.playerPower->getName();
        return played ? played->getName() : std::string();
    }
    if (!bannerSpot.empty()) {
        const SpotData* spot = data.findSpot(bannerSpot);
        // In a banner battle the attacker is the played person, and so is the defender when the
        // spot is not found. Otherwise the spot is named after a holder that has an id, else after
        // itself.
        if (attacker || !spot)
            return played ? played->getName() : std::string();
        const PowerData* holder = spot->getPower();
        return holder && !holder->id.empty() ? holder->getName() : spot->getName();
    }
    return data.getBattlePowerText("name", attacker);
}

BattleHost::~BattleHost() = default;

void setBattleHost(BattleHost* host) {
    battleHostGiven.set(host);
}

BattleHost& battleHost() {
    return battleHostGiven.get();
}
