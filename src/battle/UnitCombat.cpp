// A battle unit taking damage and falling, its hit flashes and ailment icon, the records of the
// units it summons, and its level-ups after the battle.
#include "battle/BattleHost.h"
#include "battle/FlashObj.h"
#include "battle/NewGameModel.h"
#include "battle/NumberText.h"
#include "battle/Person.h"
#include "battle/Unit.h"
#include "battle/UnitAttachments.h"
#include "engine/GameMngBase.h"
#include "engine/GameWindow.h"
#include "base/Utility.h"
#include "gamedata/ContextSettings.h"
#include "gamedata/GameData.h"
#include "gamedata/IntMath.h"
#include "gamedata/SkillData.h"

#include <algorithm>
#include <vector>

namespace {

// The kill counters of the game state: the player's units' kills, then the brigade's.
enum KillCounter { kGeneralKills, kGuardKills, kCaptainKills, kOtherKills, kBrigadeKills = 4 };

// The shake timer restarts here on each non-sword hit; see takeDamage.
constexpr int32_t kShakeStart = 144;
constexpr int32_t kMoraleSquareHalf = 200;
constexpr int32_t kCalmMorale = 100;
// The left facing, whose first three pictures the falling body takes.
constexpr int32_t kLeftFacing = 2;

// The icon kind of each ailment gauge, in the order of the unit's gauges.
constexpr int32_t kIconKindOfAilment[Unit::kAilmentCount] = {
    SickFlash::kPoison,   SickFlash::kParalysis, SickFlash::kSilence, SickFlash::kConfusion,
    SickFlash::kIllusion, SickFlash::kStone,     SickFlash::kFear};

bool involvesPlayer(const Unit& unit, const Unit* attacker) {
    return unit.playerControlled || (attacker && attacker->playerControlled);
}

// Counters start at killCounts for player kills and at kBrigadeKills for brigade kills. Kills by
// other computer units are not counted. A general counts only as a general, a guard counts as a
// guard and also as a captain if it is one, and any other unit counts as a captain or as other.
void countKill(const Unit& fallen, Unit* attacker) {
    if (!attacker || !fallen.gameEvent)
        return;
    int32_t base = 0;
    if (!attacker->playerControlled) {
        if (!attacker->isBrigade)
            return;
        base = kBrigadeKills;
    }
    int32_t* kills = fallen.gameEvent->killCounts + base;
    if (fallen.isGeneral) {
        ++kills[kGeneralKills];
        // The message appears only for kills by player units and only when the state has a player.
        if (base == 0)
            if (Player* player = fallen.gameEvent->player)
                battleHost().showMessage(*player, "", "", "敵の大将を討ち取りました！");
        return;
    }
    if (fallen.isGuard) {
        ++kills[kGuardKills];
        if (fallen.isCaptain)
            ++kills[kCaptainKills];
        return;
    }
    ++kills[fallen.isCaptain ? kCaptainKills : kOtherKills];
}

Point unitCombatCentreOf(const Chara& sprite) {
    return {saturateInt32((int64_t{sprite.left} + sprite.right) / 2),
            saturateInt32((int64_t{sprite.top} + sprite.bottom) / 2)};
}

// The corpse takes one of the left-facing pictures picked at random, with a blood flash at the
// unit's centre and the record's scream voice.
void showFall(Unit& unit) {
    if (unit.gameData && unit.owner) {
        const Point c = unitCombatCentreOf(unit);
        FlashObj::spawnNamed(unit.gameData->getSkill("BloodFlash"), unit.owner, c.x, c.y);
    }
    const int32_t picture = randomInt(0, 3);
    if (unit.corpse)
        unit.corpse->show(&unit, unit.frames[kLeftFacing][picture]);
    if (unit.record)
        runningManager().playSound(unit.record->getScreamVoice(), &unit);
}

// Computer units of the fallen unit's side standing near it lose heart.
void spreadMoraleLoss(const Unit& fallen) {
    const NewGameModel* index = fallen.spatialIndex();
    if (!index || !fallen.side)
        return;
    // The square reaches 200 each way from the fallen unit's foot: a foot at (1000, 500) gives
    // 800..1200 by 300..700. Units are checked again against it by their own foot.
    const Rect square{saturateInt32(int64_t{fallen.footX} - kMoraleSquareHalf),
                      saturateInt32(int64_t{fallen.footY} - kMoraleSquareHalf),
                      saturateInt32(int64_t{fallen.footX} + kMoraleSquareHalf),
                      saturateInt32(int64_t{fallen.footY} + kMoraleSquareHalf)};
    std::vector<Unit*> near;
    index->unitsInRect(square, fallen.side->kind, &fallen, &near);
    // The query may list a unit twice; each loses heart once.
    std::vector<Unit*> done;
    for (Unit* u : near) {
        // Player units and units whose starting morale is 100 or more do not lose heart.
        if (u->playerControlled || u->maxMorale >= kCalmMorale)
            continue;
        if (u->footX < square.left || u->footX > square.right || u->footY < square.top ||
            u->footY > square.bottom)
            continue;
        if (std::find(done.begin(), done.end(), u) != done.end())
            continue;
        done.push_back(u);
        u->morale = saturateInt32(int64_t{u->morale} - unitMoraleDown);
    }
}

} // namespace

