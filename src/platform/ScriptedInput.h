#pragma once
// Mouse and keyboard events read from a file, each stamped with the frame it belongs to.
//
//   # comment
//   FRAME move X Y
//   FRAME down|up left|right|middle X Y
//   FRAME click left|right|middle X Y       (down then up)
//   FRAME dblclick X Y                      (two left clicks, the second a double click)
//   FRAME wheel NOTCHES
//   FRAME keydown|keyup|key KEYNAME         (key names as in "Escape", "Return", "A", "F1",
//                                            "_" for a space as in "Left_Ctrl"; key:
//                                            the press, and the release in the next frame)
//   FRAME activate | deactivate | quit
#include "platform/Window.h"

#include <deque>
#include <optional>
#include <string>

namespace plat {

struct ScriptedEvent {
    int64_t frame = 0;
    Event event;
};

struct ScriptError {
    std::string message; // "FILE:LINE: what"
};

// Events in frame order, each frame's in file order after the releases that "key" put off to it
// (frames must not go backwards). Nothing, with the error, when the file is unreadable or a line is
// malformed.
std::optional<std::deque<ScriptedEvent>> readScriptedInput(const std::string& path, ScriptError& error);
std::optional<std::deque<ScriptedEvent>> parseScriptedInput(const std::string& text, const std::string& name,
                                                            ScriptError& error);

// Key names to the key numbers of Event::scancode; 0 when unknown.
int32_t scancodeFromName(const std::string& name);

} // namespace plat
