#pragma once
// One fighter on the battle map: a person record brought into a battle by the commander of its
// side. Its building from the record is in UnitBuild.cpp, its frame in UnitBehaviour.cpp, its
// walking, skills, missiles, damage and death in the other Unit*.cpp files.
#include "engine/ui/ChildOwner.h"
#include "battle/Weapon.h"
#include "base/ImageUV.h"
#include "engine/Picture.h"
#include "engine/ui/NoDeletedObject.h"
#include "gamedata/UnitData.h"
#include "scriptlang/NoneValue.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class BattleState;
class CircleMark;
class Corpse;
class DestinationMark;
class Dot;
class GameData;
class GameWindow;
class HeadLabel;
class LifeBar;
class Missile;
class NewGameModel;
class NewGameStage;
class Person;
class RetreatVoice;
class SickFlash;
class SkillData;
class Troop;
class Unit;
class UnitFlash;

// The record of one skill's hit.
struct SkillHit {
    Unit* attacker = nullptr;
    const SkillData* skill = nullptr;
    uint8_t experienceGiven = 0;
    uint8_t applyValues = 0;
    uint8_t showEffects = 0;
};

struct HealTarget {
    Unit* unit = nullptr;
    double distance = 0.0;
};

// An actor through Chara: the game window puts it on the actor list with the sprite.
class Unit : public ChildOwner, public NoDeletedObject {
  public:
    // The nine bounded statistics: attack, defense, magic, magdef, speed, dext, move, hprec, mprec.
    static constexpr int32_t kBoundCount = 9;
    static constexpr int32_t kAilmentCount = 7;
    static constexpr int32_t kHitFlashCount = 8;
    static constexpr int32_t kMaxStepPoints = 198;
    static constexpr Point kNonePoint{kNoneValue, kNoneValue};

    enum Bound { kAttack, kDefense, kMagic, kMagdef, kSpeed, kDext, kMove, kHprec, kMprec };
    enum Ailment { kPoison, kParalysis, kSilence, kConfusion, kIllusion, kStone, kFear };

    // A unit with neutral values and no record, off the map.
    Unit();
    // Built for the record and entered in the battle's units-by-name index and its side's lists;
    // not yet on the map. The game data, game state and stage are the manager's.
    Unit(GameWindow* window, UnitData* unitRecord, Person* unitSide, Troop* unitTroop);
    // The same with the game data, game state and stage given.
    Unit(GameWindow* window, GameData* data, BattleState* event, NewGameStage* battleStage,
         UnitData* unitRecord, Person* unitSide, Troop* unitTroop);
    ~Unit() override;
    Unit(const Unit&) = delete;
    Unit& operator=(const Unit&) = delete;

    bool hasChildren() const override { return true; }
    int32_t depthKey() const override { return bottom; }
    // The frame of the current facing, shaken while hit, tinted while escaping or reloading; drawn
    // with empty texture coordinates when the picture is missing.
    int32_t buildQuad(std::span<QuadVertex, 6> out) override;

    // The minimap dot, the marks, the speech and the icon leave the field; the troop hears of it.
    void detachFromField() override;

    // Placement, death, leaving and retreat (UnitDeath.cpp). Mode 0 puts the unit into play, 1
    // files a summoned unit that waits for its flash (dead meanwhile), 2 brings that one into play.
    virtual void placeOnField(int32_t x, int32_t y, int32_t facingIndex, int32_t mode);
    virtual void die();
    virtual void leaveField();
    // Dead without any effect: a unit that found no place on the field.
    virtual void markDead();
    // 0..10 for the ground under the foot; 5 without a movement type or an entry for the ground.
    virtual int32_t terrainFitness() const;
    // True when the unit left the battle at once.
    virtual bool startRetreat(bool ordered);
    virtual void cancelRetreat();
    // True when the unit was dead already or dies of it (UnitCombat.cpp).
    virtual bool takeDamage(int32_t amount, Unit* attacker, const SkillData* skill);
    // One step toward the point, or (0, 0) when blocked (UnitWalk.cpp).
    virtual Point walkToward(int32_t x, int32_t y);
    // The stage's spatial index, else the window's; none off the field.
    NewGameModel* spatialIndex() const;

    // Behaviour per frame (UnitBehaviour.cpp).
    void act() override;
    void chooseTarget();
    void chase(bool free);
    void keepDistance();
    // True when the unit has left the battle.
    bool flee(bool force);
    bool retreatIfMoraleGone();
    bool hasSatelliteOwner() const;
    void regenerate();
    void showLifeBar(bool show);
    void flushDamageNumber();
    void setPendingOrder(const Point& point, int32_t delay, bool inPlace);

