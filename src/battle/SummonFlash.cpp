/*
 * Summons units with a travelling flash. summonUnits makes the unit at once and places it with
 * mode 1 on a free cell near a point up to the skill's range ahead. It then starts a pooled
 * SummonFlash at the summoner's point, aimed at that cell. SummonFlash::act moves the flash each
 * frame until its bottom centre reaches the cell. It then resizes the flash to the skill's size
 * and plays the animation, places the unit again with mode 2 at frame s.time, and returns to the
 * pool after the animation's full cycle. Records for summoned names are kept on the summoner and
 * reused.
 */
#include "battle/SummonFlash.h"

#include "battle/FieldData.h"
#include "battle/NewGameModel.h"
#include "battle/NewGameStage.h"
#include "battle/Person.h"
#include "battle/Unit.h"
#include "engine/GameMngBase.h"
#include "engine/GameView.h"
#include "engine/GameWindow.h"
#include "engine/Picture.h"
#include "base/Utility.h"
#include "engine/ui/CharaGeometry.h"
#include "gamedata/ContextSettings.h"
#include "gamedata/GameData.h"
#include "gamedata/IntMath.h"
#include "gamedata/SkillData.h"
#include "gamedata/UnitData.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>

namespace {

constexpr int32_t kSummonFlashShakeAmplitude = 2;
// Used when the skill's range is 0.
constexpr int32_t kDefaultRange = 96;
// The flash's starting width or height when the skill's yorozu lacks "w" or "h".
constexpr int32_t kFlashSide = 20;
constexpr int32_t kDefaultFlashStep = 10;
// Whatever the battle's own limit, a side never grows past this by summons.
constexpr int32_t kMaxLivingUnits = 5000;

// Reads an integer from the skill's yorozu map, or the fallback when the key is absent: no "w"
// gives 20.
int32_t yorozuOr(const SkillData& s, const char* key, int32_t fallback) {
    const auto it = s.yorozu.find(key);
    return it == s.yorozu.end() ? fallback : it->second;
}

// Examples: speed 0 gives 10, 0.4 gives 1, -6 gives 6.
double summonStepOf(double speed) {
    if (speed == 0.0)
        return kDefaultFlashStep;
    // Below one pixel a frame, or negative, the flash would never arrive.
    return std::max(1.0, std::fabs(speed));
}

// Whole degrees 0..359 of the direction from (x2, y2) to (x1, y1); a straight line stays straight.
int32_t flashDegrees(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return truncToInt32(angleBetween(x1, y1, x2, y2) * (180.0 / std::numbers::pi)) % 360;
}

// Rounds a heading in radians to the nearest eighth of a turn: π/2 gives trunc(2.5) = 2. The mask
// wraps into 0..7, so -1 becomes 7, and a non-finite heading gives 0.
int32_t octantOfHeading(double h) {
    const double o = std::trunc((h + kEighthPi) / kQuarterPi);
    if (!std::isfinite(o))
        return 0;
    return static_cast<int32_t>(static_cast<int64_t>(o)) & 7;
}

// A fixed add name wins; otherwise one entry of add2 is picked by randomInt. With neither, the
// result is null and nothing is summoned.
const std::string* summonedName(const SkillData& s) {
    if (!s.add.empty())
        return &s.add;
    if (s.add2.empty())
        return nullptr;
    return &s.add2[static_cast<size_t>(randomInt(0, static_cast<int64_t>(s.add2.size())))];
}

// A record already kept for the name is reused. Otherwise a fresh one is made with level =
// summoner level × summon_level/100, rounded, or × unitSummonLevel when summon_level is 0.
// Example: summon_level 50 and level 21 give trunc(11.0) = 11.
UnitData* summonRecordOf(Unit& summoner, const std::string& name) {
    if (UnitData* kept = summoner.findSummonRecord(name))
        return kept;
    UnitData fresh;
    summoner.gameData->makeTempPerson(name, false, fresh);
    const int32_t own = summoner.record->getValue("summon_level").number;
    const double ratio = own != 0 ? own / 100.0 : unitSummonLevel;
    fresh.setLevel(truncToInt32(ratio * summoner.record->level + 0.5), false);
    return summoner.keepSummonRecord(name, fresh);
}

} // namespace

SummonFlash* SummonFlash::acquire(GameWindow* window, int32_t left, int32_t top, int32_t width,
                                  int32_t height) {
    return ObjectPool::acquire<SummonFlash>(window, left, top, width, height);
}

