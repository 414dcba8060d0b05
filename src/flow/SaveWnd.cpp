#include "flow/SaveWnd.h"

#include "engine/GameManager.h"
#include "engine/Globals.h"
#include "engine/ui/ButtonFlashMark.h"
#include "engine/ui/SharedFonts.h"
#include "flow/HeadlessTrace.h"
#include "flow/HelpWnd.h"
#include "flow/Player.h"
#include "gamedata/GameData.h"
#include "gamedata/SaveFile.h"
#include "platform/Font.h"
#include "platform/Raster.h"

GameData& SaveWnd::data() const {
    return controller && controller->gameData ? *controller->gameData : gameManager.gameData;
}

void SaveWnd::setup() {
    name = "save";
    wearSkin(0, 224);
    hasCloseBox = true;
    movable = true;
    layout(kSlotWidth, kSlotWidth, kSlotContentHeight, kSlotVisibleHeight, kSlotHeaderHeight, true);
    present(false);
}

void SaveWnd::reset(GameWindow* window, Player* player) {
    attach(window, player);
    pressedRow = hoveredRow = kNoneValue;
    for (int32_t i = 0; i < kSlotRows; ++i) {
        rows[i] = slotRowRect(i);
        rowNames[i] = slotFileName(i);
        shown[i] = SaveSlotText{};
    }
    drawSlotTitle(*this, "セーブウィンドウ");
    contentText.bitmap = &contentDC.bitmap;
    contentText.font = sharedFont(12, false);
    contentText.textColour = 0xFFFFFF;
}

void SaveWnd::refreshSlots(bool onlyIfOpen) {
    if (onlyIfOpen && !isOpen(true))
        return;
    plat::Bitmap& dst = contentDC.bitmap;
    contentText.bitmap = &dst;
    plat::fillRect(dst, contentRect, plat::kTextKeyColour);
    shown[0] = SaveSlotText{"auto save", ""};
    drawSlotNote(*this, rows[0], "auto save", contentText.textColour, true);
    for (int32_t i = 1; i < kSlotRows; ++i) {
        const auto header = readSlotHeader(scenarioFolderHost, rowNames[i]);
        if (!header) {
            shown[i] = SaveSlotText{"no save", ""};
            drawButton(rows[i], contentText, "no save");
            continue;
        }
        contentText.textColour = 0xFFFFFF;
        shown[i] = composeSlotText(*header, data());
        drawSlotRow(*this, rows[i], shown[i], contentText.textColour);
        traceHeadless("save row", std::to_string(i) + " " + shown[i].main + " " + shown[i].date);
    }
    if (onlyIfOpen)
        present(false);
}

void SaveWnd::open(const Point& clickPoint) {
    if (partner && partner->attached)
        partner->close(true);
    refreshSlots(false);
    openSlotWindow(*this, clickPoint);
    playSoundNamed("open");
}

void SaveWnd::playSoundNamed(std::string_view sound) {
    gameManager.playSound(sound, nullptr);
}

int32_t SaveWnd::rowAt(int32_t x, int32_t y) const {
    const Point p = screenToContent(x, y);
    for (int32_t i = 1; i < kSlotRows; ++i)
        if (pointInRect(rows[i], p))
            return i;
    return kNoneValue;
}

int32_t SaveWnd::onPress(bool left, int32_t x, int32_t y) {
    if (pressedRow != kNoneValue)
        return kMouseHandled;
    const int32_t row = rowAt(x, y);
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

int32_t SaveWnd::onRelease(int32_t x, int32_t y) {
    if (pressedRow == kNoneValue)
        return kMouseIgnored;
    const int32_t row = pressedRow;
    pressedRow = kNoneValue;
    Rect r = rows[row];
    plat::drawEdge(contentDC.bitmap, r, plat::EdgeRaised, plat::BorderRect);
    present(false);
    if (rowAt(x, y) == row)
        saveInto(row);
    return kMouseHandled;
}

void SaveWnd::saveInto(int32_t row) {
    GameData& game = data();
    SaveOutStream header;
    writeSaveHeader(header, game.makeSaveHeader());
    const bool written = game.writeSaveFile(rowNames[row], header.bytes.data(), header.position());
    traceHeadless("save", rowNames[row] + (written ? "" : " failed"));
    // The row shows what the file holds now, whether or not the write went through.
    refreshSlots(true);
    if (!written) {
        if (controller)
            controller->showError("セーブに失敗しました");
        return;
    }
    playSoundNamed("decide1");
}

int32_t SaveWnd::onHover(int32_t x, int32_t y) {
    const int32_t row = rowAt(x, y);
    if (row == kNoneValue) {
        helpWnd.close(false);
        onLeave();
        return kMouseIgnored;
    }
    if (row == hoveredRow)
        return kMouseIgnored;
    hoveredRow = row;
    flashRect(rows[row], true, false);
    return kMouseHandled;
}

int32_t SaveWnd::onLeave() {
    if (hoveredRow != kNoneValue) {
        hoveredRow = kNoneValue;
        if (gameWindow)
            buttonFlashMark.hide(gameWindow);
    }
    return kMouseIgnored;
}
