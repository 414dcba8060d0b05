/*
 * Defines the warWnd instance; open and close set its flag and log themselves, and close also
 * empties the sortie lists.
 */
#include "worldui/WarWnd.h"

#include "worldui/WorldWindowLog.h"

WarWnd warWnd;

void WarWnd::open() {
    opened = true;
    worldWindowCloseLog.emplace_back("warWnd open");
}

void WarWnd::close(bool) {
    opened = false;
    sortieLeaders.clear();
    sortieSpots.clear();
    sortieOrder.clear();
    worldWindowCloseLog.emplace_back("warWnd");
}
