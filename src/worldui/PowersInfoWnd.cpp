#include "worldui/PowersInfoWnd.h"

#include "engine/GameManager.h"
#include "engine/Globals.h"
#include "engine/ImageAtlas.h"
#include "engine/ImageManager.h"
#include "engine/ui/ButtonFlashMark.h"
#include "engine/ui/SharedFonts.h"
#include "engine/ui/WindowText.h"
#include "flow/GameEvent.h"
#include "flow/GlobalWindows.h"
#include "flow/HeadlessTrace.h"
#include "flow/HelpWnd.h"
#include "flow/MenuWnd.h"
#include "flow/Player.h"
#include "gamedata/GameData.h"
#include "gamedata/IntMath.h"
#include "gamedata/PowerData.h"
#include "gamedata/ScriptVar.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "platform/Raster.h"
#include "world/Spot.h"

#include <algorithm>
#include <climits>

namespace {

constexpr int32_t kSpans[PowersInfoWnd::kColumns][2] = {{0, 160},   {160, 230}, {230, 290}, {290, 350},
                                                         {350, 410}, {410, 460}, {460, 520}};
constexpr const char* const kCaptions[PowersInfoWnd::kColumns] = {"勢力名", "友好度", "総戦力", "総収入",
                                                                  "軍資金", "領地数", "ユニット数"};
constexpr const char* kHeadHelp = "左クリックで降順、右クリックで昇順でソートします。";
constexpr uint32_t kHeadColour = 0xFFC800;
constexpr uint32_t kCellFrame = 0xC8C8FF;
constexpr uint32_t kSpotMarkColour = 0xFF2020;
constexpr int32_t kSpotMarkKind = 29;
constexpr int32_t kHeadHeight = 32;
constexpr int32_t kFlowLeft = 36;
constexpr int32_t kRowFlashRight = 520;
constexpr int32_t kFadeSteps = 8;

// Treaties run to their end turn; -1 never ends.
int32_t leagueTurnsLeft(const GameData& data, const PowerData& a, const PowerData& b) {
    const ScriptVar* end = data.peekVariable(GameData::pairName("@leg_", a.id, b.id));
    if (!end)
        return 0;
    if (end->value == -1)
        return INT32_MAX;
    return saturateInt32(std::max<int64_t>(int64_t(end->value) - data.currentTurn(), 0));
}

} // namespace

PowersInfoWnd::~PowersInfoWnd() = default;

GameData& PowersInfoWnd::data() const {
    return controller && controller->gameData ? *controller->gameData : gameManager.gameData;
}

void PowersInfoWnd::playSoundNamed(std::string_view sound) {
    gameManager.playSound(sound, nullptr);
}

void PowersInfoWnd::showHelp(std::string_view text) {
    helpWnd.showText(text);
}

void PowersInfoWnd::scrollMapTo(int32_t x, int32_t y) {
    if (controller)
        controller->scrollTo(x, y);
}

void PowersInfoWnd::setup() {
    name = "powerinfo";
    wearSkin(0, 255);
    hasCloseBox = true;
    movable = true;
    layout(kWidth, kWidth, kContentHeight, kVisibleHeight, kHeaderHeight, true);
    present(false);
}

void PowersInfoWnd::reset(GameWindow* window, Player* player) {
    attach(window, player);
    pressed = hovered = kNoneValue;
    pressedLeft = false;
    rows.clear();
    drawnRows = 0;
    rowsData_ = nullptr;
    windowText.bitmap = &windowDC.bitmap;
    windowText.font = sharedFont(12, false);
    windowText.textColour = kHeadColour;
    contentText.bitmap = &contentDC.bitmap;
    contentText.font = sharedFont(12, false);
    contentText.textColour = 0xFFFFFF;
}

Rect PowersInfoWnd::columnSpan(int32_t column) {
    return Rect{kSpans[column][0], 0, kSpans[column][1], 0};
}

Rect PowersInfoWnd::headRect(int32_t column) const {
    return Rect{clientRect.left + kSpans[column][0], clientRect.top, clientRect.left + kSpans[column][1],
                clientRect.top + kHeadHeight};
}

Rect PowersInfoWnd::nameCell(int32_t row) {
    return Rect{kSpans[0][0], kRowHeight * row, kSpans[0][1], kRowHeight * (row + 1)};
}

PowerData* PowersInfoWnd::referencePower(GameData& data) {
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
    skinAlpha = configuredSkinAlpha;
    buildList(0, false, false);
    const int64_t w = rectWidth(windowRect), h = rectHeight(windowRect);
    const int64_t left = (int64_t(screenWidth) - w) / 2, top = (int64_t(screenHeight) - h) / 2;
    const Rect centred{saturateInt32(left), saturateInt32(top), saturateInt32(left + w), saturateInt32(top + h)};
    if (openingStep != kNoneValue)
        finalRect = centred;
    // A list still shrinking away opens again from the centre.
    if (closingStep != kNoneValue)
        FadeWnd::close(false);
    rect = centred;
    if (isOpen(true)) {
        present(true);
    } else {
        const Point centre{saturateInt32(left + w / 2), saturateInt32(top + h / 2)};
        const FadeSpec plan = makeFadeSpec(*this, 48, true, centre, Point{32, 32}, kFadeSteps, kFadeSteps);
        FadeWnd::open(&plan);
    }
    playSoundNamed("open");
}

