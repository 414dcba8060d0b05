/*
 * Two windows share this file. PoliticsWnd reads the context list "camp" or "politics" as triples
 * of label, target and detail tag. A target naming a spot becomes a raised button that opens
 * PoliWnd on that spot; label "@" adds a gap; anything else shows the named variable's value.
 * Hovering any entry shows its detail help. PoliWnd shows a spot's members as pictures in a grid.
 * A left release opens the hiring window for that person; a right release asks before erasing a
 * removable unit. Both windows keep ids and look records up at each use, and both open through
 * fadeOpen and moveTo.
 */
#include "worldui/PoliticsWnd.h"

#include "engine/GameMngBase.h"
#include "base/Globals.h"
#include "engine/ImageAtlas.h"
#include "engine/ImageManager.h"
#include "engine/ui/ButtonFlashMark.h"
#include "engine/ui/SharedFonts.h"
#include "engine/ui/WindowText.h"
#include "base/HeadlessTrace.h"
#include "gamedata/GameData.h"
#include "gamedata/IntMath.h"
#include "gamedata/PowerData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "worldui/HeroMenuWnd.h"
#include "worldui/MercenaryWnd.h"
#include "platform/Raster.h"
#include "worldui/WorldUiHost.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kPoliticsWndCaptionColour = 0x00FFFF;
constexpr uint32_t kPoliticsWndLabelColour = 0x00FFFF;
constexpr uint32_t kValueColour = 0xFFFF00;
constexpr uint32_t kPoliticsWndWhite = 0xFFFFFF;
// Passed as both step counts of the fade plan.
constexpr int32_t kPoliticsWndFadeSteps = 8;

// Grows out of its own centre on the screen.
void fadeOpen(FadeWnd& window, const Rect& placed) {
    // A window still shrinking away opens again from its new place.
    if (window.closingStep != kNoneValue)
        window.FadeWnd::close(false);
    window.rect = placed;
    // Summed in 64 bits so large coordinates cannot overflow: left 100 and right 500 give a centre
    // x of 300.
    const Point centre{static_cast<int32_t>((int64_t(placed.left) + placed.right) / 2),
                       static_cast<int32_t>((int64_t(placed.top) + placed.bottom) / 2)};
    const FadeSpec plan = makeFadeSpec(window, 32, true, centre, Point{32, 32}, kPoliticsWndFadeSteps, kPoliticsWndFadeSteps);
    window.FadeWnd::open(&plan);
}

// A new resting place; a window still growing keeps growing towards it.
void moveTo(FadeWnd& window, const Rect& placed) {
    // A window still opening keeps its animated rect and only its target changes; otherwise it
    // moves at once.
    if (window.openingStep != kNoneValue)
        window.finalRect = placed;
    else
        window.rect = placed;
}

// Right and bottom are added in 64 bits, and each coordinate is saturated into int32.
Rect sized(int64_t left, int64_t top, int64_t width, int64_t height) {
    return Rect{saturateInt32(left), saturateInt32(top), saturateInt32(left + width), saturateInt32(top + height)};
}

// Read without creating it: showing a value must not add a variable to the next save.
int32_t variableValue(GameData& data, std::string_view name) {
    // A missing variable shows as 0.
    return data.variableExists(name) ? data.getVariable(name).value : 0;
}

} // namespace

// The politics list.

PoliticsWnd::~PoliticsWnd() = default;

void PoliticsWnd::showHelp(std::string_view text) {
    worldUiHost().showHelp(text);
}

void PoliticsWnd::closeHelp() {
    worldUiHost().closeHelp(true);
}

// Opens the shared spot window, poliWnd, on the spot.
void PoliticsWnd::openSpot(SpotData& spot) {
    poliWnd.open(&spot);
}

void PoliticsWnd::setup() {
    name = "menu";
    wearSkin(0, 224);
    hasCloseBox = false;
    movable = true;
    // Laid out with a setup content height; refresh resizes the content to the list later.
    layout(kWidth, kWidth, kSetupContentHeight, kVisibleHeight, kHeaderHeight, true);
    present(false);
    const int32_t hl = clientRect.left, ht = clientRect.top;
    // The flag is the 32 px square at the client's top-left, and the caption runs from 40 to 200
    // px across it.
    flagRect = Rect{hl, ht, hl + 32, ht + 32};
    captionRect = Rect{hl + 40, ht, hl + 200, ht + 32};
}

