/*
 * Drives the one blinking highlight. createTexture makes its yellow texture. Show places the mark
 * over a rectangle in a window's front views and on the task's actor list. Act then advances the
 * blink each frame, even while the game is paused or a sheet runs, and hide takes the mark off
 * both lists.
 */
#include "engine/ui/ButtonFlashMark.h"

#include "engine/GameMngBase.h"
#include "engine/GameTask.h"
#include "engine/GameWindow.h"
#include "engine/MemoryDC.h"
#include "engine/TextureHolder.h"

#include <cstdlib>
#include <utility>

ButtonFlashMark buttonFlashMark;

namespace {

constexpr int32_t kFlashLayer = 100;
constexpr int32_t kFlashTextureSize = 128;
constexpr uint32_t kFlashYellow = 0xFFFF00;
constexpr int32_t kBlinkPeriod = 80;
constexpr int32_t kShowCounter = 25;

} // namespace

void ButtonFlashMark::createTexture() {
    // The work picture keeps its own bitmap once the yellow one is done.
    plat::Bitmap own = std::move(workDC.bitmap);
    plat::Bitmap& yellow = selectNewDIB(workDC, kFlashTextureSize, kFlashTextureSize);
    plat::fillRect(yellow, Rect{0, 0, kFlashTextureSize, kFlashTextureSize}, kFlashYellow);
    if (texture)
        releaseTexture(texture.get());
    texture = createTextureFromDC(Rect{0, 0, kFlashTextureSize, kFlashTextureSize}, workDC, kNoneValue,
                                  false, true);
    workDC.bitmap = std::move(own);
    rect = Rect{};
    layer = kFlashLayer;
}

void ButtonFlashMark::show(GameWindow* window, int32_t x, int32_t y, int32_t width, int32_t height,
                           bool strong) {
    if (!window)
        return;
    // Taking the mark off both lists before adding it again is what turns a second show into a
    // move.
    window->removeFrontView(this);
    if (window->task())
        window->task()->removeActor(this, false);
    rect = Rect{x, y, x + width, y + height};
    // The blink resumes partway up its rise: the first act moves the counter to 26 and gives alpha
    // 2 x (40 - 14) = 52.
    counter = kShowCounter;
    this->strong = strong;
    alpha = 0;
    window->addFrontView(this);
    if (window->task())
        window->task()->addActor(this);
    runningManager().playSound("cursor8", nullptr);
}

void ButtonFlashMark::hide(GameWindow* window) {
    if (!window)
        return;
    window->removeFrontView(this);
    if (window->task())
        window->task()->removeActor(this, false);
}

void ButtonFlashMark::act() {
    ++counter;
    if (counter > kBlinkPeriod)
        counter = 0;
    // A triangle wave over 81 counter values: counter 0 or 80 gives 0 and counter 40 gives the
    // peak of 80, which strong doubles to 160.
    alpha = 2 * (kBlinkPeriod / 2 - std::abs(counter - kBlinkPeriod / 2));
    if (strong)
        alpha *= 2;
}
