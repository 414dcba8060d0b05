// Loading a scenario's script files from disk: the folder walk, the envelope, the overlay, the
// error box and the debug re-parse.
#include "scriptlang/ScriptTestUtil.h"

#include "e2e/RunGame.h"
#include "base/DataPath.h"
#include "platform/Session.h"
#include "scriptlang/ParseException.h"
#include "scriptlang/ScriptLoader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

using namespace scripttest;
namespace fs = std::filesystem;

// Runs each loader test against its own temporary data folder.
class ScriptLoader : public testing::Test {
protected:
    // Makes the session headless, points dataRoot at the temporary folder, resets
    // compatibilityMode, debugMode and the debug switches, and picks a_default, so every test
    // starts from the same state.
    void SetUp() override {
        savedSession_ = plat::session();
        plat::SessionOptions headless = savedSession_;
        headless.headless = true;
        plat::setSession(headless);
        dataRoot = dir_.path();
        compatibilityMode = false;
        debugMode = false;
        debugSwitches.clear();
        choose("a_default");
    }
    // Puts back the session that SetUp saved.
    void TearDown() override { plat::setSession(savedSession_); }

    // scenarioFolder is the displayed prefix, ending in "/"; scenarioFolderHost is the full path
    // on disk.
    void choose(const std::string& folder) {
        scenarioFolder = folder + "/";
        scenarioFolderHost = dir_.path() + "/" + folder;
    }
    void write(const std::string& relative, const std::string& bytes) { dir_.write(relative, bytes); }

    // Loads into db; what the player was told ("" when nothing), and whether the load failed.
    std::string load(ScriptDatabase& db, bool* failed = nullptr) {
        // stderr is captured over the whole load, including a load that throws; only
        // ParseException is caught.
        testing::internal::CaptureStderr();
        bool threw = false;
        try {
            db.loadAll();
        } catch (const ParseException&) {
            threw = true;
        }
        if (failed)
            *failed = threw;
        return testing::internal::GetCapturedStderr();
    }

    // Builds the exact stderr text of the syntax error box: a title line, a blank line, the file
    // name, the line number and the message, each ending in a line break.
    static std::string errorBox(const char8_t* file, int line, const char8_t* text) {
        return utf8(u8"message: スクリプトテキストに構文エラーがあります\n\nファイル名：") + utf8(file) +
               utf8(u8"\n行：") + std::to_string(line) + "\n" + utf8(text) + "\n";
    }

    GlobalsGuard guard_;
    plat::SessionOptions savedSession_;
    e2e::TempDir dir_;
};

// Only files ending in .dat are taken, matched regardless of case, and folders are searched
// recursively, including one named dir.dat. The order is the byte order of the whole path, so
// B.dat comes before a.dat and sub/deeper/z.DAT before sub/y.dat.
TEST_F(ScriptLoader, FilesAreTakenInByteOrderOfTheirPaths) {
    for (const char* f : {"x.dat", "sub/y.dat", "B.dat", "a.dat", "sub/deeper/z.DAT", "notes.txt",
                          "dir.dat/w.dat", "0.dat", "a.data"})
        write(std::string("s/script/") + f, "");
    const auto files = collectScriptFiles(dir_.path() + "/s/script", "s/script/");
    std::vector<std::string> shown;
    for (const auto& f : files)
        shown.push_back(f.displayPath);
    const std::vector<std::string> expected = {"s/script/0.dat",
                                               "s/script/B.dat",
                                               "s/script/a.dat",
                                               "s/script/dir.dat/w.dat",
                                               "s/script/sub/deeper/z.DAT",
                                               "s/script/sub/y.dat",
                                               "s/script/x.dat"};
    EXPECT_EQ(shown, expected);
    EXPECT_TRUE(compareScriptPaths("script/a.dat", "script/b/c.dat"));
    EXPECT_TRUE(compareScriptPaths("script/b/c.dat", "script/c.dat"));
    EXPECT_TRUE(compareScriptPaths("script/a", "script/a.dat"));
    // 0x7F sorting before 0x81 shows that bytes compare as unsigned.
    EXPECT_TRUE(compareScriptPaths("script/\x7F", "script/\x81"));
    // Equal paths compare false, so the order is strict.
    EXPECT_FALSE(compareScriptPaths("script/a.dat", "script/a.dat"));
}

