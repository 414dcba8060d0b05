#pragma once
// How this run talks to the outside: a real window, or headless with scripted input and
// screenshots. Parsed from our own command-line options before the game's words are split.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace plat {

struct SessionOptions {
    bool headless = false;
    std::string dataDir = ".";
    int64_t frames = -1;   // quit after this many presented frames; -1 never
    std::string inputFile; // scripted events
    std::multimap<int64_t, std::string> screenshots; // frame -> PNG file
    std::optional<uint32_t> seed;
    bool fixedClock = false;
    // Headless: frames that no --screenshot writes are not drawn (the game runs the same).
    bool drawShotsOnly = false;
    // Start a new game at this difficulty straight on the world map.
    std::optional<int32_t> newGame;
    int32_t desktopWidth = 1920; // headless desktop size
    int32_t desktopHeight = 1080;
};

struct OptionError {
    std::string message;
};

// Takes our options out of argv and returns the remaining words joined by blanks, as the game's own
// command line. Nothing, with the error filled, when an option is malformed.
std::optional<std::string> parseSessionOptions(int argc, char** argv, SessionOptions& out, OptionError& error);

// What the options name must be there before anything starts: the --data folder, a readable and
// well-formed --input file, --screenshot frames within --frames. False with a message that begins
// with what is wrong: "FILE:LINE: what" or "FILE: what" for the input file, the option otherwise.
bool checkSessionOptions(const SessionOptions& options, OptionError& error);

// The --help text: the game's command-line words and our options.
std::string usageText();

const SessionOptions& session();
void setSession(const SessionOptions& options);

// A failure the run ended on that the game's own result does not show (a screenshot that could not
// be written): the program then exits with status 1.
void noteRunFailure();
bool runFailed();

} // namespace plat
