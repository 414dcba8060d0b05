// Whole save files: a world saved, loaded and saved again byte for byte; bad files rejected with
// the running game untouched; files written so that a failed or killed write keeps the old save.
#include "gamedata/GameDataTestUtil.h"

#include "base/DataPath.h"
#include "base/Globals.h"
#include "gamedata/ContextSettings.h"
#include "gamedata/PowerData.h"
#include "gamedata/SaveFile.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "platform/Files.h"
#include "platform/Sys.h"
#include "scriptlang/GameException.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using gdtest::buildRecords;
using gdtest::load;

// Three spots in two zones and two powers, each power led by a talented soldier, with Japanese
// texts; crown holds two spots, mercenaries and staff, so most record kinds carry fields worth
// saving.
const char* const kSaveGameWorld = R"(
context
{
	zone0 = capital, farm
	zone1 = tower
}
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
unit duke
{
	class = soldier
	talent = on
	name = 公爵
	level = 15
}
power crown
{
	name = 王冠国
	master = queen
	money = 900
	member = capital, farm
	merce = soldier*2
	staff = human
}
power duchy
{
	master = duke
	member = tower
}
spot capital
{
	gain = 100
	member = queen, soldier*2
}
spot farm
{
	gain = 51
}
spot tower
{
	gain = 20
	member = duke
}
)";

// Each call seeds plat::srand15 with 11 before buildRecords, so two worlds made here start from
// the same state; the tests load one world's save into a second world and compare bytes, which
// needs that equal start.
std::unique_ptr<gdtest::World> loadSaveGameWorld() {
    auto w = load(kSaveGameWorld);
    plat::srand15(11);
    buildRecords(*w->data, {"capital", "farm", "tower"}, {"crown", "duchy"});
    return w;
}

// A world with every record kind, Japanese texts, a roamer and a turn state; its zones come from
// the scenario.
std::unique_ptr<gdtest::World> playedWorld() {
    auto w = loadSaveGameWorld();
    GameData& data = *w->data;
    // After a load these come back as the fields gameMode, scenarioName, spotCapacity,
    // warCapacity, maxUnit and gainPer, and the round-trip test checks each one.
    data.setVariableInt("@gamemode", 2, true);
    data.setVariableText("@scenario", "序章", true);
    data.setVariableInt("@spot_capacity", 24, true);
    data.setVariableInt("@war_capacity", 12, true);
    data.setVariableInt("@max_unit", 9, true);
    data.setVariableInt("@gain_per", 130, true);
    data.setVariableText("def_power", "王冠国", true);
    data.setVariableText("日本語の名前", "日本語の値", true);
    // The name many is written twice with the flag false, so the saved world holds a variable
    // whose value has been replaced, and the round trip compares the bytes of such a world too.
    data.setVariableText("many", "one", false);
    data.setVariableText("many", "two", false);
    PowerData* crown = data.findPower("crown");
    crown->playerControlled = true;
    crown->diplomacyTurns["duchy"] = 5;
    crown->fix = 1;
    UnitData* queen = data.findPerson("queen");
    queen->isPlayerPerson = true;
    // An unsigned exp above INT32_MAX, which the load must return unchanged.
    queen->exp = 0x80000001u;
    queen->constitution["fire"] = 10;
    queen->addedSkills = {"heal"};
    // A running game's capacity matches its variable; a roamer takes it.
    data.spotCapacity = 24;
    // The roamer is a new soldier placed at farm; after the load exactly one roamer is expected
    // there.
    data.addRoamer(*data.createPerson("soldier", false, false), "farm");
    // Turn 6, phase 2, the stopped state and a turn order with duchy first are each checked after
    // the load.
    w->ctrl.turn = 6;
    w->ctrl.phase = 2;
    w->ctrl.stopped = true;
    w->ctrl.powerOrder = {"duchy", "crown"};
    return w;
}

// Every field is fixed, including the month, so two images built at different moments carry the
// same header and compare byte for byte; mode defaults to 2, the played world's @gamemode, and
// fixedHeader(0) gives a mode-0 file.
std::vector<uint8_t> fixedHeader(int32_t mode = 2) {
    SaveHeader header;
    header.gameMode = mode;
    header.powerText = "王冠国";
    header.number = 3;
    header.time.month = 5;
    SaveOutStream out;
    writeSaveHeader(out, header);
    return out.bytes;
}

// The result is the scrambled image a save file holds; loadSaveImage accepts it as well as plain
// content.
std::vector<uint8_t> imageOf(GameData& data) {
    const std::vector<uint8_t> header = fixedHeader();
    return data.buildSaveImage(header.data(), header.size());
}

// The content without the envelope, whose key is drawn anew each time.
std::vector<uint8_t> saveContentOf(GameData& data) {
    std::vector<uint8_t> image = imageOf(data);
    // unscramble works in place and leaves the bytes that the tests compare and patch.
    unscramble(image);
    return image;
}

// Its destructor sets the global zonesOff back to true when the test scope ends, even after a
// failed assertion, because loading a world with zones leaves it false, as the test checks.
struct SaveGameZonesRestored {
    ~SaveGameZonesRestored() { zonesOff = true; }
};

