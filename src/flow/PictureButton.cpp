/*
 * Builds and shows picture buttons. makePictureButton reads the picture, places the sprite at the
 * picture's size and makes the button's texture from it. showPictureButton puts the button on the
 * window un-hovered and white. setHovered drives the help text and the flash mark from the
 * pointer. The texture holder is released before a new texture replaces it, and in the destructor.
 */
#include "flow/PictureButton.h"

#include "base/DataPath.h"
#include "engine/GameWindow.h"
#include "engine/ImageManager.h"
#include "engine/MemoryDC.h"
#include "engine/ui/ButtonFlashMark.h"
#include "flow/HelpWnd.h"

MenuText::MenuText() : A_Chara(0, 0, nullptr, 0, 0, nullptr) {}

MenuText::~MenuText() {
    if (holder)
        releaseTexture(holder.get());
}

void MenuText::setHovered(bool on) {
    hovered = on;
    if (!on) {
        // Turning off always empties the help text, whether or not the button has a hint.
        helpWnd.showText("");
        if (owner)
            buttonFlashMark.hide(owner);
        return;
    }
    if (!hint.empty())
        helpWnd.showText(hint);
    if (!owner)
        return;
    // The sprite lives on the map; the mark is laid over its place on screen.
    const Rect& view = owner->rect();
    buttonFlashMark.show(owner, left - view.left, top - view.top, width(), height(), false);
}

bool makePictureButton(std::string_view fileName, MenuText& button, GameWindow* window, int32_t x, int32_t y,
                       std::string_view hint) {
    const std::string path = resolveDataPath("image/" + std::string(fileName));
    MemoryDC picture;
    // Every failure returns before place, so the button keeps its old place, texture and hint.
    if (path.empty() || !readImageFile(path, picture) || picture.bitmap.empty())
        return false;
    const int32_t w = picture.width(), h = picture.height();
    button.place(window, x, y, w, h);
    // The old texture is released before the holder is overwritten.
    if (button.holder)
        releaseTexture(button.holder.get());
    button.holder = createTextureFromDC(Rect{0, 0, w, h}, picture, kUploadOwnAlpha, true, true);
    // The DC is freed once the texture has been made from it.
    releaseMemoryDC(picture);
    button.hint = hint;
    button.hovered = false;
    return true;
}

void showPictureButton(MenuText& button, GameWindow* window) {
    button.hovered = false;
    button.setColour(Chara::kWhite);
    if (window)
        window->addChara(&button);
}
