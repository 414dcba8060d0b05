// A battle unit's skill modes and its use of skills: which skills a mode allows, the moment of
// use, the conditions of swords, missiles, heals, summons and charges, the lunge that goes with
// them and the bookkeeping after every use.
#include "battle/BattleHost.h"
#include "battle/BuiltinSkills.h"
#include "battle/FlyText.h"
#include "battle/Heal.h"
#include "battle/NewGameModel.h"
#include "battle/Person.h"
#include "battle/RushMissile.h"
#include "battle/SkillDamage.h"
#include "battle/SummonFlash.h"
#include "battle/Troop.h"
#include "battle/TroopWnd.h"
#include "battle/Unit.h"
#include "battle/UnitAttachments.h"
#include "battle/UnitChecks.h"
#include "engine/GameMngBase.h"
#include "base/Utility.h"
#include "engine/ui/CharaGeometry.h"
#include "gamedata/ContextSettings.h"
#include "gamedata/GameData.h"
#include "gamedata/IntMath.h"
#include "gamedata/SkillData.h"
#include "battle/SkillTargets.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>

namespace {

using unit_checks::isNone;
using unit_checks::isSingleSkill;

// A mode whose func equals this value forbids skills: useSkillWhenReady and strikeOnContact both
// return without using anything while it is set.
constexpr int32_t kModeForbid = BuiltinSkills::kDefaultOrderFunc;
// Modes with this func choose skills by their "attr". An empty attr is the standard mode,
// "special" allows special skills, and any other attr filters the list through keptByKindMode.
constexpr int32_t kModeKind = BuiltinSkills::kKindFunc;
// Caps the frames of one lunge. planSlide fills twice that many step points, so a lunge never uses
// more than 198 of them.
constexpr int32_t kMaxSlideFrames = 99;
// A special skill with this limit or more is never counted.
constexpr int32_t kUnlimitedSpecial = 100;
// Half the side of the square counted around the nearest enemy's foot when deciding whether a
// special skill is worth using. The cap below limits the opposing living count used as the
// divisor.
constexpr int32_t kCrowdHalfSize = 200;
constexpr int32_t kCrowdCountCap = 500;
// Half the side of the square looked at under the shot marker when a heal picks its target by
// hand.
constexpr int32_t kShotPickHalfSize = 16;
// The circle mark shown while a reload runs. It is cleared with kNoneValue when the reload ends.
constexpr int32_t kReloadCircle = 5;
constexpr int32_t kUseBlinkFrames = 20;
// One unit step per facing octant, as {dx, dy}. Octant 0 steps along negative y, and the next
// octants go around the eight neighbours in turn.
constexpr int32_t kUnitSkillsOctantSteps[8][2] = {{0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}};

// The marker counts only when the unit's side has a player and that player shows the lock-on.
bool shotMarkerShown(const Unit& unit) {
    const Player* player = battleHost().playerOf(unit.side);
    return player && battleHost().lockOnShown(*player);
}

// A null mode also counts as standard.
bool isStandardMode(const SkillData* mode) {
    return !mode || (mode->func == kModeKind && mode->attr.empty());
}

bool isForbiddingMode(const SkillData* mode) {
    return mode && mode->func == kModeForbid;
}

bool isKindMode(const SkillData* mode, const char* attr) {
    return mode && mode->func == kModeKind && mode->attr == attr;
}

// Heal attrs that cure a status. "care" modes keep these, and "powerup" keeps every other non-hp
// heal.
bool isAilmentName(const std::string& attr) {
    return attr == "poi" || attr == "para" || attr == "ill" || attr == "conf" || attr == "sil" ||
           attr == "stone" || attr == "fear" || attr == "all";
}

// Whether a kind mode's "attr" keeps the skill in the usable list.
bool keptByKindMode(const std::string& kind, const SkillData& s) {
    // Any kind not listed here keeps every skill. "special" is handled in setSkillMode before any
    // filtering.
    if (kind == "sword")
        return s.func == SkillData::kSword;
    if (kind == "bow")
        return s.func == SkillData::kMissile && s.mp == 0;
    if (kind == "magic")
        return s.func == SkillData::kMissile && s.mp != 0;
    if (kind == "heal")
        return s.func == SkillData::kHeal && s.attr == "hp";
    if (kind == "care")
        return s.func == SkillData::kHeal && isAilmentName(s.attr);
    if (kind == "powerup")
        return s.func == SkillData::kHeal && s.attr != "hp" && !isAilmentName(s.attr);
    if (kind == "summon")
        return s.func == SkillData::kSummon;
    return true;
}

// The foot is the horizontal middle of the bounding box at its bottom edge. Every distance and
// heading in this file is measured between feet.
Point skillFootOf(const Chara& c) {
    return {halfwayBetween(c.left, c.right), c.bottom};
}

// Adds in 64 bits and saturates, so an offset near the int32 limits clamps instead of wrapping.
Point unitSkillsOffsetPoint(const Point& p, const Point& d) {
    return {saturateInt32(int64_t{p.x} + d.x), saturateInt32(int64_t{p.y} + d.y)};
}

double skillDistanceOf(const Point& a, const Point& b) {
    return distanceBetween(a.x, a.y, b.x, b.y);
}

// The direction from `from` toward `to`.
double headingToward(const Point& to, const Point& from) {
    return angleBetween(to.x, to.y, from.x, from.y);
}

// Adding an eighth turn centres each octant on a multiple of a quarter turn. For example, 0.3 rad
// gives trunc(0.69/0.785)=0 and 0.5 rad gives 1. A non-finite angle falls back to 0, and masking
// with 7 maps negative results onto 0..7: -1.2 rad gives -1, which becomes 7.
int32_t skillOctantOf(double angle) {
    const double o = std::trunc((angle + kEighthPi) / kQuarterPi);
    if (!std::isfinite(o))
        return 0;
    return static_cast<int32_t>(static_cast<int64_t>(std::fmod(o, 8.0))) & 7;
}

// A skill never used yet counts zero uses.
int32_t usesOf(const Unit& u, const SkillData* skill) {
    const auto found = u.specialUses.find(skill);
    return found == u.specialUses.end() ? 0 : found->second;
}

// With a summonMax of zero or less, summons are full from the start.
bool summonsFull(const Unit& u) {
    return static_cast<int64_t>(u.children.size()) >= u.summonMax;
}

Rect unitSkillsSquareAround(const Point& p, int32_t half) {
    return {saturateInt32(int64_t{p.x} - half), saturateInt32(int64_t{p.y} - half),
            saturateInt32(int64_t{p.x} + half), saturateInt32(int64_t{p.y} + half)};
}

// "next", else one of "next2" at random; empty without either.
std::string followUpName(const SkillData& s) {
    if (!s.next.empty())
        return s.next;
    if (s.next2.empty())
        return {};
    const int32_t count = static_cast<int32_t>(std::min<size_t>(s.next2.size(), INT32_MAX));
    return s.next2[static_cast<size_t>(randomInt(0, count))];
}

// Null when the name is empty or the unit has no game data. Callers treat null as "no follow-up"
// or "no pair".
const SkillData* skillNamed(const Unit& u, const std::string& name) {
    if (name.empty() || !u.gameData)
        return nullptr;
    return u.gameData->getSkill(name);
}

// A single missile or a volley of the skill.
void fireOrLaunch(const SkillData* skill, Unit* firer, Unit* target, Point aim,
                  std::optional<double> heading) {
    if (skill->rush == 0) {
        Unit::fireSkill(skill, firer, target, isNone(aim) ? heading : std::nullopt, aim, 0);
        return;
    }
    if (isNone(aim))
        RushMissile::launch(skill, firer, target, Unit::kNonePoint, heading);
    else
        RushMissile::launch(skill, firer, target, aim, std::nullopt);
}

// The pair skill goes off with the skill.
void firePair(Unit& u, const SkillData& s, Unit* target, Point aim = Unit::kNonePoint,
              std::optional<double> heading = std::nullopt) {
    // The pair skill receives the heading only if it is itself troop-aimed.
    const SkillData* pair = skillNamed(u, s.pairNext);
    if (pair)
        fireOrLaunch(pair, &u, target, aim, pair->troopRadian ? heading : std::nullopt);
}

// Tried by its kind; charges and status skills are not used this way.
bool useByKind(Unit& u, const SkillData* skill) {
    // A false result lets callers go on to the next skill in their list.
    switch (skill->func) {
    case SkillData::kSword:
        return u.useSword(skill);
    case SkillData::kMissile:
        return u.useMissile(skill);
    case SkillData::kHeal:
        return u.useHeal(skill);
    case SkillData::kSummon:
        return u.useSummon(skill);
    default:
        return false;
    }
}

// The follow-up of a sword or charge skill goes off now or rides the lunge to its far end.
void lungeWithFollowUp(Unit& u, const SkillData* skill, const Point& aim, double fraction) {
    // With nextFirst, the follow-up goes off at once toward the aim. Otherwise planSlide stores it
    // as slideSkill, so it goes with the lunge instead.
    const Point foot = skillFootOf(u);
    const SkillData* carried = nullptr;
    if (const SkillData* next = skillNamed(u, followUpName(*skill))) {
        if (skill->nextFirst) {
            if (next->rush == 0)
                Unit::fireSkill(next, &u, nullptr, headingToward(aim, foot), Unit::kNonePoint, 0);
            else
                RushMissile::launch(next, &u, nullptr, Unit::kNonePoint, std::nullopt);
        } else {
            carried = next;
        }
    }
    u.planSlide(aim, carried, foot, skill, fraction);
}

} // namespace

