#pragma once
// The one-line summary of a save file that the save and load windows show in their rows: the
// head of the file read as far as it goes, and the texts composed from it.
#include "engine/Picture.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class FadeWnd;
class FrameWnd;
class GameData;

struct SaveSlotHeader {
    int32_t gameMode = 0;
    std::string powerTag;
    int32_t battleNumber = 0;
    int32_t month = 0;
    int32_t day = 0;
    int32_t hour = 0;
    int32_t minute = 0;
    // False when the head could not be read whole: the date fields were never set.
    bool dated = false;
};

struct SaveSlotText {
    std::string main;
    std::string date;
};

// Indexed by the game mode; the last has no trailing blank.
inline constexpr const char* gameModeTags[4] = {"[EASY] ", "[NRML] ", "[HARD] ", "[LUNA]"};

// The first bytes of the file under the folder, at most kSaveHeaderPrefix; none when it is not a
// readable regular file. A head that fails part way keeps the power tag read before the failure
// and has mode and battle number 0.
std::optional<SaveSlotHeader> readSlotHeader(const std::string& folder, std::string_view fileName);
// The same over a file's first bytes (envelope or plain).
SaveSlotHeader readSlotHeaderFromBytes(const uint8_t* bytes, size_t length);

// "対" + the power's name + "の戦線", or empty for an empty tag.
std::string slotPowerPart(GameData& data, std::string_view powerTag);
// Month, day, hour and minute without leading zeros; empty for an undated header.
std::string slotDateText(const SaveSlotHeader& header);
SaveSlotText composeSlotText(const SaveSlotHeader& header, GameData& data);

// A filled row: an empty button over the rectangle, the main text left and the date right, both
// in the window's content font and the given colour.
void drawSlotRow(FrameWnd& window, const Rect& row, const SaveSlotText& text, uint32_t colour);
// Text centred on one line in the rectangle, framed by a one-pixel line in the slot frame colour.
void drawSlotNote(FrameWnd& window, const Rect& row, std::string_view text, uint32_t colour, bool framed);

// Row geometry shared by both windows: 31 rows of 26 pixels at a 36-pixel pitch.
inline constexpr int32_t kSlotRows = 31;
inline constexpr int32_t kSlotWidth = 400;
inline constexpr int32_t kSlotContentHeight = kSlotRows * 36 + 4;
inline constexpr int32_t kSlotVisibleHeight = 300;
inline constexpr int32_t kSlotHeaderHeight = 28;
inline constexpr uint32_t kSlotFrameColour = 0x0080C8;
inline Rect slotRowRect(int32_t row) {
    return Rect{8, 4 + 36 * row, 392, 30 + 36 * row};
}
// "save" + row + ".sav"
std::string slotFileName(int32_t row);
// The window's title in yellow, centred in the top 30 pixels of its header band.
void drawSlotTitle(FrameWnd& window, std::string_view title);
// Centred on the screen; an open window comes to the front, a closed one grows out of the click
// point.
void openSlotWindow(FadeWnd& window, const Point& clickPoint);
