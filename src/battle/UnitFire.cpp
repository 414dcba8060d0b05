// A skill turned into one missile: where it starts, where it aims and which way it heads, its
// rectangle, its hit record and ray, its angle and the starting values of its motion.
#include "battle/BattleHost.h"
#include "battle/Missile.h"
#include "battle/Troop.h"
#include "battle/Unit.h"
#include "engine/GameMngBase.h"
#include "engine/GameWindow.h"
#include "base/Utility.h"
#include "engine/ui/CharaGeometry.h"
#include "gamedata/IntMath.h"
#include "gamedata/SkillData.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr double kFullTurn = 2 * kPi;
// The field bounds reach this far above the map, so that arcs and falling stones may start there.
constexpr int32_t kBoundsHeadroom = 256;
// An arc bulges to the left of its flight up to this heading and to the right from the second on.
constexpr double kArcLeftUpTo = 3 * kQuarterPi;
constexpr double kArcRightFrom = 5 * kQuarterPi;
constexpr double kCircleStartRadius = 32.0;

// Both coordinates must be the none value, unlike unit_checks::isNone, which tests only x.
bool isNonePoint(const Point& p) { return p.x == kNoneValue && p.y == kNoneValue; }

Point fireCentreOf(const Chara& c) { return {halfwayBetween(c.left, c.right), halfwayBetween(c.top, c.bottom)}; }

Point footOf(const Chara& c) { return {halfwayBetween(c.left, c.right), c.bottom}; }

Point offsetBy(const Point& p, const Point& d) {
    return {saturateInt32(int64_t{p.x} + d.x), saturateInt32(int64_t{p.y} + d.y)};
}

// Differences in 64 bits, so that far-off points cannot overflow.
double distanceOf(const Point& a, const Point& b) {
    const double dx = static_cast<double>(int64_t{a.x} - b.x);
    const double dy = static_cast<double>(int64_t{a.y} - b.y);
    return std::sqrt(dx * dx + dy * dy);
}

double headingFromTo(const Point& from, const Point& to) { return angleBetween(to.x, to.y, from.x, from.y); }

// Brings any angle into [0, 2π): -0.5 becomes 2π - 0.5.
double wrapAngle(double a) {
    a = std::fmod(a, kFullTurn);
    return a < 0 ? a + kFullTurn : a;
}

// Shifts by π/8 so each octant is centred on its direction: angle 0 gives 0, 0.5 gives trunc(1.14)
// = 1, and an angle just under 2π gives 8, which wraps to 0. NaN or infinite angles give 0.
int32_t unitFireOctantOf(double angle) {
    const double o = std::trunc((angle + kEighthPi) / kQuarterPi);
    if (!std::isfinite(o))
        return 0;
    return static_cast<int32_t>(static_cast<int64_t>(std::fmod(o, 8.0))) & 7;
}

// The offset that start_degree adds to the heading h for the shot.
double startDegreeOffset(const SkillData& s, double h, int32_t shot) {
    const double d = s.startDegree;
    // A swinging skill uses the degree as given. Type 2 mirrors it and type 3 mirrors it on odd
    // shots. Type 4 subtracts the heading, so the final angle becomes the degree itself. Other
    // types pick a side at random.
    if (s.moveSwing)
        return d;
    switch (s.startDegreeType) {
    case 1:
        return d;
    case 2:
        return kFullTurn - d;
    case 3:
        return shot % 2 != 0 ? kFullTurn - d : d;
    case 4:
        return d - h;
    default:
        return randomInt(0, 2) == 0 ? d : kFullTurn - d;
    }
}

// Sets the flight fields to their starting values before setUpMotion and fireSkill fill in the
// ones a skill uses.
void resetFlight(Missile& m) {
    m.subX = m.subY = 0.0;
    m.finished = 0;
    m.travelled = 0.0;
    m.fixedOrientation = 0;
    for (plat::Vec3& corner : m.rotatedCorners)
        corner = {};
    m.phase = 0.0;
    m.originX = m.originY = 0;
    m.radius = 0.0;
    m.height = 0.0;
    m.age = 0;
    m.homingLocked = 0;
    m.afterCount = 0;
    m.animCounter = 0;
    m.nextIndex = 0;
    m.rays = nullptr;
    m.rayOn = 0;
    m.rayStart = {};
    m.rayEnd = Unit::kNonePoint;
}

