/*
 * Turns a script message into pages and draws them: scanMessageMarkers strips the pause markers
 * and records where each page ends, layoutMessageText cuts the visible prefix into lines, and draw
 * paints the current page into the content bitmap along with the speaker's face. setMessage starts
 * a message: it resets the pages and reveal positions, centres the window along the screen's
 * bottom and opens it. Each frame, act widens one line's reveal position at a time, then shows the
 * bobbing next mark and, in a watched game, counts frames toward advancing by itself. A left press
 * and release inside the content advance the page the same way, and advancing past the last page
 * clears the event's messageWait.
 */
#include "flow/MessageWnd.h"

#include "flow/GameManager.h"
#include "engine/GameWindow.h"
#include "base/Globals.h"
#include "engine/ImageManager.h"
#include "engine/TextureHolder.h"
#include "base/Utility.h"
#include "engine/ui/SharedFonts.h"
#include "flow/GameEvent.h"
#include "flow/Player.h"
#include "base/HeadlessTrace.h"
#include "flow/GlobalWindows.h"
#include "flow/ScreenTextWnd.h"
#include "gamedata/ContextSettings.h"
#include "gamedata/GameData.h"
#include "gamedata/UnitData.h"
#include "platform/Encoding.h"
#include "platform/Session.h"
#include "scriptlang/ExpresElement.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Reveal positions start 300 left of a line and move 100 per frame while they are at or left of
// the line's right edge; a line whose right is 440 takes 8 frames, from -300 up to 500.
constexpr int32_t kRevealStart = -300;
constexpr int32_t kRevealStep = 100;
// Height of a line's reveal rectangle; the next line starts kMessageLinePitch further down, not
// this far.
constexpr int32_t kMessageWndLineHeight = 28;

bool isLead(char c) {
    return plat::isCp932Lead(static_cast<uint8_t>(c));
}

// Bytes of the character at i: a lead byte last in the text counts alone.
size_t messageWndCharLength(std::string_view text, size_t i) {
    return isLead(text[i]) && i + 1 < text.size() ? 2 : 1;
}

// True when the two bytes at i are the full stop that may hang past a line's end; a lone byte at
// the end of the text never matches.
bool isFullStopAt(std::string_view text, size_t i) {
    return i + 1 < text.size() && static_cast<uint8_t>(text[i]) == 0x81 &&
           static_cast<uint8_t>(text[i + 1]) == 0x42;
}

// The waits that only a click ends, besides the pages.
enum WatchedWait : int32_t { kNoWatchedWait = 0, kScreenTextWait, kCaptionWait };

} // namespace

// Only single-byte '@' and '#' are markers, so the trailing byte of a double-byte character is
// never taken for one. Each marker records the length of the output so far; '@' stays in the text,
// where the layout breaks the line, and '#' is dropped. Example: "ab#cd@ef" gives "abcd@ef" with
// marks 2, 4, -1.
MessageMarks scanMessageMarkers(std::string_view text) {
    MessageMarks m;
    m.text.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t n = messageWndCharLength(text, i);
        const char c = text[i];
        if (n == 1 && (c == '@' || c == '#')) {
            if (static_cast<int32_t>(m.marks.size()) < kMaxMessagePauses)
                m.marks.push_back(static_cast<int32_t>(m.text.size()));
            if (c == '@')
                m.text += c;
            ++i;
            continue;
        }
        m.text.append(text.substr(i, n));
        i += n;
    }
    // The closing -1 makes the last page show the whole text; markCount is the size less this
    // entry, so the example above has pages 0 to 2.
    m.marks.push_back(-1);
    return m;
}

