#pragma once
// A scenario folder of pictures in a temporary data root, and the bytes of small picture files.
#include "e2e/RunGame.h"
#include "base/Globals.h"
#include "engine/ImageManager.h"
#include "platform/Image.h"
#include "platform/PathResolver.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace imagetest {

inline std::string bytes(const std::vector<uint8_t>& v) {
    return std::string(v.begin(), v.end());
}

// A picture of one colour.
inline plat::Bitmap flat(int32_t w, int32_t h, uint32_t pixel) {
    plat::Bitmap b(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            b.setPixel(x, y, pixel);
    return b;
}

inline std::string png(const plat::Bitmap& b) {
    return bytes(plat::encodePng(b));
}

inline std::string bmp(const plat::Bitmap& b) {
    return bytes(plat::encodeBmp32(b));
}

class ImageFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = {dataRoot, scenarioFolderHost};
        dataRoot = dir_.path();
        scenarioFolderHost = dir_.path() + "/a_default";
        plat::forgetDirectoryCache();
    }
    void TearDown() override {
        releaseImages();
        dataRoot = saved_[0];
        scenarioFolderHost = saved_[1];
        plat::forgetDirectoryCache();
    }
    // A file of the scenario folder.
    void put(const std::string& relative, const std::string& content) {
        dir_.write("a_default/" + relative, content);
        plat::forgetDirectoryCache();
    }
    e2e::TempDir dir_;

  private:
    std::vector<std::string> saved_;
};

} // namespace imagetest
