/*
 * Draws the battle minimap window and turns clicks on it into view jumps and unit orders. setup
 * runs once to make the frame and the shared label picture. build must run for each map before
 * show: it sizes the content from the map's grid, fixes the display-to-content scales and resets
 * the marks, and placeDot and removeDot do nothing until build has attached a map. Unit marks are
 * three-vertex triangles in dotVertices, found through dotSlots and slotMarks; generals get label
 * quads and the view marker gets an outline. Each frame drawCustom copies all of them, after the
 * window quad, into the frame's vertex buffer, and the mouse handlers map screen points to content
 * and then, through the display scales, to field coordinates.
 */
#include "battle/MiniMapWnd.h"

#include "battle/BattleHost.h"
#include "battle/Enemy.h"
#include "battle/GameStage.h"
#include "battle/NewGameModel.h"
#include "battle/NewGameStage.h"
#include "battle/Person.h"
#include "battle/Unit.h"
#include "engine/GameMngBase.h"
#include "engine/GameWindow.h"
#include "engine/ImageManager.h"
#include "base/Globals.h"
#include "engine/TextureHolder.h"
#include "engine/ui/CharaGeometry.h"
#include "engine/ui/SharedFonts.h"
#include "engine/ui/WndLines.h"
#include "gamedata/ContextSettings.h"
#include "platform/Font.h"
#include "platform/Gfx.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// The one label picture for every window: setup remakes it, build reads its width for the label
// UVs, drawCustom draws with it and releaseLabel frees it.
std::unique_ptr<TextureHolder> MiniMapWnd::labelTexture;
// Static resting place of the window on screen; build sets it to the bottom-right corner, and show
// and contentOrigin read it.
Point MiniMapWnd::screenPos;

namespace {

constexpr uint32_t kPlayerDotColour = 0xFFC8FFFF;
constexpr uint32_t kDefenderDotColour = 0xFFC8C8FF;
constexpr uint32_t kAttackerDotColour = 0xFFFFC8C8;
// drawCustom decrements the countdown before drawing, so the triangle shows for k from 9 down to
// 1, which is nine frames.
constexpr int32_t kClickFrames = 10;
// Side of one label tile; the tiles sit side by side in the label picture, so each label quad's U
// range is this side over the picture's width.
constexpr int32_t kLabelSide = 64;

// The quarter view's turn by +45 degrees into the content and by -45 degrees back.
const plat::Matrix& toContentRotation() {
    static const plat::Matrix m = rotationZ(0.785398185f);
    return m;
}
const plat::Matrix& toGridRotation() {
    static const plat::Matrix m = rotationZ(-0.785398185f);
    return m;
}

// Truncates toward zero, with NaN giving 0. Values beyond plus or minus 9e18 are clamped first,
// because converting a double outside the int64 range is undefined in C++.
int32_t miniMapWndTruncToInt(double v) {
    if (!(v == v))
        return 0;
    return saturate(static_cast<int64_t>(std::clamp(v, -9.0e18, 9.0e18)));
}

// Rounds toward minus infinity, so that points left of the content stay off the grid.
int32_t halfDown(int32_t v) {
    // For example, 3 gives 1, -1 gives -1, -2 gives -1 and -3 gives -2, so content pixels -2 and
    // -1 both land in column -1, outside the grid.
    return v >= 0 ? v / 2 : -((1 - int64_t(v)) / 2);
}

QuadVertex screenVertex(int64_t x, int64_t y, uint32_t colour) {
    return QuadVertex{static_cast<float>(saturate(x)), static_cast<float>(saturate(y)), 0, colour, 0, 0};
}

} // namespace