TEST(SaveGame, SavedLoadedAndSavedAgainGivesTheSameBytes) {
    SaveGameZonesRestored restore;
    auto w = playedWorld();
    const std::vector<uint8_t> image = imageOf(*w->data);
    EXPECT_EQ(image[0], 1);
    EXPECT_EQ(image[3], 4);
    // Content of the first save, to be compared with the save of the second world after it loads
    // the image.
    const std::vector<uint8_t> first = saveContentOf(*w->data);

    // A freshly built world, not the played one, receives the load, so every value checked below
    // must come from the file.
    auto other = loadSaveGameWorld();
    other->data->loadSaveImage(image);
    GameData& data = *other->data;
    EXPECT_EQ(saveContentOf(data), first);
    EXPECT_EQ(data.gameMode, 2);
    EXPECT_EQ(data.scenarioName, "序章");
    EXPECT_EQ(data.spotCapacity, 24);
    EXPECT_EQ(data.warCapacity, 12);
    EXPECT_EQ(data.maxUnit, 9);
    EXPECT_EQ(data.gainPer, 130);
    ASSERT_NE(data.playerPower, nullptr);
    EXPECT_EQ(data.playerPower->id, "crown");
    ASSERT_NE(data.playerPerson, nullptr);
    EXPECT_EQ(data.playerPerson->id, "queen");
    EXPECT_EQ(data.playerPerson->exp, 0x80000001u);
    // A loaded person points at the world that loaded it, not at the world that saved it.
    EXPECT_EQ(data.playerPerson->gameData, &data);
    EXPECT_EQ(data.findPower("crown")->diplomacyTurns.at("duchy"), 5);
    EXPECT_EQ(data.peekVariable("日本語の名前")->text, "日本語の値");
    EXPECT_EQ(other->ctrl.turn, 6);
    EXPECT_EQ(other->ctrl.phase, 2);
    EXPECT_TRUE(other->ctrl.stopped);
    EXPECT_EQ(other->ctrl.powerOrder, (std::vector<std::string>{"duchy", "crown"}));
    ASSERT_EQ(data.roamers.size(), 1u);
    EXPECT_EQ((*data.roamers.begin())->locationSpot, "farm");
    // The two zones come from the scenario's context entries zone0 and zone1.
    EXPECT_EQ(data.zones.size(), 2u);
    EXPECT_FALSE(zonesOff);

    // A plain file reads the same.
    auto plain = loadSaveGameWorld();
    // The unscrambled content loads into a third world, which saves back to the same bytes.
    plain->data->loadSaveImage(first);
    EXPECT_EQ(saveContentOf(*plain->data), first);
}

TEST(SaveGame, AStartedScenarioIsFoundAgainAfterALoad) {
    // A named scenario and the empty name: after the load the saved name replaces the stale value,
    // and @scenario exists only for the named one, which *name != 0 tests.
    for (const char* name : {"sc_north", ""}) {
        auto w = loadSaveGameWorld();
        w->data->startScenario(name);
        auto other = loadSaveGameWorld();
        other->data->scenarioName = "left over";
        other->data->loadSaveImage(imageOf(*w->data));
        EXPECT_EQ(other->data->scenarioName, name);
        EXPECT_EQ(other->data->variableExists("@scenario"), *name != 0);
    }
}

TEST(SaveGame, MissingCapacityVariablesAreNotCreatedOnLoad) {
    // This world never sets @gamemode or the capacity variables, so its save lacks them; the load
    // must not create them, and saving again gives the first bytes.
    auto w = loadSaveGameWorld();
    const std::vector<uint8_t> first = saveContentOf(*w->data);
    auto other = loadSaveGameWorld();
    other->data->loadSaveImage(first);
    EXPECT_FALSE(other->data->variableExists("@gamemode"));
    EXPECT_FALSE(other->data->variableExists("@spot_capacity"));
    EXPECT_EQ(saveContentOf(*other->data), first);
}

TEST(SaveGame, EveryCutFileFailsAndLeavesTheGameUntouched) {
    auto w = playedWorld();
    const std::vector<uint8_t> full = saveContentOf(*w->data);
    auto running = loadSaveGameWorld();
    running->ctrl.turn = 41;
    // The running game's content and its turn 41, taken before any load; both must survive every
    // failed load.
    const std::vector<uint8_t> before = saveContentOf(*running->data);
    // Every prefix from zero bytes up to one byte short of the file: a 5000-byte file gives 5000
    // plain and 5000 scrambled loads, and each must throw LoadException.
    for (size_t n = 0; n < full.size(); ++n) {
        std::vector<uint8_t> cut(full.begin(), full.begin() + static_cast<long>(n));
        EXPECT_THROW(running->data->loadSaveImage(cut), LoadException) << n;
        // A cut scrambled file too.
        std::vector<uint8_t> cutImage = scrambled(std::string(cut.begin(), cut.end()));
        EXPECT_THROW(running->data->loadSaveImage(cutImage), LoadException) << n;
    }
    EXPECT_EQ(saveContentOf(*running->data), before);
    EXPECT_EQ(running->ctrl.turn, 41);
}

