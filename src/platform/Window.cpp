/*
 * Runs the game's window on SDL: one window at a time, its events, its frames, its screenshots and
 * its message boxes. startVideo must succeed before Window::create, which makes a hidden window
 * and a renderer (accelerated first, then software), wraps them in an SdlWindow, loads the input
 * script and only then shows and places the window. Events reach the game in a fixed order: a
 * held-back event, then scripted events whose frame has come, then a queued quit, then SDL's own
 * events. While input is buffered, mouse and keyboard events go to the InputQueue instead.
 * presentBitmap and endFrame close each frame: they take any screenshots due, present, and advance
 * the frame number that releases scripted events. The window and renderer pointers are shared with
 * sdlWindow(), sdlRenderer() and the message boxes.
 */
#include "platform/Window.h"

#include "platform/Encoding.h"
#include "platform/Image.h"
#include "platform/InputQueue.h"
#include "platform/ScriptedInput.h"
#include "platform/SdlContext.h"
#include "platform/Session.h"
#include "platform/Sys.h"

#include <SDL.h>
#include <SDL_image.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <climits>
#include <deque>
#include <optional>
#include <vector>

namespace plat {
namespace {

// Set only by a successful startVideo and cleared by stopVideo; create makes no window before it.
bool gVideoStarted = false;
// The single window and renderer: the SdlWindow constructor sets them and its destructor clears
// them, and create returns nullptr while a window exists.
SDL_Window* gSdlWindow = nullptr;
SDL_Renderer* gSdlRenderer = nullptr;
// The window named by setMessageBoxOwner; while it is set, message boxes are parented to
// gSdlWindow.
Window* gOwner = nullptr;

// Reads the hot spot of the first image of a cursor file, which the picture decoder drops.
bool cursorHotSpot(const std::vector<uint8_t>& file, int& x, int& y) {
    // A cursor file starts with a 6-byte header (type 2 means cursor) and 16-byte image entries;
    // the first entry's hot spot is little-endian at bytes 10 and 12, so bytes 0x05, 0x01 at 10
    // and 11 give x = 261.
    if (file.size() < 22 || file[2] != 2 || file[3] != 0)
        return false;
    x = file[10] | (file[11] << 8);
    y = file[12] | (file[13] << 8);
    return true;
}

// The one Window implementation, over the globals above.
class SdlWindow final : public Window {
public:
    // A headless run gets no focus events, so an Activate for frame 0 is queued; loadScript
    // appends the script after it, so it comes first. skipUnseenFrame then decides whether frame 0
    // is drawn.
    SdlWindow(SDL_Window* w, SDL_Renderer* r, int32_t width, int32_t height) : width_(width), height_(height) {
        gSdlWindow = w;
        gSdlRenderer = r;
        if (session().headless)
            scripted_.push_back({0, Event{EventType::Activate}});
        skipUnseenFrame();
    }

    // Textures, cursor and renderer resources go before the renderer, and the renderer before the
    // window; the globals are cleared so create can make a new window, and drawing is re-enabled.
    ~SdlWindow() override {
        if (gOwner == this)
            gOwner = nullptr;
        if (frameTexture_)
            SDL_DestroyTexture(frameTexture_);
        if (cursor_)
            SDL_FreeCursor(cursor_);
        releaseRendererResources();
        if (gSdlRenderer)
            SDL_DestroyRenderer(gSdlRenderer);
        if (gSdlWindow)
            SDL_DestroyWindow(gSdlWindow);
        gSdlRenderer = nullptr;
        gSdlWindow = nullptr;
        setDrawingSkipped(false);
    }

    // An empty input file means no script, which succeeds. On failure, error gets the script's
    // message, and create drops the window.
    bool loadScript(std::string& error) {
        const std::string& file = session().inputFile;
        if (file.empty())
            return true;
        ScriptError se;
        auto events = readScriptedInput(file, se);
        if (!events) {
            error = se.message;
            return false;
        }
        for (auto& e : *events)
            scripted_.push_back(e);
        return true;
    }

    int32_t width() const override { return width_; }
    int32_t height() const override { return height_; }

    void setTitle(const std::string& cp932) override {
        if (gSdlWindow)
            SDL_SetWindowTitle(gSdlWindow, cp932ToUtf8(cp932).c_str());
    }

