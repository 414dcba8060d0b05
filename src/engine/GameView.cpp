/*
 * Turns map pixels into screen positions through a world, view and perspective matrix and draws
 * each frame in a fixed order: the background, the back overlay sprites, the map sprites of the
 * model's seven buckets, the front overlay sprites and, under a pixel transform, the screen
 * pictures. Vertices are built in `staging_` and copied into the shared vertex buffer. The battle
 * floor's vertices sit at the buffer's start up to `firstFree_`, and every later pass writes after
 * them. This lets an unchanged floor be reused without rebuilding. `resetForStage` sets the owner,
 * mode and stage before drawing. Moving or zooming the camera marks the floor for rebuilding.
 * Front views and overlay sprites share one rising counter for their order.
 */
#include "engine/GameView.h"

#include "engine/BattleFloor.h"
#include "engine/GameWindow.h"
#include "engine/ImageAtlas.h"
#include "base/ImageUV.h"
#include "base/Utility.h"
#include "engine/ui/Chara.h"
#include "engine/ui/CharaGeometry.h"
#include "engine/ui/FrontView.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>

namespace {

// `setCameraDistance` accepts only distances from -10 to -0.5, the ground lying between these
// planes.
constexpr float kNearPlane = 0.5f;
constexpr float kFarPlane = 10.0f;

using plat::Filter;
using plat::Primitive;
using plat::TransformKind;

// Adds through unsigned arithmetic so the counter wraps from 2147483647 to -2147483648 instead of
// overflowing a signed value.
int32_t nextCount(int32_t counter) {
    return static_cast<int32_t>(static_cast<uint32_t>(counter) + 1u);
}

// The caller keeps `at + count` within the shared buffer; a count of 0 copies nothing.
void copyToBuffer(const std::vector<QuadVertex>& staged, int32_t count, int32_t at) {
    std::memcpy(sharedVertexBuffer.data() + at, staged.data(),
                sizeof(QuadVertex) * static_cast<size_t>(count));
}

// Draws `count` vertices of the shared buffer from index `at` with the holder's texture.
void drawFromBuffer(Primitive primitive, int32_t at, int32_t count, const TextureHolder* holder,
                    Filter filter) {
    // A holder without a texture draws nothing.
    if (!holder || !holder->texture)
        return;
    plat::gfx::draw(primitive, sharedVertexBuffer.data() + at, count, holder->texture.get(), filter);
}

// Stable, by keys read once, so that keys changing between insertions cannot upset the sort.
void sortOverlays(std::vector<Chara*>& list) {
    // Sorted by depth key, then by serial; `addOverlayChara` hands out rising serials, so equal
    // keys keep their insertion order. Keys (2,5),(1,7),(2,3) come out as (1,7),(2,3),(2,5).
    std::vector<std::tuple<int32_t, int32_t, Chara*>> keyed;
    keyed.reserve(list.size());
    for (Chara* sprite : list)
        keyed.emplace_back(sprite->depthKey(), sprite->serial, sprite);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        return std::get<0>(a) != std::get<0>(b) ? std::get<0>(a) < std::get<0>(b)
                                                : std::get<1>(a) < std::get<1>(b);
    });
    for (size_t i = 0; i < keyed.size(); ++i)
        list[i] = std::get<2>(keyed[i]);
}

} // namespace

// Width and height are at least 1 so the divisions by them below never divide by zero;
// `pixelToScreen_` maps pixel coordinates into the -1..1 range with y pointing up, for the screen
// pictures.
GameView::GameView(int32_t screenWidth, int32_t screenHeight)
    : width_(std::max(screenWidth, 1)), height_(std::max(screenHeight, 1)),
      cameraDistance_(cameraBaseDistance),
      ground_(plat::planeFromPoints({0, 0, 0}, {100, 0, 0}, {0, 100, 0})),
      pixelToScreen_(
          plat::scalingMatrix(2.0f / static_cast<float>(width_), -2.0f / static_cast<float>(height_), 1) *
          plat::translationMatrix(-1, 1, 0)),
      world_(plat::identityMatrix()), view_(plat::identityMatrix()), projection_(plat::identityMatrix()),
      savedView_(initialViewMatrix), savedProjection_(initialProjectionMatrix),
      staging_(static_cast<size_t>(kSharedVertexCount)) {
    // The matrices start as identity; these two calls build `world_`, `view_`, `projection_` and
    // the margins.
    setCameraPosition(0, 0);
    setCameraDistance(cameraBaseDistance);
}

