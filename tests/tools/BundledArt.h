#pragma once
// The built bundled scenario's atlases and sounds, read once for the tests that check its art.
#include "e2e/RunGame.h"

#include "engine/ImageAtlas.h"
#include "platform/Image.h"
#include "platform/Sfx.h"

#include <gtest/gtest.h>

#include <string>

namespace bundledart {

inline const std::string kScenario = std::string(MARCHLANDS_DATA_DIR) + "/a_default/";

struct Atlas {
    AtlasTable table;
    plat::Bitmap bitmap;
};

inline Atlas loadAtlas(const std::string& suffix) {
    Atlas a;
    const std::string names = e2e::readFile(kScenario + "image/imagedata" + suffix + ".dat");
    a.table = parseAtlasTable(reinterpret_cast<const uint8_t*>(names.data()), names.size());
    const std::string pixels = e2e::readFile(kScenario + "image/image" + suffix + ".dat");
    std::string error;
    EXPECT_TRUE(plat::decodeBmpKeepingAlpha(reinterpret_cast<const uint8_t*>(pixels.data()), pixels.size(),
                                            a.bitmap, error))
        << error;
    return a;
}

// 0 the main atlas, 1 the bloom atlas.
inline const Atlas& atlas(int which) {
    static const Atlas atlases[2] = {loadAtlas(""), loadAtlas("2")};
    return atlases[which];
}

// The picture's rectangle in whichever atlas holds it, and that atlas; none when neither does.
inline const Rect* picture(const std::string& name, const Atlas** in = nullptr) {
    for (int which = 0; which < 2; ++which) {
        const Atlas& a = atlas(which);
        const auto it = a.table.entries.find(name);
        if (it == a.table.entries.end())
            continue;
        if (in)
            *in = &a;
        return &it->second;
    }
    return nullptr;
}

// Pixels that show, faint ones of a fading frame included.
inline int opaquePixels(const std::string& name) {
    const Atlas* a = nullptr;
    const Rect* r = picture(name, &a);
    if (!r)
        return 0;
    int n = 0;
    for (int32_t y = r->top; y < r->bottom; ++y)
        for (int32_t x = r->left; x < r->right; ++x) {
            const uint32_t p = a->bitmap.pixel(x, y);
            n += (p >> 24) >= 24 && (p & 0xFFFFFF) != a->table.key;
        }
    return n;
}

inline bool soundPlays(const std::string& name) {
    const std::string s = e2e::readFile(kScenario + "sound/" + name + ".wav");
    const auto wav = plat::parseWav(reinterpret_cast<const uint8_t*>(s.data()), s.size());
    return wav && !wav->data.empty();
}

} // namespace bundledart
