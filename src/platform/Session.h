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

const SessionOptions& session();
void setSession(const SessionOptions& options);

} // namespace plat
