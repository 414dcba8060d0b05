/*
 * Keeps a person's flag on the world map as a chara whose foot is the bottom centre of the
 * person's spot object. init binds it to a window and game state and hides it, setPerson shows it
 * at the person's spot, and startMove copies the spot names of a route. act then runs each frame
 * and either bobs the idle flag above its foot or steps it toward the current route point.
 * Persons, destinations and points are looked up by id or name at each use, and onScreen_ guards
 * each removal from the owner.
 */
#include "world/HeroFlagObj.h"

#include "engine/GameMngBase.h"
#include "engine/GameWindow.h"
#include "engine/ImageAtlas.h"
#include "engine/ui/CharaGeometry.h"
#include "engine/ui/Sheet.h"
#include "gamedata/GameData.h"
#include "gamedata/SpotData.h"
#include "gamedata/UnitData.h"
#include "gamedata/WorldHooks.h"
#include "world/GraphSearch.h"
#include "world/Spot.h"
#include "world/WorldHost.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr int32_t kOrangeMark = 4;
constexpr int32_t kPurpleMark = 3;

int32_t cutTowardZero(double v) {
    return static_cast<int32_t>(std::trunc(v));
}

// Clamps a step to the distance left in either direction, so the last step lands on the point
// instead of past it: a step of 10 with 3 left gives 3, and with -4 left gives -4. The bound is
// taken in 64 bits, where the magnitude of the lowest 32-bit value fits.
int32_t limitTo(int32_t step, int32_t distance) {
    const int64_t limit = std::llabs(int64_t(distance));
    return static_cast<int32_t>(std::clamp<int64_t>(step, -limit, limit));
}

} // namespace

HeroFlagObj::HeroFlagObj() : Chara(nullptr, 0, 0, 0, 0) {}

HeroFlagObj::~HeroFlagObj() {
    if (onScreen_ && owner)
        owner->removeChara(this, false);
}

// A flag shown before is taken off the owner first, so binding it again leaves no stale entry
// there.
void HeroFlagObj::init(GameWindow* window, GameEvent* game) {
    if (onScreen_ && owner)
        owner->removeChara(this, false);
    onScreen_ = false;
    game_ = game;
    place(window, 0, 0, kSide, kSide);
    picture = ImageUV{};
    shown_ = false;
    personId.clear();
    destinationId.clear();
    bobCounter = 0;
    footX = footY = kNoneValue;
    route.clear();
    routeIndex = kNoneValue;
}

GameData* HeroFlagObj::gameData() const {
    return game_ ? worldHost().gameData(*game_) : nullptr;
}

Player* HeroFlagObj::player() const {
    return game_ ? worldHost().player(*game_) : nullptr;
}

UnitData* HeroFlagObj::person() const {
    GameData* data = gameData();
    if (personId.empty() || !data)
        return nullptr;
    return data->findPerson(personId);
}

SpotData* HeroFlagObj::battleDestination() const {
    GameData* data = gameData();
    if (destinationId.empty() || !data)
        return nullptr;
    return data->findSpot(destinationId);
}

// A route that findRoute left empty gives routeIndex 0 but no point, so the flag counts as idle
// and act resets the index.
bool HeroFlagObj::isMoving() const {
    return routeIndex != kNoneValue && routeIndex >= 0 && static_cast<size_t>(routeIndex) < route.size();
}

// A person without a spot keeps the old foot; after hide that foot is none, so the flag stays
// hidden. An already shown flag only changes person and picture here, and act's next bob moves it
// onto the new foot.
void HeroFlagObj::setPerson(UnitData* who, SpotData* destination) {
    if (who) {
        destinationId = destination ? destination->id : std::string();
    } else {
        GameData* data = gameData();
        who = data ? data->playerPerson : nullptr;
        destinationId.clear();
    }
    if (!who) {
        hide();
        return;
    }
    personId = who->id;
    picture = getImageUV(who->getImageName(true));
    routeIndex = kNoneValue;
    if (const SpotData* home = who->getSpot()) {
        const Spot* object = home->getMapObject();
        if (!object || !object->isShown()) {
            hide();
            return;
        }
        footX = halfwayBetween(object->left, object->right);
        footY = object->bottom;
    }
    if (footX == kNoneValue || footY == kNoneValue)
        return;
    if (shown_)
        return;
    shown_ = true;
    const int32_t w = width(), h = height();
    // The box stands on the foot at its bottom centre: with init's 32-pixel side, a foot of (100,
    // 200) gives left 84, top 168, right 116, bottom 200.
    left = saturate(int64_t(footX) - (w >> 1));
    top = saturate(int64_t(footY) - h);
    right = saturate(int64_t(left) + w);
    bottom = saturate(int64_t(top) + h);
    if (owner)
        owner->addChara(this);
    onScreen_ = true;
}

// The route is kept, but act does nothing while hidden, and setPerson or startMove resets
// routeIndex before any new march.
void HeroFlagObj::hide() {
    shown_ = false;
    personId.clear();
    destinationId.clear();
    bobCounter = 0;
    footX = footY = kNoneValue;
    if (onScreen_ && owner)
        owner->removeChara(this, false);
    onScreen_ = false;
}