GameView::~GameView() {
    // The world tiles are released too, although `clearLists` keeps them.
    clearLists();
    releaseTiledImage(pictureTiles_);
    releaseTiledImage(worldTiles_);
}

// Scales by 2/width per map pixel with an offset of -(2x/width + 1); for width 640 and x 100, map
// pixel 100 lands at -1, the left edge. The floor is marked for rebuilding at the next draw.
void GameView::setCameraPosition(int32_t x, int32_t y) {
    cameraX_ = x;
    cameraY_ = y;
    floorBuilt_ = false;
    const float w = static_cast<float>(width_), h = static_cast<float>(height_);
    world_ = plat::scalingMatrix(2.0f / w, -2.0f / h, -cameraBaseDistance / h) *
             plat::translationMatrix(-(2.0f / w * static_cast<float>(x) + 1.0f),
                                     2.0f / h * static_cast<float>(y) + 1.0f, 0);
}

// Unprojects the pixel at depth 0 and 1 with an identity world matrix, so the line is in world
// units. It then meets it with the plane z = 0. False when unprojection fails, the line misses the
// plane or the hit is not finite.
bool GameView::groundPoint(float x, float y, plat::Vec3& out) const {
    const plat::Viewport vp{0, 0, width_, height_, 0, 1};
    const plat::Matrix identity = plat::identityMatrix();
    const auto nearPoint = plat::unproject({x, y, 0}, vp, projection_, view_, identity);
    const auto farPoint = plat::unproject({x, y, 1}, vp, projection_, view_, identity);
    if (!nearPoint || !farPoint)
        return false;
    const auto hit = plat::planeIntersectLine(ground_, *nearPoint, *farPoint);
    if (!hit || !std::isfinite(hit->x) || !std::isfinite(hit->y))
        return false;
    out = *hit;
    return true;
}

// Written as a negated test so that NaN is refused as well; the margins are zeroed first and stay
// zero if the ground cannot be hit.
void GameView::setCameraDistance(float distance) {
    if (!(distance <= -kNearPlane && distance >= -kFarPlane))
        return;
    cameraDistance_ = distance;
    floorBuilt_ = false;
    view_ = plat::lookAtLH({0, 0, distance}, {0, 0, 0}, {0, 1, 0});
    projection_ = plat::perspectiveFovLH(kCameraFieldOfView, 1.0f, kNearPlane, kFarPlane);
    margins_ = Rect{};
    plat::Vec3 topLeft, bottomLeft;
    if (!groundPoint(0, 0, topLeft) || !groundPoint(0, static_cast<float>(height_), bottomLeft))
        return;
    const double w = width_, h = height_;
    // With height 480, a top-left ground point at y 1.25 gives 240 × 0.25 = 60 pixels. An x of
    // -1.25 with width 640 gives a left margin of 80, used on both sides. A bottom-left y of -1.25
    // gives a bottom margin of 60.
    margins_.top = roundToInt(h / 2 * (topLeft.y - 1.0));
    margins_.left = margins_.right = saturate(-int64_t(roundToInt((topLeft.x + 1.0) * w / 2)));
    margins_.bottom = saturate(-int64_t(roundToInt(h / 2 * (bottomLeft.y + 1.0))));
}

// Camera (100,50) on a 640×480 screen with margins 80/60/80/60 gives (20,-10,820,590); each edge
// saturates instead of overflowing.
Rect GameView::groundRect() const {
    return Rect{saturate(int64_t(cameraX_) - margins_.left), saturate(int64_t(cameraY_) - margins_.top),
                saturate(int64_t(cameraX_) + width_ + margins_.right),
                saturate(int64_t(cameraY_) + height_ + margins_.bottom)};
}

