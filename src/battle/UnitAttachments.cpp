/*
 * The sprites that hang off a battle unit: the circle under it, its life bar, a label over its
 * head, the skill flash, the ailment icon, the retreat speech, the falling corpse, the destination
 * mark and the minimap dot. Each keeps a pointer to its unit and takes the unit's window when it
 * has one, else its own. A few free helpers read the commanding player's selection, heading and
 * formation through the battle host. The life-bar and destination pictures are loaded on first use
 * into tables kept in functions.
 */
#include "battle/UnitAttachments.h"

#include "battle/BattleHost.h"
#include "battle/FieldData.h"
#include "battle/NewGameStage.h"
#include "battle/Person.h"
#include "battle/Troop.h"
#include "battle/Unit.h"
#include "engine/GameTask.h"
#include "engine/GameWindow.h"
#include "engine/ImageAtlas.h"
#include "base/Utility.h"
#include "engine/ui/CharaGeometry.h"
#include "gamedata/UnitData.h"
#include "scriptlang/NoneValue.h"

#include <algorithm>
#include <cmath>

namespace {

// Null when the battle host has no player for the unit's side; the helpers below then fall back to
// defaults.
Player* commandingPlayer(const Unit& unit) {
    return battleHost().playerOf(unit.side);
}

} // namespace

// The unit's own flag counts first; otherwise its troop must be selected by its commanding player,
// so without a player or troop only the flag counts.
bool inPlayerSelection(const Unit& unit) {
    if (unit.selected)
        return true;
    const Player* player = commandingPlayer(unit);
    return player && unit.troop && battleHost().isTroopSelected(*player, unit.troop);
}

// The heading of the commanding player's unit selection, or kPi when the side has no player.
double playerOrderHeading(const Unit& unit) {
    Player* player = commandingPlayer(unit);
    return player ? battleHost().unitSelection(*player).heading : kPi;
}

int32_t playerOrderMode(const Unit& unit) {
    const Player* player = commandingPlayer(unit);
    return player ? battleHost().formationMode(*player) : 0;
}

namespace {

bool isDefendingSide(const Unit& unit) {
    return unit.side && unit.side->sideIndex == 1;
}

// The window the unit's members show in.
GameWindow* windowOf(const Unit* unit, const Chara* member) {
    // The unit's window wins; otherwise the member's own, so member must not be null here.
    if (unit && unit->owner)
        return unit->owner;
    return member->owner;
}

int32_t pixelWidth(const std::string& name) {
    const Rect r = getImageRect(name);
    return spanBetween(r.left, r.right);
}

int32_t pixelHeight(const std::string& name) {
    const Rect r = getImageRect(name);
    return spanBetween(r.top, r.bottom);
}

// Top-left, top-right, bottom-left, then top-right, bottom-left, bottom-right.
constexpr int kCornerOfVertex[6] = {0, 1, 2, 1, 2, 3};

Point unitCentre(const Unit& unit) {
    return {halfwayBetween(unit.left, unit.right), halfwayBetween(unit.top, unit.bottom)};
}

// Size factors are single precision, as the game computes them.
int32_t scaledSize(int32_t size, float factor) {
    // Rounded half up before the cast: a radius of 16 gives 16 * 2.4 + 0.5 = 38.9, so 38, and 16 *
    // 1.2 + 0.5 = 19.7, so 19.
    return saturate(static_cast<int64_t>(static_cast<float>(size) * factor + 0.5f));
}

} // namespace

// ---- CircleMark

void CircleMark::init(GameWindow* window, Unit* owner) {
    unit = owner;
    const int32_t r = owner ? owner->radius : 0;
    // An ellipse twice as wide as tall, 2.4 and 1.2 times the radius; without an owner it has no
    // size.
    place(window, 0, 0, scaledSize(r, 2.4f), scaledSize(r, 1.2f));
    picture = getImageUV("t_circle");
    blinkCounter = 0;
    // Starting colour 6 for a player's unit, 3 for side index 1, else 4; the player check comes
    // first.
    int32_t index = 4;
    if (owner && owner->playerControlled)
        index = 6;
    else if (owner && isDefendingSide(*owner))
        index = 3;
    setColour(index);
}

