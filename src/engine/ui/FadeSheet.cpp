/*
 * Runs screen fades. The skin draws one untextured quad over the whole screen, and each act of the
 * sheet moves its alpha one of 16 steps. A brightening sheet may find another sheet held in
 * lingeringSheet. It then waits until that sheet has run all its steps, takes off its skin,
 * removes it from the task and deletes it, and does not step itself in that frame.
 */
#include "engine/ui/FadeSheet.h"

#include "engine/GameMngBase.h"
#include "engine/GameWindow.h"
#include "base/Globals.h"
#include "platform/Gfx.h"

FadeSheet* lingeringSheet = nullptr;

FadeSheetSkin::FadeSheetSkin(uint32_t colour, GameWindow* window) : gameWindow(window) {
    this->colour = colour;
    rect = Rect{0, 0, screenWidth, screenHeight};
    layer = 100;
}

void FadeSheetSkin::drawCustom(std::span<QuadVertex> buffer, int32_t firstFree) {
    // Four free vertices are needed from firstFree on; otherwise nothing is drawn.
    if (firstFree < 0 || static_cast<size_t>(firstFree) + 4 > buffer.size())
        return;
    const uint32_t c = static_cast<uint32_t>(alpha & 0xFF) << 24 | (colour & 0xFFFFFF);
    // Pixel centres as the view's own screen quads place them.
    const float r = static_cast<float>(rect.right) - 0.5f;
    const float b = static_cast<float>(rect.bottom) - 0.5f;
    QuadVertex* v = buffer.data() + firstFree;
    v[0] = QuadVertex{-0.5f, -0.5f, 0, c, 0, 0};
    v[1] = QuadVertex{r, -0.5f, 0, c, 0, 0};
    v[2] = QuadVertex{-0.5f, b, 0, c, 0, 0};
    v[3] = QuadVertex{r, b, 0, c, 0, 0};
    plat::gfx::draw(plat::Primitive::TriangleStrip, v, 4, nullptr, plat::Filter::Point);
}

FadeSheet::FadeSheet(GameMngBase* owner, int32_t targetStage, bool darken) : Sheet(owner), darken(darken) {
    this->targetStage = targetStage;
    skin = std::make_unique<FadeSheetSkin>(0x000000, gameWindow);
    skin->alpha = darken ? 0 : 255;
}

FadeSheet::~FadeSheet() {
    // The holder of the black sheet must never point at a deleted one.
    if (lingeringSheet == this)
        lingeringSheet = nullptr;
}

void FadeSheet::act() {
    if (!darken && lingeringSheet && lingeringSheet != this) {
        if (lingeringSheet->step < kSteps)
            return;
        removeSheetSkin(*lingeringSheet);
        if (owner)
            owner->task.removeActor(lingeringSheet, false);
        delete lingeringSheet;
        return;
    }
    if (step >= kSteps)
        return;
    // A darkening fade holds still while the manager's dialog is busy.
    if (darken && runningManager().isDialogBusy())
        return;
    ++step;
    // At the last step the next sheet starts, and a brightening sheet's skin comes off before
    // that.
    if (step == kSteps && next) {
        if (!darken)
            removeSheetSkin(*this);
        next->start();
    }
    if (step < kSteps) {
        // Darkening gives 16, 32 ... 224 for steps 1 to 14 and 255 at step 15. Brightening holds
        // 255 at step 1, then falls from 224 at step 2 to 16 at step 15.
        if (darken)
            skin->alpha = step < kSteps - 1 ? 16 * step : 255;
        else
            skin->alpha = step == 1 ? 255 : (kSteps - step) * 16;
        return;
    }
    // removeChain is true for a brightening sheet or when no stage change is targeted. The second
    // argument is true only for a darkening sheet that targets kKeepSheetPicture.
    const bool removeChain = targetStage == kNoStageChange || !darken;
    finish(removeChain, darken && targetStage == kKeepSheetPicture);
}
