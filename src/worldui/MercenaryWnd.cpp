/*
 * Runs the hiring window. It lists the tags of the context list named by the "mercenary" variable,
 * draws each entry with picture, names, level and price, and hires when a release lands on an
 * affordable entry. open binds the window to an employer, opens the troop window if needed and
 * places this window beside it. The employer is kept both as a pointer and by id, and is looked up
 * again after the record generation changes. After each release on an entry, this list, the troop
 * window's members and the main menu are redrawn.
 */
#include "worldui/MercenaryWnd.h"

#include "engine/GameMngBase.h"
#include "base/Globals.h"
#include "engine/ImageAtlas.h"
#include "engine/ImageManager.h"
#include "engine/ui/BoxButtons.h"
#include "engine/ui/ButtonFlashMark.h"
#include "engine/ui/FadeWndParts.h"
#include "engine/ui/SharedFonts.h"
#include "engine/ui/WindowText.h"
#include "base/HeadlessTrace.h"
#include "gamedata/GameData.h"
#include "gamedata/IntMath.h"
#include "gamedata/UnitData.h"
#include "platform/Raster.h"
#include "worldui/CharaWnd.h"
#include "worldui/ClassChgWnd.h"
#include "worldui/StatusWnd.h"
#include "worldui/WorldUiHost.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {

constexpr uint32_t kMercenaryWndTitleColour = 0xFFFF00;
constexpr uint32_t kAffordableColour = 0xFFFFFF;
constexpr uint32_t kMercenaryWndTooDearColour = 0xFFA0A0;
constexpr int32_t kMercenaryWndTextLeft = 60;
constexpr int32_t kMercenaryWndFadeSteps = 8;
constexpr const char* kHelp = "左クリックすると一人雇います。\n右クリックすると一部隊単位でまとめて雇えます。";
constexpr const char* kNoRoom = "部隊の最大数を越えてしまいます";

// A troop takes a new member only below seven entries, missing persons counted.
bool hasRoom(const UnitData& leader) {
    return leader.troopMembers.size() < static_cast<size_t>(CharaWnd::kMaxMembers);
}

} // namespace

MercenaryWnd::~MercenaryWnd() = default;

void MercenaryWnd::playSoundNamed(std::string_view sound) {
    runningManager().playSound(sound, nullptr);
}

void MercenaryWnd::showHelp(std::string_view text) {
    worldUiHost().showHelp(text);
}

// Built once at full content height; buildList later resizes the content to the entries.
void MercenaryWnd::setup() {
    name = "merce";
    wearSkin(0, 224);
    hasCloseBox = true;
    movable = true;
    layout(kWidth, kWidth, kContentHeight, kVisibleHeight, kHeaderHeight, true);
    present(false);
}

// Must run before use. It attaches the window, clears the press, hover and entries, and sets
// size-14 fonts for the content and title texts.
void MercenaryWnd::reset(GameWindow* window, Player* player) {
    attach(window, player);
    pressed = hovered = kNoneValue;
    entryCount = 0;
    contentText.bitmap = &contentDC.bitmap;
    contentText.font = sharedFont(14, false);
    contentText.textColour = kAffordableColour;
    windowText.bitmap = &windowPicture().bitmap;
    windowText.font = sharedFont(14, false);
    windowText.textColour = kMercenaryWndTitleColour;
}

Rect MercenaryWnd::pictureBox(int32_t index) {
    // Each picture box is 48 by 64 pixels and sits 4 pixels into its row, so entry i's box starts
    // at kRowHeight * i + 4.
    const int32_t top = kRowHeight * index;
    return Rect{4, top + 4, 52, top + 68};
}

bool MercenaryWnd::isHireable(const GameData& data, std::string_view tag) {
    // A tag is hireable when it names a unit record or a class record.
    return data.hasStructValue("unit", tag) || data.hasStructValue("class", tag);
}

UnitData* MercenaryWnd::employer() {
    if (employerId.empty())
        return nullptr;
    GameData& shown = data();
    // The pointer is looked up by id only when the record generation has moved since it was taken.
    // An id that is no longer found is cleared, so later calls return null at once.
    if (shown.recordGeneration != employerGeneration_) {
        employer_ = shown.findPerson(employerId);
        employerGeneration_ = shown.recordGeneration;
        if (!employer_)
            employerId.clear();
    }
    return employer_;
}

