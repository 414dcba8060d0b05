#include "platform/InstanceLock.h"

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace plat {

bool acquireInstanceLock() {
    std::string path;
    if (const char* env = std::getenv("MARCHLANDS_LOCK"); env && *env)
        path = env;
    else if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run)
        path = std::string(run) + "/marchlands.lock";
    else
        path = "/tmp/marchlands-" + std::to_string(::getuid()) + ".lock";
    static int fd = -1;
    if (fd >= 0)
        return true;
    const int f = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (f < 0)
        return true; // a lock that cannot be made must not keep the game from starting
    if (::flock(f, LOCK_EX | LOCK_NB) != 0) {
        ::close(f);
        return false;
    }
    fd = f; // held until the process ends
    return true;
}

} // namespace plat