void PoliticsWnd::reset(GameWindow* window, Player* player) {
    attach(window, player);
    pressed = hovered = kNoneValue;
    entryCount = 0;
    contentText.bitmap = &contentDC.bitmap;
    contentText.font = sharedFont(14, false);
    contentText.textColour = kPoliticsWndWhite;
    // Filling with the text key colour clears the content picture.
    plat::fillRect(contentDC.bitmap, contentRect, plat::kTextKeyColour);
    windowText.bitmap = &windowPicture().bitmap;
    windowText.font = sharedFont(14, true);
    windowText.textColour = kPoliticsWndCaptionColour;
}

// Camp mode means a player person with no player power; it picks both the list read and the
// caption.
bool PoliticsWnd::campMode(const GameData& data) {
    return data.playerPerson && !data.playerPower;
}

const char* PoliticsWnd::listName(const GameData& data) {
    return campMode(data) ? "camp" : "politics";
}

const char* PoliticsWnd::caption(const GameData& data) {
    return campMode(data) ? "キャンプウィンドウ" : "内政ウィンドウ";
}

// Three values make one row, capped at kMaxEntries rows. Example: 10 values give 3 rows, so the
// height is 3 times kRowPitch plus 4.
int32_t PoliticsWnd::contentHeight(size_t values) {
    const size_t rows = std::min<size_t>(values / 3, kMaxEntries);
    return static_cast<int32_t>(rows) * kRowPitch + 4;
}

Rect PoliticsWnd::placeBeside(const Rect& base, int64_t width, int64_t height) {
    // A base on the right half of the screen gets the window on its left, otherwise on its right;
    // the bottom is always the screen's bottom. With an 800 px screen, a base starting at 500 puts
    // the window's left at 500 minus its width.
    const int64_t left = base.left >= screenWidth / 2 ? int64_t(base.left) - width : int64_t(base.right);
    return sized(left, int64_t(screenHeight) - height, width, height);
}

void PoliticsWnd::refresh(bool onlyIfOpen, bool front) {
    if (onlyIfOpen && !isOpen(true))
        return;
    GameData& shown = data();
    const ScriptBlock list = shown.getContextList(listName(shown));
    std::vector<const std::string*> values;
    values.reserve(std::min<size_t>(list.elements.size(), kMaxEntries * 3));
    size_t valueCount = 0;
    // Only ScriptData elements count. All of them size the content, but only the first kMaxEntries
    // triples are kept, so entryCount never exceeds kMaxEntries.
    for (const ScriptElement* element : list.elements) {
        const auto* value = dynamic_cast<const ScriptData*>(element);
        if (!value)
            continue;
        ++valueCount;
        if (values.size() < size_t{kMaxEntries} * 3)
            values.push_back(&value->text);
    }

    // The new content height; an opening window keeps growing towards its new size.
    const Rect animated = rect;
    resize(kWidth, kWidth, contentHeight(valueCount), kVisibleHeight);
    if (openingStep != kNoneValue) {
        finalRect.right = static_cast<int32_t>(finalRect.left + rectWidth(rect));
        finalRect.bottom = static_cast<int32_t>(finalRect.top + rectHeight(rect));
        rect = animated;
    }

    plat::Bitmap& dst = contentDC.bitmap;
    plat::fillRect(dst, contentRect, plat::kTextKeyColour);
    contentText.bitmap = &dst;
    const plat::Font* font = sharedFont(14, false);
    entryCount = 0;
    pressed = kNoneValue;
    // Each entry moves the row down by its height plus 4: the first entry spans 4 to 36, the
    // second 40 to 72.
    Rect row{8, 4, 180, 36};
    std::string listed;
    // A trailing triple with fewer than three values is ignored.
    for (size_t i = 0; i + 2 < values.size(); i += 3) {
        const std::string& label = *values[i];
        const std::string& target = *values[i + 1];
        Entry& entry = entries[entryCount];
        // The spot test comes first, so "@" only makes a gap when its target names no spot. A gap
        // makes no entry and adds nothing to the trace.
        if (SpotData* spot = shown.findSpot(target)) {
            entry.id = spot->id;
            entry.kind = kSpotEntry;
            drawLine(dst, font, label, row, kPoliticsWndWhite);
            Rect edge = row;
            plat::drawEdge(dst, edge, plat::EdgeRaised, plat::BorderRect);
        } else if (label == "@") {
            row.top += kGap;
            row.bottom += kGap;
            continue;
        } else {
            entry.id = target;
            entry.kind = kVariableEntry;
            drawLine(dst, font, label, row, kPoliticsWndLabelColour, LineAlign::Left);
            drawLine(dst, font, std::to_string(variableValue(shown, target)), row, kValueColour, LineAlign::Right);
        }
        entry.detailTag = *values[i + 2];
        entry.box = row;
        ++entryCount;
        listed += " " + label;
        const int32_t pitch = row.bottom + 4 - row.top;
        row.top += pitch;
        row.bottom += pitch;
    }

    drawCaption(shown);
    traceHeadless("politics", std::string(listName(shown)) + ":" + listed);
    // Presented only on a refresh of an open window; open presents or fades in itself.
    if (onlyIfOpen)
        present(front);
}