    // At most 64 KiB of the file is read. The old cursor is freed only once the new one exists, so
    // any failure keeps the current cursor.
    bool setCursorFile(const std::string& hostPath) override {
        FILE* f = std::fopen(hostPath.c_str(), "rb");
        if (!f)
            return false;
        std::vector<uint8_t> data(64 * 1024);
        data.resize(std::fread(data.data(), 1, data.size(), f));
        std::fclose(f);
        int hx = 0, hy = 0;
        if (!cursorHotSpot(data, hx, hy))
            return false;
        SDL_RWops* rw = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
        SDL_Surface* s = rw ? IMG_LoadCUR_RW(rw) : nullptr;
        if (rw)
            SDL_RWclose(rw);
        if (!s)
            return false;
        // The hot spot is kept inside the picture: a hot spot of 40 on a 32-wide cursor becomes
        // 31.
        SDL_Cursor* c = SDL_CreateColorCursor(s, std::min(hx, s->w - 1), std::min(hy, s->h - 1));
        SDL_FreeSurface(s);
        if (!c)
            return false;
        if (cursor_)
            SDL_FreeCursor(cursor_);
        cursor_ = c;
        SDL_SetCursor(cursor_);
        return true;
    }

    // Each event that divert takes is consumed, and the search goes on, so the caller sees only
    // events the input queue did not take.
    bool pollEvent(Event& e) override {
        while (takeScripted(e)) {
            if (!divert(e))
                return true;
        }
        SDL_Event se;
        while (SDL_PollEvent(&se)) {
            if (translate(se, e) && !divert(e))
                return true;
        }
        return false;
    }

    void setInputBuffered(bool on) override { buffered_ = on; }
    // Stops at the first event the queue does not take and holds it in pendingMessage_, so that
    // takeScripted hands it to the next pollEvent first. With buffering off, that is simply the
    // first event found.
    InputQueue& input() override {
        // Input is gathered whenever the game asks for it, as a device would between polls.
        Event e;
        SDL_Event se;
        while (!pendingMessage_ && takeScripted(e)) {
            if (!divert(e))
                pendingMessage_ = e;
        }
        if (!pendingMessage_) {
            while (SDL_PollEvent(&se)) {
                if (translate(se, e) && !divert(e)) {
                    pendingMessage_ = e;
                    break;
                }
            }
        }
        return queue_;
    }

    bool waitEvent(Event& e, int32_t timeoutMs) override {
        if (pollEvent(e))
            return true;
        // Sleeping 40 ms advances a fixed clock, so a headless wait always moves time on.
        if (session().headless) {
            // Nothing can arrive but scripted events, which are stamped with frames: a frame passes.
            sleepMs(40);
            return false;
        }
        SDL_Event se;
        // The deadline is in SDL ticks, and unsigned subtraction below survives tick wraparound; a
        // negative timeout counts as 0.
        const uint32_t until = SDL_GetTicks() + static_cast<uint32_t>(std::max(timeoutMs, 0));
        while (SDL_WaitEventTimeout(&se, timeoutMs)) {
            if (translate(se, e))
                return true;
            // Events that do not translate do not extend the wait: with a 100 ms timeout and such
            // an event after 70 ms, 30 ms are left.
            const int32_t left = static_cast<int32_t>(until - SDL_GetTicks());
            if (left <= 0)
                break;
            timeoutMs = left;
        }
        return false;
    }

    // The streaming texture is made on first use at the window's size. A skipped frame, or one of
    // another size, is not uploaded, but the frame still ends.
    void presentBitmap(const Bitmap& frame) override {
        if (!gSdlRenderer)
            return;
        if (!frameTexture_)
            frameTexture_ = SDL_CreateTexture(gSdlRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                              width_, height_);
        if (frameTexture_ && !frameSkipped_ && frame.width() == width_ && frame.height() == height_) {
            SDL_UpdateTexture(frameTexture_, nullptr, frame.data(), width_ * 4);
            // No blending: the frame's pixels replace the screen's as they are, alpha included.
            SDL_SetTextureBlendMode(frameTexture_, SDL_BLENDMODE_NONE);
            SDL_RenderCopy(gSdlRenderer, frameTexture_, nullptr, nullptr);
        }
        endFrame();
    }

