#pragma once
// A person's flag on the world map: it bobs over the person's spot, marches along a route of
// spots, and may start a battle where the march ends.
#include "base/ImageUV.h"
#include "engine/ui/Chara.h"
#include "engine/ui/NoDeletedObject.h"
#include "scriptlang/NoneValue.h"

#include <cstdint>
#include <string>
#include <vector>

class GameData;
class GameEvent;
class Player;
class Spot;
class SpotData;
class UnitData;

class HeroFlagObj : public Chara, public NoDeletedObject {
  public:
    static constexpr int32_t kSide = 32;
    // A full march step; the last one to a point is shorter.
    static constexpr double kStep = 10.0;
    static constexpr int32_t kBobPeriod = 96;
    static constexpr int32_t kBobHeight = 48;
    // A point reached this close to the visible edge brings the view along.
    static constexpr int32_t kViewMargin = 128;

    HeroFlagObj();
    ~HeroFlagObj() override;
    HeroFlagObj(const HeroFlagObj&) = delete;
    HeroFlagObj& operator=(const HeroFlagObj&) = delete;

    void act() override;
    bool actsDuringSheet() const override { return true; }
    CharaImage getImage() const override { return {&picture, nullptr}; }
    // Drawn last.
    int32_t drawPass() const override { return 3; }

    // Binds the flag to the world map and to the game state whose player, dialogs and battle it
    // uses; hidden with an empty route.
    void init(GameWindow* window, GameEvent* game);
    // No person: the player's person, with no battle destination. Stops a march.
    void setPerson(UnitData* who, SpotData* destination);
    void showPerson(UnitData* who) { setPerson(who, nullptr); }
    void hide();
    // Rings the person's shown spot: orange with a location spot name, purple without.
    void markPersonSpot();
    // From the person's spot to the target; false when the flag is hidden.
    bool startMove(SpotData* target, bool ownOnly);
    bool isMoving() const;
    bool isShown() const { return shown_; }

    // Null when the person's record is gone.
    UnitData* person() const;
    SpotData* battleDestination() const;

    ImageUV picture;
    // Held by id, so that a record or spot object deleted meanwhile is skipped, never read.
    std::string personId;
    std::string destinationId;
    int32_t footX = kNoneValue;
    int32_t footY = kNoneValue;
    // Even values 0 .. 94.
    int32_t bobCounter = 0;
    // Spot names, first to last.
    std::vector<std::string> route;
    // The route point walked to; kNoneValue when not marching.
    int32_t routeIndex = kNoneValue;

  private:
    // The game state's data and player; none without a game state.
    GameData* gameData() const;
    Player* player() const;
    void placeFoot(int32_t x, int32_t y);
    void moveBy(int32_t dx, int32_t dy);
    void playMarchSound();

    GameEvent* game_ = nullptr;
    bool shown_ = false;
    bool onScreen_ = false;
};
