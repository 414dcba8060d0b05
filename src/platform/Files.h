#pragma once
// Whole-file reads with a size bound, atomic writes, directory listings. Paths here are host paths
// (UTF-8 on this system); game paths in CP932 go through PathResolver first.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plat {

struct FileError {
    std::string message; // UTF-8, for a person: the path and the reason
    std::string reason;  // the reason alone
};

// Refuses a file larger than maxBytes before reading it; a folder or missing file is an error.
std::optional<std::vector<uint8_t>> readWholeFile(const std::string& path, size_t maxBytes,
                                                  FileError* error = nullptr);
// At most n bytes from the start.
std::optional<std::vector<uint8_t>> readFilePrefix(const std::string& path, size_t n,
                                                   FileError* error = nullptr);
// Writes to a temporary file in the same folder, flushes it and renames it over the target, so the
// old file survives any failure.
bool writeFileAtomic(const std::string& path, const void* data, size_t size, FileError* error = nullptr);
// Removes the temporary files that writes of path cut off by a crash or kill left beside it
// (path + ".tmp" and six letters or digits).
void removeWriteLeftovers(const std::string& path);
// The same for every file of the folder whose name ends with suffix.
void removeWriteLeftoversIn(const std::string& folder, const std::string& suffix);

struct DirEntry {
    std::string name; // as stored on disk
    bool isDirectory = false;
    bool isLink = false;
};
// Entries of a folder in byte order of their names, without "." and "..". Empty when unreadable.
std::vector<DirEntry> listDirectory(const std::string& path);

bool pathExists(const std::string& path);
bool isDirectory(const std::string& path);
bool isRegularFile(const std::string& path);

// Joins two host path pieces with one "/".
std::string joinPath(const std::string& a, const std::string& b);

} // namespace plat