// The starting values of the missile's motion.
void setUpMotion(Missile& m, const SkillData& s, const Point& firerCentre, const Point& aim, int32_t shot) {
    // Presets the travelled distance so only the way to the aim is left: range 300 with the aim
    // 120 away gives 180.
    if (s.damage == -2 && s.nextLast)
        m.travelled = s.range - distanceOf(fireCentreOf(m), aim);
    switch (Missile::motionOf(s)) {
    case Missile::Motion::kCircle:
    case Missile::Motion::kSwing: {
        // The heading in whole degrees, shifted by 3600 so headings down to -3600 degrees still
        // give 0..359.
        m.phase = static_cast<double>((static_cast<int64_t>(std::trunc(m.heading / kDegree)) + 3600) % 360);
        m.radius = kCircleStartRadius;
        m.originX = firerCentre.x;
        m.originY = firerCentre.y;
        const auto type = s.yorozu.find("type");
        double bulge = s.height;
        // Without a yorozu type the bulge side is random; type 2 always flips it and type 3 flips
        // it on odd shots.
        if (type == s.yorozu.end()) {
            if (randomInt(0, 2) == 0)
                bulge = -bulge;
        } else if (type->second == 2 || (type->second == 3 && shot % 2 != 0)) {
            bulge = -bulge;
        }
        m.height = bulge;
        if (const auto radius = s.yorozu.find("radius"); radius != s.yorozu.end())
            m.radius = radius->second;
        // A swinging missile's radius is half its own height and overrides any yorozu radius.
        if (s.moveSwing)
            m.radius = std::abs(m.Chara::height()) / 2;
        break;
    }
    case Missile::Motion::kArc: {
        m.originX = firerCentre.x;
        m.originY = firerCentre.y;
        // Half the firer-to-aim distance, truncated; an aim 200 away gives radius 100. The height
        // percent then gives the bulge: height 30 gives 30, and height 0 gives half the radius,
        // 50.
        m.radius = static_cast<double>(static_cast<int64_t>(distanceOf(firerCentre, aim) / 2));
        // At its own firer the arc has no length: it lands at once.
        m.phase = s.speed == 0.0 || m.radius == 0.0 ? 180.0 : 0.0;
        const double bulge = s.height != 0 ? m.radius * s.height * 0.01 : m.radius / 2;
        if (m.heading <= kArcLeftUpTo)
            m.height = -bulge;
        else if (m.heading >= kArcRightFrom)
            m.height = bulge;
        else
            m.height = randomInt(0, 2) == 0 ? bulge : -bulge;
        m.rayEnd = aim;
        m.rayOn = 0;
        break;
    }
    case Missile::Motion::kDrop:
        m.height = s.speed == 0.0 ? 0 : s.height;
        // A falling missile starts lifted by its height: height 120 moves the top and bottom up
        // 120.
        if (s.speed >= 0.0 && m.height > 0) {
            const int32_t lift = truncToInt32(m.height);
            m.top = saturate(int64_t{m.top} - lift);
            m.bottom = saturate(int64_t{m.bottom} - lift);
        }
        break;
    case Missile::Motion::kStationary:
        if (s.origin)
            m.rayOn = 0;
        break;
    default:
        break;
    }
}

} // namespace

