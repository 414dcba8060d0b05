/*
 * Turns the head of each numbered save file into a one-line row summary and gives the save and
 * load windows their shared row list. Reading goes readRow → readSlotHeader →
 * readSlotHeaderFromBytes, then composeSlotText builds the main and date texts that drawSlotRow
 * paints. SlotListWnd keeps the row rectangles, file names and last shown texts, and the pressed
 * and hovered rows that its mouse handlers share. setupSlots lays the window out; resetSlots then
 * names the rows and draws the title. open asks the subclass to read its rows through readRows
 * before showing, and a completed click reaches the subclass through choose.
 */
#include "flow/SaveSlots.h"

#include "base/DataPath.h"
#include "flow/GameManager.h"
#include "base/Globals.h"
#include "engine/ui/BoxButtons.h"
#include "engine/ui/ButtonFlashMark.h"
#include "engine/ui/FadeWnd.h"
#include "engine/ui/SharedFonts.h"
#include "engine/ui/WindowText.h"
#include "flow/HelpWnd.h"
#include "flow/Player.h"
#include "gamedata/GameData.h"
#include "gamedata/SaveFile.h"
#include "platform/Files.h"
#include "platform/Font.h"
#include "platform/Raster.h"
#include "scriptlang/NoneValue.h"

#include <algorithm>
#include <exception>
#include <vector>

// A file shorter than kSaveHeaderPrefix is taken whole. No fields are copied unless readSaveHeader
// returns, so a throw leaves mode, number and date at their defaults and dated false. Example: a
// failure after the power text was read gives "[EASY]   対…の戦線    第1回戦闘" with an empty date.
SaveSlotHeader readSlotHeaderFromBytes(const uint8_t* bytes, size_t length) {
    std::vector<uint8_t> head(bytes, bytes + std::min(length, kSaveHeaderPrefix));
    // The vector is cut to the length unscrambleDataFile returns, so the stream never reads bytes
    // past the plain data.
    head.resize(unscrambleDataFile(head.data(), head.size()));
    SaveInStream in(head.data(), head.size());
    SaveHeader read;
    SaveSlotHeader slot;
    try {
        readSaveHeader(in, read);
        slot.gameMode = read.gameMode;
        slot.battleNumber = read.number;
        slot.month = read.time.month;
        slot.day = read.time.day;
        slot.hour = read.time.hour;
        slot.minute = read.time.minute;
        slot.dated = true;
    } catch (const std::exception&) {
        // Mode and number stay 0; a tag read whole before the failure is still shown.
    }
    // Outside the try, so it runs after a failed read as well as after a good one.
    slot.powerTag = read.powerText;
    return slot;
}

std::optional<SaveSlotHeader> readSlotHeader(const std::string& folder, std::string_view fileName) {
    // An empty folder, or a name isPlainSaveName rejects, gives none without touching the disk.
    if (folder.empty() || !isPlainSaveName(fileName))
        return std::nullopt;
    // Only a regular file is read: a folder or device under a save's name counts as missing.
    const auto head = plat::readFilePrefix(plat::joinPath(folder, std::string(fileName)), kSaveHeaderPrefix);
    // No readable file means none, which the windows show as an empty row.
    if (!head)
        return std::nullopt;
    return readSlotHeaderFromBytes(head->data(), head->size());
}

std::string slotPowerPart(GameData& data, std::string_view powerTag) {
    if (powerTag.empty())
        return {};
    // The name is the "name" value of the power struct that the tag names.
    return "対" + data.getStructValue("power", powerTag, "name").text + "の戦線";
}

std::string slotDateText(const SaveSlotHeader& header) {
    if (!header.dated)
        return {};
    // Only the low 16 bits of each field were ever meant to count.
    const auto field = [](int32_t value) { return std::to_string(static_cast<uint16_t>(value)); };
    // Example: month 3, day 14, hour 9, minute 5 gives "3月14日9：5", with a full-width colon.
    return field(header.month) + "月" + field(header.day) + "日" + field(header.hour) + "：" +
           field(header.minute);
}

