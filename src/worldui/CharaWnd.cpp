/*
 * Draws and drives the troop formation window. buildMemberList reads the game data's troop leaders
 * and their members into per-cell tables (units, ids, cell, label and line rectangles,
 * trainability) and paints them into the content picture, and the mouse handlers look those tables
 * up by content point. A press takes the first path that applies: a running drag, a filled cell (a
 * left press marks it and shows its status, a right press starts a drag), a trainable level label
 * (held until release, which trains), then a row's F/B boxes. syncRecords rebuilds when the data's
 * record generation differs from the one seen at the last build, before the press, release and
 * hover handlers act and on each act tick while open. The static helpers hold the row and training
 * rules apart from any drawing.
 */
#include "worldui/CharaWnd.h"

#include "engine/GameMngBase.h"
#include "engine/GameWindow.h"
#include "base/Globals.h"
#include "engine/ImageAtlas.h"
#include "engine/ImageManager.h"
#include "engine/Picture.h"
#include "engine/TextureHolder.h"
#include "engine/ui/ButtonFlashMark.h"
#include "engine/ui/DragPicture.h"
#include "engine/ui/SharedFonts.h"
#include "engine/ui/WindowText.h"
#include "base/HeadlessTrace.h"
#include "gamedata/GameData.h"
#include "gamedata/IntMath.h"
#include "gamedata/UnitData.h"
#include "platform/Font.h"
#include "platform/Raster.h"
#include "worldui/BrigadeWnd.h"
#include "worldui/MercenaryWnd.h"
#include "worldui/StatusWnd.h"
#include "worldui/WorldUiHost.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Cell pictures are cropped to this square, and the acted mark is centred in it.
constexpr int32_t kCharaWndCellSide = 48;
// setup lays out at this visible height; every member-list build resizes to kVisibleHeight
// instead.
constexpr int32_t kSetupVisibleHeight = 460;
constexpr int32_t kVisibleHeight = 420;
constexpr int32_t kCharaWndFadeSteps = 8;
constexpr uint32_t kCharaWndWhite = 0xFFFFFF;
constexpr uint32_t kCharaWndYellow = 0xFFFF00;
// Fill of the F box for a front-line troop; the rear colour fills the B box for a rear-line one.
constexpr uint32_t kCharaWndFrontColour = 0x800000;
constexpr uint32_t kCharaWndRearColour = 0x0000A0;
// Alpha passed to the temporary status window while hovering a cell.
constexpr int32_t kTempStatusAlpha = 160;

constexpr const char* kDragHelp =
    "ドラッグ中のユニットをスクロールバーの上下に合わせる事で\nウィンドウ内をスクロールできます。";
constexpr const char* kWindowHelp =
    "キャラを左クリックするとステータスが表示されます。\nキャラを右ドラッグすると配置位置を変更できます。\n"
    "「F」はその部隊を前衛に、「B」は後衛にします。\nトップバーを右クリックするとウィンドウを閉じます。";

// Keeps invertLevel inside the tables for any stored cell index.
bool inCells(int32_t cell) {
    return cell >= 0 && cell < CharaWnd::kMaxCells;
}

} // namespace

// A drag picture still held at destruction gives its texture back.
CharaWnd::~CharaWnd() {
    if (dragView.texture)
        releaseTexture(dragView.texture.get());
}

void CharaWnd::playSoundNamed(std::string_view sound) {
    runningManager().playSound(sound, nullptr);
}

// Columns sit 48 apart after a 24-pixel margin for the F/B boxes, so row 1, column 2 gives {120,
// 72, 168, 120}.
Rect CharaWnd::cellRect(int32_t row, int32_t column) {
    return Rect{24 + 48 * column, kRowHeight * row, 72 + 48 * column, kRowHeight * row + 48};
}

// The 24-pixel label under the 48-pixel cell fills the rest of the 72-pixel row.
Rect CharaWnd::levelRect(int32_t row, int32_t column) {
    return Rect{24 + 48 * column, kRowHeight * row + 48, 72 + 48 * column, kRowHeight * row + 72};
}

// The F box covers the upper 24 pixels of the cell height and the B box the lower 24.
Rect CharaWnd::frontBoxRect(int32_t row) {
    return Rect{4, kRowHeight * row, 20, kRowHeight * row + 24};
}

