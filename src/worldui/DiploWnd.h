#pragma once
// The diplomacy window's state and no more: the pair of powers the answers read, the contact it
// records, and an open flag that its open, refresh and close set. It draws nothing and takes no
// input.
#include <string>

class GameData;
class PowerData;

class DiploWnd {
  public:
    // Opens for the pair; see the members.
    void open(const PowerData& chosen, const PowerData& paired);
    // The flag is the close animation's.
    void close(bool animated = true);
    // Redrawn; with onlyWhenOpen a closed window stays closed, otherwise it opens.
    void refresh(bool onlyWhenOpen);
    // The current turn as the player's power's last diplomatic act toward the chosen power.
    void recordContact(PowerData& playerPower, const PowerData& chosen);

    // The pair by power id, looked up when an answer comes: a power fallen meanwhile is none.
    PowerData* findChosen(GameData& data) const;
    PowerData* findPaired(GameData& data) const;

    // The power the player deals with: the asked power of every proposal.
    std::string chosenPower;
    // The second power: the proposer of a gift or an alliance, the enemy of a common front.
    std::string pairedPower;
    bool opened = false;
};

extern DiploWnd diploWnd;