SaveSlotText composeSlotText(const SaveSlotHeader& header, GameData& data) {
    // Modes outside 0..3 get no tag, which keeps the index inside gameModeTags.
    const bool knownMode = header.gameMode >= 0 && header.gameMode < 4;
    const std::string tag = knownMode ? gameModeTags[header.gameMode] : "";
    // The battle number is shown counting from one. It is widened first, so INT32_MAX does not
    // overflow when 1 is added.
    const std::string battle = "第" + std::to_string(int64_t(header.battleNumber) + 1) + "回戦闘";
    return SaveSlotText{tag + "  " + slotPowerPart(data, header.powerTag) + "    " + battle,
                        slotDateText(header)};
}

// The date is drawn right-aligned across the whole inner rectangle, and the main text is cut short
// to leave room for it. Example: row 8..392 gives inner 16..384, and a date 80 pixels wide leaves
// the main text 16..294.
void drawSlotRow(FrameWnd& window, const Rect& row, const SaveSlotText& text, uint32_t colour) {
    TextDC& dc = window.contentText;
    dc.bitmap = &window.contentDC.bitmap;
    window.drawButton(row, dc, "");
    const Rect inner{row.left + 8, row.top, row.right - 8, row.bottom};
    const plat::Font* font = dc.font;
    // Without a font only the empty button is drawn.
    if (!font)
        return;
    const int64_t dateWidth = text.date.empty() ? 0 : font->measure(text.date);
    Rect mainRect = inner;
    // The clamp to inner.left keeps the rectangle from turning over when the date is wider than
    // the row; the main text then gets no width.
    mainRect.right = static_cast<int32_t>(std::max<int64_t>(inner.left, int64_t(inner.right) - dateWidth - 10));
    drawLine(*dc.bitmap, font, text.main, mainRect, colour, LineAlign::Left, true);
    drawLine(*dc.bitmap, font, text.date, inner, colour, LineAlign::Right, true);
}

void drawSlotNote(FrameWnd& window, const Rect& row, std::string_view text, uint32_t colour, bool framed) {
    plat::Bitmap& dst = window.contentDC.bitmap;
    // The frame is drawn before the text, so the text lies on top of it.
    if (framed)
        plat::frameRect(dst, row, kSlotFrameColour);
    drawLine(dst, window.contentText.font, text, row, colour, LineAlign::Centre, true);
}

// Example: row 3 gives "save3.sav".
std::string slotFileName(int32_t row) {
    return "save" + std::to_string(row) + ".sav";
}

void SlotListWnd::setupSlots(const char* windowName) {
    name = windowName;
    wearSkin(0, 224);
    hasCloseBox = true;
    movable = true;
    layout(kSlotWidth, kSlotWidth, kSlotContentHeight, kSlotVisibleHeight, kSlotHeaderHeight, true);
    present(false);
}

void SlotListWnd::resetSlots(GameWindow* window, Player* player, std::string_view title) {
    attach(window, player);
    // Cleared so that a press or hover from the last stage cannot carry into the new one.
    pressedRow = hoveredRow = kNoneValue;
    for (int32_t i = 0; i < kSlotRows; ++i) {
        rows[i] = slotRowRect(i);
        rowNames[i] = slotFileName(i);
        shown[i] = SaveSlotText{};
    }
    // The title in yellow, centred in the top 30 pixels of the header band.
    const Rect band{clientRect.left, clientRect.top, clientRect.right, clientRect.top + 30};
    drawLine(windowPicture().bitmap, sharedFont(14, false), title, band, kTextYellow);
    // The content text is set up after the title is drawn, so the title keeps its 14-pixel font
    // and yellow.
    contentText.bitmap = &contentDC.bitmap;
    contentText.font = sharedFont(12, false);
    contentText.textColour = 0xFFFFFF;
}

std::optional<SaveSlotText> SlotListWnd::readRow(int32_t row) {
    // Rows are read from the scenarioFolderHost folder.
    const auto header = readSlotHeader(scenarioFolderHost, rowNames[row]);
    if (!header)
        return std::nullopt;
    return composeSlotText(*header, data());
}