// The picture is 192 by 64 pixels on the key colour: "General" in the left 64-pixel tile and
// "Enemy" in the middle tile, each with a leader line that ends at the point (64, 64).
void MiniMapWnd::drawLabels(plat::Bitmap& dst) {
    plat::fillRect(dst, Rect{0, 0, MiniMapWnd::kLabelWidth, MiniMapWnd::kLabelHeight}, plat::kTextKeyColour);
    const uint32_t own = plat::rgb(0, 255, 255), enemy = plat::rgb(255, 128, 255);
    const Rect ownPen = wndlines::squarePen(2), enemyPen = wndlines::squarePen(3);
    // The own-side line ends at the left tile's bottom-right corner and the enemy line at the
    // middle tile's bottom-left corner; updateDot puts that corner of each quad on the general.
    wndlines::drawLine(dst, {0, 32}, {48, 32}, ownPen, true, own);
    wndlines::drawLine(dst, {48, 32}, {64, 64}, ownPen, true, own);
    wndlines::drawLine(dst, {128, 32}, {80, 32}, enemyPen, true, enemy);
    wndlines::drawLine(dst, {80, 32}, {64, 64}, enemyPen, true, enemy);
    if (const plat::Font* font = sharedFont(16, false)) {
        font->draw(dst, 0, 8, "General", own);
        font->draw(dst, 80, 8, "Enemy", enemy);
    }
}

namespace {

void makeLabelTexture() {
    // The memory DC only carries the drawing into createTextureFromDC and is released once the
    // texture exists.
    MemoryDC picture;
    createMemoryDC(picture, MiniMapWnd::kLabelWidth, MiniMapWnd::kLabelHeight);
    MiniMapWnd::drawLabels(picture.bitmap);
    MiniMapWnd::labelTexture =
        createTextureFromDC(Rect{0, 0, MiniMapWnd::kLabelWidth, MiniMapWnd::kLabelHeight}, picture,
                            static_cast<int32_t>(makeColorRef(0, 0, 1)), true, true);
    releaseMemoryDC(picture);
}

// Top-left, top-right, bottom-left, bottom-right.
void setQuad(QuadVertex* quad, float left, float top, float right, float bottom) {
    // Strip order, so that drawCustom can draw each quad as a four-vertex triangle strip.
    quad[0].x = left;
    quad[0].y = top;
    quad[1].x = right;
    quad[1].y = top;
    quad[2].x = left;
    quad[2].y = bottom;
    quad[3].x = right;
    quad[3].y = bottom;
}

void setQuadUV(QuadVertex* quad, float u0, float v0, float u1, float v1) {
    // The same corner order as setQuad: u0 on the left corners and v0 on the top ones.
    quad[0].u = u0;
    quad[0].v = v0;
    quad[1].u = u1;
    quad[1].v = v0;
    quad[2].u = u0;
    quad[2].v = v1;
    quad[3].u = u1;
    quad[3].v = v1;
}

} // namespace

// The label picture is shared and outlives any one window; releaseLabel gives it back.
MiniMapWnd::~MiniMapWnd() = default;

void MiniMapWnd::releaseLabel() {
    // With no picture, only the empty pointer is reset.
    if (labelTexture)
        releaseTexture(labelTexture.get());
    labelTexture.reset();
}

const char* MiniMapWnd::helpText() {
    // The hover help that onHover shows while the pointer is over the map.
    return "ミニマップ上を左クリックするとそこに画面が移動します。\n右クリックすると選択中の部隊をそこに移動させます。";
}

const BattleState& MiniMapWnd::event() const {
    return battleHost().windowState(controller);
}

NewGameStage* MiniMapWnd::stage() const {
    // Prefers the stage of the window's own model when that model is a NewGameModel holding a
    // stage, and otherwise the host's running stage.
    if (gameWindow)
        if (const auto* model = dynamic_cast<const NewGameModel*>(gameWindow->model()); model && model->stage)
            return model->stage;
    return &battleHost().runningStage();
}

Point MiniMapWnd::contentOrigin() const {
    // Screen position of content pixel (0, 0): the resting place plus the content's offset inside
    // the frame. Every screen vertex of a mark adds this.
    return Point{saturate(int64_t(screenPos.x) + contentViewRect.left),
                 saturate(int64_t(screenPos.y) + contentViewRect.top)};
}

