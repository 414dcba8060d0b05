/*
 * Re-placing a pooled sprite resets its rectangle and draw state and marks it in use; the corner
 * cache is filled only once.
 */
#include "engine/ui/F_Chara.h"

void F_Chara::place(GameWindow* newOwner, int32_t x, int32_t y, int32_t width, int32_t height) {
    reset(newOwner, x, y, width, height);
    if (!placedOnce) {
        updateCorners();
        placedOnce = true;
    }
    inUse = true;
}

F_Chara* asFChara(Chara* sprite) {
    return dynamic_cast<F_Chara*>(sprite);
}