// Replaces the first occurrence of the needle, a string item, by other bytes.
std::vector<uint8_t> patched(const std::vector<uint8_t>& content, const std::string& needle,
                             const std::vector<uint8_t>& with) {
    // The search runs over the bytes as a string, so a needle that holds NUL bytes matches as
    // well.
    const std::string all(content.begin(), content.end());
    const size_t at = all.find(needle);
    EXPECT_NE(at, std::string::npos) << needle;
    // The output is the bytes before the match, then the replacement, then the bytes after it; the
    // replacement can be longer or shorter than the needle.
    std::vector<uint8_t> out(content.begin(), content.begin() + static_cast<long>(at));
    out.insert(out.end(), with.begin(), with.end());
    out.insert(out.end(), content.begin() + static_cast<long>(at + needle.size()), content.end());
    return out;
}

// Encodes v the way writeSaveInt does, so the tests can search for an integer item and patch it.
std::vector<uint8_t> intBytes(int32_t v) {
    SaveOutStream out;
    writeSaveInt(out, v);
    return out.bytes;
}

TEST(SaveGame, BadFilesAreRejectedWithTheGameUntouched) {
    auto w = playedWorld();
    const std::vector<uint8_t> good = saveContentOf(*w->data);
    std::vector<std::pair<std::string, std::vector<uint8_t>>> cases;
    // Two changes of single bytes in the header's game mode: byte 0 set to 4 and byte 3 set to
    // 0xFF, reported as mode 4 and as a negative mode.
    auto headerMode = good;
    headerMode[0] = 4;
    cases.emplace_back("header mode 4", headerMode);
    auto negative = good;
    negative[3] = 0xFF;
    cases.emplace_back("header mode negative", negative);
    {
        // The needle is @gamemode with an empty text, followed by the four bytes of the integer 2;
        // the replacement keeps the name and text and writes 9 where the 2 was.
        SaveOutStream mode;
        writeSaveString(mode, "@gamemode");
        writeSaveString(mode, "");
        const std::string needle(mode.bytes.begin(), mode.bytes.end());
        std::vector<uint8_t> with = mode.bytes;
        const auto nine = intBytes(9);
        with.insert(with.end(), nine.begin(), nine.end());
        auto withNine =
            patched(good, needle + std::string(reinterpret_cast<const char*>(intBytes(2).data()), 4), with);
        cases.emplace_back("variable mode 9", withNine);
    }
    // The first capital in the content becomes c, the control byte 0x07 and p, which the name
    // check must refuse.
    cases.emplace_back("control byte in a name", patched(good, std::string("capital"), {'c', 0x07, 'p'}));
    // A separator item right before capital is cut out, which leaves capital where the reader
    // expects the separator.
    cases.emplace_back("missing separator", patched(good, std::string("----------") + '\0' + "capital",
                                                    {'c', 'a', 'p', 'i', 't', 'a', 'l'}));
    // Spaces filling one byte more than kMaxSaveFileBytes, refused for the size alone.
    std::vector<uint8_t> tooBig(kMaxSaveFileBytes + 1, 0x20);
    cases.emplace_back("too large", std::move(tooBig));

    // A played world at turn 13 receives every bad load, and after each one its content must still
    // equal the bytes taken before.
    auto running = playedWorld();
    running->ctrl.turn = 13;
    const std::vector<uint8_t> before = saveContentOf(*running->data);
    for (const auto& [name, bytes] : cases) {
        EXPECT_THROW(running->data->loadSaveImage(bytes), LoadException) << name;
        EXPECT_EQ(saveContentOf(*running->data), before) << name;
    }
    EXPECT_EQ(running->ctrl.turn, 13);
}

