// The bundled scenario's generated world-map pictures and sounds: the spots and powers name pictures
// that exist, the war fire's frames sit in the second atlas and are drawn additively, the region
// bars and the fire's sounds are usable.
#include "e2e/RunGame.h"
#include "gamedata/GameDataTestUtil.h"

#include "engine/ImageAtlas.h"
#include "platform/Image.h"
#include "platform/Sfx.h"
#include "scriptlang/ScriptElement.h"
#include "scriptlang/ScriptStruct.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

const std::string kAssetsScenario = std::string(MARCHLANDS_DATA_DIR) + "/a_default/";

std::vector<uint8_t> assetsBytes(const std::string& relative) {
    const std::string s = e2e::readFile(kAssetsScenario + relative);
    return std::vector<uint8_t>(s.begin(), s.end());
}

AtlasTable assetsAtlasTable(const std::string& suffix) {
    const std::vector<uint8_t> bytes = assetsBytes("image/imagedata" + suffix + ".dat");
    return parseAtlasTable(bytes.data(), bytes.size());
}

// The texts of an item, one value or a list.
std::vector<std::string> assetsItemTexts(const ScriptStruct& s, const char* item) {
    const ScriptElement* e = s.find(item);
    if (const auto* data = dynamic_cast<const ScriptData*>(e))
        return {data->text};
    std::vector<std::string> texts;
    if (const auto* list = dynamic_cast<const ScriptBlock*>(e))
        for (const ScriptElement* entry : list->elements)
            if (const auto* data = dynamic_cast<const ScriptData*>(entry))
                texts.push_back(data->text);
    return texts;
}

std::string assetsItemText(const ScriptStruct& s, const char* item) {
    const std::vector<std::string> texts = assetsItemTexts(s, item);
    return texts.empty() ? std::string() : texts.front();
}

// Every spot placed on the map has a picture, and every power holding one has a flag; a picture or
// flag that is named exists.
TEST(BundledAssets, SpotsOnTheMapNameAtlasPicturesAndTheirPowersNameFlags) {
    const auto w = gdtest::loadBundled("sc_border");
    const AtlasTable main = assetsAtlasTable("");
    ASSERT_TRUE(main.hasKey);
    std::set<std::string> placed;
    for (const auto& [tag, s] : w->data->scripts.findKind("spot")->structs()) {
        const std::string image = assetsItemText(*s, "image");
        if (s->find("x"))
            placed.insert(tag);
        if (s->find("x") || !image.empty()) {
            EXPECT_TRUE(main.entries.count(image)) << tag << " image \"" << image << "\"";
        }
    }
    EXPECT_GE(placed.size(), 4u);
    int flagged = 0;
    for (const auto& [tag, s] : w->data->scripts.findKind("power")->structs()) {
        bool holdsPlaced = false;
        for (const std::string& member : assetsItemTexts(*s, "member"))
            holdsPlaced = holdsPlaced || placed.count(member);
        const std::string flag = assetsItemText(*s, "flag");
        if (flag.empty()) {
            EXPECT_FALSE(holdsPlaced) << tag << " has spots on the map but no flag";
            continue;
        }
        ++flagged;
        const std::vector<uint8_t> bytes = assetsBytes("flag/" + flag + ".bmp");
        plat::Bitmap b;
        std::string error;
        ASSERT_TRUE(plat::decodeImage(bytes.data(), bytes.size(), b, error)) << tag << ": " << error;
        // Two 32 x 32 halves, the banner's two waves.
        EXPECT_EQ(b.width(), 64) << tag;
        EXPECT_EQ(b.height(), 32) << tag;
    }
    EXPECT_GE(flagged, 3);
}

// Brightness an additive sprite adds: colour weighted by alpha over the rectangle.
double assetsGlow(const plat::Bitmap& atlas, const Rect& r) {
    double sum = 0;
    for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x) {
            const uint32_t p = atlas.pixel(x, y);
            if ((p & 0xFFFFFF) == 0x00FF00)
                continue; // the colour key
            sum += (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) * (p >> 24) / 255.0;
        }
    return sum;
}

