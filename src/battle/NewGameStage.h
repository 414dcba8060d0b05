#pragma once
// The battle stage: the object and floor definitions of the scenario, the loaded battle map with
// its relief, placed objects, start point and named placements, and the quarter view over them.
#include "battle/GameStage.h"

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class BattleState;
class Block;
class Chara;
class DGoal;
class DItem;
class DStart;
class GameData;
class GameManager;
class NewGameModel;
class Person;
class SpotData;
class StaticUnit;
class Unit;
class UnitData;

enum MapObjectType : int32_t {
    kPlainObject = 0,
    kFloorObject = 1,
    kCollObject = 2,
    kWallObject = 3,
    kWall2Object = 4,
    kBreakObject = 5,
    kBreak2Object = 6,
    kGoalObject = 7,
    kStartObject = 8,
    kBoxObject = 9,
};

struct MapObjectDef {
    int32_t type = kPlainObject;
    bool blocks = false;
    int32_t width = 32;
    int32_t height = 32;
    int32_t alpha = 255;
    int32_t radius = 16;
    std::string image;
    std::vector<std::string> members;
};

struct MapFieldDef {
    std::string image;
    std::vector<std::string> members;
    std::vector<std::string> altImages;
    int32_t colour = 0;
    int32_t type = 0;
    int32_t alt = 0;
    int32_t altMax = 0;
    bool edge = false;
    bool smooth = true;
    std::string attr;
    std::string id;
    std::string joint;
};

struct NamedPlacement {
    std::string name;
    int32_t x = 0;
    int32_t y = 0;
    int32_t direction = 0;
    int32_t flags = 0;
};

// One edge of the map on the display, a X + b Y + c = 0 in centred coordinates (X right, Y up),
// with its two ends for the edges whose slope is not finite.
struct BorderLine {
    double a = 0;
    double b = 0;
    double c = 0;
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
};

class NewGameStage : public GameStage {
  public:
    // The limits the loader holds a map file to.
    static constexpr size_t kMaxMapBytes = size_t(16) << 20;
    static constexpr int32_t kMaxLayersPerCell = 64;
    static constexpr size_t kMaxObjects = 131072;
    static constexpr size_t kMaxNamedPlacements = 4096;
    static constexpr size_t kMaxNameBytes = 255;
    static constexpr int32_t kMissingMapCells = 60;
    static constexpr int32_t kNoColour = 0x10000;
    // Deployment creates at most so many units for one commander; the rest are not made.
    static constexpr size_t kMaxDeployedUnits = 5000;

    NewGameStage();
    ~NewGameStage() override;

    // Start-up: the scales, and every object and field structure of the scripts.
    void readDefinitions(GameManager* owner);
    void readDefinitions(const GameData& data);

    // A battle without a map: a flat, empty stage of the size in pixels.
    void reset(int32_t widthPx, int32_t heightPx);
    // The map "stage/" + name + ".map"; a missing file gives the 60 x 60 field.
    void loadMap(SpotData* spot, Person* commander, std::string_view name);
    // Map bytes generated in memory; label names them in messages.
    void loadMap(SpotData* spot, Person* commander, std::span<const uint8_t> bytes, std::string_view label);

    void buildTerrain() override;
    void setCellOutline(FieldData& cell, int32_t x, int32_t y) override;
    FieldData* cellAt(int32_t x, int32_t y) override;
    const std::vector<FieldData*>& visibleCells(const Rect& rect) override;

    // The display point under which the ground lies for a point drawn on raised terrain.
    Point groundPointAt(int32_t x, int32_t y, bool useCache);
    // Where the line from one display point through another meets the map border.
    Point borderPoint(const Point& from, const Point& through) const;

    // Deployment (Deployment.cpp). Both armies of a map battle from the battle's script variables,
    // the player's troop leaders and the map's named placements.
    void deployArmies();
    // A dungeon floor: the party's groups by group number, each group's leaders in the order
    // given, at the start point; the floor's monsters from the named placements.
    void deployDungeonArmies(Person* partyCommander, Person* monsterCommander, std::string_view dungeonTag,
                             int32_t floorIndex, const std::map<int32_t, std::vector<UnitData*>>& party);
    // The units of the named placements for the commander; shared, valid until the next call.
    const std::vector<Unit*>& deployPlacements(Person* commander, int32_t levelBonus);

    // The spatial index whose route tables the loader fills; none in tests that load alone.
    NewGameModel* model() const { return model_; }
    void setModel(NewGameModel* model) { model_ = model; }
    // The game state the dungeon objects answer to: the manager's, else the one set here.
    BattleState* gameEvent() const;
    void setGameEvent(BattleState* event) { gameEvent_ = event; }

    // The end of a floor: the entrance, the exit and the boxes leave the actor list, the view and
    // the object grid; they are deleted with the next map or the stage.
    void removeDungeonObjects();

    GameManager* manager = nullptr;
    std::map<std::string, MapObjectDef, std::less<>> objectDefs;
    std::map<std::string, MapFieldDef, std::less<>> fieldDefs;
    std::unordered_map<int32_t, int32_t> altitudeCache;
    // The cells over each 16 x 16 display square, bucket after bucket: bucket b holds
    // bucketCells[bucketStarts[b]] up to bucketCells[bucketStarts[b + 1]].
    std::vector<uint32_t> bucketStarts;
    std::vector<FieldData*> bucketCells;
    int32_t bucketColumns = 0;
    int32_t bucketRows = 0;
    // Rows of minimapColumns colours; kNoColour paints nothing.
    std::vector<int32_t> minimapGrid;
    int32_t minimapColumns = 0;
    int32_t minimapRows = 0;
    std::vector<Chara*> placedObjects;
    std::vector<NamedPlacement> namedPlacements;
    std::vector<std::unique_ptr<UnitData>> tempPersons;
    // Breakable objects of maps loaded without a commander to own them; kept until the stage goes,
    // since a window may still show them.
    std::vector<std::unique_ptr<StaticUnit>> ownerlessObjects;
    // The battle spot's castle x 100 when a power holds it, for the map's breakable objects.
    int32_t castleValue = 0;
    Point startDisplayPoint;
    Point startMapPoint;
    int32_t startDirection = 4;
    bool startFlag = false;
    BorderLine borderLines[4];
    DStart* dungeonEntrance = nullptr;
    DGoal* dungeonExit = nullptr;
    std::vector<DItem*> boxes;
    // Messages about the last map read, each naming its file; the player saw them once.
    std::vector<std::string> loadMessages;

  private:
    void clearForLoad();
    void loadBytes(SpotData* spot, Person* commander, std::span<const uint8_t> bytes, bool present,
                   const std::string& label);
    void buildBorderLines();
    void fileIntoBuckets();

    NewGameModel* model_ = nullptr;
    BattleState* gameEvent_ = nullptr;
    // The dungeon objects the loader made: no pool, grid or frame loop deletes them.
    std::vector<std::unique_ptr<Block>> dungeonObjects_;
};