// Only player-controlled units change mode. Every early rejection leaves usableSkills and the
// current mode untouched.
bool Unit::setSkillMode(const SkillData* mode) {
    if (!playerControlled)
        return false;
    // The special mode keeps the whole list and forgets the previous mode, so a later return has
    // nothing to go back to.
    if (isKindMode(mode, "special")) {
        if (!hasSpecial)
            return false;
        usableSkills = skills;
        previousSkillMode = BuiltinSkills::emptySkill();
        skillMode = mode;
        return true;
    }
    // A kind mode is refused when the unit has no skill of that kind. "summon" is also refused
    // when no child slot is free, unless the mode itself is a special.
    const bool kindMode = mode && mode->func == kModeKind && !mode->attr.empty();
    if (kindMode) {
        const std::string& kind = mode->attr;
        if ((kind == "sword" && !hasSword) || (kind == "bow" && !hasBow) || (kind == "magic" && !hasMagic) ||
            ((kind == "heal" || kind == "care" || kind == "powerup") && !hasHeal))
            return false;
        if (kind == "summon" && (!hasSummon || (mode->special == 0 && summonsFull(*this))))
            return false;
    } else if (isSingleSkill(mode)) {
        // A single-skill mode needs a known skill that still has uses left. For a summon, it also
        // needs room for another child, unless the skill is special.
        if (!knownSkills.count(mode))
            return false;
        if (mode->special > 0 && usesOf(*this, mode) >= mode->special)
            return false;
        if (mode->func == SkillData::kSummon && (!hasSummon || (mode->special == 0 && summonsFull(*this))))
            return false;
    }

    usableSkills.clear();
    for (const SkillData* s : skills) {
        if (!kindMode || keptByKindMode(mode->attr, *s))
            usableSkills.push_back(s);
    }
    // When the filter keeps nothing, the full list is restored and the mode stays as it was.
    if (usableSkills.empty()) {
        usableSkills = skills;
        return false;
    }
    // A special mode fills the gauge when no reload is running, so the next check acts on the
    // order at once.
    if (reloadTimer == 0 && mode && mode->special > 0)
        skillGauge = unitActionBdr;
    // A single limited special is never stored as the previous mode. useOrderedSpecial returns to
    // this value after one use, so the special cannot chain into itself.
    previousSkillMode =
        isSingleSkill(skillMode) && skillMode->special > 0 ? BuiltinSkills::emptySkill() : skillMode;
    skillMode = mode;
    return true;
}