TEST(BundledAssets, WarFireFramesBurstAndFadeInTheSecondAtlas) {
    const auto w = gdtest::loadBundled("sc_border");
    std::vector<std::string> bloom;
    for (const ScriptElement* e : w->data->getContextList("bloom").elements)
        if (const auto* data = dynamic_cast<const ScriptData*>(e))
            bloom.push_back(data->text);
    const AtlasTable table = assetsAtlasTable("2");
    const std::vector<uint8_t> bytes = assetsBytes("image/image2.dat");
    plat::Bitmap atlas;
    std::string error;
    ASSERT_TRUE(plat::decodeBmpKeepingAlpha(bytes.data(), bytes.size(), atlas, error)) << error;
    ASSERT_EQ(table.key, 0x00FF00u);

    for (const std::string set : {"o_charge", "o_flash"}) {
        std::vector<double> glow;
        for (int frame = 0; frame < 8; ++frame) {
            const std::string name = set + std::to_string(frame);
            const auto it = table.entries.find(name);
            ASSERT_NE(it, table.entries.end()) << name;
            const Rect r = it->second;
            ASSERT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= atlas.width() && r.bottom <= atlas.height())
                << name;
            EXPECT_EQ(r.right - r.left, 64) << name;
            EXPECT_EQ(r.bottom - r.top, 64) << name;
            EXPECT_TRUE(bloomWanted(name, bloom)) << name;
            glow.push_back(assetsGlow(atlas, r));
        }
        const auto peak = std::max_element(glow.begin(), glow.end()) - glow.begin();
        EXPECT_GE(peak, 1) << set << " rises first";
        EXPECT_LE(peak, 5) << set;
        EXPECT_LT(glow[7], glow[peak] / 2) << set << " fades at the end";
        EXPECT_GT(glow[7], 0) << set;
    }
}

TEST(BundledAssets, RegionBarsAreOpaqueGradientsWithALitTopEdge) {
    const struct {
        const char* file;
        int channel; // shift of the colour that leads
        bool brightOnRight;
    } bars[] = {{"image/bluebar.png", 0, true}, {"image/redbar.png", 16, false}};
    for (const auto& bar : bars) {
        const std::vector<uint8_t> bytes = assetsBytes(bar.file);
        plat::Bitmap b;
        std::string error;
        ASSERT_TRUE(plat::decodeImage(bytes.data(), bytes.size(), b, error)) << bar.file << ": " << error;
        ASSERT_EQ(b.height(), 24) << bar.file;
        ASSERT_GE(b.width(), 2) << bar.file;
        auto lead = [&](int32_t x, int32_t y) { return (b.pixel(x, y) >> bar.channel) & 0xFF; };
        auto sum = [&](int32_t x, int32_t y) {
            const uint32_t p = b.pixel(x, y);
            return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
        };
        for (int32_t y = 0; y < b.height(); ++y)
            for (int32_t x = 0; x < b.width(); ++x) {
                // Black is the menu's transparent colour: a black pixel would be a hole in the bar.
                ASSERT_NE(b.pixel(x, y) & 0xFFFFFF, 0u) << bar.file << " " << x << "," << y;
                ASSERT_EQ(b.pixel(x, y) >> 24, 0xFFu) << bar.file;
            }
        const int32_t last = b.width() - 1;
        for (int32_t x = 0; x < b.width(); ++x)
            EXPECT_GT(sum(x, 0), sum(x, 12)) << bar.file << " column " << x;
        const int32_t bright = bar.brightOnRight ? last : 0, deep = bar.brightOnRight ? 0 : last;
        EXPECT_GT(lead(bright, 12), lead(deep, 12)) << bar.file;
        const uint32_t p = b.pixel(bright, 12);
        const uint32_t others[] = {(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF};
        for (uint32_t other : others)
            EXPECT_LE(other, lead(bright, 12)) << bar.file;
    }
}

TEST(BundledAssets, WarFireSoundsAreShortEffects) {
    for (const char* name : {"charge", "defense"}) {
        const std::vector<uint8_t> bytes = assetsBytes(std::string("sound/") + name + ".wav");
        const auto wav = plat::parseWav(bytes.data(), bytes.size());
        ASSERT_TRUE(wav) << name;
        const double seconds =
            static_cast<double>(wav->data.size()) / (wav->rate * wav->channels * (wav->bits / 8));
        EXPECT_GT(seconds, 0.3) << name;
        EXPECT_LT(seconds, 1.0) << name;
    }
}

} // namespace