// The shake offset is not applied here.
Point GameView::worldToScreen(int32_t x, int32_t y) const {
    const plat::Viewport vp{0, 0, width_, height_, 0, 1};
    const plat::Vec3 p =
        plat::project({static_cast<float>(x), static_cast<float>(y), 0}, vp, projection_, view_, world_);
    return {roundToInt(p.x), roundToInt(p.y)};
}

// Scales the ground offset from the top-left ground point by the visible width over the ground
// width -2·origin.x. With origin.x -1.25, visible width 800 and at.x 0, this gives 400. Returns
// (0,0) when the ground cannot be hit or an origin coordinate is 0, which would divide by zero.
Point GameView::screenToWorld(int32_t x, int32_t y) const {
    plat::Vec3 origin, at;
    if (!groundPoint(0, 0, origin) || !groundPoint(static_cast<float>(x), static_cast<float>(y), at) ||
        origin.x == 0 || origin.y == 0)
        return {};
    const Rect visible = owner_ ? owner_->getVisibleWorldRect() : groundRect();
    const double visibleWidth = double(visible.right) - visible.left;
    const double visibleHeight = double(visible.bottom) - visible.top;
    // Both axes round to the nearest pixel; rounding the downward axis before negating it would
    // put every pixel below the top one row too high.
    return {roundToInt(visibleWidth / (-2.0 * origin.x) * (double(at.x) - origin.x)),
            roundToInt(visibleHeight / (-2.0 * origin.y) * (double(at.y) - origin.y))};
}

// A new direction, between a quarter and three quarters of pi, is drawn only when no shake runs.
// Adding the old count's remainder mod 5 keeps the phase of the 5-frame direction flips. With 7
// frames left, shake(10) gives 12, and the next flip still comes after two frames.
void GameView::shake(int32_t frames, int32_t amplitude) {
    if (shakeFrames_ <= 0)
        shakeDirection_ = randomReal(kQuarterPi, 3 * kQuarterPi);
    shakeFrames_ = saturate(int64_t(frames) + shakeFrames_ % 5);
    shakeAmplitude_ = amplitude;
}

// Any earlier entry is removed, so a view appears once. The new order makes it the last drawn,
// that is topmost, within its layer.
void GameView::addFrontView(FrontView* view) {
    if (!view)
        return;
    std::erase(windows_, view);
    windows_.push_back(view);
    view->order = counter_;
    counter_ = nextCount(counter_);
    std::stable_sort(windows_.begin(), windows_.end(), [](const FrontView* a, const FrontView* b) {
        return a->layer != b->layer ? a->layer < b->layer : a->order < b->order;
    });
}

// Removes one entry; `addFrontView` keeps entries unique.
void GameView::removeFrontView(FrontView* view) {
    const auto it = std::find(windows_.begin(), windows_.end(), view);
    if (it != windows_.end())
        windows_.erase(it);
}

// Also gives a new order to a view not in the list, which then only affects a later `addFrontView`
// sort.
void GameView::raiseFrontView(FrontView* view) {
    if (!view)
        return;
    view->order = counter_;
    counter_ = nextCount(counter_);
    std::stable_sort(windows_.begin(), windows_.end(), [](const FrontView* a, const FrontView* b) {
        return a->layer != b->layer ? a->layer < b->layer : a->order < b->order;
    });
}

// A negative depth key puts the sprite in the back list, drawn before the map sprites; otherwise
// it goes in front, drawn after them.
void GameView::addOverlayChara(Chara* sprite) {
    if (!sprite)
        return;
    counter_ = nextCount(counter_);
    sprite->serial = counter_;
    std::vector<Chara*>& list = sprite->depthKey() < 0 ? backOverlays_ : frontOverlays_;
    list.push_back(sprite);
    sortOverlays(list);
}

// Every occurrence is removed from both lists.
void GameView::removeOverlayChara(Chara* sprite) {
    std::erase(frontOverlays_, sprite);
    std::erase(backOverlays_, sprite);
}

// The picture tiles are released only in picture mode with a picture set; the world tiles are
// kept.
void GameView::clearLists() {
    if (mode_ == kPicture && pictureSet_)
        releaseTiledImage(pictureTiles_);
    pictureSet_ = false;
    picture_.reset();
    mode_ = kNoBackground;
    stage_ = nullptr;
    windows_.clear();
    frontOverlays_.clear();
    backOverlays_.clear();
    // The floor cells belong to the stage that ends here.
    extra_.clear();
    floorBuilt_ = false;
}

