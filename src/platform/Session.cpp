#include "platform/Session.h"

#include <charconv>
#include <cstring>

namespace plat {
namespace {

SessionOptions gSession;

bool parseInt(const std::string& text, int64_t& out) {
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end;
}

} // namespace

std::optional<std::string> parseSessionOptions(int argc, char** argv, SessionOptions& out, OptionError& error) {
    std::string words;
    auto needValue = [&](int& i, const char* name) -> const char* {
        if (i + 1 >= argc) {
            error.message = std::string(name) + " needs a value";
            return nullptr;
        }
        return argv[++i];
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--", 0) != 0) {
            if (!words.empty())
                words += ' ';
            words += arg;
            continue;
        }
        if (arg == "--headless") {
            out.headless = true;
        } else if (arg == "--fixed-clock") {
            out.fixedClock = true;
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
            error.message = "unknown option " + arg;
            return std::nullopt;
        }
    }
    return words;
}

const SessionOptions& session() {
    return gSession;
}

void setSession(const SessionOptions& options) {
    gSession = options;
}

} // namespace plat
