#pragma once
// A volley: a skill with several shots fires them one after another from an emitter that acts once
// a frame, fanned out, scattered or one summon per shot. Emitters live in one list for the whole run
// and are reused; the end of every stage makes them all idle.
#include "battle/Missile.h"
#include "engine/ui/Actionable.h"
#include "engine/ui/NoDeletedObject.h"
#include "platform/Raster.h"

#include <cstdint>
#include <optional>
#include <vector>

class Chara;
class GameTask;
class SkillData;

class RushMissile : public Actionable, public NoDeletedObject {
  public:
    // A volley's shots beyond this are dropped: a script's rush count is otherwise unbounded.
    static constexpr int32_t kMaxShots = 10000;

    // Starts a volley of the skill from a unit or a missile at the target, the aim point (x none:
    // no point) or along the heading; it fires from the next frame on. The emitter stays in the list.
    static RushMissile* launch(const SkillData* skill, Chara* firer, Chara* target, Point aim,
                               std::optional<double> heading);
    // Every emitter idle, with its remaining shots dropped (the end of every stage).
    static void releaseAll();
    void act() override;

    // A copy of the firing missile, so the volley outlives it; unused when a unit fires.
    Missile snapshot;
    uint8_t inUse = 0;
    const SkillData* skill = nullptr;
    // A Unit or a Missile.
    Chara* firer = nullptr;
    Chara* target = nullptr;
    // x none: no aim point.
    int32_t aimX = 0, aimY = 0;
    int32_t shotsFired = 0;
    // Frames since the last shot.
    int32_t countdown = 0;
    uint8_t fixedHeading = 0;
    // Radians, 0 up.
    double heading = 0.0;
    double angleStep = 0.0;

  private:
    void fireShot();
    // The task the emitter acts on, kept from launch.
    GameTask* task_ = nullptr;
};

// The emitters in creation order; it only grows. Those made by launch are deleted at program end.
std::vector<RushMissile*>& rushMissiles();