void MercenaryWnd::open(UnitData* person, const Point& clickPoint) {
    // A null person clears the employer id, which gives the general title instead of an employer's
    // name.
    classChgWnd.close(true);
    employer_ = person;
    employerId = person ? person->id : std::string();
    employerGeneration_ = data().recordGeneration;

    if (!charaWnd.isOpen(true))
        charaWnd.open(clickPoint);
    buildList(false);

    // While the troop window is still opening, its final rectangle is used. This window goes left
    // of the troop window when that window's centre lies in the right half of the screen,
    // otherwise right of it. For example, on an 800-wide screen with troops spanning 500 to 700,
    // the centre 600 is above 400, so left = 500 - width.
    const Rect troops = charaWnd.openingStep != kNoneValue ? charaWnd.finalRect : charaWnd.rect;
    const int64_t w = rectWidth(windowRect), h = rectHeight(windowRect);
    const int64_t centre = (int64_t(troops.left) + troops.right) / 2;
    const int64_t left = centre > screenWidth / 2 ? int64_t(troops.left) - w : int64_t(troops.right);
    const Rect placed{saturateInt32(left), troops.top, saturateInt32(left + w), saturateInt32(int64_t(troops.top) + h)};
    fadeOpenAt(*this, placed, clickPoint, 48, kMercenaryWndFadeSteps);
    playSoundNamed("open");
}

void MercenaryWnd::buildList(bool redraw) {
    // With redraw set, nothing happens unless the window is open.
    if (redraw && !isOpen(true))
        return;
    GameData& shown = data();
    plat::fillRect(contentDC.bitmap, contentRect, plat::kTextKeyColour);
    // Money is read once, so every entry is judged against the same amount.
    const int64_t money = shown.getVariable("money").value;

    const std::string listName = shown.getVariable("mercenary").text;
    const ScriptBlock list = shown.getContextList(listName);
    entryCount = 0;
    for (const ScriptElement* element : list.elements) {
        if (entryCount == kMaxEntries)
            break;
        // Elements that are not ScriptData are skipped, and at most kMaxEntries are kept.
        const auto* value = dynamic_cast<const ScriptData*>(element);
        if (!value)
            continue;
        // Price and affordability stay 0 and false until drawEntry fills them in. Only drawing can
        // make a box pressable.
        entries[entryCount] = Entry{value->text, pictureBox(entryCount), 0, false};
        ++entryCount;
    }

    // Sizes the content to kRowHeight per entry plus 8, keeping any opening on its course.
    resizeWhileOpening(*this, kWidth, kWidth, kRowHeight * entryCount + 8, kVisibleHeight);

    const UnitData* hirer = employer();
    const std::string title = hirer ? hirer->getName() + "の雇用" : std::string("傭兵の雇用");
    drawTitleBand(*this, kTitleHeight, title, kMercenaryWndTitleColour);

    contentText.bitmap = &contentDC.bitmap;
    for (int32_t i = 0; i < entryCount; ++i)
        drawEntry(i, money);
    traceHeadless("merce", title + " " + std::to_string(entryCount));
    if (redraw)
        present(false);
}

