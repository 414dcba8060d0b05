#pragma once
// The speaker's name in a small panel above the message window's top-right corner.
#include "engine/ui/FadeWnd.h"
#include "engine/ui/MsgMark.h"

#include <cstdint>
#include <string>
#include <string_view>

class MessageWnd;

// The label's client width for a label and a help text of these widths: room for both, at most
// kMaxWidth.
int32_t nameLabelWidth(int32_t labelWidth, int32_t helpWidth, bool hasHelp);

class NameLabelWnd : public FadeWnd, public MsgMark {
  public:
    static constexpr int32_t kMaxWidth = 480;
    static constexpr int32_t kHeight = 20;

    void setup();
    // Every stage start: attached to the stage's window and controller, no name.
    void reset(GameWindow* window, Player* player);
    // A person id or a unit tag, placed over the message window.
    void setName(std::string_view id, const MessageWnd& message);

    std::string shownName;
};
