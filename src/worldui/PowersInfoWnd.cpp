/*
 * Builds and drives the powers list on the shared InfoListWnd table. buildList collects each power
 * on the map into a row, keys the rows by the chosen column through sortKey, stable-sorts them and
 * draws as many as fitRows leaves in drawnRows. A row keeps a power pointer and its id, so
 * refindRows and rowPower can find the power again by id after records are destroyed. Friendship
 * and treaty length are read from script variables named after the power pair, and no variable is
 * created. Pressing a row scrolls the map to the power's capital, hovering a row rings its spots
 * and shows its treaties, and leaving the window clears those marks.
 */
#include "worldui/PowersInfoWnd.h"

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
#include "gamedata/ScriptVar.h"
#include "gamedata/SpotData.h"
#include "gamedata/StrengthMemo.h"
#include "gamedata/UnitData.h"
#include "platform/Raster.h"
#include "world/Spot.h"
#include "worldui/WorldUiHost.h"

#include <algorithm>
#include <climits>

namespace {

// Left and right content x of each of the seven columns, shared by the table, columnSpan and the
// cells; column 2, for example, spans 230 to 290.
constexpr int32_t kPowersInfoWndSpans[PowersInfoWnd::kColumns][2] = {{0, 160},   {160, 230}, {230, 290}, {290, 350},
                                                         {350, 410}, {410, 460}, {460, 520}};
constexpr const char* const kPowersInfoWndCaptions[PowersInfoWnd::kColumns] = {"勢力名", "友好度", "総戦力", "総収入",
                                                                  "軍資金", "領地数", "ユニット数"};
// Colour and mark kind handed to ringSpot for every spot of the hovered power.
constexpr uint32_t kPowersInfoWndSpotMarkColour = 0xFF2020;
constexpr int32_t kPowersInfoWndSpotMarkKind = 29;
// The name text starts 36 pixels into the name cell, past the flag, which is clipped to at most 32
// pixels wide.
constexpr int32_t kFlowLeft = 36;
// Right edge of the row flash, which is the right end of the last column span.
constexpr int32_t kPowersInfoWndRowFlashRight = 520;
// Table description handed to InfoListWnd; the content height leaves room for all kMaxRows rows.
constexpr InfoListWnd::Table kPowersInfoWndTable{"powerinfo",
                                    PowersInfoWnd::kWidth,
                                    PowersInfoWnd::kContentHeight,
                                    PowersInfoWnd::kVisibleHeight,
                                    PowersInfoWnd::kRowHeight,
                                    PowersInfoWnd::kMaxRows,
                                    PowersInfoWnd::kColumns,
                                    kPowersInfoWndSpans};

// Treaties run to their end turn; -1 never ends.
int32_t leagueTurnsLeft(const GameData& data, const PowerData& a, const PowerData& b) {
    // Looks the pair variable up without creating it; an unset pair has no treaty and gives 0
    // turns.
    const ScriptVar* end = data.peekVariable(GameData::pairName("@leg_", a.id, b.id));
    if (!end)
        return 0;
    // An end turn of -1 maps to INT32_MAX, so the pair stays allied on every turn.
    if (end->value == -1)
        return INT32_MAX;
    // Remaining turns, never negative: an end of 12 on turn 10 leaves 2 (allied), and an end of 10
    // on turn 10 leaves 0 (not allied).
    return saturateInt32(std::max<int64_t>(int64_t(end->value) - data.currentTurn(), 0));
}

} // namespace

PowersInfoWnd::PowersInfoWnd() : InfoListWnd(kPowersInfoWndTable) {}

PowersInfoWnd::~PowersInfoWnd() = default;

void PowersInfoWnd::scrollMapTo(int32_t x, int32_t y) {
    worldUiHost().scrollTo(*this, x, y);
}

void PowersInfoWnd::setup() {
    setUpTable();
}

void PowersInfoWnd::reset(GameWindow* window, Player* player) {
    // Rows are dropped after the table reset, so no power pointer from an earlier game stays
    // listed.
    resetTable(window, player);
    rows.clear();
}

Rect PowersInfoWnd::columnSpan(int32_t column) {
    // Only the x range is filled in; top and bottom stay 0.
    return Rect{kPowersInfoWndSpans[column][0], 0, kPowersInfoWndSpans[column][1], 0};
}

Rect PowersInfoWnd::nameCell(int32_t row) {
    // Cell of column 0 in the given row, taken from the same table the list draws with.
    return tableCell(kPowersInfoWndTable, 0, row);
}

std::string_view PowersInfoWnd::caption(int32_t column) const {
    return kPowersInfoWndCaptions[column];
}

