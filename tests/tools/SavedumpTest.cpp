// The save-file dump tool run on a save of a small world: every section and the key fields show,
// texts in UTF-8; a cut or missing file gets an error that names it.
#include "e2e/RunGame.h"
#include "gamedata/GameDataTestUtil.h"

#include "gamedata/PowerData.h"
#include "gamedata/SaveFile.h"
#include "gamedata/UnitData.h"

#include <gtest/gtest.h>

namespace {

// The smallest world that fills every section the dump prints: a soldier class, the queen of that
// class as master of the crown power, and the capital spot holding her, with non-ASCII names so
// the UTF-8 output is checked.
const char* const kSavedumpWorld = R"(
class soldier
{
	name = 兵
	race = human
	hp = 100
}
unit queen
{
	class = soldier
	talent = on
	name = 女王
	level = 10
}
power crown
{
	name = 王冠国
	master = queen
	money = 900
	member = capital
}
spot capital
{
	map = 王城
	gain = 100
	member = queen
}
)";

// Builds a save image the way the game does: the header goes into a stream first, then
// buildSaveImage writes the world after those bytes. The optional turn order lets a case name a
// power with no record, as the resave test does with "empire".
std::string saveImage(const std::vector<std::string>& powerOrder = {"crown"}) {
    auto w = gdtest::load(kSavedumpWorld);
    GameData& data = *w->data;
    // Only the capital spot and the crown power get records, so each of the [spots] and [powers]
    // sections has exactly one entry to look for.
    gdtest::buildRecords(data, {"capital"}, {"crown"});
    // A text variable and an int variable: the dump prints both text and number, so this one shows
    // as the text with 0 and @gamemode as "" with 2.
    data.setVariableText("日本語の名前", "日本語の値", true);
    data.setVariableInt("@gamemode", 2, true);
    w->ctrl.turn = 6;
    w->ctrl.phase = 2;
    w->ctrl.powerOrder = powerOrder;
    // These header fields come back in [header]; the time prints zero-padded as 05-14 09:30.
    SaveHeader header;
    header.gameMode = 2;
    header.powerText = "王冠国";
    header.number = 3;
    header.time.month = 5;
    header.time.day = 14;
    header.time.hour = 9;
    header.time.minute = 30;
    SaveOutStream out;
    writeSaveHeader(out, header);
    const std::vector<uint8_t> image = data.buildSaveImage(out.bytes.data(), out.bytes.size());
    return std::string(image.begin(), image.end());
}

TEST(Savedump, PrintsEverySectionOfASave) {
    e2e::TempDir dir;
    const std::string file = dir.write("slot.sav", saveImage());
    const e2e::RunResult run = e2e::runSavedump(dir.path(), {file});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string expected[] = {
        "[header]\n  gameMode = 2\n",
        e2e::utf8(u8"  powerText = \"王冠国\"\n"),
        "  number = 3\n  time = 05-14 09:30\n",
        "[variables]\n",
        "  \"@gamemode\" = \"\", 2\n",
        e2e::utf8(u8"  \"日本語の名前\" = \"日本語の値\", 0\n"),
        "[persons]\n\"queen\"\n  id = \"queen\"\n",
        "  unitName = \"queen\"\n",
        "  locationSpot = \"\"\n",
        "  level = 10\n",
        "[spots]\n\"capital\"\n  id = \"capital\"\n",
        e2e::utf8(u8"  mapName = \"王城\"\n"),
        "  gain = 100\n",
        "  members = [\"queen\"]\n",
        "[powers]\n\"crown\"\n  id = \"crown\"\n",
        "  money = 900\n  master = \"queen\"\n",
        "  spots = [\"capital\"]\n",
        "[turn]\n  stopped = 0\n  gameClear = 0\n  turn = 6\n  phase = 2\n  powerOrder = [\"crown\"]\n",
    };
    // Each search starts after the previous match, so the pieces must appear in this order, with
    // any other lines allowed between them.
    size_t from = 0;
    for (const std::string& part : expected) {
        const size_t at = run.out.find(part, from);
        ASSERT_NE(at, std::string::npos) << "missing, in order: " << part << "\n--- output:\n" << run.out;
        from = at + part.size();
    }
    // A complete image must not produce the text "bytes follow".
    EXPECT_EQ(run.out.find("bytes follow"), std::string::npos);
}

TEST(Savedump, BadFilesGetAnErrorNamingThem) {
    e2e::TempDir dir;
    const std::string image = saveImage();
    struct Case {
        const char* name;
        std::string bytes;
        int exitCode;
        const char* message;
    };
    // An image cut to half its length, and an empty file, both break off; each error goes to
    // stderr and names the file's path.
    const Case cases[] = {{"cut.sav", image.substr(0, image.size() / 2), 1, "breaks off"},
                          {"empty.sav", "", 1, "breaks off"}};
    for (const Case& c : cases) {
        const std::string file = dir.write(c.name, c.bytes);
        const e2e::RunResult run = e2e::runSavedump(dir.path(), {file});
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name;
        EXPECT_NE(run.err.find(file), std::string::npos) << c.name << ": " << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.name << ": " << run.err;
    }
    const std::string missing = dir.path() + "/missing.sav";
    const e2e::RunResult run = e2e::runSavedump(dir.path(), {missing});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(missing), std::string::npos) << run.err;
    // Giving no file at all exits with 2, apart from the 1 of a bad or missing file.
    EXPECT_EQ(e2e::runSavedump(dir.path(), {}).exitCode, 2);
}

// --resave: the game's reader and writer on the file.
TEST(Savedump, ResaveLoadsAsTheGameDoesAndSavesAgain) {
    e2e::TempDir dir;
    struct Case {
        const char* name;
        std::string bytes;
        int exitCode;
        const char* out;
    };
    const std::string good = saveImage();
    // Its last byte, the turn order's end, cut off.
    const std::string cut = good.substr(0, good.size() - 1);
    // The turn order names "empire", which has no power record, so the game's reader refuses the
    // file; for the cut file only the "refused: " prefix is checked, so any reason passes.
    const Case cases[] = {
        {"good.sav", good, 0, "same\n"},
        {"unknown.sav", saveImage({"crown", "empire"}), 1,
         "refused: the turn order names power 'empire', which has no record\n"},
        {"cut.sav", cut, 1, "refused: "},
    };
    for (const Case& c : cases) {
        const std::string file = dir.write(c.name, c.bytes);
        const e2e::RunResult run = e2e::runSavedump(dir.path(), {"--resave", file});
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name << ": " << run.out << run.err;
        // rfind from position 0 can only match at the start, so this tests that the output begins
        // with the expected text.
        EXPECT_EQ(run.out.rfind(c.out, 0), 0u) << c.name << ": " << run.out;
    }
    // --resave with no file exits with 2.
    EXPECT_EQ(e2e::runSavedump(dir.path(), {"--resave"}).exitCode, 2);
}

} // namespace
