/*
 * Shows the player person's troop as a row of slots: slot 0 the leader, the next ones its
 * troopMembers in order, each with picture, level, an acted mark and front/back toggles. draw
 * rebuilds slotPersons and slotIds from the data on every call and records the record generation.
 * syncRecords, called first by each input handler and by act, redraws and drops any drag once that
 * generation moves. A left click on a picture selects the slot and opens the status window, and a
 * right press on a member starts a drag. While the drag lasts, presses move the drop frame and the
 * picture, and the release reorders troopMembers through dropMember. Hovering a picture shows a
 * temporary status, the person's picture and help.
 */
#include "worldui/HeroMemberWnd.h"

#include "engine/GameMngBase.h"
#include "engine/GameWindow.h"
#include "base/Globals.h"
#include "engine/ImageAtlas.h"
#include "engine/ImageManager.h"
#include "engine/Picture.h"
#include "engine/TextureHolder.h"
#include "engine/ui/ButtonFlashMark.h"
#include "engine/ui/DragPicture.h"
#include "engine/ui/SharedFonts.h"
#include "engine/ui/WindowText.h"
#include "base/HeadlessTrace.h"
#include "gamedata/GameData.h"
#include "gamedata/IntMath.h"
#include "gamedata/UnitData.h"
#include "platform/Font.h"
#include "platform/Raster.h"
#include "worldui/StatusWnd.h"
#include "worldui/WorldUiHost.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t kHeroMemberWndWhite = 0xFFFFFF;
constexpr uint32_t kHeroMemberWndYellow = 0xFFFF00;
constexpr uint32_t kHeroMemberWndTitleColour = 0xFFC800;
constexpr uint32_t kHeroMemberWndFrontColour = 0x800000;
constexpr uint32_t kBackColour = 0x0000A0;
constexpr uint32_t kDropColour = 0x00FFFF;
constexpr int32_t kSlotStep = 56;
constexpr int32_t kHeroMemberWndPictureSide = 40;
constexpr int32_t kHeroMemberWndFadeSteps = 8;
constexpr int32_t kTempStatusTop = 160;
constexpr const char* kHeroMemberWndWindowHelp = "キャラを左クリックするとステータスが表示されます\n"
                                    "リーダー以外のキャラを右ドラッグすると位置を変更できます";

bool inSlots(int32_t slot) {
    // kNoneValue and any other negative marker fail, so a slot index is checked before it indexes
    // the arrays.
    return slot >= 0 && slot < HeroMemberWnd::kSlots;
}

} // namespace

HeroMemberWnd::~HeroMemberWnd() {
    // A drag picture still alive at destruction gives its texture back.
    if (dragView.texture)
        releaseTexture(dragView.texture.get());
}

void HeroMemberWnd::playSoundNamed(std::string_view sound) {
    runningManager().playSound(sound, nullptr);
}

void HeroMemberWnd::showHelp(std::string_view text) {
    worldUiHost().showHelp(text);
}

void HeroMemberWnd::showStatus(UnitData& unit) {
    statusWnd.open(unit);
}

void HeroMemberWnd::closeStatus() {
    statusWnd.close(true);
}

UnitData* HeroMemberWnd::statusPerson() {
    return statusWnd.isOpen(true) ? statusWnd.shownPerson() : nullptr;
}

void HeroMemberWnd::showTempStatus(const UnitData& unit) {
    // The temporary status sits flush against the right screen edge, its left saturated to int32,
    // at a fixed top of 160.
    tempStatusWnd.showPerson(std::nullopt,
                             saturateInt32(int64_t(screenWidth) - rectWidth(tempStatusWnd.windowRect)),
                             kTempStatusTop, unit);
    const std::string picture = unit.getValue("picture").text;
    // The picture is shown only when the temporary status did open and the unit names a picture.
    if (tempStatusWnd.isOpen(true) && !picture.empty())
        worldUiHost().showPicture(3, picture, screenWidth, screenHeight);
}

void HeroMemberWnd::closeHoverWindows() {
    tempStatusWnd.close(tempStatusWnd.isOpen(false));
    worldUiHost().closeDetail(worldUiHost().isDetailOpen(false));
    worldUiHost().closePicture();
}

Rect HeroMemberWnd::slotRect(int32_t slot) {
    // Slot i spans x 24 + 56i to 64 + 56i and y 8 to 60, so slot 2 runs from 136 to 176.
    return Rect{24 + kSlotStep * slot, 8, 64 + kSlotStep * slot, 60};
}