    int64_t frameNumber() const override { return frame_; }

    void postClose() override { quitQueued_ = true; }

    // Screenshots for this frame are read from the renderer before presenting. frame_ then
    // advances, which releases scripted events stamped with the new number and decides whether the
    // next frame is drawn. With frames = 3, a quit is queued once frames 0, 1 and 2 have ended.
    void endFrame() override {
        flushDrawing();
        const auto range = session().screenshots.equal_range(frame_);
        for (auto it = range.first; it != range.second; ++it)
            saveScreenshot(it->second);
        SDL_RenderPresent(gSdlRenderer);
        ++frame_;
        skipUnseenFrame();
        if (session().frames >= 0 && frame_ >= session().frames)
            quitQueued_ = true;
    }

private:
    // Sends mouse and keyboard events to the input queue while it is in use; true when it took e.
    bool divert(const Event& e) {
        // Only while buffered; other event types always reach the caller.
        if (!buffered_)
            return false;
        switch (e.type) {
        case EventType::MouseDown:
        case EventType::MouseUp:
            // The cursor is where the button was used, even when no motion was reported there.
            if (e.x != lastX_ || e.y != lastY_) {
                Event move = e;
                move.type = EventType::MouseMove;
                queue_.push(move);
            }
            [[fallthrough]];
        case EventType::MouseMove:
            lastX_ = e.x;
            lastY_ = e.y;
            [[fallthrough]];
        case EventType::Wheel:
        case EventType::KeyDown:
        case EventType::KeyUp:
            queue_.push(e);
            return true;
        default:
            return false;
        }
    }

    // A headless frame is drawn only when a screenshot shows it, if the session asks so: the
    // rasteriser is most of a headless run's time.
    void skipUnseenFrame() {
        const SessionOptions& s = session();
        // A frame is skipped only when the run is headless, the session asks for drawing on
        // screenshots only, and no screenshot is taken of that frame.
        frameSkipped_ = s.headless && s.drawShotsOnly && s.screenshots.count(frame_) == 0;
        setDrawingSkipped(frameSkipped_);
    }

    bool takeScripted(Event& e) {
        // The event held back by input() comes before anything else.
        if (pendingMessage_) {
            e = *pendingMessage_;
            pendingMessage_.reset();
            return true;
        }
        // A scripted event is due once its frame is reached. It is stamped with the time it is
        // read, and its key code is derived from its scancode.
        if (!scripted_.empty() && scripted_.front().frame <= frame_) {
            e = scripted_.front().event;
            e.timeMs = clockMs();
            e.keyCode = originalKeyCode(e.scancode);
            scripted_.pop_front();
            return true;
        }
        // quitQueued_ is never cleared, so every later call yields Quit again.
        if (quitQueued_) {
            e = Event{EventType::Quit};
            e.timeMs = clockMs();
            return true;
        }
        return false;
    }

    // A screenshot asked for and not written is a failed run: it ends, and the exit status says so.
    void failScreenshot(const std::string& file, const std::string& reason) {
        // noteRunFailure marks the run as failed for its exit status, and the quit ends it.
        std::fprintf(stderr, "marchlands: cannot write %s: %s\n", file.c_str(), reason.c_str());
        noteRunFailure();
        quitQueued_ = true;
    }

    void saveScreenshot(const std::string& file) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!s) {
            failScreenshot(file, SDL_GetError());
            return;
        }
        if (SDL_RenderReadPixels(gSdlRenderer, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) == 0) {
            // The screen is opaque: its PNG carries no alpha.
            const std::vector<uint8_t> png = encodeOpaquePng(static_cast<const uint32_t*>(s->pixels), s->w, s->h,
                                                             static_cast<size_t>(s->pitch) / 4);
            // With no PNG, no file is opened; a failed write or a failed close both count as
            // failure, and errno then names the cause.
            FILE* out = png.empty() ? nullptr : std::fopen(file.c_str(), "wb");
            const bool written = out && std::fwrite(png.data(), 1, png.size(), out) == png.size();
            if ((out && std::fclose(out) != 0) || !written)
                failScreenshot(file, png.empty() ? "cannot encode the picture" : std::strerror(errno));
        } else {
            failScreenshot(file, SDL_GetError());
        }
        SDL_FreeSurface(s);
    }

