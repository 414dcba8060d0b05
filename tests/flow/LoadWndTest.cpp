// The load window: rows that have a file and rows that have none, a click that loads and fades to
// the world map, files that fail to load marked bad with the game untouched, and the save and
// load windows closing each other.
#include "flow/LoadWnd.h"

#include "e2e/RunGame.h"
#include "flow/GameManager.h"
#include "engine/ui/FadeSheet.h"
#include "flow/GameEvent.h"
#include "flow/SaveLoadFixture.h"
#include "flow/SaveSlots.h"
#include "flow/SaveWnd.h"
#include "gamedata/GameData.h"
#include "gamedata/GameDataTestUtil.h"
#include "gamedata/SaveFile.h"
#include "base/Globals.h"
#include "platform/Files.h"
#include "platform/Session.h"
#include "worldui/WarWnd.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

const char* const kLoadRowsWorld = R"(
class soldier
{
	name = 兵
}
unit king
{
	class = soldier
	talent = on
	name = 王
}
power realm
{
	name = 王国
	master = king
	member = keep
}
spot keep
{
	member = king
}
)";

// Loads the script, then builds the records of spot keep and power realm; the fixture calls this
// to make each test's world.
std::unique_ptr<gdtest::World> loadRowsWorld() {
    auto w = gdtest::load(kLoadRowsWorld);
    gdtest::buildRecords(*w->data, {"keep"}, {"realm"});
    return w;
}

// The game as a save writes it, out of its envelope, to compare a game before and after.
std::vector<uint8_t> gameImage(const GameData& data) {
    std::vector<uint8_t> image = data.buildSaveImage(nullptr, 0);
    unscramble(image);
    return image;
}

// A SaveWnd whose sound hook does nothing, so the partner window in the last test plays no sounds.
class QuietSaveWnd : public SaveWnd {
  protected:
    void playSoundNamed(std::string_view) override {}
};

class LoadWndTest : public savetest::SlotWndFixture<LoadWnd> {
  protected:
    LoadWndTest() : SlotWndFixture(loadRowsWorld) {}
    void SetUp() override {
        SlotWndFixture::SetUp();
        // The fade sheets started by a load are queued on this manager's task, and fades() reads
        // them back from there.
        fadeOwner_ = std::make_unique<GameManager>();
        world_->event.manager = fadeOwner_.get();
    }
    void TearDown() override {
        // warWnd is a global that one test opens. The pending actors are deleted here, before the
        // base fixture's teardown.
        warWnd.close();
        fadeOwner_->task.deleteActors();
        SlotWndFixture::TearDown();
    }
    // The game saved into a file of the folder.
    void saveAs(const std::string& fileName) {
        SaveOutStream header;
        writeSaveHeader(header, world_->data->makeSaveHeader());
        ASSERT_TRUE(world_->data->writeSaveFile(fileName, header.bytes.data(), header.position()));
    }
    // The same bytes put in the file by hand: the game's writer refuses a world its loader refuses.
    void writeImageAs(const std::string& fileName) {
        SaveOutStream header;
        writeSaveHeader(header, world_->data->makeSaveHeader());
        const std::vector<uint8_t> image = world_->data->buildSaveImage(header.bytes.data(), header.position());
        ASSERT_TRUE(plat::writeFileAtomic(plat::joinPath(scenarioFolderHost, fileName), image.data(), image.size()));
    }
    // The target stages of the darkening fades started so far.
    std::string fades() const {
        // The target stages are joined with single spaces; the result is empty when no darkening
        // fade is pending.
        std::string out;
        for (const Actionable* actor : fadeOwner_->task.pendingList())
            if (const auto* sheet = dynamic_cast<const FadeSheet*>(actor); sheet && sheet->darken)
                out += (out.empty() ? "" : " ") + std::to_string(sheet->targetStage);
        return out;
    }

    std::unique_ptr<GameManager> fadeOwner_;
};

