// A battle unit's route, its walking decisions, the search for a free step around units and
// blocked cells, and the step path that spreads a step or a skill's lunge over frames.
#include "battle/FieldData.h"
#include "battle/FlashObj.h"
#include "battle/MiniMapWnd.h"
#include "battle/NewGameModel.h"
#include "battle/NewGameStage.h"
#include "battle/RushMissile.h"
#include "battle/Troop.h"
#include "battle/Unit.h"
#include "battle/UnitAttachments.h"
#include "engine/GameWindow.h"
#include "base/Utility.h"
#include "gamedata/IntMath.h"
#include "gamedata/SkillData.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The first and the second side-step table; entry 6, the turn about, is never tried.
constexpr int32_t kSideSteps[2][7] = {{-1, 1, -2, 2, -3, 3, 4}, {1, -1, 2, -2, 3, -3, 4}};
// The closest a unit comes to a chase or back-off point before it counts as there.
constexpr double kPointReach = 32.0;

int32_t walkOctantOf(double angle) {
    return static_cast<int32_t>(static_cast<int64_t>(std::trunc((angle + kEighthPi) / kQuarterPi)) & 7);
}

int32_t facingGap(int32_t f, int32_t g) { return 4 - std::abs(std::abs(f - g) - 4); }

bool walkIsNone(const Point& p) { return p.x == kNoneValue && p.y == kNoneValue; }

Point walkOffsetPoint(const Point& p, const Point& d) {
    return {saturateInt32(int64_t{p.x} + d.x), saturateInt32(int64_t{p.y} + d.y)};
}

int32_t roundedCoordinate(double v) { return truncToInt32(v + 0.5); }

int32_t groundAltitude(NewGameStage* stage, int32_t x, int32_t y) {
    if (!stage || !stage->hasCells())
        return 0;
    const FieldData* cell = stage->cellAt(x, y);
    return cell ? cell->altitude : 0;
}

// The sprite's foot at the point, through the window when it has one.
void placeFootAt(Unit& unit, int32_t x, int32_t y) {
    if (unit.owner) {
        unit.owner->placeCharaFoot(&unit, x, y);
        return;
    }
    const int64_t w = int64_t{unit.right} - unit.left, h = int64_t{unit.bottom} - unit.top;
    unit.left = saturateInt32(int64_t{x} - w / 2);
    unit.right = saturateInt32(int64_t{unit.left} + w);
    unit.bottom = y;
    unit.top = saturateInt32(int64_t{y} - h);
}

void hideDestinationMark(Unit& unit) {
    DestinationMark* mark = unit.destinationMark.get();
    if (!mark || mark->left == kNoneValue)
        return;
    if (mark->owner)
        mark->owner->removeChara(mark, false);
    const int32_t w = mark->width(), h = mark->height();
    mark->left = mark->top = kNoneValue;
    mark->right = kNoneValue + w;
    mark->bottom = kNoneValue + h;
}

} // namespace

void Unit::setDestination(int32_t x, int32_t y, bool keepChase, int32_t routeOption) {
    const Point foot{footX, footY};
    const Point goal{x, y};
    route.clear();
    if (NewGameModel* index = spatialIndex()) {
        const Route& planned = index->findRoute(routeOption, this, foot, goal);
        route.assign(planned.begin(), planned.end());
    }
    route.push_back(goal);
    if (keepChase)
        return;
    clearChase();
    avoidPoint = kNonePoint;
    if (x != footX || y != footY)
        facing = walkOctantOf(angleBetween(x, y, footX, footY));
    if (playerControlled)
        hideDestinationMark(*this);
}

void Unit::orderMove(int32_t x, int32_t y) {
    if (escaping)
        return;
    setDestination(x, y, false, 0);
    if (!playerControlled) {
        if (stance != 0)
            keepDistance();
        return;
    }
    if (!(stepIndex != kNoneValue && stepIsSlide))
        walkStep();
    orderTimer = 2;
    if (!route.empty() && destinationMark)
        destinationMark->showAt(route.back().x, route.back().y);
}

void Unit::clearRoute(bool all) {
    if (route.empty())
        return;
    if (all)
        route.clear();
    else
        route.erase(route.begin());
    if (route.empty() && playerControlled)
        hideDestinationMark(*this);
}

void Unit::stopMoving() {
    clearRoute(true);
    clearChase();
    avoidPoint = kNonePoint;
}

void Unit::clearChase() {
    chasePoint = kNonePoint;
    chaseTarget = nullptr;
}

