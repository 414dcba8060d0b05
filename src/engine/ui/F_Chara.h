#pragma once
// A pooled sprite: handed out by a pool, marked free when released, never deleted by the grid.
#include "engine/ui/Chara.h"

class F_Chara : public Chara {
  public:
    using Chara::Chara;

    // After the first placing only in-use is set again; the corner cache stays as it was.
    void place(GameWindow* owner, int32_t x, int32_t y, int32_t width, int32_t height) override;
    bool isPooled() const override { return true; }

    bool inUse = false;
    bool placedOnce = false;
};

// False for null.
F_Chara* asFChara(Chara* sprite);