void CircleMark::setColour(int32_t index) {
    static constexpr struct {
        uint32_t rgb;
        int32_t alpha;
    } kColours[kColourCount] = {{0x00FF00, 96}, {0xFFFF00, 96}, {0x00FFFF, 96}, {0x0000FF, 96},
                                {0xFF0000, 96}, {0xFF00FF, 96}, {0x80FF80, 64}, {0x80FFFF, 64}};
    // Out-of-range indices are clamped, so 9 draws as 7 and -1 as 0; the alpha comes from the same
    // entry.
    colourIndex = std::clamp(index, 0, kColourCount - 1);
    Chara::setColour(kColours[colourIndex].rgb);
    setAlpha(kColours[colourIndex].alpha);
}

void CircleMark::blink(int32_t delta) {
    // At 0 a negative step has nothing to undo; otherwise the counter moves by delta, saturated
    // and never below 0.
    if (blinkCounter == 0 && delta < 0)
        return;
    blinkCounter = std::max(0, saturate(int64_t(blinkCounter) + delta));
    // Odd counts show the alternate colour: indices 0 to 2 flash magenta, index 5 flashes a
    // lighter pink, and every other index keeps its colour. The alpha is left as it was.
    const bool odd = (blinkCounter & 1) != 0;
    constexpr uint32_t kMagenta = 0xFF00FF;
    switch (colourIndex) {
    case 0:
        Chara::setColour(odd ? kMagenta : 0x00FF00);
        break;
    case 1:
        Chara::setColour(odd ? kMagenta : 0xFFFF00);
        break;
    case 2:
        Chara::setColour(odd ? kMagenta : 0x00FFFF);
        break;
    case 5:
        Chara::setColour(odd ? 0xFFA0FF : kMagenta);
        break;
    default:
        break;
    }
}

int32_t CircleMark::depthKey() const {
    // One less than the owner's key, its bottom edge, so the circle sorts just before its unit;
    // without an owner its own depth.
    return unit ? saturate(int64_t(unit->depthKey()) - 1) : depth;
}

// ---- LifeBar

namespace {

using LifeBarPictures = std::array<std::array<ImageUV, LifeBar::kFullStep + 1>, 3>;

struct LifeBarCache {
    bool loaded = false;
    LifeBarPictures pictures{};
};

LifeBarCache& lifeBarCache() {
    static LifeBarCache cache;
    return cache;
}

} // namespace

void LifeBar::init(GameWindow* window, Unit* owner) {
    unit = owner;
    place(window, 0, 0, 24, 4);
    fillStep = kFullStep;
    // A static object takes set 2 before side index 1 is checked for set 1; all others use set 0.
    pictureSet = 0;
    if (owner && owner->isStatic)
        pictureSet = 2;
    else if (owner && isDefendingSide(*owner))
        pictureSet = 1;
}

CharaImage LifeBar::getImage() const {
    LifeBarCache& cache = lifeBarCache();
    if (!cache.loaded) {
        // Every name is the set's prefix followed by the step number 0 to kFullStep, and all are
        // loaded on the first draw of any life bar.
        static const char* const kPrefixes[3] = {"t_life", "t_lifeE", "t_lifeN"};
        for (size_t set = 0; set < 3; ++set)
            for (int32_t step = 0; step <= kFullStep; ++step)
                cache.pictures[set][static_cast<size_t>(step)] =
                    getImageUV(kPrefixes[set] + std::to_string(step));
        cache.loaded = true;
    }
    const auto set = static_cast<size_t>(std::clamp(pictureSet, 0, 2));
    const auto step = static_cast<size_t>(std::clamp(fillStep, 0, kFullStep));
    return {&cache.pictures[set][step], nullptr};
}