void Unit::resetSkillMode() {
    usableSkills = skills;
    skillMode = BuiltinSkills::emptySkill();
}

void Unit::resetUsableSkills() {
    usableSkills = skills;
}

// A special of zero or less means unlimited uses.
bool Unit::canUseSpecial(const SkillData* skill) const {
    if (!knownSkills.count(skill))
        return false;
    return skill->special <= 0 || usesOf(*this, skill) < skill->special;
}

// erase returns zero when the skill was not blocked, and only then is it inserted. Each call
// therefore flips the state. An unknown skill is rejected.
bool Unit::toggleSkillBlocked(const SkillData* skill) {
    if (!knownSkills.count(skill))
        return false;
    if (!blockedSkills.erase(skill))
        blockedSkills.insert(skill);
    return true;
}

// Leaves out exhausted specials and, while children are full, summons that are not special.
std::vector<const SkillData*> Unit::availableSkills() const {
    std::vector<const SkillData*> out;
    for (const SkillData* s : skills) {
        if (s->special > 0 && usesOf(*this, s) >= s->special)
            continue;
        if (s->func == SkillData::kSummon && s->special == 0 && summonsFull(*this))
            continue;
        out.push_back(s);
    }
    return out;
}

// The gauge must reach unitActionBdr. It is emptied even when nothing gets used, so each fill buys
// exactly one attempt.
void Unit::useSkillWhenReady() {
    if (skillGauge < unitActionBdr)
        return;
    skillGauge = 0;
    if (isForbiddingMode(skillMode) || delayTimer > 0)
        return;
    const bool specialMode = isKindMode(skillMode, "special");
    const bool confused = inAilment(kConfusion);
    // Computer units, confused units and the special mode try the list in order, and the first
    // success ends the turn. In special mode, non-special skills are skipped, and each special
    // must pass specialConditionsMet.
    if (!playerControlled || confused || specialMode) {
        // By index: a summoner without room may reset the list, and then ends the walk.
        for (size_t i = 0; i < usableSkills.size(); ++i) {
            const SkillData* s = usableSkills[i];
            if (specialMode && s->special == 0)
                continue;
            if (s->special > 0 && !specialConditionsMet(s))
                continue;
            if (useByKind(*this, s))
                return;
        }
        // A player's special mode that used nothing goes on to the normal walk below. Every other
        // case stops here.
        if (!specialMode || !playerControlled)
            return;
    }
    // A single-skill mode tries only that skill, whatever the result.
    if (isSingleSkill(skillMode)) {
        useByKind(*this, skillMode);
        return;
    }
    // A unit with an enemy beside it waits while its order timer runs, if its target lies more
    // than 64 beyond its radius.
    if (adjacentEnemy && orderTimer > 0 && targetDistance > static_cast<double>(radius) + 64.0)
        return;
    const bool summonMode = isKindMode(skillMode, "summon");
    // The player's normal walk never uses specials or blocked skills, and uses summons only in
    // summon mode.
    for (size_t i = 0; i < usableSkills.size(); ++i) {
        const SkillData* s = usableSkills[i];
        if (s->special > 0 || blockedSkills.count(s))
            continue;
        if (s->func == SkillData::kSummon && !summonMode)
            continue;
        if (useByKind(*this, s))
            return;
    }
}

