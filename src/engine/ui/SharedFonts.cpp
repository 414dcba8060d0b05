#include "engine/ui/SharedFonts.h"

#include "engine/ui/ButtonFlashMark.h"

#include <array>
#include <memory>

namespace {

struct SharedFontSlot {
    int32_t height;
    bool bold;
    std::unique_ptr<plat::Font> font;
};

using SharedFontTable = std::array<SharedFontSlot, 9>;

// Never destroyed: the manager, a global too, may delete the fonts after this file's statics are gone.
SharedFontTable& sharedFonts() {
    static auto* table = new SharedFontTable{{
        {10, true, nullptr},
        {12, true, nullptr},
        {14, true, nullptr},
        {16, true, nullptr},
        {10, false, nullptr},
        {12, false, nullptr},
        {14, false, nullptr},
        {16, false, nullptr},
        {26, false, nullptr},
        }};
    return *table;
}

} // namespace

void createSharedFonts() {
    buttonFlashMark.createTexture();
    for (SharedFontSlot& slot : sharedFonts())
        slot.font = plat::Font::create(slot.height, slot.bold ? 700 : 400);
}

void deleteSharedFonts() {
    for (SharedFontSlot& slot : sharedFonts())
        slot.font.reset();
}

const plat::Font* sharedFont(int32_t height, bool bold) {
    for (const SharedFontSlot& slot : sharedFonts())
        if (slot.height == height && slot.bold == bold)
            return slot.font.get();
    return nullptr;
}
