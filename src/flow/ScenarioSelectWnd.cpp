/*
 * Shows the scenario list left of the screen centre and a text panel that meets it there. Hovering
 * a row fills the panel with that scenario's detail text, or with its own text when there is none.
 * Releasing on the row that was pressed starts the scenario, closes both windows and fades to the
 * selection stage. The helper place moves either window while it is opening or closing. The
 * records come from the player's controller, or from the game manager while none is linked.
 */
#include "flow/ScenarioSelectWnd.h"

#include "flow/GameManager.h"
#include "base/Globals.h"
#include "engine/Picture.h"
#include "engine/ui/ButtonFlashMark.h"
#include "engine/ui/SharedFonts.h"
#include "engine/ui/WindowText.h"
#include "flow/GameEvent.h"
#include "base/HeadlessTrace.h"
#include "flow/Player.h"
#include "gamedata/GameData.h"
#include "platform/Font.h"
#include "platform/Raster.h"

#include <algorithm>
#include <utility>

namespace {

constexpr uint32_t kScenarioSelectWndTitleColour = 0xC8C8FF;
constexpr int32_t kHeaderHeight = 32;
constexpr int32_t kOpenSteps = 12;
// The selection stage, where the player chooses a power or a person.
constexpr int32_t kSelectStage = 5;

// The records the controller plays with; the manager's while none is linked.
GameData& gameDataOf(const Player* player) {
    return player && player->gameData ? *player->gameData : gameManager.gameData;
}

GameEvent& gameEventOf(const Player* player) {
    return player && player->gameEvent ? *player->gameEvent : gameManager.gameEvent;
}

// The top 32 pixels of the client area, used as the title band.
Rect headerTop(const FrameWnd& window) {
    const Rect& c = window.clientRect;
    return Rect{c.left, c.top, c.right, c.top + kHeaderHeight};
}

// The text centred on one line in a rectangle of the window picture, in the title colour.
void drawTitle(FrameWnd& window, const Rect& r, std::string_view text) {
    window.windowText.bitmap = &window.windowPicture().bitmap;
    window.windowText.textColour = kScenarioSelectWndTitleColour;
    drawLine(window.windowPicture().bitmap, window.windowText.font, text, r, kScenarioSelectWndTitleColour);
}

// Both windows use a 16-pixel bold title font and a 16-pixel white content font.
void dressPictures(FrameWnd& window) {
    window.windowText.bitmap = &window.windowPicture().bitmap;
    window.windowText.font = sharedFont(16, true);
    window.windowText.textColour = kScenarioSelectWndTitleColour;
    window.contentText.bitmap = &window.contentDC.bitmap;
    window.contentText.font = sharedFont(16, false);
    window.contentText.textColour = 0xFFFFFF;
}

// Moves the window to (left, top) at its present size. One still opening ends its opening there,
// or it would end at the place and size it had before. One still closing is closed at once, or
// opening it again would bring it back to where its closing began.
void place(FadeWnd& window, int64_t left, int64_t top) {
    // The size is taken from the current rect before any closing is ended.
    const int64_t w = rectWidth(window.rect), h = rectHeight(window.rect);
    if (window.closingStep != kNoneValue)
        window.close(false);
    const Rect target{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(left + w),
                      static_cast<int32_t>(top + h)};
    if (window.openingStep != kNoneValue)
        window.finalRect = target;
    else
        window.rect = target;
}

Point scenarioSelectWndCentreOf(const Rect& r) {
    // Example: a rectangle 100..500 wide has its centre at x 300.
    return Point{static_cast<int32_t>(r.left + rectWidth(r) / 2), static_cast<int32_t>(r.top + rectHeight(r) / 2)};
}

} // namespace

// ---- the text panel ----

void ScenarioTextWnd::setup() {
    name = "scenariotext";
    wearSkin(0, 234);
    hasCloseBox = false;
    movable = false;
    // The content starts 3000 pixels tall; showScenario resizes it to fit each text.
    layout(kWidth, kWidth, 3000, kVisibleHeight, kHeaderHeight, true);
    titleRect = headerTop(*this);
}

void ScenarioTextWnd::reset(GameWindow* window, Player* player) {
    attach(window, player);
    dressPictures(*this);
}