void PoliticsWnd::drawCaption(GameData& shown) {
    // A layout turns the window picture's text white again.
    windowText.bitmap = &windowPicture().bitmap;
    windowText.textColour = kPoliticsWndCaptionColour;
    plat::Bitmap& dst = windowPicture().bitmap;
    plat::fillRect(dst, flagRect, plat::kTextKeyColour);
    plat::fillRect(dst, captionRect, plat::kTextKeyColour);
    // The flag is drawn only outside camp mode, for a player power whose flag image has a
    // non-empty first half. Only that half's top-left 32 px square is drawn.
    if (!campMode(shown) && shown.playerPower) {
        const std::string& flag = shown.playerPower->flagImage;
        if (const auto* halves = flag.empty() ? nullptr : getFlagBitmaps(flag);
            halves && halves->first && !halves->first->empty())
            plat::colourKeyBlit(dst, flagRect, *halves->first, Rect{0, 0, 32, 32}, colorRefToRgb(atlasColourKey));
    }
    drawLine(dst, windowText.font, caption(shown), captionRect, kPoliticsWndCaptionColour, LineAlign::Left);
}

void PoliticsWnd::open() {
    // Refreshed before placing, so windowRect already has the new content height. The base rect is
    // the hero menu's in camp mode and the main menu's otherwise.
    refresh(false, false);
    const Rect base = campMode(data()) ? heroMenuWnd.restingRect() : worldUiHost().mainMenuRestingRect();
    const Rect placed = placeBeside(base, rectWidth(windowRect), rectHeight(windowRect));
    moveTo(*this, placed);
    // An open window is only moved and presented; a closed one fades in at its new place.
    if (isOpen(true))
        present(true);
    else
        fadeOpen(*this, placed);
}

// Presses pass spotsOnly, so variable rows can never be pressed. Overlapping boxes resolve to the
// first entry.
int32_t PoliticsWnd::entryAt(int32_t x, int32_t y, bool spotsOnly) const {
    const Point p = screenToContent(x, y);
    for (int32_t i = 0; i < entryCount; ++i) {
        if (spotsOnly && entries[i].kind != kSpotEntry)
            continue;
        if (pointInRect(entries[i].box, p))
            return i;
    }
    return kNoneValue;
}

void PoliticsWnd::drawEntryEdge(int32_t index, uint32_t edge) {
    Rect r = entries[index].box;
    plat::drawEdge(contentDC.bitmap, r, edge, plat::BorderRect);
    present(false);
}

int32_t PoliticsWnd::onPress(bool left, int32_t x, int32_t y) {
    // A second press during a held one, or any right press, is taken but does nothing.
    if (pressed != kNoneValue || !left)
        return kMouseHandled;
    const int32_t i = entryAt(x, y, true);
    if (i == kNoneValue)
        return kMouseIgnored;
    // The pressed entry is drawn sunken and the mouse captured, so the release comes back here.
    pressed = i;
    drawEntryEdge(i, plat::EdgeBump);
    return kMouseCapture;
}

int32_t PoliticsWnd::onRelease(int32_t x, int32_t y) {
    if (pressed == kNoneValue)
        return kMouseIgnored;
    const int32_t i = pressed;
    pressed = kNoneValue;
    // The raised edge is restored whether or not the release lands on the entry; only a release
    // inside its box opens the spot.
    drawEntryEdge(i, plat::EdgeRaised);
    if (pointInRect(entries[i].box, screenToContent(x, y))) {
        // A spot destroyed since the list was drawn opens nothing rather than coming back.
        if (SpotData* spot = data().findSpot(entries[i].id))
            openSpot(*spot);
    }
    return kMouseHandled;
}