// Lays out at kSurfaceSide on every side, so that later resizes in build fit any map. Any earlier
// label picture is released before a new one is made.
void MiniMapWnd::setup() {
    name.clear();
    frameStyle = kPlainFrame;
    hasCloseBox = false;
    movable = false;
    frameSkin = kNoneValue;
    skinAlpha = configuredSkinAlpha = 0;
    // The button skin is taken only when wndButton is a valid skin index.
    buttonSkin = wndButton >= 0 && wndButton < kWindowSkinCount ? wndButton : kNoneValue;
    hidden = false;
    openingStep = closingStep = kNoneValue;
    layout(kSurfaceSide, kSurfaceSide, kSurfaceSide, kSurfaceSide, 0, true);
    present(false);
    if (labelTexture)
        releaseTexture(labelTexture.get());
    makeLabelTexture();
}

void MiniMapWnd::gridSize(int32_t rows, int32_t columns, int32_t& gridColumns, int32_t& gridRows) {
    // For 100 rows and 200 columns the ratio is 0.5, and shortSide = trunc(0.5 * 130 + 0.5) = 65,
    // so the grid is 130 columns by 65 rows. A square map gets 130 by 130.
    const double ratio = double(std::min(rows, columns)) / double(std::max(rows, columns));
    const auto shortSide = static_cast<int32_t>(ratio * kGridCells + 0.5);
    gridColumns = columns >= rows ? kGridCells : shortSide;
    gridRows = rows >= columns ? kGridCells : shortSide;
}

Point MiniMapWnd::contentSize(int32_t gridColumns, int32_t gridRows, bool quarterView) {
    // Flat view: two pixels a cell, so 130 by 65 cells gives 260 by 130 pixels.
    if (!quarterView)
        return Point{2 * gridColumns, 2 * gridRows};
    // Integer halving: 65 rows give 32.
    const double halfRows = static_cast<double>(gridRows / 2);
    // For 130 by 65: h = sqrt(4225 + 1040) ≈ 72.56, so the diamond is 218 by 109 pixels, twice as
    // wide as it is high.
    const double h = std::sqrt(double(gridColumns) * gridColumns / 4.0 + std::trunc(halfRows * gridRows / 2.0));
    return Point{static_cast<int32_t>(3 * h + 0.5), static_cast<int32_t>(1.5 * h + 0.5)};
}

