#pragma once
// A sprite with a texture of its own, drawn from the view's overlay lists instead of the atlas
// passes.
#include "engine/TextureHolder.h"
#include "engine/ui/Chara.h"

#include <memory>

class A_Chara : public Chara {
  public:
    A_Chara(int32_t x, int32_t y, GameWindow* owner, int32_t width, int32_t height,
            std::unique_ptr<TextureHolder> texture);
    ~A_Chara() override;

    bool drawnByView() const override { return true; }

    TextureHolder* texture() const { return texture_.get(); }

  private:
    std::unique_ptr<TextureHolder> texture_;
};