void ScenarioTextWnd::showScenario(std::string_view shownName, std::string_view text) {
    contentText.bitmap = &contentDC.bitmap;
    const Rect size = measureText(contentText, text, kWidth - 48, kLineHeight);
    // The measured height is capped at INT32_MAX so the narrowing cast cannot wrap.
    const int64_t height = std::min<int64_t>(rectHeight(size) + 24, INT32_MAX);
    resize(kWidth, kWidth, static_cast<int32_t>(height), kVisibleHeight);
    plat::fillRect(contentDC.bitmap, contentRect, plat::kTextKeyColour);
    contentText.bitmap = &contentDC.bitmap;
    drawText(contentText, text, Rect{24, 8, contentRect.right - 24, contentRect.bottom - 8}, kLineHeight, false);
    drawTitle(*this, titleRect, shownName);
    traceHeadless("scenariotext", shownName);

    // The panel's left edge is placed 32 pixels left of the screen centre, where open puts the
    // list's right edge. On an 800-pixel screen both meet at 368.
    place(*this, int64_t(screenWidth) / 2 - 32, (int64_t(screenHeight) - rectHeight(rect)) / 2);
    // A panel that is closing counts as closed, so that it opens again.
    if (isOpen(true)) {
        scrollToTop();
        return;
    }
    const Point c = scenarioSelectWndCentreOf(rect);
    // The panel flies in from half a screen to the right of its own centre; the list comes from
    // half a screen to the left.
    const Point from{static_cast<int32_t>(c.x + int64_t(screenWidth) / 2), c.y};
    const FadeSpec plan = makeFadeSpec(*this, 0, true, from, std::nullopt, kOpenSteps, kOpenSteps);
    open(&plan);
}

void ScenarioTextWnd::scrollToTop() {
    // The most negative step scrolls as far up as the window allows.
    scrollBy(INT32_MIN);
    present(true);
}

// ---- the list ----

void ScenarioSelectWnd::setup() {
    name = "scenario";
    wearSkin(0, 160);
    hasCloseBox = false;
    movable = false;
    // The content starts 2432 pixels tall; buildList resizes it to the rows.
    layout(kWidth, kWidth, 2432, kVisibleHeight, kHeaderHeight, true);
    titleRect = headerTop(*this);
}

void ScenarioSelectWnd::reset(GameWindow* window, Player* player) {
    attach(window, player);
    pressedRow = hoveredRow = kNoneValue;
    rowCount = 0;
    dressPictures(*this);
    plat::fillRect(contentDC.bitmap, contentRect, plat::kTextKeyColour);
}

Rect ScenarioSelectWnd::rowRect(int32_t row) {
    // Rows are 32 pixels tall at a 48-pixel pitch. Example: row 2 spans y 104..136.
    return Rect{8, 8 + 48 * row, 252, 40 + 48 * row};
}

int32_t ScenarioSelectWnd::rowAt(int32_t x, int32_t y) const {
    // Only the rowCount drawn rows are searched, in content coordinates.
    for (int32_t k = 0; k < rowCount; ++k)
        if (pointInRect(rowRect(k), Point{x, y}))
            return k;
    return kNoneValue;
}

std::vector<std::string> ScenarioSelectWnd::listScenarios(const GameData& data) {
    std::vector<std::string> tags;
    if (const ScriptStructTable* table = data.scripts.findKind("scenario"))
        for (const auto& [tag, structure] : table->structs())
            if (data.getStructValue("scenario", tag, "enable").text != "off")
                tags.push_back(tag);
    const int64_t count = static_cast<int64_t>(tags.size());
    // A row with a nonzero sortkey swaps places with the position it names. Negative keys count as
    // 0, and keys at or past the count do nothing. The swaps run in order, so a tag moved earlier
    // can be moved again. Example: tags [a, b, c] with only a keyed 2 become [c, b, a]; at index
    // 2, a then swaps with itself.
    for (size_t i = 0; i < tags.size(); ++i) {
        const int32_t key = data.getStructValue("scenario", tags[i], "sortkey").number;
        if (key == 0)
            continue;
        const int64_t target = std::max(key, 0);
        if (target < count)
            std::swap(tags[i], tags[static_cast<size_t>(target)]);
    }
    return tags;
}

