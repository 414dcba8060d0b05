// The bundled atlas carries what a battle unit draws: every unit picture in its nine facing frames,
// the three sides' life bars in 21 steps, head labels, ailment icons, retreat messages and the
// destination marks; the lock-on flag sits with the system pictures.
#include "e2e/RunGame.h"
#include "gamedata/GameDataTestUtil.h"

#include "engine/ImageAtlas.h"
#include "platform/Image.h"
#include "scriptlang/ScriptElement.h"
#include "scriptlang/ScriptStruct.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// The data root comes from a build-time macro, and a trailing slash is added so subfolders can be
// appended directly.
const std::string kUnitArtData = std::string(MARCHLANDS_DATA_DIR) + "/";

// Holds the atlas name table together with its single bitmap. Each entry's Rect locates one
// picture inside the bitmap, and the helpers read pixels by offsets from that Rect's top-left
// corner.
struct UnitArtAtlas {
    AtlasTable table;
    plat::Bitmap bitmap;

    // Returns a pointer into the table, or null for an unknown name. The atlas lives for the whole
    // run once it is built, so the pointer stays valid.
    const Rect* find(const std::string& name) const {
        const auto it = table.entries.find(name);
        return it == table.entries.end() ? nullptr : &it->second;
    }
    bool opaqueAt(const Rect& r, int32_t x, int32_t y) const {
        const uint32_t p = bitmap.pixel(r.left + x, r.top + y);
        // A pixel counts as opaque only when its alpha is at least 128 and its colour differs from
        // the table's key colour. For example, any pixel with alpha 0x7F counts as clear whatever
        // its colour.
        return (p >> 24) >= 128 && (p & 0xFFFFFF) != table.key;
    }
    // Counts over the rect's full width times height, so a 24 x 4 bar can reach at most 96.
    int opaqueCount(const Rect& r) const {
        int n = 0;
        for (int32_t y = 0; y < r.bottom - r.top; ++y)
            for (int32_t x = 0; x < r.right - r.left; ++x)
                n += opaqueAt(r, x, y);
        return n;
    }
    // Pixels that differ between two pictures of the same size.
    int differing(const Rect& a, const Rect& b) const {
        int n = 0;
        // Only a's size is walked; callers pass pictures already asserted to share a size, so b is
        // read at the same offsets. Whole 32-bit pixels are compared, alpha included.
        for (int32_t y = 0; y < a.bottom - a.top; ++y)
            for (int32_t x = 0; x < a.right - a.left; ++x)
                n += bitmap.pixel(a.left + x, a.top + y) != bitmap.pixel(b.left + x, b.top + y);
        return n;
    }
};

const UnitArtAtlas& unitArtAtlas() {
    // The static local's lambda runs once, on the first call, and later tests reuse the result. A
    // decode failure is therefore reported only in the test that calls this first.
    static const UnitArtAtlas atlas = [] {
        UnitArtAtlas a;
        const std::string names = e2e::readFile(kUnitArtData + "a_default/image/imagedata.dat");
        // The name table comes from "imagedata.dat", and the pixels come from "image.dat", decoded
        // as a BMP that keeps its alpha.
        a.table = parseAtlasTable(reinterpret_cast<const uint8_t*>(names.data()), names.size());
        const std::string pixels = e2e::readFile(kUnitArtData + "a_default/image/image.dat");
        std::string error;
        EXPECT_TRUE(plat::decodeBmpKeepingAlpha(reinterpret_cast<const uint8_t*>(pixels.data()),
                                                pixels.size(), a.bitmap, error))
            << error;
        return a;
    }();
    return atlas;
}

int32_t unitArtWidth(const Rect& r) {
    return r.right - r.left;
}
int32_t unitArtHeight(const Rect& r) {
    return r.bottom - r.top;
}