// Builds one missile from a skill fired by a unit or by another missile, whose attacker it keeps.
// It works out an aim point and heading, places the rectangle, then sets hit, ray, angle and
// motion before adding the missile to the firer's window. Returns nullptr without a skill, firer
// or window, or when no missile is acquired.
Missile* Unit::fireSkill(const SkillData* skill, Chara* firer, Chara* target, std::optional<double> heading,
                         Point aim, int32_t shot) {
    if (!skill || !firer || !firer->owner)
        return nullptr;
    const SkillData& s = *skill;
    Unit* firingUnit = dynamic_cast<Unit*>(firer);
    Missile* firingMissile = firingUnit ? nullptr : dynamic_cast<Missile*>(firer);
    Unit* attacker = firingUnit ? firingUnit : firingMissile ? firingMissile->hit.attacker : nullptr;

    // Centred skills measure from sprite centres, others from feet. A placed skill appears at its
    // aim instead of travelling there.
    const bool centred = s.center || s.moveArc || s.moveCircle || s.d360;
    const bool placed = s.moveDrop || (!s.moveArc && !s.moveCircle && s.speed == 0.0);
    const bool aimGiven = !isNonePoint(aim);
    const auto spot = [centred](const Chara& c) { return centred ? fireCentreOf(c) : footOf(c); };
    Point firerCentre = fireCentreOf(*firer);
    int32_t firerBottom = firer->bottom;
    Point origin = spot(*firer);

    Point p;
    // With a heading, a moving skill aims along it at the distance to the given aim, to the
    // target's centre, or at full range. A placed skill takes the aim, the target or the range
    // point directly. Without a heading the aim, the target or the firer itself is used.
    if (heading) {
        if (!placed) {
            const double d = aimGiven ? distanceOf(origin, aim)
                             : target ? distanceOf(origin, fireCentreOf(*target))
                                      : static_cast<double>(s.range);
            p = offsetBy(origin, polarOffset(*heading, d));
        } else {
            p = aimGiven ? aim : target ? spot(*target) : offsetBy(origin, polarOffset(*heading, s.range));
        }
    } else {
        p = aimGiven ? aim : spot(target ? *target : *firer);
    }
    if (s.origin && !placed)
        p = spot(*firer);

    const int32_t spread = s.randomSpace;
    double spreadDistance = s.range;
    // The spread first caps the point to the range, then shifts it a random distance between
    // randomSpaceMin and randomSpace in a random direction. Placed skills that start at the firer
    // move their origin, centre and bottom by the same shift.
    if (spread > 0) {
        spreadDistance = distanceOf(origin, p);
        if (spreadDistance > s.range)
            p = offsetBy(origin, polarOffset(headingFromTo(origin, p), s.range));
        const double theta = randomReal(0.0, kFullTurn);
        const Point shift = polarOffset(theta, randomInt(s.randomSpaceMin, spread));
        p = offsetBy(p, shift);
        if (placed && s.origin) {
            origin = offsetBy(origin, shift);
            firerCentre = offsetBy(firerCentre, shift);
            firerBottom = saturateInt32(int64_t{firerBottom} + shift.y);
        }
    }

    double h = 0.0;
    // A given heading is kept only when there is no spread; otherwise it points from origin to
    // aim, or is random when the two coincide.
    if (heading && spread <= 0)
        h = *heading;
    else if (p.x != origin.x || p.y != origin.y)
        h = headingFromTo(origin, p);
    else
        h = randomReal(0.0, kFullTurn);
    if (placed && s.damage == -3)
        p = offsetBy(origin, polarOffset(h, spreadDistance));
    // Caps the aim at the skill's range along the heading: an aim 500 away with range 200 is
    // pulled in to 200.
    if (distanceOf(origin, p) > s.range)
        p = offsetBy(origin, polarOffset(h, s.range));

    const int32_t w = s.w, ht = s.h;
    int32_t left = 0, top = 0;
    // A placed skill sits on its aim point; every other missile starts over its firer, centred or
    // standing on the firer's bottom. Width 64 at x 300 gives left 268.
    if (placed && !s.origin) {
        left = saturateInt32(int64_t{p.x} - w / 2);
        top = saturateInt32(centred ? int64_t{p.y} - ht / 2 : int64_t{p.y} - ht);
    } else {
        left = saturateInt32(int64_t{firerCentre.x} - w / 2);
        top = saturateInt32(centred ? int64_t{firerCentre.y} - ht / 2 : int64_t{firerBottom} - ht);
    }
    GameWindow* window = firer->owner;
    Missile* m = Missile::acquire(window, left, top, w, ht);
    if (!m)
        return nullptr;

    resetFlight(*m);
    m->hit = SkillHit{attacker, skill, 0, 1, 1};
    m->skill = skill;
    m->view = window->view();
    m->grid = window->model();
    BattleState* event = attacker ? attacker->gameEvent : nullptr;
    // Attack rays are drawn only for unit firers when forced, when the unit is selected or when
    // its troop is highlighted.
    if (firingUnit && s.ray != 0 && event &&
        (s.forceRay || firingUnit->selected || (firingUnit->troop && firingUnit->troop->highlighted))) {
        m->rays = &event->attackRays;
        m->rayOn = 1;
        m->rayStart = fireCentreOf(*firingUnit);
        m->rayEnd = kNonePoint;
    }

    double angle = h;
    if (s.startDegree != 0.0)
        angle = wrapAngle(angle + startDegreeOffset(s, h, shot));
    if (s.startRandomDegree != 0.0)
        angle += randomReal(0.0, 1.0) * s.startRandomDegree - s.startRandomDegree / 2;
    m->heading = angle;
    m->drawAngle = angle;
    m->aimX = p.x;
    m->aimY = p.y;
    m->setAlpha(s.a);
    // Only the low 24 bits of the colour are used.
    m->setColour(static_cast<uint32_t>(s.color) & 0xFFFFFF);
    m->target = target ? target : attacker;
    m->facing = unitFireOctantOf(angle);
    m->speed = m->startSpeed = s.speed;
    // Each shot takes the next2 entry given by its number modulo the list size.
    if (!s.next2.empty())
        m->nextIndex = static_cast<int32_t>(static_cast<size_t>(std::abs(int64_t{shot})) % s.next2.size());
    const Rect field = event ? event->battleBounds : Rect{};
    m->fieldBounds = {field.left, saturateInt32(int64_t{field.top} - kBoundsHeadroom), field.right, field.bottom};
    // Without homing, rotation or resizing the missile keeps one orientation, which lets a d360
    // missile compute its rotated corners once.
    m->fixedOrientation =
        s.homing == 0 && s.homing2 == 0.0 && s.rotate == 0.0 && s.resizeX == 0 && s.resizeY == 0 ? 1 : 0;
    setUpMotion(*m, s, firerCentre, p, shot);

    // A d360 missile not centred on its firer, or centred only at its end, starts half its height
    // out from the firer's centre along its drawing angle.
    if (s.d360 && (!s.center || s.centerAtEnd)) {
        const Point reach = offsetBy(fireCentreOf(*firer), polarOffset(m->drawAngle, std::abs(m->Chara::height()) / 2));
        m->moveCentreTo(reach.x, reach.y);
    }
    if (s.d360 && m->fixedOrientation)
        m->computeRotatedCorners();

    window->addChara(m);
    // Skills with a wait time do not play their sound here.
    if (!s.sound.empty() && s.waitTime == 0)
        runningManager().playRandomSound(s.sound, firer);
    return m;
}
