#pragma once
// The bundled data sits beside the benchmarks in the build folder: the windows they measure wear
// its skins and fonts, as in the game.
#include "base/Globals.h"
#include "platform/PathResolver.h"

#include <climits>
#include <filesystem>
#include <unistd.h>

namespace benchdata {

inline void useBundledScenario() {
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return;
    path[n] = '\0';
    const std::filesystem::path data = std::filesystem::path(path).parent_path() / "data";
    if (!std::filesystem::exists(data / "a_default"))
        return;
    dataRoot = data.string();
    scenarioFolderHost = (data / "a_default").string();
    plat::forgetDirectoryCache();
}

} // namespace benchdata
