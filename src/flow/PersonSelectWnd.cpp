/*
 * Lists the persons of one power, or the neutral side's roamers and neutral-spot leaders, so that
 * a player can pick one to play, and handles mouse input over that list. `open` records the power,
 * places the window and calls `buildList`, which decides whether selection is forbidden, gathers
 * the persons, resizes the content and draws one row per person. Press, release and hover handlers
 * all map the cursor to a row through `rowAt`, and share `rows`, `pressedRow`, `hoveredRow`,
 * `forbidden` and `chosen`. A press captures the mouse, and only a release over the same row asks
 * the choice question and closes the windows.
 */
#include "flow/PersonSelectWnd.h"

#include "flow/GameManager.h"
#include "base/Globals.h"
#include "engine/ImageAtlas.h"
#include "engine/ImageManager.h"
#include "engine/ui/ButtonFlashMark.h"
#include "engine/ui/SharedFonts.h"
#include "flow/DetailWnd.h"
#include "flow/HelpWnd.h"
#include "flow/PictureWnd.h"
#include "flow/Player.h"
#include "flow/PowerSelectWnd.h"
#include "gamedata/GameData.h"
#include "gamedata/PowerData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "worldui/PowersInfoWnd.h"
#include "worldui/StatusWnd.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// The order of UnitData::compareBySortkey with each key read once: the key is a script look-up,
// too slow to repeat in every comparison over thousands of roamers.
void sortBySortkey(std::vector<UnitData*>& persons) {
    // Each key is paired with its person once, so the sort below compares plain numbers instead of
    // repeating the look-up.
    std::vector<std::pair<int32_t, UnitData*>> keyed;
    keyed.reserve(persons.size());
    for (UnitData* person : persons)
        keyed.emplace_back(person->getValue("sortkey").number, person);
    // Orders by sortkey ascending, then class name, then unit name; stable_sort keeps persons that
    // tie on all three in their input order.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        if (a.first != b.first)
            return a.first < b.first;
        if (a.second->className != b.second->className)
            return a.second->className < b.second->className;
        return a.second->unitName < b.second->unitName;
    });
    // Writes the sorted order back into the caller's vector in place.
    for (size_t k = 0; k < keyed.size(); ++k)
        persons[k] = keyed[k].second;
}

// The picture cell is 40 by 32 at x 4, so it ends at 44; the text starts at 50, and two 16-pixel
// lines fill the cell's 32-pixel height.
constexpr int32_t kCellLeft = 4;
constexpr int32_t kCellWidth = 40;
constexpr int32_t kCellHeight = 32;
constexpr int32_t kTextLeft = 50;
constexpr int32_t kPersonSelectWndLineHeight = 16;
constexpr uint32_t kTitleColour = 0xC8C8FF;
constexpr uint32_t kLevelColour = 0xFFFF80;
constexpr const char* kGeneralHelp = "勢力ではなく、一人の人材を選択してプレイします。";

// Only the exact text "off" turns the switch off; any other value, the empty text included, leaves
// it on.
bool scenarioSwitchOff(const GameData& data, std::string_view key) {
    return data.getStructValue("scenario", data.scenarioName, key).text == "off";
}

} // namespace

void PersonSelectWnd::setup() {
    name = "personselect";
    wearSkin(0, 234);
    hasCloseBox = true;
    movable = true;
    layout(kWidth, kWidth, 8000, kVisibleHeight, kTitleHeight, true);
    present(false);
    // The title strip is the top kTitleHeight of the client area; buildList clears and redraws it
    // each time.
    titleRect = Rect{clientRect.left, clientRect.top, clientRect.right, clientRect.top + kTitleHeight};
}

void PersonSelectWnd::reset(GameWindow* window, Player* player) {
    attach(window, player);
    // kNoneValue marks that no row is pressed or hovered.
    pressedRow = hoveredRow = kNoneValue;
    rowCount = 0;
    rows.clear();
    listedPower = nullptr;
    chosen = nullptr;
    forbidden = false;
    windowText.font = sharedFont(14, false);
    contentText.font = sharedFont(12, false);
}