// Runs only for a single special ordered as the mode, and only when the gauge is full. The gauge
// is spent before any other check.
bool Unit::useOrderedSpecial() {
    if (!isSingleSkill(skillMode) || skillMode->special == 0 || skillGauge < unitActionBdr)
        return false;
    skillGauge = 0;
    const SkillData* ordered = skillMode;
    if (escaping) {
        resetSkillMode();
        return false;
    }
    // An order already used up clears the mode and reports true, so the caller treats the turn as
    // taken.
    if (usesOf(*this, ordered) >= ordered->special) {
        resetSkillMode();
        return true;
    }
    // Delay and reload count down one step per gauge fill while an order waits.
    if (delayTimer > 0) {
        --delayTimer;
        return false;
    }
    if (reloadTimer > 0) {
        if (--reloadTimer == 0)
            updateCircleMark(kNoneValue);
        return false;
    }
    // Forces a fresh target search before the ordered skill is tried. Afterwards the mode returns
    // to the one saved by setSkillMode.
    searchCounter = unitSearchBdr;
    chooseTarget();
    const bool used = useByKind(*this, ordered);
    setSkillMode(previousSkillMode);
    return used;
}

// Limits of 100 or more pass at once. Otherwise the checks run in order: uses left; heals and
// summons, or no enemy at all, pass; a static or motionless enemy fails; an enemy in attack range
// while hit points are below half passes; an enemy beyond check+64 fails.
bool Unit::specialConditionsMet(const SkillData* skill) const {
    const SkillData& s = *skill;
    if (s.special >= kUnlimitedSpecial)
        return true;
    if (usesOf(*this, skill) >= s.special)
        return false;
    if (!nearestEnemy || s.func == SkillData::kHeal || s.func == SkillData::kSummon)
        return true;
    if (nearestEnemy->isStatic || nearestEnemy->speed == 0)
        return false;
    // No hit points at all counts as below half.
    const bool belowHalf = maxHp <= 0 || int64_t{hp} * 2 < int64_t{maxHp};
    if (attackRange > targetDistance && belowHalf)
        return true;
    if (static_cast<double>(s.check) + 64.0 < targetDistance)
        return false;
    const NewGameModel* index = spatialIndex();
    if (!index || !side)
        return false;
    // The mask depends on whether the unit's side is the player or the second computer side.
    const int32_t mask =
        side->kind == Person::kPlayerKind || side->kind == Person::kSecondComputerKind ? 2 : 5;
    std::vector<Unit*> crowd;
    index->unitsInRect(unitSkillsSquareAround(skillFootOf(*nearestEnemy), kCrowdHalfSize), mask, nullptr, &crowd);
    // The crowd must reach unitSpecialusePer percent of the opposing living units, capped at 500.
    // For example, 30 units in the square against 60 living gives 30*100/60=50. Without an
    // opponent the divisor is zero, and the check fails.
    const int64_t cap = side->opponent ? std::min(side->opponent->livingUnits, kCrowdCountCap) : 0;
    if (cap <= 0)
        return false;
    return static_cast<int64_t>(crowd.size()) * 100 / cap >= unitSpecialusePer;
}

// Only swords, and never specials, are used on contact. A player in a single-skill mode may use
// only that skill.
bool Unit::strikeOnContact() {
    if (isForbiddingMode(skillMode) || inAilment(kStone))
        return false;
    const bool onlyMode = playerControlled && isSingleSkill(skillMode);
    for (size_t i = 0; i < usableSkills.size(); ++i) {
        const SkillData* s = usableSkills[i];
        if (s->special > 0 || (onlyMode && s != skillMode))
            continue;
        if (s->func == SkillData::kSword && useSword(s))
            return true;
    }
    return false;
}