// A mode outside 0..3 becomes no background; the order counter restarts at 0.
void GameView::resetForStage(GameWindow* owner, int32_t mode, BattleFloor* stage,
                             std::unique_ptr<MemoryDC> picture) {
    owner_ = owner;
    mode_ = mode >= kNoBackground && mode <= kWorldMap ? mode : kNoBackground;
    stage_ = stage;
    picture_ = std::move(picture);
    pictureSet_ = mode_ == kPicture && picture_;
    cameraX_ = 0;
    cameraY_ = 0;
    counter_ = 0;
    floorBuilt_ = false;
    extra_.clear();
    vertexCount_ = 0;
    firstFree_ = 0;
    shakeFrames_ = 0;
    prepareBackground();
}

// Picture mode cuts the picture into tiles and drops it. The world map is cut only while its tiles
// are empty, so it is cut once and kept across stages. Other modes keep `picture_`.
void GameView::prepareBackground() {
    if (mode_ == kPicture && picture_) {
        buildTiledImage(pictureTiles_, *picture_);
        picture_.reset();
    } else if (mode_ == kWorldMap) {
        if (worldTiles_.columns == 0 && picture_)
            buildTiledImage(worldTiles_, *picture_);
        picture_.reset();
    }
}

// A null picture leaves no tiles and `pictureSet_` false. Zeroing `firstFree_` makes later passes
// write from the buffer's start.
void GameView::setPictureBackground(std::unique_ptr<MemoryDC> picture) {
    if (mode_ == kPicture && pictureSet_)
        releaseTiledImage(pictureTiles_);
    mode_ = kPicture;
    picture_ = std::move(picture);
    pictureSet_ = picture_ != nullptr;
    floorBuilt_ = false;
    vertexCount_ = 0;
    firstFree_ = 0;
    prepareBackground();
}

void GameView::releasePictureBackground() {
    releaseTiledImage(pictureTiles_);
    pictureSet_ = false;
}

void GameView::releaseWorldTiles() {
    releaseTiledImage(worldTiles_);
}

// `visible_` is recomputed every frame. A running shake counts down and reverses direction when
// the count reaches a multiple of 5. It shifts the world perpendicular to the direction: at pi/2
// with amplitude 4, dx is -4 and dy is 0. Pixels become clip units by 2/width and 2/height.
void GameView::draw() {
    visible_ = groundRect();
    plat::Matrix world = world_;
    if (shakeFrames_ > 0) {
        --shakeFrames_;
        if (shakeFrames_ % 5 == 0)
            shakeDirection_ = -shakeDirection_;
        const int32_t dx = roundToInt(std::cos(shakeDirection_ + kHalfPi) * shakeAmplitude_);
        const int32_t dy =
            saturate(-int64_t(roundToInt(std::sin(shakeDirection_ + kHalfPi) * shakeAmplitude_)));
        world =
            world * plat::translationMatrix(static_cast<float>(dx) * 2.0f / static_cast<float>(width_),
                                            static_cast<float>(dy) * 2.0f / static_cast<float>(height_), 0);
    }
    plat::gfx::clear(0xFF000000);
    plat::gfx::setTransform(TransformKind::World, world);
    plat::gfx::setTransform(TransformKind::View, view_);
    plat::gfx::setTransform(TransformKind::Projection, projection_);

    drawBackground();
    drawOverlayList(backOverlays_);

    // An empty bucket set used when there is no owner or model.
    static const GameModel::Buckets kNoSprites;
    GameModel* model = owner_ ? owner_->model() : nullptr;
    // The query also takes `extra_`, the sprites the floor reported with its cells.
    const GameModel::Buckets& buckets = model ? model->query(visible_, extra_) : kNoSprites;

    // Linear filtering only while the camera is zoomed away from the base distance.
    const Filter zoomFilter = cameraDistance_ != cameraBaseDistance ? Filter::Linear : Filter::Point;
    // Buckets 0..3 are written right after the floor, so the floor and these passes form one range
    // from index 0.
    fillLayerVertices(buckets, 0, 3);
    // One call for the floor at the buffer's start and passes -3..0.
    if (firstFree_ + vertexCount_ > 0)
        drawFromBuffer(Primitive::TriangleList, 0, firstFree_ + vertexCount_, mainAtlas.get(), zoomFilter);
    // Buckets 4 and 5 overwrite the range after the floor and are drawn with the bloom atlas.
    fillLayerVertices(buckets, 4, 5);
    if (vertexCount_ > 0)
        drawFromBuffer(Primitive::TriangleList, firstFree_, vertexCount_, bloomAtlas.get(), Filter::Linear);
    fillLayerVertices(buckets, 6, 6);
    if (vertexCount_ > 0)
        drawFromBuffer(Primitive::TriangleList, firstFree_, vertexCount_, mainAtlas.get(), Filter::Point);
    drawOverlayList(frontOverlays_);

    // The screen pictures are drawn in pixel coordinates with the saved view and projection.
    plat::gfx::setTransform(TransformKind::World, pixelToScreen_);
    plat::gfx::setTransform(TransformKind::View, savedView_);
    plat::gfx::setTransform(TransformKind::Projection, savedProjection_);
    drawFrontViews();
}