    // SDL stamps its events on its own clock; on the fixed clock, which does not follow real time, an
    // event happened when it is read.
    static bool translate(const SDL_Event& se, Event& e) {
        // On the fixed clock, the event's own stamp is passed as SDL's "now", so its age is 0 and
        // it takes clockMs(); otherwise its age is measured against real SDL ticks.
        return translateSdlEvent(se, fixedClock() ? se.common.timestamp : SDL_GetTicks(), clockMs(), e);
    }

    int32_t width_;
    int32_t height_;
    SDL_Texture* frameTexture_ = nullptr;
    SDL_Cursor* cursor_ = nullptr;
    std::deque<ScriptedEvent> scripted_;
    InputQueue queue_;
    std::optional<Event> pendingMessage_;
    bool buffered_ = false;
    int32_t lastX_ = INT32_MIN;
    int32_t lastY_ = INT32_MIN;
    int64_t frame_ = 0;
    bool frameSkipped_ = false;
    bool quitQueued_ = false;
};

} // namespace

// e is reset first, so a false result leaves a blank event. The time is moved from SDL's clock to
// ours: with SDL now at 5000 and a stamp of 4980, the age is 20 and e.timeMs is nowMs - 20. A
// stamp of 5003 wraps the age to a negative int32, so nowMs is used.
bool translateSdlEvent(const SDL_Event& se, uint32_t sdlNowMs, uint32_t nowMs, Event& e) {
    e = Event{};
    // An event from SDL's future (a clock read before it was stamped) is taken as happening now.
    const uint32_t age = sdlNowMs - se.common.timestamp;
    e.timeMs = static_cast<int32_t>(age) > 0 ? nowMs - age : nowMs;
    switch (se.type) {
    case SDL_QUIT:
        e.type = EventType::Quit;
        return true;
    case SDL_RENDER_DEVICE_RESET:
        // The renderer lost its device and cannot get it back: the window closes.
        e.type = EventType::Quit;
        return true;
    case SDL_WINDOWEVENT:
        if (se.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
            e.type = EventType::Activate;
            return true;
        }
        if (se.window.event == SDL_WINDOWEVENT_FOCUS_LOST || se.window.event == SDL_WINDOWEVENT_MINIMIZED) {
            e.type = EventType::Deactivate;
            return true;
        }
        return false;
    case SDL_MOUSEMOTION:
        e.type = EventType::MouseMove;
        e.x = se.motion.x;
        e.y = se.motion.y;
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        e.type = se.type == SDL_MOUSEBUTTONDOWN ? EventType::MouseDown : EventType::MouseUp;
        e.x = se.button.x;
        e.y = se.button.y;
        // A triple or longer click still counts as a double click.
        e.clicks = se.button.clicks >= 2 ? 2 : 1;
        if (se.button.button == SDL_BUTTON_LEFT)
            e.button = MouseButton::Left;
        else if (se.button.button == SDL_BUTTON_RIGHT)
            e.button = MouseButton::Right;
        else if (se.button.button == SDL_BUTTON_MIDDLE)
            e.button = MouseButton::Middle;
        else
            return false;
        return true;
    case SDL_MOUSEWHEEL:
        if (se.wheel.y == 0)
            return false;
        e.type = EventType::Wheel;
        // A flipped wheel is negated, so a given sign always means the same physical direction.
        e.wheel = se.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -se.wheel.y : se.wheel.y;
        return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // Key repeats are dropped: each press yields one KeyDown.
        if (se.key.repeat)
            return false;
        e.type = se.type == SDL_KEYDOWN ? EventType::KeyDown : EventType::KeyUp;
        e.scancode = static_cast<int32_t>(se.key.keysym.scancode);
        e.keyCode = originalKeyCode(e.scancode);
        return true;
    default:
        return false;
    }
}

SDL_Window* sdlWindow() {
    return gSdlWindow;
}

SDL_Renderer* sdlRenderer() {
    return gSdlRenderer;
}

namespace {

// An unset variable and an empty one count the same.
bool isBlankEnv(const char* name) {
    const char* v = std::getenv(name);
    return !v || !*v;
}

} // namespace