void ScenarioSelectWnd::buildList() {
    const GameData& data = gameDataOf(controller);
    const std::vector<std::string> tags = listScenarios(data);
    // Scenarios past kMaxRows are dropped, and the content height follows the row count.
    rowCount = static_cast<int32_t>(std::min<size_t>(tags.size(), kMaxRows));
    resize(kWidth, kWidth, 48 * rowCount + 16, kVisibleHeight);
    plat::fillRect(contentDC.bitmap, contentRect, plat::kTextKeyColour);
    contentText.bitmap = &contentDC.bitmap;
    std::string shown;
    for (int32_t k = 0; k < rowCount; ++k) {
        rowTags[k] = tags[k];
        const std::string caption = data.getStructValue("scenario", tags[k], "name").text;
        drawButton(rowRect(k), contentText, caption);
        // The captions are joined with " / " only for the trace.
        shown += (k ? " / " : "") + caption;
    }
    drawTitle(*this, titleRect, "シナリオ選択");
    traceHeadless("scenario", shown);
}

void ScenarioSelectWnd::open() {
    // The list is rebuilt from the game data on each open.
    buildList();
    const int64_t w = rectWidth(rect);
    place(*this, int64_t(screenWidth) / 2 - w - 32, (int64_t(screenHeight) - rectHeight(rect)) / 2);
    // A list that is closing counts as closed, so that it opens again.
    if (isOpen(true)) {
        present(true);
        return;
    }
    const Point c = scenarioSelectWndCentreOf(rect);
    const Point from{static_cast<int32_t>(c.x - int64_t(screenWidth) / 2), c.y};
    const FadeSpec plan = makeFadeSpec(*this, 0, true, from, std::nullopt, kOpenSteps, kOpenSteps);
    FadeWnd::open(&plan);
}

int32_t ScenarioSelectWnd::onPress(bool left, int32_t x, int32_t y) {
    if (pressedRow != kNoneValue)
        return kMouseHandled;
    const Point p = screenToContent(x, y);
    const int32_t row = rowAt(p.x, p.y);
    if (row == kNoneValue)
        return kMouseIgnored;
    if (!left)
        return kMouseHandled;
    // The row is marked pressed and the mouse is captured, so the release comes back here even off
    // the window.
    pressedRow = row;
    Rect edge = rowRect(row);
    plat::drawEdge(contentDC.bitmap, edge, plat::EdgeBump, plat::BorderRect);
    present(false);
    return kMouseCapture;
}

int32_t ScenarioSelectWnd::onRelease(int32_t x, int32_t y) {
    if (pressedRow == kNoneValue)
        return kMouseIgnored;
    const int32_t row = pressedRow;
    // The press is cleared and its edge raised again before the point is checked, so a release off
    // the row just cancels.
    pressedRow = kNoneValue;
    Rect edge = rowRect(row);
    plat::drawEdge(contentDC.bitmap, edge, plat::EdgeRaised, plat::BorderRect);
    present(false);
    const Point p = screenToContent(x, y);
    if (!pointInRect(rowRect(row), p))
        return kMouseHandled;
    // The scenario is started before the windows close and the stage fades to selection.
    gameDataOf(controller).startScenario(rowTags[row]);
    close(true);
    if (textPanel)
        textPanel->close(true);
    gameEventOf(controller).fadeToStage(kSelectStage);
    gameManager.playSound("decide1", nullptr);
    return kMouseHandled;
}

int32_t ScenarioSelectWnd::onHover(int32_t x, int32_t y) {
    const Point p = screenToContent(x, y);
    const int32_t row = rowAt(p.x, p.y);
    if (row == kNoneValue) {
        onLeave();
        return kMouseIgnored;
    }
    if (row == hoveredRow)
        return kMouseHandled;
    hoveredRow = row;
    const GameData& data = gameDataOf(controller);
    const std::string& tag = rowTags[row];
    // A "detail" entry keyed by the scenario tag takes the place of the scenario's own "text".
    const std::string text = data.hasStructValue("detail", "detail", tag)
                                 ? data.getStructValue("detail", "detail", tag).text
                                 : data.getStructValue("scenario", tag, "text").text;
    if (textPanel)
        textPanel->showScenario(data.getStructValue("scenario", tag, "name").text, text);
    flashRect(rowRect(row), true, false);
    return kMouseHandled;
}

int32_t ScenarioSelectWnd::onLeave() {
    // Nothing to undo when no row is hovered.
    if (hoveredRow == kNoneValue)
        return kMouseIgnored;
    if (gameWindow)
        buttonFlashMark.hide(gameWindow);
    hoveredRow = kNoneValue;
    return kMouseIgnored;
}
