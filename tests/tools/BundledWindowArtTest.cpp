// The bundled scenario carries what the battle windows show: the life bars in their steps, the
// texts the troop command window floats over a unit, the "all troops" picture, the skins of the
// battle windows, and an icon for every skill the battles' armies carry.
#include "tools/BundledArt.h"
#include "gamedata/GameDataTestUtil.h"

#include "engine/ImageAtlas.h"
#include "gamedata/GameData.h"
#include "platform/Image.h"
#include "scriptlang/ScriptStruct.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// The life window's cells are 12 x 24 and the bar stands 2 pixels inside.
constexpr int32_t kLifeCellWidth = 12, kLifeCellHeight = 24, kLifeBarInset = 2;

std::vector<std::string> windowArtTexts(const ScriptBlock& list) {
    std::vector<std::string> out;
    for (const ScriptElement* e : list.elements)
        if (const auto* d = dynamic_cast<const ScriptData*>(e))
            out.push_back(d->text);
    return out;
}

plat::Bitmap windowArtFile(const std::string& relative) {
    const std::string bytes = e2e::readFile(bundledart::kScenario + relative);
    plat::Bitmap b;
    std::string error;
    EXPECT_TRUE(plat::decodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), b, error))
        << relative << ": " << error;
    return b;
}

// Pixels of an icon layer that are drawn: black is the layers' clear colour.
int windowArtDrawnPixels(const plat::Bitmap& b) {
    int n = 0;
    for (int32_t y = 0; y < b.height(); ++y)
        for (int32_t x = 0; x < b.width(); ++x)
            n += (b.pixel(x, y) >> 24) != 0 && (b.pixel(x, y) & 0xFFFFFF) != 0;
    return n;
}

// Pixels of a bar that differ from the empty bar "t_hp0": its filled part.
int windowArtFilledPixels(const std::string& name) {
    const bundledart::Atlas& a = bundledart::atlas(0);
    const Rect* r = bundledart::picture(name);
    const Rect* empty = bundledart::picture("t_hp0");
    if (!r || !empty)
        return -1;
    int n = 0;
    for (int32_t y = 0; y < r->bottom - r->top; ++y)
        for (int32_t x = 0; x < r->right - r->left; ++x)
            n += a.bitmap.pixel(r->left + x, r->top + y) != a.bitmap.pixel(empty->left + x, empty->top + y);
    return n;
}

// All bars share the size of "t_hp0", fit their cell with the same margin all round, cover their
// rectangle, and the filled part grows with the step from nothing to most of the bar; any step
// above 0 shows some of it.
TEST(BundledWindowArt, LifeBarsFillTheirCellsInSteps) {
    const Rect* first = bundledart::picture("t_hp0");
    ASSERT_NE(first, nullptr);
    const int32_t w = first->right - first->left, h = first->bottom - first->top;
    EXPECT_LE(w + 2 * kLifeBarInset, kLifeCellWidth);
    EXPECT_LE(h + 2 * kLifeBarInset, kLifeCellHeight);
    std::vector<std::string> names;
    for (int n = 0; n <= 20; ++n)
        names.push_back("t_hp" + std::to_string(n));
    names.push_back("t_hpD");
    names.push_back("t_hpL");
    int previous = -1;
    for (const std::string& name : names) {
        const bundledart::Atlas* in = nullptr;
        const Rect* r = bundledart::picture(name, &in);
        ASSERT_NE(r, nullptr) << name;
        EXPECT_EQ(in, &bundledart::atlas(0)) << name;
        EXPECT_EQ(r->right - r->left, w) << name;
        EXPECT_EQ(r->bottom - r->top, h) << name;
        EXPECT_EQ(bundledart::opaquePixels(name), w * h) << name;
        if (name == "t_hpD" || name == "t_hpL")
            continue;
        const int filled = windowArtFilledPixels(name);
        EXPECT_GE(filled, previous) << name;
        previous = filled;
    }
    EXPECT_GT(windowArtFilledPixels("t_hp1"), 0);
    EXPECT_GT(windowArtFilledPixels("t_hp10"), windowArtFilledPixels("t_hp1"));
    EXPECT_GT(windowArtFilledPixels("t_hp20"), windowArtFilledPixels("t_hp10"));
    EXPECT_GT(windowArtFilledPixels("t_hp20"), w * h / 2);
}

TEST(BundledWindowArt, TheTroopWindowsTextsAreThere) {
    for (const char* name : {"t_sphas", "t_defskill", "t_stopskill", "t_chgskill", "t_disskill"})
        EXPECT_GT(bundledart::opaquePixels(name), 40) << name;
}

