#pragma once
// Stand-ins until the world-map windows, the save and the load windows: each only records its
// opens and closes in one shared log, so the order in which the player works them can be seen.
// The least war and diplomacy windows write to the same log.
#include "engine/Picture.h"
#include "worldui/DiploWnd.h"
#include "worldui/WarWnd.h"

#include <cstdint>

#include <string>
#include <vector>


struct WorldWindowStandIn {
    explicit WorldWindowStandIn(const char* windowName) : name(windowName) {}
    void close();
    // Logged as "NAME open"; the point is where the player clicked.
    void open(const Point& clickPoint);
    // Logged as "NAME restore" when it was hidden, "NAME refresh".
    void restore();
    void refresh(bool onlyIfOpen);

    const char* name;
    bool opened = false;
    bool hidden = false;
};

// Stand-in until the hero menu: leaving to roam and raising a banner only logged.
struct HeroMenuWndStandIn : WorldWindowStandIn {
    using WorldWindowStandIn::WorldWindowStandIn;
    void roamAway();
    void raiseBanner();
    void drawStatus();
};

// Every open and close of a stand-in window, in order.
extern std::vector<std::string> worldWindowCloseLog;

extern WorldWindowStandIn heroMemberWnd;
extern HeroMenuWndStandIn heroMenuWnd;
