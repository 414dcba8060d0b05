#include "flow/LoadWnd.h"

#include "engine/GameManager.h"
#include "engine/Globals.h"
#include "engine/ui/ButtonFlashMark.h"
#include "engine/ui/SharedFonts.h"
#include "flow/GameEvent.h"
#include "flow/HeadlessTrace.h"
#include "flow/HelpWnd.h"
#include "flow/MenuWnd.h"
#include "flow/Player.h"
#include "flow/SaveWnd.h"
#include "gamedata/GameData.h"
#include "platform/Raster.h"
#include "scriptlang/GameException.h"
#include "worldui/MercenaryWnd.h"
#include "worldui/StatusWnd.h"
#include "worldui/WarWnd.h"

#include <exception>

namespace {

constexpr uint32_t kNoteColour = 0xC8C8FF;
constexpr uint32_t kAutoColour = 0xFFFF00;

} // namespace

void pairSlotWindows(SaveWnd& save, LoadWnd& load) {
    save.partner = &load;
    load.partner = &save;
}

GameData& LoadWnd::data() const {
    return controller && controller->gameData ? *controller->gameData : gameManager.gameData;
}

GameEvent& LoadWnd::event() const {
    return controller && controller->gameEvent ? *controller->gameEvent : gameManager.gameEvent;
}

void LoadWnd::setup() {
    name = "load";
    wearSkin(0, 224);
    hasCloseBox = true;
    movable = true;
    layout(kSlotWidth, kSlotWidth, kSlotContentHeight, kSlotVisibleHeight, kSlotHeaderHeight, true);
    present(false);
}

void LoadWnd::reset(GameWindow* window, Player* player) {
    attach(window, player);
    pressedRow = hoveredRow = kNoneValue;
    for (int32_t i = 0; i < kSlotRows; ++i) {
        rows[i] = slotRowRect(i);
        rowNames[i] = i == 0 ? std::string("auto.sav") : slotFileName(i);
        usable[i] = false;
        shown[i] = SaveSlotText{};
        shownColour[i] = 0;
    }
    drawSlotTitle(*this, "ロードウィンドウ");
    plat::fillRect(contentDC.bitmap, contentRect, plat::kTextKeyColour);
    contentText.bitmap = &contentDC.bitmap;
    contentText.font = sharedFont(12, false);
    contentText.textColour = 0xFFFFFF;
}

void LoadWnd::refreshSlots() {
    plat::Bitmap& dst = contentDC.bitmap;
    contentText.bitmap = &dst;
    plat::fillRect(dst, contentRect, plat::kTextKeyColour);
    for (int32_t i = 0; i < kSlotRows; ++i) {
        const auto header = readSlotHeader(scenarioFolderHost, rowNames[i]);
        usable[i] = header.has_value();
        if (!header) {
            const char* note = i == 0 ? "no auto save" : "no save";
            shown[i] = SaveSlotText{note, ""};
            shownColour[i] = contentText.textColour = kNoteColour;
            drawSlotNote(*this, rows[i], note, kNoteColour, true);
            continue;
        }
        shown[i] = composeSlotText(*header, data());
        if (i == 0)
            shown[i].date = "直前の自動セーブ";
        shownColour[i] = contentText.textColour = i == 0 ? kAutoColour : 0xFFFFFF;
        drawSlotRow(*this, rows[i], shown[i], shownColour[i]);
        traceHeadless("load row", std::to_string(i) + " " + shown[i].main + " " + shown[i].date);
    }
}

void LoadWnd::open(const Point& clickPoint) {
    if (partner && partner->attached)
        partner->close(true);
    refreshSlots();
    openSlotWindow(*this, clickPoint);
    playSoundNamed("open");
}

void LoadWnd::playSoundNamed(std::string_view sound) {
    gameManager.playSound(sound, nullptr);
}

int32_t LoadWnd::rowAt(int32_t x, int32_t y, bool usableOnly) const {
    const Point p = screenToContent(x, y);
    for (int32_t i = 0; i < kSlotRows; ++i)
        if ((usable[i] || !usableOnly) && pointInRect(rows[i], p))
            return i;
    return kNoneValue;
}

int32_t LoadWnd::onPress(bool left, int32_t x, int32_t y) {
    if (pressedRow != kNoneValue)
        return kMouseHandled;
    const int32_t row = rowAt(x, y, true);
    if (row == kNoneValue)
        return kMouseIgnored;
    if (!left)
        return kMouseHandled;
    pressedRow = row;
    Rect r = rows[row];
    plat::drawEdge(contentDC.bitmap, r, plat::EdgeBump, plat::BorderRect);
    present(false);
    return kMouseCapture;
}

int32_t LoadWnd::onRelease(int32_t x, int32_t y) {
    if (pressedRow == kNoneValue)
        return kMouseIgnored;
    const int32_t row = pressedRow;
    pressedRow = kNoneValue;
    Rect r = rows[row];
    plat::drawEdge(contentDC.bitmap, r, plat::EdgeRaised, plat::BorderRect);
    present(false);
    if (pointInRect(rows[row], screenToContent(x, y)))
        loadFrom(row);
    return kMouseHandled;
}

void LoadWnd::closeWorldWindows() {
    if (controller)
        controller->closeUnitWindows();
    warWnd.close();
    statusWnd.close(true);
    spotMercenaryWnd.close(true);
    helpWnd.close(true);
    menuWnd2.close(true);
}

void LoadWnd::loadFrom(int32_t row) {
    GameEvent& state = event();
    if (state.gameMode == 1)
        closeWorldWindows();
    try {
        data().loadGame(rowNames[row]);
    } catch (const GameException&) {
        // The game was already being replaced: nothing of it can be kept.
        traceHeadless("load", rowNames[row] + " failed");
        state.fadeToStage(0);
        return;
    } catch (const std::exception&) {
        markBad(row);
        return;
    }
    traceHeadless("load", rowNames[row]);
    playSoundNamed("decide1");
    state.fadeToStage(1);
}

void LoadWnd::markBad(int32_t row) {
    plat::fillRect(contentDC.bitmap, rows[row], plat::kTextKeyColour);
    shown[row] = SaveSlotText{"このデータは不正です", ""};
    shownColour[row] = contentText.textColour = kNoteColour;
    drawSlotNote(*this, rows[row], shown[row].main, kNoteColour, false);
    present(false);
    usable[row] = false;
    traceHeadless("load", rowNames[row] + " このデータは不正です");
    playSoundNamed("error1");
}

int32_t LoadWnd::onHover(int32_t x, int32_t y) {
    // On the title the whole window takes the pointer; on the world map only its rows.
    const int32_t outside = event().gameMode == 0 ? kMouseHandled : kMouseIgnored;
    const int32_t row = rowAt(x, y, false);
    if (row == kNoneValue) {
        helpWnd.close(false);
        onLeave();
        return outside;
    }
    if (row == hoveredRow)
        return outside;
    hoveredRow = row;
    flashRect(rows[row], true, false);
    return kMouseHandled;
}

int32_t LoadWnd::onLeave() {
    if (hoveredRow != kNoneValue) {
        hoveredRow = kNoneValue;
        if (gameWindow)
            buttonFlashMark.hide(gameWindow);
    }
    return kMouseIgnored;
}