Rect HeroMemberWnd::pictureRect(int32_t slot) {
    const Rect r = slotRect(slot);
    // The picture is the slot's top 40 by 40 square; the level line below it runs from y 48 to 60.
    return Rect{r.left, r.top, r.left + kHeroMemberWndPictureSide, r.top + kHeroMemberWndPictureSide};
}

Rect HeroMemberWnd::levelRect(int32_t slot) {
    const Rect r = slotRect(slot);
    return Rect{r.left, r.top + 40, r.left + kHeroMemberWndPictureSide, r.top + 52};
}

Rect HeroMemberWnd::frontRect(int32_t slot) {
    // The toggles take the 16 pixels left of each slot: F from y 14 to 34, B from 34 to 54.
    return Rect{8 + kSlotStep * slot, 14, 24 + kSlotStep * slot, 34};
}

Rect HeroMemberWnd::backRect(int32_t slot) {
    return Rect{8 + kSlotStep * slot, 34, 24 + kSlotStep * slot, 54};
}

void HeroMemberWnd::setup() {
    name = "spot";
    wearSkin(0, 224);
    hasCloseBox = true;
    movable = true;
    layout(kClientWidth, kClientWidth, kContentHeight, kContentHeight, kHeaderHeight, true);
    present(false);
    // The title band stops 24 pixels short of the client's right edge, and its text is indented 16
    // pixels.
    titleBand = Rect{clientRect.left, clientRect.top, clientRect.right - 24, clientRect.top + kHeaderHeight};
    titleText = Rect{titleBand.left + 16, titleBand.top, titleBand.right, titleBand.bottom};
}

void HeroMemberWnd::reset(GameWindow* window, Player* player) {
    // The drag picture is removed before attach, so it leaves the window it was added to.
    removeDragPicture();
    attach(window, player);
    selectionHeld = false;
    selectedSlot = hoveredSlot = draggedSlot = dropSlot = kNoneValue;
    slotPersons.fill(nullptr);
    for (std::string& id : slotIds)
        id.clear();
    contentText.bitmap = &contentDC.bitmap;
    contentText.font = sharedFont(12, false);
    contentText.textColour = kHeroMemberWndWhite;
    windowText.bitmap = &windowPicture().bitmap;
    windowText.font = sharedFont(14, false);
    windowText.textColour = kHeroMemberWndTitleColour;
}

void HeroMemberWnd::open(const Point& clickPoint) {
    worldUiHost().closeUnitWindows(*this);
    // A window still shrinking away opens again from the start.
    if (closingStep != kNoneValue)
        FadeWnd::close(false);
    // The content is drawn without presenting before the window is measured and placed.
    draw(false);
    const int64_t w = rectWidth(windowRect), h = rectHeight(windowRect);
    const int64_t left = (int64_t(screenWidth) - w) / 2, top = (int64_t(screenHeight) - h) / 2;
    rect = Rect{saturateInt32(left), saturateInt32(top), saturateInt32(left + w), saturateInt32(top + h)};
    // An open window only presents again; a closed one fades in from the click point.
    if (isOpen(true)) {
        present(true);
    } else {
        const FadeSpec plan = makeFadeSpec(*this, 48, true, clickPoint, Point{32, 16}, kHeroMemberWndFadeSteps, kHeroMemberWndFadeSteps);
        FadeWnd::open(&plan);
    }
    playSoundNamed("open");
}

void HeroMemberWnd::drawToggles(int32_t slot, bool front) {
    plat::Bitmap& dst = contentDC.bitmap;
    Rect f = frontRect(slot), b = backRect(slot);
    // The chosen side is filled and raised, and the other gets the key colour and a bump edge.
    plat::fillRect(dst, f, front ? kHeroMemberWndFrontColour : plat::kTextKeyColour);
    plat::fillRect(dst, b, front ? plat::kTextKeyColour : kBackColour);
    plat::drawEdge(dst, f, front ? plat::EdgeRaised : plat::EdgeBump, plat::BorderRect);
    plat::drawEdge(dst, b, front ? plat::EdgeBump : plat::EdgeRaised, plat::BorderRect);
    const plat::Font* font = sharedFont(12, false);
    drawLine(dst, font, "F", frontRect(slot), kHeroMemberWndWhite);
    drawLine(dst, font, "B", backRect(slot), kHeroMemberWndWhite);
}

