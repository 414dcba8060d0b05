#pragma once
// Runs the built program headless and collects what it printed.
#include "platform/Image.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace e2e {

struct RunResult {
    int exitCode = -1; // -1 when it did not exit normally
    std::string out;   // standard output
    std::string err;   // standard error
};

// A shell command run to its end: its exit status and standard output (its standard error goes
// where the command sends it).
RunResult runShell(const std::string& command);

// How the program is started: headless on the fixed clock unless a case asks otherwise.
struct RunOptions {
    bool headless = true;              // "--headless"
    bool fixedClock = true;            // "--fixed-clock"
    bool drawShotsOnly = true;         // "--draw-shots-only": frames without a screenshot are not drawn
    std::vector<std::string> unsetEnv; // variables taken out of the program's environment
};

// Runs MARCHLANDS_BINARY with "--headless --fixed-clock --draw-shots-only" (or what the options say) and the given
// arguments, in workDir, with the instance lock kept inside workDir so tests can run side by side.
// Stdin is empty.
RunResult runGame(const std::string& workDir, const std::vector<std::string>& args,
                  const RunOptions& options = RunOptions());

// Runs the built save-file dump tool with the arguments in workDir, collecting what it printed. A
// file that dumps is also loaded with the game's reader and saved again (savedump --resave): a
// refusal or a changed content fails the calling test.
RunResult runSavedump(const std::string& workDir, const std::vector<std::string>& args);

class TempDir;

// A new game at difficulty 0 (seed 3, 1024 x 768 unless a size is given) of the debug-mode
// scenario "mine" beside the built bundled folders: its script file, the input file's lines, the
// frames to run and more options. Returns the dump of the automatic save the scripts wrote, empty
// when they wrote none.
std::string runWorldEvent(const TempDir& work, const std::string& script, const std::string& input, int frames,
                          RunResult& r, const std::vector<std::string>& extraArgs = {}, int width = 1024,
                          int height = 768);

// The bundled scenario watched from the title in a copy of the built bundled folders in work: the
// difficulty (0 easy to 2 hard), the first scenario, a spectator's game, then no input for the
// frames to run with the seed. The copy has no battle maps, so that a raid's battle gives
// the world map back at once (the bundled battle itself is played by its own run). Returns the dump
// of the automatic save, empty when none was written.
std::string runBundledWatch(const TempDir& work, int seed, int frames, RunResult& r, int difficulty = 0);

// The bundled scenario watched as runBundledWatch does, but in a whole copy of the built bundled
// folders: the battles are fought on their maps by the computer on both sides.
std::string runBundledWatchOnMaps(const TempDir& work, int seed, int frames, RunResult& r);

// Script text of two powers of one castle each, for worlds that fight one battle: 北の国 (p_home,
// its master u_home in s_home) and 南の国 (p_foe, u_foe in s_foe).
std::string twoCastles();

// A headless run's input file built by frame: events of one frame keep the order they were added in,
// since a move must come before the click it aims.
class InputScript {
public:
    void at(int frame, const std::string& event);
    // The pointer moved onto the point five frames before the click: buttons act only for a pointer
    // that has rested on them.
    void click(int frame, int x, int y, const char* button = "left");
    // The bundled title: the difficulty's button (0 easy to 2 hard), the prologue, the scenario of the
    // list's row, its text.
    void title(int difficulty, int row = 0);
    // The title on HARD, the powers list closed, the swamp's flag, 決定 and the question: the duchy
    // played, by frame 440.
    void hardDuchy();
    // The king's opening story after his power's question: two messages, ブラン's pages, the screen
    // text, the first road, ブラン's pages, the question's 決定 and the notice, by frame 1005.
    void kingsOpening();
    // An opening's pages and texts from one frame to another, then Enter for the turn's first notice.
    void throughOpening(int from, int to);
    // 出撃 on the main menu, then the battle fought as fight does.
    void sortie(int from, int length);
    // A battle that has begun: the opening caption's click, the fast speed, then a click on the message
    // window's place and Enter every 40 frames, which turn its pages and pass its end captions.
    void fight(int from, int length);
    // The turn window's click and its question's 決定, then the notices answered up to 30 frames
    // before the length runs out.
    void endTurn(int from, int length);
    // Enter, and every other time a click on the notice's 決定 (its place moves with its lines), every
    // 30 frames; with the turn window's click now and then when ending turns.
    void answer(int from, int to, bool endTurns = false);
    // The input file's lines, in frame order.
    std::string text() const;

private:
    std::multimap<int, std::string> events_;
};

