#pragma once
// The sortie window's state and no more: the target spot, the chosen leaders and spots the answers
// read, an open flag that the answer "prewar" sets, and a close that forgets the lists. It draws
// nothing and takes no input.
#include <list>
#include <set>
#include <string>

class WarWnd {
  public:
    // Opens for the pending target spot.
    void open();
    // Closes and forgets the sortie lists; the flag is the close animation's.
    void close(bool animated = true);

    // The spot the sortie goes against; a spot name.
    std::string targetSpot;
    // The chosen leaders and the spots they leave from, by id, and the order they were chosen in.
    std::set<std::string> sortieLeaders;
    std::set<std::string> sortieSpots;
    std::list<std::string> sortieOrder;
    bool opened = false;
};

extern WarWnd warWnd;
