#pragma once
// Draws one frame: the background (battle floor, a picture or the world map), the map sprites the
// object grid finds in view in seven passes, the sprites with textures of their own, and the
// screen pictures on top in layer order. Owns the camera, the screen shake and the vertex staging.
#include "engine/Device.h"
#include "engine/GameModel.h"
#include "engine/MemoryDC.h"
#include "engine/Picture.h"
#include "engine/TiledImage.h"
#include "platform/Math3d.h"

#include <cstdint>
#include <memory>
#include <vector>

class BattleFloor;
class Chara;
class FrontView;
class GameWindow;

class GameView {
  public:
    enum Background { kNoBackground = 0, kBattleFloor = 1, kPicture = 2, kWorldMap = 3 };

    GameView(int32_t screenWidth, int32_t screenHeight);
    virtual ~GameView();
    GameView(const GameView&) = delete;
    GameView& operator=(const GameView&) = delete;

    // Camera. The position is the map pixel at the screen's top-left corner at the base distance.
    void setCameraPosition(int32_t x, int32_t y);
    // Negative, the ground between the projection's near and far planes; any other distance is
    // refused and the camera stays as it is.
    void setCameraDistance(float distance);
    float cameraDistance() const { return cameraDistance_; }
    Point cameraPosition() const { return {cameraX_, cameraY_}; }
    // How many map pixels of ground show beyond the screen rectangle on each side.
    Rect getViewMargins() const { return margins_; }
    Point worldToScreen(int32_t x, int32_t y) const;
    // Measured from the top-left of the visible map rectangle.
    Point screenToWorld(int32_t x, int32_t y) const;
    void shake(int32_t frames, int32_t amplitude);
    int32_t shakeFramesLeft() const { return shakeFrames_; }

    // Screen pictures and overlay sprites. Nothing here deletes them.
    void addFrontView(FrontView* view);
    void removeFrontView(FrontView* view);
    void raiseFrontView(FrontView* view);
    void addOverlayChara(Chara* sprite);
    void removeOverlayChara(Chara* sprite);
    void clearLists();
    const std::vector<FrontView*>& frontViews() const { return windows_; }
    const std::vector<Chara*>& backOverlays() const { return backOverlays_; }
    const std::vector<Chara*>& frontOverlays() const { return frontOverlays_; }

    // The stage's background: the battle stage for the floor, or a picture to cut into tiles.
    void resetForStage(GameWindow* owner, int32_t mode, BattleFloor* stage,
                       std::unique_ptr<MemoryDC> picture);
    void prepareBackground();
    void setPictureBackground(std::unique_ptr<MemoryDC> picture);
    // The picture background's tiles released; the mode stays, so nothing is drawn behind the
    // sprites until another picture is set.
    void releasePictureBackground();
    // The world-map tiles outlive stages until released here.
    void releaseWorldTiles();
    const TiledImage& worldTiles() const { return worldTiles_; }
    const TiledImage& pictureTiles() const { return pictureTiles_; }
    int32_t backgroundMode() const { return mode_; }

    void draw();
    // The map rectangle of the last frame drawn.
    const Rect& visibleRect() const { return visible_; }

  private:
    void drawBackground();
    void drawOverlayList(const std::vector<Chara*>& list);
    void fillLayerVertices(const GameModel::Buckets& buckets, int32_t first, int32_t last);
    void drawFrontViews();
    void drawScreenQuad(float x, float y, float width, float height, float uScale, float vScale,
                        uint32_t colour, int32_t alpha);
    void drawTiles(const TiledImage& tiles);
    // The camera's screen rectangle widened by the margins.
    Rect groundRect() const;
    // Where the camera ray through the screen pixel meets the ground, in world units.
    bool groundPoint(float x, float y, plat::Vec3& out) const;

    GameWindow* owner_ = nullptr;
    std::vector<FrontView*> windows_;
    std::vector<Chara*> frontOverlays_;
    std::vector<Chara*> backOverlays_;
    int32_t counter_ = 0;
    int32_t mode_ = kNoBackground;
    BattleFloor* stage_ = nullptr;
    std::unique_ptr<MemoryDC> picture_;
    bool pictureSet_ = false;
    Rect visible_;
    int32_t cameraX_ = 0;
    int32_t cameraY_ = 0;
    int32_t width_;
    int32_t height_;
    TiledImage pictureTiles_;
    TiledImage worldTiles_;
    bool floorBuilt_ = false;
    std::vector<Chara*> extra_;
    // The floor cells drawn with the floor, made anew with the floor.
    std::vector<Chara*> floorCells_;
    float cameraDistance_;
    Rect margins_;
    plat::Plane ground_;
    int32_t shakeFrames_ = 0;
    double shakeDirection_ = 0;
    int32_t shakeAmplitude_ = 0;
    plat::Matrix pixelToScreen_;
    plat::Matrix world_;
    plat::Matrix view_;
    plat::Matrix projection_;
    plat::Matrix savedView_;
    plat::Matrix savedProjection_;
    std::vector<QuadVertex> staging_;
    int32_t vertexCount_ = 0;
    int32_t firstFree_ = 0;
};
