/*
 * Geometry, drawing and state queries for a battle unit: a creation serial shared by the run, the
 * radius and hit area it presents to others, the six-vertex quad it is drawn with, its fitness for
 * the ground under its foot, and the circle mark under it. The circle mark is attached on its
 * first update and only recoloured on later ones.
 */
#include "battle/Unit.h"

#include "battle/FieldData.h"
#include "battle/NewGameModel.h"
#include "battle/NewGameStage.h"
#include "battle/Person.h"
#include "battle/Troop.h"
#include "battle/UnitAttachments.h"
#include "engine/GameWindow.h"
#include "gamedata/IntMath.h"

#include <cstdlib>
#include <utility>

uint64_t nextBattleSerial() {
    static uint64_t serial = 0;
    return ++serial;
}

Unit::Unit() : ChildOwner(nullptr, 0, 0, 32, 32), battleSerial(nextBattleSerial()) {}

Unit::~Unit() = default;

int32_t Unit::collisionRadius() const {
    // A player's unit presents the wider press radius only while its press timer runs with no
    // enemy next to it; any other unit does so while escaping or as a general.
    if (playerControlled)
        return pressTimer > 0 && !adjacentEnemy ? pressRadius : radius;
    return escaping || isGeneral ? pressRadius : radius;
}

Rect Unit::hitRect() const {
    if (hitHalfSize == 0)
        return {left, top, right, bottom};
    // A square 2 * hitHalfSize wide standing on the bottom edge, centred across: left 10, right 42
    // and half size 8 give 18..34 across and bottom - 16..bottom down.
    const int32_t centre = left + (right - left) / 2;
    return {centre - hitHalfSize, bottom - 2 * hitHalfSize, centre + hitHalfSize, bottom};
}

int32_t Unit::sideValue() const { return side ? side->sideIndex : 0; }

int32_t Unit::buildQuad(std::span<QuadVertex, 6> out) {
    int32_t shift = 0;
    // From 100 up the hit timer shakes the sprite: 2 pixels left for four counts, then 2 right for
    // four, and the right shift also lifts z to 2.
    if (hitTimer >= 100)
        shift = (hitTimer & 7) < 4 ? -2 : 2;
    const float x0 = static_cast<float>(left + shift) - 0.5f, y0 = static_cast<float>(top) - 0.5f;
    const float x1 = static_cast<float>(right + shift) - 0.5f, y1 = static_cast<float>(bottom) - 0.5f;
    const float fz = shift > 0 ? 2.0f : 0.0f;
    uint32_t rgb = kWhite;
    if (playerControlled && reloadTimer > 0)
        rgb = 0xFFD0A0;
    else if (escaping)
        rgb = 0xA0A0FF;
    const uint32_t c = static_cast<uint32_t>(alpha()) << 24 | rgb;
    // The facing is 8 until the first placement.
    const ImageUV& image = frames[facing & 7][(animCounter / 8) & 3];
    float uLeft = image.left, uRight = image.right;
    // Facings 4 to 7 are drawn with the horizontal texture coordinates swapped; the picture
    // advances every 8 animation counts and repeats after four.
    if ((facing & 7) >= 4)
        std::swap(uLeft, uRight);
    out[0] = {x0, y0, fz, c, uLeft, image.top};
    out[1] = {x1, y0, fz, c, uRight, image.top};
    out[2] = {x0, y1, fz, c, uLeft, image.bottom};
    out[3] = out[1];
    out[4] = out[2];
    out[5] = {x1, y1, fz, c, uRight, image.bottom};
    return 6;
}

int32_t Unit::terrainFitness() const {
    if (terrainTable.empty() || !record || record->moveType.empty() || !stage || !stage->hasCells())
        return 5;
    const FieldData* cell = stage->cellAt(footX, footY);
    if (!cell)
        return 5;
    const auto found = terrainTable.find(cell->attr);
    return found == terrainTable.end() ? 5 : found->second;
}

void Unit::updateCircleMark(int32_t index) {
    if (dead || !circleMark)
        return;
    if (!circleShown) {
        // Taken in 64 bits and saturated back; a 32-pixel unit with a 38 by 19 circle gets the
        // offset (32 - 38) / 2 = -3 across and 32 - 19 / 2 = 23 down.
        const int64_t w = std::llabs(int64_t(right) - left), h = std::llabs(int64_t(bottom) - top);
        const int64_t cw = std::llabs(int64_t(circleMark->right) - circleMark->left);
        const int64_t ch = std::llabs(int64_t(circleMark->bottom) - circleMark->top);
        // The circle's centre sits on the unit's bottom edge.
        attachChild(circleMark.get(), saturateInt32((w - cw) / 2), saturateInt32(h - ch / 2));
        circleShown = 1;
    }
    if (!playerControlled)
        return;
    // Any other index, with the unit dead or alive, falls through to the colour of its selection
    // state.
    if (index >= 0 && index < CircleMark::kColourCount) {
        circleMark->setColour(index);
        return;
    }
    const bool highlighted = troop && troop->highlighted;
    // In automatic mode colour 7, or 2 when selected or highlighted; in the other modes 1
    // selected, 0 highlighted, 6 neither.
    if (orderMode == 2)
        circleMark->setColour(!selected && !highlighted ? 7 : 2);
    else
        circleMark->setColour(selected ? 1 : highlighted ? 0 : 6);
}