// Returns true when the unit is or becomes dead; the early return on dead keeps a kill from being
// counted twice. Damage shown to the player accumulates negatively in pendingDamage and is shown
// as a number only here on the killing hit.
bool Unit::takeDamage(int32_t amount, Unit* attacker, const SkillData* skill) {
    if (dead)
        return true;
    const bool shown = involvesPlayer(*this, attacker);
    if (shown)
        pendingDamage = saturateInt32(int64_t{pendingDamage} - amount);
    hp = saturateInt32(int64_t{hp} - amount);
    if (hp > 0) {
        if (!skill || skill->func != SkillData::kSword) {
            // Keeps the low three bits of the old timer as the shake phase: a timer of 13 restarts
            // at 144 + 5 = 149. Sword hits that do not kill only show the life bar, and only when
            // the player is involved.
            hitTimer = kShakeStart + hitTimer % 8;
            showLifeBar(true);
        } else if (shown) {
            showLifeBar(true);
        }
        return false;
    }
    if (pendingDamage != 0 && shown) {
        NumberText::spawnDamage(pendingDamage, this);
        pendingDamage = 0;
    }
    // Runs while the unit is still alive and on the field: counting, the fall, and the morale loss
    // around its foot, and only then die.
    countKill(*this, attacker);
    showFall(*this);
    spreadMoraleLoss(*this);
    if (record)
        record->hasFallen = true;
    die();
    return true;
}

void Unit::showSkillFlash(int32_t level, const ImageUV* pictures, int32_t count) {
    if (dead || isStatic)
        return;
    // Flashes are reused in turn, so at most kHitFlashCount can show at once and the oldest is
    // replaced.
    flashIndex = (flashIndex + 1) % kHitFlashCount;
    if (UnitFlash* flash = hitFlashes[flashIndex].get())
        flash->show(level, pictures, count);
}

void Unit::refreshAilmentIcons() {
    if (dead || isStatic || !ailmentIcon || ailmentIcon->kinds.empty())
        return;
    // Removes the icon of every gauge that is 0 or above; icons of gauges below zero stay.
    for (int32_t i = 0; i < kAilmentCount; ++i) {
        if (ailment[i] >= 0)
            ailmentIcon->removeAilment(kIconKindOfAilment[i]);
    }
}

void Unit::addSummoned(Unit* child) {
    if (!child)
        return;
    children.push_back(child);
    // A summoned satellite follows its summoner rather than the owner set at its creation.
    if (child->satelliteOwner)
        child->satelliteOwner = this;
}

UnitData* Unit::keepSummonRecord(const std::string& name, const UnitData& summonRecord) {
    // An existing record under the name is kept and returned; the given one is then not stored.
    return &summonRecords.try_emplace(name, summonRecord).first->second;
}

UnitData* Unit::findSummonRecord(const std::string& name) {
    const auto found = summonRecords.find(name);
    return found == summonRecords.end() ? nullptr : &found->second;
}

void Unit::applyLevelUps() {
    // The counter rises even for units that do not level up.
    ++levelUpsApplied;
    if (!playerControlled || !troop || !record)
        return;
    // The record's level-up goes on while the experience reaches the next level, up to the cap.
    record->levelUp();
    clearRoute(true);
}
