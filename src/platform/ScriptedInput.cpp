#include "platform/ScriptedInput.h"

#include "platform/Files.h"

#include <SDL.h>
#include <algorithm>
#include <charconv>
#include <sstream>
#include <utility>
#include <vector>

namespace plat {
namespace {

bool toInt(const std::string& s, int64_t& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

std::optional<MouseButton> toButton(const std::string& s) {
    if (s == "left")
        return MouseButton::Left;
    if (s == "right")
        return MouseButton::Right;
    if (s == "middle")
        return MouseButton::Middle;
    return std::nullopt;
}

} // namespace

int32_t scancodeFromName(const std::string& name) {
    // Lines split at spaces, so "Left_Ctrl" names "Left Ctrl".
    std::string spaced = name;
    std::replace(spaced.begin(), spaced.end(), '_', ' ');
    const SDL_Scancode sc = SDL_GetScancodeFromName(spaced.c_str());
    return sc == SDL_SCANCODE_UNKNOWN ? 0 : static_cast<int32_t>(sc);
}

std::optional<std::deque<ScriptedEvent>> parseScriptedInput(const std::string& text, const std::string& name,
                                                            ScriptError& error) {
    std::deque<ScriptedEvent> out;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    int64_t lastFrame = 0;
    // Where the script last put the pointer, in which frame, and which buttons it holds there.
    std::optional<std::pair<int32_t, int32_t>> pointer;
    int64_t pointerFrame = -1;
    int32_t buttonsHeld = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (const size_t hash = line.find('#'); hash != std::string::npos)
            line.resize(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string s; words >> s;)
            w.push_back(s);
        if (w.empty())
            continue;
        auto bad = [&](const std::string& why) {
            error.message = name + ":" + std::to_string(lineNo) + ": " + why;
            return std::nullopt;
        };
        int64_t frame = 0;
        if (!toInt(w[0], frame) || frame < 0)
            return bad("a line starts with a frame number");
        if (frame < lastFrame)
            return bad("frame numbers must not go backwards");
        lastFrame = frame;
        if (w.size() < 2)
            return bad("an event follows the frame number");
        const std::string& kind = w[1];
        auto push = [&](Event e) { out.push_back({frame, e}); };
        auto xy = [&](size_t at, Event& e) {
            int64_t x = 0, y = 0;
            if (w.size() != at + 2 || !toInt(w[at], x) || !toInt(w[at + 1], y) || x < -100000 || x > 100000 ||
                y < -100000 || y > 100000)
                return false;
            e.x = static_cast<int32_t>(x);
            e.y = static_cast<int32_t>(y);
            return true;
        };
        const auto pointAt = [&](const Event& at) {
            pointer = std::make_pair(at.x, at.y);
            pointerFrame = frame;
        };
        // A click comes as a hand makes it: the pointer rests on the point a frame before the
        // button goes down, so what reacts to the pointer's arrival (a title button's highlight,
        // which its press needs) has seen it. A pointer already there, one the script moves in
        // that frame itself, or a held button (the move would drag) leaves the click as written.
        const auto arriveBefore = [&](const Event& at) {
            if (frame == 0 || buttonsHeld != 0 || pointerFrame >= frame - 1 ||
                pointer == std::make_pair(at.x, at.y))
                return;
            Event move = at;
            move.type = EventType::MouseMove;
            move.button = MouseButton::Left;
            move.clicks = 1;
            out.push_back({frame - 1, move});
        };
        const auto buttonBit = [](MouseButton b) { return 1 << static_cast<int32_t>(b); };
        Event e;
        if (kind == "move") {
            e.type = EventType::MouseMove;
            if (!xy(2, e))
                return bad("move wants X Y");
            push(e);
            pointAt(e);
        } else if (kind == "down" || kind == "up" || kind == "click") {
            const auto button = w.size() > 2 ? toButton(w[2]) : std::nullopt;
            if (!button || !xy(3, e))
                return bad(kind + " wants left|right|middle X Y");
            e.button = *button;
            if (kind == "click")
                arriveBefore(e);
            if (kind != "up") {
                e.type = EventType::MouseDown;
                push(e);
                buttonsHeld |= buttonBit(*button);
            }
            if (kind != "down") {
                e.type = EventType::MouseUp;
                push(e);
                buttonsHeld &= ~buttonBit(*button);
            }
            pointAt(e);
        } else if (kind == "dblclick") {
            if (!xy(2, e))
                return bad("dblclick wants X Y");
            arriveBefore(e);
            pointAt(e);
            for (int32_t clicks = 1; clicks <= 2; ++clicks) {
                e.clicks = clicks;
                e.type = EventType::MouseDown;
                push(e);
                e.type = EventType::MouseUp;
                push(e);
            }
        } else if (kind == "wheel") {
            int64_t n = 0;
            if (w.size() != 3 || !toInt(w[2], n) || n < -1000 || n > 1000)
                return bad("wheel wants a number of notches");
            e.type = EventType::Wheel;
            e.wheel = static_cast<int32_t>(n);
            push(e);
        } else if (kind == "keydown" || kind == "keyup" || kind == "key") {
            if (w.size() != 3 || (e.scancode = scancodeFromName(w[2])) == 0)
                return bad(kind + " wants a key name");
            if (kind != "keyup") {
                e.type = EventType::KeyDown;
                push(e);
            }
            if (kind != "keydown") {
                // A key pressed and released within one poll leaves no trace in the states that
                // follow the key's position (Escape's): "key" lets go in the next frame.
                e.type = EventType::KeyUp;
                out.push_back({kind == "key" ? frame + 1 : frame, e});
            }
        } else if (kind == "activate" || kind == "deactivate" || kind == "quit") {
            if (w.size() != 2)
                return bad(kind + " takes nothing more");
            e.type = kind == "quit" ? EventType::Quit
                                    : (kind == "activate" ? EventType::Activate : EventType::Deactivate);
            push(e);
        } else {
            return bad("unknown event " + kind);
        }
    }
    // The releases of "key" belong to the next frame, before that frame's own lines.
    std::stable_sort(out.begin(), out.end(),
                     [](const ScriptedEvent& a, const ScriptedEvent& b) { return a.frame < b.frame; });
    return out;
}

std::optional<std::deque<ScriptedEvent>> readScriptedInput(const std::string& path, ScriptError& error) {
    FileError fe;
    const auto data = readWholeFile(path, 16u << 20, &fe);
    if (!data) {
        error.message = fe.message;
        return std::nullopt;
    }
    return parseScriptedInput(std::string(data->begin(), data->end()), path, error);
}

} // namespace plat
