/*
 * Fills the link slots of the troop window, the corps panel and the mini-map rectangle with
 * functions that reach the global battle windows. The lambdas capture nothing and read the globals
 * each time they are called, so linkBattleWindows must run before any panel calls a link.
 */
#include "flow/BattleWindowLinks.h"

#include "battle/CorpsWnd.h"
#include "battle/GroupWnd.h"
#include "battle/LifeLevelWnd.h"
#include "battle/LifeWnd.h"
#include "battle/MiniMapWnd.h"
#include "battle/TroopWnd.h"
#include "base/Globals.h"
#include "flow/BattleSelection.h"

namespace {

bool corpsStripOpen() {
    // The troop window's commands also count the strip as open while its hidden flag is set.
    return corpsWnd.isOpen(false) || corpsWnd.hidden;
}

int32_t corpsStripTop() {
    // With the strip closed, the screen's bottom edge stands in as its top.
    return corpsWnd.isOpen(false) ? corpsWnd.rect.top : screenHeight;
}

Rect miniMapRect() {
    return miniMapWnd.rect;
}

} // namespace

void linkBattleWindows() {
    miniMapScreenRect = miniMapRect;
    TroopWnd::links.commandsBattle = corpsStripOpen;
    TroopWnd::links.stripTop = corpsStripTop;
    TroopWnd::links.selectionChanged = refreshBattleSelectionWindows;

    CorpsPanelLinks& links = corpsWnd.links;
    links.miniMapOpen = [] { return miniMapWnd.isOpen(false); };
    links.showMiniMap = [] {
        miniMapWnd.show();
        lifeLevelWnd.show();
    };
    links.closeMiniMap = [] {
        miniMapWnd.close(true);
        lifeLevelWnd.close(true);
    };
    links.lifeWindowOpen = [] { return allLifeWnd.isOpen(false); };
    links.lifeWindowPinned = [] { return allLifeWnd.pinned; };
    links.setLifeWindowPinned = [](bool pinned) { allLifeWnd.pinned = pinned; };
    links.showLifeWindow = [] { allLifeWnd.show(); };
    links.closeLifeWindow = [] { allLifeWnd.close(true); };
    links.updateLifeBars = [] { allLifeWnd.updateBars(); };
    links.refreshTroopWnd = [] { troopWnd.refresh(); };
}
