#pragma once
// A picture in screen space drawn over the scene, in (layer, order) order: every window, the flash
// mark, the fades and captions.
#include "engine/Device.h"
#include "engine/TextureHolder.h"

#include <cstdint>
#include <memory>
#include <span>

class FrontView {
  public:
    FrontView() = default;
    virtual ~FrontView();
    FrontView(const FrontView&) = delete;
    FrontView& operator=(const FrontView&) = delete;

    virtual TextureHolder* getTexture() { return texture.get(); }
    // For a view without a texture: draws itself from vertex firstFree of the buffer on.
    virtual void drawCustom(std::span<QuadVertex> buffer, int32_t firstFree);

    // The rectangle clipped to the screen.
    Rect visibleRect() const;

    std::unique_ptr<TextureHolder> texture;
    Rect rect;
    // Larger layers are drawn later, on top.
    int32_t layer = 0;
    // The view counter when the view was last added or raised.
    int32_t order = 0;
    int32_t alpha = 255;
    uint32_t colour = 0xFFFFFF;
};