// Every picture a class or unit of the bundled scenario names, and every picture that has a "W0"
// frame, has all nine frames at its own size, and the facings and steps are different drawings.
TEST(BundledUnitArt, EveryUnitPictureHasNineFacingFrames) {
    const UnitArtAtlas& atlas = unitArtAtlas();
    // opaqueAt compares every pixel against table.key, so the table must carry a key.
    ASSERT_TRUE(atlas.table.hasKey);
    std::set<std::string> pictures;
    const auto w = gdtest::loadBundled("sc_border");
    // A field that is not a data element fails the cast and is skipped.
    for (const char* kind : {"class", "unit"})
        for (const auto& [tag, s] : w->data->scripts.findKind(kind)->structs())
            for (const char* item : {"image", "image2"})
                if (const auto* data = dynamic_cast<const ScriptData*>(s->find(item)))
                    pictures.insert(data->text);
    // Any atlas name longer than two characters that ends in "W0" adds its stem, so "abcW0" adds
    // "abc" even when no class or unit names it.
    for (const auto& [name, rect] : atlas.table.entries)
        if (name.size() > 2 && name.ends_with("W0"))
            pictures.insert(name.substr(0, name.size() - 2));
    EXPECT_GE(pictures.size(), 10u);

    for (const std::string& picture : pictures) {
        const Rect* base = atlas.find(picture);
        ASSERT_NE(base, nullptr) << picture;
        EXPECT_GE(unitArtWidth(*base), 16) << picture;
        EXPECT_LE(unitArtWidth(*base), 96) << picture;
        // The nine frames are stem + facing + step, from "N0" to "S2". Each must match the base
        // picture's size and be more than a sixth opaque.
        for (const char facing : {'N', 'W', 'S'})
            for (const char step : {'0', '1', '2'}) {
                const std::string name = picture + facing + step;
                const Rect* frame = atlas.find(name);
                ASSERT_NE(frame, nullptr) << name;
                ASSERT_EQ(unitArtWidth(*frame), unitArtWidth(*base)) << name;
                ASSERT_EQ(unitArtHeight(*frame), unitArtHeight(*base)) << name;
                const int area = unitArtWidth(*frame) * unitArtHeight(*frame);
                EXPECT_GT(atlas.opaqueCount(*frame), area / 6) << name;
            }
        // The result is dereferenced without a null check, and every suffix used below was
        // asserted present in the loop above.
        const auto frame = [&](const char* suffix) { return *atlas.find(picture + suffix); };
        const int area = unitArtWidth(*base) * unitArtHeight(*base);
        // Each pair must differ in more than area / 40 pixels; for a 32 x 32 picture that means
        // more than 25 of 1024.
        const struct {
            const char *a, *b;
        } distinct[] = {{"N0", "S0"}, {"W0", "S0"}, {"W0", "W1"}, {"W0", "W2"},
                        {"W1", "W2"}, {"S1", "S2"}, {"N1", "N2"}};
        for (const auto& pair : distinct)
            EXPECT_GT(atlas.differing(frame(pair.a), frame(pair.b)), area / 40)
                << picture << pair.a << " " << pair.b;
    }
}

// The bar fills from the left in 21 steps: empty at 0, whole at 20, never shrinking on the way, and
// the three sides' bars are told apart by colour.
TEST(BundledUnitArt, LifeBarsFillInTwentyOneStepsPerSide) {
    const UnitArtAtlas& atlas = unitArtAtlas();
    std::set<uint32_t> fullColours;
    for (const std::string prefix : {"t_life", "t_lifeE", "t_lifeN"}) {
        const Rect* empty = atlas.find(prefix + "0");
        const Rect* full = atlas.find(prefix + "20");
        ASSERT_TRUE(empty && full) << prefix;
        // Pixel (12, 2) of each full bar is taken as that side's colour, and the three sides must
        // give three distinct values.
        fullColours.insert(atlas.bitmap.pixel(full->left + 12, full->top + 2));
        // Starting at -1 lets step 0 pass the never-shrinking check whatever it counts.
        int previous = -1;
        for (int step = 0; step <= 20; ++step) {
            const std::string name = prefix + std::to_string(step);
            const Rect* bar = atlas.find(name);
            ASSERT_NE(bar, nullptr) << name;
            ASSERT_EQ(unitArtWidth(*bar), 24) << name;
            ASSERT_EQ(unitArtHeight(*bar), 4) << name;
            EXPECT_EQ(atlas.opaqueCount(*bar), 24 * 4) << name;
            // Columns 1 to 22 of row 2 are counted as lit when they match the full bar and differ
            // from the empty bar; the edge column at each end is left out.
            int lit = 0;
            for (int32_t x = 1; x < 23; ++x) {
                const uint32_t p = atlas.bitmap.pixel(bar->left + x, bar->top + 2);
                lit += p == atlas.bitmap.pixel(full->left + x, full->top + 2) &&
                       p != atlas.bitmap.pixel(empty->left + x, empty->top + 2);
            }
            EXPECT_GE(lit, previous) << name;
            // The expected count is 22 × step / 20, within 1. Step 10 gives 11, and step 1 gives
            // 1.1, so 1 or 2 lit columns pass.
            EXPECT_NEAR(lit, 22 * step / 20.0, 1.0) << name;
            previous = lit;
        }
    }
    EXPECT_EQ(fullColours.size(), 3u);
}