int32_t PoliticsWnd::onHover(int32_t x, int32_t y) {
    // Any entry, variable rows included, shows its help; a move within the same entry does not
    // show it again.
    const int32_t i = entryAt(x, y, false);
    if (i == kNoneValue) {
        onLeave();
        return kMouseIgnored;
    }
    if (i == hovered)
        return kMouseIgnored;
    hovered = i;
    flashRect(entries[i].box, true, false);
    // The tag names an item of the one tagless detail structure, as the detail window reads it.
    showHelp(data().getStructValue("detail", "detail", entries[i].detailTag).text);
    return kMouseHandled;
}

int32_t PoliticsWnd::onLeave() {
    // Only a window that showed something hides the flash mark and help, so repeated leaves cost
    // nothing.
    if (hovered != kNoneValue) {
        if (gameWindow)
            buttonFlashMark.hide(gameWindow);
        closeHelp();
        hovered = kNoneValue;
    }
    return kMouseIgnored;
}

// The politics units of a spot.

namespace {

constexpr uint32_t kGroupFrameColour = 0x00FFFF;
// Help shown while the mouse is on the spot window but on no person.
constexpr const char* kUnitsHelp = "キャラを左クリックすると雇用ウィンドウが表示されます。\n"
                                   "キャラを右クリックすると削除できます。\n"
                                   "トップバーを右クリックするとウィンドウを閉じます。";

} // namespace

PoliWnd::~PoliWnd() = default;

void PoliWnd::playSoundNamed(std::string_view sound) {
    runningManager().playSound(sound, nullptr);
}

void PoliWnd::showHelp(std::string_view text) {
    worldUiHost().showHelp(text);
}

void PoliWnd::closeHelp() {
    worldUiHost().closeHelp(true);
}

void PoliWnd::showDetail(const UnitData* person) {
    if (person)
        worldUiHost().openDetail(*person, true);
    else
        worldUiHost().closeDetail(true);
}

// The hiring window opens for the clicked person, placed by the screen point.
void PoliWnd::openHiring(UnitData& employer, const Point& screenPoint) {
    mercenaryWnd.open(&employer, screenPoint);
}

void PoliWnd::closeHiring(bool animate) {
    mercenaryWnd.close(animate);
}

void PoliWnd::setup() {
    name = "spot";
    wearSkin(1, 224);
    hasCloseBox = true;
    movable = true;
    layout(kWidth, kWidth, kContentHeight, kVisibleHeight, kHeaderHeight, true);
    present(false);
    titleRect = Rect{clientRect.left + 8, clientRect.top, clientRect.right - 8, clientRect.top + kHeaderHeight};
}

void PoliWnd::reset(GameWindow* window, Player* player) {
    attach(window, player);
    // Cell ids are cleared so no stale person is listed before the next refresh.
    cellCount = 0;
    for (std::string& id : cellIds)
        id.clear();
    pressed = hovered = kNoneValue;
    pressedLeft = true;
    candidateId.clear();
    for (int32_t i = 0; i < kCells; ++i)
        cells[i] = cellRect(i);
    windowText.bitmap = &windowPicture().bitmap;
    windowText.font = sharedFont(16, false);
    windowText.textColour = kPoliticsWndWhite;
    plat::fillRect(windowPicture().bitmap, titleRect, plat::kTextKeyColour);
}

// Column index % kColumns, row index / kColumns, each cell kCellSide square.
Rect PoliWnd::cellRect(int32_t index) {
    const int32_t left = kCellSide * (index % kColumns), top = kCellSide * (index / kColumns);
    return Rect{left, top, left + kCellSide, top + kCellSide};
}

// Priorities must already be sorted. When a run of group priorities gives way to any other,
// placement skips to the start of the next grid row; previous starts as the group priority, so a
// first non-group person moves from cell 0 to cell 0. Example with four columns: c = 6 becomes 8.
// Placement stops when the grid runs out, so the result can be shorter than the input.
std::vector<int32_t> PoliWnd::placeCells(std::span<const int32_t> sortedPriorities) {
    std::vector<int32_t> placed;
    int32_t c = 0;
    int32_t previous = kGroupPriority;
    for (const int32_t priority : sortedPriorities) {
        if (c >= kCells)
            break;
        if (previous == kGroupPriority && priority != kGroupPriority) {
            c = (c + kColumns - 1) / kColumns * kColumns;
            if (c >= kCells)
                break;
        }
        placed.push_back(c);
        previous = priority;
        ++c;
    }
    return placed;
}

