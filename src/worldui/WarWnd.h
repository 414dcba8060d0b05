#pragma once
// The sortie window, as little of it as the answers need: it opens for the pending target spot,
// and its close forgets the sortie lists. Drawing and the choice of troops come with the other
// world-map windows.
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
