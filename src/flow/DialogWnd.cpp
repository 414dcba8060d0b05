/*
 * Queues notices and questions and shows them one at a time as a centred modal box. showDialog and
 * showConfirmDialog push entries and set a countdown. act runs each frame: it opens the front
 * entry once the countdown runs out, drawing it through showNextEntry with layoutDialog's
 * measures, and it times out single-button notices. The shown entry stays at the front of the
 * queue until finishEntry pops it and schedules the next one. A tagged entry's answer holds back
 * the next entry until takeDialogAnswer collects it, and mouse input maps to buttons through the
 * stored layout.
 */
#include "flow/DialogWnd.h"

#include "flow/GameManager.h"
#include "engine/GameTask.h"
#include "engine/GameWindow.h"
#include "base/Globals.h"
#include "engine/ImageManager.h"
#include "base/Utility.h"
#include "engine/ui/ButtonFlashMark.h"
#include "engine/ui/SharedFonts.h"
#include "engine/ui/Sheet.h"
#include "flow/GameEvent.h"
#include "flow/Player.h"
#include "base/HeadlessTrace.h"
#include "flow/MessageWnd.h"
#include "gamedata/ContextSettings.h"
#include "gamedata/GameData.h"
#include "gamedata/PowerData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "platform/Encoding.h"
#include "platform/Session.h"
#include "world/Spot.h"
#include "scriptlang/ExpresElement.h"

#include <algorithm>
#include <cstdio>

namespace {

// Line spacing for all dialog text, used both to measure and to draw.
constexpr int32_t kLineHeight = 22;
// Notices with a display time above kGuardedDisplayTime ignore presses during their first
// kGuardFrames frames.
constexpr int32_t kGuardFrames = 25;
constexpr int32_t kGuardedDisplayTime = 100;
// The face key used when a power or its master is missing; it goes through findFace's fallbacks
// like any other key.
constexpr const char* kNoMaster = "________";

// Resolves a face key: a person's face value, else the unit or class face value. If that is empty
// or has no bitmap, the key itself is tried as a bitmap name, then Face.png. The result can still
// be null; showNextEntry then draws only the frame.
const plat::Bitmap* findFace(const std::string& face) {
    GameData& data = gameManager.gameData;
    std::string value;
    if (const UnitData* person = data.findPerson(face))
        value = person->getValue("face").text;
    else
        value = data.getUnitOrClassValue(face, "face").text;
    const plat::Bitmap* bitmap = value.empty() ? nullptr : getFaceBitmap(value);
    if (!bitmap)
        bitmap = getFaceBitmap(face);
    if (!bitmap)
        bitmap = getFaceBitmap("Face.png");
    return bitmap;
}

std::string masterId(const PowerData* power) {
    const UnitData* master = power ? power->getMaster() : nullptr;
    return master && !master->id.empty() ? master->id : kNoMaster;
}

} // namespace

bool isDialogBusy() {
    return dialogWnd.isBusy();
}

DialogLayout layoutDialog(const TextDC& dc, std::string_view text, int32_t buttons, int32_t faceCount) {
    DialogLayout out;
    // Questions wrap at 450 pixels, are at least 300 wide, ignore faces and get two 80-pixel
    // buttons 20 apart about the centre: a 380×44 text gives a 412×110 client, buttons at 116–196
    // and 216–296, rows 76–100.
    if (buttons >= 2) {
        const Rect m = measureText(dc, text, 450, kLineHeight);
        const int32_t tw = std::max<int32_t>(m.right, 300), th = m.bottom;
        out.centred = false;
        out.clientWidth = tw + 32;
        out.clientHeight = th + 66;
        out.textRect = Rect{16, 16, 16 + tw, 16 + th};
        const int32_t c = out.clientWidth / 2;
        out.buttonRects[0] = Rect{c - 90, th + 32, c - 10, th + 56};
        out.buttonRects[1] = Rect{c + 10, th + 32, c + 90, th + 56};
        return out;
    }
    out.faceCount = std::clamp(faceCount, 0, 2);
    // Each face takes 104 pixels of width, so the wrap width shrinks by 100 per face; with faces
    // the text is at least 96 high, the height of a face box.
    const int32_t limit = out.faceCount == 0 ? 450 : out.faceCount == 1 ? 350 : 250;
    const Rect m = measureText(dc, text, limit, kLineHeight);
    int32_t tw = m.right, th = m.bottom;
    if (out.faceCount == 0) {
        tw = std::max(tw, 300);
    } else {
        tw = std::max(tw, 200);
        th = std::max(th, 96);
    }
    // One face and a 200×96 text give a 328×154 client, text at 116–316 and the button at 124–204.
    // The right face box is drawn only when faceCount is 2.
    const int32_t contentWidth = tw + 104 * out.faceCount;
    out.clientWidth = contentWidth + 24;
    out.clientHeight = th + 58;
    out.textRect = out.faceCount > 0 ? Rect{116, 20, 116 + tw, 20 + th} : Rect{12, 12, 12 + tw, 12 + th};
    out.faceRects[0] = Rect{8, 8, 104, 104};
    out.faceRects[1] = Rect{out.clientWidth - 104, 8, out.clientWidth - 8, 104};
    const int32_t left = (out.clientWidth - 80) / 2;
    out.buttonRects[0] = Rect{left, th + 24, left + 80, th + 48};
    return out;
}

