#pragma once
// The objects of a dungeon floor: the exit, which opens once the monsters are gone and clears the
// floor for a party unit standing on it; the entrance, through which escaping units leave; and the
// treasure boxes, which give a skill, a unit or money once and remember it in an "@box_" variable.
#include "battle/Block.h"
#include "base/ImageUV.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class BattleState;
struct DungeonFloor;
class GameData;
class GameWindow;
class NewGameStage;
class Unit;

// The exit: invisible until it opens.
class DGoal : public Block {
  public:
    // The objects act every so many frames.
    static constexpr int32_t kActInterval = 8;

    DGoal() = default;
    // Placed like a map object: centred on x, its bottom 16 pixels below y (17 in the quarter
    // view), anchored at (x, y).
    DGoal(GameWindow* window, int32_t x, int32_t y, int32_t width, int32_t height, const std::string& pictureName);

    bool needsAct() const override { return true; }
    // On a dungeon floor only: opens when no monster is active and no body is falling; once open,
    // a party unit on it clears the floor.
    void act() override;
    int32_t buildQuad(std::span<QuadVertex, 6> out) override;

    // The game state and the stage whose spatial index finds the units; the loader sets them.
    BattleState* gameEvent = nullptr;
    NewGameStage* stage = nullptr;
    bool open = false;
    int32_t frameCounter = 0;

  protected:
    // True once every kActInterval calls.
    bool countFrame();
    // The living units of the commander kinds in the mask whose rectangles overlap this one.
    std::vector<Unit*> unitsOnIt(int32_t kindMask) const;
};

// The entrance: open from the start.
class DStart : public DGoal {
  public:
    DStart() { open = true; }
    DStart(GameWindow* window, int32_t x, int32_t y, int32_t width, int32_t height, const std::string& pictureName);

    // The first unit on it leaves the field when it is escaping.
    void act() override;
};

// What a box holds and the variable that remembers it was opened.
struct BoxContents {
    std::string content;
    std::string variable;
    std::string boxName;
    // The box object names its own skill; such boxes take no box number.
    bool skillBox = false;
};

// A treasure box: open means opened.
class DItem : public DGoal {
  public:
    DItem() = default;
    // Index -1: already opened.
    DItem(GameWindow* window, int32_t x, int32_t y, int32_t width, int32_t height, const std::string& pictureName,
          const std::string& boxObjectName, int32_t boxIndex, const std::string& openedPictureName);

    // Every kActInterval frames while closed: the first party unit on it in a troop takes the
    // contents.
    void act() override;
    int32_t buildQuad(std::span<QuadVertex, 6> out) override;
    CharaImage getImage() const override;

    // The box object's skill, else the floor's remaining item at the box number (none out of
    // range); the variable counts floors from 0.
    static BoxContents resolveContents(const GameData& data, const DungeonFloor& floor,
                                       const std::string& boxObjectName, int32_t boxIndex);
    // The hover text of a closed box; empty when opened or holding nothing known.
    std::string describeContents(const GameData& data, const DungeonFloor& floor) const;

    std::string boxName;
    int32_t boxIndex = 0;
    ImageUV openedPicture;

  private:
    void giveContents(Unit& unit);
    void markOpened();
};