void MercenaryWnd::drawEntry(int32_t index, int64_t money) {
    GameData& shown = data();
    Entry& entry = entries[index];
    plat::Bitmap& dst = contentDC.bitmap;
    const bool known = isHireable(shown, entry.tag);
    UnitData person;
    shown.makeTempPerson(entry.tag, false, person);
    // The price comes from a temporary person made from the tag. The entry is affordable only when
    // the tag is known and money covers the price.
    entry.price = person.getUnitOrClassValue("price").number;
    entry.affordable = known && money >= entry.price;

    const Rect& box = entry.box;
    const int32_t boxWidth = static_cast<int32_t>(rectWidth(box)), boxHeight = static_cast<int32_t>(rectHeight(box));
    const plat::Bitmap* picture = known ? getAtlasBitmap(person.getImageName(true)) : nullptr;
    // A picture larger than the box is cropped around its centre, and a smaller one is centred in
    // the box. The atlas colour key is used for transparency.
    if (picture && !picture->empty()) {
        const int32_t w = std::min(picture->width(), boxWidth), h = std::min(picture->height(), boxHeight);
        const int32_t x = box.left + (boxWidth - w) / 2, y = box.top + (boxHeight - h) / 2;
        const int32_t sx = (picture->width() - w) / 2, sy = (picture->height() - h) / 2;
        plat::colourKeyBlit(dst, Rect{x, y, x + w, y + h}, *picture, Rect{sx, sy, sx + w, sy + h},
                            colorRefToRgb(atlasColourKey));
    }
    if (entry.affordable) {
        Rect edge = box;
        plat::drawEdge(dst, edge, plat::EdgeRaised, plat::BorderRect);
    }

    const uint32_t colour = entry.affordable ? kAffordableColour : kMercenaryWndTooDearColour;
    // The first text line starts at the box's top. The lines are 20, 24 and 20 pixels tall.
    const int32_t top = box.top - 4;
    const std::string race = shown.getUnitOrClassValue(entry.tag, "race").text;
    const std::string line1 = shown.getStructValue("unit", person.unitName, "name").text + " (" +
                              shown.getStructValue("race", race, "name").text + shown.contextText("race_suffix") +
                              ")";
    const std::string line2 = "Lv" + std::to_string(person.level) + "  " +
                              shown.getStructValue("class", person.className, "name").text;
    const plat::Font* font = contentText.font;
    drawLine(dst, font, line1, Rect{kMercenaryWndTextLeft, top + 4, kWidth, top + 24}, colour);
    drawLine(dst, font, line2, Rect{kMercenaryWndTextLeft, top + 24, kWidth, top + 48}, colour);
    drawLine(dst, font, std::to_string(entry.price), Rect{kMercenaryWndTextLeft, top + 48, kWidth, top + 68}, colour);
}

int32_t MercenaryWnd::close(bool animate) {
    // A window that was already hidden before the close leaves the temporary status window alone.
    const bool onlyHidden = hidden;
    const int32_t closed = FadeWnd::close(animate);
    if (!onlyHidden)
        closeTempStatus();
    return closed;
}

void MercenaryWnd::closeTempStatus() {
    tempStatusWnd.close(true);
}

BoxButtons MercenaryWnd::boxes() {
    return BoxButtons(*this, entryCount, [this](int32_t i) { return entries[i].box; });
}

int32_t MercenaryWnd::onPress(bool left, int32_t x, int32_t y) {
    // Only affordable boxes take a press. The button is remembered only when the press is
    // captured.
    const int32_t result = boxes().press(pressed, x, y, [this](int32_t i) { return entries[i].affordable; });
    if (result == kMouseCapture)
        pressedLeft = left;
    return result;
}

int32_t MercenaryWnd::onRelease(int32_t x, int32_t y) {
    if (pressed == kNoneValue)
        return kMouseIgnored;
    const int32_t i = boxes().release(pressed, x, y);
    // A release away from the pressed box ends the press without hiring.
    if (i == kNoneValue)
        return kMouseHandled;

    hire(i, pressedLeft);

    // Everything is redrawn after a release on the box, whatever hire returned, since money and
    // troops may have changed.
    buildList(true);
    charaWnd.buildMemberList(true);
    worldUiHost().redrawMainMenu();
    closeTempStatus();
    playSoundNamed("decide1");
    return kMouseHandled;
}