void HeroMemberWnd::drawSlot(int32_t slot) {
    // The slot must be filled; draw calls this only for slots whose person was found.
    const UnitData& unit = *slotPersons[slot];
    plat::Bitmap& dst = contentDC.bitmap;
    drawToggles(slot, unit.frontLine);
    const Rect s = slotRect(slot);
    const Rect box{s.left, s.top + 4, s.left + kHeroMemberWndPictureSide, s.top + kHeroMemberWndPictureSide};
    const plat::Bitmap* picture = getAtlasBitmap(unit.getImageName(true));
    if (picture && !picture->empty()) {
        // The picture is cut to at most 40 wide, centred, and 36 tall from its top. A 48-wide
        // picture gives w 40 and sx 4, drawn from box.left.
        const int32_t w = std::min(picture->width(), kHeroMemberWndPictureSide);
        const int32_t h = std::min(picture->height(), kHeroMemberWndPictureSide - 4);
        const int32_t sx = (picture->width() - w) / 2;
        const int32_t x = box.left + (kHeroMemberWndPictureSide - w) / 2;
        plat::colourKeyBlit(dst, Rect{x, box.top, x + w, box.top + h}, *picture, Rect{sx, 0, sx + w, h},
                            colorRefToRgb(atlasColourKey));
    }
    const plat::Font* font = sharedFont(12, false);
    // Units that have acted this turn get an "E" on a black box centred in the picture box; units
    // without gameData never do.
    if (unit.gameData && unit.hasActedThisTurn() && font) {
        const int32_t w = font->measure("E") + 2, h = font->height();
        const int32_t x = box.left + (kHeroMemberWndPictureSide - w) / 2, y = box.top + (int32_t(rectHeight(box)) - h) / 2;
        const Rect mark{x, y, x + w, y + h};
        plat::fillRect(dst, mark, 0x000000);
        drawLine(dst, font, "E", mark, kHeroMemberWndYellow);
    }
    drawLine(dst, font, "lv" + std::to_string(unit.level), levelRect(slot), kHeroMemberWndWhite);
}

void HeroMemberWnd::draw(bool present) {
    // Presenting a window that is not open is skipped; draw(false) always rebuilds the content.
    if (present && !isOpen(false))
        return;
    GameData& shown = data();
    // The generation seen is recorded so that syncRecords can tell when the slots may name
    // destroyed persons.
    seenGeneration = shown.recordGeneration;
    plat::Bitmap& dst = contentDC.bitmap;
    plat::fillRect(dst, Rect{0, 0, dst.width(), dst.height()}, plat::kTextKeyColour);
    plat::fillRect(windowPicture().bitmap, titleBand, plat::kTextKeyColour);
    Rect band = titleBand;
    plat::drawEdge(windowPicture().bitmap, band, plat::EdgeEtched, plat::BorderRect);

    // Slots are emptied before the refill, so a vacancy or an unknown member leaves a null slot.
    slotPersons.fill(nullptr);
    for (std::string& id : slotIds)
        id.clear();
    UnitData* leader = shown.playerPerson;
    if (leader) {
        const std::string title = leader->getName() + "の部隊";
        drawLine(windowPicture().bitmap, sharedFont(14, false), title, titleText, kHeroMemberWndTitleColour, LineAlign::Left, true);
        slotPersons[0] = leader;
        // At most kSlots - 1 members are read. A member not found leaves its slot null while later
        // slots still fill, so gaps can appear.
        for (int32_t i = 1; i < kSlots; ++i) {
            if (static_cast<size_t>(i - 1) >= leader->troopMembers.size())
                break;
            slotPersons[i] = shown.findPerson(leader->troopMembers[i - 1]);
        }
        std::string traced = title + ":";
        for (int32_t i = 0; i < kSlots; ++i) {
            if (!slotPersons[i])
                continue;
            // Ids are recorded only for the persons found.
            slotIds[i] = slotPersons[i]->id;
            drawSlot(i);
            traced += " " + slotPersons[i]->id + (slotPersons[i]->frontLine ? " F" : " B");
        }
        traceHeadless("heromember", traced);
    }

    // The selection survives only while the status window still shows that slot's person;
    // otherwise it is dropped.
    if (inSlots(selectedSlot) && slotPersons[selectedSlot] && slotPersons[selectedSlot] == statusPerson()) {
        plat::invertRect(dst, levelRect(selectedSlot));
    } else {
        selectedSlot = kNoneValue;
        selectionHeld = false;
    }
    // The dragged slot's picture is blanked, so it seems lifted into the drag picture.
    if (inSlots(draggedSlot))
        plat::fillRect(dst, pictureRect(draggedSlot), plat::kTextKeyColour);
    if (present)
        this->present(false);
}

