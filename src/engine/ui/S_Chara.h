#pragma once
// A sprite that is drawn but never acts.
#include "engine/ui/Chara.h"

class S_Chara : public Chara {
  public:
    using Chara::Chara;

    bool needsAct() const override { return false; }
};