// Calling again after success does nothing. noDisplay is set only when no driver was named and a
// non-headless start fails with neither DISPLAY nor WAYLAND_DISPLAY set, or when SDL falls back to
// a driver that shows nothing.
bool startVideo(std::string& error, bool* noDisplay) {
    if (noDisplay)
        *noDisplay = false;
    if (gVideoStarted)
        return true;
    if (session().headless) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        // The software renderer then draws into the driver's plain framebuffer; otherwise the
        // offscreen driver makes a GPU-style one and loads the GL libraries at every start.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        // Override priority keeps an environment setting from turning vsync back on in a headless
        // run.
        SDL_SetHintWithPriority(SDL_HINT_RENDER_VSYNC, "0", SDL_HINT_OVERRIDE);
    }
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Without a display SDL falls back to a driver that shows nothing; only a run that asks for one
    // (--headless, or SDL_VIDEODRIVER naming it) may play unseen.
    const bool driverNamed = !isBlankEnv("SDL_VIDEODRIVER");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = SDL_GetError();
        if (noDisplay && !session().headless && !driverNamed && isBlankEnv("DISPLAY") &&
            isBlankEnv("WAYLAND_DISPLAY"))
            *noDisplay = true;
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string name = driver ? driver : "";
    if (!session().headless && !driverNamed && (name == "offscreen" || name == "dummy")) {
        SDL_Quit();
        error = "no display to open a window on";
        if (noDisplay)
            *noDisplay = true;
        return false;
    }
    gVideoStarted = true;
    return true;
}

void stopVideo() {
    if (!gVideoStarted)
        return;
    SDL_Quit();
    gVideoStarted = false;
}

std::optional<std::pair<int32_t, int32_t>> desktopSize() {
    // A headless run takes its desktop size from the session; otherwise display 0 is asked, which
    // needs video started.
    if (session().headless)
        return std::make_pair(session().desktopWidth, session().desktopHeight);
    SDL_DisplayMode mode;
    if (!gVideoStarted || SDL_GetDesktopDisplayMode(0, &mode) != 0)
        return std::nullopt;
    return std::make_pair(static_cast<int32_t>(mode.w), static_cast<int32_t>(mode.h));
}

Uint32 rendererFlags(bool headless, bool software) {
    Uint32 flags = SDL_RENDERER_TARGETTEXTURE | (software ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED);
    if (!headless)
        flags |= SDL_RENDERER_PRESENTVSYNC; // presents wait for the retrace, as the game's device did
    return flags;
}

// The window is centred across and a quarter down by its outer size, then shifted by the borders.
// On a 1920x1080 desktop, a 640x480 window with a top border of 30 and others of 5 is 650x515
// outside: x = (1920-650)/2 + 5 = 640, y = (1080-515)/4 + 30 = 171.
SDL_Point windowClientPosition(const SDL_Rect& desktop, int width, int height, int top, int left, int bottom,
                               int right) {
    const int outerWidth = width + left + right;
    const int outerHeight = height + top + bottom;
    return SDL_Point{desktop.x + (desktop.w - outerWidth) / 2 + left,
                     desktop.y + (desktop.h - outerHeight) / 4 + top};
}

namespace {

// The window manager tells the borders once it has framed the shown window (a tenth of a second at
// most is waited for that); then the window moves so that its outer size is centred. Without borders
// the first placement stands.
void placeByOuterSize(SDL_Window* w, const SDL_Rect& desktop, int width, int height) {
    int top = 0, left = 0, bottom = 0, right = 0;
    // Twenty tries 5 ms apart, pumping events each time so the window manager's framing can
    // arrive.
    for (int tries = 0; tries < 20; ++tries) {
        SDL_PumpEvents();
        if (SDL_GetWindowBordersSize(w, &top, &left, &bottom, &right) != 0)
            return; // the video driver cannot tell
        // ORing the four sizes tests whether any border is nonzero.
        if ((top | left | bottom | right) != 0)
            break;
        SDL_Delay(5);
    }
    if ((top | left | bottom | right) == 0)
        return;
    const SDL_Point placed = windowClientPosition(desktop, width, height, top, left, bottom, right);
    SDL_SetWindowPosition(w, placed.x, placed.y);
}

} // namespace

