/*
 * Offers one dungeon's floors as buttons and asks before entering one. open closes any current
 * showing, stores the tag and calls buildFloorList. That counts the floors from the "@dun_"
 * variable and the dungeon's "max", sizes the content and draws the title band and one button per
 * floor. The window is centred and fades in from the spot's map object. A press and release on the
 * same button, judged by BoxButtons, stores floorIndex and opens the "dungeon" question dialog for
 * that floor.
 */
#include "worldui/DungeonWnd.h"

#include "engine/GameMngBase.h"
#include "base/Globals.h"
#include "engine/ui/BoxButtons.h"
#include "engine/ui/ButtonFlashMark.h"
#include "engine/ui/FadeWndParts.h"
#include "engine/ui/SharedFonts.h"
#include "engine/ui/WindowText.h"
#include "base/HeadlessTrace.h"
#include "gamedata/GameData.h"
#include "gamedata/SpotData.h"
#include "platform/Font.h"
#include "platform/Raster.h"
#include "world/Spot.h"
#include "worldui/WorldUiHost.h"

#include <algorithm>
#include <optional>

namespace {

constexpr uint32_t kDungeonWndTitleColour = 0xC8C8FF;
constexpr int32_t kDungeonWndFadeSteps = 8;

} // namespace

DungeonWnd::~DungeonWnd() = default;

void DungeonWnd::setup() {
    name = "dungeon";
    wearSkin(0, 255);
    hasCloseBox = true;
    movable = true;
    layout(kWidth, kWidth, kContentHeight, kVisibleHeight, kHeaderHeight, true);
    present(false);
}

void DungeonWnd::reset(GameWindow* window, Player* player) {
    attach(window, player);
    pressed = hovered = kNoneValue;
    floors = 0;
    contentText.bitmap = &contentDC.bitmap;
    contentText.font = sharedFont(16, false);
    contentText.textColour = 0xFFFFFF;
    windowText.bitmap = &windowPicture().bitmap;
    windowText.font = sharedFont(16, true);
    windowText.textColour = kDungeonWndTitleColour;
}

int32_t DungeonWnd::floorCount(int64_t cleared, int64_t max) {
    // "@dun_" comes from saves: cleared + 1 must not wrap.
    const int64_t offered = std::min({cleared + 1, max, int64_t{kMaxFloors}});
    return static_cast<int32_t>(std::max<int64_t>(offered, 0));
}

int32_t DungeonWnd::floorCount(GameData& data, std::string_view tag) {
    const std::string variable = "@dun_" + std::string(tag);
    // Only read: a dungeon never visited gets no variable from being looked at.
    const int64_t cleared = data.variableExists(variable) ? data.getVariable(variable).value : 0;
    return floorCount(cleared, data.getStructValue("dungeon", tag, "max").number);
}

Rect DungeonWnd::buttonRect(int32_t floor) {
    // Floor k's button runs from y 32k - 16 to 32k + 8, so floor 1 spans 16 to 40. The content
    // height of (floors + 1) * 32 leaves room below the last button: 3 floors give 128 against a
    // last bottom of 104.
    return Rect{16, kRowHeight * floor - 16, 284, kRowHeight * floor + 8};
}

std::string DungeonWnd::buttonCaption(int32_t floor) {
    return "B " + std::to_string(floor) + " 階";
}

std::string DungeonWnd::question(std::string_view dungeonName, int32_t floorIndex) {
    // The index counts from 0 but is shown from 1; it is widened to int64 so that adding 1 cannot
    // overflow.
    return std::string(dungeonName) + " B " + std::to_string(int64_t(floorIndex) + 1) +
           " 階$を探索しますか？";
}

