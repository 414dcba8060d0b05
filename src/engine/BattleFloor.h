#pragma once
// The battle floor as the view draws it: the cells of the battle stage's map, each a sprite. The
// battle stage gives them.
#include "engine/Picture.h"

#include <vector>

class Chara;

class BattleFloor {
  public:
    // The cells with a picture to draw for a display rectangle, in draw order, made anew: those
    // drawn with the floor, and those the relief raises, drawn among the sprites by their keys.
    virtual void floorCellsInView(const Rect& rect, std::vector<Chara*>& floor,
                                  std::vector<Chara*>& raised) = 0;

  protected:
    ~BattleFloor() = default;
};
