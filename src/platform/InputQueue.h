#pragma once
// Mouse and keyboard events buffered between frames, for the game's input reader. Nothing is
// dropped within a frame; a runaway producer is cut at a bound far above any real frame.
#include "platform/Window.h"

#include <deque>
#include <vector>

namespace plat {

class InputQueue {
public:
    void push(const Event& e);
    // Moves every buffered event, oldest first, into out.
    void take(std::vector<Event>& out);
    void clear() { events_.clear(); }
    size_t size() const { return events_.size(); }

private:
    std::deque<Event> events_;
};

// The classic keyboard code of a key (1 Escape, 0x1C Return, 0x39 Space, 0xC8 Up ...); 0 unknown.
int32_t originalKeyCode(int32_t scancode);

} // namespace plat
