#pragma once
// Picture buttons: a sprite made from a picture of the scenario's "image/" folder, with a hint
// text that the help window shows while the pointer is over it. The title screen has five.
#include "engine/TextureHolder.h"
#include "engine/ui/A_Chara.h"
#include "engine/ui/NoDeletedObject.h"

#include <memory>
#include <string>
#include <string_view>

class GameWindow;

class MenuText : public A_Chara, public NoDeletedObject {
  public:
    MenuText();
    ~MenuText() override;

    bool needsAct() const override { return false; }
    CharaImage getImage() const override { return {nullptr, holder.get()}; }
    // Off: the help window closes and the flash mark goes; on: the hint, when there is one, goes
    // to the help window and the flash mark lies over the button.
    void setHovered(bool on);

    std::unique_ptr<TextureHolder> holder;
    bool hovered = false;
    std::string hint;
};

// Makes the button from "image/" + file name at (x, y) with the picture's size; false (the button
// unchanged) when the picture cannot be read.
bool makePictureButton(std::string_view fileName, MenuText& button, GameWindow* window, int32_t x, int32_t y,
                       std::string_view hint);
// Puts the button on screen: not hovered, white, on the view's overlay list and in the object grid.
void showPictureButton(MenuText& button, GameWindow* window);