// Returns nullptr if video is not started, a window already exists, or any step fails.
std::unique_ptr<Window> Window::create(int32_t width, int32_t height, bool fullScreen) {
    if (!gVideoStarted || gSdlWindow)
        return nullptr;
    const bool headless = session().headless;
    Uint32 flags = SDL_WINDOW_HIDDEN;
    std::optional<SDL_Rect> desktop;
    if (fullScreen && !headless) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    } else if (auto size = desktopSize()) {
        SDL_Rect bounds{0, 0, size->first, size->second};
        if (!headless && SDL_GetDisplayBounds(0, &bounds) == 0) {
            bounds.w = size->first;
            bounds.h = size->second;
        }
        desktop = bounds;
    }
    // Centred across, a quarter down, as the game has always placed its window; the borders are known
    // once the window is shown, and it is moved then.
    const SDL_Point at = desktop ? windowClientPosition(*desktop, width, height, 0, 0, 0, 0)
                                 : SDL_Point{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED};
    SDL_Window* w = SDL_CreateWindow("", at.x, at.y, width, height, flags);
    if (!w)
        return nullptr;
    SDL_Renderer* r = nullptr;
    // A headless run goes straight to the software renderer.
    if (!headless)
        r = SDL_CreateRenderer(w, -1, rendererFlags(headless, false));
    if (!r)
        r = SDL_CreateRenderer(w, -1, rendererFlags(headless, true));
    if (!r) {
        SDL_DestroyWindow(w);
        return nullptr;
    }
    // The logical size keeps drawing coordinates at the game's size, whatever the window's real
    // size.
    SDL_RenderSetLogicalSize(r, width, height);
    auto win = std::make_unique<SdlWindow>(w, r, width, height);
    std::string error;
    // Returning nullptr destroys win, and with it the window and renderer.
    if (!win->loadScript(error)) {
        std::fprintf(stderr, "marchlands: %s\n", error.c_str());
        return nullptr;
    }
    // The window is shown only once the script has loaded; then the borders can be learnt and the
    // window moved.
    SDL_ShowWindow(w);
    if (desktop && !headless)
        placeByOuterSize(w, *desktop, width, height);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    return win;
}

void setMessageBoxOwner(Window* w) {
    gOwner = w;
}

namespace {

// Narrow literals are CP932; SDL wants UTF-8.
const char* utf8Literal(const char8_t* s) {
    // u8 literals are char8_t in C++20; their bytes are already UTF-8 and are only reinterpreted
    // as char.
    return reinterpret_cast<const char*>(s);
}

// Returns the pressed button's id: 1 for OK or yes, 0 for no. A headless run, or one where no box
// can be shown, prints the text and answers 1. Escape picks no, return picks yes.
int showBox(const std::string& cp932Text, const std::string& cp932Caption, bool yesNo) {
    const std::string text = cp932ToUtf8(cp932Text);
    if (session().headless) {
        std::fprintf(stderr, "message: %s\n", text.c_str());
        std::fflush(stderr);
        return 1;
    }
    const std::string caption = cp932ToUtf8(cp932Caption);
    const SDL_MessageBoxButtonData okButtons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 1, "OK"}};
    const SDL_MessageBoxButtonData yesNoButtons[] = {{SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, utf8Literal(u8"いいえ(N)")},
                                                     {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, utf8Literal(u8"はい(Y)")}};
    SDL_MessageBoxData data{};
    data.flags = yesNo ? SDL_MESSAGEBOX_INFORMATION : SDL_MESSAGEBOX_WARNING;
    // A box gets a parent window only while an owner is set.
    data.window = gOwner ? gSdlWindow : nullptr;
    data.title = caption.c_str();
    data.message = text.c_str();
    data.numbuttons = yesNo ? 2 : 1;
    data.buttons = yesNo ? yesNoButtons : okButtons;
    int pressed = 0;
    if (SDL_ShowMessageBox(&data, &pressed) != 0) {
        // No way to show a box: the terminal is the only place left to say it.
        std::fprintf(stderr, "message: %s\n", text.c_str());
        return 1;
    }
    return pressed;
}

} // namespace

void showMessage(const std::string& cp932Text, const std::string& cp932Caption) {
    showBox(cp932Text, cp932Caption, false);
}

// True only for the yes button's id, so a headless run or a failed box answers yes.
bool askYesNo(const std::string& cp932Text, const std::string& cp932Caption) {
    return showBox(cp932Text, cp932Caption, true) == 1;
}

} // namespace plat