// A left release hires one recruit. A right release keeps hiring until money falls below the price
// or there is no room, and the count hired is returned. For example, with 1000 money, a price of
// 300 and no troop filling up, three are hired and 100 is left.
int32_t MercenaryWnd::hire(int32_t index, bool left) {
    GameData& shown = data();
    const std::string tag = entries[index].tag;
    const int64_t price = entries[index].price;
    if (!isHireable(shown, tag))
        return 0;
    UnitData* troopLeader = employer();
    // With an employer, the first recruit that cannot join the employer's troop falls back to the
    // general search. A later recruit that cannot join the troop being filled is deleted, and the
    // loop ends.
    bool firstHire = troopLeader != nullptr;
    int32_t hired = 0;
    for (;;) {
        int64_t money = shown.getVariable("money").value;
        if (money < price)
            break;
        UnitData* recruit = shown.createPerson(tag, false, false);
        if (troopLeader && !(hasRoom(*troopLeader) && UnitData::acceptsAsMember(*troopLeader, *recruit))) {
            if (!firstHire) {
                shown.deletePerson(recruit);
                break;
            }
            troopLeader = nullptr;
        }
        firstHire = false;

        UnitData* joined = troopLeader;
        bool headsTroop = false;
        if (!joined) {
            // Leaders are tried in sort-priority order. The first one with room that accepts the
            // recruit and shares its class, or its non-empty fkey, takes it.
            std::vector<UnitData*> leaders = shown.getActorLeaders();
            std::stable_sort(leaders.begin(), leaders.end(), UnitData::compareSortPriority);
            const std::string kind = shown.getStructValue("class", recruit->className, "fkey").text;
            for (UnitData* leader : leaders) {
                if (!hasRoom(*leader) || !UnitData::acceptsAsMember(*leader, *recruit))
                    continue;
                const bool sameKind =
                    leader->className == recruit->className ||
                    (!kind.empty() && shown.getStructValue("class", leader->className, "fkey").text == kind);
                if (sameKind) {
                    joined = leader;
                    break;
                }
            }
            // Failing that, the recruit founds a troop while there are fewer leaders than the
            // capacity variable. Only after that does any accepting leader with room take the
            // recruit.
            if (!joined && static_cast<int64_t>(leaders.size()) < shown.getVariable("capacity").value)
                headsTroop = true;
            if (!joined && !headsTroop) {
                for (UnitData* leader : leaders)
                    if (hasRoom(*leader) && UnitData::acceptsAsMember(*leader, *recruit)) {
                        joined = leader;
                        break;
                    }
            }
            if (!joined && !headsTroop) {
                shown.deletePerson(recruit);
                worldUiHost().showError(*this, kNoRoom);
                break;
            }
        }

        // Later recruits of the same run try the troop this one joined or founded first.
        recruit->isActor = true;
        if (headsTroop) {
            recruit->isLeader = true;
            troopLeader = recruit;
        } else {
            recruit->isLeader = false;
            joined->troopMembers.push_back(recruit->id);
            troopLeader = joined;
        }
        // Money is read again before the price is taken off, and the result is saturated to 32
        // bits.
        money = shown.getVariable("money").value;
        shown.setVariableInt("money", saturateInt32(money - price), true);
        ++hired;
        traceHeadless("hire", recruit->id + (headsTroop ? " leads a troop" : " joins " + troopLeader->id));
        if (left)
            break;
    }
    return hired;
}

int32_t MercenaryWnd::onHover(int32_t x, int32_t y) {
    const int32_t i = boxes().at(x, y);
    // Off the boxes, the help is shown only on first entering the window area, and the temporary
    // status and flash mark are taken away.
    if (i == kNoneValue) {
        if (hovered == kWindowHovered)
            return kMouseIgnored;
        hovered = kWindowHovered;
        showHelp(kHelp);
        closeTempStatus();
        if (gameWindow)
            buttonFlashMark.hide(gameWindow);
        return kMouseHandled;
    }
    if (i == hovered)
        return kMouseIgnored;
    hovered = i;
    {
        UnitData person;
        data().makeTempPerson(entries[i].tag, false, person);
        // A temporary person of the hovered tag is shown beside the window's top right.
        tempStatusWnd.showPerson(std::nullopt, rect.right, rect.top, person);
    }
    flashRect(entries[i].box, true, false);
    return kMouseHandled;
}

int32_t MercenaryWnd::onLeave() {
    // Clears what a hover showed only when something was hovered. Returns kMouseIgnored in every
    // case.
    if (hovered != kNoneValue) {
        if (gameWindow)
            buttonFlashMark.hide(gameWindow);
        closeTempStatus();
        worldUiHost().closeHelp(true);
        hovered = kNoneValue;
    }
    return kMouseIgnored;
}