TEST_F(ScriptLoader, JapaneseNamesAreTakenInTheirCp932Order) {
    // On disk (UTF-8) 一 sorts before 亜; in CP932 亜 (88 9F) comes before 一 (88 EA).
    write(utf8(u8"mine/script/一.dat"), "\nunit knight {\n}\n");
    write(utf8(u8"mine/script/亜.dat"), "unit knight {\n}\n");
    write(utf8(u8"mine/script/亜/z.dat"), "unit squire {\n}\n");
    choose("mine");
    std::vector<std::string> shown;
    for (const ScriptFile& f : collectScriptFiles(dir_.path() + "/mine/script", "mine/script/"))
        shown.push_back(f.displayPath);
    EXPECT_EQ(shown,
              (std::vector<std::string>{"mine/script/亜.dat", "mine/script/亜/z.dat", "mine/script/一.dat"}));
    ScriptDatabase db;
    EXPECT_EQ(load(db), errorBox(u8"mine/script/一.dat", 2, u8"構造体のタグ名が重複しています"));

    // The debug re-parse takes the recorded files in the same order.
    debugMode = true;
    debugSwitches = {"unit"};
    // Compatibility mode lets the duplicate knight load, and the "unit" switch makes the load
    // record the files for the re-parse.
    compatibilityMode = true;
    ScriptDatabase recorded;
    ASSERT_EQ(load(recorded), "");
    testing::internal::CaptureStderr();
    recorded.reparseFiles();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              utf8(u8"message: mine/script/亜.dat, mine/script/亜/z.dat, mine/script/一.dat, "
                   u8"の再解析が終了しました\n"));
}

// Neither the linked folder nor the linked file is read, so only own.dat loads.
TEST_F(ScriptLoader, SymbolicLinksAreNeverFollowed) {
    write("outside/script/secret.dat", "unit secret {\n}\n");
    write("a_default/script/own.dat", "unit own {\n}\n");
    fs::create_directory_symlink(dir_.path() + "/outside/script", dir_.path() + "/a_default/script/linked");
    fs::create_symlink(dir_.path() + "/outside/script/secret.dat", dir_.path() + "/a_default/script/s.dat");
    ScriptDatabase db;
    EXPECT_EQ(load(db), "");
    EXPECT_NE(db.findStruct("unit", "own"), nullptr);
    EXPECT_EQ(db.findStruct("unit", "secret"), nullptr);

    // A script folder that is itself a link leads outside: there is no script file.
    write("other/x.txt", "");
    fs::create_directory_symlink(dir_.path() + "/outside/script", dir_.path() + "/other/script");
    choose("other");
    ScriptDatabase db2;
    bool failed = false;
    EXPECT_EQ(load(db2, &failed), errorBox(u8"no file", 0, u8"ファイルがありません"));
    EXPECT_TRUE(failed);
}

// One file is stored plain and the other passed through scrambled; both must give the same items.
TEST_F(ScriptLoader, ScrambledAndPlainFilesParseAlike) {
    const std::string text = "unit knight {\n name = Aldric\n skill = a, b\n}\n";
    const auto wrapped = scrambled("unit squire {\n name = Brann\n skill = a, b\n}\n");
    write("a_default/script/a.dat", text);
    write("a_default/script/b.dat", std::string(wrapped.begin(), wrapped.end()));
    ScriptDatabase db;
    EXPECT_EQ(load(db), "");
    EXPECT_EQ(item(db, "unit", "knight", "skill"), "[a#0, b#0]");
    EXPECT_EQ(item(db, "unit", "squire", "name"), "Brann#0");
    EXPECT_EQ(item(db, "unit", "squire", "skill"), "[a#0, b#0]");
}

TEST_F(ScriptLoader, TheFirstSyntaxErrorIsShownWithFileAndLine) {
    write("mine/script/a.dat", "unit a {\n}\n");
    write("mine/script/b.dat", "unit b {\n name = x\n skill = a b\n}\nunit c d\n");
    write("mine/script/c.dat", "unit a {\n");
    choose("mine");
    ScriptDatabase db;
    bool failed = false;
    EXPECT_EQ(load(db, &failed), errorBox(u8"mine/script/b.dat", 3, u8"データ文の区切りが不正です"));
    EXPECT_TRUE(failed);
    // What was parsed before the error stays.
    EXPECT_EQ(item(db, "unit", "b", "name"), "x#0");
}

