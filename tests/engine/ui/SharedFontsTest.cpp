// The nine shared fonts and the flash mark's texture made at start-up.
#include "engine/ui/SharedFonts.h"

#include "engine/ui/ButtonFlashMark.h"

#include <gtest/gtest.h>

namespace {

TEST(SharedFonts, NineFontsByHeightAndWeight) {
    createSharedFonts();
    ASSERT_TRUE(buttonFlashMark.texture && buttonFlashMark.texture->texture);
    EXPECT_EQ(buttonFlashMark.layer, 100);
    struct Case {
        int32_t height;
        bool bold;
        bool exists;
    };
    const Case cases[] = {
        {10, true, true},  {12, true, true},  {14, true, true},   {16, true, true},
        {26, true, false}, {10, false, true}, {12, false, true},  {14, false, true},
        {16, false, true}, {26, false, true}, {11, false, false}, {40, false, false},
    };
    for (const Case& c : cases) {
        const plat::Font* font = sharedFont(c.height, c.bold);
        EXPECT_EQ(font != nullptr, c.exists) << c.height << " " << c.bold;
        if (font) {
            EXPECT_EQ(font->height(), c.height);
            // The 10-pixel fonts are of proof quality, the others antialiased.
            EXPECT_EQ(font->quality(),
                      c.height == 10 ? plat::FontQuality::Proof : plat::FontQuality::Antialiased)
                << c.height << " " << c.bold;
        }
    }
    // Bold letters are wider.
    EXPECT_GT(sharedFont(16, true)->measure("WWWW"), sharedFont(16, false)->measure("WWWW"));
    deleteSharedFonts();
    EXPECT_EQ(sharedFont(12, false), nullptr);
}

} // namespace
