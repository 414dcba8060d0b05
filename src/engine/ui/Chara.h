#pragma once
// A picture that lives on the map: filed in the object grid by the centre of its rectangle, drawn
// by the view in one of seven passes, and able to act once per frame.
#include "engine/Device.h"
#include "engine/ui/Actionable.h"

#include <cstdint>
#include <span>

class GameWindow;
struct ImageUV;
struct TextureHolder;

// What a sprite draws: an atlas picture for the grid passes, or its own texture for the view's
// overlay lists; neither when the sprite draws nothing or draws itself.
struct CharaImage {
    const ImageUV* uv = nullptr;
    const TextureHolder* texture = nullptr;
};

class Chara : public Actionable {
  public:
    static constexpr uint32_t kWhite = 0xFFFFFF;

    Chara(GameWindow* owner, int32_t x, int32_t y, int32_t width, int32_t height);

    bool isOwnedElsewhere() const override { return true; }

    virtual void place(GameWindow* owner, int32_t x, int32_t y, int32_t width, int32_t height);
    // Writes the sprite's two triangles and answers 6, or 0 when nothing is to be drawn.
    virtual int32_t buildQuad(std::span<QuadVertex, 6> out);
    // Every quad of a sprite drawn as several, 6 vertices each, as many whole quads as fit; the
    // default is buildQuad's one quad.
    virtual int32_t buildQuads(std::span<QuadVertex> out);
    // For an overlay sprite without a texture: draws itself from vertex firstFree of the buffer on.
    virtual void drawCustom(std::span<QuadVertex> buffer, int32_t firstFree);
    virtual CharaImage getImage() const { return {}; }
    virtual void updateCorners();
    virtual bool usesTransform() const { return false; }
    // Four 4-bit corner indices (0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right) taken by
    // the top-left, top-right, bottom-left and bottom-right vertices; 0 keeps the picture as it is.
    virtual int32_t cornerOrder() const { return 0; }
    virtual void detachFromField() {}
    // Pass 0 is drawn in this order; an overlay sprite with a negative key goes under the grid.
    virtual int32_t depthKey() const { return depth; }
    // -3..3.
    virtual int32_t drawPass() const { return 0; }
    virtual bool isPooled() const { return false; }
    virtual bool drawnByView() const { return false; }
    virtual bool hasChildren() const { return false; }

    int32_t width() const;
    int32_t height() const;
    // Moves the rectangle without telling the grid: only safe while the centre stays in its cell.
    void moveCentreTo(int32_t x, int32_t y);
    void setSizeKeepCentre(int32_t w, int32_t h);

    int32_t alpha() const { return alpha_; }
    void setAlpha(int32_t a);
    uint32_t colour() const { return colour_; }
    void setColour(uint32_t rgb) { colour_ = rgb & kWhite; }
    uint32_t vertexColour() const { return static_cast<uint32_t>(alpha_) << 24 | colour_; }

    // The grid's copies of depthKey and serial, taken by the draw query for the sort.
    int32_t drawKey = 0;
    int32_t drawSerial = 0;
    GameWindow* owner = nullptr;
    plat::Vec3 corners[4];
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t depth = 0;
    // Stamped by the grid at each filing, and by the view when the sprite joins an overlay list.
    int32_t serial = 0;
    // The z of every vertex: 0 on the ground, larger is farther from the camera.
    int32_t z = 0;

  protected:
    // Everything place sets except the corner cache.
    void reset(GameWindow* owner, int32_t x, int32_t y, int32_t width, int32_t height);

  private:
    int32_t alpha_ = 255;
    uint32_t colour_ = kWhite;
};

// False for null.
bool isChara(const Actionable* object);