TEST_F(LoadWndTest, RowsWithoutAFileAreDeadAndTheAutomaticSaveIsYellow) {
    // gameMode 2 and def_power realm go into the saved header and shape the text expected on row
    // 2.
    world_->data->gameMode = 2;
    world_->data->setVariableText("def_power", "realm", true);
    saveAs("save2.sav");
    // Writing a file inside save6.sav makes it a folder, and the row must stay unusable.
    folder_.write("save6.sav/inner", "x");
    openFully();
    EXPECT_EQ(window.sounds, (std::vector<std::string>{"open"}));
    EXPECT_FALSE(window.usable[0]);
    EXPECT_EQ(window.shown[0].main, "no auto save");
    EXPECT_EQ(window.shownColour[0], 0xC8C8FFu);
    EXPECT_TRUE(window.usable[2]);
    EXPECT_EQ(window.shown[2].main, "[HARD]   対王国の戦線    第1回戦闘");
    EXPECT_EQ(window.shownColour[2], 0xFFFFFFu);
    EXPECT_FALSE(window.shown[2].date.empty());
    EXPECT_FALSE(window.usable[6]) << "a folder is no save";
    for (const int32_t dead : {0, 1, 6}) {
        const Point p = rowPoint(dead);
        EXPECT_EQ(window.onPress(true, p.x, p.y), kMouseIgnored) << dead;
    }

    // Once auto.sav exists, row 0 becomes usable, turns yellow and shows a fixed date text.
    saveAs("auto.sav");
    openFully();
    EXPECT_TRUE(window.usable[0]);
    EXPECT_EQ(window.shown[0].main, "[HARD]   対王国の戦線    第1回戦闘");
    EXPECT_EQ(window.shown[0].date, "直前の自動セーブ");
    EXPECT_EQ(window.shownColour[0], 0xFFFF00u);
}

TEST_F(LoadWndTest, AClickLoadsTheFileAndFadesToTheWorldMap) {
    GameData& data = *world_->data;
    // The marker is saved as 1 and then set to 2, so reading 1 after the click proves that the
    // file was loaded.
    data.setVariableInt("marker", 1, true);
    saveAs("save3.sav");
    data.setVariableInt("marker", 2, true);
    openFully();
    window.sounds.clear();
    const Point p = rowPoint(3);
    // The press captures the pointer, and a release on the same row performs the load.
    EXPECT_EQ(window.onPress(true, p.x, p.y), kMouseCapture);
    EXPECT_EQ(window.onRelease(p.x, p.y), kMouseHandled);
    EXPECT_EQ(data.getVariable("marker").value, 1);
    EXPECT_EQ(window.sounds, (std::vector<std::string>{"decide1"}));
    EXPECT_EQ(fades(), "1");
}

struct LoadWorldCase {
    const char* name;
    int32_t mode;
    bool warLeftOpen;
};

TEST_F(LoadWndTest, OnTheWorldMapTheWindowsOfTheOldGameCloseFirst) {
    saveAs("save1.sav");
    const std::vector<LoadWorldCase> cases = {{"title", 0, true}, {"world map", 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // On the title (mode 0), warWnd is left open; on the world map (mode 1), it is closed
        // before loading.
        world_->event.gameMode = c.mode;
        warWnd.opened = true;
        openFully();
        const Point p = rowPoint(1);
        window.onPress(true, p.x, p.y);
        window.onRelease(p.x, p.y);
        EXPECT_EQ(warWnd.opened, c.warLeftOpen);
    }
}

struct BadLoadCase {
    const char* name;
    std::string bytes;
    const char* shownBefore;
};

TEST_F(LoadWndTest, AFileThatFailsToLoadIsMarkedBadAndTheGameStays) {
    saveAs("good.sav");
    const std::string good = e2e::readFile(plat::joinPath(folder_.path(), "good.sav"));
    // A fixed seed of 7 makes the noise the same on every run.
    std::mt19937 random(7);
    std::string noise(3000, '\0');
    for (char& b : noise)
        b = static_cast<char>(random());
    // A null shownBefore skips the pre-click check of the row's text.
    const std::vector<BadLoadCase> cases = {
        {"random bytes", noise, nullptr},
        {"a save cut in half", good.substr(0, good.size() / 2), "[EASY]       第1回戦闘"},
        {"an empty file", "", "[EASY]       第1回戦闘"},
    };
    GameData& data = *world_->data;
    data.setVariableInt("marker", 5, true);
    // The image is taken once before all the cases, so every failed load must leave the game
    // byte-identical.
    const std::vector<uint8_t> before = gameImage(data);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        folder_.write("save4.sav", c.bytes);
        openFully();
        ASSERT_TRUE(window.usable[4]) << "a file that is there can be pressed";
        if (c.shownBefore) {
            EXPECT_EQ(window.shown[4].main, c.shownBefore);
        }
        window.sounds.clear();
        const Point p = rowPoint(4);
        EXPECT_EQ(window.onPress(true, p.x, p.y), kMouseCapture);
        EXPECT_EQ(window.onRelease(p.x, p.y), kMouseHandled);
        EXPECT_EQ(window.shown[4].main, "このデータは不正です");
        EXPECT_FALSE(window.usable[4]);
        EXPECT_EQ(window.sounds, (std::vector<std::string>{"error1"}));
        EXPECT_EQ(fades(), "");
        EXPECT_EQ(gameImage(data), before);
        // The row stays unusable until the window opens again.
        EXPECT_EQ(window.onPress(true, p.x, p.y), kMouseIgnored) << "dead until the window opens again";
    }
}