Rect CharaWnd::rearBoxRect(int32_t row) {
    return Rect{4, kRowHeight * row + 24, 20, kRowHeight * row + 48};
}

// The troop count and capacity appear as "n/m", for example 3/5.
std::string CharaWnd::headerText(int64_t troops, int64_t capacity) {
    return "プレイヤーの部隊　　" + std::to_string(troops) + "/" + std::to_string(capacity);
}

void CharaWnd::setup() {
    name = "spot";
    wearSkin(0, 224);
    hasCloseBox = true;
    movable = true;
    hidden = false;
    openingStep = closingStep = kNoneValue;
    // The content is laid out for all 25 rows, so no later build can outgrow the picture.
    layout(kClientWidth, kClientWidth, kContentHeight, kSetupVisibleHeight, kHeaderHeight, true);
    present(false);
    // The header strip is 28 tall and stops 8 pixels short of the client's right edge.
    headerRect = Rect{clientRect.left, clientRect.top, clientRect.right - 8, clientRect.top + 28};
}

void CharaWnd::reset(GameWindow* window, Player* player) {
    removeDragPicture();
    attach(window, player);
    removeDragPicture();
    dragCell = levelPressCell = markedCell = dropTargetCell = hoverKey = kNoneValue;
    dragIsRow = 0;
    levelPressLeft = pressHeld = false;
    closingNow = false;
    cellUnits.fill(nullptr);
    cellCount = rows = 0;
    // The text drawers are pointed at the pictures they write into: members in the content, header
    // in the window picture.
    contentText.bitmap = &contentDC.bitmap;
    contentText.font = sharedFont(12, false);
    contentText.textColour = kCharaWndWhite;
    windowText.bitmap = &windowPicture().bitmap;
    windowText.font = sharedFont(16, false);
    windowText.textColour = kCharaWndYellow;
}

void CharaWnd::open(const Point& clickPoint) {
    // The qualified call uses the brigade window's FadeWnd close rather than any override, and
    // runs first, so the two windows are never opened together by this path.
    brigadeWnd.FadeWnd::close(true);
    // A window still shrinking away opens again from the start at its new place.
    if (closingStep != kNoneValue)
        FadeWnd::close(false);
    tracedHeader.clear();
    buildMemberList(false);
    // An open window is only presented again; a closed one is placed and faded in.
    if (isOpen(true)) {
        present(true);
    } else {
        const int64_t w = windowRect.right, h = windowRect.bottom;
        // Centres a span twice the window's width: with screen width 1280 and w 416, left = (1280
        // − 832) / 2 = 224; top centres the height alone.
        const int64_t left = (int64_t(screenWidth) - 2 * w) / 2, top = (int64_t(screenHeight) - h) / 2;
        rect = Rect{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(left + w),
                    static_cast<int32_t>(top + h)};
        const FadeSpec plan = makeFadeSpec(*this, 0, true, clickPoint, Point{32, 32}, kCharaWndFadeSteps, kCharaWndFadeSteps);
        FadeWnd::open(&plan);
    }
    // The sound plays on both paths.
    playSoundNamed("open");
}

