#pragma once
// The orders and grid queries around the player's battle selection that are not members of the
// Player: the window refresh after every change, the sort orders and the finds under the pointer.
#include "engine/Picture.h"

class Chara;
class DItem;
class GameModel;
class LifeBar;
class Troop;
class Unit;

// The troop list's rows, the troop command window and the open life-bar panel drawn anew.
void refreshBattleSelectionWindows();

// Front-line leaders first, then the lower sort priority; units without a record last.
bool compareUnitsFrontFirst(const Unit* a, const Unit* b);
// The sprite drawn on top first: higher pass, then higher depth key, then later serial.
bool compareSpritesTopFirst(const Chara* a, const Chara* b);
// The troop whose leader's rectangle centre is nearer to the reference point first; a troop
// without members last.
struct CompareTroopsByDistance {
    Point reference;
    bool operator()(const Troop* a, const Troop* b) const;
};

// The first object of the class in the grid that overlaps the rectangle: rows from one cell above
// to two below, each from one cell left to two right, each cell's objects in order.
LifeBar* findLifeBarInRect(GameModel& grid, const Rect& rect);
DItem* findDItemInRect(GameModel& grid, const Rect& rect);