void MiniMapWnd::build(GameWindow* window, Player* player, int32_t rows, int32_t columns, const Rect& displayRect) {
    // An open window is listed by the view; attaching alone would leave it drawn while closed.
    close(false);
    attach(window, player);
    layer = 10;
    dragOffsetX = dragOffsetY = kNoneValue;
    helpShown = kNoneValue;
    clickCountdown = 0;
    clickPoint = Point{0, 0};
    clearDots();
    const int64_t displayWidth = std::abs(rectWidth(displayRect)), displayHeight = std::abs(rectHeight(displayRect));
    // The size check comes before any scaling, because both display sizes are divisors below.
    if (rows <= 0 || columns <= 0 || displayWidth == 0 || displayHeight == 0) {
        // Nothing to scale the marks by: they are ignored until a map comes.
        attached = false;
        gridRect = Rect{};
        return;
    }
    // The projection is fixed here for the whole map; gridToContent and contentToGrid branch on
    // it.
    quarter = quotaView;
    int32_t gridColumns = 0, gridRows = 0;
    gridSize(rows, columns, gridColumns, gridRows);
    const Point size = contentSize(gridColumns, gridRows, quarter);
    resize(size.x, size.x, size.y, size.y);
    gridRect = Rect{0, 0, gridColumns, gridRows};
    // Content pixels per display unit; for a 218-pixel content over a 6400-unit display this is
    // about 0.034.
    displayScaleX = double(size.x) / double(displayWidth);
    displayScaleY = double(size.y) / double(displayHeight);
    // Right and bottom edges flush with the screen's.
    screenPos = Point{screenWidth - windowRect.right, screenHeight - windowRect.bottom};
    // The neighbours place themselves by the closed window's resting place.
    rect = Rect{screenPos.x, screenPos.y, screenPos.x + windowRect.right, screenPos.y + windowRect.bottom};

    // The UV scales crop the window's texture to the part the window uses; with no texture the
    // whole range 0 to 1 is used.
    const float uScale = texture ? texture->uScale : 1.0f, vScale = texture ? texture->vScale : 1.0f;
    for (QuadVertex& v : windowQuad)
        v = QuadVertex{0, 0, 0, 0xFFFFFFFF, 0, 0};
    // Half a pixel up and left, as every textured screen quad, so that texels fall on pixels.
    setQuad(windowQuad.data(), static_cast<float>(screenPos.x) - 0.5f, static_cast<float>(screenPos.y) - 0.5f,
            static_cast<float>(screenWidth) - 0.5f, static_cast<float>(screenHeight) - 0.5f);
    setQuadUV(windowQuad.data(), 0, 0, uScale, vScale);
    // The view frame starts collapsed at the origin until placeDot gives it a rectangle.
    for (QuadVertex& v : viewFrame)
        v = QuadVertex{0, 0, 0, kViewFrameColour, 0, 0};
    clickTriangle = {QuadVertex{0, 0, 0, 0xFFFF0000, 0, 0}, QuadVertex{0, 0, 0, 0xFF00FF00, 0, 0},
                     QuadVertex{0, 0, 0, 0xFF0000FF, 0, 0}};
    for (QuadVertex& v : labelQuads)
        v = QuadVertex{0, 0, 0, 0xFFFFFFFF, 0, 0};
    // Falls back to kLabelWidth when no label texture, or one of zero width, exists.
    const float labelWidth = labelTexture && labelTexture->textureWidth > 0
                                 ? static_cast<float>(labelTexture->textureWidth)
                                 : static_cast<float>(kLabelWidth);
    // The left tile for quad 0 and the middle tile for quad 4; with a width of 192 these are U 0
    // to 1/3 and 1/3 to 2/3.
    setQuadUV(labelQuads.data(), 0, 0, kLabelSide / labelWidth, 1);
    setQuadUV(labelQuads.data() + 4, kLabelSide / labelWidth, 0, 2 * kLabelSide / labelWidth, 1);
}

// Each call repaints the terrain. An open window only comes to the front; a closed one gets its
// resting rectangle back and opens.
void MiniMapWnd::show() {
    // Without a map there is nothing to show.
    if (!attached)
        return;
    paintTerrain();
    if (isOpen(false)) {
        present(true);
        return;
    }
    rect = Rect{screenPos.x, screenPos.y, screenPos.x + windowRect.right, screenPos.y + windowRect.bottom};
    open(nullptr);
}

void MiniMapWnd::paintTerrain() {
    // Clears the whole surface to the key colour, so that a stage without a minimap grid leaves
    // the content blank.
    plat::Bitmap& dst = contentDC.bitmap;
    plat::fillRect(dst, Rect{0, 0, dst.width(), dst.height()}, plat::kTextKeyColour);
    const NewGameStage* field = stage();
    if (!field || field->minimapColumns <= 0)
        return;
    const size_t columns = static_cast<size_t>(field->minimapColumns);
    // Whole rows only: a trailing part-row of the grid is never painted.
    const size_t rows = field->minimapGrid.size() / columns;
    const int32_t w = dst.width(), h = dst.height();
    for (size_t r = 0; r < rows; ++r) {
        const int32_t* line = field->minimapGrid.data() + r * columns;
        for (size_t c = 0; c < columns; ++c) {
            const auto value = static_cast<uint32_t>(line[c]);
            // kNoColour cells stay the key colour.
            if (value == static_cast<uint32_t>(NewGameStage::kNoColour))
                continue;
            // Only the low 24 bits of the cell are taken as a colour reference.
            const uint32_t colour = colorRefToRgb(value & 0xFFFFFF);
            const Point p = gridToContent(static_cast<int32_t>(r), static_cast<int32_t>(c));
            // Each cell is a 2 by 2 block from its content point, clipped to the surface on all
            // four sides.
            for (int32_t y = std::max(p.y, 0); y < std::min(int64_t(p.y) + 2, int64_t(h)); ++y) {
                uint32_t* row = dst.row(y);
                for (int32_t x = std::max(p.x, 0); x < std::min(int64_t(p.x) + 2, int64_t(w)); ++x)
                    row[x] = colour;
            }
        }
    }
}

