/*
 * Builds the textures of drag pictures on a front view. Each maker first releases the view's old
 * texture. It then either takes one atlas bitmap or composes a row of unit chips into a memory
 * picture. It makes a texture from that picture with the atlas colour key and sets the view's
 * rectangle to the picture's size at the given point.
 */
#include "engine/ui/DragPicture.h"

#include "engine/GameMngBase.h"
#include "engine/ImageAtlas.h"
#include "engine/ImageManager.h"
#include "engine/MemoryDC.h"
#include "engine/Picture.h"
#include "engine/TextureHolder.h"
#include "engine/ui/FrontView.h"
#include "gamedata/GameData.h"
#include "gamedata/UnitData.h"

#include <algorithm>

namespace {

constexpr int32_t kChipSize = 32;
constexpr int32_t kRowWidth = 256;

void dropTexture(FrontView& view) {
    if (view.texture)
        releaseTexture(view.texture.get());
    view.texture.reset();
}

// The chip's top 32 x 32, centred in the column.
void drawChip(plat::Bitmap& row, int32_t column, const plat::Bitmap& chip) {
    const int32_t width = chip.width();
    const int32_t x = column * kChipSize;
    // A narrow chip is centred: a 20-wide chip in column 2 lands at x = 64 + 6 = 70. A wider one
    // is cut to its middle 32 columns.
    if (width <= kChipSize)
        plat::copyBits(row, x + (kChipSize - width) / 2, 0, chip, 0, 0, width,
                       std::min(chip.height(), kChipSize));
    else
        plat::copyBits(row, x, 0, chip, (width - kChipSize) / 2, 0, kChipSize,
                       std::min(chip.height(), kChipSize));
}

} // namespace

void makeDragImage(FrontView& view, int32_t x, int32_t y, std::string_view pictureName) {
    dropTexture(view);
    const plat::Bitmap* bitmap = getAtlasBitmap(std::string(pictureName));
    if (!bitmap || bitmap->empty())
        return;
    MemoryDC picture;
    picture.bitmap = *bitmap;
    const int32_t width = bitmap->width();
    const int32_t height = bitmap->height();
    view.texture = createTextureFromDC(Rect{0, 0, width, height}, picture,
                                       static_cast<int32_t>(atlasColourKey), false, true);
    view.rect = Rect{x, y, x + width, y + height};
}

void makeUnitRowDragImage(FrontView& view, int32_t x, int32_t y, const UnitData& unit, GameData& data) {
    dropTexture(view);
    MemoryDC picture;
    plat::Bitmap& row = createMemoryDC(picture, kRowWidth, kChipSize);
    // The key colour fills the row first, so gaps and the space around narrow chips match the
    // colour key passed to the texture.
    plat::fillRect(row, Rect{0, 0, kRowWidth, kChipSize}, colorRefToRgb(atlasColourKey));
    // Columns past the eighth fall outside the picture.
    const size_t columns = std::min<size_t>(unit.troopMembers.size() + 1, kRowWidth / kChipSize);
    for (size_t i = 0; i < columns; ++i) {
        // Column 0 is the unit itself and column i is member i - 1: a unit with three members
        // fills columns 0 to 3.
        const UnitData* person = i == 0 ? &unit : data.findPerson(unit.troopMembers[i - 1]);
        if (!person)
            continue;
        if (const plat::Bitmap* chip = getAtlasBitmap(person->getImageName(false)))
            drawChip(row, static_cast<int32_t>(i), *chip);
    }
    view.texture = createTextureFromDC(Rect{0, 0, kRowWidth, kChipSize}, picture,
                                       static_cast<int32_t>(atlasColourKey), false, true);
    view.rect = Rect{x, y, x + kRowWidth, y + kChipSize};
}

void makeUnitRowDragImage(FrontView& view, int32_t x, int32_t y, const UnitData& unit) {
    makeUnitRowDragImage(view, x, y, unit, runningManager().mainGameData());
}