// The charge needs at least c->height walk frames, and the enemy must lie within one octant of the
// facing. The expression is the circular octant distance: facing 7 against octant 0 gives
// 4-|7-4|=1, which passes.
bool Unit::tryCharge() {
    const SkillData* c = chargeSkill;
    Unit* e = adjacentEnemy;
    if (!c || !e || walkCounter < c->height)
        return false;
    const Point foot = skillFootOf(*this);
    const Point aim = skillFootOf(*e);
    const int32_t o = skillOctantOf(headingToward(aim, foot));
    if (4 - std::abs(std::abs(facing - o) - 4) > 1)
        return false;
    // A rushing charge keeps the walk beyond one height, capped at rush heights. For example,
    // height 10, rush 3 and walk 50 leave min(50,30)-10=20. Otherwise the walk restarts from zero.
    walkCounter =
        c->rush > 0 ? saturateInt32(std::min(int64_t{walkCounter}, int64_t{c->rush} * c->height) - c->height)
                    : 0;
    slideFlashSkill = c;
    // Without a slide value the charge lunges the full distance. planSlide still limits it to
    // twice the radius.
    lungeWithFollowUp(*this, c, aim, c->slide != 0 ? c->slide / 100.0 : 1.0);
    hit = {this, c, 0, 1, 1};
    // Damage applies only for a non-negative damage value with a strength kind set.
    if (c->damage >= 0 && c->strKind != 0)
        applySkillDamage(hit, e);
    firePair(*this, *c, e);
    afterSkillUse(c);
    return true;
}

bool Unit::useSword(const SkillData* skill) {
    const SkillData& s = *skill;
    // Skills that cost magic points are blocked by silence and by a shortfall.
    if (s.mp != 0 && (inAilment(kSilence) || mp < s.mp))
        return false;
    Unit* e = adjacentEnemy;
    if (!e)
        return false;
    const Point foot = skillFootOf(*this);
    Point aim = skillFootOf(*e);
    // A computer unit in stance 0 keeps chasing the struck enemy. Every other unit drops its
    // chase.
    if (!playerControlled && stance == 0) {
        chasePoint = aim;
        chaseTarget = e;
    } else {
        clearChase();
    }
    const double toward = headingToward(aim, foot);
    facing = skillOctantOf(toward);
    mp = saturateInt32(int64_t{mp} - s.mp);
    walkCounter = 0;
    // A rush above 1 queues rush-1 forced repeats, unless repeats from a forced skill are still
    // pending.
    if (s.rush > 1 && !(forcedSkill && forcedSkillCount > 0)) {
        forcedSkill = skill;
        forcedSkillCount = s.rush - 1;
    }
    // An illusion miss deals no damage. The lunge instead heads 32 away from the foot, at a random
    // angle up to three quarter turns past the true heading.
    if (inAilment(kIllusion) && randomInt(0, 100) < unitIllusionMiss) {
        aim = unitSkillsOffsetPoint(foot, polarOffset(toward + randomReal(0.0, 1.0) * 3.0 * kHalfPi, 32.0));
    } else {
        hit = {this, skill, 0, 1, 1};
        if (s.damage >= 0 && s.strKind != 0)
            applySkillDamage(hit, e);
    }
    if (!s.sound.empty())
        runningManager().playRandomSound(s.sound, this);
    // A sword without a slide value lunges 0.6 of the way, before planSlide clamps the distance to
    // the radius.
    lungeWithFollowUp(*this, skill, aim, s.slide != 0 ? s.slide / 100.0 : 0.6);
    firePair(*this, s, e);
    afterSkillUse(skill);
    return true;
}

