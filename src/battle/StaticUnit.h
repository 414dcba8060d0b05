#pragma once
// A breakable map object in a battle: an immobile unit that stands where the map put it, can be
// hit, shows its life bar while damaged and, once broken, fires its breaking skill (or the
// built-in flash and sound), shows its broken picture or vanishes, and frees the way.
#include "battle/NewGameStage.h"
#include "battle/Unit.h"
#include "base/ImageUV.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

class BattleState;
class GameData;
class GameWindow;
class Person;
class SkillData;
class UnitData;

class StaticUnit : public Unit {
  public:
    StaticUnit();
    ~StaticUnit() override;

    // Made for the map object with its foot at (x, y) and the given strength as hit points;
    // owned by the side's commander when there is one. The links are those the units of the
    // battle use.
    static StaticUnit* setupFromObject(GameWindow* window, int32_t x, int32_t y,
                                       const MapObjectDef& definition, const std::string& name,
                                       int32_t strength, Person* side, GameData* data, BattleState* event,
                                       NewGameStage* battleStage);

    // True when the object is or becomes broken.
    bool takeDamage(int32_t amount, Unit* attacker, const SkillData* skill) override;
    void die() override;
    // Only the life bar's timer: the object never walks, chooses or retreats.
    void act() override;

    int32_t buildQuad(std::span<QuadVertex, 6> out) override;
    CharaImage getImage() const override;
    int32_t cornerOrder() const override { return 0; }
    void detachFromField() override;
    int32_t depthKey() const override { return footY; }
    int32_t drawPass() const override { return dead && groundFlag ? -1 : 0; }

    ImageUV picture;
    std::string name;
    MapObjectDef definition;
    std::unique_ptr<UnitData> ownRecord;
    std::string breakSkill;
    uint8_t groundFlag = 0;
    ImageUV brokenPicture;
    int32_t brokenWidth = 0, brokenHeight = 0, brokenAlpha = 0;
};