void PowersInfoWnd::buildList(int32_t column, bool descending, bool presentAfter) {
    if (presentAfter && !isOpen(true))
        return;
    if (column < 0 || column >= kColumns)
        return;
    GameData& shown = data();
    // Sorting by strength and drawing it sum each power's spots once.
    const PowerData::TotalValueMemo memo;
    const PowerData* reference = referencePower(shown);
    rows.clear();
    for (const auto& [id, power] : shown.powers) {
        if (!power->isOnMap())
            continue;
        Row row;
        row.power = power.get();
        row.id = power->id;
        row.keys.primary = sortKey(shown, *power, reference, column);
        rows.push_back(std::move(row));
    }
    rowsData_ = &shown;
    rowsGeneration_ = shown.recordGeneration;
    // Collected in id order; equal keys keep it.
    std::stable_sort(rows.begin(), rows.end(), [descending](const Row& a, const Row& b) {
        return listKeysBefore(a.keys, b.keys, descending);
    });
    drawnRows = static_cast<int32_t>(std::min<size_t>(rows.size(), kMaxRows));

    const Rect animated = rect;
    resize(kWidth, kWidth, kRowHeight * drawnRows + 16, kVisibleHeight);
    if (openingStep != kNoneValue) {
        finalRect.right = saturateInt32(int64_t(finalRect.left) + rectWidth(rect));
        finalRect.bottom = saturateInt32(int64_t(finalRect.top) + rectHeight(rect));
        rect = animated;
    }
    plat::fillRect(contentDC.bitmap, contentRect, plat::kTextKeyColour);
    drawHeads();
    std::string listed;
    for (int32_t i = 0; i < drawnRows; ++i) {
        drawRow(shown, i, reference);
        listed += (i ? " " : "") + rows[i].id;
    }
    traceHeadless("powerinfo", listed);
    if (presentAfter)
        present(false);
}

void PowersInfoWnd::drawHeads() {
    // A layout turns the window picture's text white again.
    windowText.bitmap = &windowDC.bitmap;
    windowText.font = sharedFont(12, false);
    windowText.textColour = kHeadColour;
    for (int32_t c = 0; c < kColumns; ++c)
        drawButton(headRect(c), windowText, kCaptions[c]);
}

void PowersInfoWnd::drawRow(GameData& shown, int32_t index, const PowerData* reference) {
    const PowerData& power = *rows[index].power;
    plat::Bitmap& dst = contentDC.bitmap;
    const uint32_t colour = index % 2 == 0 ? 0xFFFFFF : kTextYellow;
    const int32_t top = kRowHeight * index, bottom = top + kRowHeight;
    auto cell = [&](int32_t c) { return Rect{kSpans[c][0], top, kSpans[c][1], bottom}; };

    const Rect nameRect = cell(0);
    if (!power.flagImage.empty()) {
        if (const auto* halves = getFlagBitmaps(power.flagImage); halves && halves->first) {
            const int32_t w = std::min(halves->first->width(), 32), h = std::min(halves->first->height(), kRowHeight);
            plat::colourKeyBlit(dst, Rect{nameRect.left, top, nameRect.left + w, top + h}, *halves->first,
                                Rect{0, 0, w, h}, colorRefToRgb(atlasColourKey));
        }
    }
    drawLine(dst, sharedFont(12, false), power.getName(),
             Rect{nameRect.left + kFlowLeft, top, nameRect.right, bottom}, colour, LineAlign::Left, true);

    if (const int32_t friendship = friendshipOf(shown, reference, &power); friendship != kNoneValue) {
        if (allied(shown, *reference, power))
            drawLine(dst, sharedFont(12, false), std::to_string(friendship) + "(同盟)", cell(1), colour);
        else
            drawLine(dst, sharedFont(14, false), std::to_string(friendship), cell(1), colour);
    }
    const int64_t figures[] = {power.getTotalValue(), power.getIncome(), power.money,
                               static_cast<int64_t>(power.getSpots().size()), power.countPersons()};
    for (int32_t c = 2; c < kColumns; ++c)
        drawLine(dst, sharedFont(14, false), std::to_string(figures[c - 2]), cell(c), colour);
    for (int32_t c = 0; c < kColumns; ++c)
        plat::frameRect(dst, cell(c), kCellFrame);
}

