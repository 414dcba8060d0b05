// Assembles the bundled scenario: script sources (UTF-8) become CP932 script files, other files are
// copied as they are. Pictures, maps and sounds drawn by code join here as the game grows.
#include "art/Art.h"
#include "audio/Audio.h"
#include "platform/Encoding.h"
#include "platform/Files.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

bool writeFile(const fs::path& path, const std::string& bytes) {
    // Unlike copyFile, this call takes no error_code, so a folder that cannot be made throws
    // std::filesystem::filesystem_error instead of returning false.
    fs::create_directories(path.parent_path());
    plat::FileError error;
    if (!plat::writeFileAtomic(path.string(), bytes.data(), bytes.size(), &error)) {
        std::fprintf(stderr, "scenario_gen: %s\n", error.message.c_str());
        return false;
    }
    return true;
}

bool convertScript(const fs::path& from, const fs::path& to) {
    plat::FileError error;
    // Sources over 64 MiB (64u << 20 bytes) are refused with readWholeFile's message.
    const auto data = plat::readWholeFile(from.string(), 64u << 20, &error);
    if (!data) {
        std::fprintf(stderr, "scenario_gen: %s\n", error.message.c_str());
        return false;
    }
    // One character that CP932 cannot hold fails the whole script, and nothing is written for it.
    const auto cp932 = plat::utf8ToCp932(std::string(data->begin(), data->end()));
    if (!cp932) {
        std::fprintf(stderr, "scenario_gen: %s: not convertible to CP932\n", from.string().c_str());
        return false;
    }
    return writeFile(to, *cp932);
}

bool copyFile(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::create_directories(to.parent_path(), ec);
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    if (ec)
        std::fprintf(stderr, "scenario_gen: %s: %s\n", from.string().c_str(), ec.message().c_str());
    return !ec;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: scenario_gen SOURCE_FOLDER OUTPUT_FOLDER\n");
        return 2;
    }
    const fs::path source = argv[1];
    const fs::path output = argv[2];
    std::error_code ec;
    if (!fs::is_directory(source, ec)) {
        std::fprintf(stderr, "scenario_gen: %s is not a folder\n", source.string().c_str());
        return 1;
    }
    bool ok = true;
    for (auto it = fs::recursive_directory_iterator(source, ec); !ec && it != fs::end(it); it.increment(ec)) {
        if (!it->is_regular_file())
            continue;
        const fs::path rel = fs::relative(it->path(), source);
        // The first path component picks the treatment: "script/a/b.txt" gives "script" and is
        // converted, and any other file is copied byte for byte.
        const std::string top = rel.begin()->string();
        if (top == "script" || top == "script2")
            ok = convertScript(it->path(), output / rel) && ok;
        else
            ok = copyFile(it->path(), output / rel) && ok;
    }
    // Generated art and audio are written after the copy loop, into the same output folder.
    ok = art::writeBundledArt(output) && ok;
    ok = audio::writeBundledAudio(output) && ok;
    return ok ? 0 : 1;
}
