// Zone colours on the world map: each zone's shown spots glow in the zone's colour, the palette
// starting over after its last colour, and the glow goes when the zones are hidden.
#include "gamedata/GameDataTestUtil.h"

#include "gamedata/ContextSettings.h"
#include "gamedata/SpotData.h"
#include "world/Spot.h"

#include <gtest/gtest.h>

namespace {

constexpr int kZones = 20;

// Zone i holds the spot zi; the first zone also a hidden spot and a name without a spot.
std::string twentyZones() {
    std::string text = "context\n{\n";
    for (int i = 0; i < kZones; ++i)
        text += "\tzone" + std::to_string(i) + " = z" + std::to_string(i) +
                (i == 0 ? ", hidden, ghost" : "") + "\n";
    text += "}\nspot hidden\n{\n}\n";
    for (int i = 0; i < kZones; ++i)
        text += "spot z" + std::to_string(i) + "\n{\n}\n";
    return text;
}

struct ZoneColorsRestored {
    ~ZoneColorsRestored() { zonesOff = true; }
};

class ZoneColors : public ::testing::Test {
  protected:
    void SetUp() override {
        w = gdtest::load(twentyZones());
        std::vector<std::string> names = {"hidden"};
        for (int i = 0; i < kZones; ++i)
            names.push_back("z" + std::to_string(i));
        gdtest::buildRecords(*w->data, names, {});
        for (const std::string& name : names) {
            auto object = std::make_unique<Spot>(nullptr, 16, 16, "", w->data->findSpot(name));
            object->shown = name != "hidden";
            w->event.spotObjects[name] = std::move(object);
        }
        w->data->loadZones("zone");
    }
    const SpotBloom& glow(const std::string& name) { return w->event.findSpotObject(name)->bloom; }

    ZoneColorsRestored restore;
    std::unique_ptr<gdtest::World> w;
};

TEST_F(ZoneColors, EachZoneTakesTheNextColourAndTheTwentiethTheFirstAgain) {
    ASSERT_EQ(w->data->zones.size(), static_cast<size_t>(kZones));
    w->data->showZoneColors(true);
    const std::pair<const char*, uint32_t> expected[] = {
        {"z0", 0xFFFFFF}, {"z1", 0x0000FF}, {"z7", 0x000080}, {"z18", 0x80FF00}, {"z19", 0xFFFFFF}};
    for (const auto& [name, colour] : expected) {
        EXPECT_TRUE(glow(name).isShown()) << name;
        EXPECT_EQ(glow(name).colour(), colour) << name;
    }
    EXPECT_FALSE(glow("hidden").isShown());

    w->data->showZoneColors(false);
    for (int i = 0; i < kZones; ++i)
        EXPECT_FALSE(glow("z" + std::to_string(i)).isShown()) << i;
}

TEST_F(ZoneColors, NothingGlowsWhileZonesAreOff) {
    zonesOff = true;
    w->data->showZoneColors(true);
    EXPECT_FALSE(glow("z0").isShown());
}

} // namespace
