/*
 * Picks the lock file path (MARCHLANDS_LOCK, else the runtime folder, else a per-user name in
 * /tmp) and takes an exclusive, non-blocking flock on it. The descriptor is kept in a
 * function-local static, so the lock lasts until the process exits, and a later call in the same
 * process answers Held without reopening anything.
 */
#include "platform/InstanceLock.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace plat {

InstanceLock acquireInstanceLock(std::string* pathOut, std::string* reason) {
    std::string path;
    if (const char* env = std::getenv("MARCHLANDS_LOCK"); env && *env)
        path = env;
    else if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run)
        path = std::string(run) + "/marchlands.lock";
    else
        path = "/tmp/marchlands-" + std::to_string(::getuid()) + ".lock";
    if (pathOut)
        *pathOut = path;
    // The path is still worked out and reported on every call, even once the lock is held.
    static int fd = -1;
    if (fd >= 0)
        return InstanceLock::Held;
    const int f = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (f < 0) {
        if (reason)
            *reason = std::strerror(errno);
        return InstanceLock::Unusable;
    }
    if (::flock(f, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(f);
        // EWOULDBLOCK means another process holds the lock; the file was closed first, so no
        // descriptor is left open.
        if (error == EWOULDBLOCK)
            return InstanceLock::Taken;
        // A file system that cannot lock tells nothing about other copies.
        if (reason)
            *reason = std::strerror(error);
        return InstanceLock::Unusable;
    }
    fd = f; // held until the process ends
    return InstanceLock::Held;
}

} // namespace plat