void LifeBar::forgetPictures() {
    // Only the flag is cleared: the old pictures stay in the table until the next getImage reloads
    // every one.
    lifeBarCache().loaded = false;
}

// ---- HeadLabel

void HeadLabel::show(const std::string& pictureName, Unit* owner) {
    // Taken off any earlier owner first; a null owner leaves the label detached.
    if (unit && unit->isAttached(this))
        unit->detachChild(this);
    unit = owner;
    if (!owner)
        return;
    picture = getImageUV(pictureName);
    const int32_t w = pixelWidth(pictureName), h = pixelHeight(pictureName);
    place(owner->owner, 0, 0, w, h);
    // Centred across the owner and lifted by its own height, so its bottom edge meets the owner's
    // top.
    owner->attachChild(this, (owner->width() - w) / 2, -h);
}

// ---- UnitFlash

void UnitFlash::init(Unit* owner) {
    unit = owner;
    place(owner ? owner->owner : nullptr, 0, 0, 32, 32);
    shown = 0;
    counter = 0;
    length = 0;
    pictureCount = 0;
    // Offsets that centre the 32-pixel square on the owner.
    offsetX = owner ? (owner->width() - 32) / 2 : 0;
    offsetY = owner ? (owner->height() - 32) / 2 : 0;
}

void UnitFlash::show(int32_t level, const ImageUV* newPictures, int32_t count) {
    // A flash still showing is taken off first, so a call without pictures or owner simply hides
    // it.
    if (shown) {
        shown = 0;
        if (unit)
            unit->detachChild(this);
    }
    if (!newPictures || count <= 0 || !unit)
        return;
    // A level from a script may be anything: the size stays at least 0 and the alpha in range.
    const int64_t size = std::max<int64_t>(0, (int64_t(level) + 1) * 16);
    place(unit->owner, left, top, saturate(size), saturate(size));
    setAlpha(saturate(std::min<int64_t>(255, (int64_t(level) + 2) * 32)));
    pictureCount = std::min(count, kMaxPictures);
    std::copy_n(newPictures, pictureCount, pictures.begin());
    counter = 0;
    shown = 1;
    // Only the copied pictures are played.
    length = pictureCount * kFramesPerPicture;
    offsetX = (unit->width() - width()) / 2;
    offsetY = (unit->height() - height()) / 2;
    unit->attachChild(this, offsetX, offsetY);
}

void UnitFlash::act() {
    counter = saturate(int64_t(counter) + 1);
    if (counter >= length && shown) {
        shown = 0;
        if (unit)
            unit->detachChild(this);
    }
}

CharaImage UnitFlash::getImage() const {
    if (pictureCount <= 0)
        return {};
    // Each picture lasts kFramesPerPicture counts; past the end the last one is held.
    const int32_t index = std::clamp(counter / kFramesPerPicture, 0, pictureCount - 1);
    return {&pictures[static_cast<size_t>(index)], nullptr};
}

// ---- SickFlash

SickFlash::SickFlash() : Chara(nullptr, 0, 0, 0, 0), counter(kNoneValue) {}

bool SickFlash::isShown() const {
    return counter != kNoneValue;
}

void SickFlash::addAilment(int32_t kind) {
    // Kinds outside 0..kKindCount - 1 are ignored; a kind already present leaves the set as it was
    // but still refreshes the icon.
    if (kind < 0 || kind >= kKindCount)
        return;
    kinds.insert(kind);
    showLowest();
}

void SickFlash::showLowest() {
    static const char* const kIcons[kKindCount] = {"t_stone",    "t_paralysis", "t_confusion", "t_silence",
                                                   "t_illusion", "t_poison",    "t_fear"};
    if (kinds.empty())
        return;
    // The set is ordered, so the icon shown is that of the lowest kind number in force.
    const std::string name = kIcons[*kinds.begin()];
    picture = getImageUV(name);
    GameWindow* window = windowOf(unit, this);
    // First showing: the cycle starts at 0 and the icon is centred on the unit at full alpha and
    // handed to the window.
    if (!isShown()) {
        counter = 0;
        setSizeKeepCentre(pixelWidth(name), pixelHeight(name));
        if (unit) {
            const Point c = unitCentre(*unit);
            moveCentreTo(c.x, c.y);
        }
        setAlpha(255);
        if (window)
            window->addChara(this);
        return;
    }
    // Filed again: the new size may move the centre into another cell.
    GameModel* model = window ? window->model() : nullptr;
    if (model)
        model->remove(this);
    setSizeKeepCentre(pixelWidth(name), pixelHeight(name));
    if (model)
        model->insert(this);
}

