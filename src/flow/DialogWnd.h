#pragma once
// Stand-in until the dialog window and its queue: what the player reads of it each frame (the
// tag and answer of a finished question) and the notice confirmation by key.
#include "engine/ui/FrameWnd.h"

#include <string>

class DialogWnd : public FrameWnd {
  public:
    // Every stage start: bound to the stage, nothing shown.
    void reset(GameWindow* window, Player* player);
    // The shown notice as if its button were clicked.
    void confirmNotice() { ++confirmations; }
    // A tagged question was answered and the answer waits for the player.
    bool hasFinishedQuestion() const { return !currentTag.empty() && answerSet; }

    std::string currentTag;
    bool answerSet = false;
    int32_t confirmations = 0;
};

extern DialogWnd dialogWnd;
