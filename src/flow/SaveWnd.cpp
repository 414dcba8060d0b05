/*
 * Draws the save window's rows and writes the running game into a chosen row. refreshSlots clears
 * the content, draws row 0 as the framed "auto save" label, then draws each later row either as a
 * "no save" button or as its file's summary, keeping what it drew in shown. choose writes the save
 * file and then redraws the rows from disk.
 */
#include "flow/SaveWnd.h"

#include "base/Globals.h"
#include "base/HeadlessTrace.h"
#include "flow/Player.h"
#include "gamedata/GameData.h"
#include "gamedata/SaveFile.h"
#include "platform/Raster.h"
#include "platform/Window.h"

#include <string>

void SaveWnd::setup() {
    setupSlots("save");
}

void SaveWnd::reset(GameWindow* window, Player* player) {
    resetSlots(window, player, "セーブウィンドウ");
}

void SaveWnd::readRows() {
    refreshSlots(false);
}

void SaveWnd::refreshSlots(bool onlyIfOpen) {
    // A closing window counts as not open here, so it is not redrawn while it fades out.
    if (onlyIfOpen && !isOpen(true))
        return;
    plat::Bitmap& dst = contentDC.bitmap;
    contentText.bitmap = &dst;
    plat::fillRect(dst, contentRect, plat::kTextKeyColour);
    shown[0] = SaveSlotText{"auto save", ""};
    drawSlotNote(*this, rows[0], "auto save", contentText.textColour, true);
    for (int32_t i = 1; i < kSlotRows; ++i) {
        const auto text = readRow(i);
        if (!text) {
            shown[i] = SaveSlotText{"no save", ""};
            drawButton(rows[i], contentText, "no save");
            continue;
        }
        // Each filled row is drawn in white, whatever colour the text was left in before.
        contentText.textColour = 0xFFFFFF;
        shown[i] = *text;
        drawSlotRow(*this, rows[i], shown[i], contentText.textColour);
        traceHeadless("save row", std::to_string(i) + " " + shown[i].main + " " + shown[i].date);
    }
    if (onlyIfOpen)
        present(false);
}

void SaveWnd::choose(int32_t row) {
    GameData& game = data();
    SaveOutStream header;
    // The header is encoded into a buffer first; writeSaveFile is handed its bytes up to
    // header.position().
    writeSaveHeader(header, game.makeSaveHeader());
    std::string failure;
    const bool written = game.writeSaveFile(rowNames[row], header.bytes.data(), header.position(), &failure);
    traceHeadless("save", rowNames[row] + (written ? "" : " failed"));
    // The row shows what the file holds now, whether or not the write went through.
    refreshSlots(true);
    if (!written) {
        const std::string text = "セーブに失敗しました\n" + failure;
        // A failure is shown through the controller when there is one, otherwise in a system
        // message box; no decide sound follows.
        if (controller)
            controller->showError(text);
        else
            plat::showMessage(text);
        return;
    }
    playSoundNamed("decide1");
}
