#pragma once
// One running copy per user: a lock file held for the life of the process. No other process is
// ever signalled.
namespace plat {

// False when another copy holds the lock. The lock file is MARCHLANDS_LOCK when set, else one in
// the user's runtime folder.
bool acquireInstanceLock();

} // namespace plat