void CharaWnd::buildMemberList(bool redraw) {
    if (redraw && !isOpen(true))
        return;
    GameData& shown = data();
    // Recorded before the rebuild, so syncRecords sees this build as current.
    seenGeneration = shown.recordGeneration;
    const int64_t capacity = shown.getVariable("capacity").value;
    std::vector<UnitData*> leaders = shown.getActorLeaders();
    // For example capacity 5 with 7 leaders gives 7 rows, capacity 30 gives 25, and capacity −2
    // with no leaders gives 0.
    rows = rowCount(capacity, static_cast<int64_t>(leaders.size()));
    cellCount = rows * kColumns;
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t k = 0; k < kColumns; ++k) {
            cellRects[r * kColumns + k] = cellRect(r, k);
            levelRects[r * kColumns + k] = levelRect(r, k);
        }
        lineRects[2 * r] = frontBoxRect(r);
        lineRects[2 * r + 1] = rearBoxRect(r);
    }

    // The top-left corner is kept across the resize; during an animation only the target rectangle
    // moves, so the running fade is not disturbed.
    const Rect kept = restingRect();
    resize(kClientWidth, kClientWidth, rows * kRowHeight + 4, kVisibleHeight);
    const Rect placed{kept.left, kept.top, static_cast<int32_t>(kept.left + int64_t(windowRect.right)),
                      static_cast<int32_t>(kept.top + int64_t(windowRect.bottom))};
    if (isAnimating())
        finalRect = placed;
    else
        rect = placed;

    plat::Bitmap& dst = contentDC.bitmap;
    // The whole picture is cleared, so cells of an earlier, larger build do not linger.
    plat::fillRect(dst, Rect{0, 0, dst.width(), dst.height()}, plat::kTextKeyColour);
    headerRect = Rect{clientRect.left, clientRect.top, clientRect.right - 8, clientRect.top + 28};
    shownHeader = headerText(static_cast<int64_t>(leaders.size()), capacity);
    plat::fillRect(windowPicture().bitmap, headerRect, kWindowKey);
    drawLine(windowPicture().bitmap, sharedFont(16, false), shownHeader, headerRect, kCharaWndYellow);
    plat::frameRect(windowPicture().bitmap, headerRect, kCharaWndWhite);

    // Cells left empty stay null, which the hit tests use to skip them.
    cellUnits.fill(nullptr);
    trainable.fill(false);
    for (std::string& id : cellIds)
        id.clear();
    dropTargetCell = kNoneValue;

    const int64_t money = shown.getVariable("money").value;
    const int32_t limit = trainingLimit(shown);
    // Equal priorities keep the persons' order, so that a rebuild never reorders them by chance.
    std::stable_sort(leaders.begin(), leaders.end(), UnitData::compareSortPriority);
    for (size_t r = 0; r < leaders.size(); ++r) {
        UnitData& leader = *leaders[r];
        // Priorities are rewritten to 0..n−1, so the next stable sort starts from this order;
        // leaders past the laid-out rows are renumbered but not drawn.
        leader.sortPriority = static_cast<int32_t>(r);
        if (static_cast<int32_t>(r) >= rows)
            continue;
        const int32_t row = static_cast<int32_t>(r);
        drawLineBoxes(row, leader.frontLine);
        for (int32_t k = 0; k < kColumns; ++k) {
            UnitData* unit = &leader;
            // Column 0 is the leader and column k is member k−1; the row ends with the member
            // list, and members beyond the seventh are not shown.
            if (k > 0) {
                if (static_cast<size_t>(k - 1) >= leader.troopMembers.size())
                    break;
                unit = shown.findPerson(leader.troopMembers[k - 1]);
            }
            // A member id no person answers to leaves its cell empty while later columns still
            // fill.
            if (!unit)
                continue;
            const int32_t cell = row * kColumns + k;
            cellUnits[cell] = unit;
            cellIds[cell] = unit->id;
            drawCell(cell, money, limit);
        }
    }

    // A mark survives a rebuild only while the status window still shows that cell's unit; it is
    // inverted again because the picture was redrawn plain.
    if (markedCell != kNoneValue && markedCell < cellCount && cellUnits[markedCell] &&
        cellUnits[markedCell] == statusPerson()) {
        invertLevel(markedCell);
    } else {
        markedCell = kNoneValue;
        pressHeld = false;
    }
    // The dragged cell is blanked again so it still reads as lifted out.
    if (dragCell != kNoneValue && dragCell < cellCount)
        plat::fillRect(dst, cellRects[dragCell], plat::kTextKeyColour);
    if (redraw)
        present(false);
    // The trace is written only when the header changes; open clears tracedHeader, so each opening
    // writes it once.
    if (shownHeader != tracedHeader) {
        tracedHeader = shownHeader;
        traceHeadless("chara", shownHeader);
    }
}

void CharaWnd::drawLineBoxes(int32_t row, bool front) {
    plat::Bitmap& dst = contentDC.bitmap;
    Rect f = lineRects[2 * row], b = lineRects[2 * row + 1];
    // Exactly one box is filled and raised; the other is keyed and drawn with a bump edge.
    plat::fillRect(dst, f, front ? kCharaWndFrontColour : plat::kTextKeyColour);
    plat::fillRect(dst, b, front ? plat::kTextKeyColour : kCharaWndRearColour);
    plat::drawEdge(dst, f, front ? plat::EdgeRaised : plat::EdgeBump, plat::BorderRect);
    plat::drawEdge(dst, b, front ? plat::EdgeBump : plat::EdgeRaised, plat::BorderRect);
    const plat::Font* font = sharedFont(12, false);
    drawLine(dst, font, "F", lineRects[2 * row], kCharaWndWhite);
    drawLine(dst, font, "B", lineRects[2 * row + 1], kCharaWndWhite);
}