// Each line grows one character at a time from i until its measured width reaches w, the limit, or
// a break. The measure includes the last character added, so a full line may run past w by up to
// one character, while its reveal rectangle is capped at w plus 40.
MessageLayout layoutMessageText(const plat::Font& font, std::string_view text, size_t limit,
                                const Rect& area) {
    MessageLayout out;
    limit = std::min(limit, text.size());
    const int32_t x = area.left;
    int32_t y = area.top;
    // Example: with no speaker and an 800-wide content, textRect is 752 wide and lines are cut at
    // 728.
    const int64_t w = rectWidth(area) - 24;
    size_t i = 0;
    // Stops at the limit, at a zero byte, or once kMaxMessageLines lines are laid out.
    while (i < limit && text[i] != 0 && static_cast<int32_t>(out.lines.size()) < kMaxMessageLines) {
        const size_t begin = i;
        size_t end = i;
        // Only the line just laid out can take a hanging "。".
        bool full = false;
        Point hanging{};
        Rect line{x, y, x, y + kMessageWndLineHeight};
        for (;;) {
            const int32_t width = font.measure(text.substr(begin, end - begin));
            // An empty run is never full, so a box narrower than a character still moves on.
            if (width >= w && end > begin) {
                line.right = static_cast<int32_t>(x + w + 40);
                hanging = Point{x + width, y};
                full = true;
                break;
            }
            line.right = x + width + 40;
            if (i >= limit || text[i] == 0)
                break;
            const char c = text[i];
            // Breaks and markers are passed over but never drawn.
            if (c == '\n' || c == '@' || c == '$') {
                // The break is consumed here, so the next line begins after it; '$' ends a line
                // just as a newline does.
                ++i;
                break;
            }
            i += messageWndCharLength(text, i);
            end = i;
        }
        // An empty run, such as two breaks in a row, adds neither a line nor a run and leaves y
        // where it is, so blank lines take no space.
        if (end > begin) {
            out.lines.push_back(line);
            out.runs.push_back(MessageRun{x, y, begin, end});
            y += kMessageLinePitch;
        }
        // After a line cut for width, a following full stop is drawn at the line's measured end
        // instead of opening the next line.
        if (i + 2 <= limit && isFullStopAt(text, i)) {
            if (full)
                out.runs.push_back(MessageRun{hanging.x, hanging.y, i, i + 2});
            i += 2;
        }
    }
    return out;
}

// The next mark's texture is made only when its picture has loaded. faceRect is a 96-square box
// centred vertically, 24 from the content's right edge.
void MessageWnd::setup() {
    name = "message";
    wearSkin(4, 240);
    hasCloseBox = false;
    movable = false;
    dragX = dragY = thumbGrabX = thumbGrabY = kNoneValue;
    openingStep = closingStep = kNoneValue;
    layout(kContentWidth, kContentWidth, kContentHeight, kContentHeight, 0, true);
    present(false);
    if (!nextmsgPicture.bitmap.empty()) {
        const Rect r{0, 0, nextmsgPicture.width(), nextmsgPicture.height()};
        nextMark.texture = createTextureFromDC(r, nextmsgPicture, kUploadOwnAlpha, true, true);
        nextMark.rect = r;
    }
    nextMark.layer = 100;
    faceRect =
        Rect{kContentWidth - 120, kContentHeight / 2 - 48, kContentWidth - 24, kContentHeight / 2 + 48};
}

// marks keeps only the closing -1, so draw's page lookup stays in range before any message is set;
// an autoLimit of INT32_MAX means no page advances by itself.
void MessageWnd::reset(GameWindow* window, Player* player) {
    attach(window, player);
    layer = 20;
    page = 0;
    markCount = 0;
    marks.assign(1, -1);
    hasSpeaker = false;
    messageActive = false;
    autoCounter = 0;
    armedPress = kNoneValue;
    autoLimit = INT32_MAX;
    watchedWait = kNoWatchedWait;
    watchedWaitFrames = 0;
    contentText.font = sharedFont(26, false);
    contentText.textColour = 0xFFFFFF;
}

// With a speaker, the right edge first gives up the face's width plus a 24 gap; then 24 is left on
// each side and 32 above and below. Example: an 800-wide content with a speaker gives 800-96-24 =
// 680, less 48, a 632-wide text area.
Rect MessageWnd::textRect() const {
    Rect r = contentRect;
    if (hasSpeaker)
        r.right -= rectWidth(faceRect) + 24;
    return Rect{r.left + 24, r.top + 32, r.right - 24, r.bottom - 32};
}

// The speaker is evaluated as an expression, so drawFace looks up the resulting id rather than the
// raw argument.
void MessageWnd::setMessage(std::optional<std::string_view> newText,
                            std::optional<std::string_view> newSpeaker) {
    hasSpeaker = newSpeaker.has_value();
    std::string copied(newText.value_or(""));
    page = 0;
    markCount = 0;
    speaker =
        ExpresString::evaluate(gameManager.gameEvent, ExpresString(std::string(newSpeaker.value_or(""))));
    expandNames(copied);
    MessageMarks scanned = scanMessageMarkers(copied);
    text = std::move(scanned.text);
    marks = std::move(scanned.marks);
    markCount = static_cast<int32_t>(marks.size()) - 1;
    messageActive = true;
    // Reveal positions are reset only here. On later pages the lines already revealed keep their
    // positions, and only lines that grew or are new reveal further.
    revealPositions.assign(kMaxMessageLines, kRevealStart);
    draw(false);
    // The window keeps its size and is moved so it is centred horizontally with its bottom on the
    // screen's bottom; the 64-bit sums keep the subtraction from overflowing.
    const int64_t w = rectWidth(rect), h = rectHeight(rect);
    const int32_t left = static_cast<int32_t>((int64_t(screenWidth) - w) / 2);
    const int32_t top = static_cast<int32_t>(int64_t(screenHeight) - h);
    rect = Rect{left, top, static_cast<int32_t>(left + w), static_cast<int32_t>(top + h)};
    // A window that is already open keeps its place without fading in again; a closed one fades in
    // from the middle of the screen's bottom edge.
    if (!isOpen(true)) {
        const FadeSpec plan = makeFadeSpec(
            *this, 0, true, Point{static_cast<int32_t>(left + w / 2), screenHeight}, std::nullopt, 6, 6);
        open(&plan);
    }
    presentLines();
}