int32_t Unit::remainingRouteLength(const Point& from) const {
    if (route.empty())
        return 0;
    const size_t n = route.size();
    if (n < 4)
        return truncToInt32(pointDistance(from, route.back()));
    double length = 0.0;
    Point at = from;
    for (size_t k = 3; k < n; k += 4) {
        length += pointDistance(at, route[k]);
        at = route[k];
    }
    if (n % 4 != 0)
        length += pointDistance(at, route.back());
    return truncToInt32(length);
}

void Unit::walkStep() {
    if (speedTimer > 0 && speedFactor <= 0.0) {
        walkCounter = 0;
        pressTimer = 0;
        return;
    }
    if (route.empty() && walkIsNone(chasePoint) && walkIsNone(avoidPoint)) {
        walkCounter = walkCounter > 1 ? walkCounter - 1 : 0;
        pressTimer = 0;
        return;
    }
    if (move == 0)
        return;
    const Point foot{footX, footY};
    Point goal;
    if (!walkIsNone(avoidPoint) || !walkIsNone(chasePoint)) {
        const bool backingOff = !walkIsNone(avoidPoint);
        if (!backingOff && chaseTarget)
            chasePoint = {chaseTarget->footX, chaseTarget->footY};
        goal = backingOff ? avoidPoint : chasePoint;
        if (pointDistance(foot, goal) < kPointReach) {
            if (backingOff)
                avoidPoint = kNonePoint;
            else
                clearChase();
            return;
        }
    } else {
        const double arrival = route.size() < 2 ? 4.0 : (stuckCount / 4 + 2) * 16.0;
        if (pointDistance(foot, route.front()) <= arrival) {
            clearRoute(false);
            if (route.empty()) {
                orderTimer = 0;
                if (selected)
                    facing = walkOctantOf(playerOrderHeading(*this));
                else if (troop)
                    facing = walkOctantOf(troop->heading);
                return;
            }
        }
        goal = route.front();
    }
    const int32_t previousFacing = facing;
    const Point step = walkToward(goal.x, goal.y);
    if (step.x == 0 && step.y == 0) {
        walkCounter = walkCounter > 2 ? walkCounter - 2 : 0;
        return;
    }
    if (facingGap(facing, previousFacing) <= 2)
        walkCounter = walkCounter < INT32_MAX ? walkCounter + 1 : walkCounter;
    else
        walkCounter = walkCounter > 2 ? walkCounter - 2 : 0;
    const Point next = walkOffsetPoint(foot, step);
    planStep(foot, next);
    if (NewGameModel* index = spatialIndex())
        index->moveUnit(next.x, next.y, this);
    if (minimapDot)
        miniMapWnd.placeDot(minimapDot.get(), next.x, next.y);
}

Point Unit::walkToward(int32_t x, int32_t y) {
    if (stallTimer > 0) {
        --stallTimer;
        return {0, 0};
    }
    if (pressTimer > 0)
        --pressTimer;
    const int32_t stuck = std::min(stuckCount, 15) + 1;
    stuckCount = 0;
    const bool strict = playerControlled && (orderMode != 2 || orderTimer > 0);
    const Point foot{footX, footY};
    const int32_t dist = truncToInt32(distanceBetween(footX, footY, x, y) + 0.5);
    const int32_t step = std::min(dist, std::max(radius, 8));
    const int32_t wanted = walkOctantOf(angleBetween(x, y, footX, footY));
    const int32_t cur = facing;
    const NewGameModel* index = spatialIndex();

    Point answer{0, 0};
    // The trial of one direction; a wanted direction asks for 4 free pixels even on a short step.
    const auto tryDirection = [&](double angle, bool wantedTrial) {
        const bool shortStep = step < 4 && !wantedTrial;
        const int32_t limit = shortStep ? 0 : step - 3;
        const Point p = walkOffsetPoint(foot, polarOffset(angle, step));
        const int32_t overlap = index ? index->isOccupied(this, p.x, p.y, limit) : 0;
        const int64_t free = int64_t{step} - overlap;
        if (free < (shortStep ? 1 : 4))
            return false;
        blockedCount = 0;
        facing = walkOctantOf(angle);
        answer = polarOffset(angle, static_cast<double>(free));
        return true;
    };
    const auto angleOf = [](int32_t octant) { return octant * kQuarterPi; };

    bool sideSteps = false;
    if (detourSteps > 0) {
        --detourSteps;
        if (tryDirection(angleOf(cur), false))
            return answer;
        sideSteps = true;
    }
    if (!sideSteps) {
        if (tryDirection(angleBetween(x, y, footX, footY), true))
            return answer;
        if (blockedCount < 1) {
            blockedCount = 1;
            return {0, 0};
        }
        detourSteps = strict ? 0 : 1;
        const bool turnable = (!playerControlled && walkIsNone(avoidPoint)) || facingGap(cur, wanted) < 3;
        if (cur != wanted && turnable && tryDirection(angleOf(cur), false))
            return answer;
    }

    const int32_t* table = kSideSteps[randomInt(0, 2)];
    int32_t first = 0, last = 5;
    if (blockedCount <= 1)
        first = 0, last = 1;
    else if (blockedCount == 2)
        first = 2, last = 3;
    else if (blockedCount == 3)
        first = 4, last = 5;
    if (strict)
        first = 0;
    if (blockedCount < INT32_MAX)
        ++blockedCount;
    const bool keepNearWanted = playerControlled || !walkIsNone(avoidPoint);
    for (int32_t e = first; e <= last; ++e) {
        const int32_t d = (cur + table[e]) & 7;
        if (d == wanted || (keepNearWanted && facingGap(d, wanted) >= 3))
            continue;
        if (tryDirection(angleOf(d), false))
            return answer;
    }

    if (strict || orderMode == 2)
        pressTimer = 8;
    if (blockedCount >= 5 && !strict) {
        stallTimer = 20;
        walkCounter = 0;
    }
    stuckCount = stuck;
    return {0, 0};
}

