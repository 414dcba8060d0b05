#pragma once
// The battle map of 32-pixel cells and the geometry between map pixels (the flat map) and display
// pixels (the drawn field, turned by 45 degrees and stretched in the quarter view).
#include "engine/BattleFloor.h"
#include "engine/Picture.h"
#include "platform/Math3d.h"

#include <cstdint>
#include <memory>
#include <vector>

class FieldData;

constexpr int32_t kCellPixels = 32;
constexpr int32_t kCellShift = 5;
// sqrt(512) + 0.5 truncated: 23, one more than the true half-diagonal.
extern const int32_t kCellHalfDiagonal;

// The quarter-view rotation as a point transform: +45 degrees to the display, -45 back.
plat::Matrix rotationZ(float angle);

class GameStage : public BattleFloor {
  public:
    GameStage() = default;
    virtual ~GameStage();
    GameStage(const GameStage&) = delete;
    GameStage& operator=(const GameStage&) = delete;

    virtual void buildTerrain() {}
    // Writes the centre and the four corner points of a cell drawn at display point (x, y).
    virtual void setCellOutline(FieldData& cell, int32_t x, int32_t y);
    // The cell under a display point; a stage without cells must not be asked.
    virtual FieldData* cellAt(int32_t x, int32_t y);
    // The cells to draw for a display rectangle; valid until the next call.
    virtual const std::vector<FieldData*>& visibleCells(const Rect& rect);
    // The view's floor: visibleCells without the cells that have no picture, the raised ones apart.
    void floorCellsInView(const Rect& rect, std::vector<Chara*>& floor, std::vector<Chara*>& raised) override;

    // The scales and the two rotations (start-up).
    void setScales();
    void setSize(bool flatStage, int32_t widthPx, int32_t heightPx);
    bool quarterView() const;
    Point mapToDisplay(int32_t x, int32_t y) const;
    Point displayToMap(int32_t x, int32_t y) const;
    // Inside mapRect shrunk by margin on every side; right and bottom edges are outside.
    bool containsDisplayPoint(const Point& point, int32_t margin) const;
    // How far the map footprint of a display rectangle sticks out of the map, rounded; 0 inside.
    int32_t overhang(const Rect& rect) const;

    // Column and row must lie inside the map.
    FieldData& cell(int32_t column, int32_t row);
    const FieldData& cell(int32_t column, int32_t row) const;
    bool hasCells() const { return width > 0 && height > 0 && cells != nullptr; }

    double scaleX = 1.5;
    double scaleY = 0.75;
    double invScaleX = 2.0 / 3.0;
    double invScaleY = 4.0 / 3.0;
    plat::Matrix toDisplayRotation;
    plat::Matrix toMapRotation;
    std::unique_ptr<FieldData[]> cells;
    int32_t width = 0;
    int32_t height = 0;
    Rect mapRect;
    Rect displayRect;
    Point mapCentre;
    Point displayCentre;
    bool flat = false;

  protected:
    std::vector<FieldData*> visible_;
};