void DialogWnd::setup() {
    name = "dialog";
    wearSkin(3, 240);
    hasCloseBox = false;
    movable = true;
    dragX = dragY = thumbGrabX = thumbGrabY = kNoneValue;
    openingStep = closingStep = kNoneValue;
    layout(480, 480, 220, 220, 0, true);
}

void DialogWnd::reset(GameWindow* window, Player* player) {
    attach(window, player);
    layer = 20;
    currentTag.clear();
    buttonCount = 1;
    displayTime = 50;
    currentSound.clear();
    queue.clear();
    pressedButton = hoveredButton = kNoneValue;
    answer = 0;
    frameCounter = 0;
    countdown = kNoneValue;
    contentText.font = sharedFont(16, false);
    contentText.textColour = 0xFFFFFF;
}

void DialogWnd::beginModal() {
    if (gameWindow && gameWindow->task())
        gameWindow->task()->beginModal("dialog");
}

void DialogWnd::endModal() {
    if (gameWindow && gameWindow->task())
        gameWindow->task()->endModal("dialog");
}

void DialogWnd::showDialog(std::string_view variable, std::string_view text, std::string_view tag,
                           int32_t buttons, int32_t frames, const char* sound, std::string_view face) {
    DialogEntry entry;
    entry.tag = tag;
    // Button counts outside 1–2 are clamped. Names in the text are expanded and the face
    // expression is evaluated here, at queue time, not when the entry shows.
    entry.buttons = std::clamp(buttons, 1, 2);
    entry.text = text;
    expandNames(entry.text);
    entry.frames = frames;
    entry.sound = sound ? sound : "decide11";
    entry.variable = variable;
    if (!face.empty())
        entry.firstFace = ExpresString::evaluate(gameManager.gameEvent, ExpresString(std::string(face)));
    queue.push_back(std::move(entry));
    // Zero lets the next act open the entry at once, since the decrement gives -1; this holds only
    // while the window is closed and no answer is pending.
    countdown = 0;
    beginModal();
}

void DialogWnd::showConfirmDialog(const PowerData* a, std::string_view text, const PowerData* b,
                                  const PowerData* c, int32_t frames) {
    if (controller)
        controller->clearSelection();
    DialogEntry entry;
    entry.buttons = 1;
    entry.text = text;
    entry.frames = frames;
    entry.sound = "decide12";
    // Faces are b's master, then a's; powers are stored as b, a, c, with empty ids for null
    // pointers, and showDiplomacy reads them in that order. The text is not expanded and no tag or
    // variable is set, so no answer is kept.
    entry.firstFace = masterId(b);
    entry.secondFace = masterId(a);
    entry.powers = {b ? b->id : "", a ? a->id : "", c ? c->id : ""};
    queue.push_back(std::move(entry));
    countdown = 0;
    beginModal();
}

// An empty tag drops the kept tag. A different tag leaves it in place, so the pending answer keeps
// holding the queue. Only a match clears it and returns true; answer itself stays readable through
// lastDialogAnswer.
bool DialogWnd::takeDialogAnswer(std::string_view tag) {
    if (tag.empty() || currentTag.empty()) {
        if (tag.empty())
            currentTag.clear();
        return false;
    }
    if (tag != currentTag)
        return false;
    currentTag.clear();
    return true;
}