// Files whose items all read but whose world the game could not play: refused with the reason
// before anything of the running game is touched, never repaired.
TEST(SaveGame, ImpossibleWorldsAreRefusedWithTheirReason) {
    struct Case {
        const char* reason;
        std::function<void(gdtest::World&)> damage;
    };
    const auto person = [](gdtest::World& w, const char* id) -> UnitData& { return *w.data->findPerson(id); };
    // Each damage leaves a world that still saves, and the load must report exactly this reason.
    const Case cases[] = {
        {"the troops of persons 'queen' and 'duke' contain each other",
         [&](gdtest::World& w) {
             person(w, "queen").troopMembers = {"queen", "duke"};
             person(w, "duke").troopMembers = {"duke", "queen"};
         }},
        {"the troop size of person 'queen' is 1001, outside 0 to 1000",
         [&](gdtest::World& w) { person(w, "queen").troopMembers.assign(1001, "duke"); }},
        {"power 'crown' holds spot 'nowhere', which has no record",
         [](gdtest::World& w) { w.data->findPower("crown")->spots.insert("nowhere"); }},
        // Both would load as a game already won.
        {"the save holds no powers, but its turn order names power 'duchy'",
         [](gdtest::World& w) {
             // playerPower is cleared together with the powers, while the turn order still names
             // duchy and crown; the reason names duchy, the first of them.
             w.data->playerPower = nullptr;
             w.data->powers.clear();
         }},
        {"the turn order names power 'empire', which has no record",
         [](gdtest::World& w) {
             // empire sits between two known powers, so the check has to cover every name, not
             // only the first or the last.
             w.ctrl.powerOrder = {"duchy", "empire", "crown"};
         }},
        {"the turn is -1, outside 0 to 2147483647", [](gdtest::World& w) { w.ctrl.turn = -1; }},
        {"the phase is -1, outside 0 to 4", [](gdtest::World& w) { w.ctrl.phase = -1; }},
        // Two powers: their phases 2 and 3, the turn end 4.
        {"the phase is 5, outside 0 to 4", [](gdtest::World& w) { w.ctrl.phase = 5; }},
    };
    auto running = playedWorld();
    running->ctrl.turn = 13;
    const std::vector<uint8_t> before = saveContentOf(*running->data);
    for (const Case& c : cases) {
        auto w = playedWorld();
        c.damage(*w);
        const std::vector<uint8_t> bad = saveContentOf(*w->data);
        // It stays none when no LoadException is thrown, so a load that succeeds fails the
        // comparison with a readable value.
        std::string reason = "none";
        try {
            running->data->loadSaveImage(bad);
        } catch (const LoadException& e) {
            reason = e.reason();
        }
        EXPECT_EQ(reason, c.reason);
        EXPECT_EQ(saveContentOf(*running->data), before) << c.reason;
        // validateSaveStream on its own, given the running game's control, must refuse the same
        // bytes.
        SaveInStream in(bad.data(), bad.size());
        EXPECT_THROW(running->data->validateSaveStream(in, &running->ctrl), LoadException) << c.reason;
    }
    EXPECT_EQ(running->ctrl.turn, 13);
    // A leader listed in its own troop, a member whose record has gone and an empty hero are fine.
    // (Worlds that play reaches are in PlayReachedWorldsSaveAndLoadAsTheyAre.)
    auto w = playedWorld();
    // queen in her own troop and gone, a member that has no record, both pass the checks that
    // refuse the cases above; an empty @hero loads as well.
    person(*w, "queen").troopMembers = {"queen", "duke", "gone"};
    w->data->setVariableText("@hero", "", true);
    // This load replaces the running turn-13 world, and the result saves back to the same bytes as
    // the world that made it.
    running->data->loadSaveImage(saveContentOf(*w->data));
    EXPECT_EQ(saveContentOf(*running->data), saveContentOf(*w->data));
}

TEST(SaveGame, ASaveMadeInAnyPowersPhaseLoads) {
    // The played power may come second in the turn order, and the turn end is a phase too.
    for (const int32_t phase : {0, 1, 2, 3, 4}) {
        auto w = playedWorld();
        w->ctrl.phase = phase;
        auto other = loadSaveGameWorld();
        other->data->loadSaveImage(saveContentOf(*w->data));
        EXPECT_EQ(other->ctrl.phase, phase);
    }
}

TEST(SaveGame, NamesTheReaderWouldMisreadAreLeftOut) {
    auto w = playedWorld();
    // A name of ten dashes, which matches the separator item, and a name holding a tab are both
    // left out of the save.
    w->data->setVariableInt("----------", 5, true);
    w->data->setVariableInt("a\tb", 6, true);
    const std::vector<uint8_t> first = saveContentOf(*w->data);
    auto other = loadSaveGameWorld();
    other->data->loadSaveImage(first);
    EXPECT_FALSE(other->data->variableExists("----------"));
    EXPECT_FALSE(other->data->variableExists("a\tb"));
    // Neither left-out name turns into an extra person record on the load.
    EXPECT_EQ(other->data->persons.size(), w->data->persons.size());
    EXPECT_EQ(saveContentOf(*other->data), first);
}

// Builds a file by hand: a mode-0 header, a separator, two person records under the same key p
// with money 111 and 222, three more separators and the state of a default GameCtrl.
TEST(SaveGame, ARepeatedRecordKeyKeepsTheFirst) {
    SaveOutStream out;
    const std::vector<uint8_t> header = fixedHeader(0);
    out.put(header.data(), header.size());
    writeSaveString(out, saveSeparator);
    for (const int32_t money : {111, 222}) {
        UnitData person;
        person.id = "p";
        person.money = money;
        writeSaveString(out, "p");
        person.save(out);
    }
    writeSaveString(out, saveSeparator);
    writeSaveString(out, saveSeparator);
    writeSaveString(out, saveSeparator);
    GameCtrl().saveState(out);
    auto w = loadSaveGameWorld();
    // The load keeps the first record, so p has money 111, and with no power records there is no
    // player power.
    w->data->loadSaveImage(out.bytes);
    ASSERT_EQ(w->data->persons.size(), 1u);
    EXPECT_EQ(w->data->findPerson("p")->money, 111);
    EXPECT_TRUE(w->data->powers.empty());
    EXPECT_EQ(w->data->playerPower, nullptr);
}