// How the bundled scenario is played from the title.
struct BundledOptions {
    std::vector<int> shots; // frames shot to "shotF.png" in the work folder
    bool maps = true;       // false: no battle maps, so that a battle gives the world map back at once
    int seed = 3;
    // Changes the copied data folder before the game starts (a world laid out for the run).
    std::function<void(const std::string& data)> prepare = nullptr;
};

// What such a run left.
struct BundledRun {
    RunResult r;
    std::string data;                  // the copied data folder
    std::string autoSave;              // the dump of its automatic save, empty when none was written
    std::map<int, plat::Bitmap> shots; // the screenshots by frame
    std::string shotErrors;            // why screenshots did not decode, empty when all did

    // The frame's screenshot; a failure of the calling test when any did not decode.
    const plat::Bitmap& shot(int frame) const;
};

// The bundled scenario in a copy of the built bundled folders in work, played from the title at
// 1024 x 768 by the input for the frames.
BundledRun playBundled(const TempDir& work, const std::string& input, int frames,
                       const BundledOptions& options = {});

// The occurrences of part in text, overlapping ones too.
size_t count(const std::string& text, const std::string& part);

// Copies the built bundled folders into work's "data" folder, without battle maps, so that a raid's
// battle gives the world map back at once. Returns the data folder.
std::string copyBundledWithoutMaps(const TempDir& work);

// Copies the built bundled folders, battle maps and all, into work's "data" folder, where the game
// writes its saves. Returns the data folder.
std::string copyBundled(const TempDir& work);

// The lines of one record in a save dump, empty when the save holds no such record.
std::vector<std::string> dumpRecord(const std::string& dump, const std::string& id);
// The value after "  NAME = " in a record's lines, empty when absent.
std::string dumpRecordField(const std::vector<std::string>& record, const std::string& name);
// The number after "  NAME = " at or after the first line holding section in a save dump; -1 when
// there is none.
int64_t dumpNumber(const std::string& dump, const std::string& section, const std::string& name);
// The dump without its save time, the only line two runs of one seed may differ in.
std::string dumpWithoutTime(const std::string& dump);
// The number after the reward caption "報酬金額　　" in a run's trace, or -1.
long battleRewardCaption(const std::string& err);

// Starts the program in workDir (output to workDir/.stdout and .stderr) without waiting; the process
// id, or -1.
int startGame(const std::string& workDir, const std::vector<std::string>& args, const RunOptions& options);
int startGame(const std::string& workDir, const std::vector<std::string>& args, bool fixedClock);

// A fresh empty folder below the system's temporary folder, removed by the destructor.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    // Writes a file (folders created as needed) and returns its path.
    std::string write(const std::string& relative, const std::string& bytes) const;

private:
    std::string path_;
};

// What the program prints is UTF-8 while narrow literals here are CP932: compare with u8"...".
inline std::string utf8(const char8_t* s) {
    return reinterpret_cast<const char*>(s);
}

// A whole file's bytes; empty when missing.
std::string readFile(const std::string& path);

// A screenshot (or any picture file) decoded; false with the reason in error.
bool decodeFile(const std::string& path, plat::Bitmap& out, std::string& error);

// Pixels of the box [x0, x1) x [y0, y1) that are not black.
int litPixels(const plat::Bitmap& shot, int x0, int y0, int x1, int y1);

} // namespace e2e