Point MiniMapWnd::gridToContent(int32_t row, int32_t column) const {
    // Flat view: row 3, column 5 gives content point (10, 6).
    if (!quarter)
        return Point{saturate(2 * int64_t(column)), saturate(2 * int64_t(row))};
    // Quarter view: the grid's centre is turned by +45 degrees onto the content's centre.
    const int32_t gx0 = gridRect.left + (gridRect.right - gridRect.left) / 2;
    const int32_t gy0 = gridRect.top + (gridRect.bottom - gridRect.top) / 2;
    const int32_t cx0 = contentRect.left + (contentRect.right - contentRect.left) / 2;
    const int32_t cy0 = contentRect.top + (contentRect.bottom - contentRect.top) / 2;
    // Row is negated so that rows growing downward become y growing upward for the rotation; the
    // result's y is negated back below.
    const plat::Vec3 v{static_cast<float>(int64_t(column) - gx0), static_cast<float>(-(int64_t(row) - gy0)), 0.0f};
    const plat::Vec3 r = plat::transformCoord(v, toContentRotation());
    // Stretching x by 1.5 and y by 0.75 flattens the turned square into the diamond that
    // contentSize sized.
    return Point{saturate(int64_t(cx0) + miniMapWndTruncToInt(1.5 * double(r.x) + 0.5)),
                 saturate(int64_t(cy0) - miniMapWndTruncToInt(0.75 * double(r.y) - 0.5))};
}

Point MiniMapWnd::contentToGrid(int32_t x, int32_t y) const {
    // Flat view inverts gridToContent by halving with halfDown, so odd pixels share a cell with
    // the even pixel before them.
    if (!quarter)
        return Point{halfDown(x), halfDown(y)};
    const int32_t gx0 = gridRect.left + (gridRect.right - gridRect.left) / 2;
    const int32_t gy0 = gridRect.top + (gridRect.bottom - gridRect.top) / 2;
    const int32_t cx0 = contentRect.left + (contentRect.right - contentRect.left) / 2;
    const int32_t cy0 = contentRect.top + (contentRect.bottom - contentRect.top) / 2;
    // Undoes the 1.5 and 0.75 stretch, rounding half up, before turning back by -45 degrees about
    // the grid's centre.
    const int32_t i = miniMapWndTruncToInt(double(int64_t(x) - cx0) / 1.5 + 0.5);
    const int32_t j = miniMapWndTruncToInt(double(int64_t(y) - cy0) / 0.75 + 0.5);
    const plat::Vec3 v{static_cast<float>(i), static_cast<float>(-int64_t(j)), 0.0f};
    const plat::Vec3 r = plat::transformCoord(v, toGridRotation());
    return Point{saturate(int64_t(gx0) + miniMapWndTruncToInt(r.x)), saturate(int64_t(gy0) - miniMapWndTruncToInt(r.y))};
}

bool MiniMapWnd::isOnMap(const Point& content) const {
    // kOffContent marks a screen point outside the content; anything else counts only if its
    // (column, row) falls inside gridRect.
    if (content.x == kOffContent || content.y == kOffContent)
        return false;
    return pointInRect(gridRect, contentToGrid(content.x, content.y));
}

// ---- marks

int32_t MiniMapWnd::dotSlot(const Dot* mark) const {
    // Slots are vertex indices into dotVertices, each a multiple of 3.
    const auto it = dotSlots.find(mark);
    return it == dotSlots.end() ? kNoneValue : it->second;
}

void MiniMapWnd::clearDots() {
    // Only unit triangles go; the view frame and label quads keep their vertices.
    dotSlots.clear();
    slotMarks.clear();
    dotVertices.clear();
    dotVertexCount = 0;
}