// Pictures drawn over or beside a unit: present, at a size that fits over a 32-pixel figure, and
// not blank.
TEST(BundledUnitArt, LabelsIconsMessagesAndMarksHavePlausibleSizes) {
    struct Case {
        std::string name;
        int32_t minW, maxW, minH, maxH;
    };
    std::vector<Case> cases = {
        {"hl_ply", 8, 24, 8, 24},      {"hl_gene", 8, 24, 8, 24},       {"hl_cap", 8, 24, 8, 24},
        {"t_stone", 12, 24, 12, 24},   {"t_paralysis", 12, 24, 12, 24}, {"t_confusion", 12, 24, 12, 24},
        {"t_silence", 12, 24, 12, 24}, {"t_illusion", 12, 24, 12, 24},  {"t_poison", 12, 24, 12, 24},
        {"t_fear", 12, 24, 12, 24},    {"t_retreat", 24, 120, 8, 32},   {"o_dest1N", 20, 20, 20, 20},
        {"o_dest2N", 20, 20, 20, 20},
    };
    // Adds 20 cases: "t_retmsg0" to "t_retmsg9" and "t_retmsgf0" to "t_retmsgf9".
    for (int i = 0; i < 10; ++i)
        for (const std::string prefix : {"t_retmsg", "t_retmsgf"})
            cases.push_back({prefix + std::to_string(i), 16, 120, 12, 32});
    const UnitArtAtlas& atlas = unitArtAtlas();
    for (const Case& c : cases) {
        const Rect* r = atlas.find(c.name);
        ASSERT_NE(r, nullptr) << c.name;
        EXPECT_GE(unitArtWidth(*r), c.minW) << c.name;
        EXPECT_LE(unitArtWidth(*r), c.maxW) << c.name;
        EXPECT_GE(unitArtHeight(*r), c.minH) << c.name;
        EXPECT_LE(unitArtHeight(*r), c.maxH) << c.name;
        // Needs more than an eighth opaque; a 20 x 20 mark must have over 50 opaque pixels.
        EXPECT_GT(atlas.opaqueCount(*r), unitArtWidth(*r) * unitArtHeight(*r) / 8) << c.name;
    }
}

// The marks are turned by the heading, 0 pointing up: their drawing points up.
TEST(BundledUnitArt, DestinationMarksPointUp) {
    const UnitArtAtlas& atlas = unitArtAtlas();
    for (const char* name : {"o_dest1N", "o_dest2N"}) {
        const Rect* r = atlas.find(name);
        ASSERT_NE(r, nullptr) << name;
        int top = 0, bottom = 0;
        // Reads a 20 x 20 area without checking the size here; the sizes case requires both marks
        // to be exactly 20 x 20. The drawing must reach the top two rows and leave the bottom two
        // rows clear.
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 20; ++x) {
                top += atlas.opaqueAt(*r, x, y);
                bottom += atlas.opaqueAt(*r, x, 19 - y);
            }
        EXPECT_GT(top, 0) << name;
        EXPECT_EQ(bottom, 0) << name;
    }
}

TEST(BundledUnitArt, LockOnFlagIsDrawnOnBlack) {
    const std::string bytes = e2e::readFile(kUnitArtData + "a_system/lockon.png");
    plat::Bitmap b;
    std::string error;
    ASSERT_TRUE(plat::decodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), b, error))
        << error;
    ASSERT_EQ(b.width(), 64);
    ASSERT_EQ(b.height(), 64);
    int coloured = 0;
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x)
            coloured += (b.pixel(x, y) & 0xFFFFFF) != 0;
    for (const auto& [x, y] : {std::pair{0, 0}, {63, 0}, {0, 63}, {63, 63}})
        EXPECT_EQ(b.pixel(x, y) & 0xFFFFFF, 0u);
    EXPECT_GT(coloured, 64 * 64 / 10);
}

} // namespace
