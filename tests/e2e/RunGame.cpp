/*
 * Runs the game binary and its save-dump tool as child processes in a temporary work directory,
 * where stdin is /dev/null and stdout and stderr go to files that are read back once the child
 * exits. Callers first lay out a data folder: an event script beside the bundled system data, or
 * full copies of the bundled folders with or without battle maps. After the run, the automatic
 * save is dumped to text and resaved as a check. InputScript gathers frame-stamped mouse and key
 * events and writes them as the lines the game reads through --input. Helpers pick numbers and
 * fields out of the dump text and count substrings in stderr, and TempDir owns the directory and
 * removes it on destruction.
 */
#include "e2e/RunGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

// The parent's environment, passed on to the children, which is filtered first for the game.
extern char** environ;

namespace e2e {
namespace fs = std::filesystem;

namespace {

// Starts the words as a program in workDir with empty input and its output in workDir/.stdout and
// .stderr; the process id, or -1.
int spawnIn(const std::string& workDir, std::vector<std::string>& words, char** envp) {
    // argv points into the strings' buffers, which is why words is taken by non-const reference
    // and must outlive the spawn.
    std::vector<char*> argv;
    for (auto& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    const std::string outPath = workDir + "/.stdout";
    const std::string errPath = workDir + "/.stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With stdin on /dev/null, the child can never wait on terminal input.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The child runs in workDir, so relative arguments such as data and input.txt resolve there.
    posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
    pid_t pid = 0;
    // argv[0] is used as a path, with no PATH search; posix_spawn returns an error number instead
    // of setting errno.
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// Waits for the process and collects its exit status and output.
RunResult finish(const std::string& workDir, int pid) {
    RunResult result;
    if (pid < 0)
        return result;
    int status = 0;
    // The wait is retried until it reports the child.
    while (waitpid(pid, &status, 0) < 0) {
    }
    // The exit code is set only on a normal exit; a child killed by a signal leaves the default.
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    result.out = readFile(workDir + "/.stdout");
    result.err = readFile(workDir + "/.stderr");
    return result;
}

} // namespace

// Only fixedClock is taken; every other option keeps its default.
int startGame(const std::string& workDir, const std::vector<std::string>& args, bool fixedClock) {
    RunOptions options;
    options.fixedClock = fixedClock;
    return startGame(workDir, args, options);
}

// Option flags come first, then the caller's arguments; --draw-shots-only is added only together
// with --headless.
int startGame(const std::string& workDir, const std::vector<std::string>& args, const RunOptions& options) {
    std::vector<std::string> words = {MARCHLANDS_BINARY};
    if (options.headless)
        words.push_back("--headless");
    if (options.fixedClock)
        words.push_back("--fixed-clock");
    if (options.headless && options.drawShotsOnly)
        words.push_back("--draw-shots-only");
    words.insert(words.end(), args.begin(), args.end());

    std::vector<std::string> envStrings;
    // The environment is copied without any inherited MARCHLANDS_LOCK or names in unsetEnv; an
    // entry without '=' is matched by its whole text.
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        if (name != "MARCHLANDS_LOCK" &&
            std::find(options.unsetEnv.begin(), options.unsetEnv.end(), name) == options.unsetEnv.end())
            envStrings.push_back(entry);
    }
    // Each run's lock lies in its own work directory.
    envStrings.push_back("MARCHLANDS_LOCK=" + workDir + "/.lock");
    std::vector<char*> envp;
    for (auto& e : envStrings)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    return spawnIn(workDir, words, envp.data());
}

RunResult runGame(const std::string& workDir, const std::vector<std::string>& args,
                  const RunOptions& options) {
    return finish(workDir, startGame(workDir, args, options));
}

RunResult runSavedump(const std::string& workDir, const std::vector<std::string>& args) {
    std::vector<std::string> words = {MARCHLANDS_SAVEDUMP};
    words.insert(words.end(), args.begin(), args.end());
    RunResult dump = finish(workDir, spawnIn(workDir, words, environ));
    // Every save a run writes and a test reads must load in the game and save again unchanged.
    if (args.size() == 1 && dump.exitCode == 0) {
        std::vector<std::string> again = {MARCHLANDS_SAVEDUMP, "--resave", args[0]};
        const RunResult resaved = finish(workDir, spawnIn(workDir, again, environ));
        if (resaved.exitCode != 0)
            ADD_FAILURE() << args[0] << ": " << resaved.out << resaved.err;
    }
    return dump;
}

// Writes the script to data/mine/script/events.dat with debug_paper.txt naming mine, links the
// bundled a_default, copies a_system, and starts a new game 0 with seed 3.
std::string runWorldEvent(const TempDir& work, const std::string& script, const std::string& input, int frames,
                          RunResult& r, const std::vector<std::string>& extraArgs, int width, int height) {
    work.write("data/debug_paper.txt", "mine\n");
    work.write("data/mine/script/events.dat", script);
    // The system folder is copied: the game refuses system paths that lead out of its data folder.
    fs::create_directory_symlink(fs::path(MARCHLANDS_DATA_DIR) / "a_default", fs::path(work.path()) / "data" / "a_default");
    fs::copy(fs::path(MARCHLANDS_DATA_DIR) / "a_system", fs::path(work.path()) / "data" / "a_system",
             fs::copy_options::recursive);
    work.write("input.txt", input);
    std::vector<std::string> args = {"--data", "data",    "--seed",    "3",       "--new-game",
                                     "0",      "--input", "input.txt", "--frames", std::to_string(frames)};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    // The trailing s, width and height come after every other argument.
    args.insert(args.end(), {"s", std::to_string(width), std::to_string(height)});
    r = runGame(work.path(), args);
    const std::string save = work.path() + "/data/mine/auto.sav";
    // A missing or empty auto.sav gives an empty string without running the dump tool.
    return readFile(save).empty() ? std::string() : runSavedump(work.path(), {save}).out;
}

// A record starts at an unindented line equal to the quoted id and runs to the next unindented
// line; empty lines inside are kept. For example, "\"p_west\"\n  money = -5\n\"p_east\"" gives {"
// money = -5"}, and an unknown id gives nothing.
std::vector<std::string> dumpRecord(const std::string& dump, const std::string& id) {
    std::istringstream in(dump);
    std::string line;
    std::vector<std::string> lines;
    bool inside = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] != ' ') {
            if (inside)
                break;
            inside = line == "\"" + id + "\"";
            continue;
        }
        if (inside)
            lines.push_back(line);
    }
    return lines;
}