void MiniMapWnd::placeDot(Dot* mark, int32_t x, int32_t y) {
    // Does nothing before build attaches a map, because the scales are not yet set.
    if (!mark || !attached)
        return;
    const int32_t w = mark->width(), h = mark->height();
    // Scales the display point to content pixels and centres the mark's rectangle there, so the
    // rectangle is in content coordinates, the same space that onPress tests clicks in.
    mark->left = saturate(int64_t(miniMapWndTruncToInt(x * displayScaleX + 0.5)) - w / 2);
    mark->top = saturate(int64_t(miniMapWndTruncToInt(y * displayScaleY + 0.5)) - h / 2);
    mark->right = saturate(int64_t(mark->left) + w);
    mark->bottom = saturate(int64_t(mark->top) + h);
    // A mark that belongs to a unit becomes a triangle or a label; one with no unit is the view
    // marker and becomes the outline below.
    if (mark->ownerUnit()) {
        updateDot(mark);
        return;
    }
    const Point o = contentOrigin();
    const int64_t l = int64_t(o.x) + mark->left, t = int64_t(o.y) + mark->top;
    const int64_t r = int64_t(o.x) + mark->right, b = int64_t(o.y) + mark->bottom;
    // The marker's rectangle on screen, then again one pixel outside it, as one ten-point line
    // strip giving a two-pixel frame.
    const int64_t outline[10][2] = {{l, t},         {l, b},         {r, b},         {r, t},         {l, t},
                                    {l - 1, t - 1}, {l - 1, b + 1}, {r + 1, b + 1}, {r + 1, t - 1}, {l - 1, t - 1}};
    for (size_t i = 0; i < viewFrame.size(); ++i)
        viewFrame[i] = screenVertex(outline[i][0], outline[i][1], kViewFrameColour);
}

void MiniMapWnd::updateDot(Dot* mark) {
    const Unit* unit = mark ? mark->ownerUnit() : nullptr;
    if (!unit)
        return;
    const Point o = contentOrigin();
    // Screen point of the mark's centre; the halving is done in 64 bits so that wide rectangles
    // cannot overflow.
    const int64_t x = int64_t(o.x) + mark->left + (int64_t(mark->right) - mark->left) / 2;
    const int64_t y = int64_t(o.y) + mark->top + (int64_t(mark->bottom) - mark->top) / 2;
    // Side index 1 counts as the defender and every other side, or none, as the attacker.
    const bool defender = unit->side && unit->side->sideIndex == 1;
    // A general only moves its label quad and returns before the slot lookup, so generals never
    // take a triangle slot.
    if (unit->isGeneral) {
        QuadVertex* quad = labelQuads.data() + (defender ? 0 : 4);
        const auto fx = static_cast<float>(saturate(x)), fy = static_cast<float>(saturate(y));
        if (defender)
            setQuad(quad, fx - kLabelSide - 0.5f, fy - kLabelSide - 0.5f, fx - 0.5f, fy - 0.5f);
        else
            setQuad(quad, fx - 0.5f, fy - kLabelSide - 0.5f, fx + kLabelSide - 0.5f, fy - 0.5f);
        return;
    }
    // Player control wins over side for the colour.
    const uint32_t colour = unit->playerControlled ? kPlayerDotColour
                            : defender             ? kDefenderDotColour
                                                   : kAttackerDotColour;
    int32_t slot = dotSlot(mark);
    // A new mark appends three vertices at the end, keeping slotMarks one entry a triangle, in
    // slot order.
    if (slot == kNoneValue) {
        slot = dotVertexCount;
        dotSlots.emplace(mark, slot);
        slotMarks.push_back(mark);
        dotVertexCount += 3;
        dotVertices.resize(static_cast<size_t>(dotVertexCount));
    }
    QuadVertex* tri = dotVertices.data() + slot;
    // A triangle pointing up, its apex 2 pixels above the centre and its base 4 pixels wide, 2
    // pixels below.
    tri[0] = screenVertex(x, y - 2, colour);
    tri[1] = screenVertex(x - 2, y + 2, colour);
    tri[2] = screenVertex(x + 2, y + 2, colour);
}

