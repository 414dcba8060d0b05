// Fuzz target for loading both atlases from their files: the first two input bytes give the width
// and height (1..256) of an atlas picture whose pixels are drawn from the input, the rest is the
// name table. The same files serve as the main and the bloom atlas (each name's first half in the
// bloom list), and every named picture is then cut out of the main atlas.
#include "base/Globals.h"
#include "engine/ImageAtlas.h"
#include "engine/ImageManager.h"
#include "platform/Image.h"
#include "platform/PathResolver.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// A plain array, so that it is still there when the exit handler runs after the static strings
// are gone.
char tempRoot[] = "/tmp/marchlands-fuzz-XXXXXX";

void removeTempRoot() {
    std::error_code ec;
    std::filesystem::remove_all(tempRoot, ec);
}

std::string imageFolder() {
    static const std::string dir = [] {
        if (!mkdtemp(tempRoot))
            std::abort();
        std::atexit(removeTempRoot);
        const std::string root = tempRoot;
        mkdir((root + "/a_default").c_str(), 0700);
        mkdir((root + "/a_default/image").c_str(), 0700);
        dataRoot = root;
        scenarioFolderHost = root + "/a_default";
        return root + "/a_default/image";
    }();
    return dir;
}

void writeFile(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    const std::string dir = imageFolder();
    plat::Bitmap picture(data[0] + 1, data[1] + 1);
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < size; ++i)
        h = (h ^ data[i]) * 16777619u;
    for (int32_t y = 0; y < picture.height(); ++y)
        for (int32_t x = 0; x < picture.width(); ++x) {
            h = h * 1664525u + 1013904223u;
            // Plenty of fully transparent and key-coloured pixels, as real atlases have.
            picture.setPixel(x, y, (h >> 29) == 0 ? 0x00FF00FFu : (h >> 29) == 1 ? 0u : h);
        }
    const std::vector<uint8_t> bmp = plat::encodeBmp32(picture);
    for (const char* suffix : {"", "2"}) {
        writeFile(dir + "/imagedata" + suffix + ".dat", data + 2, size - 2);
        writeFile(dir + "/image" + suffix + ".dat", bmp.data(), bmp.size());
    }
    plat::forgetDirectoryCache();
    loadImageAtlas("", {});
    std::vector<std::string> bloom;
    for (const auto& entry : imageRects)
        bloom.push_back(entry.first.substr(0, entry.first.size() / 2));
    loadImageAtlas("2", bloom);
    for (const auto& entry : imageRects)
        getAtlasBitmap(entry.first);
    releaseImages();
    return 0;
}
