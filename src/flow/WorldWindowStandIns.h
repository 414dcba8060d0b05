#pragma once
// Stand-ins until the world-map windows, the save and the load windows: each only records its
// opens and closes in one shared log, so the order in which the player works them can be seen.
#include "engine/Picture.h"

#include <string>
#include <vector>

struct WorldWindowStandIn {
    explicit WorldWindowStandIn(const char* windowName) : name(windowName) {}
    void close();
    // Logged as "NAME open"; the point is where the player clicked.
    void open(const Point& clickPoint);

    const char* name;
    bool opened = false;
    bool hidden = false;
};

// Every open and close of a stand-in window, in order; the troop window's drag reset as
// "charaWnd drag".
extern std::vector<std::string> worldWindowCloseLog;

extern WorldWindowStandIn charaWnd, heroMemberWnd, heroMenuWnd, warWnd, mercenaryWnd, spotMercenaryWnd,
    brigadeWnd, statusWnd, saveWnd, loadWnd, powersInfoWnd, personsInfoWnd, diploWnd, dungeonWnd, politicsWnd,
    poliWnd;
