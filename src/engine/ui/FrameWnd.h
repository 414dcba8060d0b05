#pragma once
// The base of every window. A window composes its content in a content picture that may be taller
// than the window (a scroll bar then shows part of it), its frame, scroll bar and close box in the
// window picture, and its skin background in a third picture that shows through every pixel the
// window picture leaves in the key colour; the window picture is shown as one textured quad.
// Windows are globals: laid out once, then opened and closed many times.
#include "engine/MemoryDC.h"
#include "engine/Picture.h"
#include "engine/ui/Actionable.h"
#include "engine/ui/FrontView.h"
#include "engine/ui/NoDeletedObject.h"
#include "engine/ui/WindowText.h"
#include "scriptlang/ScriptTokenizer.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

class GameData;
class GameWindow;
class Player;
struct FadeSpec;

// What the mouse operations answer the player's dispatch.
enum MouseResult : int32_t {
    kMouseIgnored = 0, // the press goes on to the map
    kMouseHandled = 1,
    kMousePaged = 2,   // the scroll bar paged: the press states are cleared
    kMouseCapture = 4, // every further press goes to this window until the release
    kMouseClosed = 5,  // the window closed itself
};

enum FrameStyle : int32_t {
    kPlainFrame = 0,
    kShadowFrame = 1,
    kTiledFrame = 2,
    kWideFrame = 3,
};

// The pixel value of window pictures that shows the skin background.
constexpr uint32_t kWindowKey = 1;
// Sides of the close box and the scroll arrows, and the width the scroll bar adds.
constexpr int32_t kBoxSide = 14;
// Far beyond any screen: what screenToContent answers off the content.
constexpr int32_t kOffContent = -10000;

class FrameWnd : public FrontView, public Actionable, public NoDeletedObject {
  public:
    FrameWnd() = default;
    ~FrameWnd() override;

    // With flag true a window that is closing counts as closed (only animated windows close slowly).
    virtual bool isOpen(bool flag) const;
    // Answers 0 when the window was not open.
    virtual int32_t close(bool animate);
    // Closes the window but keeps it in the controller's list, so that restore brings it back.
    virtual void hide();
    virtual void restore();
    // True in the windows that answer while a sheet runs or a message waits.
    virtual bool acceptsInputWhileBusy() const { return false; }
    virtual void clearHidden() { hidden = false; }
    // The description animates the opening of animated windows; this base opens at once.
    virtual void open(const FadeSpec* plan);
    virtual int32_t mouseDown(bool left, int32_t x, int32_t y);
    virtual int32_t mouseUp(int32_t x, int32_t y);
    virtual int32_t mouseMove(int32_t x, int32_t y);
    virtual int32_t mouseLeave();
    // 1 when the turn scrolled the window.
    virtual int32_t mouseWheel(int32_t delta);
    virtual int32_t onPress(bool left, int32_t x, int32_t y);
    virtual int32_t onRelease(int32_t x, int32_t y);
    virtual int32_t onHover(int32_t x, int32_t y);
    virtual int32_t onLeave();
    // False lets the pointer pass through the window to what lies below.
    virtual bool acceptsMouse() const { return true; }

    // Dresses the window in a skin: framed with it when a picture was read for it (a plain picture
    // too), else with the shadow frame; its alpha scaled by "wnd_alpha"; its buttons in the
    // "wnd_button" skin when that names one.
    void wearSkin(int32_t skin, int32_t alpha);
    // Binds the window to a stage: at the screen origin, closed, every mouse state cleared.
    void attach(GameWindow* window, Player* player);
    // Computes every rectangle from the client width, the content size, the visible height and
    // the header height, and draws the frame; with create it also reads the skin settings and
    // makes the texture and the pictures. Without create the old header height and thumb are kept.
    void layout(int32_t clientWidth, int32_t contentWidth, int32_t contentHeight, int32_t visibleHeight,
                int32_t headerHeight, bool create);
    // A new size at the same top-left point.
    void resize(int32_t clientWidth, int32_t contentWidth, int32_t contentHeight, int32_t visibleHeight);
    // The visible content into the window picture, the close box, optionally to the front, and the
    // upload. Fade rectangles (with their offsets) soften the picture into the skin there.
    void present(bool bringToFront, std::span<const Rect> fadeRects = {},
                 std::span<const int32_t> fadeOffsets = {});
    void uploadTexture();
    // The window picture with its frame drawn: the frame waits until the picture is first wanted,
    // so that a window never shown never fills its picture.
    MemoryDC& windowPicture();
    // Whether the frame still waits for the window picture to be wanted.
    bool frameWaiting() const { return framePending; }
    // An open window shows its redrawn content in front; a closed one opens at its size with its
    // bottom-right corner at the point.
    void presentOrOpenAt(int32_t right, int32_t bottom);
    // A skinned button with its caption centred on one line.
    void drawButton(const Rect& rect, TextDC& dc, std::string_view caption);
    // The view's next order number, and the view's and the controller's lists sorted again.
    void bringToFront();

