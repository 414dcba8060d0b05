/*
 * Resolves scenario paths against the host file system one component at a time. splitGamePath
 * checks and splits the CP932 path, and walk then looks each part up in the folder reached so far
 * with matchComponent. matchComponent tries the UTF-8 spelling, then the raw bytes, then a
 * case-insensitive scan of a cached listing. realpath then confirms the result lies under the base
 * folder. Listings stay in a process-wide map keyed by folder path until forgetDirectoryCache
 * clears it, so the scan step cannot see files created after a folder was listed.
 */
#include "platform/PathResolver.h"

#include "platform/Encoding.h"
#include "platform/Files.h"

#include <climits>
#include <cstdlib>
#include <map>
#include <vector>

namespace plat {
namespace {

std::map<std::string, std::vector<DirEntry>>& listingCache() {
    static std::map<std::string, std::vector<DirEntry>> cache;
    return cache;
}

const std::vector<DirEntry>& cachedListing(const std::string& dir) {
    auto& cache = listingCache();
    auto it = cache.find(dir);
    if (it == cache.end())
        it = cache.emplace(dir, listDirectory(dir)).first;
    return it->second;
}

// Splits at "/" and "\\", refusing what could leave the base folder or match more than one name.
// A trail byte of a CP932 character is never taken for a separator.
std::optional<std::vector<std::string>> splitGamePath(std::string_view path) {
    std::vector<std::string> parts;
    if (path.empty())
        return std::nullopt;
    if (path[0] == '/' || path[0] == '\\')
        return std::nullopt;
    std::string cur;
    for (size_t i = 0; i < path.size(); ++i) {
        const auto c = static_cast<uint8_t>(path[i]);
        // A lead byte at the very end refuses the path. Trail bytes also skip the NUL, wildcard
        // and colon checks.
        if (isCp932Lead(c)) {
            if (i + 1 >= path.size())
                return std::nullopt;
            cur += path[i];
            cur += path[++i];
            continue;
        }
        if (c == '/' || c == '\\') {
            parts.push_back(std::move(cur));
            cur.clear();
            continue;
        }
        if (c == 0 || c == '*' || c == '?' || c == ':')
            return std::nullopt;
        cur += static_cast<char>(c);
    }
    // The last part is pushed after the loop, so a trailing separator leaves an empty part, which
    // is refused. For example, "a\\\\b" and "a\\..\\b" are both refused.
    parts.push_back(std::move(cur));
    for (const auto& p : parts) {
        if (p.empty() || p == "." || p == "..")
            return std::nullopt;
    }
    return parts;
}

// ASCII letters fold; the bytes of a two-byte character compare exactly.
bool sameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto ca = static_cast<uint8_t>(a[i]);
        const auto cb = static_cast<uint8_t>(b[i]);
        if (isCp932Lead(ca)) {
            if (ca != cb || i + 1 >= a.size() || a[i + 1] != b[i + 1])
                return false;
            ++i;
            continue;
        }
        // Adding 32 lowers an ASCII capital; every other byte compares as it is.
        const auto fa = (ca >= 'A' && ca <= 'Z') ? ca + 32 : ca;
        const auto fb = (cb >= 'A' && cb <= 'Z') ? cb + 32 : cb;
        if (fa != fb)
            return false;
    }
    return true;
}

// The name on disk of one component inside dir, or nothing.
std::optional<std::string> matchComponent(const std::string& dir, const std::string& cp932Name) {
    const std::optional<std::string> utf8 = [&]() -> std::optional<std::string> {
        std::string u = cp932ToUtf8(cp932Name);
        // A conversion that contains this byte sequence is not tried as a spelling.
        if (u.find("\xEF\xBF\xBD") != std::string::npos)
            return std::nullopt;
        return u;
    }();
    if (utf8 && pathExists(joinPath(dir, *utf8)))
        return utf8;
    if (pathExists(joinPath(dir, cp932Name)))
        return cp932Name;
    // Each entry is compared both converted back to CP932 and as raw bytes. The first match in
    // listing order wins.
    for (const DirEntry& e : cachedListing(dir)) {
        const std::optional<std::string> asCp932 = utf8ToCp932(e.name);
        if ((asCp932 && sameIgnoringCase(*asCp932, cp932Name)) || sameIgnoringCase(e.name, cp932Name))
            return e.name;
    }
    return std::nullopt;
}

bool staysInside(const std::string& baseDir, const std::string& path) {
    char base[PATH_MAX];
    char full[PATH_MAX];
    // realpath follows symbolic links and "..", so a link that leads out of the base fails. A path
    // that does not exist fails too.
    if (!::realpath(baseDir.c_str(), base) || !::realpath(path.c_str(), full))
        return false;
    const std::string b = base;
    const std::string f = full;
    // The prefix must end at a separator, so base /g does not contain /games. A base of / contains
    // everything.
    return f == b || (f.size() > b.size() && f.compare(0, b.size(), b) == 0 && (b == "/" || f[b.size()] == '/'));
}

std::optional<std::string> walk(const std::string& baseDir, std::string_view cp932Relative, bool allowMissing) {
    const auto parts = splitGamePath(cp932Relative);
    if (!parts)
        return std::nullopt;
    std::string path = baseDir;
    bool missing = false;
    for (const std::string& part : *parts) {
        std::optional<std::string> name;
        // Once a component is missing, the ones below it cannot exist, so they are not looked up.
        if (!missing)
            name = matchComponent(path, part);
        if (!name) {
            // A missing tail is checked only where the path still exists: the existing prefix must
            // resolve inside the base.
            if (!allowMissing || !staysInside(baseDir, path))
                return std::nullopt;
            missing = true;
            const std::string utf8 = cp932ToUtf8(part);
            name = utf8.find("\xEF\xBF\xBD") == std::string::npos ? utf8 : part;
        }
        path = joinPath(path, *name);
    }
    if (!missing && !staysInside(baseDir, path))
        return std::nullopt;
    return path;
}

} // namespace

bool isSafeGamePath(std::string_view cp932Relative) {
    return splitGamePath(cp932Relative).has_value();
}

std::optional<std::string> findGamePath(const std::string& baseDir, std::string_view cp932Relative) {
    return walk(baseDir, cp932Relative, false);
}

std::optional<std::string> makeGamePath(const std::string& baseDir, std::string_view cp932Relative) {
    return walk(baseDir, cp932Relative, true);
}

void forgetDirectoryCache() {
    listingCache().clear();
}

} // namespace plat