TEST_F(ScriptLoader, DuplicateTagsAcrossFilesOfOnePass) {
    write("mine/script/a.dat", "unit a {\n}\n");
    write("mine/script/b.dat", "\n\nunit a {\n}\n");
    choose("mine");
    ScriptDatabase db;
    EXPECT_EQ(load(db), errorBox(u8"mine/script/b.dat", 3, u8"構造体のタグ名が重複しています"));
    compatibilityMode = true;
    ScriptDatabase lenient;
    EXPECT_EQ(load(lenient), "");
}

TEST_F(ScriptLoader, FileNamesAreShownAsWritten) {
    // Host names are UTF-8; one copied from a CP932 system keeps its CP932 bytes.
    const struct {
        std::string hostName;
        const char8_t* shown;
    } cases[] = {
        {utf8(u8"騎士団.dat"), u8"mine/script/騎士団.dat"},
        {"騎士団.dat", u8"mine/script/騎士団.dat"},
        {utf8(u8"x\U0001F600.dat"), u8"mine/script/x?.dat"},
    };
    for (const auto& c : cases) {
        const e2e::TempDir dir;
        dir.write("mine/script/" + c.hostName, "unit a {\n name\n}\n");
        // Each case has its own temporary folder, so the scenario globals are set directly rather
        // than through choose.
        scenarioFolderHost = dir.path() + "/mine";
        scenarioFolder = "mine/";
        ScriptDatabase db;
        EXPECT_EQ(load(db), errorBox(c.shown, 3, u8"データ文が不正です。又は関数の書き方が不正です"));
    }
}

TEST_F(ScriptLoader, FilesThatCannotBeReadAreReported) {
    write("mine/script/a.dat", "unit a {\n}\n");
    ASSERT_EQ(::mkfifo((dir_.path() + "/mine/script/b.dat").c_str(), 0644), 0);
    choose("mine");
    ScriptDatabase db;
    EXPECT_EQ(load(db), errorBox(u8"mine/script/b.dat", 0, u8"スクリプトファイルを読み込めません"));

    write("huge/script/big.dat", "");
    // 300 MiB is over the size limit named in the message.
    fs::resize_file(dir_.path() + "/huge/script/big.dat", std::uintmax_t{300} << 20);
    choose("huge");
    ScriptDatabase db2;
    EXPECT_EQ(load(db2),
              errorBox(u8"huge/script/big.dat", 0, u8"スクリプトファイルが大きすぎます（64MBまで）"));
}

// The ovl folder holds script2 rather than script. The standard scripts of a_default are loaded,
// and each overlay struct replaces the whole struct with the same tag, so knight loses hp and its
// code becomes g(). only_std stays. With the overlay, s1 reads enable off. The context merges item
// by item: turns comes from the overlay and pace from the standard file.
TEST_F(ScriptLoader, AnOverlayLiesOverTheStandardScripts) {
    write("a_default/script/std.dat", "context {\n turns = 99\n pace = 3\n}\n"
                                      "unit knight {\n name = Standard\n hp = 1\n f()\n}\n"
                                      "unit only_std {\n}\n"
                                      "scenario s1 {\n enable = on\n}\n"
                                      "scenario s2 {\n}\n");
    write("ovl/script2/own.dat", "context {\n turns = 5\n}\nunit knight {\n name = Own\n g()\n}\n"
                                 "scenario s2 {\n enable = on\n}\n");
    choose("ovl");
    ScriptDatabase db;
    EXPECT_EQ(load(db), "");
    EXPECT_EQ(item(db, "unit", "knight", "name"), "Own#0");
    EXPECT_EQ(item(db, "unit", "knight", "hp"), "<none>");
    EXPECT_EQ(code(db, "unit", "knight"), "g()");
    EXPECT_NE(db.findStruct("unit", "only_std"), nullptr);
    EXPECT_EQ(item(db, "scenario", "s1", "enable"), "off#0");
    EXPECT_EQ(item(db, "scenario", "s2", "enable"), "on#0");
    EXPECT_EQ(item(db, "context", "context", "turns"), "[5#5]");
    EXPECT_EQ(item(db, "context", "context", "pace"), "[3#3]");

    // The standard scenario alone keeps what it writes.
    choose("a_default");
    ScriptDatabase plain;
    EXPECT_EQ(load(plain), "");
    EXPECT_EQ(item(plain, "scenario", "s1", "enable"), "on#0");
    EXPECT_EQ(item(plain, "scenario", "s2", "enable"), "<none>");
}

