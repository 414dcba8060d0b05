/*
 * Shows the player's own troops as rows of life bars: buildRows picks the troops, paints each
 * leader's face once into the window bitmap and places one textured quad per member. Every
 * kBarsEvery frames, updateBars points each quad at its hit-point picture and writes a yellow
 * frame for each living selected member. drawCustom copies background, bars and frames into the
 * shared vertex buffer and draws them in three calls. barUnits holds raw unit pointers, so reset
 * and release empty it, and clicks select through battleHost().
 */
#include "battle/LifeWnd.h"

#include "battle/BattleHost.h"
#include "battle/BattleStatusWnd.h"
#include "battle/Enemy.h"
#include "battle/Troop.h"
#include "battle/Unit.h"
#include "engine/GameTask.h"
#include "engine/GameWindow.h"
#include "base/Globals.h"
#include "engine/ImageAtlas.h"
#include "engine/ImageManager.h"
#include "base/Utility.h"
#include "engine/ui/CharaGeometry.h"
#include "gamedata/UnitData.h"
#include "platform/Font.h"
#include "platform/Gfx.h"
#include "platform/Raster.h"

#include <algorithm>
#include <string>
#include <vector>

// onHover shows it once per hover; onLeave closes it.
const char* const AllLifeWnd::kHelpText =
    "ライフバーを左クリックでユニット一人を選択します\n"
    "右クリックでユニットを追加選択（反転解除）していきます\n"
    "リーダー顔をクリックすると一列全部を選択します";

namespace {

// Vertices per bar (two triangles) and per frame (four lines).
constexpr int32_t kBarVertices = 6;
constexpr int32_t kFrameVertices = 8;
// The bar stands this far inside its cell.
constexpr int32_t kBarInsetX = 2;
constexpr int32_t kBarInsetY = 2;

// Positions are screen pixels with z 0; bars receive their texture coordinates later, in
// updateBars.
QuadVertex lifeVertex(float x, float y, uint32_t colour, float u = 0, float v = 0) {
    return QuadVertex{x, y, 0, colour, u, v};
}

// A null cell counts as not alive, so clicks skip empty cells.
bool lifeUnitAlive(const Unit* unit) {
    return unit && !unit->dead;
}

} // namespace

// The escape check comes first, so a unit that left the field keeps the escaped picture even if it
// is also dead.
int32_t AllLifeWnd::barPicture(const Unit& unit) {
    if (unit.leftField)
        return kLeftPicture;
    if (unit.dead)
        return kDeadPicture;
    return Unit::lifeBarStep(unit.hp, unit.maxHp);
}

// The empty check guards front(); the first member decides whose troop it is.
bool AllLifeWnd::isOwnTroop(const Troop* troop) {
    return troop && !troop->selectionGroup && !troop->mapPlaced && !troop->members.empty() &&
           troop->members.front() && troop->members.front()->playerControlled;
}

// With a screen 800 wide and a window 128 wide, the window spans 672..800.
Rect AllLifeWnd::cornerRect() const {
    const int32_t w = windowRect.right, h = windowRect.bottom;
    return Rect{screenWidth - w, 0, screenWidth, h};
}

void AllLifeWnd::setup() {
    name = "corps";
    wearSkin(1, 128);
    hasCloseBox = false;
    movable = false;
    layout(kWidth, kWidth, kLaidOutHeight, kLaidOutHeight, 0, true);
    present(false);
}

// Every bar quad gets the size of "t_hp0", and pictures fills indices 0..20 and then the dead and
// escaped slots.
void AllLifeWnd::reset(GameWindow* window, Player* player) {
    attach(window, player);
    pinned = false;
    const Rect bar = getImageRect("t_hp0");
    barWidth = static_cast<int32_t>(rectWidth(bar));
    barHeight = static_cast<int32_t>(rectHeight(bar));
    rect = cornerRect();
    for (int32_t n = 0; n <= kFullPicture; ++n)
        pictures[n] = getImageUV("t_hp" + std::to_string(n));
    pictures[kDeadPicture] = getImageUV("t_hpD");
    pictures[kLeftPicture] = getImageUV("t_hpL");
    // The frame colour is set once here; updateBars only rewrites frame positions.
    frameVertices.fill(lifeVertex(0, 0, kFrameColour));
    // The last battle's units are gone: no row may point at them.
    rowCount = barVertexCount = frameVertexCount = 0;
    barUnits.fill(nullptr);
    barCells.fill(Rect{});
    faceCells.fill(Rect{});
    pressedBar = hoverMark = kNoneValue;
}

