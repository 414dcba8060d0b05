#pragma once
// The one-line summary of a save file that the save and load windows show in their rows: the
// head of the file read as far as it goes, and the texts composed from it.
#include "engine/Picture.h"
#include "engine/ui/FadeWnd.h"
#include "scriptlang/NoneValue.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class BoxButtons;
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

// What the save and load windows share: the rows, their presses and releases, hovers and how the
// window opens. The rows before firstRow and those not pressable take no press.
class SlotListWnd : public FadeWnd {
  public:
    // Centred on the screen, growing out of the click point (an open window comes to the front);
    // the partner goes and the rows are read again first.
    void open(const Point& clickPoint);
    using FadeWnd::open;

    int32_t onPress(bool left, int32_t x, int32_t y) override;
    int32_t onRelease(int32_t x, int32_t y) override;
    int32_t onHover(int32_t x, int32_t y) override;
    int32_t onLeave() override;

    int32_t pressedRow = kNoneValue;
    int32_t hoveredRow = kNoneValue;
    std::array<Rect, kSlotRows> rows{};
    std::array<std::string, kSlotRows> rowNames;
    // What each row showed at the last redraw.
    std::array<SaveSlotText, kSlotRows> shown;
    // The window closed when this one opens.
    FadeWnd* partner = nullptr;

  protected:
    explicit SlotListWnd(int32_t firstRow) : firstRow_(firstRow) {}
    void setupSlots(const char* windowName);
    // Attached, nothing pressed or hovered, the rows named "save" + row + ".sav", nothing shown;
    // the title drawn and the content text in white.
    void resetSlots(GameWindow* window, Player* player, std::string_view title);
    // The texts of the row's file, none when there is no file.
    std::optional<SaveSlotText> readRow(int32_t row);

    virtual void playSoundNamed(std::string_view name);
    virtual bool pressable(int32_t row) const;
    // The result of a hover on the window off the rows it flashes.
    virtual int32_t hoverOutside() const;
    virtual void readRows() = 0;
    // A left click released on the row it pressed.
    virtual void choose(int32_t row) = 0;

  private:
    BoxButtons boxes();
    // The row under a screen point from firstRow on, pressable ones only when asked, or none.
    int32_t rowAt(int32_t x, int32_t y, bool pressableOnly);
    int32_t firstRow_;
};
