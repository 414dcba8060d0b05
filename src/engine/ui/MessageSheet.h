#pragma once
// Captions: one line of large text on a band across the screen that fades in, stays its frames
// and ends; the variants wait for the player's click on a message.
#include "engine/ui/FrontView.h"
#include "engine/ui/Sheet.h"
#include "platform/Font.h"

#include <cstdint>
#include <memory>
#include <string_view>

// The caption band: its texture over the screen's width, 80 pixels high.
class MessageSheetSkin : public FrontView {
  public:
    static constexpr int32_t kHeight = 80;
    explicit MessageSheetSkin(int32_t top);
};

class MessageSheet : public Sheet {
  public:
    // A next sheet, when given, is started in the caption's last frame.
    MessageSheet(int32_t yCentre, int32_t fontHeight, GameMngBase* owner, std::string_view text, Sheet* next,
                 int32_t duration);
    void act() override;

    std::unique_ptr<plat::Font> font;
};

// A caption in 50-pixel letters that holds two frames before its end until the message wait is
// over.
class MessageSheet2 : public MessageSheet {
  public:
    MessageSheet2(int32_t duration, Sheet* next, std::string_view text, GameMngBase* owner, int32_t yCentre);
    void start() override;
    void act() override;
};

// A caption in 40-pixel letters that fades in, stays until the message wait is over and fades out
// in 10 frames.
class FadeMessageSheet : public MessageSheet {
  public:
    static constexpr int32_t kFadeOutFrames = 10;
    FadeMessageSheet(std::string_view text, GameMngBase* owner, int32_t yCentre);
    void start() override;
    void act() override;
};
