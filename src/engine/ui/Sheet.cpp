/*
 * Runs overlay sheets as actors. A sheet is numbered from a run-wide counter and linked both ways
 * into its chain. start adds it to the owner's task, its picture to the window's front views and
 * its name to the modal set. finish ends the modal entry, then ends the stage or walks the chain
 * back from its last sheet to remove it.
 */
#include "engine/ui/Sheet.h"

#include "engine/GameMngBase.h"
#include "engine/GameWindow.h"

namespace {

int32_t sheetCounter = 0;

} // namespace

int32_t sheetCount() {
    return sheetCounter;
}

Sheet::Sheet(GameMngBase* owner)
    : owner(owner), gameWindow(owner ? &owner->gameWindow : nullptr),
      name("Sheet" + std::to_string(sheetCounter++)) {}

Sheet::~Sheet() {
    // The sheets of a finished chain are deleted in any order: neither side keeps a stale link.
    if (previous && previous->next == this)
        previous->next = nullptr;
    if (next && next->previous == this)
        next->previous = nullptr;
    // Deleting an unstarted successor runs this destructor on it in turn, so the whole unstarted
    // tail of the chain goes.
    if (next && !next->started)
        delete next;
}

void Sheet::start() {
    if (!owner)
        return;
    started = true;
    owner->task.addActor(this);
    gameWindow->addFrontView(skin.get());
    owner->task.beginModal(name);
}

void Sheet::finish(bool removeChain, bool keepPicture) {
    if (!owner)
        return;
    owner->task.endModal(name);
    if (next)
        return;
    // A target below kNoStageChange names the stage to start; runState 1 is set with it.
    if (targetStage < kNoStageChange) {
        owner->setNextStage(targetStage);
        owner->runState = 1;
    }
    // Only this sheet leaves the task; every picture in the chain stays on screen.
    if (keepPicture) {
        owner->task.removeActor(this, false);
        return;
    }
    if (!removeChain)
        return;
    Sheet* sheet = this;
    // Walks the previous links from the last sheet to the first. The test against this stops a
    // chain whose links lead back to the start.
    do {
        removeSheetSkin(*sheet);
        owner->task.removeActor(sheet, true);
        sheet = sheet->previous;
    } while (sheet && sheet != this);
}

void removeSheetSkin(Sheet& sheet) {
    if (sheet.gameWindow && sheet.skin)
        sheet.gameWindow->removeFrontView(sheet.skin.get());
}
