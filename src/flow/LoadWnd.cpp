/*
 * Lists the save rows, row 0 being auto.sav, shows which ones have a file and loads the clicked
 * one. refreshSlots reads every row into shown, shownColour and usable, and pressable refuses rows
 * without a usable file. choose closes the world windows on the world map, loads the file and
 * fades to stage 1 on success. A GameException fades to stage 0, and any other failure goes to
 * markBad, which redraws only that row and disables it. event() uses the controller's GameEvent
 * when one exists and the game manager's otherwise.
 */
#include "flow/LoadWnd.h"

#include "flow/GameManager.h"
#include "base/Globals.h"
#include "flow/GameEvent.h"
#include "base/HeadlessTrace.h"
#include "flow/HelpWnd.h"
#include "flow/MenuWnd.h"
#include "flow/Player.h"
#include "flow/SaveWnd.h"
#include "gamedata/GameData.h"
#include "gamedata/SaveFile.h"
#include "platform/Raster.h"
#include "platform/Window.h"
#include "scriptlang/GameException.h"
#include "worldui/MercenaryWnd.h"
#include "worldui/StatusWnd.h"
#include "worldui/WarWnd.h"

#include <exception>
#include <string>

namespace {

constexpr uint32_t kNoteColour = 0xC8C8FF;
constexpr uint32_t kAutoColour = 0xFFFF00;

} // namespace

// Links the two windows through their partner pointers; neither window owns the other.
void pairSlotWindows(SaveWnd& save, LoadWnd& load) {
    save.partner = &load;
    load.partner = &save;
}

GameEvent& LoadWnd::event() const {
    return controller && controller->gameEvent ? *controller->gameEvent : gameManager.gameEvent;
}

void LoadWnd::setup() {
    setupSlots("load");
}

void LoadWnd::reset(GameWindow* window, Player* player) {
    resetSlots(window, player, "ロードウィンドウ");
    // Set after resetSlots, so the automatic save always reads from auto.sav.
    rowNames[0] = "auto.sav";
    usable.fill(false);
    shownColour.fill(0);
    plat::fillRect(contentDC.bitmap, contentRect, plat::kTextKeyColour);
}

void LoadWnd::readRows() {
    refreshSlots();
}

void LoadWnd::refreshSlots() {
    plat::Bitmap& dst = contentDC.bitmap;
    contentText.bitmap = &dst;
    plat::fillRect(dst, contentRect, plat::kTextKeyColour);
    for (int32_t i = 0; i < kSlotRows; ++i) {
        const auto text = readRow(i);
        // A row is usable exactly when readRow returned a text; a missing file shows a note in the
        // note colour.
        usable[i] = text.has_value();
        if (!text) {
            const char* note = i == 0 ? "no auto save" : "no save";
            shown[i] = SaveSlotText{note, ""};
            shownColour[i] = contentText.textColour = kNoteColour;
            drawSlotNote(*this, rows[i], note, kNoteColour, true);
            continue;
        }
        shown[i] = *text;
        if (i == 0)
            shown[i].date = "直前の自動セーブ";
        shownColour[i] = contentText.textColour = i == 0 ? kAutoColour : 0xFFFFFF;
        drawSlotRow(*this, rows[i], shown[i], shownColour[i]);
        traceHeadless("load row", std::to_string(i) + " " + shown[i].main + " " + shown[i].date);
    }
}

bool LoadWnd::pressable(int32_t row) const {
    return usable[row];
}

int32_t LoadWnd::hoverOutside() const {
    return event().gameMode == 0 ? kMouseHandled : kMouseIgnored;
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

void LoadWnd::choose(int32_t row) {
    GameEvent& state = event();
    // Only in game mode 1 are the world windows closed before loading.
    if (state.gameMode == 1)
        closeWorldWindows();
    try {
        data().loadGame(rowNames[row]);
    } catch (const GameException&) {
        // The game was already being replaced: nothing of it can be kept.
        traceHeadless("load", rowNames[row] + " failed");
        state.fadeToStage(0);
        return;
    } catch (const LoadException& e) {
        // A load failure that carries a reason marks the row bad and passes the reason on; in
        // these cases the current game continues.
        markBad(row, e.reason());
        return;
    } catch (const std::exception&) {
        markBad(row, {});
        return;
    }
    traceHeadless("load", rowNames[row]);
    playSoundNamed("decide1");
    state.fadeToStage(1);
}

void LoadWnd::markBad(int32_t row, const std::string& reason) {
    plat::fillRect(contentDC.bitmap, rows[row], plat::kTextKeyColour);
    shown[row] = SaveSlotText{"このデータは不正です", ""};
    shownColour[row] = contentText.textColour = kNoteColour;
    drawSlotNote(*this, rows[row], shown[row].main, kNoteColour, false);
    present(false);
    // Once marked false, pressable rejects the row until the next refreshSlots reads it again.
    usable[row] = false;
    traceHeadless("load", rowNames[row] + " このデータは不正です");
    playSoundNamed("error1");
    // The scenario's author sees why; the reason went to standard error too.
    if (debugMode && !reason.empty())
        plat::showMessage("このデータは不正です\n\nファイル名：" + rowNames[row] + "\n理由：" + reason);
}