// A scenario-wide "off" forbids every list. Otherwise the neutral side, whose id is empty, follows
// the scenario's enable_talent, and any other power follows its own. A forbidden list is still
// drawn, but presses on it are ignored.
bool PersonSelectWnd::listForbidden(const PowerData& power) {
    const GameData& data = *power.gameData;
    if (scenarioSwitchOff(data, "enable_select"))
        return true;
    if (power.id.empty())
        return scenarioSwitchOff(data, "enable_talent");
    return power.getValue("enable_talent").text == "off";
}

std::vector<UnitData*> PersonSelectWnd::listPersons(PowerData& power) {
    GameData& data = *power.gameData;
    const bool neutral = power.id.empty();
    std::vector<UnitData*> candidates;
    // Neutral candidates are the roamers followed by master or talent leaders of neutral spots,
    // sorted by sortkey; a power's own persons are sorted with talents first by rank.
    if (neutral) {
        candidates = data.getRoamers(nullptr, false);
        for (const auto& [spotName, spot] : data.spots) {
            if (!spot->isNeutral())
                continue;
            for (UnitData* leader : spot->getLeaders(false, false))
                if (leader->isMasterOrTalent())
                    candidates.push_back(leader);
        }
        sortBySortkey(candidates);
    } else {
        candidates = power.getPersons();
        std::stable_sort(candidates.begin(), candidates.end(), UnitData::compareByRankTalentFirst);
    }
    std::vector<UnitData*> listed;
    // Keeps only unplaced masters or talents whose enable_select is not "off". A neutral person
    // standing in a spot with politics is dropped. The loop stops at kMaxRows, so the window never
    // holds more rows than that.
    for (UnitData* person : candidates) {
        if (!person->isMasterOrTalent() || person->isPlaced)
            continue;
        if (person->getUnitValue("enable_select").text == "off")
            continue;
        if (neutral) {
            const SpotData* spot = person->getSpot();
            if (spot && spot->hasPolitics())
                continue;
        }
        listed.push_back(person);
        if (listed.size() == kMaxRows)
            break;
    }
    return listed;
}

bool PersonSelectWnd::masterBlocked(const UnitData& person) const {
    // A master can be chosen only while a power window exists and shows a power.
    return person.isMaster && (!powerWindow || !powerWindow->shownPower());
}

void PersonSelectWnd::open(PowerData& power) {
    listedPower = &power;
    chosen = nullptr;
    // A neutral list has no power to show beside it, so the power window is closed.
    if (power.id.empty() && powerWindow)
        powerWindow->close(true);
    // A list still shrinking away must not snap back to its old place when it opens again.
    if (closingStep != kNoneValue)
        FadeWnd::close(false);
    // The first placement centres the window in the width left over beside the power window. For
    // example, screen width 800, windowRect.right 200 and power width 300 give left (800 - 200 -
    // 300) / 2 = 150.
    const int64_t powerWidth = powerWindow ? powerWindow->windowRect.right : 0;
    int64_t left = (int64_t(screenWidth) - windowRect.right - powerWidth) / 2;
    int64_t top = (int64_t(screenHeight) - windowRect.bottom) / 2;
    placeWindow(*this, static_cast<int32_t>(left), static_cast<int32_t>(top));
    buildList();
    // buildList has resized the window, so an open power window now sets the place again: flush
    // against its left edge and centred vertically.
    if (powerWindow && powerWindow->isOpen(true)) {
        left = int64_t(powerWindow->restingRect().left) - windowRect.right;
        top = (int64_t(screenHeight) - windowRect.bottom) / 2;
        placeWindow(*this, static_cast<int32_t>(left), static_cast<int32_t>(top));
    }
    // An open window is only repainted; a closed one fades in from the power's capital.
    if (isOpen(true)) {
        present(true);
    } else {
        const FadeSpec plan = makeFadeSpec(*this, 48, false, capitalCentre(power), Point{32, 32}, 8, 8);
        FadeWnd::open(&plan);
    }
    helpWnd.keepSummaryClearOf(*this);
    playSoundNamed("open");
}