void SickFlash::removeAilment(int32_t kind) {
    if (kinds.erase(kind) == 0)
        return;
    // Other kinds remain: addAilment shows the lowest of them again, which may now be a different
    // icon.
    if (!kinds.empty()) {
        addAilment(*kinds.begin());
        return;
    }
    if (!isShown())
        return;
    // The last kind is gone: the icon is marked hidden and taken out of the window.
    counter = kNoneValue;
    if (GameWindow* window = windowOf(unit, this))
        window->removeChara(this, false);
}

void SickFlash::act() {
    if (!isShown())
        return;
    ++counter;
    GameWindow* window = windowOf(unit, this);
    // Within a cycle the icon rises 2 pixels and loses 4 alpha a frame; at kCycleFrames it jumps
    // back to the unit's centre at full alpha and starts again.
    if (counter < kCycleFrames) {
        if (window)
            window->moveCharaBy(this, 0, -2);
        setAlpha(alpha() - 4);
        return;
    }
    counter = 0;
    if (unit && window) {
        const Point c = unitCentre(*unit);
        window->placeCharaCentre(this, c.x, c.y, false);
    }
    setAlpha(255);
}

// ---- RetreatVoice

void RetreatVoice::init(Unit* owner) {
    unit = owner;
    place(owner ? owner->owner : nullptr, 0, 0, 0, 0);
    counter = 0;
    picture = ImageUV{};
}

void RetreatVoice::start() {
    // A random delay: act counts the negative value up to 0 before the first message shows.
    counter = randomInt(-kShowFrames, 0);
    // Started twice, it still acts once a frame.
    if (GameWindow* window = windowOf(unit, this); window && window->task()) {
        window->task()->removeActor(this, false);
        window->task()->addActor(this);
    }
}

void RetreatVoice::hide() {
    if (GameWindow* window = windowOf(unit, this))
        window->removeChara(this, false);
    counter = 0;
}

void RetreatVoice::act() {
    if (counter < 0) {
        ++counter;
        return;
    }
    GameWindow* window = windowOf(unit, this);
    // At 0 a random message is chosen and sized, then centred across the unit with its centre a
    // fifth of the unit's width below the unit's top.
    if (counter == 0) {
        const std::string name = randomRetreatMessageKey();
        picture = getImageUV(name);
        // Out of the grid before the size changes the centre's cell.
        if (window && window->model())
            window->model()->remove(this);
        setSizeKeepCentre(pixelWidth(name), pixelHeight(name));
        if (unit && window)
            window->placeCharaCentre(this, halfwayBetween(unit->left, unit->right),
                                     saturate(int64_t(unit->top) + unit->width() / 5), false);
        counter = 1;
        setAlpha(255);
        return;
    }
    // After kShowFrames of rising and fading the counter returns to 0, so the next frame picks a
    // new message.
    if (++counter > kShowFrames)
        counter = 0;
    if (window)
        window->moveCharaBy(this, 0, -2);
    setAlpha(alpha() - 4);
}

// ---- Corpse

