#include "flow/WorldWindowStandIns.h"

std::vector<std::string> worldWindowCloseLog;

WorldWindowStandIn charaWnd("charaWnd"), heroMemberWnd("heroMemberWnd"), heroMenuWnd("heroMenuWnd"),
    warWnd("warWnd"), mercenaryWnd("mercenaryWnd"), spotMercenaryWnd("spotMercenaryWnd"),
    brigadeWnd("brigadeWnd"), statusWnd("statusWnd"), saveWnd("saveWnd"), loadWnd("loadWnd"),
    powersInfoWnd("powersInfoWnd"), personsInfoWnd("personsInfoWnd"), diploWnd("diploWnd"),
    dungeonWnd("dungeonWnd"), politicsWnd("politicsWnd"), poliWnd("poliWnd");

void WorldWindowStandIn::close() {
    opened = false;
    worldWindowCloseLog.emplace_back(name);
}

void WorldWindowStandIn::open(const Point&) {
    opened = true;
    worldWindowCloseLog.emplace_back(std::string(name) + " open");
}