    // One missile of the skill from the firer (a unit, a static object or a missile firing its
    // follow-up), at the target or the aim point or along the heading; shot is its index among
    // those fired together. None when the missile ceiling is reached (UnitFire.cpp).
    static Missile* fireSkill(const SkillData* skill, Chara* firer, Chara* target, std::optional<double> heading,
                              Point aim, int32_t shot);

    // Skill modes and skill use (UnitSkills.cpp). A mode is one of the unit's skills or a mode
    // record; true when the unit accepted it. Computer units stay in the standard mode.
    bool setSkillMode(const SkillData* mode);
    void resetSkillMode();
    void resetUsableSkills();
    bool canUseSpecial(const SkillData* skill) const;
    // False for a skill the unit does not know.
    bool toggleSkillBlocked(const SkillData* skill);
    // The skills less the used-up specials and, with no room for summons, the unlimited summons.
    std::vector<const SkillData*> availableSkills() const;
    void useSkillWhenReady();
    // True ends the unit's frame.
    bool useOrderedSpecial();
    bool tryCharge();
    bool strikeOnContact();
    // True when used, or when a computer caster waits for the magic points it regains.
    bool useSword(const SkillData* skill);
    bool useMissile(const SkillData* skill);
    bool useHeal(const SkillData* skill);
    bool useSummon(const SkillData* skill);
    bool useMissileOnAll(const SkillData* skill);
    bool healAll(const SkillData* skill);
    // Whether a limited special skill is worth using now.
    bool specialConditionsMet(const SkillData* skill) const;
    // The lunge toward the aim on the step path, carrying a skill fired at its far end.
    void planSlide(const Point& aim, const SkillData* carried, const Point& from, const SkillData* skill,
                   double fraction);
    // None unless the player aims this unit with the shot-target marker.
    Point currentShotPoint() const;
    void afterSkillUse(const SkillData* skill);

    // Routes and walking (UnitWalk.cpp).
    void setDestination(int32_t x, int32_t y, bool keepChase, int32_t routeOption);
    void orderMove(int32_t x, int32_t y);
    void clearRoute(bool all);
    void stopMoving();
    void clearChase();
    int32_t remainingRouteLength(const Point& from) const;
    void walkStep();
    void planStep(const Point& from, const Point& to);
    // True while the step path goes on.
    bool followStepPath();

    // Reads the record's values into the unit; leaderRecord is set exactly when it has a troop.
    void loadParameters();
    // Statistics from the record, the status skills of the leader and the unit, and their bounds.
    void computeStatistics();
    // Known again is added again.
    void addSkill(const SkillData* skill, bool atFront);
    // Attaches the circle once; a player's unit takes the index 0..7, or with none the colour of
    // its selection, troop and order mode. A computer unit keeps its colour.
    void updateCircleMark(int32_t index);
    // The life bar's picture 0..20.
    static int32_t lifeBarStep(int32_t hp, int32_t maxHp);

    // The radius the unit presents to others placed near it.
    int32_t collisionRadius() const;
    // The area missiles hit.
    Rect hitRect() const;
    bool inAilment(Ailment which) const { return ailment[which] < 0; }
    // The value a skill-queue entry takes from the unit's side: its side index.
    int32_t sideValue() const;

    // Hits, ailments, summons and level-ups (UnitCombat.cpp).
    void showSkillFlash(int32_t level, const ImageUV* pictures, int32_t count);
    // Takes off the icon every ailment no longer in force.
    void refreshAilmentIcons();
    void addSummoned(Unit* child);
    // An entry of that name is kept; the copy lives as long as this unit.
    UnitData* keepSummonRecord(const std::string& name, const UnitData& summonRecord);
    UnitData* findSummonRecord(const std::string& name);
    // After the battle, for a player's unit in a troop.
    void applyLevelUps();
    // Calls of applyLevelUps, for the commanders' checks.
    int32_t levelUpsApplied = 0;

    // Orders the objects of the battle by creation; stamped by the constructor.
    uint64_t battleSerial = 0;

    SkillHit hit;
    uint8_t isStatic = 0;
    uint8_t isBreakable = 0;