// A save whose items all read but whose troops contain each other is refused as any bad file;
// the reason goes to standard error, and in debug mode to a message box too.
TEST_F(LoadWndTest, AnImpossibleWorldIsMarkedBadWithItsReason) {
    GameData& data = *world_->data;
    UnitData& king = *data.findPerson("king");
    UnitData& other = *data.createPerson("soldier", false, false);
    // The cycle is written to disk, then cleared. This way the live game stays valid, and the
    // before image is taken without the cycle.
    king.troopMembers = {"king", other.id};
    other.troopMembers = {other.id, "king"};
    writeImageAs("save4.sav");
    king.troopMembers.clear();
    other.troopMembers.clear();
    const std::vector<uint8_t> before = gameImage(data);
    // The troops are walked in id order: the cycle is met on the way back to the first.
    const bool kingFirst = std::string("king") < other.id;
    const std::string reason = "the troops of persons '" + (kingFirst ? other.id : std::string("king")) + "' and '" +
                               (kingFirst ? std::string("king") : other.id) + "' contain each other";
    // The session is made headless and debugMode is toggled for each pass; both are restored after
    // the loop.
    const plat::SessionOptions saved = plat::session();
    plat::SessionOptions headless = saved;
    headless.headless = true;
    plat::setSession(headless);
    const bool savedDebug = debugMode;
    for (const bool debug : {false, true}) {
        debugMode = debug;
        openFully();
        const Point p = rowPoint(4);
        testing::internal::CaptureStderr();
        window.onPress(true, p.x, p.y);
        window.onRelease(p.x, p.y);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(window.shown[4].main, "このデータは不正です");
        EXPECT_EQ(gameImage(data), before);
        EXPECT_NE(err.find("save4.sav: " + reason + "\n"), std::string::npos) << err;
        // The message text, file name and reason appear on standard error only in debug mode.
        EXPECT_EQ(err.find(e2e::utf8(u8"message: このデータは不正です\n\nファイル名：save4.sav\n理由：") + reason) !=
                      std::string::npos,
                  debug)
            << err;
    }
    debugMode = savedDebug;
    plat::setSession(saved);
}

struct LoadHoverCase {
    const char* name;
    int32_t mode;
    int32_t row; // -1: inside the window off every row
    int32_t first, again;
};

TEST_F(LoadWndTest, HoverFlashesAnyRowAndOnTheTitleTheWholeWindowTakesThePointer) {
    const std::vector<LoadHoverCase> cases = {
        {"a row without a file, title", 0, 1, kMouseHandled, kMouseHandled},
        {"a row without a file, world map", 1, 1, kMouseHandled, kMouseIgnored},
        {"off the rows, title", 0, -1, kMouseHandled, kMouseHandled},
        {"off the rows, world map", 1, -1, kMouseIgnored, kMouseIgnored},
    };
    openFully();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // onLeave clears any hover first, so each case starts with no row hovered.
        window.onLeave();
        world_->event.gameMode = c.mode;
        // A point 18 pixels below row 1's point lies inside the window but off every row.
        const Point p = c.row < 0 ? Point{rowPoint(1).x, rowPoint(1).y + 18} : rowPoint(c.row);
        EXPECT_EQ(window.onHover(p.x, p.y), c.first);
        EXPECT_EQ(window.hoveredRow, c.row < 0 ? kNoneValue : c.row);
        // A second hover at the same point is still handled on the title. On the world map it is
        // ignored, both for a row that is already hovered and off the rows.
        EXPECT_EQ(window.onHover(p.x, p.y), c.again);
    }
}

TEST_F(LoadWndTest, TheSaveAndLoadWindowsCloseEachOther) {
    QuietSaveWnd save;
    save.setup();
    save.reset(&game, &player);
    // Pairing sets each window's partner, so opening one closes the other.
    pairSlotWindows(save, window);
    save.open(Point{5, 5});
    EXPECT_TRUE(save.isOpen(true));
    openFully();
    // The save window is only closing at this point, so isOpen(true) already reports false.
    EXPECT_FALSE(save.isOpen(true)) << "closing";
    EXPECT_TRUE(window.isOpen(true));
    save.open(Point{5, 5});
    EXPECT_FALSE(window.isOpen(true));
    EXPECT_TRUE(save.isOpen(true));
    save.close(false);
    // The reset and the cleared partner stop the fixture's window and the globals from pointing at
    // this local window after it is destroyed.
    save.reset(nullptr, nullptr);
    window.partner = nullptr;
}

} // namespace