void PowersInfoWnd::refindRecords() {
    GameData& shown = data();
    if (rowsData_ == &shown && rowsGeneration_ == shown.recordGeneration)
        return;
    const bool sameData = rowsData_ == &shown;
    for (Row& row : rows)
        row.power = sameData ? shown.findPower(row.id) : nullptr;
    rowsData_ = &shown;
    rowsGeneration_ = shown.recordGeneration;
}

PowerData* PowersInfoWnd::rowPower(int32_t row) {
    if (row < 0 || row >= drawnRows || row >= static_cast<int32_t>(rows.size()))
        return nullptr;
    refindRecords();
    return rows[row].power;
}

int32_t PowersInfoWnd::headAt(int32_t x, int32_t y) const {
    const Point p{static_cast<int32_t>(int64_t(x) - rect.left), static_cast<int32_t>(int64_t(y) - rect.top)};
    for (int32_t c = 0; c < kColumns; ++c)
        if (pointInRect(headRect(c), p))
            return c;
    return kNoneValue;
}

int32_t PowersInfoWnd::rowAt(int32_t x, int32_t y) const {
    const Point p = screenToContent(x, y);
    if (p.x < kSpans[0][0] || p.x >= kSpans[0][1] || p.y < 0)
        return kNoneValue;
    const int32_t row = p.y / kRowHeight;
    return row < drawnRows ? row : kNoneValue;
}

void PowersInfoWnd::drawHeadEdge(int32_t column, uint32_t edge) {
    Rect r = headRect(column);
    plat::drawEdge(windowDC.bitmap, r, edge, plat::BorderRect);
    present(false);
}

int32_t PowersInfoWnd::onPress(bool left, int32_t x, int32_t y) {
    if (pressed != kNoneValue)
        return kMouseHandled;
    pressedLeft = left;
    if (const int32_t head = headAt(x, y); head != kNoneValue) {
        pressed = head;
        drawHeadEdge(head, plat::EdgeBump);
        return kMouseCapture;
    }
    const int32_t row = rowAt(x, y);
    PowerData* power = rowPower(row);
    if (!power)
        return kMouseIgnored;
    const Spot* capital = power->getCapitalSpot();
    if (!capital || !capital->isShown())
        return kMouseIgnored;
    scrollMapTo(saturateInt32(int64_t(capital->centreX()) - screenWidth / 2),
                saturateInt32(int64_t(capital->centreY()) - screenHeight / 2));
    return kMousePaged;
}

int32_t PowersInfoWnd::onRelease(int32_t x, int32_t y) {
    if (pressed == kNoneValue)
        return kMouseIgnored;
    const int32_t head = pressed;
    pressed = kNoneValue;
    drawHeadEdge(head, plat::EdgeRaised);
    if (headAt(x, y) != head)
        return kMouseHandled;
    buildList(head, pressedLeft, true);
    playSoundNamed(pressedLeft ? "decide12" : "decide4");
    return kMouseHandled;
}

void PowersInfoWnd::markSpotsOf(PowerData& power) {
    for (SpotData* spot : power.getSpots()) {
        Spot* object = spot->getMapObject();
        if (!object->isShown())
            continue;
        object->mark.setColour(kSpotMarkColour);
        object->showMark(kSpotMarkKind);
    }
}

int32_t PowersInfoWnd::onHover(int32_t x, int32_t y) {
    GameEvent* event = controller ? controller->gameEvent : nullptr;
    if (const int32_t head = headAt(x, y); head != kNoneValue) {
        if (hovered == head)
            return kMouseHandled;
        hovered = head;
        showHelp(kHeadHelp);
        menuWnd2.close(true);
        if (event)
            event->hideSpotMarks();
        flashRect(headRect(head), false, false);
        return kMouseHandled;
    }
    if (const int32_t row = rowAt(x, y); row != kNoneValue) {
        PowerData* power = rowPower(row);
        if (!power || hovered == kRowItem + row)
            return kMouseHandled;
        hovered = kRowItem + row;
        if (power == data().playerPower)
            menuWnd2.close(true);
        if (event)
            event->hideSpotMarks();
        markSpotsOf(*power);
        showHelp(power->getTreatyText());
        const Rect cell = nameCell(row);
        flashRect(Rect{0, cell.top, kRowFlashRight, cell.bottom}, true, false);
        return kMouseHandled;
    }
    if (hovered == kElsewhere)
        return kMouseHandled;
    hovered = kElsewhere;
    helpWnd.close(true);
    menuWnd2.close(true);
    if (event)
        event->hideSpotMarks();
    if (gameWindow)
        buttonFlashMark.hide(gameWindow);
    return kMouseHandled;
}

int32_t PowersInfoWnd::onLeave() {
    if (hovered == kNoneValue)
        return kMouseIgnored;
    hovered = kNoneValue;
    helpWnd.close(true);
    menuWnd2.close(true);
    if (controller && controller->gameEvent)
        controller->gameEvent->hideSpotMarks();
    data().showZoneColors(false);
    if (gameWindow)
        buttonFlashMark.hide(gameWindow);
    return kMouseIgnored;
}
