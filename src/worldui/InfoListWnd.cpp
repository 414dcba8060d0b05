/*
 * Implements the table window that subclasses fill by drawing rows with cell, frameRow and
 * flashRow under heads that sort them. setUpTable builds the window once from the Table measures.
 * resetTable must run before each use to attach the window and restore its text settings. A press
 * on a head is captured by pressHead, and onRelease sorts through sortByHead only when the mouse
 * is released on that same head. noteRecords and refindRecords keep the data object and its record
 * generation, so subclasses look their rows up again once records change.
 */
#include "worldui/InfoListWnd.h"

#include "engine/GameMngBase.h"
#include "base/Globals.h"
#include "engine/ui/ButtonFlashMark.h"
#include "engine/ui/SharedFonts.h"
#include "engine/ui/WindowText.h"
#include "gamedata/GameData.h"
#include "gamedata/IntMath.h"
#include "gamedata/SpotData.h"
#include "platform/Raster.h"
#include "world/Spot.h"
#include "worldui/WorldUiHost.h"

#include <algorithm>

namespace {

constexpr const char* kHeadHelp = "左クリックで降順、右クリックで昇順でソートします。";
constexpr uint32_t kHeadColour = 0xFFC800;
constexpr uint32_t kCellFrame = 0xC8C8FF;
constexpr int32_t kHeadHeight = 32;
constexpr int32_t kInfoListWndFadeSteps = 8;

} // namespace

InfoListWnd::~InfoListWnd() = default;

void InfoListWnd::playSoundNamed(std::string_view sound) {
    runningManager().playSound(sound, nullptr);
}

void InfoListWnd::showHelp(std::string_view text) {
    worldUiHost().showHelp(text);
}

// Called once. The layout uses contentHeight, and fitRows later sizes the content to the rows
// actually drawn.
void InfoListWnd::setUpTable() {
    name = table_.name;
    wearSkin(0, 255);
    hasCloseBox = true;
    movable = true;
    layout(table_.width, table_.width, table_.contentHeight, table_.visibleHeight, kHeaderHeight, true);
    present(false);
}

void InfoListWnd::resetTable(GameWindow* window, Player* player) {
    attach(window, player);
    pressed = hovered = kNoneValue;
    pressedLeft = false;
    drawnRows = 0;
    // Forgetting the rows' data makes the next refindRecords call refindRows with sameData false.
    rowsData_ = nullptr;
    windowText.bitmap = &windowPicture().bitmap;
    windowText.font = sharedFont(12, false);
    windowText.textColour = kHeadColour;
    contentText.bitmap = &contentDC.bitmap;
    contentText.font = sharedFont(12, false);
    contentText.textColour = 0xFFFFFF;
}

// Spans are content x ranges, shifted here by the client rectangle's left. Every head shares the
// client top and a 32-pixel height.
Rect InfoListWnd::headRect(int32_t column) const {
    return Rect{clientRect.left + table_.spans[column][0], clientRect.top, clientRect.left + table_.spans[column][1],
                clientRect.top + kHeadHeight};
}

Rect InfoListWnd::tableCell(const Table& table, int32_t column, int32_t row) {
    return Rect{table.spans[column][0], table.rowHeight * row, table.spans[column][1], table.rowHeight * (row + 1)};
}

// Positions are worked out in 64 bits and saturated. For example, an 800 by 600 screen and a 400
// by 300 window give the rectangle 200,150 to 600,450.
void InfoListWnd::openCentred() {
    const int64_t w = rectWidth(windowRect), h = rectHeight(windowRect);
    const int64_t left = (int64_t(screenWidth) - w) / 2, top = (int64_t(screenHeight) - h) / 2;
    const Rect centred{saturateInt32(left), saturateInt32(top), saturateInt32(left + w), saturateInt32(top + h)};
    // An opening already under way gets the centred rectangle as its new end.
    if (openingStep != kNoneValue)
        finalRect = centred;
    // A list still shrinking away opens again from the centre.
    if (closingStep != kNoneValue)
        FadeWnd::close(false);
    rect = centred;
    // A window that is already open is only presented where it now is. Otherwise it fades open
    // from the screen centre.
    if (isOpen(true)) {
        present(true);
    } else {
        const Point centre{saturateInt32(left + w / 2), saturateInt32(top + h / 2)};
        const FadeSpec plan = makeFadeSpec(*this, 48, true, centre, Point{32, 32}, kInfoListWndFadeSteps, kInfoListWndFadeSteps);
        FadeWnd::open(&plan);
    }
    playSoundNamed("open");
}

void InfoListWnd::fitRows(size_t collected) {
    // drawnRows is capped at maxRows. The content height is rowHeight per drawn row plus 16, so 5
    // rows of 20 pixels give 116.
    drawnRows = static_cast<int32_t>(std::min<size_t>(collected, static_cast<size_t>(table_.maxRows)));
    const Rect animated = rect;
    resize(table_.width, table_.width, table_.rowHeight * drawnRows + 16, table_.visibleHeight);
    // resize changes rect at once. While opening, the new size is therefore moved into finalRect
    // and the animated rect is put back, so the opening runs on to the new size.
    if (openingStep != kNoneValue) {
        finalRect.right = saturateInt32(int64_t(finalRect.left) + rectWidth(rect));
        finalRect.bottom = saturateInt32(int64_t(finalRect.top) + rectHeight(rect));
        rect = animated;
    }
}