void SlotListWnd::open(const Point& clickPoint) {
    // Only an attached partner is asked to close, so the save and load windows do not stand open
    // together.
    if (partner && partner->attached)
        partner->close(true);
    readRows();
    // A closing window is put away first, so that it opens again at its full size.
    if (closingStep != kNoneValue)
        FadeWnd::close(false);
    // The centring is worked in 64 bits. Example: an 800×600 screen and a 400×300 window give a
    // top-left of (200, 150).
    const int64_t w = rectWidth(windowRect), h = rectHeight(windowRect);
    const int64_t left = (int64_t(screenWidth) - w) / 2, top = (int64_t(screenHeight) - h) / 2;
    const Rect centred{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(left + w),
                       static_cast<int32_t>(top + h)};
    // An open window is moved and redrawn in place; a closed one gets the centred rectangle and
    // fades in from the click point.
    if (isOpen(false)) {
        // An opening window ends where it is centred now.
        (openingStep != kNoneValue ? finalRect : rect) = centred;
        present(true);
    } else {
        rect = centred;
        const FadeSpec plan = makeFadeSpec(*this, 48, true, clickPoint, Point{32, 32}, 8, 8);
        FadeWnd::open(&plan);
    }
    // Played whether the window was already open or newly opened.
    playSoundNamed("open");
}

void SlotListWnd::playSoundNamed(std::string_view sound) {
    gameManager.playSound(sound, nullptr);
}

// By default every row from firstRow on takes a press.
bool SlotListWnd::pressable(int32_t) const {
    return true;
}

// By default a hover off the rows is passed on to whatever lies beneath.
int32_t SlotListWnd::hoverOutside() const {
    return kMouseIgnored;
}

BoxButtons SlotListWnd::boxes() {
    // Built anew for each call over the current row rectangles. The lambda holds this, so the
    // result must not outlive the window.
    return BoxButtons(*this, kSlotRows, [this](int32_t i) { return rows[i]; });
}

int32_t SlotListWnd::rowAt(int32_t x, int32_t y, bool pressableOnly) {
    const int32_t row = boxes().at(x, y);
    // Rows before firstRow_ never hit. The save window starts at 1, so its automatic save label
    // takes no press.
    if (row == kNoneValue || row < firstRow_ || (pressableOnly && !pressable(row)))
        return kNoneValue;
    return row;
}

int32_t SlotListWnd::onPress(bool left, int32_t x, int32_t y) {
    // While a press is held, further presses are swallowed.
    if (pressedRow != kNoneValue)
        return kMouseHandled;
    if (rowAt(x, y, true) == kNoneValue)
        return kMouseIgnored;
    // A right click on a row is taken but presses nothing.
    if (!left)
        return kMouseHandled;
    // pressedRow is handed to BoxButtons::press here, the only place in this file it can be set;
    // onRelease acts only once it is no longer none.
    return boxes().press(pressedRow, x, y);
}

int32_t SlotListWnd::onRelease(int32_t x, int32_t y) {
    if (pressedRow == kNoneValue)
        return kMouseIgnored;
    const int32_t row = boxes().release(pressedRow, x, y);
    // choose runs only when release gives back a row.
    if (row != kNoneValue)
        choose(row);
    return kMouseHandled;
}

int32_t SlotListWnd::onHover(int32_t x, int32_t y) {
    const int32_t outside = hoverOutside();
    const int32_t row = rowAt(x, y, false);
    // Off the rows, the help window and the hover flash are both taken down, and the subclass
    // decides whether the hover is handled.
    if (row == kNoneValue) {
        helpWnd.close(false);
        onLeave();
        return outside;
    }
    // The same row is not flashed again on every move.
    if (row == hoveredRow)
        return outside;
    hoveredRow = row;
    flashRect(rows[row], true, false);
    return kMouseHandled;
}

int32_t SlotListWnd::onLeave() {
    if (hoveredRow != kNoneValue) {
        hoveredRow = kNoneValue;
        // The flash mark is hidden only when a row was hovered, and only with a game window to
        // hide it from.
        if (gameWindow)
            buttonFlashMark.hide(gameWindow);
    }
    return kMouseIgnored;
}