// A scratch scenario folder for the tests that write files.
class SaveFolder : public ::testing::Test {
  protected:
    // mkdtemp replaces the six X with a unique suffix and creates the folder; scenarioFolderHost
    // is pointed at it, so writeSaveFile, loadGame and autoSave all work inside that folder.
    void SetUp() override {
        std::string pattern = plat::joinPath(::testing::TempDir(), "savetest.XXXXXX");
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        oldFolder_ = scenarioFolderHost;
        scenarioFolderHost = folder_;
    }
    void TearDown() override {
        // Only plain files are removed before rmdir, since the tests create no subfolders; the
        // previous scenarioFolderHost is restored last.
        for (const plat::DirEntry& e : plat::listDirectory(folder_))
            std::remove(plat::joinPath(folder_, e.name).c_str());
        ::rmdir(folder_.c_str());
        scenarioFolderHost = oldFolder_;
    }
    std::string folder_;
    std::string oldFolder_;
};

TEST_F(SaveFolder, WriteLoadAndAutoSave) {
    auto w = playedWorld();
    const std::vector<uint8_t> header = fixedHeader();
    // A written slot loads into a fresh world with the content of the world that wrote it.
    ASSERT_TRUE(w->data->writeSaveFile("slot1.sav", header.data(), header.size()));
    auto other = loadSaveGameWorld();
    other->data->loadGame("slot1.sav");
    EXPECT_EQ(saveContentOf(*other->data), saveContentOf(*w->data));

    // A slot that was never written throws LoadException instead of returning.
    EXPECT_THROW(other->data->loadGame("missing.sav"), LoadException);
    // A parent step, the empty name, a subfolder, .. on its own and an absolute path: each write
    // returns false and each load throws, so a slot must be a plain file name inside the folder.
    for (const char* bad : {"../slot1.sav", "", "sub/slot1.sav", "..", "/tmp/x"}) {
        EXPECT_FALSE(w->data->writeSaveFile(bad, header.data(), header.size())) << bad;
        EXPECT_THROW(other->data->loadGame(bad), LoadException) << bad;
    }

    // autoSave writes auto.sav using the world's current mode, here 1; its header month comes from
    // the clock, so only the range 1 to 12 is checked.
    w->data->gameMode = 1;
    ASSERT_TRUE(w->data->autoSave());
    const SaveHeader read = readSaveHeaderFromFile(plat::joinPath(folder_, "auto.sav"));
    EXPECT_EQ(read.gameMode, 1);
    EXPECT_EQ(read.powerText, "王冠国");
    EXPECT_GE(read.time.month, 1);
    EXPECT_LE(read.time.month, 12);
}

TEST_F(SaveFolder, AFailedWriteKeepsTheOldSaveAndSaysSo) {
    auto w = playedWorld();
    const std::vector<uint8_t> header = fixedHeader();
    ASSERT_TRUE(w->data->writeSaveFile("slot1.sav", header.data(), header.size()));
    const std::vector<uint8_t> old = saveContentOf(*w->data);
    // 20000 bytes of padding make the new save larger than the 512-byte file size limit set next.
    w->data->setVariableText("padding", std::string(20000, 'x'), true);

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 512;
    // With SIGXFSZ ignored, writing past the limit fails with an error instead of ending the
    // process, and writeSaveFile reports that error.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string failure;
    const bool written = w->data->writeSaveFile("slot1.sav", header.data(), header.size(), &failure);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    // The failure text holds the slot name and the system's message for the write that went past
    // the limit.
    EXPECT_EQ(failure, "ファイル名：slot1.sav\n理由：File too large");

    auto other = loadSaveGameWorld();
    // The earlier save still loads, with the content it had before the padding was added.
    other->data->loadGame("slot1.sav");
    EXPECT_EQ(saveContentOf(*other->data), old);
}

TEST_F(SaveFolder, ASaveTooLargeToReadBackIsNotWritten) {
    auto w = playedWorld();
    const std::vector<uint8_t> header = fixedHeader();
    ASSERT_TRUE(w->data->writeSaveFile("slot1.sav", header.data(), header.size()));
    const std::vector<uint8_t> old = saveContentOf(*w->data);
    // Padding of kMaxSaveFileBytes by itself makes the image larger than a load accepts, so the
    // writer refuses it and slot1.sav keeps the old save.
    w->data->setVariableText("padding", std::string(kMaxSaveFileBytes, 'x'), true);
    EXPECT_FALSE(w->data->writeSaveFile("slot1.sav", header.data(), header.size()));
    auto other = loadSaveGameWorld();
    other->data->loadGame("slot1.sav");
    EXPECT_EQ(saveContentOf(*other->data), old);
}