void MiniMapWnd::removeDot(Dot* mark) {
    // Ignored before build attaches a map, just as placeDot is.
    if (!mark || !attached)
        return;
    if (!mark->ownerUnit()) {
        // Removing the view marker zeroes its frame vertices, positions and colour alike.
        viewFrame.fill(QuadVertex{0, 0, 0, 0, 0, 0});
        return;
    }
    const auto it = dotSlots.find(mark);
    // Marks without a slot, such as generals, change nothing; their label quads stay where they
    // were.
    if (it == dotSlots.end())
        return;
    const int32_t slot = it->second;
    dotSlots.erase(it);
    const int32_t last = dotVertexCount - 3;
    // Swap-removal: with triangles at slots 0, 3 and 6, removing slot 0 copies the slot-6 vertices
    // to 0 and points the moved mark's entry at 0, so every other slot stays valid.
    if (slot != last) {
        std::copy_n(dotVertices.begin() + last, 3, dotVertices.begin() + slot);
        const Dot* moved = slotMarks[static_cast<size_t>(last / 3)];
        slotMarks[static_cast<size_t>(slot / 3)] = moved;
        dotSlots[moved] = slot;
    }
    slotMarks.pop_back();
    dotVertexCount = last;
    dotVertices.resize(static_cast<size_t>(last));
}

// ---- drawing

void MiniMapWnd::drawCustom(std::span<QuadVertex> buffer, int32_t firstFree) {
    if (clickCountdown > 0) {
        // k is the countdown after the step: the triangle's top edge is 2k above the click point
        // and 2k wide, shrinking each frame toward the point.
        const int32_t k = --clickCountdown;
        const Point o = contentOrigin();
        const int64_t px = int64_t(o.x) + clickPoint.x, py = int64_t(o.y) + clickPoint.y;
        clickTriangle[0] = screenVertex(px, py, 0xFFFF0000);
        clickTriangle[1] = screenVertex(px - k, py - 2 * int64_t(k), 0xFF00FF00);
        clickTriangle[2] = screenVertex(px + k, py - 2 * int64_t(k), 0xFF0000FF);
    }
    // Room past the 25 fixed vertices. A negative firstFree or a full buffer draws nothing at all,
    // not even the window.
    const int64_t room = int64_t(buffer.size()) - kFixedVertices - firstFree;
    if (firstFree < 0 || room < 0)
        return;
    // Only whole triangles are copied: with room 10 and 12 dot vertices, n is 9.
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(dotVertexCount, room / 3 * 3));
    QuadVertex* out = buffer.data() + firstFree;
    QuadVertex* const quad = out;
    // Buffer order is window quad, dots, click triangle, view frame and then the two labels, and
    // the draw calls below read these runs in that order.
    out = std::copy(windowQuad.begin(), windowQuad.end(), out);
    QuadVertex* const dots = out;
    out = std::copy_n(dotVertices.begin(), n, out);
    QuadVertex* const click = out;
    out = std::copy(clickTriangle.begin(), clickTriangle.end(), out);
    QuadVertex* const frame = out;
    out = std::copy(viewFrame.begin(), viewFrame.end(), out);
    QuadVertex* const labels = out;
    std::copy(labelQuads.begin(), labelQuads.end(), out);

    using plat::Primitive;
    const plat::Texture* own = texture ? texture->texture.get() : nullptr;
    plat::gfx::draw(Primitive::TriangleStrip, quad, 4, own, plat::Filter::Point);
    if (n > 0)
        plat::gfx::draw(Primitive::TriangleList, dots, n, nullptr, plat::Filter::Point);
    if (clickCountdown > 0)
        plat::gfx::draw(Primitive::TriangleList, click, 3, nullptr, plat::Filter::Point);
    plat::gfx::draw(Primitive::LineStrip, frame, 10, nullptr, plat::Filter::Point);
    const plat::Texture* label = labelTexture ? labelTexture->texture.get() : nullptr;
    plat::gfx::draw(Primitive::TriangleStrip, labels, 4, label, plat::Filter::Point);
    plat::gfx::draw(Primitive::TriangleStrip, labels + 4, 4, label, plat::Filter::Point);
}