PowerData* PowersInfoWnd::referencePower(GameData& data) {
    // Falls back to the power of the played person when the player has no power of its own; a
    // power with an empty id counts as none.
    PowerData* power = data.playerPower;
    if (!power && data.playerPerson)
        power = data.playerPerson->getPower();
    return power && !power->id.empty() ? power : nullptr;
}

int32_t PowersInfoWnd::friendshipOf(const GameData& data, const PowerData* a, const PowerData* b) {
    if (!a || !b)
        return kNoneValue;
    // Read as the game reads it (an unset pair counts 0) without leaving a variable behind.
    const ScriptVar* kept = data.peekVariable(GameData::pairName("@frd_", a->id, b->id));
    return kept ? kept->value : 0;
}

bool PowersInfoWnd::allied(const GameData& data, const PowerData& a, const PowerData& b) {
    return leagueTurnsLeft(data, a, b) > 0;
}

// Column 1 ranks the reference power itself at kOwnFriendshipKey and every other power by its
// stored friendship; with no reference, friendshipOf returns none for every power. An unknown
// column keys every row at 0, so the stable sort leaves the collection order unchanged.
int64_t PowersInfoWnd::sortKey(GameData& data, const PowerData& power, const PowerData* reference, int32_t column) {
    switch (column) {
    case 0:
        return textNameKey(power.id);
    case 1:
        if (reference == &power)
            return kOwnFriendshipKey;
        return friendshipOf(data, reference, &power);
    case 2:
        return power.getTotalValue();
    case 3:
        return power.getIncome();
    case 4:
        return power.money;
    case 5:
        return static_cast<int64_t>(power.getSpots().size());
    case 6:
        return power.countPersons();
    default:
        return 0;
    }
}

void PowersInfoWnd::open() {
    // Opening always lists by name ascending and does not present from inside buildList;
    // openCentred presents the window.
    skinAlpha = configuredSkinAlpha;
    buildList(0, false, false);
    openCentred();
}

void PowersInfoWnd::buildList(int32_t column, bool descending, bool presentAfter) {
    // A redraw request for a closed list does nothing, and so does an out-of-range column; either
    // way the old rows stay.
    if (presentAfter && !isOpen(true))
        return;
    if (column < 0 || column >= kColumns)
        return;
    GameData& shown = data();
    // Sorting by strength and drawing it sum each power's spots once, reading the script values
    // of each kind of person once.
    const PowerData::TotalValueMemo memo;
    const StrengthMemo strengths;
    const PowerData* reference = referencePower(shown);
    rows.clear();
    // Only powers placed on the map get a row; each row copies the id so it can be found again
    // later.
    for (const auto& [id, power] : shown.powers) {
        if (!power->isOnMap())
            continue;
        Row row;
        row.power = power.get();
        row.id = power->id;
        row.keys.primary = sortKey(shown, *power, reference, column);
        rows.push_back(std::move(row));
    }
    // Records are noted before sorting, presumably so the base class can tell later whether rows
    // must be found again.
    noteRecords(shown);
    // Collected in id order; equal keys keep it.
    std::stable_sort(rows.begin(), rows.end(), [descending](const Row& a, const Row& b) {
        return listKeysBefore(a.keys, b.keys, descending);
    });
    // fitRows sets drawnRows, which limits both the drawing and the traced id list, for example "a
    // b c" for three drawn powers.
    fitRows(rows.size());
    clearTable();
    std::string listed;
    for (int32_t i = 0; i < drawnRows; ++i) {
        drawRow(shown, i, reference);
        listed += (i ? " " : "") + rows[i].id;
    }
    traceHeadless("powerinfo", listed);
    if (presentAfter)
        present(false);
}

void PowersInfoWnd::sortByHead(int32_t column, bool descending) {
    buildList(column, descending, true);
}