void MessageWnd::presentLines() {
    const size_t n = std::min<size_t>(lineRects.size(), revealPositions.size());
    present(false, std::span<const Rect>(lineRects.data(), n),
            std::span<const int32_t>(revealPositions.data(), n));
}

void MessageWnd::draw(bool onlyWhenOpen) {
    if (onlyWhenOpen && !isOpen(false))
        return;
    // A watched game, with neither a played power nor a played person, gives each page
    // kWatchedWaitFrames before act advances it; otherwise only a click advances. The counter
    // restarts with each page drawn.
    autoLimit = INT32_MAX;
    const GameData& data = gameManager.gameData;
    if (!data.playerPower && !data.playerPerson)
        autoLimit = kWatchedWaitFrames;
    autoCounter = 0;
    plat::fillRect(contentDC.bitmap, contentRect, plat::kTextKeyColour);
    // The page's mark ends the visible prefix; a -1 or an out-of-range page shows the whole text.
    const size_t limit = page >= 0 && page < static_cast<int32_t>(marks.size()) && marks[page] >= 0
                             ? size_t(marks[page])
                             : text.size();
    lineRects.clear();
    lineCount = 0;
    if (const plat::Font* font = contentText.font) {
        const MessageLayout laid = layoutMessageText(*font, text, limit, textRect());
        // The layout works in content coordinates; line rects are shifted by the content view's
        // offset for the reveal.
        const int32_t dx = contentViewRect.left, dy = contentViewRect.top;
        for (const Rect& r : laid.lines)
            lineRects.push_back(Rect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy});
        lineCount = static_cast<int32_t>(lineRects.size());
        for (const MessageRun& run : laid.runs)
            font->draw(contentDC.bitmap, run.x, run.y,
                       std::string_view(text).substr(run.begin, run.end - run.begin), 0xFFFFFF);
    }
    if (hasSpeaker)
        drawFace();
    traceCurrentPage();
}

// The face image is searched in this order: the person's "face" value (or the unit or class value
// for the speaker), then the speaker name itself, then Face.png. With none found, neither a face
// nor an edge is drawn.
void MessageWnd::drawFace() {
    GameData& data = gameManager.gameData;
    std::string value;
    if (const UnitData* person = data.findPerson(speaker))
        value = person->getValue("face").text;
    else
        value = data.getUnitOrClassValue(speaker, "face").text;
    const plat::Bitmap* face = value.empty() ? nullptr : getFaceBitmap(value);
    if (!face && !speaker.empty())
        face = getFaceBitmap(speaker);
    if (!face)
        face = getFaceBitmap("Face.png");
    if (!face)
        return;
    blitFaceCentred(*face, faceColourKey(), contentDC, false, faceRect);
    Rect edge = faceRect;
    plat::drawEdge(contentDC.bitmap, edge, plat::EdgeEtched, plat::BorderRect);
}

// Only in a headless session, records the text the current page shows.
void MessageWnd::traceCurrentPage() const {
    if (!plat::session().headless)
        return;
    const int32_t mark = page >= 0 && page < static_cast<int32_t>(marks.size()) ? marks[page] : -1;
    const std::string_view shown = std::string_view(text).substr(0, mark >= 0 ? size_t(mark) : text.size());
    traceHeadless("msg", shown);
}