void HeroMemberWnd::syncRecords() {
    if (data().recordGeneration == seenGeneration)
        return;
    // The slots may name destroyed persons: nothing held on to them survives.
    if (draggedSlot != kNoneValue) {
        draggedSlot = dropSlot = kNoneValue;
        removeDragPicture();
    }
    // The hover is forgotten, so the next hover shows its help and flash again.
    hoveredSlot = kNoneValue;
    draw(false);
    if (isOpen(false))
        present(false);
}

void HeroMemberWnd::act() {
    FadeWnd::act();
    if (isOpen(false))
        syncRecords();
}

void HeroMemberWnd::removeDragPicture() {
    if (gameWindow)
        gameWindow->removeFrontView(&dragView);
    if (dragView.texture)
        releaseTexture(dragView.texture.get());
    dragView.texture.reset();
}

void HeroMemberWnd::hideFlashMark() {
    if (gameWindow)
        buttonFlashMark.hide(gameWindow);
}

int32_t HeroMemberWnd::close(bool animate) {
    // Selection and status are dropped only when the window was not merely hidden before the close
    // and is not hidden after it.
    const bool onlyHidden = hidden;
    const int32_t closed = FadeWnd::close(animate);
    // Any drag ends on every close.
    if (draggedSlot != kNoneValue) {
        draggedSlot = dropSlot = kNoneValue;
        removeDragPicture();
    }
    if (!onlyHidden && !hidden) {
        closeStatus();
        selectedSlot = kNoneValue;
        selectionHeld = false;
    }
    return closed;
}

int32_t HeroMemberWnd::filledPictureAt(const Point& p) const {
    // Only filled slots answer here, whereas slotAt answers for any slot, filled or empty.
    for (int32_t i = 0; i < kSlots; ++i)
        if (slotPersons[i] && pointInRect(pictureRect(i), p))
            return i;
    return kNoneValue;
}

int32_t HeroMemberWnd::slotAt(const Point& p) const {
    for (int32_t i = 0; i < kSlots; ++i)
        if (pointInRect(slotRect(i), p))
            return i;
    return kNoneValue;
}

void HeroMemberWnd::dropMember(std::vector<std::string>& members, int32_t dragged, int32_t target) {
    const int64_t count = static_cast<int64_t>(members.size());
    // Slot numbers map to members[slot - 1]; the leader's slot 0 and out-of-range drags are
    // rejected.
    if (dragged < 1 || dragged > count || target < 1)
        return;
    const size_t from = static_cast<size_t>(dragged - 1);
    // A target past the last member moves the dragged one to the end: [a, b, c] with dragged 1 and
    // target 5 gives [b, c, a]. Otherwise the two swap: dragged 1 and target 3 give [c, b, a], and
    // target equal to dragged changes nothing.
    if (target > count) {
        std::string moved = members[from];
        members.erase(members.begin() + static_cast<std::ptrdiff_t>(from));
        members.push_back(std::move(moved));
        return;
    }
    std::swap(members[from], members[static_cast<size_t>(target - 1)]);
}