void AllLifeWnd::release() {
    close(false);
    rowCount = barVertexCount = frameVertexCount = 0;
    barUnits.fill(nullptr);
    pressedBar = kNoneValue;
}

// At most kMaxRows troops are kept, and the window height follows them: 5 rows give 5 * 24 = 120
// pixels.
void AllLifeWnd::buildRows() {
    pressedBar = hoverMark = kNoneValue;
    frameVertexCount = 0;
    std::vector<const Troop*> rows;
    if (controller)
        for (const Troop* troop : battleHost().commanderOf(*controller).troops)
            if (isOwnTroop(troop) && rows.size() < size_t(kMaxRows))
                rows.push_back(troop);
    rowCount = static_cast<int32_t>(rows.size());

    resize(kWidth, kWidth, kRowHeight * rowCount, kRowHeight * rowCount);

    const float x = static_cast<float>(rect.left), y = static_cast<float>(rect.top);
    const float w = static_cast<float>(windowRect.right), h = static_cast<float>(windowRect.bottom);
    const float us = texture ? texture->uScale : 0.0f, vs = texture ? texture->vScale : 0.0f;
    // The half-pixel shift lines texels up with pixels; uScale and vScale limit the texture
    // coordinates to the window picture's part of its texture.
    backgroundQuad = {lifeVertex(x - 0.5f, y - 0.5f, kBarColour, 0, 0),
                      lifeVertex(x + w - 0.5f, y - 0.5f, kBarColour, us, 0),
                      lifeVertex(x - 0.5f, y + h - 0.5f, kBarColour, 0, vs),
                      lifeVertex(x + w - 0.5f, y + h - 0.5f, kBarColour, us, vs)};

    plat::fillRect(contentDC.bitmap, contentRect, plat::kTextKeyColour);
    for (int32_t r = 0; r < rowCount; ++r)
        drawFace(*rows[size_t(r)], r);
    present(false);

    barVertices.fill(QuadVertex{0, 0, 0, 0, 0, 0});
    barUnits.fill(nullptr);
    barCells.fill(Rect{});
    faceCells.fill(Rect{});
    int32_t bars = 0;
    // Member j of row r lands in cell 8 r + j, with left edge 32 + 12 j, so member 3 spans 68..80;
    // members past the eighth get no bar. Cells can stay empty while bars stay packed.
    for (int32_t r = 0; r < rowCount; ++r) {
        const Troop& troop = *rows[size_t(r)];
        const int32_t top = kRowHeight * r;
        faceCells[size_t(r)] = Rect{0, top, kRowHeight, top + kRowHeight};
        const int32_t members = std::min<int32_t>(static_cast<int32_t>(troop.members.size()), kBarsPerRow);
        for (int32_t j = 0; j < members; ++j) {
            const int32_t cell = kBarsPerRow * r + j;
            const int32_t cellLeft = kFaceWidth + kCellWidth * j;
            barCells[size_t(cell)] = Rect{cellLeft, top, cellLeft + kCellWidth, top + kRowHeight};
            barUnits[size_t(cell)] = troop.members[size_t(j)];
            const float l = x + static_cast<float>(clientRect.left + cellLeft + kBarInsetX) - 0.5f;
            const float t = y + static_cast<float>(clientRect.top + top + kBarInsetY) - 0.5f;
            const float rt = l + static_cast<float>(barWidth), b = t + static_cast<float>(barHeight);
            QuadVertex* v = barVertices.data() + kBarVertices * bars;
            // Each quad is two triangles: top-left, top-right, bottom-left, then top-right,
            // bottom-left, bottom-right.
            v[0] = lifeVertex(l, t, kBarColour);
            v[1] = lifeVertex(rt, t, kBarColour);
            v[2] = lifeVertex(l, b, kBarColour);
            v[3] = lifeVertex(rt, t, kBarColour);
            v[4] = lifeVertex(l, b, kBarColour);
            v[5] = lifeVertex(rt, b, kBarColour);
            ++bars;
        }
    }
    barVertexCount = kBarVertices * bars;
}

