#include "engine/ui/S_Chara.h"
