/*
 * Builds and runs breakable map objects as units that never move. setupFromObject makes the
 * object, sets its sprite so the foot lands at the map point, and copies the map definition and
 * the object's game-data entry (breaking skill, ground flag, broken picture with its size and
 * alpha). It then files the object with its side. takeDamage lowers hit points; at zero it fires
 * the breaking skill, or spawns the built-in flash and plays the break sound, and then calls die.
 * die either removes the sprite or swaps in the broken picture around the same bottom centre, and
 * frees the way in the spatial index.
 */
#include "battle/StaticUnit.h"

#include "battle/BattleHost.h"
#include "battle/FlashObj.h"
#include "battle/NewGameModel.h"
#include "battle/Person.h"
#include "battle/RushMissile.h"
#include "battle/UnitAttachments.h"
#include "engine/GameMngBase.h"
#include "engine/GameTask.h"
#include "engine/GameWindow.h"
#include "engine/ImageAtlas.h"
#include "gamedata/GameData.h"
#include "gamedata/ImageSource.h"
#include "gamedata/IntMath.h"
#include "gamedata/SkillData.h"
#include "gamedata/UnitData.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace {

// The object's foot sits this far below the point the map gives; more in the quarter view.
constexpr int32_t kLift = 16;
constexpr int32_t kQuarterLift = 17;
// The built-in breaking flash shows this far above the object's bottom.
constexpr int32_t kBreakFlashRise = 23;

// Looks the picture up in the game data's image table when there is one, else in the global table.
ImageUV pictureNamed(GameData* data, const std::string& pictureName) {
    if (data && data->images)
        return data->images->getImageUV(pictureName);
    return getImageUV(pictureName);
}

// The absolute value is taken in 64 bits and saturated back, so -2147483648 gives INT32_MAX
// instead of overflowing.
int32_t staticUnitMagnitude(int32_t v) {
    return saturateInt32(std::llabs(int64_t(v)));
}

} // namespace

// Each object owns its own UnitData record; isStatic marks it apart from ordinary units.
StaticUnit::StaticUnit() : ownRecord(std::make_unique<UnitData>()) {
    isStatic = 1;
}

StaticUnit::~StaticUnit() = default;

StaticUnit* StaticUnit::setupFromObject(GameWindow* window, int32_t x, int32_t y,
                                        const MapObjectDef& definition, const std::string& name,
                                        int32_t strength, Person* side, GameData* data, BattleState* event,
                                        NewGameStage* battleStage) {
    auto* object = new StaticUnit;
    object->isBreakable = definition.type == kBreak2Object ? 1 : 0;

    // Example: x 100, y 200, a 32×48 object outside the quarter view gives left 84 and top 168, so
    // the bottom edge sits 16 below y.
    const int32_t lift = battleStage && battleStage->quarterView() ? kQuarterLift : kLift;
    const int32_t left = saturateInt32(int64_t(x) - definition.width / 2);
    const int32_t top = saturateInt32(int64_t(y) + lift - definition.height);
    object->place(window, left, top, definition.width, definition.height);

    object->radius = object->pressRadius = definition.radius;
    object->setAlpha(definition.alpha);
    // The foot and index positions are the map point itself, not the sprite's corner.
    object->footX = object->indexX = x;
    object->footY = object->indexY = y;
    object->side = side;

    object->name = name;
    object->definition = definition;
    object->picture = pictureNamed(data, definition.image);

    object->lifeBar = std::make_unique<LifeBar>();
    object->lifeBar->init(window, object);

    object->gameData = data;
    object->gameEvent = event;
    object->stage = battleStage;
    // record points into ownRecord, so the record lives exactly as long as the object.
    object->record = object->ownRecord.get();
    object->record->gameData = data;
    object->record->hp = strength;
    // With game data, the statistics are computed from the record whose hp is the strength;
    // without it, hp, its maximum and the heal cap all take the strength directly.
    if (data) {
        object->computeStatistics();
    } else {
        object->hp = object->maxHp = object->healCap = strength;
    }
    object->expValue = 0;
    // Level 0 breaks with the first hit of a skill of that attribute.
    object->resistances.emplace("wall", 0);

    if (data) {
        object->breakSkill = data->getStructValue("object", name, "breakfire").text;
        // Only the exact text "on" sets groundFlag, which makes drawPass return -1 once the object
        // is broken.
        object->groundFlag = data->getStructValue("object", name, "ground").text == "on";
        object->brokenPicture = pictureNamed(data, data->getStructValue("object", name, "image2").text);
        object->brokenWidth = data->getStructValue("object", name, "image2_w").number;
        object->brokenHeight = data->getStructValue("object", name, "image2_h").number;
        object->brokenAlpha = data->getStructValue("object", name, "image2_a").number;
    }
    // A zero width, height or alpha, as when there is no game data or no entry, takes the intact
    // object's.
    if (object->brokenWidth == 0)
        object->brokenWidth = staticUnitMagnitude(object->width());
    if (object->brokenHeight == 0)
        object->brokenHeight = staticUnitMagnitude(object->height());
    if (object->brokenAlpha == 0)
        object->brokenAlpha = object->alpha();

    // The side keeps the raw pointer in staticObjects, and the same pointer is returned.
    if (side)
        side->staticObjects.push_back(object);
    return object;
}