// ---- mouse

int32_t MiniMapWnd::onPress(bool left, int32_t x, int32_t y) {
    // Outside a battle the click is swallowed; a point off the grid passes on to whatever lies
    // beneath.
    if (!event().inBattle)
        return kMouseHandled;
    const Point p = screenToContent(x, y);
    if (!isOnMap(p))
        return kMouseIgnored;
    if (left) {
        if (!controller)
            return kMouseHandled;
        // The first press of a drag decides its kind: a click outside the view marker centres the
        // view on that point, while one inside it keeps the offset to the marker's centre.
        if (dragOffsetX == kNoneValue) {
            const Dot& marker = battleHost().viewMarker(*controller);
            const Rect frame{marker.left, marker.top, marker.right, marker.bottom};
            if (!pointInRect(frame, p)) {
                battleHost().jumpToCentre(*controller, miniMapWndTruncToInt(p.x / displayScaleX + 0.5),
                                          miniMapWndTruncToInt(p.y / displayScaleY + 0.5));
                return kMouseCapture;
            }
            // With this offset a drag moves the marker by the point it was grabbed at, not by its
            // centre.
            dragOffsetX = saturate(marker.left + (int64_t(marker.right) - marker.left) / 2 - p.x);
            dragOffsetY = saturate(marker.top + (int64_t(marker.bottom) - marker.top) / 2 - p.y);
        }
        // Moves the view so that the display point under the grabbed centre sits at the middle of
        // the screen.
        battleHost().jumpTo(
            *controller,
            saturate(int64_t(miniMapWndTruncToInt((int64_t(p.x) + dragOffsetX) / displayScaleX + 0.5)) -
                     screenWidth / 2),
            saturate(int64_t(miniMapWndTruncToInt((int64_t(p.y) + dragOffsetY) / displayScaleY + 0.5)) -
                     screenHeight / 2));
        return kMouseCapture;
    }
    // Right clicks need a controller whose commander has side power; without one they are
    // swallowed.
    if (!controller || !battleHost().commanderOf(*controller).sidePower)
        return kMouseHandled;
    if (battleHost().orderSelectionTo(*controller, miniMapWndTruncToInt(p.x / displayScaleX + 0.5),
                                      miniMapWndTruncToInt(p.y / displayScaleY + 0.5))) {
        // Only an order the host accepts starts the click triangle at the clicked content point.
        clickCountdown = kClickFrames;
        clickPoint = p;
    }
    return kMousePaged;
}

int32_t MiniMapWnd::onRelease(int32_t, int32_t) {
    // Ending the press ends any drag, so the next left press decides its kind afresh.
    dragOffsetX = dragOffsetY = kNoneValue;
    return kMouseIgnored;
}

void MiniMapWnd::dropHelp() {
    helpShown = kNoneValue;
    battleHost().closeHelp();
}

int32_t MiniMapWnd::onHover(int32_t x, int32_t y) {
    const BattleState& e = event();
    // Help is only offered in a battle that the player attacks or defends.
    if (!e.inBattle || !(e.playerAttacks || e.playerDefends))
        return kMouseHandled;
    if (isOnMap(screenToContent(x, y))) {
        // helpShown guards against showing the help again on every hover frame over the map.
        if (helpShown == kNoneValue) {
            battleHost().showHelp(helpText());
            helpShown = 0;
        }
        return kMouseHandled;
    }
    if (helpShown != kNoneValue)
        dropHelp();
    return kMouseIgnored;
}

int32_t MiniMapWnd::onLeave() {
    const BattleState& e = event();
    // Leaving drops help only when it is shown, and then lets the leave pass on.
    if (e.inBattle && (e.playerAttacks || e.playerDefends) && helpShown != kNoneValue) {
        dropHelp();
        return kMouseIgnored;
    }
    return kMouseHandled;
}