// The first line starting with two spaces, the name and " = " wins; a missing field and an empty
// value both give an empty string.
std::string dumpRecordField(const std::vector<std::string>& record, const std::string& name) {
    const std::string head = "  " + name + " = ";
    for (const std::string& line : record)
        if (line.rfind(head, 0) == 0)
            return line.substr(head.size());
    return {};
}

// Looks for the first key after the first match of section, even when that key lies in a later
// record. It gives -1 when either is missing, and 0 when no digits follow the key.
int64_t dumpNumber(const std::string& dump, const std::string& section, const std::string& name) {
    const size_t at = dump.find(section);
    if (at == std::string::npos)
        return -1;
    const std::string key = "\n  " + name + " = ";
    const size_t line = dump.find(key, at);
    if (line == std::string::npos)
        return -1;
    return std::strtoll(dump.c_str() + line + key.size(), nullptr, 10);
}

// Every kept line ends with a newline, including a last line that had none.
std::string dumpWithoutTime(const std::string& dump) {
    std::istringstream in(dump);
    std::string line, out;
    while (std::getline(in, line))
        if (line.rfind("  time = ", 0) != 0)
            out += line + "\n";
    return out;
}

long battleRewardCaption(const std::string& err) {
    const std::string head = utf8(u8"caption: 報酬金額　　");
    const size_t at = err.find(head);
    // stol throws when no number follows the caption.
    return at == std::string::npos ? -1 : std::stol(err.substr(at + head.size()));
}

// Both folders are copied whole, so the run writes its saves into the copy and not into the
// bundled data.
std::string copyBundled(const TempDir& work) {
    const fs::path data = fs::path(work.path()) / "data";
    fs::create_directories(data);
    for (const char* folder : {"a_default", "a_system"})
        fs::copy(fs::path(MARCHLANDS_DATA_DIR) / folder, data / folder, fs::copy_options::recursive);
    return data.string();
}