void DialogWnd::act() {
    // Nothing advances while the game event waits on a message.
    if (gameManager.gameEvent.messageWait)
        return;
    if (!isOpen(true)) {
        // A tagged answer not yet taken keeps the next entry from showing.
        if (countdown == kNoneValue || hasPendingAnswer())
            return;
        // After finishEntry sets 2, the first act brings it to 1 and waits; the second reaches 0
        // and shows the next entry.
        if (--countdown > 0)
            return;
        countdown = kNoneValue;
        if (queue.empty())
            return;
        showNextEntry();
        // showNextEntry sized the window; here it is centred on the screen before opening.
        const int64_t w = rectWidth(rect), h = rectHeight(rect);
        const int32_t left = static_cast<int32_t>((int64_t(screenWidth) - w) / 2);
        const int32_t top = static_cast<int32_t>((int64_t(screenHeight) - h) / 2);
        rect = Rect{left, top, static_cast<int32_t>(left + w), static_cast<int32_t>(top + h)};
        open(nullptr);
        if (!currentSound.empty())
            gameManager.playSound(currentSound, nullptr);
        showDiplomacy(queue.front());
        return;
    }
    // Questions have no time limit and wait for a click.
    if (buttonCount != 1)
        return;
    // With displayTime 50, the counter reaches 50 on the 50th act after opening and the notice
    // closes then, unless a button is being held.
    if (frameCounter <= displayTime)
        ++frameCounter;
    if (frameCounter < displayTime || pressedButton != kNoneValue)
        return;
    // A tagged notice that times out answers as its first button would.
    if (!currentTag.empty())
        answer = 1;
    finishEntry();
}

void DialogWnd::showDiplomacy(const DialogEntry& entry) {
    GameData& data = gameManager.gameData;
    GameEvent& event = gameManager.gameEvent;
    const int32_t t = entry.frames;
    // Display times of 31, 61 and 81 on an entry with three power ids also select which powers'
    // spots get marked and with which value. Powers no longer found are skipped. The first, when
    // found, is marked with 6 and the view scrolls to its capital.
    if ((t == 31 || t == 61 || t == 81) && entry.powers.size() >= 3) {
        event.hideSpotMarks();
        PowerData* first = data.findPower(entry.powers[0]);
        PowerData* second = data.findPower(entry.powers[1]);
        PowerData* third = data.findPower(entry.powers[2]);
        if (t == 81) {
            if (third)
                event.markSpotsOfPower(third, 1);
            if (second)
                event.markSpotsOfPower(second, 0);
        } else if (second) {
            event.markSpotsOfPower(second, t == 31 ? 2 : 0);
        }
        if (first) {
            event.markSpotsOfPower(first, 6);
            if (event.player)
                event.player->scrollToSpot(first->getCapitalSpot());
        }
        return;
    }
    // For these two tags, only the spots of the game controller's current power are marked.
    if (currentTag == "diplo_friendly_test" || currentTag == "diplo_league_test") {
        if (PowerData* power = gameManager.gameCtrl.currentPower()) {
            event.hideSpotMarks();
            event.markSpotsOfPower(power, kNoneValue);
        }
    }
}

void DialogWnd::showNextEntry() {
    const DialogEntry& entry = queue.front();
    currentTag = entry.tag;
    buttonCount = std::clamp(entry.buttons, 1, 2);
    displayTime = entry.frames;
    currentSound = entry.sound;
    answer = 0;
    frameCounter = 0;
    const plat::Bitmap* faces[2] = {nullptr, nullptr};
    int32_t faceCount = 0;
    // A second face is taken only together with a first, and two-button entries drop both.
    if (!entry.firstFace.empty()) {
        faces[faceCount++] = findFace(entry.firstFace);
        if (!entry.secondFace.empty())
            faces[faceCount++] = findFace(entry.secondFace);
    }
    if (buttonCount == 2)
        faceCount = 0;
    shownLayout = layoutDialog(contentText, entry.text, buttonCount, faceCount);
    const DialogLayout& l = shownLayout;
    resize(l.clientWidth, l.clientWidth, l.clientHeight, l.clientHeight);
    plat::fillRect(contentDC.bitmap, contentRect, plat::kTextKeyColour);
    drawText(contentText, entry.text, l.textRect, kLineHeight, l.centred);
    // The colour key is built only when faces are drawn; a face that failed to load still gets its
    // etched frame.
    const std::vector<int32_t> key = l.faceCount > 0 ? faceColourKey() : std::vector<int32_t>{};
    for (int32_t k = 0; k < l.faceCount; ++k) {
        if (faces[k])
            blitFaceCentred(*faces[k], key, contentDC, false, l.faceRects[k]);
        Rect edge = l.faceRects[k];
        plat::drawEdge(contentDC.bitmap, edge, plat::EdgeEtched, plat::BorderRect);
    }
    TextDC buttonText = contentText;
    buttonText.bitmap = &contentDC.bitmap;
    buttonText.font = sharedFont(14, false);
    static const char* const kCaptions[2][2] = {{"確認", ""}, {"決定", "取消"}};
    // The caption row is chosen by the button count: one caption for a notice, two for a question.
    for (int32_t b = 0; b < buttonCount; ++b)
        drawButton(l.buttonRects[b], buttonText, kCaptions[buttonCount - 1][b]);
    present(false);
    traceHeadless("dialog", entry.text + (buttonCount == 1 ? " [確認]" : " [決定|取消]"));
}