// Leaves the window, then marks itself idle so the pool can hand it out again.
void SummonFlash::release() {
    if (owner)
        owner->removeChara(this, true);
    inUse = false;
}

// Without a skill the image is empty; otherwise the frame is picked by animCounter.
CharaImage SummonFlash::getImage() const {
    if (!skill)
        return {};
    const SkillData& s = *skill;
    return {&s.images[s.animationFrame(animCounter)], nullptr};
}

void SummonFlash::act() {
    if (!skill) {
        release();
        return;
    }
    const SkillData& s = *skill;
    if (s.anime > 0) {
        // The counter wraps at frames × interval, capped at INT32_MAX: 4 frames at interval 3
        // count 0..11.
        const int64_t cycle = std::min<int64_t>(int64_t(s.anime) * s.animeInterval, INT32_MAX);
        animCounter = int64_t(animCounter) + 1 >= cycle ? 0 : animCounter + 1;
    }
    if (phase == -1) {
        const double step = summonStepOf(s.speed);
        const int32_t cx = halfwayBetween(left, right);
        // Distances are measured from the bottom centre, because the destination is a foot point.
        const int64_t remainX = int64_t{destX} - cx, remainY = int64_t{destY} - bottom;
        int64_t dx = remainX, dy = remainY;
        // Beyond one step the flash moves a step along the heading; within one step it jumps
        // exactly onto the destination.
        if (std::hypot(double(remainX), double(remainY)) > step) {
            const int32_t degrees = flashDegrees(destX, destY, cx, bottom);
            const double a = degrees * kDegree + kHalfPi;
            dx = int64_t(std::trunc(std::cos(a) * step));
            dy = -int64_t(std::trunc(std::sin(a) * step));
            // A positive step is clamped to the remaining distance on its axis so it cannot pass
            // the target there.
            if (dx > 0)
                dx = std::min<int64_t>(dx, std::llabs(remainX));
            if (dy > 0)
                dy = std::min<int64_t>(dy, std::llabs(remainY));
            // A slow diagonal step truncates to nothing on both axes.
            if (dx == 0 && dy == 0) {
                if (std::llabs(remainX) >= std::llabs(remainY))
                    dx = remainX > 0 ? 1 : -1;
                else
                    dy = remainY > 0 ? 1 : -1;
            }
        }
        if (owner)
            owner->moveCharaBy(this, saturateInt32(dx), saturateInt32(dy));
        else
            moveCentreTo(saturateInt32(cx + dx), saturateInt32(halfwayBetween(top, bottom) + dy));
        // Arrival needs an exact match, then phase 0 runs in the same frame.
        if (halfwayBetween(left, right) == destX && bottom == destY)
            phase = 0;
    }
    if (phase == 0) {
        // On the arrival frame the flash takes the skill's size and is placed with its bottom
        // centre on the destination. Alpha and colour are set and the animation restarts.
        setSizeKeepCentre(s.w, s.h);
        const int32_t x = saturateInt32(int64_t{destX} - s.w / 2), y = saturateInt32(int64_t{destY} - s.h);
        if (owner)
            owner->placeChara(this, x, y);
        setAlpha(s.a);
        setColour(static_cast<uint32_t>(s.color) & kWhite);
        animCounter = 0;
    }
    // At frame s.time the hidden unit is placed again with mode 2.
    if (phase >= 0 && phase == s.time && unit)
        unit->placeOnField(unit->footX, unit->footY, unit->facing, 2);
    // Example: time 10 with 4 frames at interval 3 shows the unit at phase 10 and releases the
    // flash at phase 22.
    if (phase >= 0 && int64_t{phase} >= int64_t{s.time} + int64_t{s.anime} * s.animeInterval) {
        release();
        return;
    }
    if (phase >= 0)
        phase = saturateInt32(int64_t{phase} + 1);
}