void CharaWnd::drawCell(int32_t cell, int64_t money, int32_t limit) {
    const UnitData& unit = *cellUnits[cell];
    plat::Bitmap& dst = contentDC.bitmap;
    const Rect& box = cellRects[cell];
    const plat::Bitmap* picture = getAtlasBitmap(unit.getImageName(true));
    if (picture && !picture->empty()) {
        // The picture is cropped to the top 48 rows of its horizontal middle: a 64-wide one gives
        // sx 8 and x at the cell's left, a 32-wide one sx 0 and x 8 pixels in.
        const int32_t w = std::min(picture->width(), kCharaWndCellSide), h = std::min(picture->height(), kCharaWndCellSide);
        const int32_t sx = (picture->width() - w) / 2;
        const int32_t x = box.left + (kCharaWndCellSide - w) / 2;
        plat::colourKeyBlit(dst, Rect{x, box.top, x + w, box.top + h}, *picture, Rect{sx, 0, sx + w, h},
                            colorRefToRgb(atlasColourKey));
    }
    const plat::Font* font = sharedFont(12, false);
    // The "E" mark is drawn for a unit that has acted this turn, and only when it has game data
    // and the font exists.
    if (unit.gameData && unit.hasActedThisTurn() && font) {
        const int32_t w = font->measure("E") + 2, h = font->height();
        const int32_t x = box.left + (kCharaWndCellSide - w) / 2, y = box.top + (kCharaWndCellSide - h) / 2;
        const Rect mark{x, y, x + w, y + h};
        plat::fillRect(dst, mark, kCharaWndWhite);
        drawLine(dst, font, "E", mark, kCharaWndYellow);
    }
    drawLine(dst, font, "lv " + std::to_string(unit.level), levelRects[cell], kCharaWndWhite);
    // Recorded here so a press can tell a trainable label without recomputing the rule.
    trainable[cell] = isTrainable(unit, limit, money);
    if (trainable[cell])
        drawLevelEdge(cell, plat::EdgeRaised);
}

void CharaWnd::invertLevel(int32_t cell) {
    if (inCells(cell))
        plat::invertRect(contentDC.bitmap, levelRects[cell]);
}

void CharaWnd::drawLevelEdge(int32_t cell, uint32_t edge) {
    Rect r = levelRects[cell];
    plat::drawEdge(contentDC.bitmap, r, edge, plat::BorderRect);
}

void CharaWnd::syncRecords() {
    // Nothing has changed since the last build, so the held pointers are still valid.
    if (data().recordGeneration == seenGeneration)
        return;
    // The cells may name destroyed persons: nothing held on to them survives.
    if (dragCell != kNoneValue) {
        dragCell = kNoneValue;
        removeDragPicture();
    }
    // A level press or hover key may name a cell whose unit no longer exists, so both are dropped.
    levelPressCell = kNoneValue;
    hoverKey = kNoneValue;
    buildMemberList(false);
    if (isOpen(true))
        present(false);
}

void CharaWnd::act() {
    // The base act runs first; the sync follows only while open.
    FadeWnd::act();
    if (isOpen(true))
        syncRecords();
}

void CharaWnd::trainUnit(UnitData& unit, int32_t levels) {
    // The rebuild shows the new levels and money, and the main menu is redrawn with it; the sound
    // plays whatever number of levels was paid.
    applyTraining(data(), unit, levels);
    buildMemberList(true);
    worldUiHost().redrawMainMenu();
    playSoundNamed("decide1");
}

void CharaWnd::clearMark() {
    // While closed nothing changes: markedCell keeps its value and the next build checks it
    // against the status person.
    if (!isOpen(true))
        return;
    if (markedCell != kNoneValue) {
        invertLevel(markedCell);
        present(false);
    }
    markedCell = kNoneValue;
    pressHeld = false;
}

void CharaWnd::removeDragPicture() {
    if (gameWindow)
        gameWindow->removeFrontView(&dragView);
    if (dragView.texture)
        releaseTexture(dragView.texture.get());
    // Reset after release, so a later call or the destructor cannot release the same texture
    // twice.
    dragView.texture.reset();
}

void CharaWnd::cancelDrag() {
    removeDragPicture();
    if (dragCell == kNoneValue)
        return;
    dragCell = kNoneValue;
    // The rebuild redraws the cell that was blanked when the drag began.
    buildMemberList(true);
}

