#pragma once
// The object grid of the game window and, in battle, the spatial index of what occupies the field:
// the units, filed by their index point, and the blocking map objects, filed by their anchor, in
// square buckets of 128 display pixels.
#include "battle/RouteFinder.h"
#include "engine/GameModel.h"
#include "engine/Picture.h"

#include <cstdint>
#include <optional>
#include <vector>

class Block;
class Chara;
class NewGameStage;
class SkillData;
class Unit;

class NewGameModel : public GameModel {
  public:
    static constexpr int32_t bucketSize = 128;
    static constexpr int32_t bucketMask = -128;
    static constexpr int32_t bucketShift = 7;
    // A point counts as free for a unit when its overlap stays below this.
    static constexpr int32_t kFreeLimit = 5;
    // Searches of nearestFreeCell give up after so many points.
    static constexpr int32_t kFreeSearchLimit = 65536;

    // One filed object: a unit or a blocking map object.
    struct Entry {
        Chara* object = nullptr;
        Unit* unit = nullptr;
        Block* block = nullptr;
        // Creation order of the object, which orders answers that list several.
        uint64_t serial = 0;
    };
    using Bucket = std::vector<Entry>;

    explicit NewGameModel(int32_t bucketCount);

    // Remembers the stage and empties every bucket.
    void attachStage(bool flat, NewGameStage* stage);

    // A unit under its index point, a blocking map object under its anchor; anything else is
    // ignored.
    void insertUnit(Chara* object);
    void insertAt(int32_t x, int32_t y, Unit* unit);
    void removeUnit(Unit* unit);
    void moveUnit(int32_t x, int32_t y, Unit* unit);

    // How deeply the unit placed at (x, y) would overlap the map border or another object; stops
    // once the answer reaches the limit.
    int32_t isOccupied(const Unit* unit, int32_t x, int32_t y, int32_t limit) const;
    Unit* pickAdjacentEnemy(const Unit* unit) const;
    // The first object a missile of the attacker with that skill, rectangle and draw angle hits.
    Chara* findMissileTarget(const Unit* attacker, const SkillData* skill, const Rect& rect,
                             double drawAngle) const;
    // Every object hit, each once, in creation order; valid until the next call.
    const std::vector<Chara*>& findMissileTargets(const Unit* attacker, const SkillData* skill,
                                                  const Rect& rect, double drawAngle) const;
    // The nearest display point around (x, y) free for the unit, searched outward in 16-pixel steps
    // starting toward the octant.
    std::optional<Point> nearestFreeCell(const Unit* unit, int32_t x, int32_t y, int32_t octant) const;
    // Whether a friend of another troop stands just ahead in the direction of the angle.
    bool blockedAhead(const Unit* unit, double angle) const;
    // The first living mobile unit of the kinds in the mask overlapping the rectangle; with a list,
    // every one of them once, appended, and none answered.
    Unit* unitsInRect(const Rect& rect, int32_t kindMask, const Unit* excluded, std::vector<Unit*>* out) const;

    // The query rectangles of a missile: its rectangle, or squares along a long d360 picture.
    static std::vector<Rect> missileQueryRects(const SkillData* skill, const Rect& rect, double drawAngle);

    // Route finding over the map's cells, forwarded to `routes`.
    void resetAreas(int32_t width, int32_t height) { routes.resetAreas(width, height); }
    void markBlocked(int32_t row, int32_t column) { routes.markBlocked(row, column); }
    bool isBlocked(int32_t column, int32_t row) const { return routes.isBlocked(column, row); }
    void buildAreaGraph() { routes.buildAreaGraph(); }
    // Display points; the answer belongs to the route finder and is copied at once.
    const Route& findRoute(int32_t routeOption, const Unit* unit, const Point& from, const Point& to);
    bool canWalkStraight(const Point& from, const Point& to, bool fullResolution) const {
        return routes.canWalkStraight(from, to, fullResolution);
    }
    std::optional<Point> nearestAreaCell(int32_t row, int32_t column, int32_t octant) {
        return routes.nearestAreaCell(row, column, octant);
    }
    Route searchAreas(RouteArea& start, RouteArea& goal, const Point& startCell, int32_t routeOption) {
        return routes.searchAreas(start, goal, startCell, routeOption);
    }

    NewGameStage* stage = nullptr;
    bool flatStage = false;
    RouteFinder routes;
    const int32_t bucketCount;

    const Bucket& bucketAt(int32_t x, int32_t y) const;

  private:
    Bucket& mutableBucketAt(int32_t x, int32_t y);
    // Bucket index of a point, clamped into the grid.
    int32_t bucketIndex(int32_t x, int32_t y) const;
    // Visits each bucket under the ground points sampled every 128 pixels over the rectangle grown
    // by one bucket, at most once, until the visitor answers true.
    template <typename Visit> bool walkRect(const Rect& rect, Visit&& visit) const;

    std::vector<Bucket> buckets_;
    mutable std::vector<uint32_t> visitStamp_;
    mutable uint32_t visitGeneration_ = 0;
};