// Worlds that play reaches: written, loaded from the file with nothing refused, and saved again to
// the same bytes. A capacity that a script changed takes effect at the load, where the roamers take
// it as their sort priority; that world saves and loads again to the same bytes.
TEST_F(SaveFolder, PlayReachedWorldsSaveAndLoadAsTheyAre) {
    // roamersChange marks a world whose load changes the roamers' sort priorities, so its second
    // save differs from the first; such a case is checked with a third load instead.
    struct Case {
        const char* what;
        std::function<void(gdtest::World&)> play;
        std::function<void(GameData&)> check;
        bool roamersChange = false;
    };
    // The played queen handed over to be watched, then gone as a battle's dead or a script's erasure.
    const auto heroGone = [](gdtest::World& w) {
        GameData& data = *w.data;
        data.findPower("crown")->playerControlled = false;
        data.findPerson("queen")->isPlayerPerson = false;
        data.setVariableText("@hero", "queen", true);
        // queen leaves capital before deletePerson, so no spot names a person that is gone, while
        // @hero still names queen.
        data.findSpot("capital")->members.erase("queen");
        data.deletePerson(data.findPerson("queen"));
    };
    // As a scenario sets them: the roamers took the spot capacity when they began to roam.
    const auto capacity = [](const char* name, int32_t value) {
        return [=](gdtest::World& w) {
            w.data->setVariableInt(name, value, true);
            // @war_capacity sets only warCapacity; @spot_capacity also sets each roamer's sort
            // priority, the same value the load gives them.
            if (std::string(name) == "@war_capacity") {
                w.data->warCapacity = value;
                return;
            }
            w.data->spotCapacity = value;
            for (UnitData* roamer : w.data->roamers)
                roamer->sortPriority = value;
        };
    };
    const Case cases[] = {
        {"a watched hero that is gone", heroGone,
         [](GameData& data) {
             EXPECT_EQ(data.peekVariable("@hero")->text, "queen");
             EXPECT_EQ(data.getHeroPerson(), nullptr);
             EXPECT_FALSE(data.isSpectatingHero());
         }},
        {"a scenario's negative spot capacity", capacity("@spot_capacity", -5),
         [](GameData& data) { EXPECT_EQ(data.spotCapacity, -5); }},
        {"a scenario's negative war capacity", capacity("@war_capacity", -3),
         [](GameData& data) { EXPECT_EQ(data.warCapacity, -3); }},
        {"a spot capacity a script raised past 24",
         [](gdtest::World& w) { w.data->setVariableInt("@spot_capacity", 100, true); },
         [](GameData& data) {
             // The load applies the raised variable, so spotCapacity and each roamer's sort
             // priority become 100, although the saving world held 24.
             EXPECT_EQ(data.spotCapacity, 100);
             for (const UnitData* roamer : data.getRoamers(nullptr, false))
                 EXPECT_EQ(roamer->sortPriority, 100);
         },
         true},
        {"the largest spot capacity", capacity("@spot_capacity", INT32_MAX),
         [](GameData& data) { EXPECT_EQ(data.spotCapacity, INT32_MAX); }},
        {"the smallest war capacity", capacity("@war_capacity", INT32_MIN),
         [](GameData& data) { EXPECT_EQ(data.warCapacity, INT32_MIN); }},
        // An event's loop of addUnit.
        {"a spot of 1001 leaders",
         [](gdtest::World& w) {
             // 1001 members at one spot, more than the 1000 a troop may hold; that bound applies
             // to troops and not to spots.
             for (int i = 0; i < 1001; ++i) {
                 UnitData* p = w.data->createPerson("soldier", false, false);
                 p->isLeader = true;
                 w.data->findSpot("farm")->members.insert(p->id);
             }
         },
         [](GameData& data) { EXPECT_EQ(data.findSpot("farm")->members.size(), 1001u); }},
        // The turn counts up to the largest int and stops there.
        {"a turn past a million", [](gdtest::World& w) { w.ctrl.turn = 1000001; },
         [](GameData& data) { EXPECT_EQ(data.currentTurn(), 1000001); }},
        {"the last turn", [](gdtest::World& w) { w.ctrl.turn = INT32_MAX; },
         [](GameData& data) { EXPECT_EQ(data.currentTurn(), INT32_MAX); }},
        // An opening event's save before its powers come in.
        {"a world without powers and phases",
         [](gdtest::World& w) {
             // The turn order is emptied along with the powers, and playerPower is set to null.
             w.data->findPower("crown")->playerControlled = false;
             w.data->playerPower = nullptr;
             w.data->powers.clear();
             w.ctrl.powerOrder.clear();
             w.ctrl.phase = 0;
         },
         [](GameData& data) { EXPECT_TRUE(data.powers.empty()); }},
    };
    const std::vector<uint8_t> header = fixedHeader();
    for (const Case& c : cases) {
        auto w = playedWorld();
        c.play(*w);
        std::string failure;
        // When the write is refused, the failure text is added to the message next to the case
        // name.
        ASSERT_TRUE(w->data->writeSaveFile("slot1.sav", header.data(), header.size(), &failure))
            << c.what << ": " << failure;
        auto other = loadSaveGameWorld();
        // A refused load is reported with its reason, and the loop moves on to the next case.
        try {
            other->data->loadGame("slot1.sav");
        } catch (const LoadException& e) {
            ADD_FAILURE() << c.what << ": " << e.reason();
            continue;
        }
        c.check(*other->data);
        // Without roamer changes, the loaded world saves back to the bytes of the world that wrote
        // the file.
        if (!c.roamersChange) {
            EXPECT_EQ(saveContentOf(*other->data), saveContentOf(*w->data)) << c.what;
            continue;
        }
        // The loaded world already holds the new priorities, so loading its image once more must
        // give back its bytes unchanged.
        auto third = loadSaveGameWorld();
        third->data->loadSaveImage(imageOf(*other->data));
        EXPECT_EQ(saveContentOf(*third->data), saveContentOf(*other->data)) << c.what;
    }
}