// A face 40 wide shows columns 4..36 at x 0; one 20 wide is drawn whole at x 6. Taller faces lose
// everything below row 24.
void AllLifeWnd::drawFace(const Troop& troop, int32_t row) {
    const Unit* leader = troop.members.front();
    if (!leader || !leader->record)
        return;
    const plat::Bitmap* face = getAtlasBitmap(leader->record->getImageName(true));
    if (!face || face->empty())
        return;
    const int32_t top = kRowHeight * row;
    const int32_t h = std::min(face->height(), kRowHeight);
    const int32_t w = std::min(face->width(), kFaceWidth);
    // A wide picture shows its middle columns, a narrow one stands in the middle of the column.
    const int32_t sx = (face->width() - w) / 2;
    const int32_t dx = (kFaceWidth - w) / 2;
    plat::colourKeyBlit(contentDC.bitmap, Rect{dx, top, dx + w, top + h}, *face, Rect{sx, 0, sx + w, h},
                        colorRefToRgb(atlasColourKey));
}

// Cells are walked in index order, and the bar counter advances only on filled cells, matching the
// packed order buildRows used.
void AllLifeWnd::updateBars() {
    frameVertexCount = 0;
    const float x = static_cast<float>(rect.left + clientRect.left);
    const float y = static_cast<float>(rect.top + clientRect.top);
    int32_t bar = 0;
    // The cells in index order are the bars in the order they were built.
    for (int32_t cell = 0; cell < kBarsPerRow * rowCount && bar < barVertexCount / kBarVertices; ++cell) {
        const Unit* unit = barUnits[size_t(cell)];
        if (!unit)
            continue;
        const ImageUV& uv = pictures[size_t(barPicture(*unit))];
        QuadVertex* v = barVertices.data() + kBarVertices * bar;
        const float us[kBarVertices] = {uv.left, uv.right, uv.left, uv.right, uv.left, uv.right};
        const float vs[kBarVertices] = {uv.top, uv.top, uv.bottom, uv.top, uv.bottom, uv.bottom};
        for (int32_t i = 0; i < kBarVertices; ++i) {
            v[i].u = us[i];
            v[i].v = vs[i];
        }
        ++bar;
        // A dead or unselected unit keeps its refreshed bar picture but gets no frame.
        if (unit->dead || !unit->selected)
            continue;
        const float x0 = x + static_cast<float>(kFaceWidth + kCellWidth * (cell % kBarsPerRow));
        const float y0 = y + static_cast<float>(kRowHeight * (cell / kBarsPerRow));
        const float x1 = x0 + kCellWidth, y1 = y0 + kRowHeight;
        QuadVertex* f = frameVertices.data() + frameVertexCount;
        // Four edges as vertex pairs for the line list: left, bottom, right, top.
        const float corners[kFrameVertices][2] = {{x0, y0}, {x0, y1}, {x0, y1}, {x1, y1},
                                                  {x1, y1}, {x1, y0}, {x1, y0}, {x0, y0}};
        for (int32_t i = 0; i < kFrameVertices; ++i) {
            f[i].x = corners[i][0];
            f[i].y = corners[i][1];
        }
        frameVertexCount += kFrameVertices;
    }
}

// Bars are refreshed even when the window is already open; only a closed window is moved back to
// its corner.
void AllLifeWnd::show() {
    updateBars();
    if (isOpen(false))
        return;
    rect = cornerRect();
    open(nullptr);
}

// Checked in 64 bits; on failure nothing is written. Three bars with one selected need 4 + 18 + 8
// = 30 vertices.
int32_t AllLifeWnd::stageVertices(std::span<QuadVertex> buffer, int32_t a) const {
    const int64_t needed = int64_t{4} + barVertexCount + frameVertexCount;
    if (a < 0 || int64_t(buffer.size()) - a < needed)
        return 0;
    QuadVertex* out = buffer.data() + a;
    out = std::copy(backgroundQuad.begin(), backgroundQuad.end(), out);
    out = std::copy_n(barVertices.begin(), barVertexCount, out);
    std::copy_n(frameVertices.begin(), frameVertexCount, out);
    return static_cast<int32_t>(needed);
}