void HeroFlagObj::markPersonSpot() {
    const UnitData* person = this->person();
    if (!person)
        return;
    const SpotData* home = person->getSpot();
    if (!home)
        return;
    Spot* object = home->getMapObject();
    if (!object || !object->isShown())
        return;
    object->mark.show(person->locationSpot.empty() ? kPurpleMark : kOrangeMark);
}

bool HeroFlagObj::startMove(SpotData* target, bool ownOnly) {
    if (!shown_)
        return false;
    // Brings the flag down from any bob lift onto its foot before marching.
    placeFoot(footX, footY);
    route.clear();
    routeIndex = 0;
    const UnitData* walker = person();
    if (const SpotData* home = walker ? walker->getSpot() : nullptr) {
        // The names are copied at once because the next findRoute call replaces the container it
        // returns; the first point is the person's own spot.
        for (const Spot* point : findRoute(home, target, ownOnly))
            route.push_back(point ? point->name : std::string());
    }
    playMarchSound();
    return true;
}

void HeroFlagObj::act() {
    if (!shown_)
        return;
    if (!isMoving()) {
        routeIndex = kNoneValue;
        // The counter runs 0, 2, ..., 94. The lift rises with it to 48 at 48, then falls as 48
        // minus the remainder: 50 gives 46, and 94 gives 2.
        bobCounter += 2;
        if (bobCounter >= kBobPeriod)
            bobCounter = 0;
        const int32_t lift = bobCounter < kBobHeight ? bobCounter : kBobHeight - bobCounter % kBobHeight;
        placeFoot(footX, saturate(int64_t(footY) - lift));
        return;
    }
    if (runningManager().isDialogBusy())
        return;
    Player* viewer = player();
    if (viewer && worldHost().isViewMoving(*viewer))
        return;
    // A point whose spot object is gone counts as reached where the flag stands.
    const Spot* point =
        game_ ? gameEventHooks().findSpotObject(*game_, route[static_cast<size_t>(routeIndex)]) : nullptr;
    const int32_t targetX = point ? halfwayBetween(point->left, point->right) : halfwayBetween(left, right);
    const int32_t targetY = point ? point->bottom : bottom;
    const int32_t dx = saturate(int64_t(targetX) - halfwayBetween(left, right));
    const int32_t dy = saturate(int64_t(targetY) - bottom);
    // The angle is measured from the +y direction, so sin gives the x share and cos the y share.
    // For dx = dy = 100 both are about 0.707, giving stepX trunc(7.57) = 7 and stepY -trunc(-6.57)
    // = 6.
    const double phi = std::atan2(double(dx), double(dy));
    // Adding 0.5 before cutting toward zero makes a full step left or down one pixel shorter.
    const int32_t stepX = limitTo(cutTowardZero(kStep * std::sin(phi) + 0.5), dx);
    const int32_t stepY = limitTo(-cutTowardZero(0.5 - kStep * std::cos(phi)), dy);
    if (stepX != 0 || stepY != 0) {
        moveBy(stepX, stepY);
        return;
    }
    // A point counts as reached only when both steps are zero, that is when the flag's bottom
    // centre stands on the point's.
    ++routeIndex;
    if (owner) {
        const Rect view = owner->getVisibleWorldRect();
        const Rect inner{
            saturate(int64_t(view.left) + kViewMargin), saturate(int64_t(view.top) + kViewMargin),
            saturate(int64_t(view.right) - kViewMargin), saturate(int64_t(view.bottom) - kViewMargin)};
        const Rect box{left, top, right, bottom};
        // When the box overlaps no part of the view shrunk by 128 on each side (a view 0..800 wide
        // keeps 128..672), the view is centred on the flag.
        if (!rectsOverlap(box, inner) && viewer)
            worldHost().scrollToCentre(*viewer, halfwayBetween(left, right), halfwayBetween(top, bottom));
    }
    playMarchSound();
    // Only a march with a battle destination ends here. Without one, routeIndex runs past the
    // route, isMoving turns false, and the next act resets the index and bobs. With one, the flag
    // hides even when the destination record is gone and no battle is prepared.
    if (!destinationId.empty() && static_cast<size_t>(routeIndex) >= route.size()) {
        if (game_ && battleDestination())
            worldHost().prepareBattle(*game_);
        hide();
    }
}

void HeroFlagObj::placeFoot(int32_t x, int32_t y) {
    if (owner && onScreen_) {
        owner->placeCharaFoot(this, x, y);
        return;
    }
    // Sums are formed in 64 bits before saturate, so a coordinate plus an offset is not cut to 32
    // bits first.
    const int32_t w = width(), h = height();
    left = saturate(int64_t(x) - (w >> 1));
    right = saturate(int64_t(left) + w);
    top = saturate(int64_t(y) - h);
    bottom = y;
}

void HeroFlagObj::moveBy(int32_t dx, int32_t dy) {
    if (owner && onScreen_) {
        owner->moveCharaBy(this, dx, dy);
        return;
    }
    left = saturate(int64_t(left) + dx);
    right = saturate(int64_t(right) + dx);
    top = saturate(int64_t(top) + dy);
    bottom = saturate(int64_t(bottom) + dy);
}

void HeroFlagObj::playMarchSound() {
    if (game_)
        worldHost().playSound(*game_, "army");
}