// Found by id at every use: a pointer kept would outlive a world swapped or a record destroyed.
SpotData* PoliWnd::shownSpot() {
    return spotId.empty() ? nullptr : data().findSpot(spotId);
}

UnitData* PoliWnd::cellPerson(int32_t index) {
    // Returns null for cells skipped by placeCells (their ids are empty) and for persons no longer
    // found.
    if (index < 0 || index >= cellCount || cellIds[index].empty())
        return nullptr;
    return data().findPerson(cellIds[index]);
}

UnitData* PoliWnd::eraseCandidate() {
    return candidateId.empty() ? nullptr : data().findPerson(candidateId);
}

void PoliWnd::open(SpotData* spot) {
    // Hiring from the previously shown spot is closed before the spot changes; a null spot leaves
    // spotId empty and the grid empty.
    closeHiring(true);
    spotId = spot ? spot->id : std::string();
    refresh(false);
    const int64_t w = rectWidth(windowRect), h = rectHeight(windowRect);
    // Centred on the screen, coordinates kept in 64 bits until saturated.
    const Rect placed = sized((int64_t(screenWidth) - w) / 2, (int64_t(screenHeight) - h) / 2, w, h);
    moveTo(*this, placed);
    if (isOpen(true))
        present(true);
    else
        fadeOpen(*this, placed);
    playSoundNamed("open");
}

void PoliWnd::refresh(bool onlyIfOpen) {
    if (onlyIfOpen && !isOpen(true))
        return;
    GameData& shown = data();
    SpotData* spot = shownSpot();
    plat::fillRect(windowPicture().bitmap, titleRect, plat::kTextKeyColour);
    plat::fillRect(contentDC.bitmap, contentRect, plat::kTextKeyColour);
    if (spot)
        drawLine(windowPicture().bitmap, windowText.font, spot->getName(), titleRect, windowText.textColour);

    for (int32_t i = 0; i < cellCount; ++i)
        cellIds[i].clear();
    cellCount = 0;

    std::vector<UnitData*> persons;
    if (spot) {
        // Members whose records are gone are skipped.
        for (const std::string& id : spot->members)
            if (UnitData* person = shown.findPerson(id))
                persons.push_back(person);
    }
    // The stable sort keeps member order among equal priorities.
    std::stable_sort(persons.begin(), persons.end(),
                     [](const UnitData* a, const UnitData* b) { return a->sortPriority < b->sortPriority; });
    std::vector<int32_t> priorities;
    priorities.reserve(persons.size());
    for (const UnitData* person : persons)
        priorities.push_back(person->sortPriority);
    const std::vector<int32_t> placed = placeCells(priorities);
    std::string listed;
    // Persons beyond the placed cells are not shown. cellCount ends at the last used cell plus
    // one, so skipped cells lie inside it with empty ids.
    for (size_t k = 0; k < placed.size(); ++k) {
        const int32_t c = placed[k];
        cellIds[c] = persons[k]->id;
        drawPerson(*persons[k], c);
        cellCount = c + 1;
        listed += " " + persons[k]->id;
    }
    traceHeadless("poli", (spot ? spot->id : std::string("none")) + ":" + listed);
    if (onlyIfOpen)
        present(false);
}

// The picture is centred across the box, hung 4 px below the cell top and cut to the box. Example:
// a picture 20 px wider than the box starts at box.left - 10; left is clamped to box.left and sx =
// 10, so the source's 10 leftmost columns are skipped. Group units get a frame around the whole
// cell.
void PoliWnd::drawPerson(const UnitData& person, int32_t cell) {
    plat::Bitmap& dst = contentDC.bitmap;
    const Rect& r = cells[cell];
    const Rect box{r.left, r.top + 4, r.left + kCellSide, r.top + kCellSide};
    if (const plat::Bitmap* picture = getAtlasBitmap(person.getImageName(true)); picture && !picture->empty()) {
        // Centred across the box and hung from its top, cut to it.
        const int64_t x = box.left + (int64_t(kCellSide) - picture->width()) / 2;
        const int64_t left = std::max<int64_t>(x, box.left), right = std::min<int64_t>(x + picture->width(), box.right);
        const int64_t bottom = std::min<int64_t>(int64_t(box.top) + picture->height(), box.bottom);
        if (left < right && box.top < bottom) {
            const int32_t sx = static_cast<int32_t>(left - x);
            const Rect to{static_cast<int32_t>(left), box.top, static_cast<int32_t>(right), static_cast<int32_t>(bottom)};
            const Rect from{sx, 0, sx + static_cast<int32_t>(right - left), static_cast<int32_t>(bottom - box.top)};
            plat::colourKeyBlit(dst, to, *picture, from, colorRefToRgb(atlasColourKey));
        }
    }
    if (person.sortPriority == kGroupPriority)
        plat::frameRect(dst, r, kGroupFrameColour);
}