bool Unit::useMissile(const SkillData* skill) {
    const SkillData& s = *skill;
    if (s.far && adjacentEnemy)
        return false;
    if (s.allfunc)
        return useMissileOnAll(skill);
    Unit* n = nearestEnemy;
    if (!n)
        return false;
    if (s.gunDelay > 0 && reloadTimer > 0)
        return false;
    // Player units and specials need the full cost up front. Computer units are checked for cost
    // further down.
    if ((playerControlled || s.special > 0) && s.mp > mp)
        return false;
    const Point p = currentShotPoint();
    const Point foot = skillFootOf(*this);
    const Point enemyFoot = skillFootOf(*n);
    // Beyond the check range, only a player may still fire. This is allowed for an aimed
    // non-special with range in a non-standard mode, for a negative special, or for a special used
    // in special mode.
    if (skillDistanceOf(foot, enemyFoot) > s.check) {
        const bool freeReach = playerControlled &&
                               ((s.special == 0 && s.range > 0 && !isStandardMode(skillMode) && !isNone(p)) ||
                                s.special < 0 || (s.special > 0 && isKindMode(skillMode, "special")));
        if (!freeReach)
            return false;
    }
    // A true result here ends the caller's walk without firing, so a regenerating caster waits. A
    // unit with a bow returns false, so its walk can try the next skill.
    if (!playerControlled && mp < s.mp) {
        if (hasBow)
            return false;
        // A caster that regains magic points waits for them rather than trying its next skill.
        return mprec > 0;
    }
    // The heading comes from the shot marker first. Next comes the troop heading for a player's
    // troop-aimed skill, unless orderMode is 2, and the player's own heading when the unit is
    // selected. Otherwise it points at the enemy's foot.
    double h = 0.0;
    if (!isNone(p))
        h = headingToward(p, foot);
    else if (playerControlled && s.troopRadian && troop && orderMode != 2)
        h = selected ? playerOrderHeading(*this) : troop->heading;
    else
        h = headingToward(enemyFoot, foot);
    facing = skillOctantOf(h);
    // lineCheck remembers the sight test: 0 means not yet tested, 1 means clear and 2 means
    // blocked. The space test runs at most once until something resets the value. forceFire skips
    // it.
    if (!s.forceFire) {
        if (lineCheck == 2)
            return false;
        if (lineCheck == 0) {
            const NewGameModel* index = spatialIndex();
            if (index && index->blockedAhead(this, h)) {
                if (playerControlled)
                    FlyText::spawnMessage(this, "t_cept", false, 0);
                lineCheck = 2;
                return false;
            }
            lineCheck = 1;
        }
    }
    mp = saturateInt32(int64_t{mp} - s.mp);
    // A missile's slide moves the firer along the firing heading, by the slide distance.
    if (s.slide != 0)
        planSlide(unitSkillsOffsetPoint(foot, polarOffset(h, s.slide)), nullptr, foot, skill, 1.0);
    const std::optional<double> heading = s.troopRadian ? std::optional<double>(h) : std::nullopt;
    fireOrLaunch(skill, this, n, p, heading);
    firePair(*this, s, n, p, h);
    afterSkillUse(skill);
    return true;
}

bool Unit::useMissileOnAll(const SkillData* skill) {
    const SkillData& s = *skill;
    // Paralysis blocks skills without a cost, and silence blocks skills with one.
    if ((inAilment(kParalysis) && s.mp == 0) || (inAilment(kSilence) && s.mp != 0) || s.mp > mp)
        return false;
    Person* aimed = side ? side->opponent : nullptr;
    // Confusion may turn the volley on the unit's own side.
    if (inAilment(kConfusion) && randomInt(0, 100) < unitConfusionMiss)
        aimed = side;
    if (!aimed)
        return false;
    const Point foot = skillFootOf(*this);
    bool any = false;
    // By index: a missile's hit may add summoned units to the list.
    for (size_t i = 0; i < aimed->units.size(); ++i) {
        Unit* u = aimed->units[i];
        if (!u || u->dead || skillDistanceOf(skillFootOf(*u), foot) > s.range)
            continue;
        fireSkill(skill, this, u, std::nullopt, kNonePoint, 0);
        any = true;
    }
    if (!any)
        return false;
    mp = saturateInt32(int64_t{mp} - s.mp);
    if (s.slide != 0) {
        // The slide follows the facing octant step scaled by the slide value, so a diagonal goes
        // farther. For example, slide 40 at octant 1 gives (-40,-40).
        const int32_t* d = kUnitSkillsOctantSteps[facing & 7];
        const Point reach{saturateInt32(int64_t{s.slide} * d[0]), saturateInt32(int64_t{s.slide} * d[1])};
        planSlide(unitSkillsOffsetPoint(foot, reach), nullptr, foot, skill, 1.0);
    }
    firePair(*this, s, nullptr);
    afterSkillUse(skill);
    return true;
}