int32_t CharaWnd::close(bool animate) {
    // closingNow stops re-entry from the windows closed below; a hidden or already closing window
    // returns 0.
    if (hidden || closingNow)
        return 0;
    closingNow = true;
    // The base close runs before the drag, the status and mercenary windows and the mark are
    // cleared, and its result is returned.
    const int32_t closed = FadeWnd::close(animate);
    cancelDrag();
    levelPressCell = kNoneValue;
    closeStatus();
    mercenaryWnd.close(true);
    markedCell = kNoneValue;
    pressHeld = false;
    closingNow = false;
    return closed;
}

int32_t CharaWnd::filledCellAt(const Point& p) const {
    // Cells are tried in index order and the first match wins.
    for (int32_t c = 0; c < cellCount; ++c)
        if (cellUnits[c] && pointInRect(cellRects[c], p))
            return c;
    return kNoneValue;
}

int32_t CharaWnd::levelCellAt(const Point& p) const {
    for (int32_t c = 0; c < cellCount; ++c)
        if (cellUnits[c] && pointInRect(levelRects[c], p))
            return c;
    return kNoneValue;
}

// Unlike the two searches above, empty cells count too.
int32_t CharaWnd::anyCellAt(const Point& p) const {
    for (int32_t c = 0; c < cellCount; ++c)
        if (pointInRect(cellRects[c], p))
            return c;
    return kNoneValue;
}

FrameWnd* CharaWnd::windowAt(int32_t x, int32_t y) const {
    // With a controller the host decides which window lies at the point; otherwise only this
    // window's visible rectangle is tested.
    if (controller)
        return worldUiHost().findWindowAt(*this, x, y);
    return pointInRect(visibleRect(), Point{x, y}) ? const_cast<CharaWnd*>(this) : nullptr;
}

void CharaWnd::moveDragPicture(int32_t x, int32_t y) {
    const int64_t w = rectWidth(dragView.rect), h = rectHeight(dragView.rect);
    // A row picture hangs 16 pixels up-left of the mouse; a single one is centred, so a 48-wide
    // one at x 200 starts at 176.
    const int64_t left = dragIsRow ? int64_t(x) - 16 : int64_t(x) - w / 2;
    const int64_t top = dragIsRow ? int64_t(y) - 16 : int64_t(y) - h / 2;
    dragView.rect = Rect{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(left + w),
                         static_cast<int32_t>(top + h)};
    // Layer 100 and the raise keep the picture above the other front views.
    dragView.layer = 100;
    if (gameWindow)
        gameWindow->raiseFrontView(&dragView);
}

void CharaWnd::closeHoverWindows() {
    tempStatusWnd.close(true);
    worldUiHost().closeDetail(true);
}

void CharaWnd::showHelp(std::string_view text) {
    worldUiHost().showHelp(text);
}

void CharaWnd::showStatus(UnitData& unit) {
    statusWnd.open(unit);
}

void CharaWnd::closeStatus() {
    statusWnd.close(true);
}

UnitData* CharaWnd::statusPerson() {
    return statusWnd.isOpen(true) ? statusWnd.shownPerson() : nullptr;
}

void CharaWnd::showTempStatus(const UnitData& unit) {
    // The temporary status sits at the top right: x is the screen width less its own width, y is
    // 0.
    tempStatusWnd.showPerson(kTempStatusAlpha,
                             static_cast<int32_t>(int64_t(screenWidth) - tempStatusWnd.windowRect.right), 0, unit);
}

void CharaWnd::hideFlashMark() {
    if (gameWindow)
        buttonFlashMark.hide(gameWindow);
}