bool StaticUnit::takeDamage(int32_t amount, Unit*, const SkillData*) {
    // A dead object reports broken without changing hp.
    if (dead)
        return true;
    hp = saturateInt32(int64_t(hp) - amount);
    // While hp stays positive, the life bar is shown and the hit reports not broken.
    if (hp > 0) {
        showLifeBar(true);
        return false;
    }
    // A breaking skill with rush 0 is fired from the object itself, and any other goes out as a
    // rush missile with the object in both unit slots. Either way the built-in flash and sound are
    // skipped.
    if (!breakSkill.empty() && gameData) {
        const SkillData* skill = gameData->getSkill(breakSkill);
        if (skill->rush == 0)
            fireSkill(skill, this, nullptr, std::nullopt, kNonePoint, 0);
        else
            RushMissile::launch(skill, this, this, kNonePoint, std::nullopt);
        die();
        return true;
    }
    if (gameData && owner) {
        // The flash is square, twice the smaller side: a 32×48 object gives 64×64, centred
        // horizontally, 23 above the bottom.
        const int32_t size = saturateInt32(2 * int64_t(std::min(staticUnitMagnitude(width()), staticUnitMagnitude(height()))));
        const int32_t centreX = saturateInt32((int64_t(left) + right) / 2);
        FlashObj::spawnNamed(gameData->getSkill("BreakFire"), owner, centreX,
                             saturateInt32(int64_t(bottom) - kBreakFlashRise), size, size);
    }
    // The sound goes through the engine of the game state's manager when both exist, else through
    // the running manager.
    GameMngBase& manager = gameEvent && gameEvent->manager ? battleHost().engineOf(*gameEvent->manager) : runningManager();
    manager.playSound("break", this);
    die();
    return true;
}

void StaticUnit::die() {
    // Repeated calls do nothing once dead is set.
    if (dead)
        return;
    dead = 1;
    // Broken by the game state's order too, whatever was left.
    hp = 0;
    NewGameModel* index = spatialIndex();
    // Without a broken picture the object leaves the window entirely, or without an owner it only
    // drops its life bar.
    if (brokenPicture.isEmpty()) {
        if (owner)
            owner->removeChara(this, false);
        else
            detachFromField();
    } else {
        if (lifeBar)
            detachChild(lifeBar.get());
        GameModel* grid = owner ? owner->model() : nullptr;
        if (owner && owner->task())
            owner->task()->removeActor(this, false);
        // The grid files a sprite by its centre, which the new size moves.
        if (grid)
            grid->remove(this);
        // Example: left 84, right 116, broken width 20 give newLeft 90 and right 110; top is set
        // from the unchanged bottom, so the broken picture stays bottom-centred.
        const int64_t oldWidth = int64_t(right) - left;
        const int64_t newLeft = int64_t(left) + (oldWidth >> 1) - (int64_t(brokenWidth) >> 1);
        left = saturateInt32(newLeft);
        right = saturateInt32(newLeft + brokenWidth);
        top = saturateInt32(int64_t(bottom) - brokenHeight);
        setAlpha(brokenAlpha);
        updateCorners();
        if (grid)
            grid->insert(this);
    }
    // The spatial index drops the object in both branches, so the way is freed even when the
    // broken sprite stays drawn.
    if (index)
        index->removeUnit(this);
}

void StaticUnit::act() {
    // The timer counts down only while positive; reaching 0 takes the life bar off.
    if (dead || lifeBarTimer <= 0)
        return;
    if (--lifeBarTimer == 0 && lifeBar)
        detachChild(lifeBar.get());
}

int32_t StaticUnit::buildQuad(std::span<QuadVertex, 6> out) {
    return Chara::buildQuad(out);
}

CharaImage StaticUnit::getImage() const {
    return {dead ? &brokenPicture : &picture, nullptr};
}

// Only the life bar is detached; the sprite itself stays where it is.
void StaticUnit::detachFromField() {
    if (lifeBar)
        detachChild(lifeBar.get());
}