void DungeonWnd::buildFloorList() {
    GameData& shown = data();
    floors = floorCount(shown, dungeonTag);
    // The content height follows the floor count; kContentHeight already covers the deepest list
    // of kMaxFloors.
    resize(kWidth, kWidth, (floors + 1) * kRowHeight, kVisibleHeight);

    plat::fillRect(contentDC.bitmap, contentRect, plat::kTextKeyColour);
    const std::string title = shown.getStructValue("dungeon", dungeonTag, "name").text;
    // A layout turns the window picture's text white again.
    drawTitleBand(*this, kHeaderHeight, title, kDungeonWndTitleColour);

    contentText.bitmap = &contentDC.bitmap;
    std::string listed = title + ":";
    // buttons[k - 1] holds floor k, so a button index from BoxButtons is the floor index from 0
    // that floorIndex and question take.
    for (int32_t k = 1; k <= floors; ++k) {
        buttons[k - 1] = buttonRect(k);
        drawButton(buttons[k - 1], contentText, buttonCaption(k));
        listed += (k > 1 ? " / " : " ") + buttonCaption(k);
    }
    // One trace line names the dungeon and lists every offered floor's caption.
    traceHeadless("dungeon", listed);
}

void DungeonWnd::open(std::string_view spotName, std::string_view tag) {
    // Closing without animation first makes a second open start over with the new dungeon.
    close(false);
    dungeonTag = tag;
    buildFloorList();
    const int64_t w = rectWidth(windowRect), h = rectHeight(windowRect);
    // Centred: a 300-wide window on an 800-wide screen gets left = 250.
    const int64_t left = (int64_t(screenWidth) - w) / 2, top = (int64_t(screenHeight) - h) / 2;
    rect = Rect{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(left + w),
                static_cast<int32_t>(top + h)};
    // The spot's place on the world map, which scrolls with it; an unknown spot grows in place.
    std::optional<Point> anchor;
    // A spot that is not found leaves the anchor empty, and the fade grows in place.
    if (const SpotData* spot = data().findSpot(spotName)) {
        const Spot* object = spot->getMapObject();
        anchor = Point{object->centreX(), object->centreY()};
    }
    const FadeSpec plan = makeFadeSpec(*this, 48, false, anchor, Point{32, 32}, kDungeonWndFadeSteps, kDungeonWndFadeSteps);
    FadeWnd::open(&plan);
    playSoundNamed("army");
}

void DungeonWnd::playSoundNamed(std::string_view sound) {
    runningManager().playSound(sound, nullptr);
}

BoxButtons DungeonWnd::boxes() {
    // Only the first floors entries are visible to BoxButtons, so entries left over from a deeper
    // list are never hit.
    return BoxButtons(*this, floors, [this](int32_t i) { return buttons[i]; });
}

int32_t DungeonWnd::onPress(bool, int32_t x, int32_t y) {
    return boxes().press(pressed, x, y);
}

int32_t DungeonWnd::onRelease(int32_t x, int32_t y) {
    // A release with nothing pressed is not this window's.
    if (pressed == kNoneValue)
        return kMouseIgnored;
    const int32_t i = boxes().release(pressed, x, y);
    // A release off the pressed button is consumed without asking anything.
    if (i == kNoneValue)
        return kMouseHandled;
    floorIndex = i;
    worldUiHost().showDialog(*this, question(data().getStructValue("dungeon", dungeonTag, "name").text, i),
                               "dungeon", 2, 50, nullptr);
    playSoundNamed("army");
    return kMouseHandled;
}

int32_t DungeonWnd::onHover(int32_t x, int32_t y) {
    const int32_t i = boxes().at(x, y);
    if (i != kNoneValue) {
        // The flash moves only when a different button is entered.
        if (i != hovered) {
            hovered = i;
            flashRect(buttons[i], true, false);
        }
        return kMouseHandled;
    }
    clearHover();
    return kMouseHandled;
}

int32_t DungeonWnd::onLeave() {
    clearHover();
    return kMouseIgnored;
}

void DungeonWnd::clearHover() {
    // Nothing to clear when no button is hovered, so the flash mark is left alone.
    if (hovered == kNoneValue)
        return;
    hovered = kNoneValue;
    if (gameWindow)
        buttonFlashMark.hide(gameWindow);
}
