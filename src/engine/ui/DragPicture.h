#pragma once
// The pictures that follow the mouse while the player drags a unit or a troop between windows.
#include <cstdint>
#include <string_view>

class FrontView;
class GameData;
class UnitData;

// The view shows the named atlas picture with its top-left at (x, y); without such a picture it
// is left without texture and unmoved.
void makeDragImage(FrontView& view, int32_t x, int32_t y, std::string_view pictureName);
// The view shows the unit's chip and its members' in 32-pixel columns of a 256 x 32 picture.
// Members are found in the manager's game data; one whose name finds no person leaves a gap.
void makeUnitRowDragImage(FrontView& view, int32_t x, int32_t y, const UnitData& unit);
void makeUnitRowDragImage(FrontView& view, int32_t x, int32_t y, const UnitData& unit, GameData& data);