void Unit::planStep(const Point& from, const Point& to) {
    const bool timed = speedTimer > 0;
    const bool boosted = timed && speedFactor > 1.0;
    const double v = std::clamp(timed ? move * speedFactor : static_cast<double>(move), 50.0, 2000.0);
    // Single precision, as the game's arithmetic runs.
    const float s = static_cast<float>(v) * 0.01f;
    const float dist = static_cast<float>(pointDistance(from, to));
    const int32_t altitude = groundAltitude(stage, to.x, to.y);
    const int64_t climb = int64_t{altitude} - groundHeight;

    int64_t climbFrames = 0;
    if (climb > 0) {
        const float perFrame = 0.75f * s;
        climbFrames = perFrame > 1.0f ? static_cast<int64_t>(static_cast<float>(climb) / perFrame + 0.5f) : climb;
    }
    int64_t moveFrames = static_cast<int64_t>(dist / s + 0.5f);
    if (!playerControlled && !boosted && dist < static_cast<float>(radius - 2) && moveFrames < 4)
        moveFrames = static_cast<int64_t>(dist * 0.5f + 0.5f);
    const int32_t n = static_cast<int32_t>(std::clamp<int64_t>(std::max(climbFrames, moveFrames), 1, kMaxStepPoints));

    const double dx = static_cast<double>(to.x) - from.x, dy = static_cast<double>(to.y) - from.y;
    for (int32_t i = 1; i < n; ++i) {
        const double part = static_cast<double>(i) / n;
        stepPoints[i - 1] = {roundedCoordinate(from.x + dx * part), roundedCoordinate(from.y + dy * part)};
        stepHeights[i - 1] = roundedCoordinate(groundHeight + static_cast<double>(climb) * part);
    }
    stepPoints[n - 1] = to;
    stepHeights[n - 1] = altitude;
    stepIndex = 0;
    stepCount = n;
    stepIsSlide = 0;
    slideSkill = nullptr;
    slideFlashSkill = nullptr;
}

bool Unit::followStepPath() {
    if (stepIndex < 0 || stepIndex >= stepCount || stepCount > kMaxStepPoints) {
        stepIndex = kNoneValue;
        return false;
    }
    const Point p = stepPoints[stepIndex];
    if (stepIsSlide) {
        placeFootAt(*this, p.x, p.y);
    } else {
        const int32_t height = stepHeights[stepIndex];
        placeFootAt(*this, p.x, saturateInt32(int64_t{p.y} - height));
        footX = p.x;
        footY = p.y;
        groundHeight = height;
    }
    if (stepIndex == stepCount / 2) {
        const int32_t centreX = saturateInt32((int64_t{left} + right) / 2);
        if (slideFlashSkill && slideFlashSkill->time > 0) {
            const int32_t centreY = saturateInt32((int64_t{top} + bottom) / 2);
            FlashObj::spawnNamed(slideFlashSkill, owner, centreX, centreY);
            slideFlashSkill = nullptr;
        }
        if (slideSkill) {
            if (slideSkill->rush == 0)
                fireSkill(slideSkill, this, nullptr, angleBetween(centreX, bottom, stepPoints[0].x, stepPoints[0].y),
                          kNonePoint, 0);
            else
                RushMissile::launch(slideSkill, this, nullptr, kNonePoint, std::nullopt);
        }
    }
    if (++stepIndex < stepCount)
        return true;
    stepIndex = kNoneValue;
    stepIsSlide = 0;
    slideSkill = nullptr;
    slideFlashSkill = nullptr;
    return false;
}