// The candidate is looked up again by id. If they are gone, nothing is erased and the id stays. If
// the spot is gone, the candidate is only forgotten.
void PoliWnd::eraseSelected() {
    UnitData* candidate = eraseCandidate();
    if (!candidate)
        return;
    if (SpotData* spot = shownSpot())
        spot->members.erase(candidate->id);
    candidateId.clear();
    refresh(true);
}

int32_t PoliWnd::close(bool animate) {
    // Read before closing: when the window was only hidden, the hiring window is left as it is.
    const bool onlyHidden = hidden;
    const int32_t closed = FadeWnd::close(animate);
    if (!onlyHidden)
        closeHiring(true);
    return closed;
}

int32_t PoliWnd::personCellAt(int32_t x, int32_t y) {
    // Only cells holding a current person can be hit.
    const Point p = screenToContent(x, y);
    for (int32_t i = 0; i < cellCount; ++i)
        if (pointInRect(cells[i], p) && cellPerson(i))
            return i;
    return kNoneValue;
}

int32_t PoliWnd::onPress(bool left, int32_t x, int32_t y) {
    // Either button starts a press; while one is held, further presses only keep the capture.
    if (pressed != kNoneValue)
        return kMouseCapture;
    const int32_t i = personCellAt(x, y);
    if (i == kNoneValue)
        return kMouseIgnored;
    pressed = i;
    pressedLeft = left;
    return kMouseCapture;
}

int32_t PoliWnd::onRelease(int32_t x, int32_t y) {
    if (pressed == kNoneValue)
        return kMouseIgnored;
    const int32_t i = pressed;
    pressed = kNoneValue;
    // Released outside the pressed cell, the click does nothing.
    if (!pointInRect(cells[i], screenToContent(x, y)))
        return kMouseHandled;
    UnitData* person = cellPerson(i);
    if (!person)
        return kMouseHandled;
    if (pressedLeft) {
        // Closed without animation and reopened, so the hiring window follows the new click point.
        closeHiring(false);
        openHiring(*person, Point{x, y});
        return kMouseHandled;
    }
    // Units marked "fix", masters and talents cannot be erased. Otherwise the id waits for the
    // dialog's answer, which eraseSelected acts on.
    if (person->getValue("politics").text == "fix" || person->isMaster || person->isTalent) {
        worldUiHost().showError(*this, "この内政ユニットは削除できません");
        return kMouseHandled;
    }
    candidateId = person->id;
    worldUiHost().showDialog(*this, "この内政ユニットを削除しますか？", "erase_poli", 2, 50, nullptr);
    closeHiring(true);
    return kMouseHandled;
}

int32_t PoliWnd::onHover(int32_t x, int32_t y) {
    const int32_t i = personCellAt(x, y);
    if (i != kNoneValue) {
        if (i != hovered) {
            hovered = i;
            showDetail(cellPerson(i));
            flashRect(cells[i], true, false);
        }
        return kMouseHandled;
    }
    // Off every person, the help and cleared detail are shown once and not repeated on each move.
    if (hovered == kWindowHovered)
        return kMouseIgnored;
    hovered = kWindowHovered;
    showHelp(kUnitsHelp);
    showDetail(nullptr);
    if (gameWindow)
        buttonFlashMark.hide(gameWindow);
    return kMouseHandled;
}

int32_t PoliWnd::onLeave() {
    // Only a window that showed help, detail or flash clears them.
    if (hovered != kNoneValue) {
        hovered = kNoneValue;
        closeHelp();
        showDetail(nullptr);
        if (gameWindow)
            buttonFlashMark.hide(gameWindow);
    }
    return kMouseIgnored;
}
