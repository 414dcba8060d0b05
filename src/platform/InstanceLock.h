#pragma once
// One running copy per user: a lock file held for the life of the process. No other process is
// ever signalled.
#include <string>

namespace plat {

enum class InstanceLock {
    Held,     // this copy runs
    Taken,    // another copy holds the lock
    Unusable, // the lock file cannot be opened or locked: two copies could share a save folder
};

// The lock file is MARCHLANDS_LOCK when set, else one in the user's runtime folder. When it is
// Unusable, path and reason say why.
InstanceLock acquireInstanceLock(std::string* path = nullptr, std::string* reason = nullptr);

} // namespace plat
