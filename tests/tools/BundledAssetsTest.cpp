// The bundled scenario's generated pictures and sounds: the spots and powers name pictures that
// exist, the war fire's frames sit in the second atlas and are drawn additively, the region bars
// and the fire's sounds are usable; the title, its buttons, the prologue and the maps decode, and
// the scenarios build and show a world that can be chosen.
#include "tools/ScriptItemTexts.h"
#include "e2e/RunGame.h"
#include "gamedata/GameDataTestUtil.h"

#include "engine/ImageAtlas.h"
#include "flow/PersonSelectWnd.h"
#include "gamedata/PowerData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "platform/Image.h"
#include "platform/Sfx.h"
#include "scriptlang/ExpresElement.h"
#include "scriptlang/ScriptElement.h"
#include "scriptlang/ScriptStruct.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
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
// Every spot placed on the map has a picture, and every power holding one has a flag; a picture or
// flag that is named exists.
TEST(BundledAssets, SpotsOnTheMapNameAtlasPicturesAndTheirPowersNameFlags) {
    const auto w = gdtest::loadBundled("sc_border");
    const AtlasTable main = assetsAtlasTable("");
    ASSERT_TRUE(main.hasKey);
    std::set<std::string> placed;
    for (const auto& [tag, s] : w->data->scripts.findKind("spot")->structs()) {
        const std::string image = toolstest::itemText(*s, "image");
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
        for (const std::string& member : toolstest::itemTexts(*s, "member"))
            holdsPlaced = holdsPlaced || placed.count(member);
        std::string flag = toolstest::itemText(*s, "flag");
        // Without its own flag a power flies its master's.
        if (const ScriptStruct* master = w->data->findStruct("unit", toolstest::itemText(*s, "master"));
            flag.empty() && master)
            flag = toolstest::itemText(*master, "flag");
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

plat::Bitmap assetsPicture(const std::string& relative) {
    const std::vector<uint8_t> bytes = assetsBytes(relative);
    plat::Bitmap b;
    std::string error;
    EXPECT_TRUE(plat::decodeImage(bytes.data(), bytes.size(), b, error)) << relative << ": " << error;
    return b;
}

// The title centres its buttons at (screen width - 162) / 2 and steps them 50 pixels apart: each is
// a plaque of that width, clear at its corners, with pale caption strokes across its middle.
TEST(BundledAssets, TitleButtonsArePlaquesWithCaptions) {
    for (const char* file : {"easy.png", "normal.png", "hard.png", "continue.png", "tool.png"}) {
        const plat::Bitmap b = assetsPicture(std::string("image/") + file);
        ASSERT_EQ(b.width(), 162) << file;
        EXPECT_GE(b.height(), 32) << file;
        EXPECT_LE(b.height(), 48) << file;
        EXPECT_EQ(b.pixel(0, 0) >> 24, 0u) << file;
        EXPECT_EQ(b.pixel(161, b.height() - 1) >> 24, 0u) << file;
        int pale = 0;
        for (int32_t x = 30; x < 132; ++x) {
            const uint32_t p = b.pixel(x, b.height() / 2);
            EXPECT_EQ(p >> 24, 0xFFu) << file << " " << x;
            pale += ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 200;
        }
        EXPECT_GE(pale, 4) << file;
    }
}

bool assetsIsJpeg(const std::vector<uint8_t>& bytes) {
    return bytes.size() > 4 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[bytes.size() - 2] == 0xFF &&
           bytes.back() == 0xD9;
}

// The stage pictures the handlers look for: the title, the prologue's "pre*.jpg" (JPEG inside too),
// the world map the context names and the selection map each scenario names.
TEST(BundledAssets, StagePicturesDecodeAtTheirSizes) {
    const auto w = gdtest::loadBundled("sc_border");
    const std::string background = w->data->getContextString("init_background", "world0.jpg");
    const struct {
        std::string file;
        int32_t minWidth, minHeight;
        bool jpeg;
    } pictures[] = {
        {"image/title.png", 800, 600, false},      {"image/pre1.jpg", 800, 600, true},
        {"image/pre2.jpg", 800, 600, true},        {"image/" + background, 1024, 768, true},
        {"image/select_map.png", 800, 600, false},
    };
    for (const auto& p : pictures) {
        EXPECT_EQ(assetsIsJpeg(assetsBytes(p.file)), p.jpeg) << p.file;
        const plat::Bitmap b = assetsPicture(p.file);
        EXPECT_GE(b.width(), p.minWidth) << p.file;
        EXPECT_GE(b.height(), p.minHeight) << p.file;
        // Not a blank sheet: the middle row changes along its length.
        std::set<uint32_t> colours;
        for (int32_t x = 0; x < b.width(); x += 8)
            colours.insert(b.pixel(x, b.height() / 2) & 0xFFFFFF);
        EXPECT_GT(colours.size(), 20u) << p.file;
    }
}

// The names of a call's arguments as written.
std::vector<std::string> assetsCallNames(const ScriptFunc& call) {
    std::vector<std::string> names;
    for (const auto& argument : call.arguments)
        if (const auto* word = dynamic_cast<const ExpresString*>(argument.get()))
            names.push_back(word->text);
    return names;
}

// Each enabled scenario lists itself with a name, a text and an existing map picture, and its block
// builds its spots, then its powers, and shows every spot: as the selection map runs it, every
// power holds shown spots, its master has a face, and the spots list persons to play alone.
TEST(BundledAssets, ScenariosBuildAndShowAWorldToChooseFrom) {
    const auto all = gdtest::loadBundled("");
    std::vector<std::string> tags;
    bool sorted = false;
    for (const auto& [tag, s] : all->data->scripts.findKind("scenario")->structs()) {
        if (toolstest::itemText(*s, "enable") == "off")
            continue;
        tags.push_back(tag);
        sorted = sorted || s->find("sortkey");
    }
    ASSERT_GE(tags.size(), 2u);
    EXPECT_TRUE(sorted) << "one scenario keeps its place by a sort key";
    EXPECT_FALSE(all->data->getStructValue("detail", "detail", "prologue").text.empty());

    for (const std::string& tag : tags) {
        const auto w = gdtest::loadBundled(tag);
        GameData& data = *w->data;
        for (const char* item : {"name", "text", "map"})
            EXPECT_FALSE(data.getStructValue("scenario", tag, item).text.empty()) << tag << " " << item;
        const plat::Bitmap map = assetsPicture("image/" + data.getStructValue("scenario", tag, "map").text);
        EXPECT_GE(map.width(), 800) << tag;

        std::map<std::string, std::vector<std::string>> calls;
        for (const ScriptElement* e : data.getScenarioBlock(tag).elements)
            if (const auto* call = dynamic_cast<const ScriptFunc*>(e))
                for (const std::string& name : assetsCallNames(*call))
                    calls[call->name].push_back(name);
        const std::vector<std::string>& built = calls["addSpot"];
        const std::vector<std::string>& shown = calls["showSpot"];
        ASSERT_FALSE(calls["addPower"].empty()) << tag;
        EXPECT_EQ(std::set<std::string>(built.begin(), built.end()),
                  std::set<std::string>(shown.begin(), shown.end()))
            << tag;
        for (const std::string& spot : shown)
            EXPECT_TRUE(data.findStruct("spot", spot) && data.getStructValue("spot", spot, "x").number > 0)
                << tag << " " << spot;

        gdtest::buildRecords(data, built, calls["addPower"]);
        for (const std::string& id : calls["addPower"]) {
            const PowerData* power = data.findPower(id);
            ASSERT_TRUE(power) << tag << " " << id;
            EXPECT_FALSE(power->spots.empty()) << tag << " " << id;
            for (const std::string& spot : power->spots)
                EXPECT_TRUE(std::count(shown.begin(), shown.end(), spot)) << tag << " " << id << " " << spot;
            const UnitData* master = data.findPerson(power->master);
            ASSERT_TRUE(master) << tag << " " << id;
            const std::string face = master->getValue("face").text;
            ASSERT_FALSE(face.empty()) << tag << " " << power->master;
            EXPECT_GT(assetsPicture("face/" + face).width(), 0) << face;
            EXPECT_FALSE(power->flagImage.empty()) << tag << " " << id;
            if (!power->flagImage.empty()) {
                EXPECT_EQ(assetsPicture("flag/" + power->flagImage + ".bmp").width(), 64) << power->flagImage;
            }
        }
        std::vector<std::string> alone;
        for (const UnitData* person : PersonSelectWnd::listPersons(data.neutralPower))
            alone.push_back(person->id);
        EXPECT_EQ(gdtest::joined(alone), tag == "sc_border" ? "u_hild, u_orrin" : "u_fenna") << tag;
        if (tag != "sc_border")
            continue;
        // The forest realm's archer may be played alone; the world event sends her roaming in its town.
        std::vector<std::string> forest;
        for (const UnitData* person : PersonSelectWnd::listPersons(*data.findPower("p_verdance")))
            forest.push_back(person->id);
        EXPECT_NE(std::find(forest.begin(), forest.end(), "u_lysa"), forest.end()) << gdtest::joined(forest);
    }
}

// The title's texts and the music the title and the world map play.
TEST(BundledAssets, TitleTextsAndMusicAreThere) {
    const auto w = gdtest::loadBundled("sc_border");
    GameData& data = *w->data;
    for (const char* key : {"title_name", "mode_easy_text", "mode_normal_text", "mode_hard_text"})
        EXPECT_FALSE(data.getContextString(key, "").empty()) << key;
    std::vector<std::string> tunes = {data.getContextString("title_bgm", "")};
    for (const ScriptElement* e : data.getContextList("world_bgm").elements)
        if (const auto* entry = dynamic_cast<const ScriptData*>(e))
            tunes.push_back(entry->text);
    ASSERT_GE(tunes.size(), 2u);
    for (const std::string& tune : tunes) {
        const std::vector<uint8_t> bytes = assetsBytes("bgm/" + tune + ".mid");
        ASSERT_GE(bytes.size(), 4u) << tune;
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "MThd") << tune;
    }
}

} // namespace
