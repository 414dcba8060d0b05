// The program loads a scenario's scripts at start-up, headless: good folders pass silently, a
// syntax error is shown with file and line and ends the start-up.
#include "e2e/RunGame.h"

#include "base/DataPath.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

std::string u8s(const char8_t* s) {
    return reinterpret_cast<const char*>(s);
}

std::string fixture(const std::string& name) {
    return e2e::readFile(std::string(MARCHLANDS_SOURCE_DIR) + "/tests/data/scripts/" + name);
}

std::string scrambledText(const std::string& text) {
    const auto bytes = scrambled(text);
    return std::string(bytes.begin(), bytes.end());
}

std::string errorBox(const char8_t* file, int line, const char8_t* text) {
    return u8s(u8"message: スクリプトテキストに構文エラーがあります\n\nファイル名：") + u8s(file) +
           u8s(u8"\n行：") + std::to_string(line) + "\n" + u8s(text) + "\n";
}

// Every file below the folder with its size, to see that a run wrote nothing.
std::map<std::string, uintmax_t> listing(const std::string& folder) {
    std::map<std::string, uintmax_t> out;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        if (e.is_regular_file())
            out[e.path().string()] = e.file_size();
    }
    return out;
}

TEST(ScriptLoad, TheBundledScenarioLoads) {
    e2e::TempDir work;
    const auto r = e2e::runGame(work.path(), {"--data", MARCHLANDS_DATA_DIR, "--frames", "3"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err.find("message:"), std::string::npos) << r.err;
}

TEST(ScriptLoad, PlainAndScrambledFilesLoad) {
    e2e::TempDir work;
    work.write("data/mine/script/forms.dat", fixture("forms.dat"));
    work.write("data/mine/script/sub/code.dat", scrambledText(fixture("code.dat")));
    work.write("data/mine/script/tail.dat", fixture("nofeed.dat"));
    const auto before = listing(work.path() + "/data");
    const auto r = e2e::runGame(work.path(), {"--data", "data", "--frames", "3"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err.find("message:"), std::string::npos) << r.err;
    EXPECT_EQ(listing(work.path() + "/data"), before);
}

TEST(ScriptLoad, ASyntaxErrorNamesFileAndLineAndEndsTheStartUp) {
    const struct {
        std::string file;
        std::string content;
        std::string told;
    } cases[] = {
        {"faulty.dat", fixture("faulty.dat"),
         errorBox(u8"mine/script/faulty.dat", 3, u8"データ文の区切りが不正です")},
        {"sub/wrapped.dat", scrambledText("event e {\n if (1) {\n }\n}\n"),
         errorBox(u8"mine/script/sub/wrapped.dat", 2, u8"if文の条件式が不正です")},
        // A file cut short is no whole one: the line where the innermost open block began.
        {"cut.dat", fixture("cut.dat"),
         errorBox(u8"mine/script/cut.dat", 8,
                  u8"ブロックが閉じられないままファイルが終わっています\n} の書き忘れか、ファイルが途中で切れています")},
        {"comment.dat", "unit a {\n}\n/* a note\n",
         errorBox(u8"mine/script/comment.dat", 3,
                  u8"コメントが閉じられないままファイルが終わっています\n*/ の書き忘れか、ファイルが途中で切れています")},
        // Cut after a tag on a last line without its line feed: the head's own text, its line.
        {"head.dat", "unit a {\n}\nunit zz", errorBox(u8"mine/script/head.dat", 3, u8"構造体の書き始めが不正です")},
        {"skill.dat", "skill c", errorBox(u8"mine/script/skill.dat", 1, u8"構造体の書き始めが不正です")},
        {"kind.dat", "unit a {\n}\nunit\n\n",
         errorBox(u8"mine/script/kind.dat", 3,
                  u8"構造体の書き始めの途中でファイルが終わっています\nファイルが途中で切れています")},
        {"text.dat", "unit a {\n}\nunit b {\n text = half a tale\n\n",
         errorBox(u8"mine/script/text.dat", 4, u8"データ文が不正です")},
    };
    for (const auto& c : cases) {
        e2e::TempDir work;
        work.write("data/mine/script/a.dat", fixture("forms.dat"));
        work.write("data/mine/script/" + c.file, c.content);
        work.write("data/mine/script/z.dat", "unit knight {\n}\n");
        const auto before = listing(work.path() + "/data");
        const auto r = e2e::runGame(work.path(), {"--data", "data", "--frames", "3"});
        EXPECT_EQ(r.exitCode, 1) << c.file;
        EXPECT_NE(r.err.find(c.told), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("message:"), r.err.rfind("message:")) << "one box only: " << r.err;
        EXPECT_EQ(listing(work.path() + "/data"), before) << c.file;
    }
}

TEST(ScriptLoad, AFolderWithoutScriptFiles) {
    e2e::TempDir work;
    work.write("data/mine/script/readme.txt", "no scripts here\n");
    const auto r = e2e::runGame(work.path(), {"--data", "data", "--frames", "3"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find(errorBox(u8"no file", 0, u8"ファイルがありません")), std::string::npos) << r.err;
}

TEST(ScriptLoad, AnOverlayIsParsedBeforeTheStandardScripts) {
    e2e::TempDir work;
    // The same tag in both folders is no duplicate: the standard one is parsed and dropped.
    work.write("data/a_default/script/a.dat", "unit knight {\n name = standard\n}\n");
    work.write("data/ovl/script2/own.dat", "unit knight {\n name = own\n}\n");
    work.write("data/debug_paper.txt", "ovl\n");
    const auto good = e2e::runGame(work.path(), {"--data", "data", "--frames", "3"});
    EXPECT_EQ(good.exitCode, 0);
    EXPECT_EQ(good.err.find("message:"), std::string::npos) << good.err;

    // A fault in the standard folder is met after the overlay's files.
    work.write("data/a_default/script/b.dat", "\nunit knight {\n}\n");
    const auto bad = e2e::runGame(work.path(), {"--data", "data", "--frames", "3"});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.err.find(errorBox(u8"a_default/script/b.dat", 2, u8"構造体のタグ名が重複しています")),
              std::string::npos)
        << bad.err;
}

} // namespace