// The staged range is drawn in order: background strip with the window texture, bars from the main
// atlas, then untextured frame lines.
void AllLifeWnd::drawCustom(std::span<QuadVertex> buffer, int32_t firstFree) {
    if (stageVertices(buffer, firstFree) == 0)
        return;
    const QuadVertex* at = buffer.data() + firstFree;
    if (texture && texture->texture)
        plat::gfx::draw(plat::Primitive::TriangleStrip, at, 4, texture->texture.get(), plat::Filter::Point);
    if (barVertexCount > 0 && mainAtlas && mainAtlas->texture)
        plat::gfx::draw(plat::Primitive::TriangleList, at + 4, barVertexCount, mainAtlas->texture.get(),
                        plat::Filter::Point);
    if (frameVertexCount > 0)
        plat::gfx::draw(plat::Primitive::LineList, at + 4 + barVertexCount, frameVertexCount, nullptr,
                        plat::Filter::Point);
}

void AllLifeWnd::act() {
    if (!isOpen(false) || !gameWindow || !gameWindow->task())
        return;
    // Bars refresh on frames 0, 32, 64 and so on, not every frame.
    if (gameWindow->task()->frameCounter() % kBarsEvery == 0)
        updateBars();
}

void AllLifeWnd::restore() {
    // An unpinned panel shows only while the pointer is over the corps list.
    if (!pinned) {
        hidden = false;
        return;
    }
    FrameWnd::restore();
}

void AllLifeWnd::refreshSelectionWindows() {
    battleHost().refreshSelectionWindows();
}

int32_t AllLifeWnd::onPress(bool left, int32_t x, int32_t y) {
    if (!controller)
        return kMouseIgnored;
    Player& player = *controller;
    const Point p = screenToContent(x, y);
    const int32_t cells = kBarsPerRow * rowCount;
    for (int32_t cell = 0; cell < cells; ++cell) {
        Unit* unit = barUnits[size_t(cell)];
        if (!lifeUnitAlive(unit) || !pointInRect(barCells[size_t(cell)], p))
            continue;
        if (left) {
            // Read before the selection calls, so it reflects the state from before this click.
            const bool wasSelected = unit->selected;
            battleHost().prepareBattleSelection(player);
            battleHost().refreshUnitSelection(player);
            battleHost().addUnitToSelection(player, unit);
            unit->showLifeBar(true);
            // A second click on the one selected unit brings the view to it.
            if (wasSelected)
                battleHost().scrollToCentre(player, saturate((int64_t{unit->left} + unit->right) / 2),
                                            saturate((int64_t{unit->top} + unit->bottom) / 2));
            refreshSelectionWindows();
            return kMousePaged;
        }
        // Repeated press events on the same cell while the right button is held do not toggle it
        // again.
        if (cell == pressedBar)
            return kMouseCapture;
        pressedBar = cell;
        battleHost().prepareBattleSelection(player);
        if (unit->selected) {
            battleHost().removeUnitFromSelection(player, unit);
        } else {
            battleHost().addUnitToSelection(player, unit);
            unit->showLifeBar(true);
        }
        refreshSelectionWindows();
        return kMouseHandled;
    }
    for (int32_t r = 0; r < rowCount; ++r) {
        // Only rows whose first cell holds a unit respond; dead members are skipped, and a right
        // click does not call refreshUnitSelection.
        Unit* first = barUnits[size_t(kBarsPerRow * r)];
        if (!first || !pointInRect(faceCells[size_t(r)], p))
            continue;
        battleHost().prepareBattleSelection(player);
        if (left)
            battleHost().refreshUnitSelection(player);
        if (first->troop)
            for (Unit* member : first->troop->members)
                if (lifeUnitAlive(member)) {
                    battleHost().addUnitToSelection(player, member);
                    member->showLifeBar(true);
                }
        refreshSelectionWindows();
        return kMouseHandled;
    }
    return kMouseIgnored;
}

int32_t AllLifeWnd::onRelease(int32_t, int32_t) {
    // Clearing it lets the next right press toggle the same bar again.
    pressedBar = kNoneValue;
    return kMouseIgnored;
}

int32_t AllLifeWnd::onHover(int32_t, int32_t) {
    // The status window closes on every hover, but the help text is shown only on the first hover
    // after a leave.
    battleStatusWnd.close(true);
    if (hoverMark == kNoneValue) {
        battleHost().showHelp(kHelpText);
        hoverMark = 0;
    }
    return kMouseHandled;
}

int32_t AllLifeWnd::onLeave() {
    if (hoverMark != kNoneValue) {
        battleHost().closeHelp();
        hoverMark = kNoneValue;
    }
    return kMouseIgnored;
}