void Corpse::show(Unit* owner, const ImageUV& unitPicture) {
    unit = owner;
    // Without an owner only the pointer is cleared and nothing is shown.
    if (!owner)
        return;
    GameWindow* window = owner->owner;
    const int32_t w = scaledSize(owner->width(), 1.2f), h = scaledSize(owner->height(), 1.2f);
    const Point c = unitCentre(*owner);
    place(window, saturate(int64_t(c.x) - w / 2), saturate(int64_t(c.y) - h / 2), w, h);
    corners = unitPicture;
    pivotDepth = saturate(int64_t(bottom) + height() / 2);
    // A random mirror and a tilt of -75 to 75 degrees give each corpse its own fall.
    mirror = randomBelow(2) == 1 ? 1 : 0;
    tilt = randomInt(-75, 75) * kDegree;
    progress = 0;
    falling = true;
    float u0 = corners.left, u1 = corners.right;
    if (mirror)
        std::swap(u0, u1);
    const float v0 = corners.top, v1 = corners.bottom;
    const float uv[4][2] = {{u0, v0}, {u1, v0}, {u0, v1}, {u1, v1}};
    for (size_t k = 0; k < quad.size(); ++k) {
        const int corner = kCornerOfVertex[k];
        quad[k].colour = 0xFFFFFFFFu;
        quad[k].u = uv[corner][0];
        quad[k].v = uv[corner][1];
    }
    turnQuad();
    counted = 0;
    // A player person's or a general's corpse is counted in the battle state while it falls; act
    // takes it off the count when the fall ends.
    if ((owner->record && owner->record->isPlayerPerson) || owner->isGeneral) {
        counted = 1;
        if (owner->gameEvent)
            ++owner->gameEvent->corpseCount;
    }
    if (window)
        window->addChara(this);
}

void Corpse::act() {
    if (!falling)
        return;
    // Progress grows by 4 up to 84, then by 6: 0, 4, ..., 84, 90, 96 and on.
    progress += progress < 84 ? 4 : 6;
    if (progress <= kFallEnd) {
        turnQuad();
        return;
    }
    if (counted) {
        counted = 0;
        if (unit && unit->gameEvent)
            --unit->gameEvent->corpseCount;
    }
    // At rest the corpse takes a random alpha from 160 upward, drops half its height and leaves
    // the task's actors; falling stays false, so a further call returns at once.
    const uint32_t restAlpha = static_cast<uint32_t>(160 + randomBelow(80));
    for (QuadVertex& v : quad)
        v.colour = restAlpha << 24 | kWhite;
    falling = false;
    GameWindow* window = windowOf(unit, this);
    if (window) {
        window->moveCharaBy(this, 0, height() / 2);
        if (window->task())
            window->task()->removeActor(this, false);
    }
}

void Corpse::turnQuad() {
    const float w = static_cast<float>(width()), h = static_cast<float>(height());
    const float pivotX = static_cast<float>(halfwayBetween(left, right)) - 0.5f;
    const float pivotY = static_cast<float>(bottom) - 0.5f;
    // Progress is read as degrees: the turn in the screen plane reaches the full tilt at 180, and
    // the tip's cosine squashes the height, to half at 60 and flat at 90.
    const float turn = static_cast<float>(tilt * progress / 180.0);
    const float tip = static_cast<float>(progress * kDegree);
    const float cz = std::cos(turn), sz = std::sin(turn), cx = std::cos(tip);
    // Corners relative to the pivot at the bottom centre with y up: the top pair at height h, the
    // bottom pair on the pivot.
    const float body[4][2] = {{-w / 2, h}, {w / 2, h}, {-w / 2, 0}, {w / 2, 0}};
    for (size_t k = 0; k < quad.size(); ++k) {
        const float* p = body[kCornerOfVertex[k]];
        quad[k].x = pivotX + (p[0] * cz - p[1] * sz);
        quad[k].y = pivotY - (p[0] * sz + p[1] * cz) * cx;
        quad[k].z = static_cast<float>(z);
    }
}

int32_t Corpse::buildQuad(std::span<QuadVertex, 6> out) {
    std::copy(quad.begin(), quad.end(), out.begin());
    return 6;
}

// ---- DestinationMark

namespace {

struct DestinationPictures {
    bool loaded = false;
    ImageUV style[2];
};

DestinationPictures& destinationPictures() {
    static DestinationPictures pictures;
    return pictures;
}

} // namespace

