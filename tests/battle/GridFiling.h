#pragma once
// Whether a sprite stands exactly once in the object-grid cell under its rectangle's centre.
#include "engine/GameModel.h"
#include "engine/GameWindow.h"
#include "engine/ui/Chara.h"

#include <algorithm>

namespace battletest {

inline bool filedOnce(GameWindow& window, const Chara& sprite) {
    GameModel::Cell* cell =
        window.model()->cellAt(sprite.left + ((sprite.right - sprite.left) >> 1),
                               sprite.top + ((sprite.bottom - sprite.top) >> 1), false);
    return cell && std::count(cell->begin(), cell->end(), &sprite) == 1;
}

} // namespace battletest
