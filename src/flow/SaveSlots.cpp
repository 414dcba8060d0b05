#include "flow/SaveSlots.h"

#include "engine/DataPath.h"
#include "engine/Globals.h"
#include "engine/ui/FadeWnd.h"
#include "engine/ui/SharedFonts.h"
#include "engine/ui/WindowText.h"
#include "gamedata/GameData.h"
#include "gamedata/SaveFile.h"
#include "platform/Files.h"
#include "platform/Font.h"
#include "platform/Raster.h"
#include "scriptlang/NoneValue.h"

#include <algorithm>
#include <exception>
#include <vector>

SaveSlotHeader readSlotHeaderFromBytes(const uint8_t* bytes, size_t length) {
    std::vector<uint8_t> head(bytes, bytes + std::min(length, kSaveHeaderPrefix));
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
    slot.powerTag = read.powerText;
    return slot;
}

std::optional<SaveSlotHeader> readSlotHeader(const std::string& folder, std::string_view fileName) {
    if (folder.empty() || !isPlainSaveName(fileName))
        return std::nullopt;
    // Only a regular file is read: a folder or device under a save's name counts as missing.
    const auto head = plat::readFilePrefix(plat::joinPath(folder, std::string(fileName)), kSaveHeaderPrefix);
    if (!head)
        return std::nullopt;
    return readSlotHeaderFromBytes(head->data(), head->size());
}

std::string slotPowerPart(GameData& data, std::string_view powerTag) {
    if (powerTag.empty())
        return {};
    return "対" + data.getStructValue("power", powerTag, "name").text + "の戦線";
}

std::string slotDateText(const SaveSlotHeader& header) {
    if (!header.dated)
        return {};
    // Only the low 16 bits of each field were ever meant to count.
    const auto field = [](int32_t value) { return std::to_string(static_cast<uint16_t>(value)); };
    return field(header.month) + "月" + field(header.day) + "日" + field(header.hour) + "：" +
           field(header.minute);
}

SaveSlotText composeSlotText(const SaveSlotHeader& header, GameData& data) {
    const bool knownMode = header.gameMode >= 0 && header.gameMode < 4;
    const std::string tag = knownMode ? gameModeTags[header.gameMode] : "";
    const std::string battle = "第" + std::to_string(int64_t(header.battleNumber) + 1) + "回戦闘";
    return SaveSlotText{tag + "  " + slotPowerPart(data, header.powerTag) + "    " + battle,
                        slotDateText(header)};
}

void drawSlotRow(FrameWnd& window, const Rect& row, const SaveSlotText& text, uint32_t colour) {
    TextDC& dc = window.contentText;
    dc.bitmap = &window.contentDC.bitmap;
    window.drawButton(row, dc, "");
    const Rect inner{row.left + 8, row.top, row.right - 8, row.bottom};
    const plat::Font* font = dc.font;
    if (!font)
        return;
    const int64_t dateWidth = text.date.empty() ? 0 : font->measure(text.date);
    Rect mainRect = inner;
    mainRect.right = static_cast<int32_t>(std::max<int64_t>(inner.left, int64_t(inner.right) - dateWidth - 10));
    drawLine(*dc.bitmap, font, text.main, mainRect, colour, LineAlign::Left, true);
    drawLine(*dc.bitmap, font, text.date, inner, colour, LineAlign::Right, true);
}

void drawSlotNote(FrameWnd& window, const Rect& row, std::string_view text, uint32_t colour, bool framed) {
    plat::Bitmap& dst = window.contentDC.bitmap;
    if (framed)
        plat::frameRect(dst, row, kSlotFrameColour);
    drawLine(dst, window.contentText.font, text, row, colour, LineAlign::Centre, true);
}

std::string slotFileName(int32_t row) {
    return "save" + std::to_string(row) + ".sav";
}

void drawSlotTitle(FrameWnd& window, std::string_view title) {
    const Rect band{window.clientRect.left, window.clientRect.top, window.clientRect.right,
                    window.clientRect.top + 30};
    drawLine(window.windowDC.bitmap, sharedFont(14, false), title, band, kTextYellow);
}

void openSlotWindow(FadeWnd& window, const Point& clickPoint) {
    // A closing window is put away first, so that it opens again at its full size.
    if (window.closingStep != kNoneValue)
        window.FadeWnd::close(false);
    const int64_t w = rectWidth(window.windowRect), h = rectHeight(window.windowRect);
    const int64_t left = (int64_t(screenWidth) - w) / 2, top = (int64_t(screenHeight) - h) / 2;
    const Rect centred{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(left + w),
                       static_cast<int32_t>(top + h)};
    if (window.isOpen(false)) {
        // An opening window ends where it is centred now.
        (window.openingStep != kNoneValue ? window.finalRect : window.rect) = centred;
        window.present(true);
        return;
    }
    window.rect = centred;
    const FadeSpec plan = makeFadeSpec(window, 48, true, clickPoint, Point{32, 32}, 8, 8);
    window.open(&plan);
}