void PersonSelectWnd::buildList() {
    if (!listedPower)
        return;
    forbidden = listForbidden(*listedPower);
    const std::vector<UnitData*> persons = listPersons(*listedPower);
    rowCount = static_cast<int32_t>(persons.size());
    // The resting corner is read before the resize and restored after it, so rebuilding the list
    // does not move the window.
    const Rect kept = restingRect();
    resize(kWidth, kWidth, kRowHeight * rowCount + 4, kVisibleHeight);
    placeWindow(*this, kept.left, kept.top);
    plat::fillRect(contentDC.bitmap, contentRect, plat::kTextKeyColour);

    plat::fillRect(windowPicture().bitmap, titleRect, plat::kTextKeyColour);
    const std::string owner = listedPower->id.empty() ? std::string("中立勢力") : listedPower->getName();
    drawLine(windowPicture().bitmap, windowText.font, owner + "の人材", titleRect, kTitleColour);

    rows.assign(persons.size(), PersonRow{});
    for (int32_t k = 0; k < rowCount; ++k) {
        PersonRow& row = rows[k];
        row.person = persons[k];
        const int32_t top = kRowHeight * k;
        row.cell = Rect{kCellLeft, top, kCellLeft + kCellWidth, top + kCellHeight};
        // choosable is fixed when the list is built; onPress checks masterBlocked again because
        // the power window can change afterwards.
        row.choosable = !forbidden && !masterBlocked(*row.person);
        drawRow(k);
    }
}

void PersonSelectWnd::drawRow(int32_t k) {
    const PersonRow& row = rows[k];
    const UnitData& person = *row.person;
    GameData& data = *person.gameData;
    plat::Bitmap& dst = contentDC.bitmap;
    const plat::Bitmap* picture = getAtlasBitmap(person.getImageName(true));
    if (picture && !picture->empty()) {
        // The picture is cropped around its centre to at most 40 by 32, then centred in the cell.
        // A 64 by 64 picture gives w 40, h 32, source offsets 12 and 16, and no cell offset. A 32
        // by 32 picture is shifted 4 pixels right, and its source offsets are 0.
        const int32_t w = std::min(picture->width(), kCellWidth),
                      h = std::min(picture->height(), kCellHeight);
        const int32_t x = row.cell.left + (kCellWidth - w) / 2, y = row.cell.top + (kCellHeight - h) / 2;
        const int32_t sx = (picture->width() - w) / 2, sy = (picture->height() - h) / 2;
        plat::colourKeyBlit(dst, Rect{x, y, x + w, y + h}, *picture, Rect{sx, sy, sx + w, sy + h},
                            colorRefToRgb(atlasColourKey));
    }
    Rect edge = row.cell;
    // A raised edge marks a row that can be chosen; an etched edge marks one that cannot. drawEdge
    // takes the rect by reference, hence the copy.
    plat::drawEdge(dst, edge, row.choosable ? plat::EdgeRaised : plat::EdgeEtched, plat::BorderRect);

    const int32_t top = row.cell.top;
    // Shows the unit's name, followed in parentheses by the race's name and the race_suffix
    // context text.
    const std::string nameLine = data.getStructValue("unit", person.unitName, "name").text + " (" +
                                 data.getStructValue("race", person.raceName, "name").text +
                                 data.contextText("race_suffix") + ")";
    drawLine(dst, contentText.font, nameLine, Rect{kTextLeft, top, kWidth, top + kPersonSelectWndLineHeight},
                    0xFFFFFF);
    const std::string levelLine = "Lv" + std::to_string(person.level) + "  " +
                                  data.getStructValue("class", person.className, "name").text;
    drawLine(dst, contentText.font, levelLine,
                    Rect{kTextLeft, top + kPersonSelectWndLineHeight, kWidth, top + 2 * kPersonSelectWndLineHeight}, kLevelColour);
}

int32_t PersonSelectWnd::close(bool animate) {
    const bool onlyHidden = hidden;
    const int32_t closed = FadeWnd::close(animate);
    // When the window was only hidden, just the fade runs; a real close also shuts the status
    // window and an open power window.
    if (onlyHidden)
        return closed;
    tempStatusWnd.close(true);
    if (powerWindow && powerWindow->isOpen(true))
        powerWindow->close(animate);
    return closed;
}

int32_t PersonSelectWnd::rowAt(int32_t x, int32_t y) const {
    const Point p = screenToContent(x, y);
    // Only the picture column counts. A point in the gap below a row's 32-pixel cell maps to no
    // row, as does any point below the last row.
    if (p.y < 0 || p.x < kCellLeft || p.x >= kCellLeft + kCellWidth)
        return kNoneValue;
    const int32_t k = p.y / kRowHeight;
    if (k >= rowCount || p.y - k * kRowHeight >= kCellHeight)
        return kNoneValue;
    return k;
}

