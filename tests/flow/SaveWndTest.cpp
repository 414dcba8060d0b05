// The rows' summary of a save file (read as far as the head goes, composed into the row's texts)
// and the save window: its rows, a click that writes the row's file, and a write that fails.
#include "flow/SaveWnd.h"

#include "e2e/RunGame.h"
#include "base/Globals.h"
#include "flow/DialogWnd.h"
#include "flow/SaveLoadFixture.h"
#include "flow/SaveSlots.h"
#include "gamedata/GameData.h"
#include "gamedata/GameDataTestUtil.h"
#include "gamedata/SaveFile.h"
#include "platform/Files.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// One power, crown, named 王冠国 and mastered by queen, gives the rows a power whose name can be
// looked up; a tag that names no power, such as "nowhere", is shown with an empty name.
const char* const kSaveRowsWorld = R"(
class soldier
{
	name = 兵
}
unit queen
{
	class = soldier
	talent = on
	name = 女王
}
power crown
{
	name = 王冠国
	master = queen
	member = capital
}
spot capital
{
	member = queen
}
)";

// Records are built for the one spot and the one power after loading. The fixture uses this world
// for its window, and the first window test loads a second copy of it to read back a written file.
std::unique_ptr<gdtest::World> saveRowsWorld() {
    auto w = gdtest::load(kSaveRowsWorld);
    gdtest::buildRecords(*w->data, {"capital"}, {"crown"});
    return w;
}

// A save head: mode, tag, empty text, number and the four date fields.
std::vector<uint8_t> saveHead(int32_t mode, const std::string& tag, int32_t number, int32_t month, int32_t day,
                              int32_t hour, int32_t minute) {
    // The head goes through writeSaveHeader, so the read tests below follow the same layout the
    // game writes. The bytes come back plain; the envelope form is made separately with
    // scrambled().
    SaveHeader h;
    h.gameMode = mode;
    h.powerText = tag;
    h.number = number;
    h.time.month = month;
    h.time.day = day;
    h.time.hour = hour;
    h.time.minute = minute;
    SaveOutStream out;
    writeSaveHeader(out, h);
    return out.bytes;
}

