/*
 * Shows one power for the player to choose. The content bitmap gets the power's name, difficulty,
 * flag, captions, the master's face, a description, four figures and two buttons. open places the
 * window beside the paired person list. When the power has a capital, the window opens animated
 * from the capital's centre. A press on a button captures the mouse, and a release on the same
 * button either asks a confirmation dialog or plays a sound, then closes the window. A power that
 * cannot be chosen gets inert captions and leaves power null, which makes the press and hover
 * handlers treat it as no choice.
 */
#include "flow/PowerSelectWnd.h"

#include "flow/GameManager.h"
#include "base/Globals.h"
#include "engine/ImageAtlas.h"
#include "engine/ImageManager.h"
#include "engine/ui/ButtonFlashMark.h"
#include "engine/ui/SharedFonts.h"
#include "engine/ui/WindowText.h"
#include "flow/HelpWnd.h"
#include "flow/PersonSelectWnd.h"
#include "flow/Player.h"
#include "gamedata/GameData.h"
#include "gamedata/PowerData.h"
#include "gamedata/UnitData.h"
#include "world/Spot.h"
#include "worldui/PowersInfoWnd.h"

#include <string>
#include <vector>

// Content coordinates of the two buttons, each 80 by 24, side by side; buttonAt tests points
// against them.
const Rect PowerSelectWnd::kButtonRects[2] = {Rect{105, 326, 185, 350}, Rect{235, 326, 315, 350}};

namespace {

const Rect kFlagRect{8, 0, 40, 32};
const Rect kNameRect{50, 0, 400, 32};
const Rect kFaceRect{16, 68, 112, 164};
const Rect kTextRect{130, 48, 400, 290};
const Rect kHeadRect{0, 172, 128, 190};
const Rect kHead2Rect{0, 190, 128, 208};
// The master's caption moves down a row when a second heading is shown.
const Rect kMasterRect{0, 190, 128, 210};
const Rect kMasterBelowHead2Rect{0, 208, 128, 228};
// Four figure columns, each 105 wide, spanning 420.
const Rect kFigureRects[4] = {
    {0, 290, 105, 310}, {105, 290, 210, 310}, {210, 290, 315, 310}, {315, 290, 420, 310}};
constexpr int32_t kCaptionWidth = 128;
constexpr uint32_t kOrange = 0xFFC800;
constexpr uint32_t kDescriptionColour = 0xF0FFFF;
constexpr uint32_t kInactiveCaption = 0xC8C8FF;
constexpr const char* const kCaptions[2] = {"決定", "取消"};

// A caption of the left column in the widest of the three fonts that fits it.
void drawCaption(plat::Bitmap& dst, std::string_view text, const Rect& r, uint32_t colour) {
    TextDC dc{&dst, nullptr, colour};
    // Tries 14, then 12, then 10 point fonts against the 128-pixel column.
    selectFittingFont(dc, text, kCaptionWidth,
                      {sharedFont(14, false), sharedFont(12, false), sharedFont(10, false)});
    drawLine(dst, dc.font, text, r, colour, LineAlign::Centre, true);
}

// Looks up the description first under the scenario key of the power's id, then under the id
// itself, then falls back to the power's own text value. The first one found wins.
std::string powerDescription(const PowerData& power) {
    const GameData& data = *power.gameData;
    if (const ScriptData* d = data.findData("detail", "detail", data.scenarioKey(power.id)))
        return d->text;
    if (const ScriptData* d = data.findData("detail", "detail", power.id))
        return d->text;
    return power.getValue("text").text;
}

// Spot objects keep their place either in the rectangle of their picture base or in one of their own.
template <class S> Point spotCentre(const S& spot) {
    // Chosen at compile time: types with their own left, top, right and bottom members use those;
    // others use their rect member. The sums are in 64 bits, so left 100 and right 131 give 115
    // without overflow.
    if constexpr (requires {
                      spot.left;
                      spot.top;
                      spot.right;
                      spot.bottom;
                  })
        return Point{static_cast<int32_t>((int64_t(spot.left) + spot.right) / 2),
                     static_cast<int32_t>((int64_t(spot.top) + spot.bottom) / 2)};
    else
        return Point{static_cast<int32_t>((int64_t(spot.rect.left) + spot.rect.right) / 2),
                     static_cast<int32_t>((int64_t(spot.rect.top) + spot.rect.bottom) / 2)};
}

} // namespace

