#pragma once
// Routes on the battle map: the free cells are cut into rectangles (areas), touching rectangles
// are linked, and a route is a chain of areas found by a cost search, turned into display points
// at the borders it crosses. Routes are cached per pair of cut rectangles.
#include "engine/Picture.h"
#include "base/Utility.h"

#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class GameStage;
struct RouteSearchData;

using Route = std::vector<Point>;

// How an area meets one neighbour.
struct RouteLink {
    // Where the neighbour lies: 0 above, 1 on the left, 2 below, 3 on the right.
    uint8_t side = 0;
    // The row or column of this area that borders the neighbour, over the extent both share.
    Rect strip;
};

// One free rectangle of cells; right and bottom are exclusive.
class RouteArea {
  public:
    int32_t id = 0;
    bool touchesBlocked = false;
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    // Ascending ids; links[i] belongs to neighbours[i].
    std::vector<RouteArea*> neighbours;
    std::vector<RouteLink> links;

    // Links both ways; nothing when already linked. The two must share an edge.
    void link(RouteArea& other);
    const RouteLink* linkTo(const RouteArea& neighbour) const;
    // Where a walk from the cell `from` crosses into the neighbour (column, row).
    Point crossingCell(const RouteArea& neighbour, const Point& from) const;
};

class RouteFinder {
  public:
    static constexpr size_t kCacheRecencyFrom = 8000;
    static constexpr size_t kCacheLimit = 8192;

    RouteFinder();
    ~RouteFinder();
    RouteFinder(const RouteFinder&) = delete;
    RouteFinder& operator=(const RouteFinder&) = delete;

    // Converts between display and map points; none means the two are the same (flat).
    void setStage(const GameStage* stage) { stage_ = stage; }

    // Drops every area, table and cached route; all cells free, no areas.
    void resetAreas(int32_t width, int32_t height);
    // A cell outside the map is ignored.
    void markBlocked(int32_t row, int32_t column);
    // True outside the map.
    bool isBlocked(int32_t column, int32_t row) const;
    void buildAreaGraph();

    // Display points; the answer belongs to the finder and lives until the next call or map.
    const Route& findRoute(int32_t routeOption, bool playerControlled, const Point& from, const Point& to);
    // Cells as (column, row).
    bool canWalkStraight(const Point& from, const Point& to, bool fullResolution) const;
    // The nearest cell with an area, searching first toward the octant; as (column, row).
    std::optional<Point> nearestAreaCell(int32_t row, int32_t column, int32_t octant);
    Route searchAreas(RouteArea& start, RouteArea& goal, const Point& startCell, int32_t routeOption);
    // The plain search instead of the four-lane one (which needs AVX2), for tests and benchmarks
    // on a machine that has both; asking for the four-lane one without AVX2 keeps the plain one.
    void setVectorSearch(bool on);
    bool vectorSearch() const { return vectorSearch_; }

    // The octant of the step from one cell toward another.
    static int32_t octantBetween(const Point& from, const Point& to);

    int32_t gridWidth() const { return gridWidth_; }
    int32_t gridHeight() const { return gridHeight_; }
    int32_t halfWidth() const { return halfWidth_; }
    int32_t halfHeight() const { return halfHeight_; }
    bool hasAreas() const { return !areaList_.empty(); }
    // The cut id of a cell, none for a blocked cell, outside the map or before the graph.
    int32_t cellAreaId(int32_t column, int32_t row) const;
    RouteArea* areaAt(int32_t column, int32_t row) const;
    // The areas after merging in ascending id order.
    const std::vector<RouteArea*>& areas() const { return areaList_; }
    size_t cachedRouteCount() const { return routeCache_.size(); }
    bool hasCachedRoute(int32_t startCutId, int32_t goalCutId) const;
    // The cost at which the last search reached the area, none when it did not.
    std::optional<double> searchedCost(const RouteArea& area) const;
    // The cell at which a search of this graph last entered the area (the start cell for the start
    // area), the last search or an earlier one; (0, 0) before any reached it.
    Point searchedEntry(const RouteArea& area) const;

  private:
    static uint64_t routeKey(int32_t startCutId, int32_t goalCutId);

    struct CachedRoute {
        Route route;
        std::list<uint64_t>::iterator order;
    };

    size_t cellIndex(int32_t column, int32_t row) const;
    bool inside(int32_t column, int32_t row) const;
    void cutAreas();
    void mergeAreas(bool vertical);
    void linkAreas();
    Point toMap(const Point& display) const;
    Point toDisplay(int32_t x, int32_t y) const;
    Point clampCell(Point cell) const;
    Route fillRoute(const std::vector<Point>& points, const std::vector<bool>& plain) const;
    void makeSearchEdges();

    const GameStage* stage_ = nullptr;
    int32_t gridWidth_ = 0;
    int32_t gridHeight_ = 0;
    int32_t halfWidth_ = 0;
    int32_t halfHeight_ = 0;
    std::vector<uint8_t> blockedCells_;
    std::vector<uint8_t> halfBlockedCells_;
    std::vector<int32_t> cellAreaIds_;
    std::vector<RouteArea*> cellAreas_;
    // Indexed by cut id; absorbed areas are empty.
    std::vector<std::unique_ptr<RouteArea>> areasById_;
    std::vector<RouteArea*> areaList_;

    std::unordered_map<uint64_t, CachedRoute> routeCache_;
    // Most recently added (or moved) first.
    std::list<uint64_t> routeCacheOrder_;
    const Route emptyRoute_{};

    // The search's flat copy of the graph and its scratch, defined beside the search.
    std::unique_ptr<RouteSearchData> search_;
    // The four-lane search where the processor has it; both answer alike.
    bool vectorSearch_ = false;
    std::vector<uint32_t> visitStamp_;
    uint32_t visitGeneration_ = 0;
    // The nearest-cell search's queue, kept to spare an allocation per call.
    std::vector<Point> nearQueue_;
};