// The writer reads its image back as the loader does: a world the loader would refuse is told with
// the reason and the old save stays.
TEST_F(SaveFolder, AWorldTheLoaderWouldRefuseIsNotWritten) {
    const std::vector<uint8_t> header = fixedHeader();
    struct Case {
        const char* failure;
        std::function<void(gdtest::World&)> damage;
    };
    const Case cases[] = {
        {"ファイル名：slot1.sav\n理由：このデータは読み込めません（the troops of persons 'queen' and 'duke' contain "
         "each other）",
         [](gdtest::World& w) {
             // queen and duke name each other in their troops, which is the cycle the loader
             // refuses; the writer's message wraps the loader's reason.
             w.data->findPerson("queen")->troopMembers = {"duke"};
             w.data->findPerson("duke")->troopMembers = {"queen"};
         }},
        {"ファイル名：slot1.sav\n理由：このデータは読み込めません（the turn order names power 'empire', which has no "
         "record）",
         [](gdtest::World& w) { w.ctrl.powerOrder.push_back("empire"); }},
    };
    for (const Case& c : cases) {
        auto w = playedWorld();
        // A good save comes first, so that after the refusal the slot still holds it.
        ASSERT_TRUE(w->data->writeSaveFile("slot1.sav", header.data(), header.size()));
        const std::vector<uint8_t> old = saveContentOf(*w->data);
        c.damage(*w);
        std::string failure;
        // writeSaveFile checks its image as the loader would, and returns false with the loader's
        // reason.
        EXPECT_FALSE(w->data->writeSaveFile("slot1.sav", header.data(), header.size(), &failure));
        EXPECT_EQ(failure, c.failure);
        auto other = loadSaveGameWorld();
        other->data->loadGame("slot1.sav");
        EXPECT_EQ(saveContentOf(*other->data), old) << c.failure;
    }
}

// One bound of persons when they are made, saved and loaded: a world at the bound saves and loads,
// a person more is not made, and a world past it is not written.
TEST_F(SaveFolder, ThePersonBoundIsOneAtCreationSaveAndLoad) {
    auto w = playedWorld();
    GameData& data = *w->data;
    // addPerson fills persons up to kMaxPersons with ids p followed by an index, starting after
    // the world's own persons.
    for (int64_t n = static_cast<int64_t>(data.persons.size()); n < GameData::kMaxPersons; ++n) {
        auto person = std::make_unique<UnitData>();
        person->id = "p" + std::to_string(n);
        ASSERT_NE(data.addPerson(std::move(person)), nullptr);
    }
    std::string message;
    try {
        // createPerson at the bound throws GameException and adds nothing.
        data.createPerson("soldier", false, false);
    } catch (const GameException& e) {
        message = e.what();
    }
    EXPECT_EQ(message, "人物が多すぎます（200000人まで）");
    EXPECT_EQ(static_cast<int64_t>(data.persons.size()), GameData::kMaxPersons);

    const std::vector<uint8_t> header = fixedHeader();
    // A world at exactly the bound writes, and it loads with kMaxPersons persons.
    ASSERT_TRUE(data.writeSaveFile("slot1.sav", header.data(), header.size()));
    auto other = loadSaveGameWorld();
    other->data->loadGame("slot1.sav");
    EXPECT_EQ(static_cast<int64_t>(other->data->persons.size()), GameData::kMaxPersons);

    auto extra = std::make_unique<UnitData>();
    extra->id = "one more";
    // addPerson accepts one person past the bound, as the count of 200001 in the failure shows,
    // and the writer then refuses the world.
    data.addPerson(std::move(extra));
    std::string failure;
    EXPECT_FALSE(data.writeSaveFile("slot1.sav", header.data(), header.size(), &failure));
    EXPECT_EQ(failure, "ファイル名：slot1.sav\n理由：このデータは読み込めません（the number of persons is 200001, "
                       "outside 0 to 200000）");
}

