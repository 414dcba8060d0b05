/*
 * Reads files under a size bound, writes them atomically, removes the temporary files that
 * interrupted writes leave behind, and lists folders. readWholeFile and readFilePrefix both go
 * through readUpTo; they differ only in whether an oversized file is refused or cut short.
 * writeFileAtomic writes a mkstemp file named path + ".tmp" + six characters and renames it over
 * the target. The removal functions walk the folder with listDirectory, match names with
 * isLeftoverOf and unlink them. Each call that changes a folder then calls forgetDirectoryCache.
 */
#include "platform/Files.h"

#include "platform/PathResolver.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {
namespace {

// A null error is allowed and leaves nothing recorded; message carries the path prefix, reason the
// bare text.
void filesFail(FileError* error, const std::string& path, const std::string& why) {
    if (error) {
        error->message = path + ": " + why;
        error->reason = why;
    }
}

// The name of a temporary file that a write of target makes: target + ".tmp" + six letters or digits.
bool isLeftoverOf(const std::string& name, const std::string& target) {
    constexpr std::string_view kMark = ".tmp";
    // For target "a.sav" (5 bytes), only a name of exactly 15 bytes can match: 5 + 4 + 6.
    if (name.size() != target.size() + kMark.size() + 6 || name.compare(0, target.size(), target) != 0 ||
        name.compare(target.size(), kMark.size(), kMark) != 0)
        return false;
    for (size_t i = target.size() + kMark.size(); i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            return false;
    }
    return true;
}

// Each leftover name is its stem plus 10 bytes (".tmp" and six characters), so the stem is the
// name without its last 10 bytes. Folders and links are skipped, so only plain entries are
// unlinked.
void removeLeftovers(const std::string& folder, const std::string& target, const std::string& suffix) {
    for (const DirEntry& entry : listDirectory(folder)) {
        if (entry.isDirectory || entry.isLink || entry.name.size() < 10)
            continue;
        const std::string stem = entry.name.substr(0, entry.name.size() - 10);
        // With a target, the stem must equal it. With only a suffix, the stem must end with it and
        // be longer: for suffix ".sav", "x.sav.tmpAb12Cd" passes, while ".sav.tmpAb12Cd" is
        // skipped.
        if (target.empty() ? !stem.ends_with(suffix) || stem.size() == suffix.size() : stem != target)
            continue;
        if (isLeftoverOf(entry.name, stem))
            ::unlink(joinPath(folder, entry.name).c_str());
    }
    forgetDirectoryCache();
}

// limit sizes the buffer; refuseLarger decides whether a file above it fails or is cut to its
// first limit bytes.
std::optional<std::vector<uint8_t>> readUpTo(const std::string& path, size_t limit, bool refuseLarger,
                                             FileError* error) {
    // Non-blocking so that a FIFO or device refuses instead of hanging; regular files ignore it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        filesFail(error, path, std::strerror(errno));
        return std::nullopt;
    }
    struct stat st {};
    // fstat on the open descriptor checks the very file being read, not whatever the path names
    // afterwards.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        filesFail(error, path, "not a file");
        return std::nullopt;
    }
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    if (refuseLarger && size > limit) {
        ::close(fd);
        filesFail(error, path, "file too large");
        return std::nullopt;
    }
    // A 40-byte file read with limit 100 allocates 40 bytes. Bytes added while reading are not
    // picked up, because the loop stops at this size.
    std::vector<uint8_t> data(static_cast<size_t>(std::min<uint64_t>(size, limit)));
    size_t got = 0;
    while (got < data.size()) {
        const ssize_t n = ::read(fd, data.data() + got, data.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            filesFail(error, path, std::strerror(errno));
            return std::nullopt;
        }
        if (n == 0)
            break; // the file shrank while being read
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    // Trims the buffer when the file ended early.
    data.resize(got);
    return data;
}

} // namespace

std::optional<std::vector<uint8_t>> readWholeFile(const std::string& path, size_t maxBytes, FileError* error) {
    return readUpTo(path, maxBytes, true, error);
}

std::optional<std::vector<uint8_t>> readFilePrefix(const std::string& path, size_t n, FileError* error) {
    return readUpTo(path, n, false, error);
}

bool writeFileAtomic(const std::string& path, const void* data, size_t size, FileError* error) {
    std::string tmp = path + ".tmpXXXXXX";
    // mkstemp replaces the trailing XXXXXX in place. This yields exactly the name shape that
    // isLeftoverOf looks for.
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) {
        filesFail(error, path, std::strerror(errno));
        return false;
    }
    const auto* p = static_cast<const uint8_t*>(data);
    size_t done = 0;
    // The first failure is the one told.
    int failure = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, p + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write of zero bytes counts as a full disk, so the loop cannot spin.
            failure = n < 0 ? errno : ENOSPC;
            break;
        }
        done += static_cast<size_t>(n);
    }
    // The data reaches the disk before the rename makes it visible under the target name.
    if (!failure && ::fsync(fd) != 0)
        failure = errno;
    // Keep the permissions of the file being replaced; a new file gets the usual 0644 less umask.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        ::fchmod(fd, st.st_mode & 07777);
    } else {
        // umask can only be read by setting it, so the old mask is put back at once; with mask
        // 022, 0644 stays 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0644 & ~mask);
    }
    // A close error is recorded only when nothing failed before, keeping the first failure.
    if (::close(fd) != 0 && !failure)
        failure = errno;
    if (!failure && ::rename(tmp.c_str(), path.c_str()) != 0)
        failure = errno;
    // On any failure the temporary file goes and the target is never renamed over.
    if (failure) {
        filesFail(error, path, std::strerror(failure));
        ::unlink(tmp.c_str());
        return false;
    }
    forgetDirectoryCache();
    return true;
}

void removeWriteLeftovers(const std::string& path) {
    const size_t slash = path.rfind('/');
    // "saves/a.sav" splits into "saves" and "a.sav"; "a.sav" gets folder "", the current
    // directory. A trailing slash leaves an empty name, and nothing is removed.
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (!name.empty())
        removeLeftovers(folder, name, {});
}

void removeWriteLeftoversIn(const std::string& folder, const std::string& suffix) {
    removeLeftovers(folder, {}, suffix);
}

std::vector<DirEntry> listDirectory(const std::string& path) {
    std::vector<DirEntry> out;
    DIR* dir = ::opendir(path.empty() ? "." : path.c_str());
    if (!dir)
        return out;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        DirEntry entry;
        entry.name = name;
        struct stat st {};
        const std::string full = joinPath(path, name);
        // lstat flags links, then stat reads what a link points to. A broken link gets mode 0 and
        // so is not a directory; if lstat fails, both flags stay false.
        if (::lstat(full.c_str(), &st) == 0) {
            entry.isLink = S_ISLNK(st.st_mode);
            if (entry.isLink && ::stat(full.c_str(), &st) != 0)
                st.st_mode = 0;
            entry.isDirectory = S_ISDIR(st.st_mode);
        }
        out.push_back(std::move(entry));
    }
    ::closedir(dir);
    std::sort(out.begin(), out.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return out;
}

bool pathExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

bool isDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// ("", "x") gives "x", ("a/", "x") gives "a/x", and ("a", "x") gives "a/x". b is appended as it
// is.
std::string joinPath(const std::string& a, const std::string& b) {
    if (a.empty())
        return b;
    if (a.back() == '/')
        return a + b;
    return a + "/" + b;
}

} // namespace plat
