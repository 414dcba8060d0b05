#pragma once
// Stand-ins until the world-map windows, the main and tool menus: each only records its closes in
// one shared log, so the order in which the player closes them can be seen.
#include <string>
#include <vector>

struct WorldWindowStandIn {
    explicit WorldWindowStandIn(const char* windowName) : name(windowName) {}
    void close();

    const char* name;
    bool open = false;
    bool hidden = false;
};

// Every close of a stand-in window, in order; the troop window's drag reset as "charaWnd drag".
extern std::vector<std::string> worldWindowCloseLog;

extern WorldWindowStandIn charaWnd, heroMemberWnd, menuWnd, heroMenuWnd, menuWnd2, warWnd, mercenaryWnd,
    spotMercenaryWnd, statusWnd, powersInfoWnd, personsInfoWnd, toolWnd, diploWnd, dungeonWnd, politicsWnd,
    poliWnd;
