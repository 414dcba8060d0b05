/*
 * Holds the diplomacy window's state only. open stores both powers by id, refresh sets the flag
 * unless asked to keep a closed window closed, and close clears the flag; each of these appends a
 * line to worldWindowCloseLog. The finders resolve the stored ids in the given data.
 */
#include "worldui/DiploWnd.h"

#include "gamedata/GameData.h"
#include "gamedata/PowerData.h"
#include "worldui/WorldWindowLog.h"

DiploWnd diploWnd;

void DiploWnd::open(const PowerData& chosen, const PowerData& paired) {
    chosenPower = chosen.id;
    pairedPower = paired.id;
    opened = true;
    worldWindowCloseLog.emplace_back("diploWnd open");
}

void DiploWnd::close(bool) {
    opened = false;
    worldWindowCloseLog.emplace_back("diploWnd");
}

void DiploWnd::refresh(bool onlyWhenOpen) {
    if (onlyWhenOpen && !opened)
        return;
    opened = true;
    worldWindowCloseLog.emplace_back("diploWnd refresh");
}

void DiploWnd::recordContact(PowerData& playerPower, const PowerData& chosen) {
    playerPower.setDiplomacyTurn(chosen);
}

PowerData* DiploWnd::findChosen(GameData& data) const {
    // An empty id is answered as none without a lookup.
    return chosenPower.empty() ? nullptr : data.findPower(chosenPower);
}

PowerData* DiploWnd::findPaired(GameData& data) const {
    return pairedPower.empty() ? nullptr : data.findPower(pairedPower);
}
