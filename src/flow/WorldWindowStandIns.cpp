#include "flow/WorldWindowStandIns.h"

std::vector<std::string> worldWindowCloseLog;

WorldWindowStandIn heroMemberWnd("heroMemberWnd");
HeroMenuWndStandIn heroMenuWnd("heroMenuWnd");

void WorldWindowStandIn::close() {
    opened = false;
    worldWindowCloseLog.emplace_back(name);
}

void WorldWindowStandIn::open(const Point&) {
    opened = true;
    worldWindowCloseLog.emplace_back(std::string(name) + " open");
}

void WorldWindowStandIn::restore() {
    if (!hidden)
        return;
    hidden = false;
    opened = true;
    worldWindowCloseLog.emplace_back(std::string(name) + " restore");
}

void WorldWindowStandIn::refresh(bool) {
    worldWindowCloseLog.emplace_back(std::string(name) + " refresh");
}

void HeroMenuWndStandIn::roamAway() {
    worldWindowCloseLog.emplace_back(std::string(name) + " roamAway");
}

void HeroMenuWndStandIn::raiseBanner() {
    worldWindowCloseLog.emplace_back(std::string(name) + " raiseBanner");
}

void HeroMenuWndStandIn::drawStatus() {
    worldWindowCloseLog.emplace_back(std::string(name) + " drawStatus");
}
