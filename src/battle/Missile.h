#pragma once
// The moving part of a skill: an arrow, a fireball, a swing, a falling rock, a ring around its
// caster. Unit::fireSkill takes one from the pool and fills the fields below; from then on it flies
// by itself, hits through the spatial index, fires its skill's follow-ups and releases itself.
#include "battle/ObjectPool.h"
#include "battle/Unit.h"
#include "engine/Picture.h"
#include "engine/ui/F_Chara.h"
#include "scriptlang/NoneValue.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

class GameModel;
class NewGameModel;
class GameView;
class GameWindow;
class SkillData;
struct AttackRays;

// Marks the sprites that deal skill damage.
class Damager {};

class Missile : public F_Chara, public Damager {
  public:
    static constexpr size_t kPoolCount = ObjectPool::kMissileCount;
    // Self-chaining follow-ups would double every frame without a ceiling.
    static constexpr size_t kMaxLive = 20000;

    // Decided in this order from the skill's fields.
    enum class Motion { kArc, kDrop, kStationary, kCircle, kSwing, kHoming, kTurning, kStraight };
    static Motion motionOf(const SkillData& skill);

    Missile() : F_Chara(nullptr, 0, 0, 0, 0) {}

    // A free missile, placed and in use; none while kMaxLive are in flight (a debug notice is
    // printed once per battle then).
    static Missile* acquire(GameWindow* window, int32_t left, int32_t top, int32_t width, int32_t height);
    // Missiles in use in the pool.
    static size_t liveCount();
    // A new battle may print the notice again.
    static void resetCapNotice();

    void act() override;
    int32_t buildQuad(std::span<QuadVertex, 6> out) override;
    CharaImage getImage() const override;
    int32_t cornerOrder() const override;
    int32_t drawPass() const override { return 1; }
    virtual void onFinish(Unit* unit);

    void hitUnit(Unit* unit);
    // Off the actors, the view and the grid, and idle.
    void release();
    // The rotated corner offsets of a d360 picture at drawAngle (for fixed pictures at firing).
    void computeRotatedCorners();

    SkillHit hit;
    // The field with its top raised by 256, copied at firing.
    Rect fieldBounds;
    // Not owned.
    GameView* view = nullptr;
    GameModel* grid = nullptr;
    // The battle's ray batch when this missile shows its skill's ray; not owned.
    AttackRays* rays = nullptr;
    const SkillData* skill = nullptr;
    // A Unit or a StaticUnit.
    Chara* target = nullptr;
    double subX = 0.0, subY = 0.0;
    int32_t aimX = 0, aimY = 0;
    // Pixels per frame; a swing's degrees per frame.
    double speed = 0.0;
    double startSpeed = 0.0;
    uint8_t finished = 0;
    double travelled = 0.0;
    double heading = 0.0;
    // Octant 0..7.
    int32_t facing = 0;
    double drawAngle = 0.0;
    uint8_t fixedOrientation = 0;
    plat::Vec3 rotatedCorners[4] = {};
    // Degrees.
    double phase = 0.0;
    int32_t originX = 0, originY = 0;
    double radius = 0.0;
    // An arc's signed bulge, a circle's signed growth per turn, a drop's remaining height.
    double height = 0.0;
    int32_t age = 0;
    uint8_t homingLocked = 0;
    int32_t afterCount = 0;
    int32_t animCounter = 0;
    int32_t nextIndex = 0;
    uint8_t rayOn = 0;
    Point rayStart;
    // x none: the missile's centre.
    Point rayEnd{kNoneValue, kNoneValue};

  private:
    void actArc(bool hitNow);
    void actDrop(bool hitNow);
    void actStationary(bool hitNow);
    void actMoving(Motion motion, int32_t oldAge);
    void moveCircle();
    void moveSwing();
    // A circle's or swing's centre on its attacker.
    void followAttacker();
    void placeOnRing();
    void standFrame(bool hitNow, bool followEveryFrame);
    void endStand();
    void hitTest();
    void placeCentre(int32_t x, int32_t y);
    void moveBy(double dx, double dy);
    void faceMovement(const Point& old);
    NewGameModel* spatialIndex() const;

  protected:
    // The follow-up's name by next, or by next2 at random or in order; empty when there is none.
    std::string followUpName();
    // A follow-up that flies: through Unit::fireSkill from this missile.
    virtual void fireFollowUp(const SkillData* next, Chara* aimed, bool withHeading, double angle);
};