// Each window points at the other. The power window uses the list to place itself and to close the
// list along with itself.
void pairSelectionWindows(PowerSelectWnd& powers, PersonSelectWnd& persons) {
    powers.personList = &persons;
    persons.powerWindow = &powers;
}

std::optional<Point> capitalCentre(const PowerData& power) {
    const Spot* spot = power.getCapitalSpot();
    // Without a capital there is no anchor, and open then opens the window without growing it from
    // a point.
    if (!spot)
        return std::nullopt;
    return spotCentre(*spot);
}

std::string selectionModeLine(int32_t difficulty) {
    static const char* const kModes[GameData::kGameModeCount] = {"Easy", "Normal", "Hard", "Luna"};
    // A difficulty outside 0..kGameModeCount-1 gives an empty line, so the question starts with
    // the scenario.
    if (difficulty < 0 || difficulty >= GameData::kGameModeCount)
        return std::string();
    return std::string("ゲームモード：  ") + kModes[difficulty] + "\n";
}

std::string selectionQuestion(GameData& data, std::string_view label, std::string_view chosenName) {
    const std::string scenario = data.getStructValue("scenario", data.scenarioName, "name").text;
    return selectionModeLine(data.gameMode) + "シナリオ：  " + scenario + "\n" + std::string(label) +
           std::string(chosenName) + "\n\nこれでよろしいですか？";
}

// Width and height come from windowRect's right and bottom. During an animation only the final
// rect is moved, so the animation ends in the new place; otherwise the window moves at once.
void placeWindow(FadeWnd& window, int32_t left, int32_t top) {
    const Rect r{left, top, static_cast<int32_t>(left + int64_t(window.windowRect.right)),
                 static_cast<int32_t>(top + int64_t(window.windowRect.bottom))};
    if (window.isAnimating())
        window.finalRect = r;
    else
        window.rect = r;
}

void PowerSelectWnd::setup() {
    name = "powerselect";
    wearSkin(0, 234);
    hasCloseBox = true;
    movable = true;
    layout(kWidth, kWidth, kHeight, kHeight, 0, true);
    present(false);
}

// Forgets the chosen power and both button states, and fills the content with the text key colour.
void PowerSelectWnd::reset(GameWindow* window, Player* player) {
    attach(window, player);
    power = nullptr;
    pressedButton = hoveredButton = kNoneValue;
    contentText.font = sharedFont(14, false);
    contentText.textColour = 0xFFFFFF;
    plat::fillRect(contentDC.bitmap, contentRect, plat::kTextKeyColour);
}

// A power is choosable unless its enable value is "off". enable_select, when present, overrides
// that in either direction, so enable "off" with enable_select "on" is choosable. A scenario whose
// enable_select is "off" blocks every power.
bool PowerSelectWnd::canChoose(const PowerData& power) {
    bool choosable = power.getValue("enable").text != "off";
    if (power.hasKey("enable_select"))
        choosable = power.getValue("enable_select").text != "off";
    const GameData& data = *power.gameData;
    if (data.getStructValue("scenario", data.scenarioName, "enable_select").text == "off")
        choosable = false;
    return choosable;
}