void InfoListWnd::clearTable() {
    plat::fillRect(contentDC.bitmap, contentRect, plat::kTextKeyColour);
    drawHeads();
}

void InfoListWnd::drawHeads() {
    // A layout turns the window picture's text white again.
    windowText.bitmap = &windowPicture().bitmap;
    windowText.font = sharedFont(12, false);
    windowText.textColour = kHeadColour;
    for (int32_t c = 0; c < table_.columns; ++c)
        drawButton(headRect(c), windowText, caption(c));
}

uint32_t InfoListWnd::rowColour(int32_t row) {
    // Rows alternate colours, with row 0 white and odd rows kTextYellow.
    return row % 2 == 0 ? 0xFFFFFF : kTextYellow;
}

void InfoListWnd::frameRow(int32_t row) {
    for (int32_t c = 0; c < table_.columns; ++c)
        plat::frameRect(contentDC.bitmap, cell(c, row), kCellFrame);
}

void InfoListWnd::flashRow(int32_t row, int32_t right) {
    const Rect name = cell(0, row);
    flashRect(Rect{name.left, name.top, right, name.bottom}, true, false);
}

int32_t InfoListWnd::headAt(int32_t x, int32_t y) const {
    // Heads are in window coordinates, so the screen point is made relative to rect. The first
    // head holding the point wins.
    const Point p{static_cast<int32_t>(int64_t(x) - rect.left), static_cast<int32_t>(int64_t(y) - rect.top)};
    for (int32_t c = 0; c < table_.columns; ++c)
        if (pointInRect(headRect(c), p))
            return c;
    return kNoneValue;
}

int32_t InfoListWnd::rowAt(int32_t x, int32_t y) const {
    const Point p = screenToContent(x, y);
    // Only the first column's x span counts. A row at or past drawnRows gives none, and with
    // 20-pixel rows a content y of 45 gives row 2.
    if (p.x < table_.spans[0][0] || p.x >= table_.spans[0][1] || p.y < 0)
        return kNoneValue;
    const int32_t row = p.y / table_.rowHeight;
    return row < drawnRows ? row : kNoneValue;
}

void InfoListWnd::drawHeadEdge(int32_t column, uint32_t edge) {
    Rect r = headRect(column);
    plat::drawEdge(windowPicture().bitmap, r, edge, plat::BorderRect);
    present(false);
}

int32_t InfoListWnd::pressHead(bool left, int32_t x, int32_t y) {
    // While a head is already pressed, further presses are swallowed. The button used is kept in
    // pressedLeft for the release.
    if (pressed != kNoneValue)
        return kMouseHandled;
    pressedLeft = left;
    const int32_t head = headAt(x, y);
    if (head == kNoneValue)
        return kMouseIgnored;
    pressed = head;
    drawHeadEdge(head, plat::EdgeBump);
    return kMouseCapture;
}

int32_t InfoListWnd::onRelease(int32_t x, int32_t y) {
    if (pressed == kNoneValue)
        return kMouseIgnored;
    const int32_t head = pressed;
    pressed = kNoneValue;
    // The head is raised again whatever happens next. Left sorts descending and right ascending.
    drawHeadEdge(head, plat::EdgeRaised);
    if (headAt(x, y) != head)
        return kMouseHandled;
    sortByHead(head, pressedLeft);
    playSoundNamed(pressedLeft ? "decide12" : "decide4");
    return kMouseHandled;
}

bool InfoListWnd::hoverHead(int32_t x, int32_t y) {
    const int32_t head = headAt(x, y);
    if (head == kNoneValue)
        return false;
    // Help and the flash appear only on entering a new head, so moving within one head redraws
    // nothing. Any row hover is taken away first.
    if (hovered != head) {
        hovered = head;
        clearRowHover();
        showHelp(kHeadHelp);
        flashRect(headRect(head), false, false);
    }
    return true;
}

int32_t InfoListWnd::onLeave() {
    if (hovered == kNoneValue)
        return kMouseIgnored;
    hovered = kNoneValue;
    clearRowHover();
    worldUiHost().closeHelp(true);
    if (gameWindow)
        buttonFlashMark.hide(gameWindow);
    // Returns kMouseIgnored whether or not a hover was cleared.
    return kMouseIgnored;
}

void InfoListWnd::ringSpot(const SpotData& spot, int32_t kind, uint32_t colour) {
    Spot* object = spot.getMapObject();
    // Hidden map objects get no mark.
    if (!object->isShown())
        return;
    object->showMark(kind);
    // The kind's own tint comes with it; the list's ring is its own colour.
    object->mark.setColour(colour);
}

void InfoListWnd::noteRecords(GameData& shown) {
    rowsData_ = &shown;
    rowsGeneration_ = shown.recordGeneration;
}

void InfoListWnd::refindRecords() {
    GameData& shown = data();
    // Nothing is redone while the same data keeps the noted generation. Otherwise refindRows gets
    // sameData true only when the data object is the one the rows came from, and then the current
    // data and generation are noted.
    if (rowsData_ == &shown && rowsGeneration_ == shown.recordGeneration)
        return;
    refindRows(shown, rowsData_ == &shown);
    noteRecords(shown);
}