    int32_t hp = 0, mp = 0, attack = 0, defense = 0, magic = 0, magdef = 0, speed = 0, dext = 0,
            move = 0, hprec = 0, mprec = 0;
    int32_t ailment[kAilmentCount] = {};
    int32_t healCap = 0;
    int32_t maxHp = 0, maxMp = 0;
    int32_t statUpper[kBoundCount] = {};
    int32_t ailmentCap = 0;
    int32_t statLower[kBoundCount] = {};
    const SkillData* chargeSkill = nullptr;
    uint8_t hasSword = 0, hasBow = 0, hasMagic = 0, hasHeal = 0, hasSummon = 0, hasSpecial = 0;
    std::map<std::string, int32_t> resistances;
    std::string movetypeName;
    std::vector<Unit*> children;
    int32_t summonMax = 0;
    int32_t handRange = 0, attackRange = 0, escapeRange = 0, escapeRun = 0, cavalryRange = 0,
            wakeRange = 0;
    // 0 melee fighter, 1 shooter, 2 caster.
    int32_t stance = 0;
    uint8_t noEscape = 0;
    int32_t baseMove = 0;
    int32_t morale = 0, maxMorale = 0;
    uint8_t isGeneral = 0, isGuard = 0, isCaptain = 0, isBrigade = 0;
    UnitData* record = nullptr;
    UnitData* leaderRecord = nullptr;
    Troop* troop = nullptr;
    Person* side = nullptr;
    // Eight facings of four frames.
    ImageUV frames[8][4];
    GameData* gameData = nullptr;
    BattleState* gameEvent = nullptr;
    NewGameStage* stage = nullptr;
    std::map<std::string, int32_t> terrainTable;
    uint8_t playerControlled = 0;
    int32_t footX = 0, footY = 0, groundHeight = 0;
    // Written by the spatial index alone.
    int32_t indexX = 0, indexY = 0;
    int32_t radius = 0, pressRadius = 0, hitHalfSize = 0;

    // The member sprites, made by the record constructor; the second constructor makes none.
    std::unique_ptr<Dot> minimapDot;
    std::unique_ptr<DestinationMark> destinationMark;
    std::unique_ptr<CircleMark> circleMark;
    std::unique_ptr<LifeBar> lifeBar;
    std::unique_ptr<Corpse> corpse;
    std::unique_ptr<SickFlash> ailmentIcon;
    std::unique_ptr<RetreatVoice> retreatSpeech;
    std::array<std::unique_ptr<UnitFlash>, kHitFlashCount> hitFlashes;
    // Weapon 1 swings with swords and charges, weapon 2 with every other skill.
    std::unique_ptr<Weapon> weapon1;
    std::unique_ptr<Weapon> weapon2;
    std::unique_ptr<HeadLabel> headLabel;

    uint8_t circleShown = 0;
    int32_t lifeBarTimer = 0;
    int32_t flashIndex = 0;
    int32_t expValue = 0;
    uint8_t isComputer = 0;
    const SkillData* skillMode = nullptr;
    const SkillData* previousSkillMode = nullptr;
    std::vector<const SkillData*> skills;
    std::vector<const SkillData*> usableSkills;
    std::set<const SkillData*> knownSkills;
    std::set<const SkillData*> blockedSkills;
    uint8_t dead = 0, selected = 0, escaping = 0, leftField = 0;
    // 0 manual, 1 fixed, 2 automatic.
    int32_t orderMode = 0;
    // Octants 0..7; 8 before the unit is first placed.
    int32_t facing = 8;
    int32_t animCounter = 0;
    int32_t walkCounter = 0;
    int32_t blockedCount = 0, detourSteps = 0, stallTimer = 0, pressTimer = 0, stuckCount = 0;
    Point shotPoint = kNonePoint;
    std::vector<Point> route;
    Unit* chaseTarget = nullptr;
    Point chasePoint = kNonePoint;
    Point avoidPoint = kNonePoint;
    uint8_t stepIsSlide = 0;
    int32_t stepIndex = kNoneValue;
    int32_t stepCount = 0;
    Point stepPoints[kMaxStepPoints] = {};
    int32_t stepHeights[kMaxStepPoints] = {};
    const SkillData* slideSkill = nullptr;
    const SkillData* slideFlashSkill = nullptr;
    std::map<std::string, UnitData> summonRecords;
    std::map<const SkillData*, int32_t> specialUses;
    const SkillData* forcedSkill = nullptr;
    int32_t forcedSkillCount = 0;
    int32_t speedTimer = 0;
    double speedFactor = 1.0;
    int32_t actionGauge = 0;
    int32_t skillGauge = 0;
    int32_t searchCounter = 0;
    int32_t delayTimer = 0;
    int32_t reloadTimer = 0;
    int32_t orderTimer = 0;
    int32_t hitTimer = 0;
    // 0 not checked this frame, 1 clear, 2 a friend in the way.
    int32_t lineCheck = 0;
    int32_t damageNumberTimer = 0;
    int32_t pendingDamage = 0;
    Unit* adjacentEnemy = nullptr;
    Unit* nearestEnemy = nullptr;
    Unit* target = nullptr;
    double targetDistance = 2147483647.0;
    std::vector<HealTarget> healTargets;
    Unit* satelliteOwner = nullptr;
    int32_t satelliteDistance = 0;
    Point pendingOrder = kNonePoint;
    int32_t pendingOrderDelay = 0;
    uint8_t pendingOrderInPlace = 0;
};

// The next creation serial of the battle's objects, counting up from 1 for the whole run.
uint64_t nextBattleSerial();
