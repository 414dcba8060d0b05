/*
 * Keeps the nine shared fonts in a fixed table of height, weight and quality. createSharedFonts
 * fills every slot, sharedFont finds a slot by height and boldness, and deleteSharedFonts empties
 * the slots again.
 */
#include "engine/ui/SharedFonts.h"

#include "engine/ui/ButtonFlashMark.h"

#include <array>
#include <memory>

namespace {

struct SharedFontSlot {
    int32_t height;
    bool bold;
    plat::FontQuality quality;
    std::unique_ptr<plat::Font> font;
};

constexpr auto kProof = plat::FontQuality::Proof;
constexpr auto kSmooth = plat::FontQuality::Antialiased;

using SharedFontTable = std::array<SharedFontSlot, 9>;

// Never destroyed: the manager, a global too, may delete the fonts after this file's statics are gone.
SharedFontTable& sharedFonts() {
    static auto* table = new SharedFontTable{{
        {10, true, kProof, nullptr},
        {12, true, kSmooth, nullptr},
        {14, true, kSmooth, nullptr},
        {16, true, kSmooth, nullptr},
        {10, false, kProof, nullptr},
        {12, false, kSmooth, nullptr},
        {14, false, kSmooth, nullptr},
        {16, false, kSmooth, nullptr},
        {26, false, kSmooth, nullptr},
    }};
    return *table;
}

} // namespace

bool createSharedFonts() {
    buttonFlashMark.createTexture();
    bool all = true;
    for (SharedFontSlot& slot : sharedFonts()) {
        // Bold slots get weight 700 and the others 400. A failed font leaves its slot null and
        // makes the result false, but the loop still tries every remaining slot.
        slot.font = plat::Font::create(slot.height, slot.bold ? 700 : 400, slot.quality);
        all = all && slot.font;
    }
    return all;
}

void deleteSharedFonts() {
    for (SharedFontSlot& slot : sharedFonts())
        slot.font.reset();
}

// A linear search: (14, false) finds the seventh slot, while (18, true) matches none and gives
// null.
const plat::Font* sharedFont(int32_t height, bool bold) {
    for (const SharedFontSlot& slot : sharedFonts())
        if (slot.height == height && slot.bold == bold)
            return slot.font.get();
    return nullptr;
}