std::string copyBundledWithoutMaps(const TempDir& work) {
    const fs::path data = copyBundled(work);
    std::error_code ec;
    std::vector<fs::path> maps;
    // The maps are gathered first and removed afterwards, so the directory doesn't change while it
    // is being iterated; errors are ignored.
    for (const auto& entry : fs::directory_iterator(data / "a_default" / "stage", ec))
        if (entry.path().extension() == ".map")
            maps.push_back(entry.path());
    for (const fs::path& map : maps)
        fs::remove(map, ec);
    return data.string();
}

RunResult runShell(const std::string& command) {
    RunResult run;
    // Only stdout is read; a failed popen leaves the default result, and an abnormal exit gives
    // -1.
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.out.append(buffer, n);
    const int raw = pclose(pipe);
    run.exitCode = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

// Two powers, each with a master and one castle: the north at 200,200 and the south at 600,400.
std::string twoCastles() {
    return R"(power p_home {
 name = 北の国
 master = u_home
 flag = blue
 member = s_home
}
power p_foe {
 name = 南の国
 master = u_foe
 flag = red
 member = s_foe
}
unit u_home {
 name = ホーム
 image = knight
}
unit u_foe {
 name = フォー
 image = knight
}
spot s_home {
 name = 北の城
 x = 200
 y = 200
 image = castle
 member = u_home
}
spot s_foe {
 name = 南の城
 x = 600
 y = 400
 image = castle
 member = u_foe
}
)";
}

void InputScript::at(int frame, const std::string& event) {
    events_.emplace(frame, event);
}

// The pointer moves 5 frames before each click: click(300, 120, 340) gives "295 move 120 340" and
// "300 click left 120 340".
void InputScript::click(int frame, int x, int y, const char* button) {
    const std::string point = std::to_string(x) + " " + std::to_string(y);
    at(frame - 5, "move " + point);
    at(frame, std::string("click ") + button + " " + point);
}

// Difficulty buttons are 50 pixels apart from y 481, so 2 gives 581; scenario rows are 48 apart
// from 273.
void InputScript::title(int difficulty, int row) {
    click(30, 512, 481 + 50 * difficulty);
    at(120, "click left 512 350");
    click(185, 334, 273 + 48 * row);
    at(260, "click left 512 404");
}

void InputScript::hardDuchy() {
    title(2);
    click(300, 779, 198);
    click(340, 380, 460);
    click(385, 600, 541);
    at(440, "click left 462 451");
}

// These frames are absolute and assume title's timing beforehand.
void InputScript::kingsOpening() {
    for (int frame : {440, 480, 520, 560, 600, 820, 860})
        at(frame, "click left 512 650");
    at(700, "click left 512 360");
    click(765, 512, 262);
    click(925, 462, 408);
    click(1005, 512, 438);
}

// Every 40 frames the two message positions are clicked, then Return at to.
void InputScript::throughOpening(int from, int to) {
    for (int frame = from; frame < to; frame += 40) {
        at(frame, "click left 512 650");
        at(frame + 20, "click left 512 360");
    }
    at(to, "key Return");
}

// The main menu's button at 670,718, and the fight on the same frame base.
void InputScript::sortie(int from, int length) {
    click(from, 670, 718);
    fight(from, length);
}

// From from + 345 until from + length, a click at 512,700 and then Return, 20 frames apart, once
// every 40 frames.
void InputScript::fight(int from, int length) {
    click(from + 255, 512, 300);
    at(from + 305, "key Z");
    for (int frame = from + 345; frame < from + length; frame += 40) {
        click(frame, 512, 700);
        at(frame + 20, "key Return");
    }
}

// The turn window, the question's 決定, then answers that stop 30 frames before the end.
void InputScript::endTurn(int from, int length) {
    click(from, 960, 16);
    click(from + 50, 462, 408);
    answer(from + 90, from + length - 30);
}

// Return every 30 frames, a click on every even step alternating y 418 and 408, and with endTurns
// the turn window every 20th step. With from 100: Return at 100, click at 115 on 418 and the turn
// window at 120; Return at 130; Return at 160 and a click at 175 on 408.
void InputScript::answer(int from, int to, bool endTurns) {
    for (int frame = from, k = 0; frame < to; frame += 30, ++k) {
        at(frame, "key Return");
        if (k % 2 == 0)
            click(frame + 15, 462, k % 4 == 0 ? 418 : 408);
        if (endTurns && k % 20 == 0)
            click(frame + 20, 960, 16);
    }
}