void PowerSelectWnd::open(PowerData& chosen) {
    powersInfoWnd.close(true);
    // A window still shrinking away must not snap back to its old place when it opens again.
    if (closingStep != kNoneValue)
        FadeWnd::close(false);
    // Choosing another power closes the window first, and through the close override also an open
    // person list, so the window reopens instead of only redrawing.
    if (power != &chosen)
        close(false);
    power = &chosen;
    // An empty id leaves power set but draws and opens nothing.
    if (chosen.id.empty())
        return;
    drawPower();
    const int64_t listWidth = personList ? personList->windowRect.right : 0;
    // Centres the pair on the screen with this window right of the list. Screen 800, window 420
    // and list 200 give (800 - 420 - 200) / 2 + 200 = 290.
    const int64_t left = (int64_t(screenWidth) - windowRect.right - listWidth) / 2 + listWidth;
    const int64_t top = (int64_t(screenHeight) - windowRect.bottom) / 2;
    placeWindow(*this, static_cast<int32_t>(left), static_cast<int32_t>(top));
    // Already open: the new content is presented in place without a new animation.
    if (isOpen(true)) {
        present(true);
        return;
    }
    const std::optional<Point> anchor = capitalCentre(chosen);
    if (!anchor) {
        FadeWnd::open(nullptr);
        return;
    }
    const FadeSpec plan = makeFadeSpec(*this, 48, false, anchor, Point{32, 32}, 8, 8);
    FadeWnd::open(&plan);
}

void PowerSelectWnd::drawPower() {
    if (!power)
        return;
    const PowerData& shown = *power;
    const bool choosable = canChoose(shown);
    plat::Bitmap& dst = contentDC.bitmap;
    plat::fillRect(dst, contentRect, plat::kTextKeyColour);

    drawLine(dst, sharedFont(16, true), shown.getName(), kNameRect, 0xFFFFFF, LineAlign::Left, true);
    drawLine(dst, sharedFont(12, false), "  (難易度：" + shown.getValue("diff").text + ")", kNameRect,
             kTextYellow, LineAlign::Right, false);
    // The flag is drawn only when there is an image name and its first bitmap exists.
    if (!shown.flagImage.empty()) {
        if (const auto* halves = getFlagBitmaps(shown.flagImage); halves && halves->first)
            plat::colourKeyBlit(dst, kFlagRect, *halves->first, Rect{0, 0, 32, 32},
                                colorRefToRgb(atlasColourKey));
    }

    const UnitData* master = shown.getMaster();
    const std::string head2 = shown.getValue("head2").text;
    drawCaption(dst, shown.getValue("head").text, kHeadRect, kOrange);
    if (!head2.empty())
        drawCaption(dst, head2, kHead2Rect, kOrange);
    drawCaption(dst, master->getName(), head2.empty() ? kMasterRect : kMasterBelowHead2Rect, 0xFFFFFF);

    TextDC text{&dst, sharedFont(12, false), kDescriptionColour};
    drawText(text, powerDescription(shown), kTextRect, 20, false);

    const std::string face = master->getValue("face").text;
    // A missing or empty face falls back to Face.png. If that fails too, only the etched frame is
    // drawn.
    const plat::Bitmap* faceBitmap = face.empty() ? nullptr : getFaceBitmap(face);
    if (!faceBitmap)
        faceBitmap = getFaceBitmap("Face.png");
    if (faceBitmap)
        blitFaceCentred(*faceBitmap, {}, contentDC, false, kFaceRect);
    Rect faceEdge = kFaceRect;
    plat::drawEdge(dst, faceEdge, plat::EdgeEtched, plat::BorderRect);

    const std::string figures[4] = {
        "領地数 " + std::to_string(shown.getSpots().size()), "総収入 " + std::to_string(shown.getIncome()),
        "軍資金 " + std::to_string(shown.money), "ﾕﾆｯﾄ数 " + std::to_string(shown.countPersons())};
    for (int32_t i = 0; i < 4; ++i)
        drawLine(dst, sharedFont(14, false), figures[i], kFigureRects[i], kTextYellow, LineAlign::Centre, true);

    TextDC buttons{&dst, sharedFont(14, false), 0xFFFFFF};
    for (int32_t b = 0; b < 2; ++b) {
        // When the power cannot be chosen, each caption is drawn in the inactive colour inside an
        // etched frame instead of a button.
        if (choosable) {
            drawButton(kButtonRects[b], buttons, kCaptions[b]);
            continue;
        }
        drawLine(dst, buttons.font, kCaptions[b], kButtonRects[b], kInactiveCaption, LineAlign::Centre, true);
        Rect edge = kButtonRects[b];
        plat::drawEdge(dst, edge, plat::EdgeEtched, plat::BorderRect);
    }
    // With power null, onPress ignores every press, so no button can be held or released, and
    // onHover shows the cannot-choose help.
    if (!choosable)
        power = nullptr;
}