bool Unit::useSummon(const SkillData* skill) {
    const SkillData& s = *skill;
    // Summoning is refused while the side's living units exceed btlUnitmax.
    if ((s.far && adjacentEnemy) || inAilment(kConfusion) || (inAilment(kParalysis) && s.mp == 0) ||
        (inAilment(kSilence) && s.mp != 0) || (side && side->livingUnits > btlUnitmax))
        return false;
    // With no free child slot, a computer unit fails so it can try another skill. A player in
    // special mode reports true without summoning. Any other player drops the mode, refreshes the
    // troop window and also reports true.
    if (s.special == 0 && summonsFull(*this)) {
        if (!playerControlled)
            return false;
        if (isKindMode(skillMode, "special"))
            return true;
        resetSkillMode();
        troopWnd.refresh();
        return true;
    }
    if ((playerControlled || s.special > 0) && s.mp > mp)
        return false;
    const Point p = currentShotPoint();
    const Point foot = skillFootOf(*this);
    // A summon with a check range and no shot point needs the nearest enemy within that range.
    if (s.check != 0 && isNone(p)) {
        if (!nearestEnemy || skillDistanceOf(foot, skillFootOf(*nearestEnemy)) > s.check)
            return false;
    }
    if (!playerControlled && mp < s.mp)
        return mprec > 0;
    mp = saturateInt32(int64_t{mp} - s.mp);
    // The summon aims at the shot point or, when a check range is set, at the nearest enemy's
    // foot.
    Point q = p;
    if (isNone(q) && s.check != 0 && nearestEnemy)
        q = skillFootOf(*nearestEnemy);
    if (s.rush == 0)
        summonUnits(skill, this, foot.x, foot.y, q);
    else
        RushMissile::launch(skill, this, nearestEnemy, q, std::nullopt);
    hit = {this, skill, 0, 1, 1};
    // Summoning always grants experience from the unit's magic value.
    gainExperience(hit, this, magic, magic);
    firePair(*this, s, nullptr);
    afterSkillUse(skill);
    return true;
}

namespace {

// The heal targets the skill helps, in its order when it has one, with their distances.
std::vector<TargetCandidate> healCandidates(const Unit& u, const SkillData& s) {
    std::vector<TargetCandidate> candidates;
    candidates.reserve(u.healTargets.size());
    for (const HealTarget& t : u.healTargets)
        candidates.push_back({t.unit, t.distance});
    orderTargets(s, candidates);
    return candidates;
}

// Both ends are inclusive, so a minimum above the range leaves every target out of reach.
bool withinHealReach(const SkillData& s, double d) {
    return s.randomSpaceMin <= d && d <= s.range;
}

} // namespace

bool Unit::useHeal(const SkillData* skill) {
    const SkillData& s = *skill;
    if (s.far && adjacentEnemy)
        return false;
    if (s.allfunc)
        return healAll(skill);
    if (healTargets.empty() || (inAilment(kParalysis) && s.mp == 0) || (inAilment(kSilence) && s.mp != 0))
        return false;
    if ((playerControlled || s.special > 0) && s.mp > mp)
        return false;
    std::vector<TargetCandidate> candidates = healCandidates(*this, s);
    Unit* v = nullptr;
    const Point p = currentShotPoint();
    // A target under the shot marker wins if it is in reach. The marker square is half
    // kShotPickHalfSize on each side.
    if (!isNone(p)) {
        const Unit* under =
            Person::collectUnitsInRect(spatialIndex(), unitSkillsSquareAround(p, kShotPickHalfSize), nullptr);
        for (const TargetCandidate& c : candidates) {
            if (under && c.unit == under && withinHealReach(s, c.order))
                v = c.unit;
        }
    }
    if (!v) {
        // When targetLess is set and there are more than four candidates, the first four of the
        // order are shuffled in place, so the first reachable pick varies among them.
        if (s.targetLess && candidates.size() > 4) {
            std::vector<TargetCandidate> firstFour(candidates.begin(), candidates.begin() + 4);
            randomShuffle(firstFour);
            std::copy(firstFour.begin(), firstFour.end(), candidates.begin());
        }
        for (const TargetCandidate& c : candidates) {
            if (withinHealReach(s, c.order)) {
                v = c.unit;
                break;
            }
        }
    }
    if (!v)
        return false;
    // As with missiles, a computer healer short of magic points waits when it regains them.
    if (!playerControlled && mp < s.mp)
        return mprec > 0;
    facing = skillOctantOf(headingToward(skillFootOf(*v), skillFootOf(*this)));
    mp = saturateInt32(int64_t{mp} - s.mp);
    spawnHeal(skill, this, v);
    firePair(*this, s, nullptr);
    afterSkillUse(skill);
    return true;
}

bool Unit::healAll(const SkillData* skill) {
    const SkillData& s = *skill;
    if (healTargets.empty() || (inAilment(kParalysis) && s.mp == 0) || (inAilment(kSilence) && s.mp != 0) ||
        s.mp > mp)
        return false;
    std::vector<TargetCandidate> kept;
    kept.reserve(healTargets.size());
    for (const HealTarget& t : healTargets) {
        const TargetCandidate c{t.unit, t.distance};
        // Null units, skipped units and units out of reach are dropped. Magic points are paid once
        // for the whole group, after every heal is spawned.
        if (c.unit && !(s.targetSkip && s.targetSkip(c)) && withinHealReach(s, c.order))
            kept.push_back(c);
    }
    if (kept.empty())
        return false;
    for (const TargetCandidate& c : kept)
        spawnHeal(skill, this, c.unit);
    mp = saturateInt32(int64_t{mp} - s.mp);
    firePair(*this, s, nullptr);
    afterSkillUse(skill);
    return true;
}

