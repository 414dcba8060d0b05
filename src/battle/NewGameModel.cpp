#include "battle/NewGameModel.h"