void DestinationMark::init(GameWindow* window, Unit* owner) {
    unit = owner;
    place(window, 0, 0, kSize, kSize);
    setAlpha(128);
    pictureStyle = 1;
    heading = 0.0;
    markDepth = 0;
}

void DestinationMark::showAt(int32_t x, int32_t y) {
    if (!unit)
        return;
    const Troop* troop = unit->troop;
    const bool selected = inPlayerSelection(*unit);
    // A selected unit, or one without a troop, points along the player's order heading; otherwise
    // along its troop's heading.
    heading = selected || !troop ? playerOrderHeading(*unit) : troop->heading;
    pictureStyle = 1;
    // Style 0 only when the unit is not selected, the player's formation mode is not 0 and the
    // troop's first member's record is not frontLine.
    if (!selected && playerOrderMode(*unit) != 0 && troop && !troop->members.empty() &&
        troop->members.front() && troop->members.front()->record)
        pictureStyle = troop->members.front()->record->frontLine ? 1 : 0;
    int32_t raisedY = y;
    // In quarter view the mark is drawn raised by the cell's altitude, so y 300 on altitude 40
    // shows at 260, while markDepth keeps the ground y.
    if (unit->stage && unit->stage->quarterView() && unit->stage->hasCells())
        if (const FieldData* cell = unit->stage->cellAt(x, y))
            raisedY = saturate(int64_t(y) - cell->altitude);
    markDepth = y;
    if (GameWindow* window = windowOf(unit, this))
        window->placeCharaCentre(this, x, raisedY, false);
    else
        moveCentreTo(x, raisedY);
}

CharaImage DestinationMark::getImage() const {
    // Only a unit in the player's selection or of a highlighted troop shows its mark; otherwise
    // the image is empty and buildQuad gives no vertices.
    if (!unit || !(inPlayerSelection(*unit) || (unit->troop && unit->troop->highlighted)))
        return {};
    DestinationPictures& pictures = destinationPictures();
    if (!pictures.loaded) {
        pictures.style[0] = getImageUV("o_dest1N");
        pictures.style[1] = getImageUV("o_dest2N");
        pictures.loaded = true;
    }
    return {&pictures.style[pictureStyle ? 1 : 0], nullptr};
}

int32_t DestinationMark::buildQuad(std::span<QuadVertex, 6> out) {
    const ImageUV* image = getImage().uv;
    if (!image || image->isEmpty())
        return 0;
    // The square is turned about its centre by heading, shifted half a pixel like the unit's own
    // quad.
    const float cx = static_cast<float>(left) + static_cast<float>(width()) / 2.0f - 0.5f;
    const float cy = static_cast<float>(top) + static_cast<float>(height()) / 2.0f - 0.5f;
    const float hw = static_cast<float>(width()) / 2.0f, hh = static_cast<float>(height()) / 2.0f;
    const float c = std::cos(static_cast<float>(heading)), s = std::sin(static_cast<float>(heading));
    const float corner[4][2] = {{-hw, -hh}, {hw, -hh}, {-hw, hh}, {hw, hh}};
    const float uv[4][2] = {{image->left, image->top},
                            {image->right, image->top},
                            {image->left, image->bottom},
                            {image->right, image->bottom}};
    const uint32_t colour = static_cast<uint32_t>(alpha()) << 24 | kWhite;
    for (size_t k = 0; k < 6; ++k) {
        const int i = kCornerOfVertex[k];
        // Counter-clockwise on the screen, y growing downward.
        const float x = corner[i][0] * c + corner[i][1] * s;
        const float y = -corner[i][0] * s + corner[i][1] * c;
        out[k] = QuadVertex{cx + x, cy + y, static_cast<float>(z), colour, uv[i][0], uv[i][1]};
    }
    return 6;
}

// ---- Dot

void Dot::init(GameWindow* window, Unit* owner) {
    unit = owner;
    // A 2 by 2 pixel sprite tied to its owner unit.
    place(window, 0, 0, 2, 2);
}