// The iterator-range constructor copies every byte, zero bytes included, so a head can be cut with
// substr and stored in a case's std::string.
std::string asText(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// The header fields are mode, power tag, battle number, month, day, hour, minute and dated, in the
// order used again by the braced header later in this file.
struct SlotTextCase {
    const char* name;
    SaveSlotHeader header;
    const char* main;
    const char* date;
};

// The expected texts spell out composeSlotText's rules. Modes 0 to 3 get a bracketed tag, with two
// blanks after LUNA and three after the others; any other mode gets none. A non-empty tag adds the
// power part. The battle number is shown plus one without wrapping: 4 gives 第5回 and INT32_MAX
// gives 2147483648. Only the low 16 bits of each date field count: 0x10003 gives 3, -1 gives
// 65535, and -65531 gives 65536 - 65531 = 5. An undated head has an empty date text.
TEST(SaveSlots, RowTextsOfAHead) {
    auto w = saveRowsWorld();
    const std::vector<SlotTextCase> cases = {
        {"easy", {0, "crown", 0, 3, 3, 9, 5, true}, "[EASY]   対王冠国の戦線    第1回戦闘", "3月3日9：5"},
        {"normal", {1, "crown", 4, 12, 31, 23, 59, true}, "[NRML]   対王冠国の戦線    第5回戦闘", "12月31日23：59"},
        {"hard", {2, "crown", 9, 1, 1, 0, 0, true}, "[HARD]   対王冠国の戦線    第10回戦闘", "1月1日0：0"},
        {"luna has no blank", {3, "crown", 0, 3, 3, 9, 5, true}, "[LUNA]  対王冠国の戦線    第1回戦闘", "3月3日9：5"},
        {"a mode past the table has no tag", {7, "crown", 0, 3, 3, 9, 5, true}, "  対王冠国の戦線    第1回戦闘",
         "3月3日9：5"},
        {"a negative mode neither", {-1, "", 0, 3, 3, 9, 5, true}, "      第1回戦闘", "3月3日9：5"},
        {"an empty tag has no power part", {1, "", 0, 3, 3, 9, 5, true}, "[NRML]       第1回戦闘", "3月3日9：5"},
        {"an unknown power has an empty name", {1, "nowhere", 0, 3, 3, 9, 5, true}, "[NRML]   対の戦線    第1回戦闘",
         "3月3日9：5"},
        {"the last battle number", {1, "", INT32_MAX, 3, 3, 9, 5, true}, "[NRML]       第2147483648回戦闘",
         "3月3日9：5"},
        {"the lowest battle number", {1, "", INT32_MIN, 3, 3, 9, 5, true}, "[NRML]       第-2147483647回戦闘",
         "3月3日9：5"},
        {"only the low 16 bits of the date", {1, "", 0, 0x10003, -1, 0x7FFF0009, -65531, true},
         "[NRML]       第1回戦闘", "3月65535日9：5"},
        {"an unread head has no date", {0, "crown", 0, 3, 3, 9, 5, false}, "[EASY]   対王冠国の戦線    第1回戦闘", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The world's data is passed in so the power tag can be turned into its name.
        const SaveSlotText text = composeSlotText(c.header, *w->data);
        EXPECT_EQ(text.main, c.main);
        EXPECT_EQ(text.date, c.date);
    }
}

// bytes is the input. The other fields are the expected mode, battle number, power tag and whether
// the date was read.
struct SlotReadCase {
    const char* name;
    std::string bytes;
    int32_t mode, number;
    const char* tag;
    bool dated;
};

// The cases show what survives a cut. Once the tag's terminator has been read, the tag is kept,
// but mode and number read back as 0 unless the date also reads. Cutting at 10 bytes keeps "crown"
// (4 + 6), while cutting at 7 loses it.
TEST(SaveSlots, HeadsReadAsFarAsTheyGo) {
    // Mode 2, battle 7 and the date 3/3 9:05 are the values that the dated cases check.
    const std::string whole = asText(saveHead(2, "crown", 7, 3, 3, 9, 5));
    // The enveloped form must read the same as the plain one. Cutting it at 20 bytes leaves
    // nothing readable.
    const std::vector<uint8_t> envelope = scrambled(whole);
    // The tag and the empty text end 4 + 6 + 1 bytes in.
    const std::vector<SlotReadCase> cases = {
        {"plain", whole, 2, 7, "crown", true},
        {"in its envelope", asText(envelope), 2, 7, "crown", true},
        {"cut in the date", whole.substr(0, whole.size() - 2), 0, 0, "crown", false},
        {"cut after the tag", whole.substr(0, 10), 0, 0, "crown", false},
        {"cut in the tag", whole.substr(0, 7), 0, 0, "", false},
        {"an envelope cut in its key", asText(envelope).substr(0, 20), 0, 0, "", false},
        {"empty", "", 0, 0, "", false},
        {"a control byte in the tag", std::string("\x01\0\0\0ab\x05z\0\0", 10), 0, 0, "", false},
        {"a tag longer than the head", std::string("\x01\0\0\0", 4) + std::string(3000, 'x'), 0, 0, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The string's characters are viewed as bytes in place; nothing is copied.
        const SaveSlotHeader h =
            readSlotHeaderFromBytes(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size());
        EXPECT_EQ(h.gameMode, c.mode);
        EXPECT_EQ(h.battleNumber, c.number);
        EXPECT_EQ(h.powerTag, c.tag);
        EXPECT_EQ(h.dated, c.dated);
        // Only a dated head has date fields worth formatting.
        if (c.dated) {
            EXPECT_EQ(slotDateText(h), "3月3日9：5");
        }
    }
}

// readSlotHeader gives no header for a missing file, a folder, a name that climbs out of the
// folder, or an empty folder path. An empty regular file still counts as present, with an undated
// head.
TEST(SaveSlots, OnlyRegularFilesOfPlainNamesAreRead) {
    e2e::TempDir folder;
    folder.write("save1.sav", asText(saveHead(1, "", 2, 3, 3, 9, 5)));
    folder.write("save2.sav", "");
    // Writing a file inside save6.sav turns that name into a folder.
    folder.write("save6.sav/inner", "x");
    const std::optional<SaveSlotHeader> one = readSlotHeader(folder.path(), "save1.sav");
    ASSERT_TRUE(one);
    EXPECT_EQ(one->battleNumber, 2);
    const std::optional<SaveSlotHeader> empty = readSlotHeader(folder.path(), "save2.sav");
    ASSERT_TRUE(empty) << "an empty file is there, with a head that cannot be read";
    EXPECT_FALSE(empty->dated);
    EXPECT_FALSE(readSlotHeader(folder.path(), "save3.sav")) << "missing";
    EXPECT_FALSE(readSlotHeader(folder.path(), "save6.sav")) << "a folder";
    EXPECT_FALSE(readSlotHeader(folder.path(), "../save1.sav"));
    EXPECT_FALSE(readSlotHeader("", "save1.sav"));
}

class SaveWndTest : public savetest::SlotWndFixture<SaveWnd> {
  protected:
    SaveWndTest() : SlotWndFixture(saveRowsWorld) {}
    // A left press must capture the mouse, and the release on the same point must be handled; only
    // this full sequence saves the row.
    void click(int32_t row) {
        const Point p = rowPoint(row);
        EXPECT_EQ(window.onPress(true, p.x, p.y), kMouseCapture);
        EXPECT_EQ(window.onRelease(p.x, p.y), kMouseHandled);
    }
};

TEST_F(SaveWndTest, AFreshFolderShowsNoSavesAndAClickWritesTheRowsFile) {
    GameData& data = *world_->data;
    // The mode and these two variables become the written head's mode, powerText and number, as
    // checked after the click.
    data.gameMode = 1;
    data.setVariableText("def_power", "crown", true);
    data.setVariableInt("bnumber", 4, true);
    openFully();
    // The window is centred on screen: left = (screenWidth - width) / 2, and likewise for top.
    EXPECT_EQ(window.rect.left, (screenWidth - (window.rect.right - window.rect.left)) / 2);
    EXPECT_EQ(window.rect.top, (screenHeight - (window.rect.bottom - window.rect.top)) / 2);
    EXPECT_EQ(window.sounds, (std::vector<std::string>{"open"}));
    // Row 0 is the automatic save's label. The remaining rows are slots, all empty in a fresh
    // folder.
    EXPECT_EQ(window.shown[0].main, "auto save");
    for (int32_t i = 1; i < kSlotRows; ++i)
        ASSERT_EQ(window.shown[i].main, "no save") << i;

    // The automatic save's label is no row to save into.
    const Point label = rowPoint(0);
    EXPECT_EQ(window.onPress(true, label.x, label.y), kMouseIgnored);
    window.sounds.clear();
    // The file name follows the row number, so clicking row 5 writes save5.sav into the temporary
    // folder.
    click(5);
    EXPECT_EQ(window.sounds, (std::vector<std::string>{"decide1"}));
    const SaveHeader written = readSaveHeaderFromFile(plat::joinPath(folder_.path(), "save5.sav"));
    EXPECT_EQ(written.gameMode, 1);
    EXPECT_EQ(written.powerText, "crown");
    EXPECT_EQ(written.number, 4);
    EXPECT_EQ(window.shown[5].main, "[NRML]   対王冠国の戦線    第5回戦闘");
    // The written time comes from the moment of saving, so the expected date is composed from the
    // file's own time fields rather than fixed.
    EXPECT_EQ(window.shown[5].date, slotDateText(SaveSlotHeader{0, "", 0, written.time.month, written.time.day,
                                                                written.time.hour, written.time.minute, true}));
    // Only the clicked row changes; its neighbour still shows no save.
    EXPECT_EQ(window.shown[4].main, "no save");

    // The whole game is in the file: another game loads it.
    auto other = saveRowsWorld();
    // The file is loaded by bare name while the fixture's temporary folder is still the scenario
    // folder.
    other->data->loadGame("save5.sav");
    EXPECT_EQ(other->data->getVariable("bnumber").value, 4);
    // A save that succeeds queues no message.
    EXPECT_TRUE(dialogWnd.queue.empty());
}

struct SavePressCase {
    const char* name;
    bool left;
    int32_t releaseRow; // -1: off every row
    int32_t pressResult;
    bool written;
};

// Every case presses on row 3. Only a left press released on row 3 writes save3.sav and plays
// decide1.
TEST_F(SaveWndTest, OnlyALeftClickReleasedOnItsRowSaves) {
    const std::vector<SavePressCase> cases = {
        {"released on the row", true, 3, kMouseCapture, true},
        {"released on another row", true, 4, kMouseCapture, false},
        {"released off the rows", true, -1, kMouseCapture, false},
        {"a right press is taken and does nothing", false, 3, kMouseHandled, false},
    };
    openFully();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case's file is removed, so written reflects this case alone.
        std::remove(plat::joinPath(folder_.path(), "save3.sav").c_str());
        window.sounds.clear();
        const Point press = rowPoint(3);
        // For a release off every row, the point is 20 pixels left of the window, at the press's
        // height.
        const Point release = c.releaseRow < 0 ? Point{window.rect.left - 20, press.y} : rowPoint(c.releaseRow);
        EXPECT_EQ(window.onPress(c.left, press.x, press.y), c.pressResult);
        // A left release is handled even when nothing is saved. A right press captured nothing, so
        // its release is ignored.
        EXPECT_EQ(window.onRelease(release.x, release.y), c.left ? kMouseHandled : kMouseIgnored);
        // The pressed row is cleared after every release, whether or not the save happened.
        EXPECT_EQ(window.pressedRow, kNoneValue);
        EXPECT_EQ(plat::isRegularFile(plat::joinPath(folder_.path(), "save3.sav")), c.written);
        EXPECT_EQ(window.sounds, c.written ? std::vector<std::string>{"decide1"} : std::vector<std::string>{});
    }
    // Off the rows nothing is taken.
    EXPECT_EQ(window.onPress(true, window.rect.left + 2, window.rect.top + 2), kMouseIgnored);
}

TEST_F(SaveWndTest, AWriteThatFailsSaysSoAndTheRowIsReadAgain) {
    // A folder with row 6's file name makes the save into that row fail.
    ASSERT_FALSE(folder_.write("save6.sav/inner", "x").empty());
    folder_.write("save2.sav", asText(saveHead(1, "crown", 0, 3, 3, 9, 5)));
    openFully();
    // A folder reads as no save, as readSlotHeader's folder case shows.
    EXPECT_EQ(window.shown[6].main, "no save") << "a folder is no save";
    // A file written meanwhile shows after the failed write.
    folder_.write("save7.sav", asText(saveHead(2, "", 1, 3, 3, 9, 5)));
    window.sounds.clear();
    click(6);
    EXPECT_TRUE(window.sounds.empty()) << "no decide1";
    ASSERT_EQ(dialogWnd.queue.size(), 1u);
    // The dialog names the file and gives the error text for writing to a folder.
    EXPECT_EQ(dialogWnd.queue.front().text, "セーブに失敗しました\nファイル名：save6.sav\n理由：Is a directory");
    EXPECT_TRUE(plat::isDirectory(plat::joinPath(folder_.path(), "save6.sav")));
    EXPECT_EQ(window.shown[6].main, "no save");
    EXPECT_EQ(window.shown[7].main, "[HARD]       第2回戦闘");
    // Row 2, written before opening, keeps its summary through the re-read.
    EXPECT_EQ(window.shown[2].main, "[NRML]   対王冠国の戦線    第1回戦闘");
}

TEST_F(SaveWndTest, HoverFlashesARowOnceAndLeavingHidesIt) {
    openFully();
    const Point row = rowPoint(2);
    // Entering a row is handled and records it as the hovered row.
    EXPECT_EQ(window.onHover(row.x, row.y), kMouseHandled);
    EXPECT_EQ(window.hoveredRow, 2);
    // A move within the same row is ignored, so the row flashes only once.
    EXPECT_EQ(window.onHover(row.x + 1, row.y), kMouseIgnored) << "the same row";
    const Point label = rowPoint(0);
    // The label counts as no row, and moving onto it clears the hovered row.
    EXPECT_EQ(window.onHover(label.x, label.y), kMouseIgnored) << "the label is no row";
    EXPECT_EQ(window.hoveredRow, kNoneValue);
    window.onHover(row.x, row.y);
    // Leaving the window is ignored as an event but still clears the hovered row.
    EXPECT_EQ(window.onLeave(), kMouseIgnored);
    EXPECT_EQ(window.hoveredRow, kNoneValue);
}

} // namespace
