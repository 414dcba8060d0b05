#include "flow/WorldWindowStandIns.h"

std::vector<std::string> worldWindowCloseLog;

WorldWindowStandIn charaWnd("charaWnd"), heroMemberWnd("heroMemberWnd"), menuWnd("menuWnd"),
    heroMenuWnd("heroMenuWnd"), menuWnd2("menuWnd2"), warWnd("warWnd"), mercenaryWnd("mercenaryWnd"),
    spotMercenaryWnd("spotMercenaryWnd"), statusWnd("statusWnd"), powersInfoWnd("powersInfoWnd"),
    personsInfoWnd("personsInfoWnd"), toolWnd("toolWnd"), diploWnd("diploWnd"), dungeonWnd("dungeonWnd"),
    politicsWnd("politicsWnd"), poliWnd("poliWnd");

void WorldWindowStandIn::close() {
    open = false;
    worldWindowCloseLog.emplace_back(name);
}
