/*
 * Reads the command line into SessionOptions, checks those options against the file system, and
 * keeps the chosen options and a run-failure flag for the rest of the program. parseSessionOptions
 * fills the options from the "--" arguments and returns every other argument joined by spaces.
 * checkSessionOptions then checks what parsing alone cannot see: the data folder, the screenshot
 * frames against --frames, and the input script. setSession stores a copy of the options, which
 * session() hands out by reference. noteRunFailure and runFailed share a flag that is set and
 * never cleared.
 */
#include "platform/Session.h"

#include "platform/Files.h"
#include "platform/ScriptedInput.h"

#include <charconv>
#include <cstring>

namespace plat {
namespace {

// Default-constructed until setSession copies options into it.
SessionOptions gSession;

// The whole text must be consumed, so "12x" and "" fail. from_chars accepts a leading '-' but no
// '+', so "-3" parses as -3 and the callers reject negatives themselves.
bool parseInt(const std::string& text, int64_t& out) {
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end;
}

} // namespace

// Options and words may be mixed in any order; a repeated option overwrites the earlier value,
// except --screenshot, which adds another entry. On the first bad argument this returns nothing
// and leaves the reason in error.message; options read before that point stay set in out.
std::optional<std::string> parseSessionOptions(int argc, char** argv, SessionOptions& out, OptionError& error) {
    std::string words;
    // Advances i past the value so the loop does not take it for a word; at the last argument it
    // sets the error and returns null instead.
    auto needValue = [&](int& i, const char* name) -> const char* {
        if (i + 1 >= argc) {
            error.message = std::string(name) + " needs a value";
            return nullptr;
        }
        return argv[++i];
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Anything not starting with "--", including "-x" or a negative number, is a game word,
        // e.g. argv s 800 600 gives "s 800 600".
        if (arg.rfind("--", 0) != 0) {
            if (!words.empty())
                words += ' ';
            words += arg;
            continue;
        }
        if (arg == "--help") {
            // Skipped here so that --help never counts as an unknown option.
            continue; // main prints the usage before anything else
        } else if (arg == "--headless") {
            out.headless = true;
        } else if (arg == "--fixed-clock") {
            out.fixedClock = true;
        } else if (arg == "--draw-shots-only") {
            out.drawShotsOnly = true;
        } else if (arg == "--data") {
            const char* v = needValue(i, "--data");
            if (!v)
                return std::nullopt;
            out.dataDir = v;
        } else if (arg == "--input") {
            const char* v = needValue(i, "--input");
            if (!v)
                return std::nullopt;
            out.inputFile = v;
        } else if (arg == "--new-game") {
            const char* v = needValue(i, "--new-game");
            int64_t n = 0;
            if (!v)
                return std::nullopt;
            if (!parseInt(v, n) || n < 0 || n > 3) {
                error.message = "--new-game: not a difficulty from 0 to 3: " + std::string(v);
                return std::nullopt;
            }
            out.newGame = static_cast<int32_t>(n);
        } else if (arg == "--frames" || arg == "--seed") {
            const char* v = needValue(i, arg.c_str());
            int64_t n = 0;
            if (!v)
                return std::nullopt;
            // --frames is bounded only by int64, while --seed must fit in 32 bits, so 4294967296
            // is refused.
            if (!parseInt(v, n) || n < 0 || (arg == "--seed" && n > 0xFFFFFFFFLL)) {
                error.message = arg + ": not a number: " + v;
                return std::nullopt;
            }
            if (arg == "--frames")
                out.frames = n;
            else
                out.seed = static_cast<uint32_t>(n);
        } else if (arg == "--screenshot") {
            const char* v = needValue(i, "--screenshot");
            if (!v)
                return std::nullopt;
            const std::string s = v;
            // Splits at the first colon, so "10:a:b.png" gives frame 10 and the file "a:b.png";
            // "10:" with no file, or ":x.png" with no frame, is refused.
            const size_t colon = s.find(':');
            int64_t frame = 0;
            if (colon == std::string::npos || colon + 1 >= s.size() || !parseInt(s.substr(0, colon), frame) ||
                frame < 0) {
                error.message = "--screenshot wants FRAME:FILE.png, not " + s;
                return std::nullopt;
            }
            out.screenshots.emplace(frame, s.substr(colon + 1));
        } else if (arg == "--desktop") {
            const char* v = needValue(i, "--desktop");
            if (!v)
                return std::nullopt;
            const std::string s = v;
            // Splits at the first 'x': "1920x1080" gives 1920 by 1080, and each side must be 1 to
            // 16384.
            const size_t x = s.find('x');
            int64_t w = 0, h = 0;
            if (x == std::string::npos || !parseInt(s.substr(0, x), w) || !parseInt(s.substr(x + 1), h) || w < 1 ||
                h < 1 || w > 16384 || h > 16384) {
                error.message = "--desktop wants WIDTHxHEIGHT, not " + s;
                return std::nullopt;
            }
            out.desktopWidth = static_cast<int32_t>(w);
            out.desktopHeight = static_cast<int32_t>(h);
        } else {
            error.message = "unknown option " + arg + " (--help lists the options)";
            return std::nullopt;
        }
    }
    return words;
}

// Runs after parsing, so an error can name the value the options ended with. The input script is
// read and parsed here only to report its errors before the run starts; the parsed events are
// thrown away.
bool checkSessionOptions(const SessionOptions& options, OptionError& error) {
    if (!pathExists(options.dataDir)) {
        error.message = "--data " + options.dataDir + ": no such folder";
        return false;
    }
    if (!isDirectory(options.dataDir)) {
        error.message = "--data " + options.dataDir + ": not a folder";
        return false;
    }
    // A negative frames value means no limit, and then any screenshot frame is accepted. Frames
    // count from 0, so with --frames 100 the last frame that can be shot is 99, and 100 is
    // refused.
    if (options.frames >= 0) {
        for (const auto& [frame, file] : options.screenshots) {
            if (frame < options.frames)
                continue;
            error.message = "--screenshot " + std::to_string(frame) + ":" + file + ": the run ends after " +
                            std::to_string(options.frames) + " frames (--frames), numbered from 0";
            return false;
        }
    }
    if (!options.inputFile.empty()) {
        ScriptError se;
        // The script's own message ("FILE:LINE: what", or the file's read error) is passed on
        // unchanged.
        if (!readScriptedInput(options.inputFile, se)) {
            error.message = se.message;
            return false;
        }
    }
    return true;
}

std::string usageText() {
    return "usage: marchlands [WORDS] [OPTIONS]\n"
           "\n"
           "The game's command-line words, split at spaces, at most ten:\n"
           "  word 1   f: full screen; s: a window of the size in words 2 and 3; anything else\n"
           "           (w by default): a window of 1024 x 768 or 960 x 720 chosen from the desktop size\n"
           "  word 2   the width for s (640 to 1600; default 800)\n"
           "  word 3   the height for s (480 to 1200; default 600)\n"
           "  word 4   old: lenient reading of the scenario's scripts\n"
           "  Examples: marchlands s 800 600    marchlands w 800 600 old\n"
           "\n"
           "Options:\n"
           "  --data DIR               the folder of the scenario folders (default: the working folder)\n"
           "  --headless               no window, no audio unless SDL_AUDIODRIVER names a driver; message\n"
           "                           boxes print \"message: TEXT\" on standard error and answer OK / Yes\n"
           "  --frames N               quit after N presented frames\n"
           "  --input FILE             scripted mouse and keyboard events, one a line, stamped with a frame\n"
           "  --screenshot N:FILE.png  write presented frame N (counted from 0) as PNG; repeatable\n"
           "  --seed N                 fixed random seed\n"
           "  --fixed-clock            a clock that advances only when the game sleeps\n"
           "  --draw-shots-only        headless: draw only the frames that --screenshot writes\n"
           "  --new-game D             skip the title and the prologue: a new game at difficulty D (0 easy\n"
           "                           to 3 luna) starts on the world map\n"
           "  --desktop WxH            the desktop size a headless run pretends to have (default 1920x1080)\n"
           "  --help                   this text\n"
           "\n"
           "Exit status: 0 for a normal end; 1 for every failure the run ends on: a scenario or data\n"
           "error, no scenario found, a start-up failure (the window, the renderer, the fonts, a lock\n"
           "file that cannot be used), another copy already running, a screenshot that cannot be\n"
           "written; 2 for a bad option or input file.\n";
}

const SessionOptions& session() {
    return gSession;
}

void setSession(const SessionOptions& options) {
    // Copies the options, so later changes to the caller's object do not reach session().
    gSession = options;
}

namespace {
// Starts false and is only ever set to true, so one noted failure lasts for the rest of the run.
bool gRunFailed = false;
} // namespace

void noteRunFailure() {
    gRunFailed = true;
}

bool runFailed() {
    return gRunFailed;
}

} // namespace plat