    // Moves the thumb by dy pixels, clamped to the track.
    void scrollBy(int32_t dy);
    // -1 or 1 when the point lies on the track near the thumb's top or bottom: a window that
    // drags an object over its scroll bar scrolls with it.
    int32_t scrollDirectionAt(int32_t x, int32_t y) const;
    // (kOffContent, kOffContent) off the content view or while the window is not open.
    Point screenToContent(int32_t x, int32_t y) const;
    // Shows the flash mark over a window rectangle, or a content rectangle with inContent.
    void flashRect(const Rect& r, bool inContent, bool strong);
    // The first content row shown: 0 without a scroll bar, always within the content.
    int32_t scrollOffset() const;
    bool isAnimating() const { return openingStep != kNoneValue || closingStep != kNoneValue; }
    // Where the window stands once its opening or closing animation ends.
    const Rect& restingRect() const { return isAnimating() ? finalRect : rect; }
    // The world the window shows: its controller's, else the manager's.
    GameData& data() const;
    int32_t headerHeight() const { return contentViewRect.top - clientRect.top; }

    Rect closeBoxRect;
    Rect trackRect;
    Rect thumbRect;
    Rect upArrowRect;
    Rect downArrowRect;
    int32_t frameStyle = kPlainFrame;
    bool hasCloseBox = false;
    bool movable = false;
    bool hasScrollBar = false;
    bool attached = false;
    bool opened = false;
    bool closeBoxArmed = false;
    bool upArrowHeld = false;
    bool downArrowHeld = false;
    int32_t dragX = kNoneValue;
    int32_t dragY = kNoneValue;
    int32_t thumbGrabX = kNoneValue;
    int32_t thumbGrabY = kNoneValue;
    GameWindow* gameWindow = nullptr;
    Player* controller = nullptr;
    // Animation counters of animated windows, kNoneValue while still.
    int32_t openingStep = kNoneValue;
    int32_t closingStep = kNoneValue;
    // Screen rectangle where an animated window ends its opening.
    Rect finalRect;
    bool hidden = false;
    // The skin settings come from the context list "_" + name.
    std::string name;
    // Skin picture indices 0..19, or kNoneValue.
    int32_t frameSkin = kNoneValue;
    int32_t buttonSkin = kNoneValue;
    int32_t skinAlpha = 255;
    int32_t configuredSkinAlpha = 255;
    Rect clientRect;
    Rect contentViewRect;
    Rect windowRect;
    Rect contentRect;
    MemoryDC contentDC;
    Rect skinRect;
    MemoryDC skinDC;
    // The skin the skin picture still has to be drawn from: it is drawn when the window is first
    // shown or a button needs it, so that windows never shown never fill theirs.
    int32_t skinToDraw = kNoneValue;
    // The window picture writes in white, the content picture as the window class sets it.
    TextDC windowText;
    TextDC contentText;

  protected:
    // The track in the key colour with its etched edge, the thumb with the given edge.
    void drawScrollBar(bool thumbSunken);

  private:
    MemoryDC windowDC;
    bool framePending = false;

    void readSkinSettings();
    void makePictures(bool create);
    // Draws the skin picture from skinToDraw, if one is still to be drawn.
    void drawSkinBackground();
    void drawFrame();
    void drawTiledBorder(const MemoryDC& skin, int32_t base);
    // The thumb's top clamped to the track.
    int32_t clampThumbTop(int32_t top) const;
    void moveThumb(int32_t top);
    void playSound(std::string_view name);
};

// Width and height of a rectangle, in 64 bits so that no difference overflows.
inline int64_t rectWidth(const Rect& r) {
    return int64_t(r.right) - r.left;
}
inline int64_t rectHeight(const Rect& r) {
    return int64_t(r.bottom) - r.top;
}