// The floor is rebuilt only when marked, after a camera change or a new stage. Otherwise its
// earlier vertices at the buffer's start are drawn again.
void GameView::drawBackground() {
    if (mode_ == kPicture) {
        drawTiles(pictureTiles_);
        return;
    }
    if (mode_ == kWorldMap) {
        drawTiles(worldTiles_);
        return;
    }
    if (mode_ != kBattleFloor || floorBuilt_)
        return;
    extra_.clear();
    int32_t staged = 0;
    if (stage_) {
        stage_->floorCellsInView(visible_, floorCells_, extra_);
        for (Chara* cell : floorCells_) {
            if (staged >= kVertexStagingLimit)
                break;
            staged += cell->buildQuad(std::span<QuadVertex, 6>(staging_.data() + staged, 6));
        }
    }
    floorBuilt_ = true;
    // The floor's end is where every later pass starts writing.
    firstFree_ = staged;
    copyToBuffer(staging_, staged, 0);
}

// Tiles are stored in rows of `kMaxTiles`. Each tile's quad is written at `firstFree_` and drawn
// at once, so each tile reuses the same four vertices.
void GameView::drawTiles(const TiledImage& tiles) {
    for (int32_t r = 0; r < tiles.rows; ++r)
        for (int32_t c = 0; c < tiles.columns; ++c) {
            const size_t i = static_cast<size_t>(r) * kMaxTiles + static_cast<size_t>(c);
            const TextureHolder* tile = tiles.tiles[i].get();
            if (!tile)
                continue;
            const Rect& rect = tiles.tileRects[i];
            drawScreenQuad(static_cast<float>(rect.left), static_cast<float>(rect.top),
                           static_cast<float>(rect.right - rect.left),
                           static_cast<float>(rect.bottom - rect.top), tile->uScale, tile->vScale, 0xFFFFFF,
                           255);
            drawFromBuffer(Primitive::TriangleStrip, firstFree_, 4, tile, Filter::Point);
        }
}

// Capacity is what the limit leaves after the floor. `vertexCount_` is set even to 0, so the
// caller's test skips an empty pass.
void GameView::fillLayerVertices(const GameModel::Buckets& buckets, int32_t first, int32_t last) {
    int32_t count = 0;
    const int32_t capacity = kVertexStagingLimit - firstFree_;
    for (int32_t b = first; b <= last; ++b)
        for (Chara* sprite : buckets[static_cast<size_t>(b)]) {
            if (count >= capacity)
                break;
            if (sprite->drawnByView())
                continue;
            // The last sprite may run up to one quad past the limit.
            const auto room = static_cast<int32_t>(
                std::min<size_t>(staging_.size() - static_cast<size_t>(count), size_t(capacity - count) + 6));
            // Clamping the returned count keeps a negative or oversized result from moving `count`
            // outside 0..room; with capacity 100 and count 98, room is at most 8.
            const int32_t n = sprite->buildQuads(std::span<QuadVertex>(staging_.data() + count, size_t(room)));
            count += std::clamp(n, 0, room);
        }
    vertexCount_ = count;
    if (count > 0)
        copyToBuffer(staging_, count, firstFree_);
}

