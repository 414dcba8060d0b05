// A battle unit entering the field, dying, leaving it after escaping, and retreating.
#include "battle/BattleHost.h"
#include "battle/FieldData.h"
#include "battle/FlashObj.h"
#include "battle/FlyText.h"
#include "battle/MiniMapWnd.h"
#include "battle/NewGameModel.h"
#include "battle/NewGameStage.h"
#include "battle/Person.h"
#include "battle/Troop.h"
#include "battle/Unit.h"
#include "battle/UnitAttachments.h"
#include "engine/GameWindow.h"
#include "gamedata/ContextSettings.h"
#include "gamedata/GameData.h"
#include "gamedata/IntMath.h"

#include <cmath>
#include <string>

namespace {

// Gives altitude 0 off the cell grid or when the stage has no cells.
int32_t groundAltitudeAt(NewGameStage* stage, int32_t x, int32_t y) {
    if (!stage || !stage->hasCells())
        return 0;
    const FieldData* cell = stage->cellAt(x, y);
    return cell ? cell->altitude : 0;
}

Point spriteCentre(const Chara& sprite) {
    return {saturateInt32((int64_t{sprite.left} + sprite.right) / 2),
            saturateInt32((int64_t{sprite.top} + sprite.bottom) / 2)};
}

void showMissileFlash(const Unit& unit, const Unit& at) {
    if (!unit.gameData || !at.owner)
        return;
    const Point c = spriteCentre(at);
    FlashObj::spawnNamed(unit.gameData->getSkill("MissileFlash"), at.owner, c.x, c.y);
}

void attachRetreatBoard(BattleState* event, Unit* unit, const std::string& text) {
    if (event)
        event->attachMessageBoard(unit, text);
}

void tellSelectionOfLostMember(Unit* unit) {
    if (Player* player = battleHost().playerOf(unit->side))
        battleHost().unitSelection(*player).onMemberLost();
}

} // namespace

// Prefers the stage's model and otherwise uses the owning window's model when it is a
// NewGameModel.
NewGameModel* Unit::spatialIndex() const {
    if (stage && stage->model())
        return stage->model();
    return owner ? dynamic_cast<NewGameModel*>(owner->model()) : nullptr;
}

// Mode 2 only puts the unit back in its window and revives it, without moving it. Mode 1 places it
// in the index and on the minimap but marks it dead and keeps it out of the window. Any other mode
// places it fully and shows its head label.
void Unit::placeOnField(int32_t x, int32_t y, int32_t facingIndex, int32_t mode) {
    if (mode == 2) {
        if (owner)
            owner->addChara(this);
        dead = 0;
        updateCircleMark(kNoneValue);
        return;
    }
    footX = x;
    footY = y;
    groundHeight = groundAltitudeAt(stage, x, y);
    facing = facingIndex;
    const int64_t w = int64_t{right} - left;
    const int64_t h = int64_t{bottom} - top;
    // Keeps the size and stands the box on the ground: width 32 at x 100 gives 84..116; height 32
    // at y 200 with altitude 8 gives bottom 192 and top 160.
    left = saturateInt32(int64_t{x} - w / 2);
    right = saturateInt32(int64_t{left} + w);
    bottom = saturateInt32(int64_t{y} - groundHeight);
    top = saturateInt32(int64_t{bottom} - h);
    if (NewGameModel* index = spatialIndex())
        index->insertAt(x, y, this);
    if (minimapDot)
        miniMapWnd.placeDot(minimapDot.get(), x, y);
    if (mode == 1) {
        dead = 1;
        return;
    }
    if (owner)
        owner->addChara(this);
    const char* label = nullptr;
    // The played person's unit gets its own label; computer generals and captains get theirs, and
    // other player units get none.
    if (record && record->isPlayerPerson)
        label = "hl_ply";
    else if (!playerControlled)
        label = isGeneral ? "hl_gene" : isCaptain ? "hl_cap" : nullptr;
    if (label && headLabel)
        headLabel->show(label, this);
    updateCircleMark(kNoneValue);
}

void Unit::detachFromField() {
    if (minimapDot)
        miniMapWnd.removeDot(minimapDot.get());
    // These parts belong to the window directly and are removed only where they have an owner. The
    // parts below are children of the unit.
    Chara* const offField[] = {destinationMark.get(), ailmentIcon.get(), retreatSpeech.get()};
    for (Chara* member : offField) {
        if (member && member->owner)
            member->owner->removeChara(member, false);
    }
    Chara* const riders[] = {weapon1.get(), weapon2.get(), circleMark.get(), lifeBar.get(), headLabel.get()};
    for (Chara* member : riders) {
        if (member)
            detachChild(member);
    }
    // Only flashes still showing are detached, and their shown flag is cleared first.
    for (auto& flash : hitFlashes) {
        if (!flash || !flash->shown)
            continue;
        flash->shown = 0;
        detachChild(flash.get());
    }
    if (troop)
        troop->onMemberLost();
    if (inPlayerSelection(*this))
        tellSelectionOfLostMember(this);
}

// Marks the record dead and kills every living summoned child first, with a missile flash on each.
// The side's living count drops once per unit because of the dead check.
void Unit::die() {
    if (dead)
        return;
    dead = 1;
    if (record)
        record->isDead = true;
    hp = 0;
    for (Unit* child : children) {
        if (!child || child->dead)
            continue;
        showMissileFlash(*this, *child);
        child->die();
    }
    if (side)
        --side->livingUnits;
    if (NewGameModel* index = spatialIndex())
        index->removeUnit(this);
    // The window takes it off the field, the actor list, the overlay list and the grid cell, each
    // only where it is: a summoned unit may die before it was ever placed.
    if (owner)
        owner->removeChara(this, false);
    else
        detachFromField();
}

// leftField is set after die, so code that runs inside die sees the unit as fallen rather than
// escaped.
void Unit::leaveField() {
    die();
    leftField = 1;
    showMissileFlash(*this, *this);
    FlyText::spawnMessage(this, "t_retreat", false, 0);
}

// Unlike die, this leaves the unit on the field and does not change the side's living count.
void Unit::markDead() {
    dead = 1;
    if (record)
        record->isDead = true;
    hp = 0;
    // A placement without a troop marks its unit too.
    if (troop && !troop->hasLivingMember())
        troop->wipedOut = 1;
}

// Returns false while already escaping. Otherwise it speeds the unit up and drops its route, chase
// and avoid point. The result is that of flee. A factor of 1.5 turns move 100 into trunc(150.5) =
// 150.
bool Unit::startRetreat(bool) {
    if (escaping)
        return false;
    speedFactor = 1.0;
    speedTimer = 0;
    escaping = 1;
    move = truncToInt32(std::trunc(static_cast<double>(move) * unitRetreatSpeed + 0.5));
    if (troop && retreatSpeech)
        retreatSpeech->start();
    if (record) {
        const std::string text = record->getUnitValue("retreat").text;
        if (!text.empty())
            attachRetreatBoard(gameEvent, this, text);
    }
    clearRoute(true);
    clearChase();
    avoidPoint = kNonePoint;
    return flee(true);
}

void Unit::cancelRetreat() {
    // Does nothing while the whole side is retreating or the unit is not escaping; move returns to
    // the value computeStatistics left.
    if ((side && side->state() == Person::kSideRetreating) || !escaping)
        return;
    move = baseMove;
    speedFactor = 1.0;
    escaping = 0;
    speedTimer = 0;
    clearChase();
    if (retreatSpeech)
        retreatSpeech->hide();
}