// Shown as it is on a 32-pixel button, so it is that size and opaque; the scenario's copy is the
// system picture's.
TEST(BundledWindowArt, TheAllTroopsPictureIsAnOpaqueButtonFace) {
    const plat::Bitmap b = windowArtFile("image/alltp.png");
    ASSERT_EQ(b.width(), 32);
    ASSERT_EQ(b.height(), 32);
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 32; ++x)
            ASSERT_EQ(b.pixel(x, y) >> 24, 0xFFu) << x << "," << y;
    EXPECT_EQ(e2e::readFile(bundledart::kScenario + "image/alltp.png"),
              e2e::readFile(bundledart::kScenario + "../a_system/alltp.png"));
}

// Each battle window's skin list names a framed skin picture (a panel with a frame block whose
// centre is clear), a button skin or none, and an alpha that lets the field show through.
TEST(BundledWindowArt, TheBattleWindowsWearFramedSkins) {
    const auto w = gdtest::loadBundled("sc_border");
    for (const char* list : {"_corps", "_bstatus"}) {
        const ScriptBlock skin = w->data->getContextList(list);
        ASSERT_EQ(skin.elements.size(), 3u) << list;
        int32_t values[3] = {};
        for (size_t i = 0; i < 3; ++i) {
            const auto* d = dynamic_cast<const ScriptData*>(skin.elements[i]);
            ASSERT_NE(d, nullptr) << list;
            values[i] = d->number;
        }
        ASSERT_GE(values[0], 0) << list;
        ASSERT_LT(values[0], 20) << list;
        const plat::Bitmap frame = windowArtFile("image/wnd" + std::to_string(values[0]) + ".png");
        const int32_t block = frame.width() - 64;
        EXPECT_TRUE((frame.width() == 192 || frame.width() == 128) && frame.height() == 128) << list;
        EXPECT_EQ(frame.pixel(block + 32, 32) >> 24, 0u) << list;
        EXPECT_EQ(frame.pixel(block + 4, 32) >> 24, 0xFFu) << list;
        if (values[1] >= 0) {
            ASSERT_LT(values[1], 20) << list;
            const plat::Bitmap button = windowArtFile("image/wnd" + std::to_string(values[1]) + ".png");
            EXPECT_EQ(button.width(), 96) << list;
            EXPECT_EQ(button.height(), 32) << list;
        }
        EXPECT_GE(values[2], 128) << list;
        EXPECT_LT(values[2], 255) << list;
    }
}

// Every skill of the classes that fight the world map's battles, leader skills included, has an
// icon layer or a skill set background that exists and draws something; the markers laid over
// icons exist, mostly clear.
TEST(BundledWindowArt, EveryBattleSkillHasAnIcon) {
    const auto w = gdtest::loadBundled("sc_border");
    std::set<std::string> classes;
    for (const char* army : {"wardens", "raiders"})
        for (const std::string& name : windowArtTexts(w->data->getContextList(army)))
            classes.insert(name);
    ASSERT_GE(classes.size(), 3u);
    std::set<std::string> skills;
    for (const std::string& cls : classes)
        for (const char* key : {"skill", "skill2"})
            for (const std::string& name : windowArtTexts(w->data->getStructList("class", cls, key, 0))) {
                // The leader skill list starts with a number.
                if (!w->data->hasStructValue("skill", name) && !w->data->hasStructValue("skillset", name))
                    continue;
                if (w->data->hasStructValue("skillset", name)) {
                    for (const std::string& member :
                         windowArtTexts(w->data->getStructList("skillset", name, "member", 0)))
                        skills.insert(member);
                    continue;
                }
                skills.insert(name);
            }
    ASSERT_GE(skills.size(), 6u);
    for (const std::string& skill : skills) {
        std::vector<std::string> layers = windowArtTexts(w->data->getStructList("skill", skill, "icon", 0));
        const std::string back = w->data->findSkillsetItem(skill, "back");
        if (!back.empty())
            layers.push_back(back);
        ASSERT_FALSE(layers.empty()) << skill;
        for (const std::string& layer : layers) {
            const plat::Bitmap b = windowArtFile("icon/" + layer);
            EXPECT_EQ(b.width(), 24) << skill << ": " << layer;
            EXPECT_EQ(b.height(), 24) << skill << ": " << layer;
            EXPECT_GT(windowArtDrawnPixels(b), 40) << skill << ": " << layer;
        }
    }
    for (const char* marker : {"skillicon_leader", "skillicon_add", "skillicon_all", "skillicon_special"}) {
        const std::string name = w->data->contextText(marker);
        const plat::Bitmap b = windowArtFile("icon/" + name);
        const int drawn = windowArtDrawnPixels(b);
        EXPECT_GT(drawn, 10) << name;
        EXPECT_LT(drawn, 24 * 24 / 4) << name;
    }
}

} // namespace