// Textured sprites become four-vertex strips staged back to back, copied once and drawn one by
// one. Untextured sprites draw themselves into the shared buffer at `firstFree_`. The loop stops
// once the staged strips would reach the limit.
void GameView::drawOverlayList(const std::vector<Chara*>& list) {
    if (list.empty())
        return;
    std::vector<const TextureHolder*> textures;
    // By index: a sprite drawing itself may change the list.
    for (size_t i = 0; i < list.size(); ++i) {
        if (4 * static_cast<int64_t>(textures.size()) >= kVertexStagingLimit - firstFree_)
            break;
        Chara* sprite = list[i];
        const TextureHolder* holder = sprite->getImage().texture;
        if (!holder) {
            sprite->drawCustom(std::span<QuadVertex>(sharedVertexBuffer), firstFree_);
            continue;
        }
        // Corners are shifted half a pixel up and left.
        const float x0 = static_cast<float>(sprite->left) - 0.5f, y0 = static_cast<float>(sprite->top) - 0.5f;
        const float x1 = static_cast<float>(sprite->right) - 0.5f,
                    y1 = static_cast<float>(sprite->bottom) - 0.5f;
        const uint32_t c = sprite->vertexColour();
        QuadVertex* out = staging_.data() + 4 * textures.size();
        out[0] = QuadVertex{x0, y0, 0, c, 0, 0};
        out[1] = QuadVertex{x1, y0, 0, c, holder->uScale, 0};
        out[2] = QuadVertex{x0, y1, 0, c, 0, holder->vScale};
        out[3] = QuadVertex{x1, y1, 0, c, holder->uScale, holder->vScale};
        textures.push_back(holder);
    }
    copyToBuffer(staging_, static_cast<int32_t>(4 * textures.size()), firstFree_);
    for (size_t i = 0; i < textures.size(); ++i)
        drawFromBuffer(Primitive::TriangleStrip, firstFree_ + static_cast<int32_t>(4 * i), 4, textures[i],
                       Filter::Point);
}

// Drawn in list order, so higher layers and newer orders end on top; by index, as a view drawing
// itself may change the list.
void GameView::drawFrontViews() {
    for (size_t i = 0; i < windows_.size(); ++i) {
        FrontView* view = windows_[i];
        const TextureHolder* holder = view->getTexture();
        if (!holder) {
            view->drawCustom(std::span<QuadVertex>(sharedVertexBuffer), firstFree_);
            continue;
        }
        drawScreenQuad(static_cast<float>(view->rect.left), static_cast<float>(view->rect.top),
                       static_cast<float>(spanBetween(view->rect.left, view->rect.right)),
                       static_cast<float>(spanBetween(view->rect.top, view->rect.bottom)), holder->uScale,
                       holder->vScale, view->colour, view->alpha);
        drawFromBuffer(Primitive::TriangleStrip, firstFree_, 4, holder, Filter::Point);
    }
}

// The alpha goes into the top byte over the colour's low 24 bits: alpha 128 with 0xFFFFFF gives
// 0x80FFFFFF. The corners are ordered top-left, top-right, bottom-left, bottom-right for a
// triangle strip.
void GameView::drawScreenQuad(float x, float y, float width, float height, float uScale, float vScale,
                              uint32_t colour, int32_t alpha) {
    const uint32_t c = static_cast<uint32_t>(alpha) << 24 | (colour & 0xFFFFFF);
    // Written straight into the shared buffer at `firstFree_`; the caller draws them before any
    // other quad is written there.
    QuadVertex* out = sharedVertexBuffer.data() + firstFree_;
    out[0] = QuadVertex{x - 0.5f, y - 0.5f, 0, c, 0, 0};
    out[1] = QuadVertex{x + width - 0.5f, y - 0.5f, 0, c, uScale, 0};
    out[2] = QuadVertex{x - 0.5f, y + height - 0.5f, 0, c, 0, vScale};
    out[3] = QuadVertex{x + width - 0.5f, y + height - 0.5f, 0, c, uScale, vScale};
}
