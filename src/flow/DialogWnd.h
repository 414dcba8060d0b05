#pragma once
// The one modal box for notices and yes/no questions. Every part of the game queues its dialogs
// here; they show one at a time, centred, with up to two faces and one or two buttons. A question's
// answer goes into a script variable and, when tagged, waits with its tag until the asker takes it.
#include "engine/ui/FrameWnd.h"
#include "scriptlang/NoneValue.h"

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

class PowerData;

// One queued dialog. A confirmation between powers carries the powers' ids, looked up when it
// shows, so that a power fallen or a game loaded meanwhile leaves nothing dangling.
struct DialogEntry {
    std::string tag;
    int32_t buttons = 1;
    std::string text;
    int32_t frames = 50;
    std::string sound;
    std::string variable;
    std::string firstFace;
    std::string secondFace;
    std::vector<std::string> powers;
};

// Where the content of one entry goes, in content coordinates.
struct DialogLayout {
    int32_t clientWidth = 0;
    int32_t clientHeight = 0;
    Rect textRect;
    bool centred = true;
    int32_t faceCount = 0;
    Rect faceRects[2];
    Rect buttonRects[2];
};
// Notices centre their lines beside up to two faces; questions are left-aligned and faceless.
DialogLayout layoutDialog(const TextDC& dc, std::string_view text, int32_t buttons, int32_t faceCount);

class DialogWnd : public FrameWnd {
  public:
    void setup();
    // Every stage start: bound to the stage, the queue empty, nothing shown.
    void reset(GameWindow* window, Player* player);

    // Queues one entry; the text is expanded now, a null sound is the default sound, the face is
    // evaluated against the game state. An empty variable or face is none.
    void showDialog(std::string_view variable, std::string_view text, std::string_view tag, int32_t buttons,
                    int32_t frames, const char* sound, std::string_view face);
    // The notice of a pact between two computer powers, with both masters' faces.
    void showConfirmDialog(const PowerData* a, std::string_view text, const PowerData* b, const PowerData* c,
                           int32_t frames);
    // With an empty tag the kept tag is dropped and the result is false.
    bool takeDialogAnswer(std::string_view tag);
    // 1 for the first button (or a tagged notice whose time ran out), 2 for the second.
    int32_t lastDialogAnswer() const { return answer; }
    bool hasPendingAnswer() const { return !currentTag.empty() && answer != 0; }
    bool isBusy() const { return !queue.empty() || hasPendingAnswer(); }
    // The shown notice as if its button were clicked.
    void confirmNotice();

    void act() override;
    bool actsWhilePaused() const override { return true; }
    bool actsDuringSheet() const override { return true; }
    bool acceptsInputWhileBusy() const override { return true; }
    int32_t onPress(bool left, int32_t x, int32_t y) override;
    int32_t onRelease(int32_t x, int32_t y) override;
    int32_t onHover(int32_t x, int32_t y) override;
    int32_t onLeave() override;

    std::string currentTag;
    int32_t buttonCount = 1;
    int32_t displayTime = 50;
    std::string currentSound;
    std::deque<DialogEntry> queue;
    int32_t pressedButton = kNoneValue;
    int32_t hoveredButton = kNoneValue;
    int32_t answer = 0;
    int32_t frameCounter = 0;
    int32_t countdown = kNoneValue;
    DialogLayout shownLayout;

  private:
    void showNextEntry();
    void showDiplomacy(const DialogEntry& entry);
    int32_t buttonAt(int32_t x, int32_t y) const;
    void drawButtonEdge(int32_t button, uint32_t edge);
    // The front entry leaves the queue and the window closes.
    void finishEntry();
    void beginModal();
    void endModal();
};

extern DialogWnd dialogWnd;

// The dialog queue as the sheets see it: a darkening fade and a caption wait while it holds texts
// or an unanswered question. The dialog window answers it.
bool isDialogBusy();