int32_t PowerSelectWnd::close(bool animate) {
    // hidden is read before closing, so a window that was only hidden leaves the person list
    // alone.
    const bool onlyHidden = hidden;
    const int32_t closed = FadeWnd::close(animate);
    if (!onlyHidden && personList && personList->isOpen(true))
        personList->close(animate);
    return closed;
}

int32_t PowerSelectWnd::buttonAt(int32_t x, int32_t y) const {
    // Converts the screen point to content coordinates; a point outside both buttons gives
    // kNoneValue.
    const Point p = screenToContent(x, y);
    for (int32_t b = 0; b < 2; ++b)
        if (pointInRect(kButtonRects[b], p))
            return b;
    return kNoneValue;
}

void PowerSelectWnd::drawButtonEdge(int32_t button, uint32_t edge) {
    Rect r = kButtonRects[button];
    plat::drawEdge(contentDC.bitmap, r, edge, plat::BorderRect);
    present(false);
}

// A left press on a button is captured, so the release comes here even off the window. A press
// while a button is already held is taken and changes nothing.
int32_t PowerSelectWnd::onPress(bool left, int32_t x, int32_t y) {
    if (!power || !left)
        return kMouseIgnored;
    if (pressedButton != kNoneValue)
        return kMouseHandled;
    const int32_t b = buttonAt(x, y);
    if (b == kNoneValue)
        return kMouseIgnored;
    pressedButton = b;
    drawButtonEdge(b, plat::EdgeBump);
    return kMouseCapture;
}

int32_t PowerSelectWnd::onRelease(int32_t x, int32_t y) {
    if (pressedButton == kNoneValue)
        return kMouseIgnored;
    const int32_t held = pressedButton;
    pressedButton = kNoneValue;
    drawButtonEdge(held, plat::EdgeRaised);
    // Releasing off the held button only redraws it raised and cancels the action.
    if (buttonAt(x, y) != held)
        return kMouseHandled;
    // Decide asks the confirmation under the "power_select" key; Cancel plays the "change" sound.
    // Either way the window closes animated, and an open person list closes with it.
    if (held == 0) {
        if (controller && power)
            controller->showDialog(selectionQuestion(*power->gameData, "勢力：  ", power->getName()),
                                   "power_select", 2, 50, nullptr);
    } else {
        playSoundNamed("change");
    }
    close(true);
    return kMouseHandled;
}

int32_t PowerSelectWnd::onHover(int32_t x, int32_t y) {
    const int32_t b = power ? buttonAt(x, y) : kNoneValue;
    if (b != kNoneValue) {
        if (b != hoveredButton) {
            hoveredButton = b;
            flashRect(kButtonRects[b], true, false);
        }
        return kMouseHandled;
    }
    // Off the buttons, the help text is shown once, until hovering a button or leaving changes
    // hoveredButton.
    if (hoveredButton != kHelpShown) {
        hoveredButton = kHelpShown;
        if (gameWindow)
            buttonFlashMark.hide(gameWindow);
        showHelp(power ? "勢力を選択してプレイします。" : "この勢力は選択出来ません。");
    }
    return kMouseHandled;
}

int32_t PowerSelectWnd::onLeave() {
    // Only undoes what onHover showed: the hover state, the help window and the flash mark.
    if (hoveredButton == kNoneValue)
        return kMouseIgnored;
    hoveredButton = kNoneValue;
    helpWnd.close(false);
    if (gameWindow)
        buttonFlashMark.hide(gameWindow);
    return kMouseIgnored;
}

void PowerSelectWnd::playSoundNamed(std::string_view soundName) {
    gameManager.playSound(soundName, nullptr);
}

void PowerSelectWnd::showHelp(std::string_view text) {
    helpWnd.showText(text);
}
