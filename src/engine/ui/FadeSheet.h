#pragma once
// Fades of the whole screen to black and back, in 16 frames.
#include "engine/ui/FrontView.h"
#include "engine/ui/Sheet.h"

#include <cstdint>
#include <span>

// A flat quad of one colour over the whole screen, above every window.
class FadeSheetSkin : public FrontView {
  public:
    FadeSheetSkin(uint32_t colour, GameWindow* window);
    TextureHolder* getTexture() override { return nullptr; }
    void drawCustom(std::span<QuadVertex> buffer, int32_t firstFree) override;

    GameWindow* gameWindow;
};

class FadeSheet : public Sheet {
  public:
    static constexpr int32_t kSteps = 16;

    // darken: to black; otherwise from black.
    FadeSheet(GameMngBase* owner, int32_t targetStage, bool darken);
    ~FadeSheet() override;
    void act() override;

    bool darken;
};

class FadeOutSheet : public FadeSheet {
  public:
    FadeOutSheet(GameMngBase* owner, int32_t targetStage) : FadeSheet(owner, targetStage, true) {}
};

class FadeInSheet : public FadeSheet {
  public:
    explicit FadeInSheet(GameMngBase* owner) : FadeSheet(owner, kNoStageChange, false) {}
};

// The black sheet "fadeout" leaves on screen until a brightening fade takes it away; none when
// no such sheet is held. A sheet deleted otherwise clears it.
extern FadeSheet* lingeringSheet;
