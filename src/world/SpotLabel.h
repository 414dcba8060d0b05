#pragma once
// The name plate under a world-map spot.
#include "engine/ui/A_Chara.h"
#include "engine/ui/NoDeletedObject.h"

#include <cstdint>
#include <memory>
#include <string>

class Spot;
namespace plat {
class Font;
}

class SpotLabel : public A_Chara, public NoDeletedObject {
  public:
    // A plate wider than this would not fit a texture we want to keep per spot.
    static constexpr int32_t kMaxWidth = 1024;

    explicit SpotLabel(Spot* spot);
    ~SpotLabel() override;
    SpotLabel(const SpotLabel&) = delete;
    SpotLabel& operator=(const SpotLabel&) = delete;

    bool needsAct() const override { return false; }
    int32_t depthKey() const override { return 3; }
    CharaImage getImage() const override { return {nullptr, plate_.get()}; }

    // Measures the spot's display name and draws it white on black.
    void make();
    void drawNormal();
    void drawHighlighted();
    // The text as it fits on the plate.
    const std::string& text() const { return text_; }
    bool isOnScreen() const { return onScreen_; }
    // Centred under the spot, then on screen.
    void putOnScreen();
    void takeOffScreen();

  private:
    void draw(uint32_t textColour, uint32_t background);

    Spot* spot_;
    std::unique_ptr<TextureHolder> plate_;
    std::string text_;
    bool onScreen_ = false;
};

// The longest start of the CP932 text, cut between characters, that measures at most maxWidth.
std::string fitTextToWidth(const plat::Font& font, const std::string& text, int32_t maxWidth);
