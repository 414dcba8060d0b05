#pragma once
// Turns a path written in a scenario (CP932, "\\" or "/" separators, any letter case) into a host
// path inside one base folder. Scenario folders come from anywhere: "..", absolute paths, empty
// components and wildcards are refused, and a result never leaves the base folder.
#include <optional>
#include <string>
#include <string_view>

namespace plat {

// True when the relative game path is acceptable at all.
bool isSafeGamePath(std::string_view cp932Relative);

// The host path of the existing entry that the game path names inside baseDir, matching each
// component exactly first, then without regard to ASCII letter case, as UTF-8 and as raw bytes.
// Nothing when it is refused or absent.
std::optional<std::string> findGamePath(const std::string& baseDir, std::string_view cp932Relative);

// The host path the game path would have inside baseDir, for creating a file: existing components
// are matched as findGamePath does, missing ones are spelled in UTF-8. Nothing when refused.
std::optional<std::string> makeGamePath(const std::string& baseDir, std::string_view cp932Relative);

// Listings are cached; writers call this after creating files.
void forgetDirectoryCache();

} // namespace plat