// Nothing happens while closed or fading. The next mark is taken down every frame and put back
// only once every line is revealed, so it never shows during a reveal, and the auto-advance count
// waits as well.
void MessageWnd::act() {
    FadeWnd::act();
    if (!isOpen(false) || isAnimating())
        return;
    if (gameWindow)
        gameWindow->removeFrontView(&nextMark);
    // Only the first line not yet revealed advances, one step per frame, so lines appear one after
    // another.
    for (int32_t k = 0; k < lineCount && k < static_cast<int32_t>(revealPositions.size()); ++k) {
        if (revealPositions[k] <= lineRects[k].right) {
            revealPositions[k] += kRevealStep;
            presentLines();
            return;
        }
    }
    if (messageActive && gameWindow) {
        const int32_t h = static_cast<int32_t>(rectHeight(nextMark.rect));
        const int32_t w = static_cast<int32_t>(rectWidth(nextMark.rect));
        const int32_t frame = gameWindow->task() ? gameWindow->task()->frameCounter() : 0;
        // Keeps the phase in 0..29 even for a negative frame count. bob rises from 0 at phase 0 to
        // the mark's full height at 15 and falls back; phase 5 lifts the mark by a third of h.
        const int32_t phase = ((frame % 30) + 30) % 30;
        const int32_t bob = roundToInt((15.0 - std::abs(phase - 15)) * h / 15.0);
        const int32_t left = static_cast<int32_t>(rect.left + rectWidth(rect) / 2);
        const int32_t top = rect.bottom - h - bob;
        nextMark.rect = Rect{left, top, left + w, top + h};
        gameWindow->addFrontView(&nextMark);
    }
    // The sum is done in 64 bits and capped at autoLimit plus one, so an autoLimit of INT32_MAX
    // never overflows. While a press is armed, the page does not advance by itself.
    if (page <= markCount) {
        autoCounter =
            static_cast<int32_t>(std::min<int64_t>(int64_t(autoCounter) + 1, int64_t(autoLimit) + 1));
        if (autoCounter > autoLimit && armedPress == kNoneValue)
            advancePage();
    }
}

// Past the last page, the message ends and the event's wait is released; otherwise the next page
// is drawn if the window is open. The sound plays in both cases.
void MessageWnd::advancePage() {
    ++page;
    if (page > markCount) {
        gameManager.gameEvent.messageWait = false;
        messageActive = false;
    } else {
        draw(true);
    }
    gameManager.playSound("change", nullptr);
}

// A screen text is timed only once it has finished opening, and a caption wait only while no
// message is active. Switching to another wait restarts the count. Once the count passes
// kWatchedWaitFrames the wait ends as a click would, unless a press is held; the count stays
// capped, so releasing ends the wait on the next frame.
void MessageWnd::stepWatchedWaits(GameEvent& event, const GameData& data, bool leftHeld) {
    int32_t wait = kNoWatchedWait;
    // The title, the prologue and the selection map come before the choice of what to play.
    if (data.isSpectator() && (event.gameMode == 1 || event.gameMode == 2)) {
        if (screenTextWnd.isOpen(true) && !screenTextWnd.isAnimating())
            wait = kScreenTextWait;
        else if (event.messageWait && !messageActive)
            wait = kCaptionWait;
    }
    if (wait != watchedWait)
        watchedWaitFrames = 0;
    watchedWait = wait;
    if (wait == kNoWatchedWait)
        return;
    watchedWaitFrames = std::min(watchedWaitFrames + 1, kWatchedWaitFrames + 1);
    const bool held = wait == kScreenTextWait ? screenTextWnd.held != kNoneValue : leftHeld;
    if (watchedWaitFrames <= kWatchedWaitFrames || held)
        return;
    if (wait == kScreenTextWait)
        screenTextWnd.dismiss();
    else
        event.messageWait = false;
    watchedWait = kNoWatchedWait;
    watchedWaitFrames = 0;
}

// While a press is armed, every further press is captured and ignored; a left press arms one, and
// other buttons are passed on.
int32_t MessageWnd::onPress(bool left, int32_t, int32_t) {
    if (armedPress != kNoneValue)
        return kMouseCapture;
    if (!left)
        return kMouseIgnored;
    armedPress = 0;
    return kMouseCapture;
}

// The release always disarms. Only a release inside the content area, in screen coordinates, and
// before the message has ended advances the page.
int32_t MessageWnd::onRelease(int32_t x, int32_t y) {
    if (armedPress == kNoneValue)
        return kMouseIgnored;
    armedPress = kNoneValue;
    const Rect content{rect.left + contentViewRect.left, rect.top + contentViewRect.top,
                       rect.left + contentViewRect.right, rect.top + contentViewRect.bottom};
    if (!pointInRect(content, Point{x, y}))
        return kMouseHandled;
    if (lastPageShown())
        return kMouseHandled;
    advancePage();
    return kMouseHandled;
}

// The next mark is removed here too, because act, which removes it otherwise, does nothing once
// the window is closed.
int32_t MessageWnd::close(bool animate) {
    const int32_t closed = FadeWnd::close(animate);
    if (gameWindow)
        gameWindow->removeFrontView(&nextMark);
    return closed;
}