Unit* summonUnits(const SkillData* skill, Unit* summoner, int32_t x, int32_t y, Point aim) {
    if (!skill || !summoner || !summoner->gameData || !summoner->record || !summoner->owner)
        return nullptr;
    // A side already at 5000 living units gets no more, whatever the battle's own limit.
    if (summoner->side && summoner->side->livingUnits >= kMaxLivingUnits)
        return nullptr;
    const SkillData& s = *skill;
    const std::string* name = summonedName(s);
    if (!name)
        return nullptr;
    Unit& u = *summoner;

    const int32_t range = s.range != 0 ? s.range : kDefaultRange;
    // Without an aim, the heading is the summoner's facing in eighths of a turn and the distance
    // is the full range. With an aim, the heading points at it unless it is (x, y) itself, and the
    // distance is capped by range: an aim 40 away with range 96 gives 40.
    double h = u.facing * kQuarterPi;
    int32_t d = range;
    if (aim.x != kNoneValue) {
        if (aim.x != x || aim.y != y)
            h = angleBetween(aim.x, aim.y, x, y);
        d = std::min(truncToInt32(distanceBetween(x, y, aim.x, aim.y)), range);
    }
    // Adding 0.5 before truncating rounds the offset; y is subtracted because screen y grows
    // downward.
    const int32_t sx = saturateInt32(int64_t{x} + int64_t(std::trunc(std::cos(h + kHalfPi) * d + 0.5)));
    const int32_t sy = saturateInt32(int64_t{y} - int64_t(std::trunc(std::sin(h + kHalfPi) * d + 0.5)));

    const int32_t w = yorozuOr(s, "w", kFlashSide), ht = yorozuOr(s, "h", kFlashSide);
    GameWindow* window = u.owner;
    SummonFlash* flash = SummonFlash::acquire(window, saturateInt32(int64_t{x} - w / 2),
                                              saturateInt32(int64_t{y} - ht / 2), w, ht);
    flash->skill = skill;
    flash->summoner = summoner;
    flash->unit = nullptr;
    flash->phase = -1;
    flash->animCounter = 0;
    flash->setAlpha(255);
    flash->setColour(static_cast<uint32_t>(s.color) & Chara::kWhite);
    // A skill without a first image collapses the flash to zero size at its centre.
    if (s.images[0].isEmpty()) {
        const int32_t cx = halfwayBetween(flash->left, flash->right),
                      cy = halfwayBetween(flash->top, flash->bottom);
        flash->left = flash->right = cx;
        flash->top = flash->bottom = cy;
    }

    UnitData* record = summonRecordOf(u, *name);
    // The unit exists before any cell is found, sharing the summoner's window, data, state, stage,
    // side and troop.
    Unit* unit = new Unit(window, u.gameData, u.gameEvent, u.stage, record, u.side, u.troop);

    NewGameStage* stage = u.stage;
    Point ground{sx, sy};
    if (stage)
        ground = stage->groundPointAt(sx, sy, true);
    std::optional<Point> cell = ground;
    if (NewGameModel* index = unit->spatialIndex())
        cell = index->nearestFreeCell(unit, ground.x, ground.y, octantOfHeading(h));
    // With no free cell the summon fails, unless the skill's yorozu has "center". In that case the
    // unit goes to the ground point under the display centre, or to the first ground point when
    // there is no stage.
    if (!cell) {
        if (!s.yorozu.count("center")) {
            unit->die();
            // Never shown, so nothing else would give it back to the pool.
            flash->release();
            return nullptr;
        }
        cell = stage ? stage->groundPointAt(stage->displayCentre.x, stage->displayCentre.y, true) : ground;
    }

    // Placed with mode 1 now, then recorded on the summoner; a player-controlled summoner gives
    // its summon orderMode 2.
    unit->placeOnField(cell->x, cell->y, u.facing, 1);
    u.addSummoned(unit);
    if (u.playerControlled)
        unit->orderMode = 2;

    flash->destX = cell->x;
    flash->destY = cell->y;
    // In the quarter view the flash aims at the cell's height: the destination y is lowered by the
    // cell's altitude.
    if (stage && stage->quarterView() && stage->hasCells()) {
        if (const FieldData* under = stage->cellAt(cell->x, cell->y))
            flash->destY = saturateInt32(int64_t{cell->y} - under->altitude);
    }
    flash->unit = unit;
    window->addChara(flash);
    if (!s.sound.empty())
        runningManager().playRandomSound(s.sound, flash);
    // The view shakes only when the flash's centre lies inside the visible world rectangle.
    if (s.shake > 0) {
        GameView* view = window->view();
        const Point c{halfwayBetween(flash->left, flash->right), halfwayBetween(flash->top, flash->bottom)};
        if (view && pointInRect(window->getVisibleWorldRect(), c))
            view->shake(s.shake, kSummonFlashShakeAmplitude);
    }
    return unit;
}