void PowersInfoWnd::drawRow(GameData& shown, int32_t index, const PowerData* reference) {
    // The flag image is optional, and a missing bitmap only leaves the flag area empty.
    const PowerData& power = *rows[index].power;
    plat::Bitmap& dst = contentDC.bitmap;
    const uint32_t colour = rowColour(index);
    const Rect nameRect = cell(0, index);
    const int32_t top = nameRect.top, bottom = nameRect.bottom;
    if (!power.flagImage.empty()) {
        if (const auto* halves = getFlagBitmaps(power.flagImage); halves && halves->first) {
            const int32_t w = std::min(halves->first->width(), 32), h = std::min(halves->first->height(), kRowHeight);
            plat::colourKeyBlit(dst, Rect{nameRect.left, top, nameRect.left + w, top + h}, *halves->first,
                                Rect{0, 0, w, h}, colorRefToRgb(atlasColourKey));
        }
    }
    drawLine(dst, sharedFont(12, false), power.getName(),
             Rect{nameRect.left + kFlowLeft, top, nameRect.right, bottom}, colour, LineAlign::Left, true);

    // The friendship cell stays blank without a reference power. An allied pair gets a smaller
    // font so the alliance mark fits in the cell.
    if (const int32_t friendship = friendshipOf(shown, reference, &power); friendship != kNoneValue) {
        if (allied(shown, *reference, power))
            drawLine(dst, sharedFont(12, false), std::to_string(friendship) + "(同盟)", cell(1, index), colour);
        else
            drawLine(dst, sharedFont(14, false), std::to_string(friendship), cell(1, index), colour);
    }
    // Figures for columns 2 to 6 in column order; the loop reads figures[c - 2].
    const int64_t figures[] = {power.getTotalValue(), power.getIncome(), power.money,
                               static_cast<int64_t>(power.getSpots().size()), power.countPersons()};
    for (int32_t c = 2; c < kColumns; ++c)
        drawLine(dst, sharedFont(14, false), std::to_string(figures[c - 2]), cell(c, index), colour);
    frameRow(index);
}

void PowersInfoWnd::refindRows(GameData& shown, bool sameData) {
    // With data from another game the pointers are cleared, and rowPower then returns none.
    for (Row& row : rows)
        row.power = sameData ? shown.findPower(row.id) : nullptr;
}

PowerData* PowersInfoWnd::rowPower(int32_t row) {
    // Rows that are out of range or not drawn give none. refindRecords may re-run refindRows
    // before the pointer is read.
    if (row < 0 || row >= drawnRows || row >= static_cast<int32_t>(rows.size()))
        return nullptr;
    refindRecords();
    return rows[row].power;
}

int32_t PowersInfoWnd::onPress(bool left, int32_t x, int32_t y) {
    // Presses on the column heads are handled by the base class first.
    if (const int32_t result = pressHead(left, x, y); result != kMouseIgnored)
        return result;
    const int32_t row = rowAt(x, y);
    PowerData* power = rowPower(row);
    if (!power)
        return kMouseIgnored;
    const Spot* capital = power->getCapitalSpot();
    if (!capital || !capital->isShown())
        return kMouseIgnored;
    // Scrolls so the capital's centre sits at the screen centre: a capital at (900,700) on an
    // 800x600 screen scrolls to (500,400). The sums are widened and saturated so they cannot
    // overflow.
    scrollMapTo(saturateInt32(int64_t(capital->centreX()) - screenWidth / 2),
                saturateInt32(int64_t(capital->centreY()) - screenHeight / 2));
    return kMousePaged;
}

void PowersInfoWnd::clearRowHover() {
    worldUiHost().closeSecondMenu(true);
    worldUiHost().hideSpotMarks(*this);
}

int32_t PowersInfoWnd::onHover(int32_t x, int32_t y) {
    // The head hover takes priority over the rows.
    if (hoverHead(x, y))
        return kMouseHandled;
    if (const int32_t row = rowAt(x, y); row != kNoneValue) {
        PowerData* power = rowPower(row);
        // Hovering the row that is already marked does nothing, so the rings and help are not
        // redrawn on every move.
        if (!power || hovered == kRowItem + row)
            return kMouseHandled;
        hovered = kRowItem + row;
        // The second menu is closed only when the hovered power is the player's own.
        if (power == data().playerPower)
            worldUiHost().closeSecondMenu(true);
        // Old rings are cleared before the new power's spots are ringed, so only one power is
        // marked at a time.
        worldUiHost().hideSpotMarks(*this);
        for (SpotData* spot : power->getSpots())
            ringSpot(*spot, kPowersInfoWndSpotMarkKind, kPowersInfoWndSpotMarkColour);
        showHelp(power->getTreatyText());
        flashRow(row, kPowersInfoWndRowFlashRight);
        return kMouseHandled;
    }
    // kElsewhere is recorded so that the clearing below runs only once each time the mouse moves
    // off the rows.
    if (hovered == kElsewhere)
        return kMouseHandled;
    hovered = kElsewhere;
    worldUiHost().closeHelp(true);
    clearRowHover();
    if (gameWindow)
        buttonFlashMark.hide(gameWindow);
    return kMouseHandled;
}

int32_t PowersInfoWnd::onLeave() {
    // Zone colours are turned off only when something was hovered, before the base class handles
    // the leave.
    if (hovered != kNoneValue)
        data().showZoneColors(false);
    return InfoListWnd::onLeave();
}