void PersonSelectWnd::drawRowEdge(int32_t row, uint32_t edge) {
    Rect r = rows[row].cell;
    plat::drawEdge(contentDC.bitmap, r, edge, plat::BorderRect);
    present(false);
}

int32_t PersonSelectWnd::onPress(bool, int32_t x, int32_t y) {
    if (forbidden)
        return kMouseIgnored;
    // While a row is held, further presses are absorbed without change.
    if (pressedRow != kNoneValue)
        return kMouseHandled;
    const int32_t row = rowAt(x, y);
    if (row == kNoneValue)
        return kMouseIgnored;
    if (masterBlocked(*rows[row].person) || !rows[row].choosable)
        return kMouseHandled;
    pressedRow = row;
    drawRowEdge(row, plat::EdgeBump);
    // Capturing the mouse makes sure the matching release reaches onRelease.
    return kMouseCapture;
}

int32_t PersonSelectWnd::onRelease(int32_t x, int32_t y) {
    if (pressedRow == kNoneValue)
        return kMouseIgnored;
    const int32_t held = pressedRow;
    // The held row is cleared first, so every path below leaves the window unpressed.
    pressedRow = kNoneValue;
    if (held < 0 || held >= static_cast<int32_t>(rows.size()))
        return kMouseHandled;
    // chosen is set even when the release falls off the row. Only a release over the held row asks
    // the question and closes this window and the powers info window.
    chosen = rows[held].person;
    drawRowEdge(held, plat::EdgeRaised);
    if (rowAt(x, y) != held)
        return kMouseHandled;
    if (controller)
        controller->showDialog(selectionQuestion(*chosen->gameData, "人物：  ", chosen->getName()),
                               "person_select", 2, 50, nullptr);
    close(true);
    powersInfoWnd.close(true);
    return kMouseHandled;
}

void PersonSelectWnd::closeHoverWindows() {
    tempStatusWnd.close(true);
    detailWnd.close(true);
    closePicture();
}

int32_t PersonSelectWnd::onHover(int32_t x, int32_t y) {
    const int32_t row = rowAt(x, y);
    if (row == kNoneValue) {
        closeHoverWindows();
        // kHelpShown keeps the general help from being shown again on every move outside the rows.
        if (hoveredRow != kHelpShown) {
            hoveredRow = kHelpShown;
            if (gameWindow)
                buttonFlashMark.hide(gameWindow);
            showHelp(kGeneralHelp);
        }
        return kMouseHandled;
    }
    // Hovering the same row again changes nothing, so the hover windows are not reopened on each
    // move.
    if (row == hoveredRow)
        return kMouseHandled;
    hoveredRow = row;
    UnitData& person = *rows[row].person;
    GameData& data = *person.gameData;
    showHelp(person.getMemberHelpText());
    // The status window opens at the list's right edge, 80 pixels above its top.
    tempStatusWnd.showPerson(std::nullopt, rect.right, rect.top - 80, person);
    detailWnd.openFor(person, true);
    closePicture();
    const std::string picture = person.getValue("picture").text;
    if (!picture.empty()) {
        const Rect& detail = detailWnd.finalRect;
        // The picture sits right of the detail window, moved by picture_shift and clamped to the
        // int32 range. It aligns with the detail window's bottom when picture_floor is "bottom",
        // and with its top otherwise.
        const int64_t x = int64_t(detail.right) + person.getValue("picture_shift").number;
        const int32_t y = data.contextText("picture_floor") == "bottom" ? detail.bottom : detail.top;
        showPicture(2, picture, static_cast<int32_t>(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX)), y);
    }
    flashRect(rows[row].cell, true, false);
    return kMouseHandled;
}

int32_t PersonSelectWnd::onLeave() {
    // Only a window that has a hovered row or shown help closes the hover windows. Both paths
    // report the mouse as ignored.
    if (hoveredRow == kNoneValue)
        return kMouseIgnored;
    hoveredRow = kNoneValue;
    tempStatusWnd.close(true);
    detailWnd.close(true);
    helpWnd.close(false);
    closePicture();
    if (gameWindow)
        buttonFlashMark.hide(gameWindow);
    return kMouseIgnored;
}

void PersonSelectWnd::playSoundNamed(std::string_view soundName) {
    gameManager.playSound(soundName, nullptr);
}

void PersonSelectWnd::showHelp(std::string_view text) {
    helpWnd.showText(text);
}