TEST_F(ScriptLoader, FoldersWithoutScriptFiles) {
    write("a_default/script/std.dat", "unit a {\n}\n");
    write("empty2/script2/readme.txt", "");
    write("empty2/script/a.dat", "unit b {\n}\n");
    write("fileonly/script2", "not a folder");
    write("fileonly/script/a.dat", "unit c {\n}\n");
    const struct {
        const char* folder;
        bool fails;
        const char* unit;
    } cases[] = {{"empty2", true, ""}, {"fileonly", false, "c"}, {"nothing", true, ""}};
    for (const auto& c : cases) {
        choose(c.folder);
        ScriptDatabase db;
        bool failed = false;
        const std::string told = load(db, &failed);
        EXPECT_EQ(failed, c.fails) << c.folder;
        EXPECT_EQ(told, c.fails ? errorBox(u8"no file", 0, u8"ファイルがありません") : "") << c.folder;
        if (!c.fails) {
            EXPECT_NE(db.findStruct("unit", c.unit), nullptr) << c.folder;
        }
        EXPECT_EQ(db.findStruct("unit", "a"), nullptr) << c.folder;
    }
}

// After the load, a.dat and b.dat are rewritten and re-parsed. Only those two are listed; c.dat,
// which holds only a class, is not. knight becomes a new struct without hp. The context keeps its
// existing turns of 1 and gains the new extra item.
TEST_F(ScriptLoader, DebugReparseReplacesTheRecordedStructures) {
    debugMode = true;
    debugSwitches = {"unit", "event"};
    write("mine/script/a.dat", "unit knight {\n name = Old\n hp = 3\n}\nclass c {\n}\n");
    write("mine/script/b.dat", "context {\n turns = 1\n}\nfight f {\n}\n");
    write("mine/script/c.dat", "class d {\n}\n");
    choose("mine");
    ScriptDatabase db;
    ASSERT_EQ(load(db), "");
    ScriptStruct* old = db.findStruct("unit", "knight");

    write("mine/script/a.dat", "unit knight {\n name = New\n}\n");
    write("mine/script/b.dat", "context {\n turns = 2\n extra = 4\n}\nfight f {\n}\n");
    testing::internal::CaptureStderr();
    db.reparseFiles();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              utf8(u8"message: mine/script/a.dat, mine/script/b.dat, の再解析が終了しました\n"));
    EXPECT_EQ(item(db, "unit", "knight", "name"), "New#0");
    EXPECT_EQ(item(db, "unit", "knight", "hp"), "<none>");
    EXPECT_NE(db.findStruct("unit", "knight"), old);
    EXPECT_EQ(item(db, "context", "context", "turns"), "[1#1]");
    EXPECT_EQ(item(db, "context", "context", "extra"), "[4#4]");

    // An error stops the re-parse after its box; no summary follows.
    write("mine/script/a.dat", "unit knight {\n name\n}\n");
    testing::internal::CaptureStderr();
    db.reparseFiles();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              errorBox(u8"mine/script/a.dat", 3, u8"データ文が不正です。又は関数の書き方が不正です"));
}

// debugMode is off from SetUp, so the load records nothing and the summary lists no files.
TEST_F(ScriptLoader, ReparseWithNothingRecorded) {
    write("a_default/script/a.dat", "unit knight {\n}\n");
    ScriptDatabase db;
    ASSERT_EQ(load(db), "");
    testing::internal::CaptureStderr();
    db.reparseFiles();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), utf8(u8"message: の再解析が終了しました\n"));
}

} // namespace