int32_t CharaWnd::onPress(bool left, int32_t x, int32_t y) {
    syncRecords();
    // A held level press swallows every press until its release.
    if (levelPressCell != kNoneValue)
        return kMouseHandled;
    tempStatusWnd.close(true);
    const Point p = screenToContent(x, y);

    // While a drag runs, a press moves the picture, scrolls by 4 near the scrollbar ends and
    // redraws the drop highlight, but only over this window.
    if (dragCell != kNoneValue) {
        moveDragPicture(x, y);
        if (windowAt(x, y) == this) {
            const int32_t direction = scrollDirectionAt(x, y);
            if (direction != 0)
                scrollBy(4 * direction);
            if (UnitData* dragged = cellUnits[dragCell])
                drawDropTarget(*dragged, x, y);
        }
        return kMouseHandled;
    }

    if (const int32_t c = filledCellAt(p); c != kNoneValue) {
        UnitData& unit = *cellUnits[c];
        if (left) {
            // Another cell's mark is removed first; a repeated held press on the same cell does
            // nothing; a mark left from a released press is already inverted, so it is not
            // inverted again.
            if (markedCell != kNoneValue && markedCell != c) {
                invertLevel(markedCell);
                present(false);
            }
            if (pressHeld && markedCell == c)
                return kMouseHandled;
            if (!(markedCell == c && !pressHeld))
                invertLevel(c);
            markedCell = c;
            pressHeld = true;
            showStatus(unit);
            present(false);
            return kMouseHandled;
        }
        // A right press on a leader drags the whole row picture, on a member only that unit; the
        // capture keeps the following events coming to this window.
        if (c % kColumns == 0) {
            makeUnitRowDragImage(dragView, x - 16, y - 16, unit, data());
            dragIsRow = 1;
        } else {
            makeDragImage(dragView, x - 16, y - 16, unit.getImageName(true));
            dragIsRow = 0;
        }
        dragView.layer = 100;
        if (gameWindow)
            gameWindow->addFrontView(&dragView);
        dragCell = c;
        plat::fillRect(contentDC.bitmap, cellRects[c], plat::kTextKeyColour);
        present(false);
        showHelp(kDragHelp);
        playSoundNamed("drag");
        return kMouseCapture;
    }

    if (const int32_t c = levelCellAt(p); c != kNoneValue && trainable[c]) {
        // While the status window shows this unit, the press does not start training.
        if (statusPerson() == cellUnits[c])
            return kMousePaged;
        levelPressCell = c;
        levelPressLeft = left;
        drawLevelEdge(c, plat::EdgeBump);
        present(true);
        return kMouseCapture;
    }

    // Either box of a row sets the leader's line to that box; a row with no leader only consumes
    // the press.
    for (int32_t r = 0; r < rows; ++r) {
        const bool front = pointInRect(lineRects[2 * r], p);
        if (!front && !pointInRect(lineRects[2 * r + 1], p))
            continue;
        UnitData* leader = cellUnits[r * kColumns];
        if (!leader)
            return kMousePaged;
        leader->setFrontLineOfTroop(front);
        drawLineBoxes(r, front);
        present(false);
        playSoundNamed("change");
        return kMousePaged;
    }

    // A right press elsewhere on the content is consumed; kOffContent marks a point outside it.
    if (!left && p.x != kOffContent)
        return kMousePaged;
    return kMouseIgnored;
}

int32_t CharaWnd::onRelease(int32_t x, int32_t y) {
    // Cleared first, so the next left press on the marked cell counts as new.
    pressHeld = false;
    syncRecords();
    if (levelPressCell != kNoneValue) {
        const int32_t c = levelPressCell;
        levelPressCell = kNoneValue;
        drawLevelEdge(c, plat::EdgeRaised);
        UnitData* unit = cellUnits[c];
        // Training happens only when released over the same label: a left press buys 1 level, a
        // right press 10.
        if (unit && pointInRect(levelRects[c], screenToContent(x, y)))
            trainUnit(*unit, levelPressLeft ? 1 : 10);
        else
            present(true);
        return kMouseHandled;
    }
    if (dragCell == kNoneValue)
        return kMouseIgnored;
    const int32_t c = dragCell;
    dragCell = kNoneValue;
    // The source is the row's leader cell; for cell 10, column 2, the member index is 1, and a
    // leader gets none.
    UnitData* source = cellUnits[c - c % kColumns];
    UnitData* dragged = cellUnits[c];
    const int32_t memberIndex = c % kColumns == 0 ? kNoneValue : c % kColumns - 1;
    if (dragged && windowAt(x, y) == this)
        dropUnit(source, *dragged, memberIndex, x, y);
    // Every drop, placed or not, ends with a rebuild, the status window closed and the drag
    // picture removed.
    buildMemberList(true);
    closeStatus();
    removeDragPicture();
    playSoundNamed("drop");
    return kMouseHandled;
}