// Persons and powers that scripts add are counted into the save as they come: the one that would
// take the save past its file bound is refused at once, and the world before it still saves.
TEST_F(SaveFolder, TheSaveSizeBoundIsMetWhereTheWorldCrossesIt) {
    // Long names make large records: fewer of them reach the bound.
    const std::string longName(400, 'k');
    // Forty skills, each named by 400 k's and an index and all listed in the class learned, so
    // every person of that class carries a long skill list.
    std::string skills, skillList;
    for (int i = 0; i < 40; ++i) {
        skills += "skill " + longName + std::to_string(i) + " {\n func = status\n}\n";
        skillList += (i ? ", " : "") + longName + std::to_string(i);
    }
    const struct {
        const char* what;
        std::function<void(gdtest::World&)> grow; // adds records until a LimitError
    } cases[] = {
        {"persons of a class with forty skills",
         [](gdtest::World& w) {
             // 200000 is only a ceiling, and LimitError is expected well before it.
             for (int i = 0; i < 200000; ++i)
                 w.data->createPerson("learned", false, false);
         }},
        {"powers, each a friend of every other",
         [&](gdtest::World& w) {
             // Power ids of 1000 p's followed by an index make each record large.
             for (int i = 0; i < 3000; ++i) {
                 auto power = std::make_unique<PowerData>();
                 power->id = std::string(1000, 'p') + std::to_string(i);
                 w.data->registerPower(std::move(power));
             }
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto w = load(skills + "class learned {\n skill = " + skillList + "\n}\n");
        std::string message;
        // message stays empty if grow ends without a LimitError, which fails the check below.
        try {
            c.grow(*w);
        } catch (const LimitError& e) {
            message = e.what();
        }
        EXPECT_EQ(message, "セーブデータが大きすぎます（64MBまで）");
        // The world left after the refused record measures at most kMaxSaveFileBytes but lies
        // within 1 MiB of it, so the refusal comes where the bound is crossed.
        const size_t size = w->data->measureSaveSize();
        EXPECT_LE(size, kMaxSaveFileBytes);
        EXPECT_GT(size, kMaxSaveFileBytes - (size_t{1} << 20)) << "refused only near the bound";
        const std::vector<uint8_t> header = fixedHeader();
        std::string failure;
        // The world as it stood before the refused record still writes.
        EXPECT_TRUE(w->data->writeSaveFile("slot1.sav", header.data(), header.size(), &failure)) << failure;
    }
}

// Writes the save of the row in a child that the file size limit kills part way through the file.
void killedWrite(GameData& data, const char* row, const std::vector<uint8_t>& header) {
    // The child writes no core file, restores the default SIGXFSZ action and limits files to 512
    // bytes, so writing a large save kills it part way through.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit small{};
        ::getrlimit(RLIMIT_FSIZE, &small);
        small.rlim_cur = 512;
        ::setrlimit(RLIMIT_FSIZE, &small);
        // _exit is reached only if the write finished; the parent expects death by SIGXFSZ, so it
        // reports a normal exit as a failure.
        data.writeSaveFile(row, header.data(), header.size());
        ::_exit(0);
    }
    int status = 0;
    // The parent waits for this child only and checks that SIGXFSZ ended it.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
}

TEST_F(SaveFolder, AWriterKilledInTheMiddleKeepsTheOldSave) {
    auto w = playedWorld();
    const std::vector<uint8_t> header = fixedHeader();
    ASSERT_TRUE(w->data->writeSaveFile("slot1.sav", header.data(), header.size()));
    const std::vector<uint8_t> old = saveContentOf(*w->data);
    // The padding makes the new save larger than the child's 512-byte limit.
    w->data->setVariableText("padding", std::string(20000, 'x'), true);
    killedWrite(*w->data, "slot1.sav", header);

    auto other = loadSaveGameWorld();
    // The slot still holds the earlier save, whole.
    other->data->loadGame("slot1.sav");
    EXPECT_EQ(saveContentOf(*other->data), old);
}

// The temporary file a killed write leaves goes at the next save of its row or the next start.
TEST_F(SaveFolder, TheTemporaryFileOfAKilledWriteIsRemovedLater) {
    auto w = playedWorld();
    const std::vector<uint8_t> header = fixedHeader();
    w->data->setVariableText("padding", std::string(20000, 'x'), true);
    // Counts the directory entries whose names begin with the row followed by .tmp, which are that
    // row's temporary files.
    const auto leftovers = [&](const std::string& row) {
        int n = 0;
        for (const plat::DirEntry& e : plat::listDirectory(folder_))
            n += e.name.starts_with(row + ".tmp");
        return n;
    };
    // Each of the two killed writes leaves one temporary file.
    killedWrite(*w->data, "slot1.sav", header);
    killedWrite(*w->data, "slot2.sav", header);
    ASSERT_EQ(leftovers("slot1.sav"), 1);
    ASSERT_EQ(leftovers("slot2.sav"), 1);
    // Never taken for the save itself.
    auto other = loadSaveGameWorld();
    // slot1.sav was never written, so the load throws even though a temporary file for that row
    // exists.
    EXPECT_THROW(other->data->loadGame("slot1.sav"), LoadException);

    // A finished write of slot1 removes its own leftover but leaves slot2's.
    ASSERT_TRUE(w->data->writeSaveFile("slot1.sav", header.data(), header.size()));
    EXPECT_EQ(leftovers("slot1.sav"), 0);
    EXPECT_EQ(leftovers("slot2.sav"), 1);
    killedWrite(*w->data, "auto.sav", header);
    // removeSaveLeftovers removes the leftovers of every row, here slot2 and auto, and keeps the
    // saved slot1.sav.
    w->data->removeSaveLeftovers();
    EXPECT_EQ(leftovers("slot2.sav"), 0);
    EXPECT_EQ(leftovers("auto.sav"), 0);
    EXPECT_TRUE(plat::isRegularFile(plat::joinPath(folder_, "slot1.sav")));
}

} // namespace