int32_t DialogWnd::buttonAt(int32_t x, int32_t y) const {
    // The screen point is turned into content coordinates, and only the buttons the shown entry
    // has are tested.
    const Point p = screenToContent(x, y);
    for (int32_t b = 0; b < buttonCount && b < 2; ++b)
        if (pointInRect(shownLayout.buttonRects[b], p))
            return b;
    return kNoneValue;
}

void DialogWnd::drawButtonEdge(int32_t button, uint32_t edge) {
    Rect r = shownLayout.buttonRects[button];
    plat::drawEdge(contentDC.bitmap, r, edge, plat::BorderRect);
    present(false);
}

void DialogWnd::finishEntry() {
    if (!queue.empty())
        queue.pop_front();
    // If more entries wait, the next shows on the second act after this one (see act's countdown);
    // the last one ends the modal state.
    if (!queue.empty()) {
        frameCounter = 0;
        countdown = 2;
    } else {
        endModal();
    }
    // Closing hides the flash mark; the next entry's button must be able to flash again.
    hoveredButton = kNoneValue;
    close(false);
}

int32_t DialogWnd::onPress(bool left, int32_t x, int32_t y) {
    // While a button is held, further presses are swallowed.
    if (pressedButton != kNoneValue)
        return kMouseHandled;
    if (!left)
        return kMouseIgnored;
    // Only a notice is guarded: a question must stay answerable.
    if (buttonCount == 1 && displayTime > kGuardedDisplayTime && frameCounter < kGuardFrames)
        return kMouseHandled;
    const int32_t b = buttonAt(x, y);
    if (b == kNoneValue)
        return kMouseIgnored;
    pressedButton = b;
    drawButtonEdge(b, plat::EdgeBump);
    return kMouseCapture;
}

int32_t DialogWnd::onRelease(int32_t x, int32_t y) {
    if (pressedButton == kNoneValue)
        return kMouseIgnored;
    const int32_t held = pressedButton;
    pressedButton = kNoneValue;
    drawButtonEdge(held, plat::EdgeRaised);
    // Releasing off the held button gives no answer; the raised edge is restored either way.
    if (buttonAt(x, y) != held || queue.empty())
        return kMouseHandled;
    // answer becomes 1 or 2, but the script variable gets 1 for the first button and 0 for the
    // second. The variable is read before finishEntry pops the entry.
    answer = held == 0 ? 1 : 2;
    const std::string variable = queue.front().variable;
    if (!variable.empty())
        gameManager.gameData.setVariableInt(variable, held == 0 ? 1 : 0, true);
    const int32_t buttons = buttonCount;
    finishEntry();
    // Only questions play an answer sound, chosen by the answer and played after the entry is
    // finished.
    if (buttons > 1)
        gameManager.playSound(answer == 1 ? "decide12" : "decide4", nullptr);
    return kMouseHandled;
}

void DialogWnd::confirmNotice() {
    if (pressedButton != kNoneValue || buttonCount != 1 || !isOpen(true))
        return;
    // Fakes a click. With pressedButton set, onRelease receives a screen point 8 pixels inside the
    // first button, built from the window position, the content view offset and the scroll, so
    // buttonAt maps it back to button 0. The press guard is not applied.
    pressedButton = 0;
    const Rect& r = shownLayout.buttonRects[0];
    const int32_t x = rect.left + contentViewRect.left + r.left + 8;
    const int32_t y = rect.top + contentViewRect.top - scrollOffset() + r.top + 8;
    onRelease(x, y);
}

int32_t DialogWnd::onHover(int32_t x, int32_t y) {
    const int32_t b = buttonAt(x, y);
    // Moving off the buttons acts as onLeave and hides the flash mark.
    if (b == kNoneValue) {
        onLeave();
        return kMouseIgnored;
    }
    // Staying on the same button does not flash it again.
    if (b == hoveredButton)
        return kMouseIgnored;
    hoveredButton = b;
    flashRect(shownLayout.buttonRects[b], true, false);
    return kMouseHandled;
}

int32_t DialogWnd::onLeave() {
    if (hoveredButton != kNoneValue) {
        if (gameWindow)
            buttonFlashMark.hide(gameWindow);
        hoveredButton = kNoneValue;
    }
    return kMouseIgnored;
}