int32_t CharaWnd::onHover(int32_t x, int32_t y) {
    pressHeld = false;
    syncRecords();
    const Point p = screenToContent(x, y);
    if (const int32_t c = filledCellAt(p); c != kNoneValue) {
        // hoverKey holds the cell index, 1000 plus the cell for a label, or 9999 elsewhere, so
        // each target shows its help once until the mouse moves to another.
        if (hoverKey == c)
            return kMouseHandled;
        hoverKey = c;
        closeHoverWindows();
        const UnitData& unit = *cellUnits[c];
        showTempStatus(unit);
        showHelp(unit.getMemberHelpText());
        flashRect(cellRects[c], true, false);
        return kMouseHandled;
    }
    // Leaving a cell closes its hover windows before the label test.
    closeHoverWindows();
    if (const int32_t c = levelCellAt(p); c != kNoneValue) {
        if (hoverKey == kLevelHoverBase + c)
            return kMouseHandled;
        hoverKey = kLevelHoverBase + c;
        const UnitData& unit = *cellUnits[c];
        std::string text = "「訓練」してレベルをあげます。$現在の訓練限界レベルは " +
                           std::to_string(trainingLimit(data())) + " です（プレイヤーのレベルに依存）$" +
                           "１レベル上昇の必要金額は " + std::to_string(unit.getValue("t_price").number) +
                           " です。";
        text += trainable[c] ? "$$左クリックで１レベル、右クリックで１０レベル上がります。"
                             : "$$このユニットは現在訓練出来ません。";
        showHelp(text);
        flashRect(levelRects[c], true, false);
        return kMouseHandled;
    }
    if (hoverKey == kElsewhereHover)
        return kMouseIgnored;
    hoverKey = kElsewhereHover;
    showHelp(kWindowHelp);
    hideFlashMark();
    return kMouseHandled;
}

int32_t CharaWnd::onLeave() {
    // Both paths pass the event on; only the first leave after a hover clears the help.
    if (hoverKey == kNoneValue)
        return kMouseIgnored;
    hoverKey = kNoneValue;
    closeHoverWindows();
    worldUiHost().closeHelp(false);
    hideFlashMark();
    return kMouseIgnored;
}

int32_t CharaWnd::rowCount(int64_t capacity, int64_t troops) {
    // The capacity, the troop count and 0 give the larger, capped at 25 rows.
    return static_cast<int32_t>(std::min<int64_t>(kMaxRows, std::max<int64_t>({capacity, troops, 0})));
}

int32_t CharaWnd::trainingLimit(GameData& data) {
    const UnitData* played = data.playerPerson;
    if (!played)
        return 0;
    // Adding 0.5 before truncation rounds halves up: training 50 at level 21 gives 10.5 + 0.5 =
    // 11.
    return truncToInt32(data.getVariable("training").value * 0.01 * played->level + 0.5);
}

int32_t CharaWnd::levelCap(const UnitData& unit) {
    int32_t cap = unit.getValue("level_max").number;
    // A cap of 0 falls back to the context's unit_level_max, and either is held to kLevelLimit.
    if (cap == 0 && unit.gameData)
        cap = unit.gameData->contextInt("unit_level_max");
    return std::min(cap, UnitData::kLevelLimit);
}

bool CharaWnd::isTrainable(const UnitData& unit, int32_t limit, int64_t money) {
    return !unit.isPlayerPerson && unit.level < limit && unit.level < levelCap(unit) &&
           money >= unit.getValue("t_price").number;
}

int32_t CharaWnd::applyTraining(GameData& data, UnitData& unit, int32_t levels) {
    const int32_t limit = trainingLimit(data);
    // The price is read once; money and the limit are checked again before each pass, as they
    // change with it.
    const int32_t price = unit.getValue("t_price").number;
    int64_t money = data.getVariable("money").value;
    int32_t paid = 0;
    for (int32_t pass = 0; pass < levels && isTrainable(unit, limit, money); ++pass) {
        const int32_t before = unit.level;
        // Experience is set to the next threshold so levelUp raises the level; a pass where it
        // does not ends the loop unpaid.
        unit.exp = unit.nextExp;
        unit.levelUp();
        if (unit.level == before)
            break;
        money -= price;
        ++paid;
    }
    // Money is written once, saturated to 32 bits: with 250 money, price 100 and 10 levels asked,
    // 2 passes are paid and 50 remains.
    if (paid > 0)
        data.setVariableInt("money", saturateInt32(money), true);
    return paid;
}
