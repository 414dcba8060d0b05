#include "base/Globals.h"
#include "engine/ProgramEntry.h"
#include "flow/GameManager.h"
#include "platform/Session.h"
#include "platform/Sys.h"

#include <cstdio>
#include <cstring>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

int main(int argc, char** argv) {
#if defined(__GLIBC__)
    // Blocks of 256 KiB and more (files read whole, decoded pictures) go back to the system when
    // freed. The default threshold rises to the largest block freed, after which such blocks stay
    // in the heap and hold the process's memory high for the rest of the run.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(plat::usageText().c_str(), stdout);
            return 0;
        }
    }
    plat::SessionOptions options;
    plat::OptionError error;
    const auto words = plat::parseSessionOptions(argc, argv, options, error);
    if (!words) {
        std::fprintf(stderr, "marchlands: %s\n", error.message.c_str());
        return 2;
    }
    if (!plat::checkSessionOptions(options, error)) {
        std::fprintf(stderr, "%s\n", error.message.c_str());
        return 2;
    }
    plat::setSession(options);
    plat::setFixedClock(options.fixedClock);
    if (options.seed)
        plat::srand15(*options.seed);
    else
        plat::srand15(plat::timeSeconds());
    dataRoot = options.dataDir;
    // The engine runs the game through the manager's base.
    setRunningManager(&gameManager);
    const int32_t result = programMain(*words);
    return result == 0 && plat::runFailed() ? 1 : result;
}
