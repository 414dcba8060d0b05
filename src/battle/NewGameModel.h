#pragma once
// The battle's spatial index over the object grid. For now the grid alone; the battle's unit
// queries join it with the battle.
#include "engine/GameModel.h"

class NewGameModel : public GameModel {
  public:
    using GameModel::GameModel;
};