void Unit::planSlide(const Point& aim, const SkillData* carried, const Point& from, const SkillData* skill,
                     double fraction) {
    // The step table runs out to the far point and back again, in 2*n steps. stepIsSlide marks it
    // as a lunge.
    slideSkill = carried;
    stepIsSlide = 1;
    stepIndex = 0;
    const SkillData& s = *skill;
    // Single precision, as the game's arithmetic runs.
    float d = static_cast<float>(skillDistanceOf(from, aim) * fraction);
    float v = 4.0f;
    const bool sword = s.func == SkillData::kSword;
    const bool charge = s.func == SkillData::kCharge;
    // A sword lunges at most its radius at 10% of that distance per frame, so about 10 frames. A
    // charge lunges at most twice the radius at 12% per frame, giving ceil(1/0.12)=9 frames.
    if (sword) {
        d = std::min(d, static_cast<float>(radius));
        v = 0.1f * d;
    } else if (charge) {
        d = std::min(d, 2.0f * static_cast<float>(radius));
        v = 0.12f * d;
    }
    // For swords and charges, slideSpeed is a fraction of the distance per frame. For anything
    // else it is an absolute speed.
    if (s.slideSpeed != 0.0)
        v = sword || charge ? d * static_cast<float>(s.slideSpeed) : static_cast<float>(s.slideSpeed);
    // A negative delay would leave no frame at all: the lunge starts at once.
    const int32_t delay = std::clamp(s.slideDelay, 0, kMaxSlideFrames);
    // Without a distance or a speed the lunge only waits out its delay.
    double frames = delay + 1;
    // For example, a sword with radius 40 aimed 30 away has d=30 and v=3. With no delay that makes
    // 10 frames, so n=10 and stepCount is 20.
    if (d > 0.0f && v > 0.0f && std::isfinite(d / v))
        frames = std::max(std::ceil(static_cast<double>(d / v)) + delay, frames);
    const int32_t n = static_cast<int32_t>(std::min<double>(frames, kMaxSlideFrames));
    stepCount = 2 * n;

    const double phi = headingToward(aim, from) + kHalfPi;
    const double dx = std::cos(phi) * d;
    const double dy = -std::sin(phi) * d;
    // The first delay points stay at the start. The rest move out evenly and reach the full offset
    // at point n-1. When delay equals n, every point stays at the start and the division never
    // runs.
    for (int32_t i = 0; i < n; ++i) {
        if (i < delay) {
            stepPoints[i] = from;
            continue;
        }
        const double part = static_cast<double>(i - delay + 1) / (n - delay);
        stepPoints[i] = unitSkillsOffsetPoint(from, {roundToInt(part * dx), roundToInt(part * dy)});
    }
    // The way back mirrors the way out. With n=3, points 0..2 go out, point 3 repeats point 2,
    // point 4 copies point 1, and point 5 is the start.
    stepPoints[n] = stepPoints[n - 1];
    for (int32_t i = n + 1; i < 2 * n - 1; ++i)
        stepPoints[i] = stepPoints[2 * n - 1 - i];
    stepPoints[2 * n - 1] = from;
}

Point Unit::currentShotPoint() const {
    // Confusion hides the marker, so a confused player unit aims like a computer unit.
    if (playerControlled && !inAilment(kConfusion) && shotMarkerShown(*this))
        return shotPoint;
    return kNonePoint;
}

void Unit::afterSkillUse(const SkillData* skill) {
    const SkillData& s = *skill;
    // A slow at least as long as the running one replaces it.
    if (speedTimer <= s.slowTime) {
        speedTimer = s.slowTime;
        speedFactor = s.slowPer;
    }
    // Both timers are set one past the skill's value.
    if (s.delay > 0)
        delayTimer = saturateInt32(int64_t{s.delay} + 1);
    if (s.gunDelay > 0) {
        reloadTimer = saturateInt32(int64_t{s.gunDelay} + 1);
        updateCircleMark(kReloadCircle);
    }
    // Only limited specials, from 1 to 99, count uses.
    if (s.special >= 1 && s.special < kUnlimitedSpecial)
        ++specialUses[skill];
    // Swords and charges swing the first weapon, and everything else swings the second.
    const std::unique_ptr<Weapon>& weapon =
        s.func == SkillData::kSword || s.func == SkillData::kCharge ? weapon1 : weapon2;
    if (weapon)
        weapon->startSwing();
    if (playerControlled && circleMark)
        circleMark->blink(kUseBlinkFrames);
}