int32_t HeroMemberWnd::onPress(bool left, int32_t x, int32_t y) {
    syncRecords();
    const Point p = screenToContent(x, y);
    // While a drag is held, a press only tracks it: it moves the drop frame and the drag picture.
    if (draggedSlot != kNoneValue) {
        const int32_t i = slotAt(p);
        // The frame is redrawn only when the drop slot changes, and draw(true) wipes the old frame
        // first.
        if (i != kNoneValue && i != dropSlot) {
            draw(true);
            plat::Bitmap& dst = contentDC.bitmap;
            const Rect frame = slotRect(i);
            plat::frameRect(dst, frame, kDropColour);
            plat::frameRect(dst, Rect{frame.left + 1, frame.top + 1, frame.right - 1, frame.bottom - 1}, kDropColour);
            present(false);
            dropSlot = i;
        }
        // The drag picture keeps its size and follows the cursor 16 pixels up and left of it.
        const int64_t w = rectWidth(dragView.rect), h = rectHeight(dragView.rect);
        dragView.rect = Rect{saturateInt32(int64_t(x) - 16), saturateInt32(int64_t(y) - 16),
                             saturateInt32(int64_t(x) - 16 + w), saturateInt32(int64_t(y) - 16 + h)};
        dragView.layer = 100;
        if (gameWindow)
            gameWindow->raiseFrontView(&dragView);
        return kMouseHandled;
    }

    if (const int32_t i = filledPictureAt(p); i != kNoneValue) {
        UnitData& unit = *slotPersons[i];
        if (left) {
            // Inverting the old selection's level line a second time restores it.
            if (selectedSlot != kNoneValue && selectedSlot != i) {
                plat::invertRect(contentDC.bitmap, levelRect(selectedSlot));
                present(false);
            }
            // A repeated left click on the held selection does nothing; any hover clears
            // selectionHeld, so a later click opens the status again.
            if (selectionHeld && selectedSlot == i)
                return kMouseHandled;
            if (selectedSlot != i)
                plat::invertRect(contentDC.bitmap, levelRect(i));
            selectedSlot = i;
            selectionHeld = true;
            present(false);
            showStatus(unit);
            return kMouseHandled;
        }
        // The leader cannot be dragged; a right press on slot 0 is returned as paged.
        if (i == 0)
            return kMousePaged;
        makeDragImage(dragView, x - 16, y - 16, unit.getImageName(true));
        dragView.layer = 100;
        if (gameWindow)
            gameWindow->addFrontView(&dragView);
        playSoundNamed("drag");
        // The drop starts on the dragged slot itself, so a release without moving swaps it with
        // itself and changes nothing.
        draggedSlot = dropSlot = i;
        draw(true);
        return kMouseCapture;
    }

    // Even k is slot k / 2's front toggle and odd k its back toggle.
    for (int32_t k = 0; k < 2 * kSlots; ++k) {
        const int32_t slot = k / 2;
        if (!slotPersons[slot] || !pointInRect(k % 2 == 0 ? frontRect(slot) : backRect(slot), p))
            continue;
        slotPersons[slot]->frontLine = k % 2 == 0;
        drawToggles(slot, slotPersons[slot]->frontLine);
        present(false);
        playSoundNamed("change");
        return kMousePaged;
    }

    // Left presses elsewhere and presses off the content are ignored; a right press inside the
    // content is returned as paged.
    if (left || p.x == kOffContent)
        return kMouseIgnored;
    return kMousePaged;
}

int32_t HeroMemberWnd::onRelease(int32_t, int32_t) {
    syncRecords();
    if (draggedSlot == kNoneValue)
        return kMouseIgnored;
    const int32_t dragged = draggedSlot;
    // With no drop slot the target is the dragged slot itself, which dropMember leaves unchanged.
    const int32_t target = dropSlot == kNoneValue ? dragged : dropSlot;
    draggedSlot = dropSlot = kNoneValue;
    // The reorder applies to the current player person's list, whose slot numbers count from its
    // leader.
    if (UnitData* leader = data().playerPerson)
        dropMember(leader->troopMembers, dragged, target);
    draw(true);
    // The status window is closed after every drop.
    closeStatus();
    removeDragPicture();
    playSoundNamed("drop");
    return kMouseHandled;
}

int32_t HeroMemberWnd::onHover(int32_t x, int32_t y) {
    // Any hover ends the held selection, so the next left click on that slot shows the status
    // again.
    selectionHeld = false;
    syncRecords();
    const Point p = screenToContent(x, y);
    if (const int32_t i = filledPictureAt(p); i != kNoneValue) {
        if (i == hoveredSlot)
            return kMouseIgnored;
        hoveredSlot = i;
        closeHoverWindows();
        const UnitData& unit = *slotPersons[i];
        showTempStatus(unit);
        showHelp(unit.getMemberHelpText());
        flashRect(slotRect(i), true, false);
        return kMouseHandled;
    }
    // kWindowHovered marks that the window's own help is showing, so it is shown once per stay.
    if (hoveredSlot == kWindowHovered)
        return kMouseIgnored;
    closeHoverWindows();
    hoveredSlot = kWindowHovered;
    showHelp(kHeroMemberWndWindowHelp);
    hideFlashMark();
    return kMouseHandled;
}

int32_t HeroMemberWnd::onLeave() {
    // Leaving matters only when something was hovered; otherwise nothing is closed.
    if (hoveredSlot == kNoneValue)
        return kMouseIgnored;
    closeHoverWindows();
    worldUiHost().closeHelp(false);
    hoveredSlot = kNoneValue;
    hideFlashMark();
    return kMouseIgnored;
}