std::string InputScript::text() const {
    std::string out;
    for (const auto& [frame, event] : events_)
        out += std::to_string(frame) + " " + event + "\n";
    return out;
}

// Screenshots are named shotN.png; the automatic save is read from a_default.
BundledRun playBundled(const TempDir& work, const std::string& input, int frames, const BundledOptions& options) {
    BundledRun run;
    run.data = options.maps ? copyBundled(work) : copyBundledWithoutMaps(work);
    if (options.prepare)
        options.prepare(run.data);
    work.write("input.txt", input);
    std::vector<std::string> args = {"--data",  "data",      "--seed",   std::to_string(options.seed),
                                     "--input", "input.txt", "--frames", std::to_string(frames)};
    for (int frame : options.shots)
        args.insert(args.end(), {"--screenshot", std::to_string(frame) + ":shot" + std::to_string(frame) + ".png"});
    args.insert(args.end(), {"s", "1024", "768"});
    run.r = runGame(work.path(), args);
    const std::string save = run.data + "/a_default/auto.sav";
    if (!readFile(save).empty())
        run.autoSave = runSavedump(work.path(), {save}).out;
    // Left to the test to assert, after it has looked at the run itself.
    for (int frame : options.shots) {
        const std::string name = "shot" + std::to_string(frame) + ".png";
        std::string error;
        if (!decodeFile(work.path() + "/" + name, run.shots[frame], error))
            run.shotErrors += name + ": " + error + "\n";
    }
    return run;
}

const plat::Bitmap& BundledRun::shot(int frame) const {
    EXPECT_TRUE(shotErrors.empty()) << shotErrors;
    // at throws for a frame that wasn't requested as a screenshot.
    return shots.at(frame);
}

size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    // The search restarts one byte past each match, so overlapping matches count: "aa" appears
    // twice in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

namespace {

// The bundled scenario watched from the title; the dump of its automatic save.
std::string watchBundled(const TempDir& work, bool maps, int seed, int frames, RunResult& r, int difficulty) {
    // The difficulty's title button, 50 pixels apart; the prologue's text; the first scenario; a
    // double click on the sea watches; 決定. The watcher's story passes by itself.
    const std::string button = std::to_string(481 + 50 * difficulty);
    // The same clicks as title with row 0, then a double click on the sea to watch.
    BundledRun run = playBundled(work,
                                 "20 move 512 " + button + "\n30 click left 512 " + button +
                                     "\n120 click left 512 350\n180 move 334 273\n"
                                     "185 click left 334 273\n260 click left 512 404\n300 dblclick 600 600\n"
                                     "360 click left 462 451\n",
                                 frames, {.shots = {}, .maps = maps, .seed = seed});
    r = std::move(run.r);
    return run.autoSave;
}

} // namespace

std::string runBundledWatch(const TempDir& work, int seed, int frames, RunResult& r, int difficulty) {
    return watchBundled(work, false, seed, frames, r, difficulty);
}

std::string runBundledWatchOnMaps(const TempDir& work, int seed, int frames, RunResult& r) {
    return watchBundled(work, true, seed, frames, r, 0);
}

TempDir::TempDir() {
    // mkdtemp replaces the XXXXXX in place; failure aborts the test program.
    std::string templ = (fs::temp_directory_path() / "marchlands-test-XXXXXX").string();
    if (!mkdtemp(templ.data()))
        std::abort();
    path_ = templ;
}

TempDir::~TempDir() {
    std::error_code ec;
    // Errors are ignored, so a leftover directory never fails a test.
    fs::remove_all(path_, ec);
}

std::string TempDir::write(const std::string& relative, const std::string& bytes) const {
    const fs::path p = fs::path(path_) / relative;
    // Parent directories are created; a failed write isn't reported, and the full path is
    // returned.
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
}

std::string readFile(const std::string& path) {
    // A missing file reads as an empty string, which the callers use to tell that no save was
    // written.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool decodeFile(const std::string& path, plat::Bitmap& out, std::string& error) {
    const std::string bytes = readFile(path);
    return plat::decodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out, error);
}

// Counts any pixel with non-zero RGB and ignores alpha, unlike the tests' own counters, which take
// only white.
int litPixels(const plat::Bitmap& shot, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += (shot.pixel(x, y) & 0xFFFFFF) != 0;
    return n;
}

} // namespace e2e
