/*
 * Builds the map's spot sprites and manages their presence on screen. A spot's box comes from its
 * centre and its record's size values, and its label, flag, mark, fire and zone bloom hang off it.
 * showOnMap, removeFromMap and restoreOnMap keep two flags in step and add the sprite to, or
 * remove it from, the owner window: shown means the spot is wanted on the map, and onScreen_ means
 * it is listed with the window. Records without game data use default settings, and one lazily
 * built spot with a blank record serves as the placeholder handed to the map-object hooks.
 */
#include "world/Spot.h"

#include "engine/GameWindow.h"
#include "engine/ImageAtlas.h"
#include "engine/ui/CharaGeometry.h"
#include "gamedata/GameData.h"
#include "gamedata/SpotData.h"
#include "gamedata/WorldHooks.h"

namespace {

// A record without game data (the blank placeholder) has no values to read.
bool readable(const SpotData* record) {
    return record && record->gameData;
}

int32_t contextSetting(const SpotData* record, const char* key, int32_t fallback) {
    return readable(record) ? record->gameData->getContextInt(key, fallback) : fallback;
}

// The 32 x 32 square around the centre, then "big", "w" and "h" in that order, each when above 0.
Rect spotRect(int32_t x, int32_t y, const SpotData* record) {
    // Example: centre 100,100 gives 84..116 on both axes. big 48 widens that to 76..124, then w 20
    // narrows only the width to 90..110. The saturate keeps a centre near the int range from
    // wrapping.
    S_Chara box(nullptr, saturate(int64_t(x) - Spot::kSide / 2), saturate(int64_t(y) - Spot::kSide / 2),
                Spot::kSide, Spot::kSide);
    if (readable(record)) {
        if (const int32_t big = record->getValue("big").number; big > 0)
            box.setSizeKeepCentre(big, big);
        if (const int32_t w = record->getValue("w").number; w > 0)
            box.setSizeKeepCentre(w, box.height());
        if (const int32_t h = record->getValue("h").number; h > 0)
            box.setSizeKeepCentre(box.width(), h);
    }
    return Rect{box.left, box.top, box.right, box.bottom};
}

} // namespace

SpotElm::SpotElm(GameWindow* owner, int32_t x, int32_t y, int32_t width, int32_t height, std::string name)
    : S_Chara(owner, x, y, width, height), name(std::move(name)) {}

Spot::Spot(GameWindow* owner, int32_t x, int32_t y, std::string_view pictureName, SpotData* spotRecord)
    : Spot(owner, spotRect(x, y, spotRecord), pictureName, spotRecord) {}

// The name is the record's id, or empty without a record. The mark and bloom settings come from
// the record's context or from their defaults.
Spot::Spot(GameWindow* owner, const Rect& box, std::string_view pictureName, SpotData* spotRecord)
    : SpotElm(owner, box.left, box.top, spanBetween(box.left, box.right), spanBetween(box.top, box.bottom),
              spotRecord ? spotRecord->id : std::string()),
      record(spotRecord), picture(getImageUV(std::string(pictureName))), label(this), flag(this),
      mark(this, contextSetting(spotRecord, "circle_alpha_per", SpotMark::kDefaultAlphaPercent)), fire(this),
      bloom(this, owner, contextSetting(spotRecord, "zone_radius", SpotBloom::kDefaultRadius),
            contextSetting(spotRecord, "zone_alpha", SpotBloom::kDefaultAlpha)) {
    label.make();
}

Spot::~Spot() {
    // The window's lists must not keep a sprite that is gone.
    if (onScreen_ && owner)
        owner->removeChara(this, false);
}

// Only a record with a non-empty id counts as being on the map.
bool Spot::isOnMap() const {
    return record && !record->id.empty();
}

// The sum is taken in 64 bits so left + right cannot overflow, and the shift halves it rounding
// down.
int32_t Spot::centreX() const {
    return saturate((int64_t(left) + right) >> 1);
}

int32_t Spot::centreY() const {
    return saturate((int64_t(top) + bottom) >> 1);
}

// onScreen_ keeps the sprite from being added to the window a second time.
void Spot::showOnMap() {
    if (shown)
        return;
    shown = true;
    if (owner && !onScreen_)
        owner->addChara(this);
    onScreen_ = true;
    label.putOnScreen();
    flag.update();
}

void Spot::removeFromMap() {
    // A segment taking itself off erases itself from this list: walk a copy.
    const std::vector<SpotElm*> segments = neighbours;
    for (SpotElm* next : segments) {
        if (next && !dynamic_cast<Spot*>(next))
            next->removeFromMap();
    }
    // The spot then hides its own flag and label and leaves the window's list.
    shown = false;
    flag.takeOffScreen();
    label.takeOffScreen();
    if (onScreen_ && owner)
        owner->removeChara(this, false);
    onScreen_ = false;
}

void Spot::restoreOnMap() {
    // Each piece is taken off first (harmless for what the stage end already took), so a second
    // call lists nothing twice.
    if (owner)
        owner->removeChara(this, false);
    onScreen_ = false;
    label.takeOffScreen();
    flag.takeOffScreen();
    mark.hide();
    fire.putOut();
    bloom.restore();
    // A spot that is not wanted on the map stays off once its pieces are reset.
    if (!shown)
        return;
    if (owner)
        owner->addChara(this);
    onScreen_ = true;
    label.putOnScreen();
    flag.update();
}

std::string Spot::displayName() const {
    return readable(record) ? record->getName() : std::string();
}

void Spot::setPicture(std::string_view pictureName) {
    picture = getImageUV(std::string(pictureName));
}

// Calls on hidden spots are ignored.
void Spot::showMark(int32_t kind) {
    if (shown)
        mark.show(kind);
}

void Spot::setZoneColor(uint32_t colour) {
    if (isShown())
        bloom.show(colour);
}

namespace {

// One shared placeholder with a blank record and no owner window, built on first use.
Spot* spotPlaceholder() {
    static SpotData blank;
    static Spot placeholder(nullptr, 0, 0, "", &blank);
    return &placeholder;
}

const MapObjectHooks kSpotMapObjectHooks = {
    spotPlaceholder,
    [](const Spot& spot) { return spot.isShown(); },
};

} // namespace

void installMapObjectHooks() {
    setMapObjectHooks(&kSpotMapObjectHooks);
}
