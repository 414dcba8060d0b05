#pragma once
// The one application window, its events and the message boxes.
#include "platform/Raster.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace plat {

class InputQueue;

enum class EventType {
    Quit,
    Activate,
    Deactivate,
    MouseMove,
    MouseDown,
    MouseUp,
    Wheel,
    KeyDown,
    KeyUp,
};

enum class MouseButton { Left, Right, Middle };

struct Event {
    EventType type = EventType::Quit;
    int32_t x = 0, y = 0;  // mouse position in client pixels
    MouseButton button = MouseButton::Left;
    int32_t clicks = 1;    // 2 for the second press of a double click
    int32_t wheel = 0;     // notches, positive away from the user
    int32_t scancode = 0;  // USB usage id of the key
    int32_t keyCode = 0;   // the classic keyboard code of the same key
    uint32_t timeMs = 0;   // clockMs when it happened
};

// Starts the video layer (offscreen when headless). False with a message when it fails; noDisplay
// tells when it failed because a window run found no display to show its window on.
bool startVideo(std::string& error, bool* noDisplay = nullptr);
void stopVideo();
// Desktop size of the main display (the session's size when headless).
std::optional<std::pair<int32_t, int32_t>> desktopSize();

class Window {
public:
    // A window of a fixed client size; full screen is borderless over the desktop with the client
    // size as logical size. Nothing when it cannot be made.
    static std::unique_ptr<Window> create(int32_t width, int32_t height, bool fullScreen);
    virtual ~Window() = default;

    virtual int32_t width() const = 0;
    virtual int32_t height() const = 0;
    virtual void setTitle(const std::string& cp932) = 0;
    // Sets the pointer picture from a cursor file (ICO/CUR); false keeps the system arrow.
    virtual bool setCursorFile(const std::string& hostPath) = 0;

    // Scripted events of the current frame come first, then the system's.
    virtual bool pollEvent(Event& e) = 0;
    // Waits up to timeoutMs for an event without spinning.
    virtual bool waitEvent(Event& e, int32_t timeoutMs) = 0;

    // Shows a whole-frame picture of the client size and ends the frame.
    virtual void presentBitmap(const Bitmap& frame) = 0;
    // Once the game reads input per frame, mouse and keyboard events go to the input queue and
    // pollEvent gives window messages only.
    virtual void setInputBuffered(bool on) = 0;
    virtual InputQueue& input() = 0;

    // Presents what the drawing modules put on the screen and ends the frame: screenshots of this
    // frame are written first, and the frame limit of a headless run queues a quit.
    virtual void endFrame() = 0;
    // Frames presented so far: scripted input and screenshots are stamped with it.
    virtual int64_t frameNumber() const = 0;
    // As the close box: a quit message follows at the next poll.
    virtual void postClose() = 0;
};

// The window message boxes are owned by, when there is one.
void setMessageBoxOwner(Window* w);
// Text and caption in CP932. Headless: printed as "message: " + text on standard error, answered OK.
void showMessage(const std::string& cp932Text, const std::string& cp932Caption = std::string());
// Yes/No; headless answers Yes.
bool askYesNo(const std::string& cp932Text, const std::string& cp932Caption = std::string());

} // namespace plat
